// The shipped settings file: its values, the built-in defaults and the errors for a bad file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "storage/CustCrypto.h"

namespace {

// Each test writes to a directory of its own, named after the test and the process, so parallel
// runs do not share files. Settings are static, so they are reset both before and after.
class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("vantoril-settings-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        engine::Settings::reset();
    }
    void TearDown() override {
        engine::Settings::reset();
        std::filesystem::remove_all(dir_);
    }
    std::string write(const std::string& text) {
        const auto path = (dir_ / "settings.json").string();
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::filesystem::path dir_;
};

TEST_F(SettingsTest, ShippedKeyTextsEqualTheBuiltInOnes) {
    // The built-in texts must be read before the shipped file is loaded, since afterwards the same
    // calls may answer from the file.
    const std::string builtInKey = GameCore::ek();
    const std::string model = GameModel::key(), crypto = CustCrypto::storedText(), core = GameCore::key();
    ASSERT_TRUE(engine::Settings::loadShipped()) << engine::Settings::error();
    EXPECT_EQ(engine::Settings::error(), "");
    EXPECT_EQ(GameModel::key(), model);
    EXPECT_EQ(CustCrypto::storedText(), crypto);
    EXPECT_EQ(GameCore::key(), core);
    EXPECT_EQ(GameCore::ek(), builtInKey);
    // Equality alone would also hold if both sides were empty, so the lengths are fixed as well.
    EXPECT_EQ(model.size(), 95u);
    EXPECT_EQ(crypto.size(), 81u);
    EXPECT_EQ(core.size(), 91u);
    EXPECT_EQ(builtInKey.size(), 16u);
    EXPECT_EQ(engine::Settings::getInt("settingsVersion", 0), 1);
}

TEST_F(SettingsTest, MissingOrDamagedFileIsAClearErrorNamingItAndDefaultsHold) {
    struct Case {
        const char* text;  // nullptr: no file at all
        const char* says;
    } cases[] = {
        {nullptr, "is missing"},
        {"{\"GameCore.key\": ", "is damaged"},
        {"[1, 2]", "does not hold one JSON object"},
    };
    for (const auto& c : cases) {
        // The null case uses a name that is never written, which makes the file truly missing.
        std::string path = c.text ? write(c.text) : (dir_ / "absent.json").string();
        engine::LogCapture log;
        EXPECT_FALSE(engine::Settings::load(path));
        EXPECT_NE(engine::Settings::error().find(path), std::string::npos) << engine::Settings::error();
        EXPECT_NE(engine::Settings::error().find(c.says), std::string::npos) << engine::Settings::error();
        EXPECT_TRUE(log.containsError(path));
        // A failed load leaves nothing half read: lookups still answer with the caller's default.
        EXPECT_EQ(engine::Settings::getString("anything", "fallback"), "fallback");
        // In the null case there is no such file, and `remove` then just returns false.
        std::filesystem::remove(dir_ / "settings.json");
    }
}

TEST_F(SettingsTest, ValuesOfTheWrongTypeAnswerTheDefault) {
    ASSERT_TRUE(
        engine::Settings::load(write(R"({"n": 7, "s": "text", "f": 1.5, "big": 18446744073709551615})")));
    EXPECT_EQ(engine::Settings::getInt("n", 0), 7);
    EXPECT_EQ(engine::Settings::getString("s", ""), "text");
    EXPECT_EQ(engine::Settings::getInt("s", 3), 3);
    EXPECT_EQ(engine::Settings::getString("n", "d"), "d");
    // A fraction is not cut down to 1; it counts as the wrong type.
    EXPECT_EQ(engine::Settings::getInt("f", 4), 4);
    // The value is 2^64 - 1, too large for a signed 64-bit integer. It gives the default instead
    // of wrapping round to -1.
    EXPECT_EQ(engine::Settings::getInt("big", 5), 5);
}

TEST_F(SettingsTest, DamagedKeyTextFallsBackToBuiltInAndIsNeverLogged) {
    const std::string builtInKey = GameCore::ek();
    // The load succeeds because the JSON itself is well formed. The unusable text is noticed only
    // when `GameCore::ek()` asks for it.
    ASSERT_TRUE(engine::Settings::load(write(R"({"GameCore.key": "tooShortSecret", "CustCrypto.key": 5})")));
    engine::LogCapture log;
    EXPECT_EQ(GameCore::ek(), builtInKey);
    EXPECT_TRUE(log.containsError("GameCore.key"));
    // The message names the setting but must carry neither the rejected text nor, as the loop
    // below checks, the built-in one.
    EXPECT_FALSE(log.contains("tooShortSecret"));
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find(builtInKey), std::string::npos);
}

}  // namespace
