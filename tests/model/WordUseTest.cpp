// Word-use history and counts, the required word-pack list, tournament progress and word-pack prices.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "content/Tournaments.h"
#include "content/WordLibrary.h"
#include "platform/Log.h"
#include "puzzle/Playboard.h"
#include "support/BoardTexts.h"
#include "support/GameTestFixture.h"

namespace {

class WordUseTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        GameModel::InitGameModel();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        GameModel::loadWordFreq();
    }

    // Ids stand between dashes, so n ids need n + 1 of them: -7-8-9- has four dashes and three
    // ids. The text must hold at least one dash, or the unsigned result wraps.
    static size_t historyIds(const std::string& whst) {
        return static_cast<size_t>(std::count(whst.begin(), whst.end(), '-')) - 1;
    }

    // A schedule whose one tournament runs around the test clock's day.
    static Tournament running(int32_t id, int32_t boards) {
        Tournament t;
        t.id = id;
        t.tstart = "2024-12-31 00:00:00";
        t.tend = "2025-01-03 00:00:00";
        // Neighbouring boards share ids but differ in text (1, 2, 3 and then 2, 3, 4), so a test
        // can tell from tcBrd which one is current.
        for (int32_t i = 0; i < boards; ++i) t.pbrds.push_back(testboards::board({i + 1, i + 2, i + 3}));
        t.midx = 9001;
        t.msze = 4;
        t.mbrd = "mb";
        t.mpce = "mp";
        t.mlck = "ml";
        t.lb = "T7";
        t.wps = {5, 31, 32};
        return t;
    }
    static void schedule(Tournament t) {
        GameModel::theTournaments = std::make_shared<Tournaments>();
        GameModel::theTournaments->tourns.push_back(std::move(t));
    }
};

TEST_F(WordUseTest, HistoryKeepsThe199MostRecentIds) {
    // 70 boards of three words: 210 new ids on top of the ten the history starts with.
    for (int32_t b = 0; b < 70; ++b)
        GameModel::updateWordUse(testboards::board({b * 3, b * 3 + 1, b * 3 + 2}));
    // Of 10 + 210 = 220 ids the first 21 go: the ten starting ones and 0 to 10. That leaves 11 to
    // 209.
    const std::string& whst = GameModel::gamePrefs->whst;
    EXPECT_EQ(historyIds(whst), 199u);
    EXPECT_EQ(whst.front(), '-');
    EXPECT_EQ(whst.back(), '-');
    // The newest id is last and the oldest kept one is 199 ids back.
    EXPECT_NE(whst.find("-209-"), std::string::npos);
    EXPECT_EQ(whst.rfind("-11-", 0), 0u);
    EXPECT_EQ(whst.find("-10-"), std::string::npos);
}

TEST_F(WordUseTest, NewWordsEnterAtTheLimitAndKnownWordsCountUpAndTheFileIsSaved) {
    GameModel::wordFreq = {{"7", 2}};
    GameModel::wfHigh = 4;
    // The known word 7 goes from 2 to 3, while 8 and 9 enter at wfHigh, here 4, instead of 1. The
    // same call writes the counts to the file read back below.
    GameModel::updateWordUse(testboards::board({7, 8, 9}));
    EXPECT_EQ(GameModel::wordFreq["7"], 3);
    EXPECT_EQ(GameModel::wordFreq["8"], 4) << "a first-seen word stays off boards until the limit rises";
    EXPECT_EQ(GameModel::wordFreq["9"], 4);
    EXPECT_TRUE(GameModel::gamePrefs->whst.ends_with("-7-8-9-"));
    const auto saved = nlohmann::json::parse(readFile(GameModel::kWordFreqFile));
    EXPECT_EQ(saved, nlohmann::json({{"7", 3}, {"8", 4}, {"9", 4}}));
}

TEST_F(WordUseTest, AnUnreadableBoardOrDamagedHistoryNeverLosesTheRecord) {
    // Text that does not parse as a board must leave everything alone; even the empty history
    // gains no dash.
    GameModel::gamePrefs->whst = "";
    GameModel::updateWordUse("not a board");
    EXPECT_EQ(GameModel::gamePrefs->whst, "");
    EXPECT_TRUE(GameModel::wordFreq.empty());
    // A history that lost its dashes still ends up with every id between two of them.
    GameModel::gamePrefs->whst = "12";
    GameModel::updateWordUse(testboards::board({1, 2, 3}));
    EXPECT_EQ(GameModel::gamePrefs->whst, "-12-1-2-3-");
}

TEST_F(WordUseTest, RequiredPacksFollowSkillBoughtPacksStoredBoardsAndTournament) {
    Prefs& p = *GameModel::gamePrefs;
    // The list starts with pack 5, then packs 1 up to the skill tier, then the bought ones as they
    // are, repeats included. Packs of the two stored boards and of the tournament come last and
    // only if missing. In the second case 5, 1 is followed by 13, 5; the boards then add 14 and 22
    // once each, and pack 0 is passed over.
    struct Case {
        const char* what;
        int32_t skill, games;
        std::vector<int32_t> bought;
        std::string pbrd, dpBrd;
        bool tournament;
        std::vector<int32_t> expected;
    } cases[] = {
        {"skill tier 3 and a stored board of packs 1 and 21",
         2,
         0,
         {},
         testboards::board({1, 2, 3}, {1, 21, 1}),
         "",
         false,
         {5, 1, 2, 3, 21}},
        {"bought packs repeat freely, board packs only once",
         0,
         0,
         {13, 5},
         testboards::board({1, 2, 3}, {13, 14, 0}),
         testboards::board({4, 5, 6}, {14, 22, 22}),
         false,
         {5, 1, 13, 5, 14, 22}},
        {"more games lift the tier", 0, 501, {}, "", "", false, {5, 1, 2, 3}},
        {"the current tournament adds what is missing", 0, 101, {}, "", "", true, {5, 1, 2, 31, 32}},
    };
    for (const Case& c : cases) {
        p.skill = c.skill;
        GameModel::gameScores->local.tgp = c.games;
        p.aWPs = c.bought;
        p.pbrd = c.pbrd;
        p.dpBrd = c.dpBrd;
        GameModel::theTournaments.reset();
        if (c.tournament) schedule(running(3, 2));
        engine::LogCapture log;
        EXPECT_EQ(GameModel::wordPacksRequired(), c.expected) << c.what;
        std::string line = "Currently required wordpacks =";
        for (int32_t n : c.expected) line += " " + std::to_string(n);
        EXPECT_TRUE(log.contains(line)) << c.what;
    }
    // Only the stored level board's words are initial words, each once.
    EXPECT_EQ(GameModel::initialWords, (gamemodel::IntList{1, 2, 3}));
}

TEST_F(WordUseTest, ANewTournamentStartsItsProgressAfreshAndKeepsItWhileItRuns) {
    schedule(running(42, 3));
    // The record still belongs to tournament 41. It is the differing tID that makes the update
    // clear the progress and take the first board.
    Prefs& p = *GameModel::gamePrefs;
    p.tID = 41;
    p.tBIdx = 5;
    p.tmHld = "held";
    p.tmSlv = 1;
    p.tMvs = 99;
    GameModel::updateTournamentPrefs();
    EXPECT_EQ(p.tID, 42);
    EXPECT_EQ(p.tBIdx, 0);
    EXPECT_EQ(p.tcBrd, GameModel::theTournaments->tourns[0].pbrds[0]);
    EXPECT_EQ(p.tmImg, 9001);
    EXPECT_EQ(p.tmBrd, "mb");
    EXPECT_EQ(p.tmHld, "");
    EXPECT_EQ(p.tmSlv, 0);
    EXPECT_EQ(p.tMvs, 0);
    EXPECT_TRUE(fileExists(GameModel::kPrefsV2File) || fileExists(GameModel::kPrefsFile));

    GameModel::tournamentBoardSolved();
    EXPECT_EQ(p.tBIdx, 1);
    EXPECT_EQ(p.tcBrd, GameModel::theTournaments->tourns[0].pbrds[1]);
    p.tMvs = 12;
    GameModel::updateTournamentPrefs();  // same tournament: progress stays
    EXPECT_EQ(p.tBIdx, 1);
    EXPECT_EQ(p.tMvs, 12);
    EXPECT_EQ(GameModel::tournamentBoardsRemain(), 2);

    // The first of these calls reaches the last board and the next two go beyond it; the count of
    // boards left stops at 0 instead of going negative.
    GameModel::tournamentBoardSolved();
    GameModel::tournamentBoardSolved();
    GameModel::tournamentBoardSolved();  // past the last board: the last board text stays
    EXPECT_EQ(p.tcBrd, GameModel::theTournaments->tourns[0].pbrds[2]);
    EXPECT_EQ(GameModel::tournamentRealBoardsRemain(), 0);
}

TEST_F(WordUseTest, BoardsRemainOnlyCountTheCurrentRunningTournament) {
    Prefs& p = *GameModel::gamePrefs;
    EXPECT_EQ(GameModel::tournamentRealBoardsRemain(), 0) << "no schedule";
    Tournament t = running(8, 4);
    t.tstart = "2025-01-02 00:00:00";  // starts within 48 hours: current, not running
    schedule(t);
    p.tID = 8;
    p.tBIdx = 1;
    // The two counts part here: four boards less tBIdx 1 leaves 3 for a current tournament, but
    // tournamentBoardsRemain also wants it to have started.
    EXPECT_EQ(GameModel::tournamentRealBoardsRemain(), 3);
    EXPECT_EQ(GameModel::tournamentBoardsRemain(), 0);
    p.tID = 7;
    EXPECT_EQ(GameModel::tournamentRealBoardsRemain(), 0) << "progress of another tournament";
}

TEST_F(WordUseTest, TournamentLeaderboardValueGoesIntoThePendingScoreCopy) {
    schedule(running(5, 3));
    Prefs& p = *GameModel::gamePrefs;
    p.tID = 5;
    p.tBIdx = 1;
    p.tMvs = 57;
    GameModel::updateTournamentLeaderboard();
    // The value fits 57 moves, plus 100'000 for each of the two boards left, plus 10'000'000 while
    // the tournament is unfinished, so a lower value means further along. Below, with tmSlv 1 and
    // all three boards done, only the 57 remains. Without authentication the value goes to offline
    // and diff stays empty.
    EXPECT_EQ(GameModel::gameScores->offline.ldb["T7"], 10'200'057);
    EXPECT_TRUE(GameModel::gameScores->diff.ldb.empty());

    GameModel::authenticated = true;
    p.tmSlv = 1;
    p.tBIdx = 3;
    GameModel::updateTournamentLeaderboard();
    EXPECT_EQ(GameModel::gameScores->diff.ldb["T7"], 57);
}

TEST_F(WordUseTest, WordPackPriceIsTwoAndAHalfGoldAWordRoundedDown) {
    // 1001 words come to 2502.5, cut to 2502, and 4 words cost 10. The pair is the price and the
    // word count, and a pack with no entry gives two zeros.
    GameModel::theWordPackInfo[31] = WPInfo{31, 1001};
    GameModel::theWordPackInfo[32] = WPInfo{32, 4};
    EXPECT_EQ(GameModel::wordPackCost(31), std::make_pair(2502, 1001));
    EXPECT_EQ(GameModel::wordPackCost(32), std::make_pair(10, 4));
    EXPECT_EQ(GameModel::wordPackCost(99), std::make_pair(0, 0));
}

}  // namespace

namespace {

TEST_F(WordUseTest, CountsForIdsThatAreNoLibraryWordAreDroppedAtLoad) {
    auto library = std::make_shared<WordLibrary>();
    for (int32_t id : {7, 8}) {
        Word w;
        w.id = id;
        w.word = "WORD";
        library->words.emplace(id, w);
    }
    GameModel::theWordLibrary = library;
    // A hostile file: entries for ids no board can ever use, and keys that are no id at all.
    nlohmann::json file = {{"7", 3}, {"8", 5}, {"x", 40}, {"007x", 2}, {"-8", 1}};
    // These 5000 unknown ids with a count of 90 would push wfHigh to 90 if it were worked out
    // before they were dropped.
    for (int i = 100; i < 5100; ++i) file[std::to_string(i)] = 90;
    writeFile(GameModel::kWordFreqFile, file.dump());
    GameModel::loadWordFreq();
    // Keys must match a library id exactly to stay, so 007x is not read as 7. The 3 stored for
    // word 7 comes back as 4, so loading can raise a count as well as drop one.
    EXPECT_EQ(GameModel::wordFreq, (gamemodel::CountsByText{{"7", 4}, {"8", 5}}));
    EXPECT_EQ(GameModel::wfHigh, 5) << "the range is that of the library's words";

    GameModel::theWordLibrary.reset();
    GameModel::loadWordFreq();
    EXPECT_EQ(GameModel::wordFreq.size(), file.size()) << "without a library nothing can be told apart";
}

}  // namespace
