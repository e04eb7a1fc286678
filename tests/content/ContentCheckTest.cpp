// The content check over the built content: clean as built, and naming what is taken away.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "content/ContentCheck.h"
#include "content/GameTextDB.h"
#include "content/WordLibrary.h"
#include "model/GameModel.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SceneLoader.h"
#include "startup/GameComponents.h"
#include "storage/Prefs.h"

namespace {

// True if at least one report line contains the fragment, and false for an empty report. Tests can
// thus ask for the telling part of a line without repeating its whole wording.
bool names(const std::vector<std::string>& lines, const std::string& fragment) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

TEST(ContentCheckTest, BuiltContentResolvesEveryName) {
    engine::LogCapture quiet;
    GameModel::ResetForTests();
    registerGameComponents();
    const auto missing = contentcheck::run(contentcheck::defaultRoots());
    // The lines are joined so that one failing run shows every unresolved name at once.
    std::string all;
    for (const auto& l : missing) all += l + "\n";
    EXPECT_TRUE(missing.empty()) << all;
}

TEST(ContentCheckTest, RemovedTextCodeAndMissingPackAreNamed) {
    engine::LogCapture quiet;
    GameModel::ResetForTests();
    const auto roots = contentcheck::defaultRoots();
    // Run here for its side effect of loading the databases into GameModel; its report is not
    // looked at.
    contentcheck::run(roots);
    ASSERT_TRUE(GameModel::theGameTextDB);
    // A copy, so that erasing a code below leaves the database in GameModel as it was loaded.
    GameTextDB texts = *GameModel::theGameTextDB;
    const auto codes = contentcheck::usedTextCodes(roots.sources + "/textcodes.txt");
    ASSERT_FALSE(codes.empty());
    texts.locText.erase(codes.front());

    std::vector<std::string> missing;
    contentcheck::checkTextCodes(&texts, codes, missing);
    // Exactly one line is expected for the erased code. That also holds the list from
    // textcodes.txt to naming its first code no more than once, if repeats were reported
    // separately.
    EXPECT_EQ(missing, std::vector<std::string>{"text code: " + codes.front()});

    missing.clear();
    // Without a text database the check must not dereference it. It reports the container's name,
    // gtxtex, instead.
    contentcheck::checkTextCodes(nullptr, codes, missing);
    EXPECT_TRUE(names(missing, "gtxtex"));

    missing.clear();
    // With a folder that does not exist, each pack is absent; pack 39 is picked as a sample.
    contentcheck::checkWordPacks("/nonexistent", missing);
    EXPECT_TRUE(names(missing, "Assets/Words/wrd39.bytes"));
}

TEST(ContentCheckTest, ArtTheDatabasesNeedIsNamedWhenTheDeliveredArtIsGone) {
    engine::LogCapture quiet;
    GameModel::ResetForTests();
    registerGameComponents();
    auto roots = contentcheck::defaultRoots();
    contentcheck::run(roots);  // loads the databases
    // Changed only after the databases have been loaded from the real folders, since they supply
    // the names of the art to look for. The new folder is never created, so a skin atlas, a
    // landmark folder and a mosaic picture can each be expected in the report.
    roots.delivered = ::testing::TempDir() + "/no-delivered-art";
    std::vector<std::string> missing;
    contentcheck::checkArt(roots, missing);
    EXPECT_TRUE(names(missing, "Assets/Skins/Atlases/Theme905"));
    EXPECT_TRUE(names(missing, "Assets/Landmarks/Landmark15/"));
    EXPECT_TRUE(names(missing, "Assets/Mosaics/0750.png"));
}

// A scene naming a sprite or a sound nobody builds fails the check, one line per name; what the scenes
// may name passes: a skin sprite bare, a sprite of a built-in atlas by its atlas, a built effect sound.
TEST(ContentCheckTest, SceneNamingAnUnknownSpriteOrSoundFails) {
    engine::LogCapture quiet;
    GameModel::ResetForTests();
    registerGameComponents();
    const std::filesystem::path dir = ::testing::TempDir() + "/content-check-scenes";
    std::filesystem::create_directories(dir);
    // Six components name something that is not built, but ItemXNor stands in two of them, Gone
    // and Again, and is reported once under the first. That makes the five lines expected below.
    // Item0Nor, QuantCircle, ButMPathLock and SFX/Click are the names that must pass. The stream
    // is a temporary, so the file is closed and complete before the check reads it.
    std::ofstream(dir / "Odd.json") << R"({"objects": [
      {"name": "Button", "components": [{"type": "Image", "sprite": "Item0Nor"}],
       "children": [{"name": "Badge", "components": [{"type": "Image", "sprite": "QuantCircle"}]},
                    {"name": "Lock", "components": [{"type": "Image", "sprite": "Atlases/FixedAtlas/ButMPathLock"}]},
                    {"name": "Gone", "components": [{"type": "Image", "sprite": "ItemXNor"}]},
                    {"name": "NotFixed", "components": [{"type": "Image", "sprite": "Atlases/FixedAtlas/GoldCoin"}]},
                    {"name": "Again", "components": [{"type": "Image", "sprite": "ItemXNor"}]},
                    {"name": "Clicks", "components": [{"type": "AudioSource", "clip": "SFX/Click"}]},
                    {"name": "Bumps", "components": [{"type": "AudioSource", "clip": "SFX/NoSuchBump"}]}]}],
     "templates": {"Tile": {"name": "Tile", "components": [{"type": "SpriteRenderer", "sprite": "NoTile"},
                                                          {"type": "AudioSource", "clip": "SFX/TileX"}]}}})";
    engine::SceneLoader::setSearchDirs({dir.string()});
    std::vector<std::string> missing;
    contentcheck::checkSceneArt(contentcheck::defaultRoots(), missing);
    // The search folders are global state. They are put back before the expectations, so later
    // tests in the same process find the shipped scenes again.
    engine::SceneLoader::resetSearchDirs();
    std::string all;
    for (const auto& l : missing) all += l + "\n";
    EXPECT_EQ(missing.size(), 5u) << all;
    EXPECT_TRUE(names(missing, "scene Odd: sprite ItemXNor (Gone) is in no skin's main atlas")) << all;
    EXPECT_TRUE(names(missing, "sprite Atlases/FixedAtlas/GoldCoin (NotFixed)")) << all;
    EXPECT_TRUE(names(missing, "sprite NoTile (Tile)")) << all;
    EXPECT_TRUE(names(missing, "scene Odd: sound SFX/NoSuchBump (Bumps) is not built")) << all;
    EXPECT_TRUE(names(missing, "sound SFX/TileX (Tile)")) << all;
}

}  // namespace

namespace {

// Builds a library word in tier 1 and pack 1, with one clue for each pair given. country is a mask
// of the locales the word is meant for, and each clue's mask says which of them it serves.
Word libraryWord(int32_t id, const std::string& spelt, int32_t country,
                 std::initializer_list<std::pair<int32_t, int32_t>> clues /* locale mask, position */) {
    Word w;
    w.id = id;
    w.word = spelt;
    w.tier = 1;
    w.pack = 1;
    w.country = country;
    int32_t cid = id * 10;
    // Clue ids follow from the word id: word 18368 gets 183681, 183682 and so on. Two words whose
    // ids differ therefore share no clue ids as long as neither has ten clues or more.
    for (auto [mask, cpos] : clues) w.clues.push_back({++cid, "Some clue", cpos, mask});
    return w;
}

// The shipped boards and the starting word history name only library words that show a clue.
TEST(ContentCheckTest, TutorialPanesHandsAndPointerTargetsMissingFromTheMainSceneAreNamed) {
    engine::LogCapture quiet;
    GameModel::ResetForTests();
    registerGameComponents();
    const std::filesystem::path dir = ::testing::TempDir() + "/content-check-tutorial";
    std::filesystem::create_directories(dir);
    // Pane 401 without clips, the other first-game panes and every hand gone, and pane 412, whose
    // pointer aims at "Item0", which the scene lacks.
    std::ofstream(dir / "Setup_Main.json") << R"({"objects": [{"name": "Canvas", "children": [
      {"name": "Onboarding", "components": [{"type": "OnboardingController"}], "children": [
        {"name": "Pane401", "children": [{"name": "Copy", "components": [{"type": "Text", "text": "Touch the Y."}]}]},
        {"name": "Pointer401"},
        {"name": "Pane412"}]}]}]})";
    // Only this folder is searched now, so the check meets the cut-down scene in place of the
    // shipped one.
    engine::SceneLoader::setSearchDirs({dir.string()});
    std::vector<std::string> missing;
    contentcheck::checkTutorial(missing);
    engine::SceneLoader::resetSearchDirs();
    std::string all;
    for (const auto& l : missing) all += l + "\n";
    EXPECT_TRUE(names(missing, "Pane401 clips")) << all;
    // Pane 401 has a Copy text and lacks only its clips, so the report must single out the clips.
    // Pane 402 is absent altogether and is reported through the text it should contain.
    EXPECT_FALSE(names(missing, "Pane401/Copy")) << all;
    EXPECT_TRUE(names(missing, "Pane402/Copy text")) << all;
    EXPECT_TRUE(names(missing, "Pointer401 with an animated hand")) << all;
    EXPECT_TRUE(names(missing, "UniversalPointer")) << all;
    // Pane 412 itself is there. What is reported is the object its pointer aims at, which the
    // check looks up in the same scene.
    EXPECT_TRUE(names(missing, "pointer 412 target Item0")) << all;

    // The shipped main scene has all of it.
    missing.clear();
    contentcheck::checkTutorial(missing);
    // gtest evaluates the streamed message only when the expectation fails, and then the list has
    // at least one line, so front() is valid.
    EXPECT_TRUE(missing.empty()) << missing.front();
}

TEST(ContentCheckTest, ShippedBoardsNameLibraryWordsWithTheirClues) {
    engine::LogCapture quiet;
    GameModel::ResetForTests();
    const auto roots = contentcheck::defaultRoots();
    // loadTournaments reads from the resources folder, and the full check is not run here, so the
    // root has to be set first.
    engine::Resources::setRoot(roots.resources);
    ASSERT_TRUE(GameModel::loadTournaments());
    std::vector<std::string> missing;
    // The same list collects what goes wrong while the packs are read and, further down, what the
    // boards lack. An empty list at the end covers both steps.
    const WordLibrary lib = contentcheck::shippedLibrary(roots.delivered, missing);
    const auto boards = contentcheck::shippedBoards();
    EXPECT_GT(boards.size(), 100u);  // three fixed boards, the starter board and the tournament boards
    contentcheck::checkBoardWords(lib, boards, Prefs::kStarterWordHistory, missing);
    std::string all;
    for (const auto& l : missing) all += l + "\n";
    EXPECT_TRUE(missing.empty()) << all;
    // The first board's words are in the pack the start-up loads first, with their first clue.
    const auto play = lib.words.find(74849);
    // Asserted, because the lines after it dereference the iterator.
    ASSERT_NE(play, lib.words.end());
    EXPECT_EQ(play->second.word, "PLAY");
    EXPECT_EQ(play->second.packFile(), 1);
    EXPECT_FALSE(play->second.getLocalizedClue(0, 1).second.empty());
}

TEST(ContentCheckTest, BoardWordsWithoutAWordOrAClueAreNamed) {
    // A 4 by 4 board with three words: charArr and conArr hold 16 characters each, one per cell.
    // Each word carries its library id and, in wp, the number of the pack file it is expected in,
    // here 1 throughout.
    const std::string board =
        R"({"sX":4,"sY":4,"playWords":[)"
        R"({"w":"PLAY","id":74849,"sX":1,"sY":2,"d":3,"f":0,"c":0,"wp":1},)"
        R"({"w":"CLUE","id":18368,"sX":2,"sY":1,"d":5,"f":0,"c":0,"wp":1},)"
        R"({"w":"KEY","id":54171,"sX":1,"sY":4,"d":3,"f":0,"c":0,"wp":1}],)"
        R"("charArr":" U  ALPY C  YEK ","conArr":" 0  0X0I 0  0X0 ","tWords":3,"bFit":4.0,"extraC":0})";
    struct Case {
        const char* what;
        std::vector<Word> words;
        const char* history;
        std::vector<std::string> named;  // fragments of the report, one per line expected
    };
    // Mask 63 has bits 0 to 5 set, one for each of six locales, while 3 covers only locales 0 and
    // 1. In the case with clues {3, 1} and {63, 2}, locales 2 to 5 do have a clue, but none at
    // position 1, which the board asks for, so four lines are due.
    const Word play = libraryWord(74849, "PLAY", 63, {{63, 1}});
    const Word clue = libraryWord(18368, "CLUE", 63, {{63, 1}});
    const Word key = libraryWord(54171, "KEY", 63, {{63, 1}});
    Word keyInPack2 = key;
    // Only the tier changes while pack stays 1, and the word is then reported in pack 2: the tier
    // decides which file a tier-2 word is looked for in.
    keyInPack2.tier = 2;
    // The history is a string of word ids between dashes. An empty one adds nothing to the report,
    // an unknown id and a piece that is not a number add one line each.
    const Case kCases[] = {
        {"all present", {play, clue, key}, "-74849-18368-", {}},
        {"a word missing", {play, clue}, "-74849-", {"KEY 54171 is not in the word library"}},
        // GB locales claimed, but only the US/CA clue is there.
        {"a locale without a clue",
         {play, libraryWord(18368, "CLUE", 63, {{3, 1}, {63, 2}}), key},
         "",
         {"locale 2", "locale 3", "locale 4", "locale 5"}},
        {"spelt otherwise", {play, libraryWord(18368, "CLUES", 63, {{63, 1}}), key}, "", {"is CLUES"}},
        {"another pack file", {play, clue, keyInPack2}, "", {"is in pack 2, not 1"}},
        {"a history id not in the library",
         {play, clue, key},
         "-74849-999-",
         {"starting word history: word 999"}},
        {"a history entry that is no id", {play, clue, key}, "-74849-x1-", {"\"x1\" is not a word id"}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        WordLibrary lib;
        for (const auto& w : c.words) lib.words[w.id] = w;
        std::vector<std::string> missing;
        contentcheck::checkBoardWords(lib, {{"fixed board 1", board}}, c.history, missing);
        // The count must match before the loop indexes both lists side by side. The message guards
        // front() because a report that is too short may be empty.
        ASSERT_EQ(missing.size(), c.named.size()) << (missing.empty() ? "" : missing.front());
        for (size_t i = 0; i < c.named.size(); ++i)
            EXPECT_NE(missing[i].find(c.named[i]), std::string::npos) << missing[i];
    }
    std::vector<std::string> missing;
    // Text that cannot be parsed is reported under the board's label. The library is empty here,
    // since no word is ever looked up.
    contentcheck::checkBoardWords(WordLibrary{}, {{"tournament 16 board 1", "not a board"}}, "", missing);
    EXPECT_TRUE(names(missing, "tournament 16 board 1: the board text does not read"));
}

}  // namespace
