// The mosaic's state strings: cell queries, digits, the random cut and its quarter turn, the repairs
// of damaged strings, the wand's price and the pictures counted as done.
#include <gtest/gtest.h>

#include <set>

#include "model/GameModel.h"
#include "mosaic/MosaicController.h"
#include "support/GameTestFixture.h"

namespace {

// Gives each test a fresh record, a fixed seed and the tournament flag switched off, since that
// flag is shared by the whole program and would select another slot. The side of the board is not
// set here, so a test that queries cells has to set mosaicBoardSize itself.
class MosaicStateStringsTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::rnd = engine::Random(11);
        GameModel::inTournament = false;
    }
    Prefs& prefs() { return *GameModel::gamePrefs; }
};

// The board index is 2 * ((y - 1) * side + (x - 1)), so (10,3) gives 2 * (2 * 10 + 9) = 58. A lock
// takes one character, so its index is half of that, 29. A third argument replaces the side of the
// board.
TEST_F(MosaicStateStringsTest, CellQueriesUseTheDigitAForColumnOrRowTen) {
    GameModel::mosaicBoardSize = 10;
    prefs().mbrd = std::string(200, '0');
    prefs().mbrd.replace(58, 2, "A3");
    prefs().mlck = std::string(100, '0');
    // A lock of 2 counts as locked just as 1 would in the other tests.
    prefs().mlck[29] = '2';
    EXPECT_EQ(GameModel::mosaicBoardIndexForXY(10, 3), 58);
    EXPECT_EQ(GameModel::mosaicBoardIndexForXY(10, 3, 4), 2 * (2 * 4 + 9));
    EXPECT_EQ(GameModel::mosaicLockIndexForXY(10, 3), 29);
    EXPECT_EQ(GameModel::mosaicPieceNameForXY(10, 3), "A3");
    EXPECT_EQ(GameModel::mosaicPieceCharsForXY(10, 3), std::make_pair('A', '3'));
    EXPECT_EQ(GameModel::mosaicPieceStateForXY(10, 3), 2);
    EXPECT_TRUE(GameModel::mosaicPieceLockForXY(10, 3));
    // A short lock string reads as all free.
    prefs().mlck = "2222";
    EXPECT_FALSE(GameModel::mosaicPieceLockForXY(1, 1));
}

// State 0 is an empty cell, 1 a wrong piece and 2 the right one. Strings and expected lists run
// along the rows: 11, 21, 12, 22. A full board is not enough to be complete, as the second row
// shows with four pieces in the wrong cells.
TEST_F(MosaicStateStringsTest, OnlyCellsSpellingTheirOwnCoordinatesAreCorrect) {
    GameModel::mosaicBoardSize = 2;
    struct Case {
        const char* board;
        std::vector<int> states;
        bool complete;
        gamemodel::TextList wrong, missing;
    } cases[] = {
        {"11211222", {2, 2, 2, 2}, true, {}, {}},
        {"12221121", {1, 1, 1, 1}, false, {"11", "21", "12", "22"}, {}},
        {"11000000", {2, 0, 0, 0}, false, {}, {"21", "12", "22"}},
        // A name that is no piece of the picture reads as wrong, never as out of range.
        {"1Z00", {1, 0, 0, 0}, false, {"11"}, {"21", "12", "22"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        prefs().mbrd = c.board;
        std::vector<int> states;
        for (int y = 1; y <= 2; ++y)
            for (int x = 1; x <= 2; ++x) states.push_back(GameModel::mosaicPieceStateForXY(x, y));
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(GameModel::mosaicComplete(), c.complete);
        EXPECT_EQ(GameModel::incorrectMosaicPieces(), c.wrong);
        EXPECT_EQ(GameModel::missingMosaicPieces(), c.missing);
    }
    // With side 0 there is no cell that could be wrong, yet the picture must not count as
    // complete.
    GameModel::mosaicBoardSize = 0;
    prefs().mbrd = "11211222";
    EXPECT_FALSE(GameModel::mosaicComplete());
}

// The side is the largest one whose 2 * side * side characters fit the length, kept between 2 and
// 10: 31 characters still give 3, and 32 give 4. For a picture number the side goes up in steps
// instead, at 2, 3, 6, 17, 50 and 100, and stays at 8 from there on.
TEST_F(MosaicStateStringsTest, SidesFollowTheBoardLengthAndThePictureNumber) {
    for (auto [length, side] : std::vector<std::pair<size_t, int>>{{0, 2},
                                                                   {17, 2},
                                                                   {18, 3},
                                                                   {31, 3},
                                                                   {32, 4},
                                                                   {50, 5},
                                                                   {72, 6},
                                                                   {98, 7},
                                                                   {128, 8},
                                                                   {162, 9},
                                                                   {199, 9},
                                                                   {200, 10},
                                                                   {400, 10}}) {
        prefs().mbrd = std::string(length, '0');
        EXPECT_EQ(GameModel::curMosaicSize(), side) << length;
    }
    for (auto [picture, side] : std::vector<std::pair<int, int>>{{-5, 2},
                                                                 {1, 2},
                                                                 {2, 3},
                                                                 {3, 4},
                                                                 {5, 4},
                                                                 {6, 5},
                                                                 {16, 5},
                                                                 {17, 6},
                                                                 {49, 6},
                                                                 {50, 7},
                                                                 {99, 7},
                                                                 {100, 8},
                                                                 {9005, 8}}) {
        EXPECT_EQ(GameModel::mBoardSize(picture), side) << picture;
    }
    // The next picture: mMax beyond the sequence comes back to 751, and never lags behind mImg.
    prefs().mMax = 900;
    // The argument -1 asks for the next picture, unlike -5 above, which simply gets the smallest
    // side. This query also corrects mMax in the record, so it is not a plain read.
    EXPECT_EQ(GameModel::mBoardSize(-1), 8);
    EXPECT_EQ(prefs().mMax, 751);
    prefs().mMax = 2;
    prefs().mImg = 17;
    // mMax 2 lies behind the current picture 17, so it is raised to 17 first, and the side follows
    // from that.
    EXPECT_EQ(GameModel::mBoardSize(-1), 6);
    EXPECT_EQ(prefs().mMax, 17);
}

TEST_F(MosaicStateStringsTest, DigitsDecodeUpperCaseHexAndEverythingElseAsFifteen) {
    for (auto [c, v] : std::vector<std::pair<char, int>>{
             {'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 15}, {'G', 15}, {'-', 15}})
        EXPECT_EQ(GameModel::hexToNum(c), v) << c;
    EXPECT_EQ(GameModel::numToHex(10), 'A');
    EXPECT_EQ(GameModel::numToHex(15), 'F');
    // The two classes differ past 15: the model goes on through the alphabet, while the controller
    // stops at "F" and returns a string. A 'G' does not survive the way back, since hexToNum turns
    // it into 15.
    EXPECT_EQ(GameModel::numToHex(16), 'G');
    EXPECT_EQ(MosaicController::numToHex(14), "E");
    EXPECT_EQ(MosaicController::numToHex(16), "F");
    EXPECT_EQ(GameModel::doubleHexToNum('8', '1'), 0x81);
    EXPECT_EQ(MosaicController::doubleHexToNum('0', '6'), 6);
    // The leading zero must stay, because each piece takes exactly two characters in the outline
    // string.
    EXPECT_EQ(GameModel::numToDoubleHex(0x6), "06");
    EXPECT_EQ(MosaicController::numToDoubleHex(0xA5), "A5");
    // The opposite face is 3 minus the face, which swaps the two interlocking shapes.
    EXPECT_EQ(GameModel::invFace(1), 2);
    EXPECT_EQ(GameModel::invFace(2), 1);
    EXPECT_EQ(GameModel::invFace(3), 0);
    EXPECT_TRUE(GameModel::compareCharArrs("0681", "0681"));
    EXPECT_FALSE(GameModel::compareCharArrs("0681", "068"));
    EXPECT_EQ(GameModel::monthName(1), "January");
    EXPECT_EQ(GameModel::monthName(12), "December");
    // Months count from 1, and a number past 12 gives an empty name.
    EXPECT_EQ(GameModel::monthName(13), "");
}

// A side of n has 2 * n * (n - 1) inner edges: 4 for side 2, which allows 2 to the power of 4 = 16
// strings, and 180 for side 10.
TEST_F(MosaicStateStringsTest, ACutDrawsOncePerInnerEdge) {
    // Side 2: four draws, one of sixteen strings.
    std::set<std::string> seen;
    // Four hundred seeds are ample for each of the sixteen cuts to turn up at least once.
    for (uint64_t seed = 0; seed < 400; ++seed) {
        GameModel::rnd = engine::Random(seed);
        seen.insert(GameModel::jigsawCutPuzzle(2));
    }
    EXPECT_EQ(seen.size(), 16u);
    EXPECT_TRUE(seen.count("06811860"));
    // Side 10: 180 draws, the generator is left where 180 coin flips leave it.
    GameModel::rnd = engine::Random(5);
    // The twin starts from the same seed and makes the flips by hand. An extra or missing draw in
    // the cut would put the generators out of step, and their next large numbers would differ.
    engine::Random twin(5);
    GameModel::jigsawCutPuzzle(10);
    for (int i = 0; i < 180; ++i) twin.range(0, 2);
    EXPECT_EQ(GameModel::rnd.range(0, 1 << 30), twin.range(0, 1 << 30));
}

// Right moves to bottom, bottom to left, left to top and top to right, which turns the byte right
// by two bits. 06 has right 1 and bottom 2, so after one turn bottom is 1 and left is 2, which is
// 81. Four turns restore the shape.
TEST_F(MosaicStateStringsTest, AQuarterTurnMovesEachEdgeOnClockwise) {
    std::string shape = "06";
    std::vector<std::string> turns;
    for (int i = 0; i < 4; ++i) turns.push_back(shape = MosaicController::pieceRotate90(shape));
    EXPECT_EQ(turns, (std::vector<std::string>{"81", "60", "18", "06"}));
}

// The board takes precedence over the tray, and the first copy of a piece over later ones. Names
// outside the picture are cleared from the board and dropped from the tray. A lock survives only
// above a piece, but a lock string of the wrong length is left as it is.
TEST_F(MosaicStateStringsTest, DamagedSlotsAreRepairedAtTheirSide) {
    struct Case {
        const char* what;
        int mShow, rpSze;
        std::string brd, lck, hld;
        std::string wantBrd, wantLck, wantHld;
        int wantSide;
    } cases[] = {
        {"stray empty in the tray", 0, 0, "11000000", "0000", "1200", "11000000", "0000", "12", 2},
        {"twice in the tray", 0, 0, "11000000", "0000", "1212", "11000000", "0000", "12", 2},
        {"tray copy of a board piece", 0, 0, "11120000", "0000", "12", "11120000", "0000", "", 2},
        {"duplicate on the board", 0, 0, "11110000", "1100", "", "11000000", "1000", "", 2},
        {"lock on an empty cell", 0, 0, "11000000", "1010", "", "11000000", "1000", "", 2},
        {"short lock string stays", 0, 0, "11110000", "11", "", "11000000", "11", "", 2},
        {"foreign names", 0, 0, "3111Z10000", "1111", "0A21", "00110000", "0100", "21", 2},
        {"odd main board", 0, 0, "123", "0000", "", "12000000", "0000", "", 2},
        {"replay board too short", 1, 3, "1121", "", "", "112100000000000000", "", "", 3},
        {"replay board too long", 1, 2, std::string(20, '0') + "11", "0000", "", "00000000", "0000", "", 2},
        {"replay side too large", 1, 12, "", "", "A1", std::string(200, '0'), "", "A1", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs& p = prefs();
        // Starting from a blank record keeps strings of the previous case out of the slots this
        // one does not fill. The references are bound to the members of this same record, so they
        // see the repair's changes.
        p = Prefs{};
        p.mShow = c.mShow;
        p.rpImg = c.mShow ? 7 : 0;
        p.rpSze = c.rpSze;
        std::string& brd = c.mShow ? p.rpBrd : p.mbrd;
        std::string& lck = c.mShow ? p.rpLck : p.mlck;
        std::string& hld = c.mShow ? p.rpHld : p.mhld;
        std::string& pce = c.mShow ? p.rpPce : p.mpce;
        brd = c.brd;
        lck = c.lck;
        hld = c.hld;
        // A bare controller without a game object is enough, as the repair works on the record and
        // the model.
        MosaicController m;
        m.repairHoldingPieces();
        EXPECT_EQ(brd, c.wantBrd);
        EXPECT_EQ(lck, c.wantLck);
        EXPECT_EQ(hld, c.wantHld);
        // The main slot takes its side from the board's length, the replay slot from its stored
        // side, limited to 10. That is why 12 ends up with a board of 200 characters.
        EXPECT_EQ(GameModel::mosaicBoardSize, c.wantSide);
        // The outlines always fit the board after a repair.
        EXPECT_EQ(pce.size(), brd.size());
    }
    // The model's board repair lists the pieces left on the board.
    prefs() = Prefs{};
    // The second 11 is removed. Piece 21 lies in cell (2,2), which is wrong but allowed, so it
    // stays and is listed.
    prefs().mbrd = "11110021";
    GameModel::repairBoardAndUpdateMosaicPieceList();
    EXPECT_EQ(GameModel::mosPiecesList, (gamemodel::TextList{"11", "21"}));
    EXPECT_EQ(prefs().mbrd, "11000021");
}

// A 10 x 10 main board with `empty` empty cells, `wrong` cells holding another cell's piece and the
// rest correct, and `held` pieces in the tray.
void fillBoard(Prefs& p, int empty, int wrong, int held) {
    p.mbrd.clear();
    for (int cell = 0; cell < 100; ++cell) {
        const int x = cell % 10 + 1, y = cell / 10 + 1;
        if (cell < empty)
            p.mbrd += "00";
        else if (cell < empty + wrong)
            p.mbrd += std::string{GameModel::numToHex(x == 10 ? 1 : x + 1), GameModel::numToHex(y)};
        else
            p.mbrd += std::string{GameModel::numToHex(x), GameModel::numToHex(y)};
    }
    p.mhld.clear();
    for (int i = 0; i < held; ++i) p.mhld += "11";
}

// Prices are multiples of 75, apart from the minimum of 50. A piece already in the tray costs far
// less than one still to be issued: one empty cell costs 150 with an empty tray but 50 with one
// piece held. The price also grows more slowly than the gap, with 10 empty cells at 1425 and 25 at
// 2325.
TEST_F(MosaicStateStringsTest, TheWandPriceRoundsHalfEvenInStepsOfSeventyFive) {
    GameModel::mosaicBoardSize = 10;
    struct Case {
        int empty, held, wrong, price;
    } cases[] = {
        {10, 4, 4, 1125}, {25, 0, 0, 2325}, {1, 0, 0, 150}, {3, 3, 2, 75}, {2, 2, 0, 50},
        {1, 1, 0, 50},    {10, 0, 0, 1425}, {5, 2, 3, 600}, {0, 0, 3, 75}, {3, 3, 0, 75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "e " << c.empty << " h " << c.held << " w " << c.wrong);
        // The rows list held before wrong, while fillBoard takes wrong before held, so the order
        // here is swapped on purpose.
        fillBoard(prefs(), c.empty, c.wrong, c.held);
        EXPECT_EQ(GameModel::costToCompleteMosaic(), c.price);
    }
    // Locks do not enter the price.
    fillBoard(prefs(), 10, 0, 0);
    prefs().mlck = std::string(100, '1');
    EXPECT_EQ(GameModel::costToCompleteMosaic(), 1425);
}

// The picture passed in is left out of the list. A fresh record adds nothing from the sequence or
// the paths, so the first check sees tournament pictures only.
TEST_F(MosaicStateStringsTest, PicturesCountedAsDoneSpanSequencePathsAndTournaments) {
    std::vector<int32_t> tournaments;
    for (int t = 9001; t <= 9021; ++t)
        if (t != 9005) tournaments.push_back(t);
    EXPECT_EQ(GameModel::completedMosaicsList(9005), tournaments);

    // mMax 3 means pictures 1 and 2 are done, and 2 is the one left out. Two finished pictures on
    // path 2 add 1400 and 1401. The order is sequence, paths, tournaments.
    prefs().mMax = 3;
    prefs().mpIdx[2] = 2;
    std::vector<int32_t> want{1, 1400, 1401};
    for (int t = 9001; t <= 9021; ++t) want.push_back(t);
    EXPECT_EQ(GameModel::completedMosaicsList(2), want);
}

}  // namespace
