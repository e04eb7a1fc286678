// The mosaic's tools: the hint sends a wrong piece home and locks it there (or, with nothing wrong,
// locks the pieces already right for free), the extra piece deals one more into the tray, and the
// wand finishes the picture for gold or an owned wand.
#include <algorithm>

#include "model/GameModel.h"
#include "mosaic/MosaicClips.h"
#include "mosaic/MosaicController.h"
#include "mosaic/MosaicSlot.h"
#include "online/GameCore.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Particles.h"
#include "puzzle/ItemController.h"
#include "ui/CurrencyController.h"
#include "ui/UIController.h"

namespace {

using mosaic::keys;

// The object is looked up by name on each call, so no pointer is kept between sounds. Without a
// preferences record, with effects off, without an engine, or when the object or its AudioSource
// is absent, the call does nothing.
void playNamedSound(const char* name) {
    const Prefs* p = GameModel::gamePrefs.get();
    engine::Engine* eng = engine::Engine::current();
    if (!p || p->sfxOn != 1 || !eng) return;
    engine::GameObject* go = eng->findQuiet(name);
    if (auto* src = go ? go->getComponent<engine::AudioSource>() : nullptr) src->play();
}

// Same switch as playNamedSound, for an object already in hand; a null object is accepted, so
// callers pass lookup results straight in.
void playSoundOf(engine::GameObject* go) {
    const Prefs* p = GameModel::gamePrefs.get();
    if (!p || p->sfxOn != 1) return;
    if (auto* src = go ? go->getComponent<engine::AudioSource>() : nullptr) src->play();
}

// Reads the first two characters without a length check, so a name must have both. By the naming
// in MosaicSlot.h, "3A" is column 3, row 10.
Coord cellOf(const std::string& name) {
    return {GameModel::hexToNum(name[0]), GameModel::hexToNum(name[1])};
}

}  // namespace

// The cell argument is unnamed because neither tool aims at a cell: the hint picks its own piece
// and the extra piece goes to the tray. An item other than these two returns before the analytics
// line.
void MosaicController::executeItem(int32_t itemNum, Coord, bool trackUse, bool accountedFor) {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return;
    repairHoldingPieces();
    if (itemNum == kItemPiece) {
        // Read once, before the calls below, so both halves of the insertion agree on where the
        // tray stood. At the start, pieces are shifted to make room and the window is settled
        // afterwards; anywhere else the start index moves on by one instead.
        const bool atStart = holderStartIdx == 1;
        if (atStart) shiftHolderPiecesIntoStorage(1, 1);
        presentBonusPiece();
        if (atStart)
            settleTrayWindow(0.03f);
        else
            ++holderStartIdx;
        playNamedSound("PuzzlePieceSFX");
        // With no piece left to deal, the button is hidden twice over: by the flag and by the
        // item's own state.
        if (mosaicPiecesRemaining() == 0) {
            pieceButtonHidden = true;
            if (auto* ic = item6 ? item6->getComponent<ItemController>() : nullptr)
                ic->state = ItemController::kHidden;
        }
    } else if (itemNum == kItemMBulb) {
        useHint();
    } else {
        return;
    }
    // accountedFor drops the report even when trackUse is set. The reported id is the item number
    // plus 201, the same offset the wand's payment uses.
    if (trackUse && !accountedFor) GameModel::analyticsConsumeVC(0, itemNum + 201, 1);
}

// Swaps the piece on c with whatever lies on its home cell and locks the home cell. With "31" on
// (1, 2) and "12" on (3, 1), the two change places, (3, 1) is locked and the result is true. An
// empty home cell gives false, which magicCompleteMosaic uses to space its animations.
bool MosaicController::sendHome(Coord c, float delay, bool glow, bool animated) {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return false;
    mosaic::Slot slot = mosaic::currentSlot(*p);
    const int32_t n = std::max(bSize, 1);
    const std::string piece = GameModel::mosaicPieceNameForXY(c.x, c.y);
    // "00" is an empty cell, so there is no piece to send and neither the board nor the locks
    // change.
    if (piece == "00") return false;
    const Coord h = cellOf(piece);
    // Read before the board string is rewritten; afterwards the home cell would report the piece
    // itself.
    const std::string occupant = GameModel::mosaicPieceNameForXY(h.x, h.y);
    // Sprites are only scheduled here, while the strings below change at once. Until the
    // animations end, the data is ahead of the picture. A sprite that is not found is skipped, and
    // the data still moves.
    if (animated) {
        const engine::Vec3 from = piecePosForXY(c.x, c.y, true);
        const engine::Vec3 home = piecePosForXY(h.x, h.y, false);
        engine::GameObject* pGo = activeChild(piecesRoot, piece);
        engine::GameObject* oGo = occupant == "00" ? nullptr : activeChild(piecesRoot, occupant);
        if (pGo) animatePieceAfterDelay(pGo, delay, from, home, -1, 0, glow);
        if (oGo)
            animatePieceAfterDelay(oGo, delay, piecePosForXY(h.x, h.y, true), piecePosForXY(c.x, c.y, false),
                                   -1, 0, false);
    }
    // An occupant of "00" written here leaves the source cell empty. If the piece already lies at
    // home, both writes put back the same name and only the lock changes.
    slot.brd->replace(mosaic::cellIndex(n, c.x, c.y), 2, occupant);
    slot.brd->replace(mosaic::cellIndex(n, h.x, h.y), 2, piece);
    // The board has two characters per cell and the lock string one, hence the division by two
    // below: board index 10 is lock index 5. A short lock string is filled with '0', free, so that
    // the index exists.
    const size_t cells = static_cast<size_t>(n) * static_cast<size_t>(n);
    if (slot.lck->size() < cells) slot.lck->resize(cells, '0');
    (*slot.lck)[mosaic::cellIndex(n, h.x, h.y) / 2] = '1';
    // Only the flag is set; saving is left to others, so a run of calls does not write the record
    // for each piece.
    prefsChanges = true;
    return occupant != "00";
}

void MosaicController::useHint() {
    const gamemodel::TextList wrong = GameModel::incorrectMosaicPieces();
    if (wrong.empty()) return;
    // The draw is used directly as an index, so it relies on range leaving out its upper bound.
    // The reference stays valid because the list is not changed while it is in use.
    const std::string& pick =
        wrong[static_cast<size_t>(GameModel::rnd.range(0, static_cast<int32_t>(wrong.size())))];
    // An entry names the cell where a wrong piece lies, not the piece; the piece has to be read
    // from the board.
    const Coord c = cellOf(pick);
    // Must be read before sendHome: after the swap, cell c holds the former occupant of the home
    // cell.
    const std::string piece = GameModel::mosaicPieceNameForXY(c.x, c.y);
    if (piece == "00") return;
    const Coord h = cellOf(piece);
    sendHome(c, 0, false, true);
    burstHintPiece(0.5f, piecePosForXY(h.x, h.y, false) + engine::Vec3{0, 0, -2}, false);
    playNamedSound("BulbSFX");
    // A hint counts as a move in a tournament, and the shown count is refreshed at once.
    if (GameModel::inTournament) {
        if (Prefs* p = GameModel::gamePrefs.get()) ++p->tMvs;
        updateNumMoves();
    }
    checkPuzzleAfter(0.2f);
}

void MosaicController::burstHintPiece(float delay, engine::Vec3 at, bool sound) {
    startRoutine(burstHintRoutine(delay, at, sound));
}

// The burst object is looked up after the wait, so it is the one present at that moment. The sound
// does not depend on it and plays even when the burst is not found.
engine::Routine MosaicController::burstHintRoutine(float delay, engine::Vec3 at, bool sound) {
    co_await engine::wait(delay);
    engine::GameObject* self = gameObject();
    engine::GameObject* burst = self ? self->findQuiet("PHintPiece") : nullptr;
    if (burst) {
        burst->transform().localPosition = at;
        if (auto* ps = burst->getComponent<engine::ParticleSystem>()) {
            // Stopped first, so a burst still running from an earlier hint starts over.
            ps->stop(true);
            ps->play();
        }
    }
    if (sound) playSoundOf(mosaicBoard);
}

void MosaicController::externalLockExistingPieces(float delay) {
    startRoutine(lockRoutine(delay));
}

// Locks every free cell that already holds its own piece, with '2' where sendHome and the wand
// write '1'. The record and the slot are fetched after the wait, because the slot in use may have
// changed meanwhile.
engine::Routine MosaicController::lockRoutine(float delay) {
    co_await engine::wait(delay);
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) co_return;
    mosaic::Slot slot = mosaic::currentSlot(*p);
    repairHoldingPieces();
    // The side comes from the slot rather than from bSize, so the walk fits the very string it
    // reads. A side of 4 needs 32 board characters and 16 lock characters.
    const int32_t n = mosaic::slotSide(slot);
    const size_t cells = static_cast<size_t>(n) * static_cast<size_t>(n);
    if (slot.lck->size() < cells) slot.lck->resize(cells, '0');
    bool locked = false;
    for (int32_t y = 1; y <= n; ++y) {
        for (int32_t x = 1; x <= n; ++x) {
            const size_t at = mosaic::cellIndex(n, x, y);
            if (slot.brd->compare(at, 2, mosaic::pieceName(x, y)) != 0 || (*slot.lck)[at / 2] != '0')
                continue;
            (*slot.lck)[at / 2] = '2';
            locked = true;
            if (engine::GameObject* go = activeChild(piecesRoot, mosaic::pieceName(x, y))) {
                engine::AnimationClip clip("Lock");
                // The border jumps to 2 within 0.05 seconds and fades back to 0 by 0.5 seconds, a
                // single flash on each newly locked piece.
                clip.setCurve("", "material._Border", keys({{0, 0}, {0.05f, 2}, {0.5f, 0}}));
                if (auto* anim = go->getComponent<engine::Animation>()) {
                    anim->addClip(std::move(clip), "Lock");
                    anim->play("Lock");
                }
            }
        }
    }
    // When no lock was added, there is neither a save nor a sound.
    if (!locked) co_return;
    GameModel::SavePrefs(true, true);
    playSoundOf(lockSound);
}

// Fills the board strings at once and lets the sprites catch up: wrong pieces first, then the
// tray, then the pieces never issued. Method 1 uses up an owned wand, any other method pays gold.
// The charge is made by magicCompletePay once the accumulated delay has passed.
void MosaicController::magicCompleteMosaic(int32_t method, int32_t cost) {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return;
    // Nothing is completed that cannot be paid for: a wand not owned or gold not held.
    if (method == 1) {
        // The size is tested before the index, so an item list too short to hold the wand counts
        // as owning none.
        if (p->nItems.size() <= static_cast<size_t>(kItemMWand) || p->nItems[kItemMWand] <= 0) return;
    } else if (cost < 0 || GameModel::myGold < cost) {
        showOutOfGoldDialog();
        return;
    }
    UIController* u = ui();
    if (u) {
        u->externalShowBackButton(false);
        if (GameModel::justFinishedLevel && !GameModel::inDemoMode) u->externalShowPlayNextLevelButton(false);
        u->externalShowMosaicSwapButton(false);
    }
    for (engine::GameObject* item : {item4, item6})
        if (auto* ic = item ? item->getComponent<ItemController>() : nullptr)
            ic->state = ItemController::kHidden;
    engine::GameObject* board = mosaicBoard ? mosaicBoard : gameObject();
    playSoundOf(board ? board->findQuiet("MWand") : nullptr);
    repairHoldingPieces();
    mosaic::Slot slot = mosaic::currentSlot(*p);
    // The lower bound of 1 keeps the scale division below away from zero.
    const int32_t n = std::max(bSize, 1);
    const float pieceScale = kPieceWindow / static_cast<float>(n);
    // The running start delay. One piece that displaces another adds 0.2, and five more moves into
    // free cells add 0.07 each, so the check and the payment start after 0.55 seconds.
    float t = 0;
    // Wrong pieces home, one after another.
    for (gamemodel::TextList wrong = GameModel::incorrectMosaicPieces(); !wrong.empty();
         wrong = GameModel::incorrectMosaicPieces()) {
        // The list is built anew on each pass because a swap can also bring the occupant home.
        // Each pass puts at least one piece right, so the loop ends, provided the list names
        // occupied cells only.
        const std::string& pick =
            wrong[static_cast<size_t>(GameModel::rnd.range(0, static_cast<int32_t>(wrong.size())))];
        const bool movedOccupant = sendHome(cellOf(pick), t, true, true);
        t += movedOccupant ? 0.2f : 0.07f;
    }
    // The tray's pieces, in tray order.
    const size_t cells = static_cast<size_t>(n) * static_cast<size_t>(n);
    if (slot.lck->size() < cells) slot.lck->resize(cells, '0');
    // Names are two characters long, so "3142" gives "31" and "42"; a single character left at the
    // end is ignored.
    for (size_t i = 0; i + 1 < slot.hld->size(); i += 2) {
        const std::string name = slot.hld->substr(i, 2);
        const Coord h = cellOf(name);
        // A name outside the board is not placed, and it leaves with the rest when the tray is
        // cleared.
        if (h.x < 1 || h.y < 1 || h.x > n || h.y > n) continue;
        if (engine::GameObject* go = activeChild(holderPieces, name); go && piecesRoot) {
            // The position is taken before the parent changes, and the tray's vertical offset is
            // added so that the piece sets off from where it was seen. The z of -2 is set after
            // the reparenting, in the new parent's frame.
            engine::Vec3 at = go->transform().localPosition;
            if (holderPieces) at.y += holderPieces->transform().localPosition.y;
            go->setParent(piecesRoot);
            at.z = -2;
            go->transform().localPosition = at;
            animatePieceAfterDelay(go, t, at, piecePosForXY(h.x, h.y, false), pieceScale, 0, true);
        }
        const size_t at = mosaic::cellIndex(n, h.x, h.y);
        slot.brd->replace(at, 2, name);
        (*slot.lck)[at / 2] = '1';
        t += 0.07f;
    }
    // Cleared after the walk that reads it. The placed names are on the board by now, so they do
    // not count as missing below.
    slot.hld->clear();
    // The pieces never issued, in random order.
    gamemodel::TextList missing = GameModel::missingMosaicPieces();
    std::shuffle(missing.begin(), missing.end(), GameModel::rnd.engine());
    for (const std::string& name : missing) {
        const Coord h = cellOf(name);
        // The routine takes its own copy of the name, since this list is gone before the delay
        // ends.
        startRoutine(magicCompleteAddPiece(t, name));
        const size_t at = mosaic::cellIndex(n, h.x, h.y);
        slot.brd->replace(at, 2, name);
        (*slot.lck)[at / 2] = '1';
        t += 0.07f;
    }
    prefsChanges = true;
    // Mosaic input stays off from here, because the strings describe a finished picture while
    // pieces are still in flight.
    GameModel::mosInputAllowed = false;
    startRoutine(magicCompletePay(t, method, cost));
    checkPuzzleAfter(t);
}

// A pooled piece appears in the middle at 1.6 times its final size and shrinks into its cell. The
// board string already holds it, so an empty pool costs only the animation.
engine::Routine MosaicController::magicCompleteAddPiece(float delay, std::string piece) {
    co_await engine::wait(delay);
    engine::GameObject* go = GetPooledPiece();
    if (!go || !piecesRoot) co_return;
    const int32_t n = std::max(bSize, 1);
    const float pieceScale = kPieceWindow / static_cast<float>(n);
    go->setActive(true);
    go->setParent(piecesRoot);
    // Position, turn, scale, border and alpha are all set, because a pooled object can still carry
    // the state of its last use.
    go->transform().localPosition = {0, 0, -3};
    go->transform().localRotationZ = 0;
    go->transform().localScale = {1.6f * pieceScale, 1.6f * pieceScale, 1};
    setMosaicPieceCharacteristics(go, piece);
    // activeChild finds sprites by piece name, so the object has to carry the new one.
    go->setName(piece);
    if (auto* sr = go->getComponent<engine::SpriteRenderer>()) {
        sr->material.setFloat("_Border", 0);
        sr->color.a = 1;
    }
    const Coord h = cellOf(piece);
    animatePiece(go, {0, 0, -3}, piecePosForXY(h.x, h.y, false), pieceScale, 0, true);
}

engine::Routine MosaicController::magicCompletePay(float delay, int32_t method, int32_t cost) {
    co_await engine::wait(delay);
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) co_return;
    const size_t wand = static_cast<size_t>(kItemMWand);
    if (method == 1) {
        // Tested again because time has passed since the check in magicCompleteMosaic; the count
        // cannot drop below zero.
        if (p->nItems.size() > wand && p->nItems[wand] > 0) --p->nItems[wand];
        GameModel::analyticsUseItem(kItemMWand);
    } else {
        // The spend names the wand as its item.
        GameCore::consumeVirtualCurrencyImmediate(cost, kItemMWand + 201, kItemMWand);
        UIController* u = ui();
        engine::GameObject* indicator = u ? u->goldIndicator : nullptr;
        if (auto* counter = indicator ? indicator->getComponent<CurrencyController>() : nullptr)
            counter->updateBalance("gp", -1);
        // cItems adds up the gold paid for the wand; uItems below counts its uses under both
        // methods.
        if (p->cItems.size() > wand) p->cItems[wand] += cost;
    }
    if (p->uItems.size() > wand) ++p->uItems[wand];
    GameModel::prefsChanged = true;
    GameModel::SavePrefs(true, true);
}
