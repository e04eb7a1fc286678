// The player's hand on the mosaic: lifting a piece from the board or the tray, dragging it (a held
// finger zooms a large board in), dropping it on a cell or a tray place where it swaps with the piece
// there, scrolling the tray by its end slots, the background toggle and the wand button.
#include <algorithm>
#include <cmath>

#include "model/GameModel.h"
#include "mosaic/MosaicClips.h"
#include "mosaic/MosaicController.h"
#include "mosaic/MosaicSlot.h"
#include "platform/Animation.h"
#include "platform/Camera.h"
#include "platform/Colliders.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "ui/UIController.h"

namespace {

using mosaic::keys;
using mosaic::playOn;

// Board coordinates have their zero at the board's centre, so the board runs from -kHalf to kHalf
// on both axes.
constexpr float kHalf = MosaicController::kBoardWidth / 2;
// The tray's drop zone in board units: the tray frame and a little room above and below it.
constexpr float kTrayZoneHalfWidth = 3.5f;
constexpr float kTrayZoneTop = -4.76f;
constexpr float kTrayZoneBottom = -6.5f;

// A cancelled touch counts as a lift, so a drag the system interrupts still ends in a drop and
// does not leave the piece hanging.
bool lifted(engine::TouchPhase p) {
    return p == engine::TouchPhase::Ended || p == engine::TouchPhase::Canceled;
}

// Tests only colliders on the object itself, not on its children, and ignores z. A null or
// inactive object is never hit, so callers can pass a failed lookup straight in.
bool hit(engine::GameObject* go, engine::Vec3 world) {
    if (!go || !go->activeInHierarchy()) return false;
    for (const auto& c : go->components())
        if (auto* col = dynamic_cast<const engine::Collider2D*>(c.get()))
            if (col->enabled() && col->overlapPoint({world.x, world.y})) return true;
    return false;
}

}  // namespace

// ---- mapping ----

engine::Vec2 MosaicController::worldToBoard(engine::Vec3 world) const {
    // A scale of zero is read as 1 to keep the division defined.
    const float s = boardScale != 0 ? boardScale : 1;
    // Only boardOrigin and boardScale take part. The zoom moves and scales piecesRoot instead, so
    // touches map to the same cells whether or not the board is zoomed.
    return {(world.x - boardOrigin.x) / s, (world.y - boardOrigin.y) / s};
}

// Columns count from the left and rows from the top, while y grows upward, hence the subtraction
// from n. With n = 4 the centre (0, 0) lies two cells from the left and bottom edges and gives
// column 3, row 2. The far right edge gives 5 and the top edge 0 before the clamp brings them back
// to 4 and 1. Points off the board also land on the nearest edge cell, so callers that care must
// test the bounds first.
Coord MosaicController::cellForBoardPoint(engine::Vec2 b) const {
    const int32_t n = std::max(bSize, 1);
    const float cell = kBoardWidth / static_cast<float>(n);
    const int32_t col = static_cast<int32_t>(std::trunc((kHalf + b.x) / cell)) + 1;
    const int32_t row = n - static_cast<int32_t>(std::trunc((kHalf + b.y) / cell));
    return {std::clamp(col, 1, n), std::clamp(row, 1, n)};
}

Coord MosaicController::touchToXY(float x, float y) const {
    return cellForBoardPoint(worldToBoard({x, y, 0}));
}

bool MosaicController::touchIsInPlayboard(float x, float y) const {
    const engine::Vec2 b = worldToBoard({x, y, 0});
    return std::abs(b.x) <= kHalf && std::abs(b.y) <= kHalf;
}

// A hidden tray takes no touches, which keeps its zone from catching drops while no tray is shown.
bool MosaicController::touchIsInHolder(float x, float y) const {
    if (!holderPieces || !holderPieces->activeInHierarchy()) return false;
    const engine::Vec2 b = worldToBoard({x, y, 0});
    return std::abs(b.x) <= kTrayZoneHalfWidth && b.y <= kTrayZoneTop && b.y >= kTrayZoneBottom;
}

// Slots are one unit wide with centres at -2.5, -1.5 and so on. Truncation goes toward zero, so
// both sides of the middle give 0 and need different offsets: 0.4 becomes slot 4 and -0.4 slot 3.
// Touches past either end count as the end slot.
int32_t MosaicController::holderTouchToIdx(float x) const {
    const float bx = worldToBoard({x, 0, 0}).x;
    const int32_t t = static_cast<int32_t>(std::trunc(bx));
    return bx > 0 ? std::min(t + 4, kTraySlots) : std::max(t + 3, 1);
}

// ---- touches ----

bool MosaicController::touchTargetsScreen(engine::Vec3 w) const {
    engine::GameObject* board = mosaicBoard ? mosaicBoard : gameObject();
    return touchIsInPlayboard(w.x, w.y) || touchIsInHolder(w.x, w.y) ||
           hit(board ? board->findQuiet("BGToggle") : nullptr, w) ||
           hit(board ? board->findQuiet("MWand") : nullptr, w);
}

// Reduces fingers and mouse to curTouchPoint and the one-shot flags touchDown and touchUp, which
// inputHandling consumes in the same call. One finger is followed at a time, its id kept in
// actTouchID, with -1 for none. The camera must exist, which inputHandling checks beforehand.
void MosaicController::updateTouchInput() {
    engine::Camera* cam = engine::Camera::main();
    auto toWorld = [cam](engine::Vec2 screen) { return cam->screenToWorld({screen.x, screen.y, 0}); };
    const auto& touches = engine::Input::touches();
    if (!touches.empty()) {
        if (actTouchID == -1) {
            for (const engine::Touch& t : touches) {
                // A finger already resting on the screen is not picked up later; it has to begin
                // on a target.
                if (lifted(t.phase) || t.phase != engine::TouchPhase::Began) continue;
                const engine::Vec3 w = toWorld(t.position);
                // The finger is not claimed when it lands elsewhere, so another one can still
                // start a drag.
                if (!touchTargetsScreen(w)) continue;
                touchDown = true;
                actTouchID = t.fingerId;
                curTouchPoint = w;
            }
            // Leaving here even without a claimed finger keeps the mouse branch below out of play
            // while fingers are down.
            return;
        }
        for (const engine::Touch& t : touches) {
            if (t.fingerId != actTouchID) continue;
            curTouchPoint = toWorld(t.position);
            if (lifted(t.phase)) {
                touchUp = true;
                actTouchID = -1;
            }
            return;
        }
        // The followed finger vanished from the list without a lift phase. It is treated as lifted
        // at its last known point, otherwise the drag would never end.
        touchUp = true;
        actTouchID = -1;
        return;
    }
    // Same rescue when no touches are left at all. The early return keeps the mouse position from
    // replacing the finger's last point before the drop.
    if (actTouchID != -1) {
        touchUp = true;
        actTouchID = -1;
        return;
    }
    // The mouse point is followed only during a drag; a press sets the point itself.
    if (inDrag) curTouchPoint = toWorld(engine::Input::mousePosition());
    if (engine::Input::getMouseButtonDown(0)) {
        const engine::Vec3 w = toWorld(engine::Input::mousePosition());
        if (touchTargetsScreen(w)) {
            touchDown = true;
            curTouchPoint = w;
        }
    }
    if (engine::Input::getMouseButtonUp(0) && inDrag) touchUp = true;
}

// The order matters: a press comes first so the lifted piece already follows in this frame, then
// the drag step, then the release, which works from the offsets the drag step may just have
// rescaled for the tray.
void MosaicController::inputHandling(float dt) {
    if (!GameModel::mosInputAllowed || !engine::Camera::main()) return;
    updateTouchInput();
    if (touchDown) {
        touchDown = false;
        // Cleared once per press, so one lift and drop can count as at most one tournament move.
        moveCounted = false;
        press();
    }
    if (inDrag && dragTile) drag(dt);
    if (touchUp) {
        touchUp = false;
        // Cleared before release, which sets it again only when the drop asks for a tray scroll.
        holderExpandPos = 0;
        // A press that lifted nothing, such as one on the background toggle, has nothing to drop.
        if (inDrag) release();
    }
}

void MosaicController::clearTrayFlags() {
    inHolder = startInHolder = false;
    startInHolderPos = 0;
}

// Lifts a piece and records where it came from. A board cell is kept as its positive column and
// row, tray place k as -k in both startX and startY, and the later steps tell board from tray by
// that sign. The offset between finger and piece centre is kept too, so the piece does not jump to
// the finger.
void MosaicController::press() {
    const engine::Vec3 w = curTouchPoint;
    const engine::Vec2 b = worldToBoard(w);
    engine::GameObject* board = mosaicBoard ? mosaicBoard : gameObject();
    if (touchIsInPlayboard(w.x, w.y)) {
        changeFrameInterval(1);
        const Coord c = cellForBoardPoint(b);
        const std::string name = GameModel::mosaicPieceNameForXY(c.x, c.y);
        clearTrayFlags();
        // "00" marks an empty cell, and a locked piece stays where it is.
        if (name != "00" && !GameModel::mosaicPieceLockForXY(c.x, c.y)) {
            dragTile = activeChild(piecesRoot, name);
            if (dragTile) {
                inDrag = true;
                startName = name;
                startX = c.x;
                startY = c.y;
                const engine::Vec3 centre = piecePosForXY(c.x, c.y, false);
                offsetX = b.x - centre.x;
                offsetY = b.y - centre.y;
                dragTileOPos = {centre.x, centre.y, -2};
                GameModel::haveTile = true;
            }
        }
    } else if (touchIsInHolder(w.x, w.y)) {
        changeFrameInterval(1);
        const int32_t o = holderTouchToIdx(w.x);
        // Converts the slot on screen to a place in the whole tray: with the window starting at 3,
        // slot 2 is place 4. Places count from 1, while holderPieceAtIndex is given k - 1.
        const int32_t k = holderStartIdx + o - 1;
        if (k <= numHolderPieces()) {
            const std::string name = holderPieceAtIndex(k - 1);
            dragTile = activeChild(holderPieces, name);
            if (dragTile) {
                inDrag = true;
                startName = name;
                startX = startY = -k;
                const float slotX = static_cast<float>(o - 1) - 2.5f;
                dragTileOPos = {slotX, 0, -5};
                offsetX = b.x - slotX;
                // The piece is a child of the tray, so its local y is 0 in the row and this offset
                // also contains the row's height in board units. That is why drag, zoomTarget and
                // release correct by kTrayRowY when startInHolder is set.
                offsetY = b.y;
                startInHolderPos = o;
                inHolder = startInHolder = true;
                GameModel::haveTile = true;
            }
        }
    } else if (hit(board ? board->findQuiet("BGToggle") : nullptr, w)) {
        toggleBGColor();
        clearTrayFlags();
    } else if (hit(board ? board->findQuiet("MWand") : nullptr, w)) {
        if (UIController* u = ui()) u->hitButtonDebounced("mwand");
    }
}

// Preferences must be loaded, mZm must not be 10 and the board needs a side of at least 4 before a
// held finger zooms.
bool MosaicController::zoomAllowed() const {
    const Prefs* p = GameModel::gamePrefs.get();
    // A magnification of the board's side or more would turn the pan around (or divide by zero).
    return p && p->mZm != 10 && bSize >= 4 && zoomMult > 1 && zoomMult < static_cast<float>(bSize);
}

// Gives the position piecesRoot needs so that the part of the board near the held piece is in
// view. The limit m grows with the magnification: at z = 2 it is 4.7, so the board shifts at most
// 4.7 either way.
engine::Vec3 MosaicController::zoomTarget(engine::Vec2 b) const {
    const float z = zoomMult;
    const float m = (9.4f * z - 9.4f) / 2;
    engine::Vec2 p{b.x - offsetX, b.y - offsetY};
    if (startInHolder) {
        // Lifts the tray-relative y into the board's frame. The pan of -(z - 1) * p then puts
        // board point p at z * p - (z - 1) * p = p, so the spot below a tray piece stays put until
        // the clamp takes hold.
        p.y += kTrayRowY;
    } else {
        // Makes the pan reach its limit before the piece's centre reaches the board's edge. With z
        // = 2 and a side of 8 the factor is 1.33, so the full 4.7 is reached at p = 3.525.
        // zoomAllowed keeps z below the side, which keeps the divisor positive.
        const float f = 1 / (1 - z / static_cast<float>(std::max(bSize, 1)));
        p = {p.x * f, p.y * f};
    }
    return {std::clamp(-(z - 1) * p.x, -m, m), std::clamp(-(z - 1) * p.y, -m, m), 0};
}

// Runs each frame while a piece is held: times the hold for the zoom, pans a zoomed board, moves
// the piece, and resizes it when the finger crosses the tray's border.
void MosaicController::drag(float dt) {
    const engine::Vec3 w = curTouchPoint;
    const engine::Vec2 b = worldToBoard(w);
    if (zoomAllowed() && !inZoom && !inHolder) {
        // The finger must rest for more than 1.5 seconds. Stillness is measured from an anchor
        // point, not from the previous frame, so a slow drift of 0.1 units also restarts the
        // count.
        if (zoomCount > 1.5f) {
            zoomInMosaicBoard(zoomTarget(b));
            zoomCount = 0;
        } else if (std::abs(w.x - lastTPx) < 0.1f && std::abs(w.y - lastTPy) < 0.1f) {
            zoomCount += dt;
        } else {
            zoomCount = 0;
            lastTPx = w.x;
            lastTPy = w.y;
        }
    }
    if (inZoom && piecesRoot) {
        const engine::Vec3 at = zoomTarget(b);
        piecesRoot->transform().localPosition = at;
    }
    dragTile->transform().localPosition = {b.x - offsetX, b.y - offsetY, -5};
    const float pieceScale = kPieceWindow / static_cast<float>(std::max(bSize, 1));
    const bool overTray = touchIsInHolder(w.x, w.y);
    // Acts only on the crossing, as inHolder flips with it. The offsets are scaled by the ratio of
    // the two piece sizes so the finger keeps hold of the same spot of the picture: if the piece
    // doubles in size, an offset of 0.2 becomes 0.4.
    if (overTray && !inHolder) {
        if (inZoom) zoomOutMosaicBoard();
        offsetX *= kTrayScale / pieceScale;
        // For a piece lifted from the tray the offset includes the row's height, which must not be
        // scaled. It is taken out, the rest is scaled, and it is put back.
        offsetY = startInHolder ? (offsetY - kTrayRowY) * kTrayScale / pieceScale + kTrayRowY
                                : offsetY * kTrayScale / pieceScale;
        scalePiece(dragTile, kTrayScale, true);
        inHolder = true;
    } else if (!overTray && inHolder) {
        // The exact inverse of the step into the tray, so crossing back and forth does not build
        // up an error in the grip.
        offsetX *= pieceScale / kTrayScale;
        offsetY = startInHolder ? (offsetY - kTrayRowY) * pieceScale / kTrayScale + kTrayRowY
                                : offsetY * pieceScale / kTrayScale;
        scalePiece(dragTile, pieceScale, false);
        inHolder = false;
    }
}

// Works out a target cell or tray place, then moves the piece already there, writes the save
// strings, and finally sends the held piece to its place. Without a valid target the held piece
// flies back to its origin, or the tray scrolls.
void MosaicController::release() {
    Prefs* p = GameModel::gamePrefs.get();
    // Kept because zooming out clears inZoom, while the pieces still carry the mask and scale of
    // the zoomed board.
    const bool wasZoomed = inZoom;
    if (inZoom) zoomOutMosaicBoard();
    // Brings the offset of a tray piece into the board's frame, so that d below is the piece's
    // centre in board units.
    if (startInHolder) offsetY -= kTrayRowY;
    const engine::Vec3 w = curTouchPoint;
    const engine::Vec2 tb = worldToBoard(w);
    const engine::Vec2 d{tb.x - offsetX, tb.y - offsetY};
    const int32_t n = std::max(bSize, 1);
    const float pieceScale = kPieceWindow / static_cast<float>(n);
    const int32_t held = numHolderPieces();
    const Coord origin{startX, startY};
    Coord target;
    // The board test uses the piece's centre, the tray test the finger. A locked cell leaves
    // target at its default, which counts as no target.
    if (std::abs(d.x) <= kHalf && std::abs(d.y) <= kHalf) {
        const Coord c = cellForBoardPoint(d);
        if (!GameModel::mosaicPieceLockForXY(c.x, c.y)) target = c;
    } else if (touchIsInHolder(w.x, w.y)) {
        const int32_t o = holderTouchToIdx(w.x);
        // Dropping a piece back on the slot it came from scrolls the tray if that is an end slot,
        // more pieces lie beyond it, and the pause after the last scroll is over.
        if (startInHolder && o == startInHolderPos) {
            if (holderExpandBlanking <= 0 && ((o == kTraySlots && holderStartIdx + kTraySlots - 1 < held) ||
                                              (o == 1 && holderStartIdx > 1)))
                holderExpandPos = o;
        } else {
            const int32_t k = holderStartIdx + o - 1;
            // A place beyond the last piece becomes the first free one: with 4 pieces held, a drop
            // on place 6 targets place 5.
            target = k <= held ? Coord{-k, -k} : Coord{-(held + 1), -(held + 1)};
        }
    }
    bool moved = p && !(target == Coord{}) && !(target == origin);
    std::string occupant = "00";
    if (moved) {
        if (target.x > 0) {
            occupant = GameModel::mosaicPieceNameForXY(target.x, target.y);
        } else if (!startInHolder) {
            // A board piece is inserted into the tray, not swapped, so occupant stays "00". The
            // last visible piece is pushed onto the right pile, and this has to happen before
            // writeMove changes the tray order it is looked up by.
            if (-target.x <= held) shiftHolderPiecesIntoStorage(1, 1);
        } else {
            // Within the tray there is nothing to append, so a drop past the end swaps with the
            // last piece. If the held piece is itself the last, that is no move.
            if (-target.x > held) target = {-held, -held};
            occupant = holderPieceAtIndex(-target.x - 1);
            if (target == origin) moved = false;
        }
    }
    if (moved) {
        swapX = target.x;
        swapY = target.y;
        moveOccupant(occupant, origin, target, wasZoomed);
        writeMove(occupant, origin, target);
        // From here startX and startY name the place where the held piece belongs, which is what
        // settleHeldPiece reads.
        startX = target.x;
        startY = target.y;
        swapX = origin.x;
        swapY = origin.y;
    }
    // A scroll is neither checked as a solution nor counted. Any other drop adds to mosaicMoves,
    // even one that returns the piece to its origin.
    if (holderExpandPos != 0) {
        scrollTray(holderExpandPos);
    } else {
        settleHeldPiece(moved, wasZoomed, pieceScale);
        checkPuzzleAfter(0.2f);
        ++GameModel::mosaicMoves;
    }
    // The drag state has to last until here: settleHeldPiece animates dragTile, and
    // settleTrayWindow skips it.
    inDrag = false;
    dragTile = swapTile = nullptr;
    GameModel::haveTile = false;
    startX = startY = swapX = swapY = 0;
    fastAnimationDoneExternal(1);
}

// Sends the displaced piece to the held piece's origin, cell to cell, cell to tray or tray to
// tray. An occupant with no active object is left out here, though writeMove still records the
// swap.
void MosaicController::moveOccupant(const std::string& occupant, Coord origin, Coord target, bool wasZoomed) {
    if (occupant == "00") return;
    if (target.x > 0) {
        swapTile = activeChild(piecesRoot, occupant);
        if (!swapTile) return;
        if (origin.x > 0) {
            animatePiece(swapTile, piecePosForXY(target.x, target.y, false),
                         piecePosForXY(origin.x, origin.y, false), -1, 0, false);
            return;
        }
        // Into the tray place the held piece came from.
        engine::Vec3 from = swapTile->transform().localPosition;
        if (holderPieces) {
            // release has already put piecesRoot back at zero, so only the tray's own height
            // separates the two frames.
            from.y -= holderPieces->transform().localPosition.y;
            swapTile->setParent(holderPieces);
        }
        // The delayed unmasking walks only the children of piecesRoot. This piece has just left
        // them, so its mask must be lifted here or it would stay clipped.
        if (wasZoomed)
            if (auto* sr = swapTile->getComponent<engine::SpriteRenderer>())
                sr->maskInteraction = engine::SpriteRenderer::MaskInteraction::None;
        // Turns the origin place back into a slot: place 4 in a window starting at 3 is slot 2, at
        // x = -1.5.
        const int32_t k = -origin.x;
        const float x = static_cast<float>(std::clamp(k - holderStartIdx + 1, 1, kTraySlots) - 1) - 2.5f;
        animatePiece(swapTile, from, {x, 0, -1}, kTrayScale, 0, false);
        return;
    }
    swapTile = activeChild(holderPieces, occupant);
    if (!swapTile) return;
    animatePiece(swapTile, holderPiecePosForIdx(-target.x, false, 0),
                 holderPiecePosForIdx(-origin.x, false, 0), kTrayScale, 0, false);
}

// Records the move in the board and tray strings, where a piece is a two-character name and "00"
// is an empty cell. The origin is written first and the target second.
void MosaicController::writeMove(const std::string& occupant, Coord origin, Coord target) {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return;
    mosaic::Slot slot = mosaic::currentSlot(*p);
    const int32_t n = std::max(bSize, 1);
    auto setCell = [&](Coord c, const std::string& name) {
        const size_t at = mosaic::cellIndex(n, c.x, c.y);
        // A position past the end of the string is skipped, so a short save is not extended.
        if (at + 2 <= slot.brd->size()) slot.brd->replace(at, 2, name);
    };
    auto countMove = [&]() {
        // A move from cell to cell calls this twice, and moveCounted lets only the first call
        // through. Moves that end in the tray are not counted.
        if (!GameModel::inTournament || moveCounted) return;
        ++p->tMvs;
        updateNumMoves();
        moveCounted = true;
    };
    if (origin.x > 0) {
        // The origin cell receives the displaced piece, or "00" when there was none, which empties
        // it.
        setCell(origin, occupant);
        if (target.x > 0) countMove();
    } else {
        const size_t k = static_cast<size_t>(-origin.x);
        if (occupant == "00") {
            // Erasing closes the gap: taking place 2 out of "112233" leaves "1133", and later
            // pieces each drop one place.
            if (k * 2 <= slot.hld->size()) slot.hld->erase((k - 1) * 2, 2);
            const int32_t count = static_cast<int32_t>(slot.hld->size() / 2);
            // If the tray no longer fills its window, the window moves one place left so a hidden
            // piece comes in.
            if (holderStartIdx > 1 && count < holderStartIdx + kTraySlots - 1) --holderStartIdx;
            settleTrayWindow(0.03f);
        } else if (k * 2 <= slot.hld->size()) {
            slot.hld->replace((k - 1) * 2, 2, occupant);
        }
    }
    if (target.x > 0) {
        setCell(target, startName);
        countMove();
    } else {
        const size_t j = static_cast<size_t>(-target.x);
        if (origin.x < 0) {
            if (j * 2 <= slot.hld->size()) slot.hld->replace((j - 1) * 2, 2, startName);
        } else if ((j - 1) * 2 >= slot.hld->size()) {
            *slot.hld += startName;
        } else {
            slot.hld->insert((j - 1) * 2, startName);
            settleTrayWindow(0.03f);
        }
    }
    prefsChanges = true;
}

// Flies the held piece to startX and startY, changing its parent when it passes between board and
// tray. The position is converted by the tray's height first, so that the flight starts where the
// piece was let go.
void MosaicController::settleHeldPiece(bool moved, bool wasZoomed, float pieceScale) {
    engine::GameObject* go = dragTile;
    if (!go) return;
    const engine::Vec3 at = go->transform().localPosition;
    const Coord to{startX, startY};
    if (to.x > 0) {
        if (go->parent() != piecesRoot && piecesRoot) {
            // From the tray onto the board.
            engine::Vec3 from = at;
            if (holderPieces) from.y += holderPieces->transform().localPosition.y;
            go->setParent(piecesRoot);
            // zoomInMosaicBoard enlarged this tray piece by zoomMult because it was outside the
            // scaled board. It is divided out now that the board is back at scale 1.
            if (wasZoomed) {
                const float s = go->transform().localScale.x / zoomMult;
                go->transform().localScale = {s, s, 1};
            }
            animatePiece(go, from, piecePosForXY(to.x, to.y, false), pieceScale, 0, false);
        } else {
            animatePiece(go, at, piecePosForXY(to.x, to.y, false), moved ? -1 : pieceScale, 0, false);
        }
        return;
    }
    if (go->parent() != holderPieces && holderPieces) {
        engine::Vec3 from = at;
        from.y -= holderPieces->transform().localPosition.y;
        go->setParent(holderPieces);
        animatePiece(go, from, holderPiecePosForIdx(-to.x, false, 0), kTrayScale, 0, false);
        return;
    }
    animatePiece(go, at, holderPiecePosForIdx(-to.x, false, 0), kTrayScale, 0, false);
}

// ---- the tray ----

engine::GameObject* MosaicController::activeChild(engine::GameObject* parent, const std::string& name) const {
    // Callers may pass a missing parent or an empty name; both find nothing.
    if (!parent || name.empty()) return nullptr;
    for (const auto& child : parent->children())
        if (child->activeSelf() && child->name() == name) return child.get();
    return nullptr;
}

// Slides the visible pieces to their places one after another, at 0.03, 0.06, 0.09 for a step of
// 0.03. Empty slots and the held piece take up no time.
void MosaicController::settleTrayWindow(float step) {
    float t = step;
    for (int32_t idx = holderStartIdx; idx < holderStartIdx + kTraySlots; ++idx) {
        engine::GameObject* go = activeChild(holderPieces, holderPieceAtIndex(idx - 1));
        if (!go || go == dragTile) continue;
        animatePieceAfterDelay(go, t, go->transform().localPosition, holderPiecePosForIdx(idx, false, 0), -1,
                               0, false);
        t += step;
    }
}

void MosaicController::scrollTray(int32_t end) {
    holderExpandBlanking = 0.3f;
    const int32_t held = numHolderPieces();
    // Counts the pieces hidden beyond the chosen end. For the left end with the window at 3 that
    // is 2, and the window then moves to 1.
    int32_t m = end == 1 ? holderStartIdx - 1 : held - holderStartIdx - (kTraySlots - 1);
    if (m < 1) {
        settleHeldPiece(false, false, kTrayScale);
        return;
    }
    m = std::min(m, kTraySlots);
    // Must run before holderStartIdx changes, as it picks the pieces leaving the old window.
    // Scrolling to the left sends them to the right pile.
    shiftHolderPiecesIntoStorage(m, end == 1 ? 1 : 0);
    holderStartIdx += end == 1 ? -m : m;
    // The new window's pieces come off their pile, from the window's far end for the left end slot.
    for (int32_t i = 0; i < kTraySlots; ++i) {
        const int32_t idx = end == 1 ? holderStartIdx + kTraySlots - 1 - i : holderStartIdx + i;
        engine::GameObject* go = activeChild(holderPieces, holderPieceAtIndex(idx - 1));
        if (!go) continue;
        animatePieceAfterDelay(go, 0.03f * static_cast<float>(i + 1), go->transform().localPosition,
                               holderPiecePosForIdx(idx, false, 0), -1, 0, false);
    }
}

// Stacks the pieces leaving the window on the pile at one end. Those already beyond that end have
// their z raised first, so old and new pieces do not share a depth: three newcomers take -0.97,
// -0.98 and -0.99.
void MosaicController::shiftHolderPiecesIntoStorage(int32_t movePieces, int32_t dir) {
    const int32_t held = numHolderPieces();
    const bool right = dir == 1;
    const int32_t from = right ? holderStartIdx + kTraySlots : 1;
    const int32_t to = right ? held : holderStartIdx - 1;
    for (int32_t idx = from; idx <= to; ++idx)
        if (engine::GameObject* go = activeChild(holderPieces, holderPieceAtIndex(idx - 1)))
            go->transform().localPosition.z += static_cast<float>(movePieces) * 0.01f;
    for (int32_t i = 0; i < movePieces; ++i) {
        const int32_t idx = right ? holderStartIdx + kTraySlots - 1 - i : holderStartIdx + i;
        engine::GameObject* go = activeChild(holderPieces, holderPieceAtIndex(idx - 1));
        if (!go || idx > held) continue;
        const float jx = static_cast<float>(GameModel::rnd.range(0, 120)) / 10000 - 0.06f;
        const float jy = static_cast<float>(GameModel::rnd.range(0, 120)) / 10000 - 0.06f;
        // A random tilt between -10 and 10 gives the pile an untidy look.
        const float tilt = static_cast<float>(GameModel::rnd.range(0, 200)) / 10 - 10;
        const engine::Vec3 pile{(right ? 2.5f : -2.5f) + jx, jy,
                                static_cast<float>(movePieces - i) * 0.01f - 1};
        animatePieceAfterDelay(go, 0.03f, go->transform().localPosition, pile, -1, tilt, false);
    }
}

// ---- zoom ----

void MosaicController::zoomInMosaicBoard(engine::Vec3 at) {
    inZoom = true;
    if (zoomMask) zoomMask->setActive(true);
    scaleBoard(zoomMult, at);
    // A tray piece is not a child of piecesRoot and would stay small over the enlarged board, so
    // it is scaled on its own. A board piece grows with its parent.
    if (startInHolder && dragTile) {
        const float s = dragTile->transform().localScale.x * zoomMult;
        scalePiece(dragTile, s, false);
    }
    setBoardMasking(true);
}

void MosaicController::zoomOutMosaicBoard() {
    inZoom = false;
    zoomCount = 0;
    scaleBoard(1, {0, 0, 0});
    // Restarting the wait keeps an earlier zoom-out from lifting the mask too soon. The 0.2
    // seconds outlast the 0.15 of the shrinking, so the board stays clipped until it fits again.
    if (maskingCR.running()) stopRoutine(maskingCR);
    maskingCR = startRoutine(updateBoardMasking(0.2f));
}

engine::Routine MosaicController::updateBoardMasking(float delay) {
    co_await engine::wait(delay);
    maskingCR.clear();
    // The board was zoomed in again during the wait and still needs its mask.
    if (inZoom) co_return;
    setBoardMasking(false);
    if (zoomMask) zoomMask->setActive(false);
}

void MosaicController::setBoardMasking(bool masked) {
    if (!piecesRoot) return;
    for (const auto& child : piecesRoot->children()) {
        // The held piece stays unmasked so it can be seen beyond the board's window; unmasking
        // includes it.
        if (child.get() == dragTile && masked) continue;
        if (auto* sr = child->getComponent<engine::SpriteRenderer>())
            sr->maskInteraction = masked ? engine::SpriteRenderer::MaskInteraction::VisibleInsideMask
                                         : engine::SpriteRenderer::MaskInteraction::None;
    }
}

void MosaicController::scaleBoard(float scale, engine::Vec3 at) {
    if (!piecesRoot) return;
    constexpr float kTime = 0.15f;
    // Read before the end state is written further down, since the clip starts from these values.
    const engine::Vec3 pos = piecesRoot->transform().localPosition;
    const float s = piecesRoot->transform().localScale.x;
    engine::AnimationClip clip("BoardZoom");
    clip.setCurve("", "localScale.x", keys({{0, s}, {kTime, scale}}));
    clip.setCurve("", "localScale.y", keys({{0, s}, {kTime, scale}}));
    clip.setCurve("", "localScale.z", keys({{0, 1}, {kTime, 1}}));
    clip.setCurve("", "localPosition.x", keys({{0, pos.x}, {kTime, at.x}}));
    clip.setCurve("", "localPosition.y", keys({{0, pos.y}, {kTime, at.y}}));
    clip.setCurve("", "localPosition.z", keys({{0, pos.z}, {kTime, at.z}}));
    playOn(piecesRoot, std::move(clip));
    // The end state holds at once for the touch mapping of this frame.
    piecesRoot->transform().localScale = {scale, scale, 1};
    piecesRoot->transform().localPosition = at;
}

void MosaicController::scalePiece(engine::GameObject* piece, float scale, bool border) {
    if (!piece) return;
    const float s = piece->transform().localScale.x;
    engine::AnimationClip clip("PieceScale");
    clip.setCurve("", "localScale.x", keys({{0, s}, {0.15f, scale}}));
    clip.setCurve("", "localScale.y", keys({{0, s}, {0.15f, scale}}));
    clip.setCurve("", "localScale.z", keys({{0, 1}, {0.15f, 1}}));
    // The border fades in with the growth toward the tray, but vanishes almost at once when the
    // piece leaves it.
    if (border)
        clip.setCurve("", "material._Border", keys({{0, 0}, {0.15f, 1}}));
    else
        clip.setCurve("", "material._Border", keys({{0, 1}, {0.01f, 0}}));
    playOn(piece, std::move(clip));
}

// ---- background toggle ----

void MosaicController::toggleBGColor() {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return;
    // Steps through 0, 1, 2 and back to 0; the number also ends the toggle's sprite name.
    p->mBG = (p->mBG + 1) % 3;
    prefsChanges = true;
    engine::GameObject* board = mosaicBoard ? mosaicBoard : gameObject();
    const std::string toggle = "MBGTog" + std::to_string(p->mBG);
    if (const auto atlas = GameModel::skinMainAtlas)
        engine::showSprite(board ? board->findQuiet("BGToggle") : nullptr, atlas->sprite(toggle), toggle);
    swapBGColor();
}
