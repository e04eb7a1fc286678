// Save files beyond one good write: record kinds, the previous generation, obstacles in a file's place,
// a score save held to the end of its second, a finish whose player record did not land, and deletion.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "puzzle/Playboard.h"
#include "storage/RecordJson.h"
#include "storage/SaveFiles.h"
#include "support/BoardTexts.h"
#include "support/GameTestFixture.h"

namespace {

class SaveGenerationsTest : public GameTest {
  protected:
    static Prefs named(const std::string& nickname) {
        Prefs p;
        p.nickname = nickname;
        return p;
    }
    static GameScores played(int32_t games) {
        GameScores s;
        s.local.tgp = games;
        return s;
    }
    void savePrefs(const std::string& nickname) {
        GameModel::gamePrefs = std::make_shared<Prefs>(named(nickname));
        GameModel::SavePrefs(false, true);
    }
    void saveScores(int32_t games) {
        GameModel::gameScores = std::make_shared<GameScores>(played(games));
        GameModel::SaveScoresNow();
    }
    static std::string damagedCopy(const char* name) { return readFile(std::string(name) + ".damaged"); }
};

std::string seal(const std::string& plain) {
    return *CustCrypto::encrypt(GameCore::ek(), plain).bytes;
}

// What can stand in a save file's place: damaged bytes, or a whole record of the other kind (written
// by this build with its kind, or by an older one without).
struct Bad {
    const char* name;
    std::string (*prefsSlot)();
    std::string (*scoresSlot)();
};

const Bad kBad[] = {
    {"Damaged", [] { return std::string(48, '\x33'); }, [] { return std::string(48, '\x33'); }},
    {"Truncated", [] { return seal("{\"nickname\": \"x\"").substr(0, 16); },
     [] { return seal("{\"local\": {").substr(0, 16); }},
    {"OtherKind", [] { return seal(savefiles::textWithKind(GameScores{}, "GameScores")); },
     [] { return seal(savefiles::textWithKind(Prefs{}, "Prefs")); }},
    {"OtherKindFromAnOlderBuild", [] { return seal(recordjson::toJsonText(GameScores{})); },
     [] { return seal(recordjson::toJsonText(Prefs{})); }},
};

class BadSaveFile : public SaveGenerationsTest, public ::testing::WithParamInterface<Bad> {};

TEST_P(BadSaveFile, IsKeptAsideAndThePreviousGenerationIsLoaded) {
    savePrefs("first");
    savePrefs("second");
    saveScores(5);
    saveScores(6);
    const std::string badPrefs = GetParam().prefsSlot();
    const std::string badScores = GetParam().scoresSlot();
    writeFile(GameModel::kPrefsV2File, badPrefs);  // a plain write keeps no previous generation
    writeFile(GameModel::kScoresV2File, badScores);

    engine::LogCapture log;
    GameModel::LoadPrefs();
    GameModel::LoadScores();
    EXPECT_EQ(GameModel::gamePrefs->nickname, "first") << "at most the last save is lost";
    EXPECT_EQ(GameModel::gameScores->local.tgp, 5);
    EXPECT_EQ(damagedCopy(GameModel::kPrefsV2File), badPrefs);
    EXPECT_EQ(damagedCopy(GameModel::kScoresV2File), badScores);
    ASSERT_EQ(GameModel::analyticsCache.size(), 2u);
    EXPECT_EQ(GameModel::analyticsCache[0].first, "corrupt_prefs");
    EXPECT_EQ(GameModel::analyticsCache[1].first, "corrupt_scores");

    // Play goes on: the next saves write a current file again beside the generation it came from.
    GameModel::gamePrefs->nickname = "third";
    GameModel::SavePrefs(false, true);
    GameModel::gamePrefs.reset();
    GameModel::LoadPrefs();
    EXPECT_EQ(GameModel::gamePrefs->nickname, "third");
}

TEST_P(BadSaveFile, WithNoPreviousGenerationGivesTheDefaultsAndKeepsTheFileAside) {
    const std::string badPrefs = GetParam().prefsSlot();
    const std::string badScores = GetParam().scoresSlot();
    writeFile(GameModel::kPrefsV2File, badPrefs);
    writeFile(GameModel::kScoresV2File, badScores);
    GameModel::LoadPrefs();
    GameModel::LoadScores();
    Prefs defaults;
    defaults.prV = GameModel::kPrefsVersion;  // stamped by the save of the new record
    EXPECT_EQ(*GameModel::gamePrefs, defaults);
    EXPECT_EQ(GameModel::gameScores->local.tgp, 0);
    EXPECT_EQ(damagedCopy(GameModel::kPrefsV2File), badPrefs);
    EXPECT_EQ(damagedCopy(GameModel::kScoresV2File), badScores);
}

INSTANTIATE_TEST_SUITE_P(Files, BadSaveFile, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveGenerationsTest, FilesOfAnOlderBuildWithoutAKindStillLoad) {
    writeFile(GameModel::kPrefsV2File, sealed(recordjson::toJsonText(named("older"))));
    writeFile(GameModel::kScoresV2File, sealed(recordjson::toJsonText(played(12))));
    GameModel::LoadPrefs();
    GameModel::LoadScores();
    EXPECT_EQ(GameModel::gamePrefs->nickname, "older");
    EXPECT_EQ(GameModel::gameScores->local.tgp, 12);
    EXPECT_TRUE(GameModel::analyticsCache.empty());
}

TEST_F(SaveGenerationsTest, AFolderInASaveFilesPlaceIsMovedAsideAndSavingWorks) {
    for (const char* name : {GameModel::kPrefsV2File, GameModel::kScoresV2File})
        std::filesystem::create_directories(std::filesystem::path(engine::DataFolder::pathOf(name)) /
                                            "inside");
    GameModel::LoadPrefs();
    GameModel::LoadScores();
    GameModel::gamePrefs->nickname = "saved";
    GameModel::SavePrefs(false, true);
    GameModel::gameScores->local.tgp = 3;
    GameModel::SaveScoresNow();
    GameModel::LoadPrefs();
    GameModel::LoadScores();
    EXPECT_EQ(GameModel::gamePrefs->nickname, "saved");
    EXPECT_EQ(GameModel::gameScores->local.tgp, 3);
    EXPECT_TRUE(std::filesystem::is_directory(engine::DataFolder::pathOf("/prefsV2.dat.damaged/inside")));
}

TEST_F(SaveGenerationsTest, AScoreSaveAskedForWithinItsSecondIsWrittenWhenTheSecondEnds) {
    engine::Engine engine;
    saveScores(1);
    GameModel::gameScores->local.tgp = 2;
    GameModel::SaveScores();  // same second: held, not dropped
    engine.step(0.1f);
    GameModel::LoadScores();
    EXPECT_EQ(GameModel::gameScores->local.tgp, 1) << "at most one write a second";
    GameModel::gameScores->local.tgp = 2;
    GameModel::SaveScores();
    clock().advance(1);
    engine.step(0.1f);
    EXPECT_FALSE(GameModel::scoresSavePending);
    GameModel::LoadScores();
    EXPECT_EQ(GameModel::gameScores->local.tgp, 2);
}

// A kill between the finish's two saves: the score record counted the board, the player record still
// holds it open. The next start takes it as finished instead of playing and counting it again.
TEST_F(SaveGenerationsTest, ABoardTheScoreRecordCountedIsTakenAsFinishedAtTheNextStart) {
    const std::string board = testboards::board({11, 12, 13});
    Prefs p;
    p.pbrd = board;
    GameModel::gamePrefs = std::make_shared<Prefs>(p);
    GameModel::SavePrefs(false, true);
    GameScores s = played(7);
    s.lbc = PlayboardBundle::keyOf(board);
    ASSERT_FALSE(s.lbc.empty());
    GameModel::gameScores = std::make_shared<GameScores>(s);
    GameModel::SaveScoresNow();

    for (int start = 0; start < 2; ++start) {
        GameModel::ResetForTests();
        GameModel::LoadPrefs();
        GameModel::LoadScores();
        EXPECT_TRUE(GameModel::gamePrefs->pDone) << start;
        EXPECT_EQ(GameModel::gamePrefs->wcr, 3) << "the reward sequence still runs, once";
        EXPECT_EQ(GameModel::gamePrefs->dL, 1) << "counted once, also at a second start";
        EXPECT_EQ(GameModel::gameScores->local.tgp, 7);
    }

    // Another board in the slot is played as it is.
    GameModel::gamePrefs->pbrd = testboards::board({21, 22, 23});
    GameModel::gamePrefs->pDone = false;
    GameModel::SavePrefs(false, true);
    GameModel::LoadPrefs();
    GameModel::LoadScores();
    EXPECT_FALSE(GameModel::gamePrefs->pDone);
}

TEST_F(SaveGenerationsTest, DeletingTheAccountRemovesPreviousGenerationsAndDamagedCopies) {
    savePrefs("a");
    savePrefs("b");
    saveScores(1);
    saveScores(2);
    writeFile("/prefsV2.dat.damaged", "x");
    writeFile("/prefsV2.dat.damaged-2", "x");
    writeFile("/scorefileV2.dat.damaged", "x");
    writeFile("/prefs.dat.damaged", "x");
    std::filesystem::create_directories(engine::DataFolder::pathOf("/scorefileV2.dat.prev.damaged"));
    writeFile("/tdat.json", "kept");
    GameModel::DeleteLocalFiles();
    EXPECT_EQ(engine::DataFolder::list(), std::vector<std::string>{"tdat.json"});
}

}  // namespace
