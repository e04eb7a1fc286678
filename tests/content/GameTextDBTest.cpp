// Localised texts, picture descriptions and avatars: lookup with the missing-text marker, the label that
// fills itself from the table, and the authoring imports.
#include <gtest/gtest.h>

#include "content/ContentPack.h"
#include "content/GameTextDB.h"
#include "content/GetLocalText.h"
#include "model/GameModel.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "support/GameTestFixture.h"

namespace {

// Checks how a text code becomes the words on a label, and how text, picture and avatar tables are
// built from JSON. The small table made here serves both the direct lookups and the label tests;
// its second entry has one language and accented letters. For labels the fixture places the table
// and the preferences in GameModel's static pointers, and updateText takes the text from there,
// writes it to the object's Text component and, depending on type, resizes the rect. The import
// tests need none of that shared state.
GameTextDB texts() {
    GameTextDB db;
    db.locText["play"] = {"Play", "Jouer"};
    db.locText["cafe"] = {"Café crème"};
    return db;
}

TEST(GameTextDB, LookupByCodeLanguageAndCapitals) {
    const GameTextDB db = texts();
    struct Case {
        const char* code;
        int32_t lang;
        int32_t caps;
        const char* want;
    };
    // Only caps 1 changes the text, accented letters included; 0 and 2 leave it as stored. "play"
    // has two languages, so index 2 is the first past the end, and -1 lies below the range.
    const Case cases[] = {
        {"play", 0, 0, "Play"},     {"play", 1, 0, "Jouer"},      {"play", 1, 1, "JOUER"},
        {"play", 0, 2, "Play"},     {"cafe", 0, 1, "CAFÉ CRÈME"}, {"play", 2, 0, "!NOTXT!"},
        {"play", -1, 0, "!NOTXT!"}, {"nope", 0, 0, "!NOTXT!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db.getLocText(c.code, c.lang, c.caps), c.want) << c.code << " " << c.lang;
}

TEST(GameTextDB, ImportRefusesARepeatedCode) {
    const auto db = contentpack::buildGameTextDB(
        R"({"gametext": [{"code": "play", "locs": ["Play", "Jouer"]}, {"code": "back", "locs": ["Back"]}]})");
    ASSERT_TRUE(db);
    EXPECT_EQ(db->locText.at("play"), (std::vector<std::string>{"Play", "Jouer"}));
    std::string why;
    // Neither entry has a locs list, so the reason is checked as well, to show that the repeated
    // code caused the refusal.
    EXPECT_FALSE(contentpack::buildGameTextDB(R"({"gametext": [{"code": "a"}, {"code": "a"}]})", &why));
    EXPECT_NE(why.find("appears twice"), std::string::npos);
}

TEST(MosDescDB, ImportKeysByPictureAndAbsentPicturesHaveNoText) {
    const auto db = contentpack::buildMosDescDB(
        R"({"mosdesc": [{"id": "0007", "desc": "Seven"}, {"id": "0012", "desc": "Twelve"}]})");
    ASSERT_TRUE(db);
    EXPECT_EQ(db->description("0007"), "Seven");
    // An absent picture gives an empty string, not the marker that missing game texts show.
    EXPECT_EQ(db->description("0008"), "");
    EXPECT_EQ(db->mosdesc.at("0012"), (MosDescElement{"0012", "Twelve"}));
    EXPECT_FALSE(contentpack::buildMosDescDB(R"({"mosdesc": [{"id": "0007"}, {"id": "0007"}]})"));
}

TEST(AvatarDB, SourceIsTheRecordInDisplayOrder) {
    // The higher id comes first and one reqFlag is left out, so the checks below show that source
    // order survives and that the flag defaults to 0.
    const auto db = contentpack::buildAvatarDB(R"({"avatars": [{"id": 4002, "reqFlag": 1}, {"id": 4001}]})");
    ASSERT_TRUE(db);
    EXPECT_EQ(db->avatars, (std::vector<AvatarElement>{{4002, 1}, {4001, 0}}));
    // The default flag is written out, so exported text can differ from the source it was built
    // from.
    EXPECT_EQ(contentpack::toJsonText(*db),
              R"({"avatars":[{"id":4002,"reqFlag":1},{"id":4001,"reqFlag":0}]})");
}

class GetLocalTextTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // New objects for each test, so one test may change the language or clear the pointers
        // without affecting the next.
        GameModel::theGameTextDB = std::make_shared<GameTextDB>(texts());
        GameModel::gamePrefs = std::make_shared<Prefs>();
    }
    // Builds a label with a 300 by 80 limit. Pass withText as false to leave out the Text
    // component; use the returned pointer only while the object lives.
    GetLocalText* labelOn(engine::GameObject& go, const char* code, int type, bool withText = true) {
        if (withText) go.addComponent<engine::Text>()->fontSize = 20;
        auto* l = go.addComponent<GetLocalText>();
        l->code = code;
        l->type = type;
        l->maxWidth = 300;
        l->maxHeight = 80;
        return l;
    }
};

TEST_F(GetLocalTextTest, SizedLabelEndsAtItsRenderedTextPlusMargins) {
    engine::GameObject go("Label");
    auto* l = labelOn(go, "play", 1);
    l->updateText();
    const auto* text = go.getComponent<engine::Text>();
    EXPECT_EQ(text->text, "Play");
    const engine::Vec2 rendered = text->renderedSize();
    // The margins are 1 in width and 4 in height, added to what was rendered and not to the 300 by
    // 80 limit.
    EXPECT_FLOAT_EQ(go.rect().sizeDelta.x, rendered.x + 1);
    EXPECT_FLOAT_EQ(go.rect().sizeDelta.y, rendered.y + 4);

    // A refresh in another language follows the new text.
    GameModel::gamePrefs->iLoc = 1;
    l->forceCaps = 1;
    l->updateText();
    EXPECT_EQ(text->text, "JOUER");
    EXPECT_FLOAT_EQ(go.rect().sizeDelta.x, text->renderedSize().x + 1);
}

TEST_F(GetLocalTextTest, LabelWithoutTextComponentOnlyTakesTheMaximumRect) {
    engine::GameObject go("Frame");
    go.rect().sizeDelta = {10, 10};
    // With no Text component there is no rendered size to shrink to, so type 1 stops at the limit.
    labelOn(go, "play", 1, false)->updateText();
    EXPECT_FLOAT_EQ(go.rect().sizeDelta.x, 300);
    EXPECT_FLOAT_EQ(go.rect().sizeDelta.y, 80);

    engine::GameObject fixed("Fixed");
    fixed.rect().sizeDelta = {10, 10};
    labelOn(fixed, "play", 0)->updateText();
    EXPECT_FLOAT_EQ(fixed.rect().sizeDelta.x, 10) << "type 0 leaves the rect alone";
}

TEST_F(GetLocalTextTest, TextsThatDidNotLoadShowTheMarker) {
    // Both pointers are cleared after the set-up filled them; updateText has to cope with null for
    // either.
    GameModel::theGameTextDB = nullptr;
    GameModel::gamePrefs = nullptr;
    engine::GameObject go("Label");
    labelOn(go, "play", 0)->updateText();
    EXPECT_EQ(go.getComponent<engine::Text>()->text, "!NOTXT!");
}

TEST_F(GetLocalTextTest, EnabledLabelsRefreshOnlyWhileTheLanguageSwitches) {
    engine::GameObject go("Label");
    auto* l = labelOn(go, "play", 0);
    auto* text = go.getComponent<engine::Text>();
    l->onEnable();
    EXPECT_EQ(text->text, "Play");
    // Changing the language does nothing by itself: update leaves the old text until updateTextLoc
    // is set.
    GameModel::gamePrefs->iLoc = 1;
    l->update(0.016f);
    EXPECT_EQ(text->text, "Play");
    GameModel::updateTextLoc = true;
    l->update(0.016f);
    EXPECT_EQ(text->text, "Jouer");
}

}  // namespace
