// The board view driven like a phone: cell mapping, tiles, drags and swaps by injected touches, word
// checks, the left-behind check, bad input, and the tile animations on the frame clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "model/GameModel.h"
#include "platform/Animation.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/InputSystem.h"
#include "platform/Log.h"
#include "platform/SceneLoader.h"
#include "platform/Time.h"
#include "platform/headless/HeadlessDriver.h"
#include "puzzle/Playboard.h"
#include "puzzle/PlayboardController.h"
#include "startup/GameComponents.h"
#include "storage/Prefs.h"
#include "support/BoardTexts.h"
#include "support/GameTestFixture.h"

namespace {

// EARN across row 3; STAR down column 2; WIN down column 4. Scrambled as:
//   row 1  " R I"      row 3  "RAEN"  (A and N are crossings)
//   row 2  " S W"      row 4  " T  "
// EARN: swap (1,3) and (3,3). STAR: carry R from (2,1) over (2,2), the crossing, to (2,4). WIN: swap (4,1),
// (4,2).
const char* const kBoard = testboards::kThreeWords;

// "PLAY" across row 2 with a locked Y at (4,2); "CLUE" down column 2; "KEY" across row 4.
const char* const kLockedBoard =
    R"({"sX":4,"sY":4,"playWords":[{"w":"PLAY","id":74849,"sX":1,"sY":2,"d":3,"f":0,"c":0,"wp":1},)"
    R"({"w":"CLUE","id":18368,"sX":2,"sY":1,"d":5,"f":0,"c":0,"wp":1},)"
    R"({"w":"KEY","id":54171,"sX":1,"sY":4,"d":3,"f":0,"c":0,"wp":1}],)"
    R"("charArr":" U  ALPY C  YEK ","conArr":" 0  0X0I 0  0X0 ","tWords":3,"bFit":4.0,"extraC":0})";

// A full square of movable letters of any size, for the geometry.
std::shared_ptr<Playboard> filledBoard(int32_t size) {
    // Each cell gets a letter because a blank cell maps to no cell, which would break a walk over
    // the whole square. The control character 0 marks a free letter. No words are added, so this
    // board suits mapping and drawing but not word checks.
    auto pb = std::make_shared<Playboard>();
    pb->sX = pb->sY = size;
    pb->charArr.assign(static_cast<size_t>(size * size), 'A');
    pb->conArr.assign(static_cast<size_t>(size * size), '0');
    return pb;
}

// Loads the real BoardView scene under a headless driver and gives each test short verbs for it. A
// test calls play() to load and draw a board, then down(), move(), up() or drag() to inject
// touches frame by frame, and reads the result through row(), column(), tile() and letterOn(). The
// model is shared static state in GameModel, so the order in SetUp and TearDown matters.
class PlayboardControllerTest : public GameTest {
  public:  // the bad-input table's actions drive the board through these
    // Components are registered and the search folders set before loadScene, which depends on
    // both. A failed ASSERT here ends SetUp and keeps the test body from running with a null pc_.
    void SetUp() override {
        GameTest::SetUp();
        registerGameComponents();
        engine::SceneLoader::setSearchDirs(
            {VANTORIL_TEST_FIXTURES "/scenes", VANTORIL_SOURCE_ASSETS "/Scenes"});
        // The clock is reset before the driver starts, so time spent in an earlier test does not
        // carry over into this one's animations.
        engine::Time::reset();
        engine::Screen::set(1080, 1920, 420);
        // A fresh Prefs starts the tournament move count at zero, which the test of tMvs relies
        // on.
        GameModel::gamePrefs = std::make_shared<Prefs>();
        // The step is fixed at 1/60 s, so timings repeat exactly: advancing 1.5 s is about 90
        // frames, and one touch event costs about 0.017 s.
        driver_ = std::make_unique<engine::HeadlessDriver>(1.0f / 60.0f);
        ASSERT_TRUE(driver_->loadScene("BoardView")) << driver_->engine().lastLoadError();
        pc_ = driver_->component<PlayboardController>("Pane/PlayboardRoot/Board");
        ASSERT_NE(pc_, nullptr);
        driver_->advanceFrames(1);  // the first frame fills the tile pool
    }
    // The driver goes first, so the scene is torn down while the input, search folder and screen
    // state it ran with still exist. The base fixture is closed last, mirroring SetUp.
    void TearDown() override {
        driver_.reset();
        engine::Input::reset();
        engine::InputSystem::reset();
        engine::SceneLoader::resetSearchDirs();
        engine::Screen::reset();
        GameTest::TearDown();
    }

    // Looks the board up on each call because play() and several tests replace
    // GameModel::playboard. A board must have been set first, and a reference kept across a
    // replacement may dangle.
    Playboard& board() { return *GameModel::playboard; }

    // Loads a board text and draws it as the play screen does, with input open once the draw is done.
    void play(const std::string& text, bool openInput = true) {
        // The board and the game state must be in place before the controller works out its sizes
        // and draws. The 1.5 s wait covers both the tile wave, settled by 1.35 s, and the opening
        // of input. With openInput false no frame runs, so the caller sees the board at the
        // instant it was drawn. A failed ASSERT leaves only this helper, not the test that called
        // it.
        GameModel::playboard = std::make_shared<Playboard>();
        ASSERT_TRUE(GameModel::playboard->unBundlePlayboard(text));
        GameModel::gameState = GameModel::GS_IN_GAME;
        pc_->initPlayboardControllerVars();
        pc_->drawPlayboard();
        if (openInput) driver_->advanceSeconds(1.5);
    }

    // Goes from the cell to its zoomed world position and then through the main camera, so a touch
    // lands where the player would see the letter.
    engine::Vec2 screenOf(int32_t x, int32_t y) const {
        const engine::Vec3 w = pc_->xyToWorldCoordinate(x, y);
        const engine::Vec3 s = engine::Camera::main()->worldToScreen({w.x, w.y, 0});
        return {s.x, s.y};
    }

    void down(Coord c, int finger = 1) { touch(finger, screenOf(c.x, c.y), engine::TouchPhase::Began); }
    void move(Coord c, int finger = 1) { touch(finger, screenOf(c.x, c.y), engine::TouchPhase::Moved); }
    void up(Coord c, int finger = 1) { touch(finger, screenOf(c.x, c.y), engine::TouchPhase::Ended); }
    // Each event gets its own frame. Injecting a press and a move without a frame between them
    // would not exercise the controller as a real finger does.
    void touch(int finger, engine::Vec2 p, engine::TouchPhase phase) {
        engine::Input::injectTouch(finger, p, phase);
        driver_->advanceFrames(1);
    }
    // A finger lands on the first cell, slides through the rest one frame each and lifts on the last.
    void drag(std::vector<Coord> path, int finger = 1) {
        down(path.front(), finger);
        for (size_t i = 1; i < path.size(); ++i) move(path[i], finger);
        up(path.back(), finger);
    }

    // Cells count from 1, and blanks are included. Column 4 of the three-word board is therefore
    // four characters long, which is why tests cut it to three before comparing it with WIN.
    std::string column(int32_t x) {
        std::string s;
        for (int32_t y = 1; y <= board().sY; ++y) s += board().charFromXY(x, y);
        return s;
    }
    std::string row(int32_t y) {
        std::string s;
        for (int32_t x = 1; x <= board().sX; ++x) s += board().charFromXY(x, y);
        return s;
    }
    engine::GameObject* tile(int32_t x, int32_t y) { return pc_->tileAt(x, y); }
    // Reads the letter shown on the tile rather than the one in the model, so a test can catch the
    // two drifting apart. A cell without a tile gives an empty string.
    std::string letterOn(int32_t x, int32_t y) {
        engine::GameObject* t = tile(x, y);
        auto* text = t ? t->find("Char")->getComponent<engine::Text>() : nullptr;
        return text ? text->text : "";
    }

    std::unique_ptr<engine::HeadlessDriver> driver_;
    // A plain pointer into the driver's scene. It must not be used once driver_ has been reset.
    PlayboardController* pc_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Geometry

TEST_F(PlayboardControllerTest, ScreenPointsOfEveryCellMapBackToThatCellOnBothLayoutsAndZooms) {
    struct Case {
        int32_t device;
        float zoom;
        int32_t size;
    };
    const Case cases[] = {{0, 1.0f, 4}, {0, 0.9f, 4}, {0, 1.0f, 11}, {0, 0.9f, 11},
                          {1, 1.0f, 5}, {1, 0.9f, 5}, {1, 1.0f, 11}, {1, 0.9f, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "device " << c.device << " zoom " << c.zoom << " size " << c.size);
        // Screen, device type, zoom and board are all set before initPlayboardControllerVars,
        // which derives the cell size from them. For device 0 and size 4 that is 10.2 / 5 = 2.04;
        // for device 1 and size 11 it is 8.32 / 12, about 0.693. The zoom does not enter into it.
        engine::Screen::set(c.device == 1 ? 1536 : 1080, c.device == 1 ? 2048 : 1920);
        GameModel::deviceType = c.device;
        GameModel::hwsZoom = c.zoom;
        GameModel::playboard = filledBoard(c.size);
        pc_->initPlayboardControllerVars();
        EXPECT_FLOAT_EQ(pc_->worldCellSize, (c.device == 1 ? 8.32f : 10.2f) / static_cast<float>(c.size + 1));
        for (int32_t x = 1; x <= c.size; ++x) {
            for (int32_t y = 1; y <= c.size; ++y) {
                // A full round trip: cell to world, to screen, back to world, back to cell. An
                // error in either direction or a swapped axis shows up as a different cell.
                engine::Vec3 w =
                    engine::Camera::main()->screenToWorld({screenOf(x, y).x, screenOf(x, y).y, 0});
                EXPECT_EQ(pc_->worldCoordToXY(w), (Coord{x, y})) << x << "," << y;
                // Placement is unzoomed: the zoom scales the whole pane.
                const engine::Vec3 placed = pc_->tilePositionFromXY(x, y, false);
                const engine::Vec3 zoomed = pc_->xyToWorldCoordinate(x, y);
                EXPECT_NEAR(zoomed.x, placed.x * c.zoom, 1e-4);
                EXPECT_NEAR(zoomed.y, placed.y * c.zoom, 1e-4);
            }
        }
        // playboardLL is held unzoomed, so it is scaled here to reach the visible edge. A point
        // exactly on the edge must give the empty Coord, as must a point far away.
        const float lx = pc_->playboardLL.x * c.zoom, ly = pc_->playboardLL.y * c.zoom;
        EXPECT_EQ(pc_->worldCoordToXY({lx, 0, 0}), (Coord{})) << "the left edge is outside";
        EXPECT_EQ(pc_->worldCoordToXY({0, ly, 0}), (Coord{})) << "the lower edge is outside";
        EXPECT_EQ(pc_->worldCoordToXY({100, 100, 0}), (Coord{}));
    }
}

TEST_F(PlayboardControllerTest, ABlankCellMapsToNoCellAndTileScaleFollowsTheBoardSize) {
    play(kBoard, false);
    EXPECT_EQ(pc_->worldCoordToXY(pc_->xyToWorldCoordinate(1, 1)), (Coord{})) << "(1,1) is blank";
    EXPECT_EQ(pc_->worldCoordToXY(pc_->xyToWorldCoordinate(2, 1)), (Coord{2, 1}));
    EXPECT_NEAR(pc_->tileScale(), 1.0429f, 1e-3);
    // The board is replaced without running initPlayboardControllerVars again, so tileScale has to
    // follow the current board's size and not a value kept from the last draw.
    GameModel::playboard = filledBoard(10);
    EXPECT_NEAR(pc_->tileScale(), 0.4540f, 1e-3);
}

// ---------------------------------------------------------------------------------------------
// Drawing and the tile look

TEST_F(PlayboardControllerTest, TheLargestBoardGetsATileOnEveryCell) {
    GameModel::playboard = filledBoard(11);
    GameModel::gameState = GameModel::GS_IN_GAME;
    pc_->initPlayboardControllerVars();
    pc_->drawPlayboard();
    int drawn = 0;
    for (int32_t x = 1; x <= 11; ++x)
        for (int32_t y = 1; y <= 11; ++y) drawn += tile(x, y) ? 1 : 0;
    EXPECT_EQ(drawn, 121);
    // 11 x 11 cells use 121 tiles and nothing is left over, so the pool has no spare. A larger
    // board would need a larger pool.
    EXPECT_EQ(pc_->GetPooledTile(), nullptr);

    // A smaller board returns the tiles: only its own letter cells stand on it.
    play(kBoard, false);
    EXPECT_NE(pc_->GetPooledTile(), nullptr);
    EXPECT_EQ(tile(1, 1), nullptr);
    EXPECT_EQ(letterOn(1, 3), "R");
    // (1,3) is a free letter and (2,3) a crossing, and the two use different sprites. The player
    // tells movable letters from fixed ones by this.
    EXPECT_EQ(tile(1, 3)->getComponent<engine::SpriteRenderer>()->sprite, "TileUS");
    EXPECT_EQ(tile(2, 3)->getComponent<engine::SpriteRenderer>()->sprite, "Tile");
}

TEST_F(PlayboardControllerTest, ACoinCellShowsItsCoinUntilItsTileIsSetFound) {
    std::string text = kBoard;
    // The first 0X0X in the text is row 3 of the control characters, so the change turns the
    // crossing at (2,3) from X into H, a cell with a coin.
    text.replace(text.find("0X0X"), 4, "0H0X");
    play(text, false);
    engine::GameObject* t = tile(2, 3);
    ASSERT_NE(t, nullptr);
    auto* letter = t->find("Char")->getComponent<engine::Text>();
    EXPECT_TRUE(t->find("Coin")->activeSelf());
    EXPECT_EQ(letter->color.a, 0.0f) << "the letter hides under the coin";
    // Tiles are addressed by name: char, then x and y in two digits each, so char0203 is cell
    // (2,3). The second call below checks that repeating it does no harm.
    pc_->setTileFound("char0203", true);
    EXPECT_FALSE(t->find("Coin")->activeSelf());
    EXPECT_EQ(letter->color, (engine::Color{0, 0, 0, 1}));
    pc_->setTileFound("char0203", true);
    EXPECT_FALSE(t->find("Coin")->activeSelf());
}

TEST_F(PlayboardControllerTest, InputStaysClosedAfterTheDrawWhenAHintTutorialIsNext) {
    for (auto step :
         {GameModel::OB_BULB_HINT, GameModel::OB_ZAP_HINT, GameModel::OB_GLASS_HINT, GameModel::OB_NIL}) {
        // The next step is set before the draw, since it decides whether input opens when the draw
        // is done. The log capture also has to exist before play() to catch the message.
        GameModel::nextOBState = step;
        engine::LogCapture log;
        play(kBoard);
        EXPECT_EQ(GameModel::pbInputAllowed, step == GameModel::OB_NIL) << step;
        if (step == GameModel::OB_BULB_HINT) {
            EXPECT_TRUE(log.contains("about to run OB_BULB_HINT"));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Drags, swaps and releases

TEST_F(PlayboardControllerTest, ADragCarriesTheLetterAlongItsWordOverACrossingAndIsCheckedOnRelease) {
    play(kBoard);
    // Column 2 starts as RSAT. Passing (2,2) makes it SRAT, the crossing at (2,3) changes nothing,
    // and reaching (2,4) swaps R with T for STAR.
    drag({{2, 1}, {2, 2}, {2, 3}, {2, 4}});
    EXPECT_EQ(column(2), "STAR") << "two swaps; the crossing gave nothing";
    EXPECT_EQ(letterOn(2, 4), "R") << "tile names follow the letters";
    EXPECT_EQ(letterOn(2, 1), "S");
    EXPECT_FALSE(GameModel::haveTile);
    // A right word locks at once and closes input; it is reported 0.25 s later and input opens 0.2 s after.
    EXPECT_EQ(board().controlCharAtXY(2, 1), 'I');
    EXPECT_EQ(board().controlCharAtXY(2, 4), 'I');
    EXPECT_FALSE(GameModel::pbInputAllowed);
    // The report at 0.25 s plus 0.2 s opens input 0.45 s after the release. The two checks bracket
    // that moment, at 0.4 s and 0.5 s.
    driver_->advanceSeconds(0.4);
    EXPECT_FALSE(GameModel::pbInputAllowed);
    driver_->advanceSeconds(0.1);
    EXPECT_TRUE(GameModel::pbInputAllowed);
    // The held tile slid into the last swapped cell.
    EXPECT_NEAR(tile(2, 4)->transform().localPosition.y, pc_->tilePositionFromXY(2, 4, true).y, 1e-4);
}

TEST_F(PlayboardControllerTest, GrabsAndSwapsOnlyMoveFreeLettersOfTheHeldWord) {
    struct Case {
        const char* what;
        const char* board;
        std::vector<Coord> path;
        int32_t checkRow;  // row read before and after (0: column checkCol)
        int32_t checkCol;
        const char* expected;
    };
    const Case cases[] = {
        {"a crossing cannot be grabbed", kBoard, {{2, 3}, {1, 3}}, 3, 0, "RAEN"},
        {"a locked letter cannot be grabbed", kLockedBoard, {{4, 2}, {3, 2}}, 2, 0, "ALPY"},
        {"a crossing is not swapped with", kBoard, {{1, 3}, {2, 3}}, 3, 0, "RAEN"},
        {"another word's letter is not swapped with", kBoard, {{2, 4}, {1, 3}}, 3, 0, "RAEN"},
        {"a locked letter is not swapped with", kLockedBoard, {{3, 2}, {4, 2}}, 2, 0, "ALPY"},
        {"a swap within the word", kBoard, {{1, 3}, {2, 3}, {3, 3}}, 3, 0, "EARN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case loads its board afresh, so the locked letters or closed input left by one case
        // cannot affect the next.
        play(c.board);
        drag(c.path);
        EXPECT_EQ(row(c.checkRow), c.expected);
        EXPECT_FALSE(GameModel::haveTile);
    }
}

TEST_F(PlayboardControllerTest, TouchingACrossingKeepsTheActiveWordAndTheHeldTileFollowsTheFinger) {
    play(kBoard);
    down({1, 3});
    // Words are numbered in the order of the board text: 0 is EARN, 1 is STAR and 2 is WIN.
    EXPECT_EQ(GameModel::activeWord, 0);
    EXPECT_TRUE(GameModel::haveTile);
    move({2, 3});  // the crossing: no swap, but the tile is under the finger in front of the board
    engine::GameObject* held = pc_->dragTile;
    ASSERT_NE(held, nullptr);
    const engine::Vec3 cell = pc_->xyToWorldCoordinate(2, 3);
    EXPECT_NEAR(held->worldPosition().x, cell.x, 1e-3);
    EXPECT_NEAR(held->worldPosition().y, cell.y, 1e-3);
    // One unit less in z puts the held tile nearer the camera than its resting place, so it is
    // drawn over its neighbours.
    EXPECT_NEAR(held->worldPosition().z, pc_->dragTileOPos.z - 1, 1e-4);
    up({2, 3});
    EXPECT_EQ(row(3), "RAEN");
    // The crossing belongs to both EARN and STAR. A tap on it must not switch to STAR, because
    // nothing there can be picked up to show which word the player means.
    drag({{2, 3}});  // a tap on the crossing
    EXPECT_EQ(GameModel::activeWord, 0);
}

TEST_F(PlayboardControllerTest, ATournamentCountsOneMovePerReleaseThatChangedTheWord) {
    GameModel::inTournament = true;
    play(kBoard);
    // The first drag makes two swaps, RSAT to SRAT and back, so counting swaps would give 2. The
    // word is compared as it stood at the grab and at the release, which gives 0. The second drag
    // also makes two swaps but changes the word, so it counts once.
    drag({{2, 1}, {2, 2}, {2, 1}});  // there and back: the word reads as before
    EXPECT_EQ(GameModel::gamePrefs->tMvs, 0);
    drag({{2, 1}, {2, 2}, {2, 4}});  // two swaps, one release
    EXPECT_EQ(GameModel::gamePrefs->tMvs, 1);
}

TEST_F(PlayboardControllerTest, StoppingTheInputFromOutsideEndsTheDragAsARelease) {
    play(kBoard);
    down({1, 3});
    // This swap has already turned RAEN into EARN. Ending the drag from outside must keep it, not
    // undo it.
    move({3, 3});
    GameModel::pbInputAllowed = false;  // an item closes the board mid-drag
    move({2, 4});
    EXPECT_TRUE(GameModel::haveTile) << "the drag waits while input is closed";
    pc_->stopCurrentInput();
    driver_->advanceFrames(1);
    EXPECT_FALSE(GameModel::haveTile);
    EXPECT_EQ(row(3), "EARN");
    // The finger is still down as far as the input system knows, so it is lifted here with nothing
    // held.
    up({2, 4});
}

// ---------------------------------------------------------------------------------------------
// Word checks

TEST_F(PlayboardControllerTest, TheWholeBoardIsSolvedByTouchesAndEachWordLocksOnce) {
    play(kBoard);
    drag({{1, 3}, {3, 3}});
    // At 0.3 s the word has been reported but input is still shut; at 0.6 s it has passed the 0.45
    // s mark and the next drag can start. Dragging earlier would be ignored.
    driver_->advanceSeconds(0.3);
    EXPECT_FALSE(GameModel::pbInputAllowed) << "a right word closes input until it is reported";
    driver_->advanceSeconds(0.3);
    EXPECT_TRUE(GameModel::pbInputAllowed);
    drag({{2, 1}, {2, 2}, {2, 4}});
    driver_->advanceSeconds(0.6);
    drag({{4, 1}, {4, 2}});
    driver_->advanceSeconds(0.6);
    EXPECT_EQ(row(3), "EARN");
    EXPECT_EQ(column(2), "STAR");
    EXPECT_EQ(column(4).substr(0, 3), "WIN");
    for (int32_t w = 0; w < 3; ++w) {
        EXPECT_TRUE(board().wordIsCorrect(w));
        EXPECT_FALSE(board().wordHasMovableTiles(w));
    }
    // Nothing is left to grab.
    const std::string solved = board().charArr;
    // Both paths start on letters that are now locked, so neither press may pick up a tile.
    drag({{1, 3}, {3, 3}});
    drag({{2, 1}, {2, 4}});
    EXPECT_EQ(board().charArr, solved);
    EXPECT_FALSE(GameModel::haveTile);
}

TEST_F(PlayboardControllerTest, AWordThatReadsRightWithoutAnyCheckIsFoundAfterThreePasses) {
    // WIN already reads right, its letters fixed by hints that never checked it.
    std::string text = kBoard;
    // 18 characters are replaced: 16 cells and the two quotes. Rows 1 and 2 become " R W" and " S
    // I", so column 4 reads WIN, and the matching control characters become I. No touch ever
    // releases a letter of this word, so no release can check it.
    text.replace(text.find(R"(" R I S WRAEN T  ")"), 18, R"(" R W S IRAEN T  ")");
    text.replace(text.find(R"(" 0 0 0 00X0X 0  ")"), 18, R"(" 0 I 0 I0X0X 0  ")");
    engine::LogCapture log;
    play(text, false);
    driver_->advanceSeconds(1.05);  // input opens
    // The word must still be unreported 2.9 s after input opens and reported by 3.4 s. A delay
    // keeps the sweep from claiming a word whose normal check is still under way.
    driver_->advanceSeconds(2.9);
    EXPECT_FALSE(log.contains("Word Idx 2 appears to have been left behind."));
    driver_->advanceSeconds(0.5);
    EXPECT_TRUE(log.contains("Word Idx 2 appears to have been left behind."));
    // The N is shared with EARN, which is still unsolved, so finding WIN leaves its crossing mark
    // in place.
    EXPECT_EQ(board().controlCharAtXY(4, 3), 'X');
    // Several more passes go by in this time. A found word must drop out of the sweep, or it would
    // be reported again.
    driver_->advanceSeconds(5);
    int reports = 0;
    for (const auto& l : log.lines()) reports += l.text.find("left behind") != std::string::npos ? 1 : 0;
    EXPECT_EQ(reports, 1);
}

TEST_F(PlayboardControllerTest, RightLetterMarksFollowEveryCellAMoveChanges) {
    play(kBoard);
    EXPECT_TRUE(board().getPlayerPlaceArr(2, 3)) << "a right letter is marked from the start";
    EXPECT_FALSE(board().getPlayerPlaceArr(2, 1));
    drag({{2, 1}, {2, 2}, {2, 4}});
    // S came to (2,1) by the first swap; the held R ended on (2,4); T came to (2,2).
    EXPECT_TRUE(board().getPlayerPlaceArr(2, 1));
    EXPECT_TRUE(board().getPlayerPlaceArr(2, 2));
    EXPECT_TRUE(board().getPlayerPlaceArr(2, 4));
    // Called directly, without a touch, because item moves also change letters this way. The marks
    // must be updated by the swap itself and not only by a release.
    pc_->swapChars(0, 4, 1, 4, 2);
    EXPECT_EQ(column(4).substr(0, 3), "WIN");
    EXPECT_TRUE(board().getPlayerPlaceArr(4, 1));
    EXPECT_TRUE(board().getPlayerPlaceArr(4, 2));
    // Hints must go to letters that are still wrong, so a stale mark would either waste a hint or
    // hide a cell that needs one.
    for (const Coord c : board().getHintableTiles(true))
        EXPECT_FALSE(board().getPlayerPlaceArr(c.x, c.y)) << c.x << "," << c.y;
}

// ---------------------------------------------------------------------------------------------
// Bad input

TEST_F(PlayboardControllerTest, BadInputChangesNothing) {
    struct Case {
        const char* what;
        // Each action receives the fixture and may call its helpers, which is why the fixture's
        // members are public.
        std::function<void(PlayboardControllerTest&)> act;
    };
    const Case cases[] = {
        {"touches outside the board",
         [](PlayboardControllerTest& t) {
             t.touch(1, {5, 5}, engine::TouchPhase::Began);
             t.touch(1, {1075, 1900}, engine::TouchPhase::Moved);
             t.touch(1, {-50, 3000}, engine::TouchPhase::Ended);
             // The press on a blank cell takes hold of nothing, and sliding on to the R at (2,1)
             // must not pick it up midway.
             t.drag({{1, 1}, {2, 1}});  // a blank cell
         }},
        {"a second finger on another letter while one holds a tile",
         [](PlayboardControllerTest& t) {
             t.down({4, 1}, 1);
             // If the second finger were obeyed, its path would turn RAEN into EARN. Finger 1
             // keeps its tile throughout and lifts where it began.
             t.down({1, 3}, 2);
             t.move({3, 3}, 2);
             t.up({3, 3}, 2);
             t.up({4, 1}, 1);  // a tap on WIN's I: no swap
         }},
        {"a finger lifted frames later, elsewhere, without moving",
         [](PlayboardControllerTest& t) {
             t.down({1, 3});
             t.driver_->advanceFrames(20);
             // The lift arrives far from the cell with no Moved event before it. The tile must
             // still be let go, and the lift position must not count as a swap.
             t.touch(1, {5, 5}, engine::TouchPhase::Ended);
         }},
        {"a finger that lands while the board is still appearing",
         [](PlayboardControllerTest& t) {
             // The same text is loaded again, so the strings saved by the loop still apply. The
             // drag takes three frames, about 0.05 s, and is over long before input opens.
             t.play(kBoard, false);
             t.drag({{1, 3}, {3, 3}});
         }},
        {"input outside play",
         [](PlayboardControllerTest& t) {
             GameModel::gameState = GameModel::GS_START_GAME;
             t.drag({{1, 3}, {3, 3}});
             GameModel::gameState = GameModel::GS_GAME_ENDED;
             t.drag({{1, 3}, {3, 3}});
         }},
        {"a mouse press off the board and a release with nothing held",
         [](PlayboardControllerTest& t) {
             engine::Input::setMousePosition({3, 3});
             engine::Input::injectMouseButton(0, true);
             t.driver_->advanceFrames(2);
             engine::Input::injectMouseButton(0, false);
             t.driver_->advanceFrames(2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        play(kBoard);
        // These are copies, so they keep the state from before the action even if the action loads
        // a new board.
        const std::string before = board().charArr;
        const std::string locks = board().conArr;
        c.act(*this);
        // Half a second is longer than the 0.45 s a right word needs to be reported. A swap
        // wrongly accepted would by then show in the letters, the locks or both.
        driver_->advanceSeconds(0.5);
        EXPECT_EQ(board().charArr, before);
        EXPECT_EQ(board().conArr, locks);
        EXPECT_FALSE(GameModel::haveTile);
        EXPECT_FALSE(pc_->hlInDrag);
    }
}

TEST_F(PlayboardControllerTest, AMouseDragSwapsLikeAFinger) {
    play(kBoard);
    // The position is set before the button goes down, because the press is judged by where the
    // pointer is in that frame.
    engine::Input::setMousePosition(screenOf(1, 3));
    engine::Input::injectMouseButton(0, true);
    driver_->advanceFrames(1);
    engine::Input::setMousePosition(screenOf(3, 3));
    driver_->advanceFrames(1);
    engine::Input::injectMouseButton(0, false);
    driver_->advanceFrames(1);
    EXPECT_EQ(row(3), "EARN");
    EXPECT_FALSE(GameModel::haveTile);
}

// ---------------------------------------------------------------------------------------------
// Animations on the frame clock

TEST_F(PlayboardControllerTest, TilesPopInAsADiagonalWaveAndAllStandAtTileScale) {
    play(kBoard, false);
    const float S = pc_->tileScale();
    EXPECT_EQ(tile(2, 1)->transform().localScale.x, 0.0f) << "nothing shows before its start";
    // The sum is 1.35 s, after which the last tile of the wave must have settled. Blank cells have
    // no tile and are skipped.
    driver_->advanceSeconds(0.5 + 0.25 + 0.55 + 0.05);
    for (int32_t x = 1; x <= 4; ++x)
        for (int32_t y = 1; y <= 4; ++y)
            if (engine::GameObject* t = tile(x, y)) {
                EXPECT_NEAR(t->transform().localScale.x, S, 1e-4);
            }
}

TEST_F(PlayboardControllerTest, ASwappedTileSlidesToItsNewCellIn015Seconds) {
    play(kBoard);
    down({1, 3});
    move({3, 3});
    // The swap renames the tiles at once while the slide is still running, so the E is already
    // found under its new cell although it is drawn near the old one.
    engine::GameObject* slid = tile(1, 3);  // the E, now standing on (1,3)
    ASSERT_NE(slid, nullptr);
    const float from = pc_->tilePositionFromXY(3, 3, true).x;
    const float to = pc_->tilePositionFromXY(1, 3, true).x;
    // About halfway through the slide, the tile must be clear of both ends by at least 0.1, which
    // rules out a jump. Another 0.1 s brings the total past 0.15 s, where it must stand exactly on
    // its cell.
    driver_->advanceSeconds(0.07);
    const float mid = slid->transform().localPosition.x;
    EXPECT_LT(mid, from - 0.1f);
    EXPECT_GT(mid, to + 0.1f);
    driver_->advanceSeconds(0.1);
    EXPECT_NEAR(slid->transform().localPosition.x, to, 1e-4);
    up({3, 3});
}

TEST_F(PlayboardControllerTest, TheGlassMovePeaksAtScaleTwoAndShakesTheBoard) {
    play(kBoard);
    // The pointer is kept because the W moves from (4,2) to (4,1) in the swap, and tile(4, 2)
    // would then return the I.
    engine::GameObject* w = tile(4, 2);
    w->transform().localScale = {1.2f, 1.2f, 1};
    pc_->swapChars(1, 4, 1, 4, 2);
    auto* anim = w->getComponent<engine::Animation>();
    ASSERT_TRUE(anim->isPlaying("TileReturn"));
    driver_->advanceSeconds(0.3);
    EXPECT_NEAR(w->transform().localScale.x, 2.0f, 1e-3);
    // 0.3 s + 0.5 s = 0.8 s, just past the start of the shake. The shake is looked up on the
    // board's parent, so it moves the whole board and not the single tile.
    driver_->advanceSeconds(0.5);  // past 0.75 s: the shake runs on the board root
    auto* shake = driver_->component<engine::Animation>("Pane/PlayboardRoot");
    EXPECT_TRUE(shake->isPlaying("BoardShake"));
    EXPECT_EQ(w->name(), "char0401");
}

TEST_F(PlayboardControllerTest, AWordBurstStepsLetterByLetterAndPutsStrayTilesBack) {
    play(kBoard);
    driver_->advanceSeconds(1.0);
    engine::GameObject* e = tile(1, 3);
    engine::GameObject* n = tile(4, 3);
    // Knock one tile slightly and one clearly off its cell; only the second is put back.
    e->transform().localPosition.x += 0.005f;
    // The offsets lie on either side of the tolerance: 0.005 is left alone, while 0.3 must be
    // noticed, logged and corrected.
    n->transform().localPosition.x += 0.3f;
    engine::LogCapture log;
    // The burst does not depend on the word being solved: row 3 still reads RAEN here.
    pc_->boardWordBurst(0, false);
    auto* last = n->getComponent<engine::Animation>();
    EXPECT_TRUE(last->isPlaying("FindBurst"));
    const float G = pc_->tileScale();
    // Letters start 0.03 s apart, so the fourth begins at 3 x 0.03 = 0.09 s. Its clip already
    // counts as playing during that delay, but at 0.08 s its scale must not have changed.
    driver_->advanceSeconds(0.08);  // the fourth letter starts at 0.09 s
    EXPECT_NEAR(n->transform().localScale.x, G, 1e-4);
    driver_->advanceSeconds(0.7);
    EXPECT_TRUE(log.contains("Tile char0403 needs repositioning."));
    EXPECT_FALSE(log.contains("Tile char0103 needs repositioning."));
    driver_->advanceSeconds(0.2);
    EXPECT_NEAR(n->transform().localPosition.x, pc_->tilePositionFromXY(4, 3, true).x, 1e-4);
    // (1,3) is a free letter, drawn with TileUS at first, so finding Tile here shows that the
    // burst has switched it to the other look.
    EXPECT_EQ(e->getComponent<engine::SpriteRenderer>()->sprite, "Tile");
}

}  // namespace
