// The player's hand on the mosaic, as touches at screen points: lifting, dropping and swapping pieces
// between board and tray, the tray's end slots scrolling it, the hold that zooms a large board, the
// toggle and wand buttons, and the touches that must change nothing.
#include <gtest/gtest.h>

#include <map>

#include "mosaic/MosaicController.h"
#include "mosaic/MosaicSlot.h"
#include "platform/Camera.h"
#include "platform/Colliders.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "progression/NeighbourScene.h"

namespace {

using engine::TouchPhase;
using engine::Vec2;

// A board point (board units) or a tray slot.
struct At {
    float x = 0, y = 0;
};

class MosaicInputTest : public NeighbourSceneTest {
  protected:
    void SetUp() override {
        NeighbourSceneTest::SetUp();
        GameModel::rnd = engine::Random(7);
        engine::GameObject* cam = root("Main Camera");
        cam->transform().localPosition = {0, 0, -10};
        camera = cam->addComponent<engine::Camera>();
        camera->orthographicSize = 10;
        solver = root("MosaicSolver");
        board = solver->createChild("Board");
        engine::GameObject* toggle = board->createChild("BGToggle");
        toggle->transform().localPosition = {4.35f, 5.55f, -0.4f};
        toggle->addComponent<engine::BoxCollider2D>()->size = {0.8f, 0.8f};
        engine::GameObject* wand = board->createChild("MWand");
        wand->transform().localPosition = {3.3f, 5.55f, -0.4f};
        wand->addComponent<engine::CircleCollider2D>()->radius = 0.4f;
        solver->createChild("ZoomMask")->addComponent<engine::SpriteRenderer>();
        mosaic = solver->addComponent<MosaicController>();
        mosaic->uiController = ui_;
        prefs().mMax = prefs().mImg = 4;
        prefs().sMR = false;
        run(0.05);
        // The mosaic screen is up.
        GameModel::theUIState = 18;
    }
    void TearDown() override {
        GameModel::inTournament = false;
        NeighbourSceneTest::TearDown();
    }

    // A side x side main board: cells given as (col, row) -> name, the rest empty.
    void lay(int32_t side, std::map<std::pair<int, int>, std::string> cells, std::string tray,
             std::string locks = "") {
        side_ = side;
        std::string brd(static_cast<size_t>(2 * side * side), '0');
        for (const auto& [c, name] : cells) brd.replace(mosaic::cellIndex(side, c.first, c.second), 2, name);
        std::string* b = &prefs().mbrd;
        std::string* h = &prefs().mhld;
        std::string* l = &prefs().mlck;
        std::string* pce = &prefs().mpce;
        if (GameModel::inTournament) {
            prefs().tmSze = side;
            prefs().tmImg = 9001;
            b = &prefs().tmBrd;
            h = &prefs().tmHld;
            l = &prefs().tmLck;
            pce = &prefs().tmPce;
        }
        *b = brd;
        *h = tray;
        *pce = GameModel::jigsawCutPuzzle(side);
        *l = locks.empty() ? std::string(static_cast<size_t>(side * side), '0') : locks;
        if (mosaic->boardShowing) {
            mosaic->dismissBoard();
            run(0.5);
        }
        mosaic->externalShowPuzzle();
        run(1.5);
        ASSERT_TRUE(GameModel::mosInputAllowed);
    }
    std::string cell(int x, int y) const { return GameModel::mosaicPieceNameForXY(x, y); }
    std::string tray() { return *mosaic::currentSlot(prefs()).hld; }

    // The centre of cell (x, y) of a 4 x 4 board, or of the board laid last.
    At cellAt(int x, int y) const {
        const float w = MosaicController::kBoardWidth / static_cast<float>(side_);
        return {(static_cast<float>(x) - 0.5f) * w - 4.75f, 4.75f - (static_cast<float>(y) - 0.5f) * w};
    }
    static At slotAt(int o) { return {static_cast<float>(o - 1) - 2.5f, MosaicController::kTrayRowY}; }
    Vec2 screen(At a) const {
        const engine::Vec3 o = solver->worldPosition();
        const float s = solver->transform().localScale.x;
        const engine::Vec3 sp = camera->worldToScreen({o.x + a.x * s, o.y + a.y * s, 0});
        return {sp.x, sp.y};
    }
    void touch(At a, TouchPhase phase, int finger = 1) {
        engine::Input::injectTouch(finger, screen(a), phase);
        driver_->advanceFrames(1);
    }
    // A finger lands on `from`, slides to `to` over a few frames and lifts there.
    void dragTo(At from, At to, int finger = 1) {
        touch(from, TouchPhase::Began, finger);
        for (int i = 1; i <= 3; ++i)
            touch({from.x + (to.x - from.x) * i / 3, from.y + (to.y - from.y) * i / 3}, TouchPhase::Moved,
                  finger);
        touch(to, TouchPhase::Ended, finger);
        run(0.4);
    }
    void tap(At a) { dragTo(a, a); }

    int32_t side_ = 4;
    engine::Camera* camera = nullptr;
    engine::GameObject* solver = nullptr;
    engine::GameObject* board = nullptr;
    MosaicController* mosaic = nullptr;
};

TEST_F(MosaicInputTest, DropsSwapMoveInsertAndAppendPieces) {
    struct Case {
        const char* what;
        std::map<std::pair<int, int>, std::string> cells;
        std::string tray;
        At from, to;
        std::map<std::pair<int, int>, std::string> after;
        std::string trayAfter;
    };
    const Case cases[] = {
        {"board piece on a board piece swaps",
         {{{1, 1}, "22"}, {{2, 1}, "11"}},
         "",
         cellAt(1, 1),
         cellAt(2, 1),
         {{{1, 1}, "11"}, {{2, 1}, "22"}},
         ""},
        {"board piece on an empty cell moves",
         {{{1, 1}, "22"}},
         "",
         cellAt(1, 1),
         cellAt(3, 3),
         {{{1, 1}, "00"}, {{3, 3}, "22"}},
         ""},
        {"tray piece on a board piece swaps",
         {{{1, 1}, "22"}},
         "3344",
         slotAt(1),
         cellAt(1, 1),
         {{{1, 1}, "33"}},
         "2244"},
        {"tray piece on an empty cell leaves the tray",
         {},
         "3344",
         slotAt(2),
         cellAt(4, 4),
         {{{4, 4}, "44"}},
         "33"},
        {"tray piece past the end swaps with the last", {}, "334412", slotAt(1), slotAt(5), {}, "124433"},
        {"tray piece on another swaps", {}, "334412", slotAt(1), slotAt(2), {}, "443312"},
        {"board piece on an empty slot is appended",
         {{{1, 1}, "22"}},
         "33",
         cellAt(1, 1),
         slotAt(4),
         {{{1, 1}, "00"}},
         "3322"},
        {"board piece on an occupied slot is inserted",
         {{{1, 1}, "22"}},
         "3344",
         cellAt(1, 1),
         slotAt(1),
         {{{1, 1}, "00"}},
         "223344"},
        {"dropped outside board and tray goes back",
         {{{1, 1}, "22"}},
         "33",
         cellAt(1, 1),
         {0, 8},
         {{{1, 1}, "22"}},
         "33"},
        {"dropped on its own cell goes back",
         {{{2, 2}, "31"}},
         "",
         cellAt(2, 2),
         cellAt(2, 2),
         {{{2, 2}, "31"}},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lay(4, c.cells, c.tray);
        const int32_t moves = GameModel::mosaicMoves;
        dragTo(c.from, c.to);
        for (const auto& [xy, name] : c.after) EXPECT_EQ(cell(xy.first, xy.second), name);
        EXPECT_EQ(tray(), c.trayAfter);
        // Every drop counts, a move or not, and the held piece is let go.
        EXPECT_EQ(GameModel::mosaicMoves, moves + 1);
        EXPECT_FALSE(GameModel::haveTile);
        EXPECT_FALSE(mosaic->inDrag);
    }
}

TEST_F(MosaicInputTest, ALockedCellNeitherLiftsNorTakesAPiece) {
    // (2,1) holds its own piece, locked; (1,1) holds 31.
    lay(4, {{{1, 1}, "31"}, {{2, 1}, "21"}}, "", "0100000000000000");
    touch(cellAt(2, 1), TouchPhase::Began);
    EXPECT_FALSE(mosaic->inDrag);
    touch(cellAt(2, 1), TouchPhase::Ended);
    dragTo(cellAt(1, 1), cellAt(2, 1));
    EXPECT_EQ(cell(1, 1), "31");
    EXPECT_EQ(cell(2, 1), "21");
}

TEST_F(MosaicInputTest, ATrayPieceLeavingAScrolledWindowStepsTheWindowBack) {
    lay(4, {}, "1121314112223242");   // eight pieces
    mosaic->holderStartIdx = 3;       // window on pieces 3-8
    dragTo(slotAt(1), cellAt(3, 3));  // piece 3 ("31") onto the board
    EXPECT_EQ(cell(3, 3), "31");
    EXPECT_EQ(tray(), "11214112223242");
    EXPECT_EQ(mosaic->holderStartIdx, 2);
}

TEST_F(MosaicInputTest, TheEndSlotsScrollTheTrayOnceEveryThirdOfASecond) {
    lay(4, {}, "1121314112223242132333431424");  // fourteen pieces
    ASSERT_EQ(mosaic->holderStartIdx, 1);
    const std::string before = tray();
    const int32_t moves = GameModel::mosaicMoves;
    // Lift the sixth piece and put it back on its slot: the window moves on by six.
    touch(slotAt(6), TouchPhase::Began);
    touch(slotAt(6), TouchPhase::Ended);
    EXPECT_EQ(mosaic->holderStartIdx, 7);
    // Again at once: still blanked.
    touch(slotAt(6), TouchPhase::Began);
    touch(slotAt(6), TouchPhase::Ended);
    EXPECT_EQ(mosaic->holderStartIdx, 7);
    run(0.35);
    tap(slotAt(6));
    EXPECT_EQ(mosaic->holderStartIdx, 9);
    tap(slotAt(6));  // nothing beyond the window's end
    EXPECT_EQ(mosaic->holderStartIdx, 9);
    tap(slotAt(1));
    EXPECT_EQ(mosaic->holderStartIdx, 3);
    tap(slotAt(1));
    EXPECT_EQ(mosaic->holderStartIdx, 1);
    // Scrolls write nothing and count no move; the two taps that could not scroll (blanked, and at
    // the end) are drops back onto their own slot, which count.
    EXPECT_EQ(tray(), before);
    EXPECT_EQ(GameModel::mosaicMoves, moves + 2);
}

TEST_F(MosaicInputTest, HoldingStillZoomsOnlyALargeEnoughBoardWithZoomOn) {
    struct Case {
        int32_t side, mZm;
        bool zooms;
    };
    // 40 on a 4 x 4 board magnifies by the board's side: the pan would divide by zero.
    for (const Case& c :
         {Case{4, 20, true}, Case{3, 20, false}, Case{4, 10, false}, Case{4, 40, false}, Case{6, 40, true}}) {
        SCOPED_TRACE(std::to_string(c.side) + " x " + std::to_string(c.side) + ", mZm " +
                     std::to_string(c.mZm));
        prefs().mZm = c.mZm;
        lay(c.side, {{{2, 2}, "11"}, {{1, 3}, "12"}}, "");
        touch(cellAt(2, 2), TouchPhase::Began);
        ASSERT_TRUE(mosaic->inDrag);
        engine::Input::injectTouch(1, screen(cellAt(2, 2)), TouchPhase::Stationary);
        run(1.2);
        EXPECT_FALSE(mosaic->inZoom);
        run(0.6);
        EXPECT_EQ(mosaic->inZoom, c.zooms);
        if (c.zooms) {
            // The enlarged board stays inside the board's frame: every other piece is clipped.
            EXPECT_TRUE(mosaic->zoomMask && mosaic->zoomMask->activeSelf());
            for (const auto& piece : mosaic->piecesRoot->children()) {
                if (!piece->activeSelf()) continue;
                const auto want = piece.get() == mosaic->dragTile
                                      ? engine::SpriteRenderer::MaskInteraction::None
                                      : engine::SpriteRenderer::MaskInteraction::VisibleInsideMask;
                EXPECT_EQ(piece->getComponent<engine::SpriteRenderer>()->maskInteraction, want);
            }
            EXPECT_NEAR(mosaic->piecesRoot->transform().localScale.x, c.mZm / 10.0f, 1e-4f);
            const engine::Vec3 at = mosaic->piecesRoot->transform().localPosition;
            EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y));
        }
        touch(cellAt(2, 2), TouchPhase::Ended);
        run(0.4);
        EXPECT_FALSE(mosaic->inZoom);
        EXPECT_FLOAT_EQ(mosaic->piecesRoot->transform().localScale.x, 1);
        EXPECT_EQ(cell(2, 2), "11");
    }
}

TEST_F(MosaicInputTest, ATournamentCountsMovesOntoTheBoardOnly) {
    GameModel::inTournament = true;
    struct Case {
        const char* what;
        At from, to;
        int32_t added;
    };
    const Case cases[] = {
        {"board to board", cellAt(1, 1), cellAt(3, 3), 1},
        {"tray to board", slotAt(1), cellAt(4, 4), 1},
        {"board to tray", cellAt(1, 1), slotAt(3), 0},
        {"tray to tray", slotAt(1), slotAt(2), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lay(4, {{{1, 1}, "22"}}, "3344");
        const int32_t before = prefs().tMvs;
        dragTo(c.from, c.to);
        EXPECT_EQ(prefs().tMvs, before + c.added);
    }
}

TEST_F(MosaicInputTest, TouchesThatMustChangeNothing) {
    lay(4, {{{1, 1}, "22"}, {{2, 3}, "32"}}, "33");
    const std::string brd = prefs().mbrd;
    // Outside board and tray.
    tap({-7, 0});
    tap({0, 7.5f});
    EXPECT_FALSE(mosaic->inDrag);
    // A second finger while one holds a piece.
    touch(cellAt(1, 1), TouchPhase::Began, 1);
    touch(cellAt(3, 3), TouchPhase::Began, 2);
    touch(cellAt(3, 3), TouchPhase::Ended, 2);
    EXPECT_TRUE(mosaic->inDrag);
    touch(cellAt(1, 1), TouchPhase::Ended, 1);
    run(0.4);
    // Input closed (a swap, a presentation, a pane).
    GameModel::mosInputAllowed = false;
    dragTo(cellAt(1, 1), cellAt(2, 2));
    EXPECT_EQ(prefs().mbrd, brd);
    EXPECT_EQ(tray(), "33");
    // An empty cell and a piece name with no object lift nothing.
    GameModel::mosInputAllowed = true;
    touch(cellAt(4, 4), TouchPhase::Began);
    EXPECT_FALSE(mosaic->inDrag);
    touch(cellAt(4, 4), TouchPhase::Ended);
    mosaic->piecesRoot->findQuiet("22")->setName("XX");
    touch(cellAt(1, 1), TouchPhase::Began);
    EXPECT_FALSE(mosaic->inDrag);
    touch(cellAt(1, 1), TouchPhase::Ended);
    EXPECT_EQ(prefs().mbrd, brd);
}

TEST_F(MosaicInputTest, AScaledAndRaisedBoardFindsTheSameCellForPressAndDrop) {
    solver->transform().localPosition = {0, 2, 0};
    solver->transform().localScale = {0.6f, 0.6f, 1};
    lay(4, {{{2, 3}, "11"}, {{4, 1}, "12"}}, "");
    for (int y = 1; y <= 4; ++y)
        for (int x = 1; x <= 4; ++x) {
            const engine::Vec3 c = mosaic->piecePosForXY(x, y, false);
            const Coord got = mosaic->touchToXY(c.x * 0.6f, 2 + c.y * 0.6f);
            EXPECT_EQ(got, (Coord{x, y})) << x << "," << y;
        }
    dragTo(cellAt(2, 3), cellAt(4, 1));
    EXPECT_EQ(cell(2, 3), "12");
    EXPECT_EQ(cell(4, 1), "11");
}

TEST_F(MosaicInputTest, TheToggleCyclesTheBackgroundAndTheWandAsksForItsPane) {
    lay(4, {}, "");
    prefs().mBG = 1;
    for (int expected : {2, 0, 1}) {
        tap({4.35f, 5.55f});
        EXPECT_EQ(prefs().mBG, expected);
    }
    // The wand shows from picture 6 on; before that its place takes no touch.
    ui_->pressed.clear();
    tap({3.3f, 5.55f});
    EXPECT_TRUE(ui_->pressed.empty());
    prefs().mMax = 6;
    lay(4, {}, "");
    tap({3.3f, 5.55f});
    ASSERT_EQ(ui_->pressed.size(), 1u);
    EXPECT_EQ(ui_->pressed[0], "mwand");
}

}  // namespace
