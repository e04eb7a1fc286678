// Global properties and file list as the backend returns them, and the older category and theme records.
#include <gtest/gtest.h>

#include "content/GConfigManager.h"
#include "content/LegacyCategories.h"
#include "platform/Log.h"

namespace {

// Feeds JSON replies to a static configuration manager and reads them back by type, so that an
// absent or unreadable entry can be seen to give its fallback. Replies go in through the two
// OnRead calls and stay in static state shared between tests, which is why the fixture resets it
// on both sides of each one. The loose reads work on a map handed to them and need no reply first.
// The last test stands outside the fixture: it parses a theme from text and converts it and one of
// its categories.
class GConfigManagerTest : public ::testing::Test {
  protected:
    void SetUp() override { GConfigManager::ResetForTests(); }
    void TearDown() override { GConfigManager::ResetForTests(); }
};

TEST_F(GConfigManagerTest, PropertiesReadByTypeWithTextFallbacks) {
    // Values arrive as JSON numbers and booleans or as text, and both forms read alike: "42" gives
    // 42 and a bare 3 gives 3.
    GConfigManager::OnReadBackendProperties(R"({"data": {
        "maxBoards": {"value": "42"}, "retries": {"value": 3}, "adsOn": {"value": "True"},
        "sale": {"value": false}, "rate": {"value": "0.25"}, "scale": {"value": 1.5},
        "motd": {"value": "Hello"}, "broken": {"name": "no value"}}})");
    EXPECT_EQ(GConfigManager::GetIntValue("maxBoards"), 42);
    EXPECT_EQ(GConfigManager::GetIntValue("retries"), 3);
    EXPECT_EQ(GConfigManager::GetIntValue("absent"), -1);
    // The same -1 as for an absent key, so the result alone cannot tell the two apart.
    EXPECT_EQ(GConfigManager::GetIntValue("motd"), -1) << "text that is no number";
    EXPECT_TRUE(GConfigManager::GetBoolValue("adsOn"));
    EXPECT_FALSE(GConfigManager::GetBoolValue("sale"));
    EXPECT_FALSE(GConfigManager::GetBoolValue("absent"));
    EXPECT_FLOAT_EQ(GConfigManager::GetFloatValue("rate"), 0.25f);
    EXPECT_FLOAT_EQ(GConfigManager::GetFloatValue("scale"), 1.5f);
    EXPECT_FLOAT_EQ(GConfigManager::GetFloatValue("absent"), -1);
    EXPECT_EQ(GConfigManager::GetStringValue("motd"), "Hello");
    EXPECT_EQ(GConfigManager::GetStringValue("absent"), "");
    EXPECT_EQ(GConfigManager::GetStringValue("broken"), "");

    // A later reply replaces a value; one that is not JSON changes nothing.
    GConfigManager::OnReadBackendProperties(R"({"data": {"maxBoards": {"value": 7}}})");
    // The capture has to be open before the bad reply comes in, or its error line would be missed.
    engine::LogCapture log;
    GConfigManager::OnReadBackendProperties("{not json");
    EXPECT_TRUE(log.containsError("global properties"));
    EXPECT_EQ(GConfigManager::GetIntValue("maxBoards"), 7);
    // The second reply had no retries, yet 3 survives: replies merge key by key.
    EXPECT_EQ(GConfigManager::GetIntValue("retries"), 3);
}

TEST_F(GConfigManagerTest, FileListAnswersByShortNameOrTheNameItself) {
    GConfigManager::OnReadGlobalFileList(R"({"data": {"fileDetails": [
        {"shortName": "news", "absoluteUrl": "http://127.0.0.1/files/news.json"},
        {"shortName": "tips", "absoluteUrl": "http://127.0.0.1/files/tips.json"}]}})");
    EXPECT_EQ(GConfigManager::GetAbsoluteFileListURLFromShortName("tips"),
              "http://127.0.0.1/files/tips.json");
    EXPECT_EQ(GConfigManager::GetAbsoluteFileListURLFromShortName("promo"), "promo");
    // Unlike the properties, file lists do not merge, so an empty one forgets both names.
    GConfigManager::OnReadGlobalFileList(R"({"data": {"fileDetails": []}})");
    EXPECT_EQ(GConfigManager::GetAbsoluteFileListURLFromShortName("tips"), "tips") << "the list was replaced";
}

TEST_F(GConfigManagerTest, LooseReadsNeverFail) {
    const GConfigManager::ValueMap m = {{"f", 2.5}, {"i", 12}, {"t", "7"}, {"b", "false"}, {"x", nullptr}};
    EXPECT_FLOAT_EQ(GConfigManager::ReadFloatSafely(m, "f"), 2.5f);
    EXPECT_FLOAT_EQ(GConfigManager::ReadFloatSafely(m, "i"), 12);
    EXPECT_FLOAT_EQ(GConfigManager::ReadFloatSafely(m, "t"), 7);
    // Loose reads fall back to 0, where GetFloatValue gives -1.
    EXPECT_FLOAT_EQ(GConfigManager::ReadFloatSafely(m, "none"), 0);
    EXPECT_EQ(GConfigManager::ReadIntSafely(m, "i"), 12);
    EXPECT_EQ(GConfigManager::ReadIntSafely(m, "t"), 7);
    EXPECT_EQ(GConfigManager::ReadIntSafely(m, "f"), 0) << "a fraction is no whole number";
    // The key is present but holds null, which reads like a missing one.
    EXPECT_EQ(GConfigManager::ReadIntSafely(m, "x"), 0);
    EXPECT_FALSE(GConfigManager::ReadBoolSafely(m, "b"));
    EXPECT_TRUE(GConfigManager::ReadBoolSafely(GConfigManager::Value("TRUE")));
    EXPECT_FALSE(GConfigManager::ReadBoolSafely(m, "none"));
}

TEST(LegacyCategories, ThemeKeepsOnlyCategoriesOfTenWordsOrMore) {
    std::string words9 = "[", words10 = "[";
    for (int i = 1; i <= 10; ++i) {
        if (i <= 9) words9 += std::string(i > 1 ? "," : "") + R"({"id": )" + std::to_string(i) + "}";
        words10 += std::string(i > 1 ? "," : "") + R"({"id": )" + std::to_string(100 + i) + R"(, "wd": "W"})";
    }
    words9 += "]";
    words10 += "]";
    // Category 41 gets the nine words 1 to 9 and category 42 the ten words 101 to 110, one on each
    // side of the limit.
    const std::string source = R"({"id": 4, "nm": "Animals", "cts": [
        {"id": 41, "nm": "Birds", "ti": "Birds of the air", "lv": 2, "wds": )" +
                               words9 + R"(},
        {"id": 42, "nm": "Fish", "ti": "Under water", "lv": 3, "wds": )" +
                               words10 + "}]}";
    const auto theme = ThemeImporter::fromJson(source);
    ASSERT_TRUE(theme);
    const Theme t = theme->Convert();
    EXPECT_EQ(t.id, 4);
    EXPECT_EQ(t.name, "Animals");
    EXPECT_EQ(t.wordPack, 0);
    EXPECT_EQ(t.categories, std::vector<int32_t>{42});

    // The importer still holds both categories, so Fish sits at index 1; the short one is dropped
    // only when the theme is converted.
    const Category c = theme->cts[1].Convert();
    EXPECT_EQ(c.name, "Fish");
    EXPECT_EQ(c.title, "Under water");
    EXPECT_EQ(c.level, 3);
    // The enclosing theme has id 4, but a category converted by itself does not learn it.
    EXPECT_EQ(c.theme, 0);
    EXPECT_EQ(c.minBoardSize, 0);
    ASSERT_EQ(c.words.size(), 10u);
    EXPECT_EQ(c.words.front(), 101);
    EXPECT_EQ(CatUse(42, 3), (CatUse{42, 3}));
    // One ill-typed id inside a nested category refuses the whole theme.
    EXPECT_FALSE(ThemeImporter::fromJson(R"({"id": 4, "cts": [{"id": "x"}]})"));
}

}  // namespace
