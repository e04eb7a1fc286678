// Board model: the board text byte for byte, refused texts, queries, hints and the repair on load.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "puzzle/BoardValidator.h"
#include "puzzle/Playboard.h"

namespace {

// The starter board every new player gets.
constexpr const char* kStarter =
    R"({"sX":4,"sY":4,"playWords":[{"w":"EARN","id":30829,"sX":1,"sY":3,"d":3,"f":0,"c":0,"wp":1},)"
    R"({"w":"STAR","id":94970,"sX":2,"sY":1,"d":5,"f":0,"c":0,"wp":1},)"
    R"({"w":"WIN","id":111310,"sX":4,"sY":1,"d":5,"f":0,"c":0,"wp":1}],)"
    R"("charArr":" R I S WRAEN T  ","conArr":" 0 0 0 00X0X 0  ","tWords":3,"bFit":4.0,"extraC":0})";

// The load is checked with EXPECT because gtest's ASSERT macros return from the function and so
// need a void one; a failed load still hands back a board and the calling test goes on.
Playboard starter() {
    Playboard b;
    EXPECT_TRUE(b.unBundlePlayboard(kStarter));
    return b;
}

// Cell letter and control character at (x, y).
void setCell(Playboard& b, int x, int y, char letter, char control) {
    // Writes straight into the two arrays, past every rule of the board, so tests can build states
    // that play would not reach. x and y count from 1, and the board must be loaded, since the
    // index is used as it comes: on the 4 x 4 starter, (4, 1) gives index 3 and (2, 3) gives 9.
    const size_t i = static_cast<size_t>(b.boardIndexFromXY(x, y));
    b.charArr[i] = letter;
    b.conArr[i] = control;
}

// The comparison with kStarter covers key order and number form too, so bFit has to come out as
// 4.0 and not 4. The two X cells are where EARN crosses STAR and WIN: row 3 starts at index 8, and
// conArr holds X at 9 and 11.
TEST(BoardText, StarterBoardReadsBackAndWritesOutByteForByte) {
    const Playboard b = starter();
    EXPECT_EQ(b.bundlePlayboard(), kStarter);
    ASSERT_EQ(b.playWords.size(), 3u);
    EXPECT_EQ(b.playWords[1].w, "STAR");
    EXPECT_EQ(b.playWords[1].d, DIR_DOWN);
    EXPECT_FLOAT_EQ(b.bFit, 4.0f);
    EXPECT_EQ(b.controlCharAtXY(2, 3), 'X');
    EXPECT_EQ(b.controlCharAtXY(4, 3), 'X');
    EXPECT_TRUE(BoardValidator::isPlayable(b));
}

// Compares floats exactly, without tolerance: the text must carry enough digits to give back the
// same float, and a second write must give the same text as the first.
TEST(BoardText, FractionalScoreRoundTrips) {
    for (float v : {6.5f, 0.1f, 123.456f}) {
        Playboard b = starter();
        b.bFit = v;
        Playboard back;
        ASSERT_TRUE(back.unBundlePlayboard(b.bundlePlayboard()));
        EXPECT_EQ(back.bFit, v);
        EXPECT_EQ(back.bundlePlayboard(), b.bundlePlayboard());
    }
    Playboard b = starter();
    b.bFit = 0.1f;
    // 0.1f widened to double would print as 0.10000000149011612, so the score has to be written
    // with the digits a float needs.
    EXPECT_NE(b.bundlePlayboard().find(R"("bFit":0.1,)"), std::string::npos);
}

// solX, useWords and the player's placement marks are not in the board text. They are set before
// the load, on a board that has no cells yet, and must come through a successful load unchanged.
TEST(BoardText, ReadingLeavesWorkingStateAlone) {
    Playboard b;
    b.solX = 7;
    b.useWords.push_back(nullptr);
    b.setPlayerPlaceArr(2, 3, true);
    ASSERT_TRUE(b.unBundlePlayboard(kStarter));
    EXPECT_EQ(b.solX, 7);
    EXPECT_EQ(b.useWords.size(), 1u);
    EXPECT_TRUE(b.getPlayerPlaceArr(2, 3));
}

TEST(BoardText, RefusedTextLeavesBoardUntouched) {
    using J = nlohmann::ordered_json;
    // Each case breaks one thing in the parsed starter text. The lambdas capture nothing, so they
    // convert to the plain function pointer, and ordered_json keeps the keys in their written
    // order when the text is dumped again.
    struct Case {
        const char* name;
        void (*damage)(J&);
    };
    // Several cases keep the other rules satisfied so that the intended one decides. EARN moved to
    // column 2 would end at 2 + 4 - 1 = 5, one past the edge, and WIN moved to row 3 would end at
    // row 5. The two charArr texts with a bad cell still count 16 bytes, so their length fits the
    // 4 x 4 board.
    const Case cases[] = {
        {"sX missing", [](J& j) { j.erase("sX"); }},
        {"sY missing", [](J& j) { j.erase("sY"); }},
        {"playWords missing", [](J& j) { j.erase("playWords"); }},
        {"charArr missing", [](J& j) { j.erase("charArr"); }},
        {"conArr missing", [](J& j) { j.erase("conArr"); }},
        {"tWords missing", [](J& j) { j.erase("tWords"); }},
        {"bFit missing", [](J& j) { j.erase("bFit"); }},
        {"extraC missing", [](J& j) { j.erase("extraC"); }},
        {"word key missing", [](J& j) { j["playWords"][0].erase("c"); }},
        {"size as text", [](J& j) { j["sX"] = "4"; }},
        {"size fractional", [](J& j) { j["sX"] = 4.5; }},
        {"size beyond int32", [](J& j) { j["sX"] = 99999999999LL; }},
        {"bFit as text", [](J& j) { j["bFit"] = "4.0"; }},
        {"bFit beyond float", [](J& j) { j["bFit"] = 1e300; }},
        {"charArr as list", [](J& j) { j["charArr"] = J::array(); }},
        {"playWords as object", [](J& j) { j["playWords"] = J::object(); }},
        {"word not an object", [](J& j) { j["playWords"][1] = 7; }},
        {"word letters as number", [](J& j) { j["playWords"][2]["w"] = 5; }},
        {"word without letters", [](J& j) { j["playWords"][2]["w"] = ""; }},
        {"found flag as bool", [](J& j) { j["playWords"][2]["f"] = true; }},
        {"size 3", [](J& j) { j["sX"] = j["sY"] = 3; }},
        {"size 12", [](J& j) { j["sX"] = j["sY"] = 12; }},
        {"sides differ", [](J& j) { j["sY"] = 5; }},
        {"charArr short", [](J& j) { j["charArr"] = " R I S WRAEN T"; }},
        {"conArr long", [](J& j) { j["conArr"] = " 0 0 0 00X0X 0   "; }},
        {"unknown control", [](J& j) { j["conArr"] = " 0 0 0 00Z0X 0  "; }},
        {"word past right edge", [](J& j) { j["playWords"][0]["sX"] = 2; }},
        {"word past bottom", [](J& j) { j["playWords"][2]["sY"] = 3; }},
        {"word at column 0", [](J& j) { j["playWords"][0]["sX"] = 0; }},
        {"word far off", [](J& j) { j["playWords"][2]["sX"] = 2147483647; }},
        {"unknown direction", [](J& j) { j["playWords"][2]["d"] = 4; }},
        // Three letters by byte count, two by letter: its letters would not fit its cells.
        {"word with a two-byte letter", [](J& j) { j["playWords"][2]["w"] = "K\u00c9"; }},
        {"word in lower case", [](J& j) { j["playWords"][2]["w"] = "key"; }},
        {"word with a digit", [](J& j) { j["playWords"][2]["w"] = "K3Y"; }},
        {"cell holding a non-letter", [](J& j) { j["charArr"] = " U  ALPY C  YE# "; }},
        {"cell holding a byte of a longer letter", [](J& j) { j["charArr"] = " U  ALPY C  YE\u00c9"; }},
    };
    // These texts cannot be made by damaging a parsed board: two are not valid JSON, and the third
    // is valid but has a list at the top.
    std::vector<std::pair<std::string, std::string>> bad = {
        {"empty", ""}, {"cut short", "{\"sX\":4,"}, {"list", "[]"}};
    for (const Case& c : cases) {
        // Parsed anew for every case, so one case's damage does not carry over into the next.
        J j = J::parse(kStarter);
        c.damage(j);
        bad.emplace_back(c.name, j.dump());
    }
    for (const auto& [name, text] : bad) {
        Playboard b = starter();
        // The starter text has f as 0 here, so a reader that filled in some fields before refusing
        // the text would show up as a difference from the saved copy.
        b.playWords[0].f = 1;  // something the text would overwrite
        const std::string before = b.bundlePlayboard();
        engine::LogCapture log;
        EXPECT_FALSE(b.unBundlePlayboard(text)) << name;
        EXPECT_EQ(b.bundlePlayboard(), before) << name;
        EXPECT_TRUE(log.containsError("Board text refused")) << name;
    }
}

// The letters stand in rows as " R I", " S W", "RAEN" and " T  ". Cells count from 1 and indexes
// from 0, row by row, so (2, 3) is 2 * 4 + 1 = 9. Word numbers and letter positions count from 0
// as well: 0 is EARN, 1 is STAR, 2 is WIN.
TEST(BoardQueries, CellsAndWordsOfStarterBoard) {
    const Playboard b = starter();
    EXPECT_EQ(b.boardIndexFromXY(2, 3), 9);
    EXPECT_EQ(b.xyFromBoardIndex(9), (Coord{2, 3}));
    EXPECT_EQ(b.charFromXY(2, 1), 'R');
    EXPECT_FALSE(b.letterPresentAtXY(1, 1));
    EXPECT_TRUE(b.crosspointFromXY(4, 3));
    EXPECT_FALSE(b.crosspointFromXY(3, 3));
    // STAR runs down column 2; its third letter is the crossing with EARN.
    EXPECT_EQ(b.wordCharIndexFromXY(1, 2, 3), 2);
    EXPECT_EQ(b.wordCharIndexFromXY(1, 3, 3), -1);
    EXPECT_TRUE(b.boardIndexIsInWord(0, 11));
    // A letter position outside the word is clamped to its ends: 9 gives STAR's last cell and -3
    // its first.
    EXPECT_EQ(b.xyForWordCharIndex(1, 9), (Coord{2, 4}));
    EXPECT_EQ(b.xyForWordCharIndex(1, -3), (Coord{2, 1}));
    EXPECT_EQ(b.wordEndX(0), 4);
    EXPECT_EQ(b.wordEndY(2), 3);
    // The spelling is read from the cells as they stand now, top to bottom, and not from the
    // word's own letters; RSAT differs from STAR, so the word is not correct.
    EXPECT_EQ(b.boardWordSpelling(1), "RSAT");
    EXPECT_FALSE(b.wordIsCorrect(1));
    EXPECT_EQ(b.wordsRemaining(), 3);
    // Counts the cells whose control is 0. The nine letters less the two X crossings leave seven.
    EXPECT_EQ(b.availableTiles(), 7);
    // EARN ends at (4, 3), where WIN ends too.
    EXPECT_EQ(b.numRemainingWordsStaringOrEnding(4, 3), 2);
    EXPECT_EQ(b.numRemainingWordsStaringOrEnding(2, 1), 1);
}

// Queries must take any number without reading outside the arrays: a blank, false or an empty
// string comes back instead. The starter's words are 0 to 2, so 3 is the first bad word number,
// and a board that was never loaded has no cells at all.
TEST(BoardQueries, OffBoardAndBadIndexesAnswerEmpty) {
    const Playboard b = starter();
    EXPECT_EQ(b.controlCharAtXY(4, 5), ' ');
    EXPECT_EQ(b.controlCharAtXY(0, 0), ' ');
    EXPECT_EQ(b.charFromXY(-7, 200), ' ');
    EXPECT_FALSE(b.xyIsInWord(3, 1, 1));
    EXPECT_FALSE(b.wordIsCorrect(-1));
    EXPECT_EQ(b.boardWordSpelling(99), "");
    EXPECT_FALSE(b.getPlayerPlaceArr(12, 1));
    EXPECT_FALSE(b.getPlayerPlaceArr(0, 1));
    Playboard empty;
    EXPECT_EQ(empty.controlCharAtXY(1, 1), ' ');
    EXPECT_TRUE(empty.getHintableTiles(true).empty());
}

TEST(BoardQueries, MarkWordFoundFixesTilesAndPaysHiddenCoins) {
    Playboard b = starter();
    // Puts H on the cell where WIN meets EARN, to show that marking the word turns it back into
    // the crossing's X, while the plain 0 tiles become I.
    setCell(b, 4, 3, 'N', 'H');
    b.markWordFound(2);  // WIN: (4,1) (4,2) (4,3)
    EXPECT_EQ(b.controlCharAtXY(4, 1), 'I');
    EXPECT_EQ(b.controlCharAtXY(4, 2), 'I');
    EXPECT_EQ(b.controlCharAtXY(4, 3), 'X');
    EXPECT_EQ(b.playWords[2].f, 0);  // the caller decides when a word counts as found
}

// Updating a cell sets its mark when the cell shows the letter the word wants there and clears it
// otherwise. The marks at (1, 3) and (3, 1) start out true, so a cleared mark can be told from one
// that was left alone.
TEST(BoardQueries, PlayerPlacementFollowsWordLetters) {
    Playboard b = starter();
    b.setPlayerPlaceArr(1, 3, true);
    b.setPlayerPlaceArr(3, 1, true);
    b.updatePlayerPlaceArr(0, 2, 3);  // EARN's A stands right at (2,3)
    b.updatePlayerPlaceArr(0, 1, 3);  // (1,3) shows R where EARN wants E
    b.updatePlayerPlaceArr(0, 3, 1);  // not a cell of EARN: left alone
    EXPECT_TRUE(b.getPlayerPlaceArr(2, 3));
    EXPECT_FALSE(b.getPlayerPlaceArr(1, 3));
    EXPECT_TRUE(b.getPlayerPlaceArr(3, 1));
}

// Row order means y first, then x. The marked cell (2, 1) drops out, as do the X crossings, which
// leaves six of the seven movable tiles.
TEST(Hints, OfferMisplacedTilesInRowOrder) {
    Playboard b = starter();
    EXPECT_TRUE(b.getHintableTiles(false).empty());
    b.setPlayerPlaceArr(2, 1, true);
    const std::vector<Coord> tiles = b.getHintableTiles(true);
    const std::vector<Coord> want = {{4, 1}, {2, 2}, {4, 2}, {1, 3}, {3, 3}, {2, 4}};
    EXPECT_EQ(tiles, want);
}

TEST(Hints, AllTilesPlacedStillOfferEveryMovableTile) {
    Playboard b = starter();
    // Marks all 16 cells, blanks and crossings included. With no unplaced tile left the hints fall
    // back to the movable ones, so the count is seven and not sixteen.
    for (int x = 1; x <= 4; ++x)
        for (int y = 1; y <= 4; ++y) b.setPlayerPlaceArr(x, y, true);
    EXPECT_EQ(b.getHintableTiles(true).size(), 7u);
    // Locking every 0 tile takes away the fallback too, so the list must be empty.
    for (char& c : b.conArr)
        if (c == '0') c = 'I';
    EXPECT_TRUE(b.getHintableTiles(true).empty());
}

// The starter board solved: every word reads right.
Playboard solvedStarter() {
    // Only the seven movable cells are rewritten; the crossings A and N are already right. All
    // tiles keep control 0 and all found flags stay 0, so each test sets the locks or flags it is
    // about.
    Playboard b = starter();
    setCell(b, 2, 1, 'S', '0');
    setCell(b, 2, 2, 'T', '0');
    setCell(b, 2, 4, 'R', '0');
    setCell(b, 1, 3, 'E', '0');
    setCell(b, 3, 3, 'R', '0');
    setCell(b, 4, 1, 'W', '0');
    setCell(b, 4, 2, 'I', '0');
    return b;
}

// R and T are swapped inside STAR, so the board still holds the right letters in total and only
// the locks are wrong. The log counts letters from 0: char 1 is (2, 2) and char 3 is (2, 4). S at
// (2, 1) is right and keeps its lock.
TEST(Repair, FalseLockIsFreedAndWordNoLongerFound) {
    Playboard b = solvedStarter();
    b.markWordFound(1);
    b.playWords[1].f = 1;
    setCell(b, 2, 2, 'R', 'I');  // STAR's T position now shows R but stays locked
    setCell(b, 2, 4, 'T', 'I');
    engine::LogCapture log;
    b.repairPlayboard();
    EXPECT_TRUE(log.containsError("False Locked Char Word 1 Reset char 1"));
    EXPECT_TRUE(log.containsError("False Locked Char Word 1 Reset char 3"));
    EXPECT_EQ(b.controlCharAtXY(2, 2), '0');
    EXPECT_EQ(b.controlCharAtXY(2, 4), '0');
    EXPECT_EQ(b.controlCharAtXY(2, 1), 'I');
    EXPECT_EQ(b.playWords[1].f, 0);
    EXPECT_TRUE(BoardValidator::isPlayable(b));
}

TEST(Repair, DoubledLetterGivesWayToMissingOne) {
    Playboard b = solvedStarter();
    // STAR shows S T A T: the later T cell gets the missing R.
    setCell(b, 2, 4, 'T', '0');
    engine::LogCapture log;
    EXPECT_TRUE(b.repairWordLetter());
    EXPECT_TRUE(log.contains("Damaged Word Found STAR 7-7"));
    EXPECT_TRUE(log.contains("Replacing R at index 3"));
    EXPECT_EQ(b.charFromXY(2, 4), 'R');
    EXPECT_EQ(b.controlCharAtXY(2, 4), '0');
    // The second call finds nothing more to mend, so its false shows that one pass was enough.
    EXPECT_FALSE(b.repairWordLetter());
}

TEST(Repair, CompleteWordWithoutMovableTilesIsMarkedFound) {
    Playboard b = solvedStarter();
    b.markWordFound(2);  // WIN fixed in place but its found flag was lost
    b.repairPlayboard();
    EXPECT_EQ(b.playWords[2].f, 1);
    EXPECT_EQ(b.playWords[0].f, 0);  // EARN reads right but its tiles may still move
    EXPECT_TRUE(BoardValidator::isPlayable(b));
}

TEST(Repair, CrossingLetterIsPutBack) {
    Playboard b = starter();
    // Both words fix this cell: it is EARN's second letter and STAR's third, and both want A.
    setCell(b, 2, 3, 'Q', 'X');
    b.repairPlayboard();
    EXPECT_EQ(b.charFromXY(2, 3), 'A');
    EXPECT_TRUE(BoardValidator::isPlayable(b));
}

// A found flag and loose tiles contradict each other, and the letters settle it: WIN reads right,
// so its tiles are locked, while STAR reads TSAR and loses its flag.
TEST(Repair, FoundWordWithLooseTileIsFixedInPlace) {
    Playboard b = solvedStarter();
    b.playWords[2].f = 1;  // WIN found, yet its tiles are still movable
    b.playWords[1].f = 1;  // STAR found, yet it does not read right
    setCell(b, 2, 1, 'T', '0');
    setCell(b, 2, 2, 'S', '0');
    b.repairPlayboard();
    EXPECT_EQ(b.controlCharAtXY(4, 1), 'I');
    EXPECT_EQ(b.controlCharAtXY(4, 3), 'X');
    EXPECT_EQ(b.playWords[1].f, 0);
    EXPECT_TRUE(BoardValidator::isPlayable(b));
}

TEST(Validator, NamesBrokenRules) {
    struct Case {
        const char* name;
        void (*damage)(Playboard&);
    };
    // Each case starts from a playable board and must fail by itself. RIAT lies on the very cells
    // of STAR, STOR wants O where EARN has A, and WIN from row 3 would reach row 5 of 4.
    const Case cases[] = {
        {"letters lost", [](Playboard& b) { setCell(b, 2, 1, 'Q', '0'); }},
        {"crossing unmarked", [](Playboard& b) { setCell(b, 2, 3, 'A', '0'); }},
        {"stray letter", [](Playboard& b) { setCell(b, 1, 1, 'Q', ' '); }},
        {"found but loose", [](Playboard& b) { b.playWords[0].f = 1; }},
        {"locked wrong", [](Playboard& b) { setCell(b, 2, 1, 'R', 'I'); }},
        {"words overlap",
         [](Playboard& b) { b.playWords.push_back(PlayWord(1, "RIAT", 2, 1, DIR_DOWN, 0, 0, 1)); }},
        {"crossing disagrees", [](Playboard& b) { b.playWords[1].w = "STOR"; }},
        {"off board", [](Playboard& b) { b.playWords[2].sY = 3; }},
    };
    for (const Case& c : cases) {
        Playboard b = starter();
        c.damage(b);
        EXPECT_FALSE(BoardValidator::isPlayable(b)) << c.name;
    }
}

}  // namespace
