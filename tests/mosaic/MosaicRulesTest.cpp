// The mosaic rules: random outlines that fit together, the wrong pieces of the board on show and the
// wand's price.
#include <gtest/gtest.h>

#include <cctype>

#include "model/GameModel.h"
#include "support/GameTestFixture.h"

namespace {

// Reads one edge of a piece from the outline string, with x and y counted from 1 and two hex
// digits per cell, row by row. In "06811860" with side 2, cell (1,1) is 06, whose right edge is
// (0x06 >> 2) & 3 = 1. Its neighbour (2,1) is 81, whose left edge is (0x81 >> 6) & 3 = 2, so the
// two add up to 3 and fit.
int edge(const std::string& pce, int n, int x, int y, int shift) {
    const size_t at = 2 * static_cast<size_t>((y - 1) * n + (x - 1));
    return (std::stoi(pce.substr(at, 2), nullptr, 16) >> shift) & 3;
}
// Each edge takes two bits of the byte, from the left edge in the top pair down to the bottom edge
// in the lowest pair.
constexpr int kLeft = 6, kTop = 4, kRight = 2, kBottom = 0;

class MosaicRulesTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        // The seed is fixed so a failing cut can be repeated.
        GameModel::rnd = engine::Random(7);
    }
};

// An edge value of 0 is flat, while 1 and 2 are the two shapes that interlock. Side 1 has nothing
// but borders, and side 12 shows that the cut is not tied to the ten-cell limit of the boards.
TEST_F(MosaicRulesTest, OutlinesHaveFlatBordersAndComplementaryInnerEdges) {
    for (int n : {1, 2, 5, 10, 12}) {
        SCOPED_TRACE(n);
        const std::string pce = GameModel::jigsawCutPuzzle(n);
        ASSERT_EQ(pce.size(), static_cast<size_t>(2 * n * n));
        // Only upper-case digits are allowed, because hexToNum reads a lower-case letter as 15 and
        // would change the shape.
        for (char c : pce) EXPECT_TRUE(std::isdigit(c) || (c >= 'A' && c <= 'F')) << c;
        for (int y = 1; y <= n; ++y) {
            for (int x = 1; x <= n; ++x) {
                if (x == 1) {
                    EXPECT_EQ(edge(pce, n, x, y, kLeft), 0);
                }
                if (y == 1) {
                    EXPECT_EQ(edge(pce, n, x, y, kTop), 0);
                }
                if (x == n) {
                    EXPECT_EQ(edge(pce, n, x, y, kRight), 0);
                }
                if (y == n) {
                    EXPECT_EQ(edge(pce, n, x, y, kBottom), 0);
                }
                // Looking only right and down visits each inner edge once, and each visit compares
                // both pieces that share it.
                if (x < n) {
                    const int r = edge(pce, n, x, y, kRight);
                    EXPECT_TRUE(r == 1 || r == 2);
                    EXPECT_EQ(edge(pce, n, x + 1, y, kLeft), 3 - r);
                }
                if (y < n) {
                    const int b = edge(pce, n, x, y, kBottom);
                    EXPECT_TRUE(b == 1 || b == 2);
                    EXPECT_EQ(edge(pce, n, x, y + 1, kTop), 3 - b);
                }
            }
        }
    }
    EXPECT_EQ(GameModel::jigsawCutPuzzle(0), "");
}

// The result names the cells that hold a wrong piece, row by row, and not the pieces lying there.
// Cell (2,1) holds 31 and comes out as "21". The empty cell (1,2) is not wrong, only missing.
TEST_F(MosaicRulesTest, WrongPiecesAreListedFromTheSlotOnShow) {
    Prefs& p = *GameModel::gamePrefs;
    // 3 x 3: (2,1) holds piece 31 and (3,1) holds 21, (1,2) is empty, the rest are home.
    p.mbrd =
        "113121"
        "002232"
        "132333";
    p.rpBrd =
        "11"
        "21"
        "12"
        "22";  // 2 x 2, all home
    p.tmBrd =
        "A1"
        "21"
        "12"
        "22";
    struct Case {
        const char* what;
        int mShow;
        bool tournament;
        int side;
        gamemodel::TextList wrong;
    } cases[] = {
        {"main", 0, false, 3, {"21", "31"}},
        {"replay", 1, false, 2, {}},
        {"tournament", 1, true, 2, {"11"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The controller sets the side of the slot on show before it asks.
        GameModel::mosaicBoardSize = c.side;
        p.mShow = c.mShow;
        GameModel::inTournament = c.tournament;
        EXPECT_EQ(GameModel::incorrectMosaicPieces(), c.wrong);
    }
}

TEST_F(MosaicRulesTest, TheWandCostsMoreForMoreMissingPiecesAndNeverLessThanFifty) {
    Prefs& p = *GameModel::gamePrefs;
    p.mbrd =
        "1121"
        "1222";
    p.mhld.clear();
    GameModel::mosaicBoardSize = 2;
    // With all four pieces home there is nothing to complete, and the price is still the minimum
    // of 50.
    EXPECT_EQ(GameModel::costToCompleteMosaic(), 50);
    GameModel::mosaicBoardSize = 10;
    std::string empty(2 * 100, '0');
    p.mbrd = empty;
    const int32_t allMissing = GameModel::costToCompleteMosaic();
    // Puts one piece home, so 99 cells are missing instead of 100. The price has to drop even for
    // a single piece on a large board.
    p.mbrd.replace(0, 2, "11");
    EXPECT_LT(GameModel::costToCompleteMosaic(), allMissing);
    EXPECT_GE(GameModel::costToCompleteMosaic(), 50);
}

}  // namespace
