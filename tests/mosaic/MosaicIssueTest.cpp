// Handing out mosaic pieces: how many a board earns, the edge-first draw, where each piece goes, the
// flights from the progress bar and the bursts, the replay deal and the extra piece.
#include <gtest/gtest.h>

#include <deque>

#include "mosaic/MosaicController.h"
#include "mosaic/MosaicIssue.h"
#include "mosaic/MosaicSlot.h"
#include "platform/Graphics.h"
#include "platform/Particles.h"
#include "progression/NeighbourScene.h"

namespace {

// Each row gives the pieces left, the tournament and first-picture flags, mMax and the expected
// count. The share is 1 in a tournament or on the first picture, otherwise 2 at mMax 2 and 3 from
// mMax 3 on. A share that would leave less than another full share takes everything instead: with
// 5 left at mMax 3, taking 3 would leave 2, so all 5 go at once, while 6 left still gives 3.
// Nothing left gives 0, whatever the flags.
TEST(MosaicIssueCount, PiecesPerBoardFollowThePictureAndWhatIsLeft) {
    struct Case {
        int32_t remaining;
        bool tournament, first;
        int32_t mMax, expected;
    };
    const Case cases[] = {
        {4, false, true, 1, 1},   {1, false, true, 1, 1},  {9, true, false, 40, 1}, {9, false, false, 2, 2},
        {4, false, false, 2, 2},  {3, false, false, 2, 3}, {2, false, false, 2, 2}, {1, false, false, 2, 1},
        {16, false, false, 3, 3}, {6, false, false, 3, 3}, {5, false, false, 3, 5}, {4, false, false, 3, 4},
        {3, false, false, 9, 3},  {2, false, false, 9, 2}, {0, false, false, 9, 0}, {0, true, false, 9, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mosaic::piecesToIssue(c.remaining, c.tournament, c.first, c.mMax), c.expected)
            << c.remaining << " left, mMax " << c.mMax << (c.tournament ? " tournament" : "");

    // Whole pictures: a 3 x 3 second picture takes boards of 2, 2, 2 and 3, a 4 x 4 one 3, 3, 3, 3, 4.
    auto boards = [](int32_t cells, int32_t mMax) {
        std::vector<int32_t> out;
        // The loop ends only because piecesToIssue gives at least 1 while pieces are left. At mMax
        // 3, the 16 cells run down 16, 13, 10, 7, 4, and the last 4 go together.
        for (int32_t left = cells; left > 0;) {
            out.push_back(mosaic::piecesToIssue(left, false, false, mMax));
            left -= out.back();
        }
        return out;
    };
    EXPECT_EQ(boards(9, 2), (std::vector<int32_t>{2, 2, 2, 3}));
    EXPECT_EQ(boards(16, 3), (std::vector<int32_t>{3, 3, 3, 3, 4}));
}

// edgeFirstDraw returns an index into the names. It throws an inner piece back while tries remain
// and accepts whatever the final try brings, so it ends even when the draw keeps hitting inner
// pieces. With two tries, draws 0 and 2 reject "22" and return index 2.
TEST(MosaicIssueDraw, AnInnerPieceIsTakenOnlyOnTheLastDraw) {
    // 3 x 3: "22" is the only inner piece.
    const std::vector<std::string> names{"22", "12", "33"};
    struct Case {
        std::vector<int32_t> draws;
        int32_t tries;
        int32_t expected;
        size_t used;
    };
    const Case cases[] = {
        {{1}, 2, 1, 1},        // an edge piece at once
        {{0, 2}, 2, 2, 2},     // inner, then an edge piece
        {{0, 0}, 2, 0, 2},     // the second inner draw is taken (main board)
        {{0, 0, 1}, 3, 1, 3},  // the replay board allows three draws
        {{0, 0, 0}, 3, 0, 3},
    };
    for (const Case& c : cases) {
        std::deque<int32_t> script(c.draws.begin(), c.draws.end());
        size_t used = 0;
        // The bound passed to the draw is the number of candidates. An exhausted script answers 0,
        // the inner piece, so one draw too many shows up in the used count.
        const int32_t got = mosaic::edgeFirstDraw(names, 3, c.tries, [&](int32_t n) {
            EXPECT_EQ(n, 3);
            ++used;
            const int32_t v = script.empty() ? 0 : script.front();
            if (!script.empty()) script.pop_front();
            return v;
        });
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(used, c.used);
    }
    // An empty candidate list gives -1 without an index to use, so a caller has to test the result
    // before it looks up a name.
    EXPECT_EQ(mosaic::edgeFirstDraw({}, 3, 2, [](int32_t) { return 0; }), -1);
}

// The end point depends on the number of pieces as well as on the index: piece 0 flies to x 0 when
// alone, to -2.5 in a pair and to -3 among three. Pieces 3 and 4 of a five-piece board form a
// lower pair at y -0.5.
TEST(MosaicIssueFlight, ThreePiecesLandSpreadAcrossTheBoard) {
    struct Case {
        int32_t m, i;
        float x, y;
    };
    for (const Case& c :
         {Case{1, 0, 0, 4}, Case{2, 0, -2.5f, 4}, Case{2, 1, 2.5f, 4}, Case{3, 0, -3, 2.5f}, Case{3, 1, 0, 4},
          Case{3, 2, 3, 2.5f}, Case{4, 3, 0, 1}, Case{5, 3, 1.5f, -0.5f}, Case{5, 4, -1.5f, -0.5f}}) {
        EXPECT_FLOAT_EQ(mosaic::flightFor(c.m, c.i).x, c.x) << c.m << "/" << c.i;
        EXPECT_FLOAT_EQ(mosaic::flightFor(c.m, c.i).y, c.y) << c.m << "/" << c.i;
    }
}

// Builds a solver with its board, five particle systems and the controller on top of the neighbour
// scene. Tests fill the record first, then call the controller and advance time with run(),
// because record changes are made early while flights, bursts and the board's display follow
// later.
class MosaicIssueTest : public NeighbourSceneTest {
  protected:
    void SetUp() override {
        NeighbourSceneTest::SetUp();
        // The fixed seed makes the outlines cut by mainPicture and other draws from this generator
        // repeatable.
        GameModel::rnd = engine::Random(5);
        solver = root("MosaicSolver");
        board = solver->createChild("Board");
        // Five systems match the largest board in the count table, where 5 pieces left at mMax 3
        // are issued together.
        for (int i = 0; i < 5; ++i)
            solver->createChild("PGenPiece" + std::to_string(i))->addComponent<engine::ParticleSystem>();
        mosaic = solver->addComponent<MosaicController>();
        mosaic->uiController = ui_;
        run(0.05);
    }
    // Resets the main slot to an empty picture. Board and outlines use two characters per cell and
    // the locks one, so side 3 needs 18, 18 and 9. The three lengths must agree with the side.
    void mainPicture(int32_t side, int32_t mMax) {
        prefs().mbrd = std::string(static_cast<size_t>(2 * side * side), '0');
        prefs().mpce = GameModel::jigsawCutPuzzle(side);
        prefs().mlck = std::string(static_cast<size_t>(side * side), '0');
        prefs().mhld.clear();
        prefs().mImg = prefs().mMax = mMax;
    }
    // The draws answer from the script, then 0.
    void script(std::vector<int32_t> draws) {
        // The queue is shared because the stored function outlives this call, and copies of it
        // must go on consuming the same script.
        auto q = std::make_shared<std::deque<int32_t>>(draws.begin(), draws.end());
        mosaic->pieceDraw = [q](int32_t n) {
            if (q->empty()) return 0;
            const int32_t v = q->front();
            q->pop_front();
            // Capping at n - 1 keeps a scripted number a valid index when the list offered is
            // shorter than the script assumed.
            return std::min(v, n - 1);
        };
    }
    engine::GameObject* solver = nullptr;
    engine::GameObject* board = nullptr;
    MosaicController* mosaic = nullptr;
};

TEST_F(MosaicIssueTest, TheSecondPictureIssuesTwoPiecesToTheFrontOfTheTrayAndShowsAfterTheFlights) {
    mainPicture(3, 2);
    prefs().celebOn = true;
    mosaic->presentNewPiece();
    run(0.1);
    ASSERT_EQ(mosaic->pieceList.size(), 2u);
    // Negative coordinates stand for tray places, counted from the front: (-1, -1) is the first
    // and (-2, -2) the second.
    EXPECT_EQ(mosaic->pieceList[0].position, (Coord{-1, -1}));
    EXPECT_EQ(mosaic->pieceList[1].position, (Coord{-2, -2}));
    // Written at once, in issue order: leaving now loses nothing.
    EXPECT_EQ(prefs().mhld, mosaic->pieceList[0].piece->name() + mosaic->pieceList[1].piece->name());
    // The second term grows with the number of pieces: 0.4 for two here and 0.6 for three in the
    // next test, so 0.2 for each piece.
    EXPECT_NEAR(mosaic->lastShowDelay, 1.3f + 0.4f, 1e-5f);
    EXPECT_FALSE(GameModel::mosInputAllowed);
    // Taken before the flights, so the checks can show that the board is not redrawn at 0.8
    // seconds, ahead of the 1.7 second delay, but is redrawn once by 2.1 seconds.
    const int32_t drawn = mosaic->boardsDrawn;
    run(0.7);
    // The flights end at x -2.5 and 2.5, 4 above the bar (no bar here: height 0), both bursts fired.
    EXPECT_NEAR(mosaic->pieceList[0].piece->transform().localPosition.x, -2.5f, 1e-4f);
    EXPECT_NEAR(mosaic->pieceList[1].piece->transform().localPosition.x, 2.5f, 1e-4f);
    EXPECT_NEAR(mosaic->pieceList[1].piece->transform().localPosition.y, 4.0f, 1e-4f);
    EXPECT_NEAR(mosaic->pieceList[0].piece->transform().localScale.x, 0.52f, 1e-4f);
    EXPECT_EQ(mosaic->boardsDrawn, drawn);
    run(1.3);
    EXPECT_EQ(mosaic->burstsFired, 2);
    EXPECT_EQ(mosaic->boardsDrawn, drawn + 1);
    EXPECT_EQ(GameModel::numHolderPieces(), 2);
}

TEST_F(MosaicIssueTest, WithoutCelebrationsTheBoardShowsSoonerAndNoBurstFires) {
    mainPicture(4, 3);
    prefs().celebOn = false;
    mosaic->presentNewPiece();
    run(0.1);
    EXPECT_EQ(mosaic->lastIssued, 3);
    // The base wait drops from 1.3 to 0.6 without celebrations. Three pieces add 0.6, so the 1.6
    // seconds run in total go past the 1.2 second delay.
    EXPECT_NEAR(mosaic->lastShowDelay, 0.6f + 0.6f, 1e-5f);
    run(1.5);
    EXPECT_EQ(mosaic->burstsFired, 0);
    EXPECT_EQ(GameModel::numHolderPieces(), 3);
}

TEST_F(MosaicIssueTest, TheFirstPictureSendsItsPieceStraightOntoAnEmptyCellNotItsHome) {
    mainPicture(2, 1);
    prefs().mbrd =
        "1100"
        "0000";  // (2,1), (1,2) and (2,2) empty
    // Candidates in row order: 21, 12, 22 (all edge pieces on 2 x 2); draw 12. Empty cells: (2,1),
    // (1,2), (2,2); the first cell drawn is its own home (1,2), the next one (2,2) is taken.
    script({1, 1, 2});
    mosaic->presentNewPiece();
    run(0.1);
    ASSERT_EQ(mosaic->pieceList.size(), 1u);
    EXPECT_EQ(mosaic->pieceList[0].position, (Coord{2, 2}));
    // The cell (2,2) starts at character 2 * (1 * 2 + 1) = 6, so the board now ends in "12". It is
    // written while the piece is still listed as in flight.
    EXPECT_EQ(prefs().mbrd,
              "1100"
              "0012");
    EXPECT_TRUE(prefs().mhld.empty());
    run(2.5);
    // Landing empties the list and leaves the board string as it was, so the piece is not written
    // a second time.
    EXPECT_EQ(mosaic->pieceList.size(), 0u);
    EXPECT_EQ(prefs().mbrd,
              "1100"
              "0012");
}

TEST_F(MosaicIssueTest, ATournamentIssuesOnePieceToTheFrontOfTheTray) {
    GameModel::inTournament = true;
    prefs().tmImg = 9003;
    prefs().tmSze = 3;
    prefs().tmBrd = std::string(18, '0');
    prefs().tmPce = GameModel::jigsawCutPuzzle(3);
    prefs().tmLck = std::string(9, '0');
    prefs().tmHld = "1121";
    // Fills the main slot too, with mMax 40, so the test can tell that the tournament overrides
    // the usual share of three and that the main tray is left alone.
    mainPicture(3, 40);
    mosaic->presentNewPiece();
    run(0.1);
    ASSERT_EQ(mosaic->pieceList.size(), 1u);
    EXPECT_EQ(mosaic->pieceList[0].position, (Coord{-1, -1}));
    EXPECT_EQ(prefs().tmHld.substr(2), "1121");
    EXPECT_TRUE(prefs().mhld.empty());
    // The flag belongs to GameModel and not to the fixture, so it would outlast this test and
    // redirect later ones to the tournament slot.
    GameModel::inTournament = false;
}

TEST_F(MosaicIssueTest, NothingLeftToIssueShowsTheBoardAtOnceAndFlagsTheLostPiece) {
    mainPicture(2, 4);
    prefs().mbrd =
        "1121"
        "0000";
    // With 11 and 21 on the board and 12 and 22 in the tray, all four pieces of the 2 x 2 picture
    // are accounted for and none can be issued.
    prefs().mhld = "1222";
    mosaic->presentNewPiece();
    run(0.1);
    EXPECT_TRUE(GameModel::lostMosaicPiece);
    EXPECT_FLOAT_EQ(mosaic->lastShowDelay, 0.1f);
    // A picture number of 0 is the first mosaic again.
    prefs().mImg = 0;
    mosaic->presentNewPiece();
    run(0.1);
    EXPECT_EQ(prefs().mImg, 1);
    // The first mosaic has these exact outlines, in place of the random cut that mainPicture
    // stored.
    EXPECT_EQ(prefs().mpce, "06811860");
}

TEST_F(MosaicIssueTest, TheReplayDealPutsEveryPieceInTheTrayInDealingOrder) {
    mainPicture(3, 9);
    prefs().rpImg = 7;
    prefs().rpSze = 3;
    // Together with rpImg, this puts the replay slot on show, so the deal works on the rp strings
    // and not on the main ones.
    prefs().mShow = 1;
    prefs().rpBrd = std::string(18, '0');
    prefs().rpPce = GameModel::jigsawCutPuzzle(3);
    prefs().rpLck = std::string(9, '0');
    prefs().rpHld.clear();
    mosaic->startReplayDeal(0);
    run(2);
    ASSERT_EQ(prefs().rpHld.size(), 18u);
    // The tray has room for nine names and none of the nine pieces is unissued, so each one was
    // dealt exactly once.
    EXPECT_TRUE(mosaic::unissuedPieces(3, prefs().rpBrd, prefs().rpHld).empty());
    EXPECT_TRUE(GameModel::mosInputAllowed);
    // Six shown in the window, three tilted on the right pile.
    int tilted = 0;
    // Hidden children are skipped, and a rotation other than 0 identifies a tilted piece. The
    // check sets an upper bound of three, not an exact number.
    for (const auto& child : mosaic->holderPieces->children())
        if (child->activeSelf() && child->transform().localRotationZ != 0) ++tilted;
    EXPECT_LE(tilted, 3);
    // A swap under way stops the deal.
    prefs().rpHld.clear();
    // The tray is emptied before the second deal, so finding it still empty proves that the deal
    // stopped before writing anything.
    GameModel::inMosaicSwap = true;
    mosaic->startReplayDeal(0);
    run(0.5);
    EXPECT_TRUE(prefs().rpHld.empty());
    GameModel::inMosaicSwap = false;
}

TEST_F(MosaicIssueTest, TheExtraPieceGoesToTheFrontOfTheTrayAndIsSaved) {
    mainPicture(3, 5);
    prefs().mhld = "1121";
    // No time is run before the checks: the tray, the input flag and the saved file are all
    // settled when the call returns. Exactly one piece is added, so the tray grows from 4 to 6
    // characters with the old ones behind.
    mosaic->presentBonusPiece();
    EXPECT_EQ(prefs().mhld.size(), 6u);
    EXPECT_EQ(prefs().mhld.substr(2), "1121");
    EXPECT_TRUE(GameModel::mosInputAllowed);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "prefsV2.dat"));
}

}  // namespace
