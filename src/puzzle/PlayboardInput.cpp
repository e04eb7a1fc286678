// The player's hand on the board: touches and mouse into grabs, drags and swaps, word checks, hint swaps.
#include <string>

#include "model/GameModel.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "puzzle/CrosswordController.h"
#include "puzzle/PlayboardController.h"
#include "storage/Prefs.h"

namespace {

// Turns touch and mouse state into tile drags on the board, and follows a drag through to the word
// check. inputHandling polls updateTouchInput, which records the pointer in touchDown, touchUp,
// actTouchID and curTouchPoint; the grab, drag and release methods then act on those. Letters
// change places in the model while the drag is still going on, so a release just settles the held
// tile and starts checkWord. A right word closes pbInputAllowed, and wordFoundOnPlayboard opens it
// again after a delay. Cell (0, 0) stands for "no cell" throughout.
bool lifted(engine::TouchPhase p) {
    return p == engine::TouchPhase::Ended || p == engine::TouchPhase::Canceled;
}

// The word of a movable cell: a cell that is not a crossing belongs to exactly one word.
int32_t wordOfCell(const Playboard& pb, int32_t x, int32_t y) {
    // The lowest word index that holds the cell wins; -1 means that no word does.
    for (size_t i = 0; i < pb.playWords.size(); ++i)
        if (pb.xyIsInWord(static_cast<int32_t>(i), x, y)) return static_cast<int32_t>(i);
    return -1;
}

// Keeps a cell's "right letter" mark true to the letter now standing on it.
void refreshMark(Playboard& pb, int32_t x, int32_t y) {
    const int32_t w = wordOfCell(pb, x, y);
    if (w >= 0) pb.updatePlayerPlaceArr(w, x, y);
}

// Swaps letters in the model only: moving and renaming the tile objects is up to the caller. Both
// indices are checked before anything is written, so a coordinate off the board changes nothing.
// The marks come last because they are judged by the letter now on the cell.
void exchangeLetters(Playboard& pb, Coord a, Coord b) {
    const int32_t ia = pb.boardIndexFromXY(a.x, a.y);
    const int32_t ib = pb.boardIndexFromXY(b.x, b.y);
    const auto n = static_cast<int32_t>(pb.charArr.size());
    if (ia < 0 || ib < 0 || ia >= n || ib >= n) return;
    std::swap(pb.charArr[static_cast<size_t>(ia)], pb.charArr[static_cast<size_t>(ib)]);
    refreshMark(pb, a.x, a.y);
    refreshMark(pb, b.x, b.y);
}

// Guards indexing into playWords; startW, for one, is -1 when the grabbed cell belongs to no word.
bool validWord(const Playboard& pb, int32_t i) {
    return i >= 0 && i < static_cast<int32_t>(pb.playWords.size());
}

}  // namespace

bool PlayboardController::screenToWorld(engine::Vec2 screen, engine::Vec3& out) const {
    const engine::Camera* cam = engine::Camera::main();
    if (!cam) return false;
    // Depth 0 in front of the camera: the board plane's x and y are all that matter.
    out = cam->screenToWorld({screen.x, screen.y, 0});
    return true;
}

// Without a main camera the last known point is kept, so a held tile stays put instead of jumping
// to the origin.
engine::Vec3 PlayboardController::mouseWorld() const {
    engine::Vec3 p;
    if (!screenToWorld(engine::Input::mousePosition(), p)) return curTouchPoint;
    return p;
}

// Raises touchDown and touchUp but does not clear them, so a press or release lasts until
// inputHandling takes it up. While any touch exists the mouse is not read. actTouchID is the
// finger being followed, -1 for none.
void PlayboardController::updateTouchInput() {
    const auto& touches = engine::Input::touches();
    if (!touches.empty()) {
        if (actTouchID == -1) {
            for (const engine::Touch& t : touches) {
                if (lifted(t.phase)) continue;
                engine::Vec3 w;
                if (!screenToWorld(t.position, w)) continue;
                const Coord c = worldCoordToXY(w);
                // A finger off the board is not adopted. As actTouchID then stays -1, it is looked
                // at again next frame and is taken up once it slides onto a cell.
                if (c.x == 0 && c.y == 0) continue;
                touchDown = true;
                actTouchID = t.fingerId;
                curTouchPoint = w;
                pickReported_ = false;
            }
            return;
        }
        for (const engine::Touch& t : touches) {
            if (t.fingerId != actTouchID) continue;
            engine::Vec3 w;
            if (screenToWorld(t.position, w)) curTouchPoint = w;
            if (lifted(t.phase)) {
                // Lifted this frame: released where it left the glass.
                touchUp = true;
                actTouchID = -1;
            }
            return;
        }
        // Other fingers are down but the followed one has vanished without a lifted phase: counts
        // as a release at its last known point.
        touchUp = true;
        actTouchID = -1;
        return;
    }
    // The same with no touches left at all. Returning here keeps the mouse out of the frame in
    // which the finger goes.
    if (actTouchID != -1) {
        touchUp = true;
        actTouchID = -1;
        return;
    }
    if (hlInDrag) {
        curTouchPoint = mouseWorld();
    } else if (engine::Input::getMouseButtonDown(0)) {
        touchDown = true;
        curTouchPoint = mouseWorld();
        pickReported_ = false;
    }
    if (engine::Input::getMouseButtonUp(0)) touchUp = true;
}

void PlayboardController::inputHandling() {
    if (GameModel::gameState != GameModel::GS_IN_GAME && !GameModel::pacActive) return;
    if (!engine::Camera::main()) return;
    Playboard* pb = GameModel::playboard.get();
    if (!pb) return;

    // In this mode no tile moves. A touch on a '0' or 'H' cell is passed to solveController, and
    // the drag code below is not reached.
    if (GameModel::pbInputType != 0) {
        updateTouchInput();
        if (touchDown && !pickReported_) {
            const Coord c = worldCoordToXY(curTouchPoint);
            const char cc = pb->controlCharAtXY(c.x, c.y);
            if ((c.x != 0 || c.y != 0) && (cc == '0' || cc == 'H')) {
                // One report per touch: the touch-down itself stays for normal input to take up later.
                pickReported_ = true;
                if (solveController) solveController->revealTileTouched(c);
            }
        }
        return;
    }

    // A release left over from an earlier frame (input closed, or a drag stopped from outside) goes
    // first, so that a new touch never grabs while the old tile is still held.
    if (touchUp) releaseHeldTile();

    if (GameModel::pbInputAllowed) {
        updateTouchInput();
        // Press, drag and release are handled in this order so that all three can happen in one
        // frame. touchDown is cleared before the grab is tried, so a press that hits nothing is
        // not tried again next frame.
        if (touchDown) {
            touchDown = false;
            touchDownOnBoard(*pb);
        }
        if (hlInDrag) dragHeldTile(*pb);
    }
    if (touchUp) releaseHeldTile();
}

// Works in two stages: a cell that is no crossing first makes its word the active one, then the
// tile is grabbed if that word's f is 0 and the cell reads '0'. A touch can therefore select a
// word without picking up a tile.
void PlayboardController::touchDownOnBoard(Playboard& pb) {
    const Coord c = worldCoordToXY(curTouchPoint);
    if (c.x == 0 && c.y == 0) return;
    // While demoABP holds a cell, only that cell or demoAltABP responds. An x of 0 switches the
    // restriction off.
    if (GameModel::runningOB && GameModel::demoABP.x != 0) {
        const auto at = [&](engine::Vec2 p) {
            return static_cast<int32_t>(p.x) == c.x && static_cast<int32_t>(p.y) == c.y;
        };
        if (!at(GameModel::demoABP) && !at(GameModel::demoAltABP)) return;
    }
    fullFrameRate();
    if (!pb.crosspointFromXY(c.x, c.y)) {
        for (size_t i = 0; i < pb.playWords.size(); ++i) {
            const auto idx = static_cast<int32_t>(i);
            if (!pb.xyIsInWord(idx, c.x, c.y)) continue;
            GameModel::activeWord = idx;
            // Spelling before the drag; releaseHeldTile compares it with the result to tell
            // whether a move was made.
            if (GameModel::inTournament) preWord = pb.boardWordSpelling(idx);
            if (solveController) solveController->wordTouched(idx);
        }
    }
    const int32_t aw = GameModel::activeWord;
    if (!validWord(pb, aw) || pb.playWords[static_cast<size_t>(aw)].f != 0) return;
    if (pb.controlCharAtXY(c.x, c.y) != '0') return;
    if (GameModel::runningOB && GameModel::demoAdvT == 1 && solveController)
        solveController->externalAdvanceOnboarding();
    engine::GameObject* tile = tileAt(c.x, c.y);
    if (!tile) return;
    // The finger owns the tile from now on: a slide or pop-in still under way ends where it would.
    if (auto* anim = tile->getComponent<engine::Animation>(); anim && anim->isPlaying()) {
        const std::string clip = anim->playingClip();
        if (const engine::AnimationClip* ac = anim->getClip(clip)) anim->sampleAt(clip, ac->length());
        anim->stop();
    }
    hlInDrag = true;
    GameModel::haveTile = true;
    dragTile = tile;
    startX = c.x;
    startY = c.y;
    const engine::Vec3 cell = xyToWorldCoordinate(c.x, c.y);
    dragTileOPos = {cell.x, cell.y, tile->worldPosition().z};
    // The drag stays bound to this word: dragHeldTile refuses to swap with cells outside it.
    startW = wordOfCell(pb, c.x, c.y);
}

// Swaps with each cell as the finger reaches it, not just with the last one. With A, B, C on cells
// 3, 4, 5, dragging A over 4 to 5 gives B A C and then B C A; a finger that jumps straight from 3
// to 5 gives C B A.
void PlayboardController::dragHeldTile(Playboard& pb) {
    const Coord c = worldCoordToXY(curTouchPoint);
    if (dragTile) dragTile->setWorldPosition({curTouchPoint.x, curTouchPoint.y, dragTileOPos.z - 1});
    if (c.x == 0 && c.y == 0) return;
    // After a swap the start cell is the one under the finger, so resting there does not swap back
    // and forth every frame.
    if ((c.x == swapX && c.y == swapY) || (c.x == startX && c.y == startY)) return;
    if (pb.crosspointFromXY(c.x, c.y) || pb.controlCharAtXY(c.x, c.y) != '0') return;
    if (!validWord(pb, startW) || !pb.xyIsInWord(startW, c.x, c.y)) return;
    engine::GameObject* tile = tileAt(c.x, c.y);
    if (!tile || tile == dragTile) return;
    fullFrameRate();
    swapTileOPos = tile->worldPosition();
    swapX = c.x;
    swapY = c.y;
    // The displaced tile goes to the cell the held tile came from, so this must read startX and
    // startY before they are moved on below.
    animateTile(0, tile, tile->transform().localPosition, tilePositionFromXY(startX, startY, true));
    tile->setName(tileName(startX, startY));
    if (dragTile) dragTile->setName(tileName(c.x, c.y));
    exchangeLetters(pb, {startX, startY}, c);
    swapTile = tile;
    swapX = swapY = 0;
    // The held tile now belongs to this cell: the next swap and the release both work from it.
    // endX and endY stay 0 if no swap took place, which releaseHeldTile tests.
    startX = endX = c.x;
    startY = endY = c.y;
}

// Settles the held tile on startX, startY, which is the last cell swapped into or else the cell it
// was grabbed from. With nothing held it just clears touchUp.
void PlayboardController::releaseHeldTile() {
    touchUp = false;
    if (!hlInDrag) return;
    Playboard* pb = GameModel::playboard.get();
    if (dragTile)
        animateTile(0, dragTile, dragTile->transform().localPosition,
                    tilePositionFromXY(startX, startY, true));
    const int32_t aw = GameModel::activeWord;
    if (pb && validWord(*pb, aw)) {
        if (GameModel::inTournament) {
            postWord = pb->boardWordSpelling(aw);
            // A drag that ends with the same spelling does not count as a tournament move.
            if (postWord != preWord) {
                if (GameModel::gamePrefs) GameModel::gamePrefs->tMvs += 1;
                if (solveController) solveController->updateNumMoves();
            }
        }
        startRoutine(checkWord(0.25f, aw));
    }
    hlInDrag = false;
    dragTile = nullptr;
    GameModel::haveTile = false;
    swapTile = nullptr;
    if (pb && validWord(*pb, aw) && (endX != 0 || endY != 0)) pb->updatePlayerPlaceArr(aw, endX, endY);
    startX = startY = endX = endY = swapX = swapY = 0;
}

// Only asks for the release; the tile is let go at the next inputHandling call that gets past its
// mode checks. With actTouchID cleared, a finger still on the glass can be taken up as a new
// touch.
void PlayboardController::stopCurrentInput() {
    if (!hlInDrag) return;
    touchUp = true;
    actTouchID = -1;
}

// ---------------------------------------------------------------------------------------------
// Word checks

engine::Routine PlayboardController::checkWord(float delay, int32_t wordIdx) {
    Playboard* pb = GameModel::playboard.get();
    // A word the tutorial does not take now is left open, its tiles still movable.
    const bool right = pb && validWord(*pb, wordIdx) && pb->wordIsCorrect(wordIdx) &&
                       !(solveController && solveController->tutorialIgnoresWord(wordIdx));
    // Marked and locked before the wait, so that the letters cannot be dragged out of a right word
    // during the delay.
    if (right) {
        pb->markWordFound(wordIdx);
        GameModel::pbInputAllowed = false;
    }
    co_await engine::wait(delay > 0 ? delay : 0);
    if (right) {
        wordFoundOnPlayboard(wordIdx);
    } else {
        idleFrameRateAfter(1.0f);
    }
}

void PlayboardController::checkWordExternal(float delay, int32_t wordIdx) {
    startRoutine(checkWord(delay, wordIdx));
}

void PlayboardController::wordFoundOnPlayboard(int32_t wordIdx) {
    if (solveController) solveController->wordFound(wordIdx);
    startRoutine(inputAllowedAfterDelay(0.2f));
}

engine::Routine PlayboardController::inputAllowedAfterDelay(float delay) {
    co_await engine::wait(delay > 0 ? delay : 0);
    // In the OB_STORE state the board stays closed, and this routine does not try again.
    if (GameModel::inOBState != GameModel::OB_STORE) GameModel::pbInputAllowed = true;
}

// Catches words that are right and have no movable tiles but whose f is still 0. Time adds up only
// while input is allowed, and a pass runs once the sum exceeds one second: with dt 0.25 that is
// the fifth call, at 1.25.
void PlayboardController::leftBehindCheck(float dt) {
    if (!GameModel::pbInputAllowed) return;
    Playboard* pb = GameModel::playboard.get();
    if (!pb) return;
    lastRC += dt;
    if (!(lastRC > 1.0f)) return;
    if (wcTest.size() < pb->playWords.size()) wcTest.resize(pb->playWords.size(), 0);
    for (size_t i = 0; i < pb->playWords.size(); ++i) {
        const auto idx = static_cast<int32_t>(i);
        if (pb->playWords[i].f != 0 || pb->wordHasMovableTiles(idx)) {
            wcTest[i] = 0;
        } else if (pb->wordIsCorrect(idx)) {
            wcTest[i] += 1;
            // Equality makes the check start once per streak: the count goes 1, 2, 3 and then on
            // to 4 and beyond without starting another. Any pass that fails the conditions sets it
            // back to 0.
            if (wcTest[i] == 3) {
                engine::Log::info("Word Idx " + std::to_string(idx) + " appears to have been left behind.");
                startRoutine(checkWord(0, idx));
            }
        } else {
            wcTest[i] = 0;
        }
    }
    lastRC = 0;
}

// ---------------------------------------------------------------------------------------------
// Hint reveals

void PlayboardController::swapChars(int32_t mode, int32_t sX, int32_t sY, int32_t wX, int32_t wY) {
    Playboard* pb = GameModel::playboard.get();
    if (!pb) return;
    fullFrameRate();
    // Tiles and positions are fetched before the renaming below, while names and cells still
    // match.
    engine::GameObject* startTile = tileAt(sX, sY);
    engine::GameObject* swapTileObj = tileAt(wX, wY);
    const engine::Vec3 startPos = tilePositionFromXY(sX, sY, true);
    const engine::Vec3 swapPos = tilePositionFromXY(wX, wY, true);
    // With both cells the same there is nothing to exchange, but a mode other than 0 still plays
    // the glass animation and shakes the board.
    const bool sameCell = sX == wX && sY == wY;
    if (mode != 0) {
        if (!sameCell && startTile) animateTile(0.6f, startTile, startPos, swapPos);
        if (swapTileObj) glassAnimateTile(0, swapTileObj, swapPos, startPos);
        startRoutine(shakeBoard(0.75f));
    } else if (!sameCell) {
        if (startTile) animateTile(0, startTile, startPos, swapPos);
        if (swapTileObj) animateTile(0, swapTileObj, swapPos, startPos);
    }
    if (sameCell) return;
    // Names and letters change at once, without waiting for the animations to finish.
    if (startTile) startTile->setName(tileName(wX, wY));
    if (swapTileObj) swapTileObj->setName(tileName(sX, sY));
    exchangeLetters(*pb, {sX, sY}, {wX, wY});
}
