// Handing out mosaic pieces: the pieces a solved board earns fly in from the progress bar, edge pieces
// first; the replay board's pieces are dealt into the tray one by one; the extra-piece tool adds one.
#include "mosaic/MosaicIssue.h"

#include <algorithm>
#include <cstdio>

#include "model/GameModel.h"
#include "mosaic/MosaicClips.h"
#include "mosaic/MosaicController.h"
#include "mosaic/MosaicSlot.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/InputSystem.h"
#include "platform/Particles.h"
#include "platform/Services.h"
#include "ui/UIController.h"

namespace mosaic {

// Limits one handout and avoids small leftovers. Normally 3 go out, but the last 4 or 5 go
// together: 7 remaining gives 3, then 4. With mMax at 2 it is 2 at a time, or all of the last 3. A
// tournament or the first picture gives 1. The result never exceeds what remains.
int32_t piecesToIssue(int32_t remaining, bool tournament, bool firstPicture, int32_t mMax) {
    if (remaining <= 0) return 0;
    int32_t cap = 3;
    if (tournament || firstPicture)
        cap = 1;
    else if (mMax == 2)
        cap = remaining == 3 ? 3 : 2;
    else if (remaining == 4 || remaining == 5)
        cap = remaining;
    return std::min(cap, remaining);
}

// Returns an index into candidates, or -1 when there are none. Inner pieces are drawn again until
// tries of them have come up, then the last is accepted, so edges are favoured but not guaranteed.
// With tries at 2, one inner piece is rejected and a second one taken.
int32_t edgeFirstDraw(const std::vector<std::string>& candidates, int32_t side, int32_t tries,
                      const PickFn& pick) {
    if (candidates.empty()) return -1;
    const int32_t n = static_cast<int32_t>(candidates.size());
    int32_t inner = 0;
    while (true) {
        // Keeps a supplied picker that returns a number out of range from indexing past the list.
        const int32_t at = std::clamp(pick(n), 0, n - 1);
        const std::string& name = candidates[static_cast<size_t>(at)];
        // The name's two hex digits are the piece's home column and row. A name that is too short
        // yields 0 and counts as an inner piece.
        const int32_t x = name.size() >= 2 ? GameModel::hexToNum(name[0]) : 0;
        const int32_t y = name.size() >= 2 ? GameModel::hexToNum(name[1]) : 0;
        if (x == 1 || y == 1 || x == side || y == side) return at;
        if (++inner >= tries) return at;
    }
}

// Pieces are spread in mirrored pairs: -2.5 and 2.5 for two, -3, 0 and 3 for three. A fourth piece
// sits in the middle when it is the last, but at 1.5 when a fifth mirrors it at -1.5. Any index
// above 4 shares the fifth piece's path.
Flight flightFor(int32_t m, int32_t i) {
    if (m <= 1) return {0, 6, 4};
    if (m == 2) return {i == 0 ? -2.5f : 2.5f, 6, 4};
    switch (i) {
        case 0:
            return {-3, 4.5f, 2.5f};
        case 1:
            return {0, 6, 4};
        case 2:
            return {3, 4.5f, 2.5f};
        case 3:
            return m == 4 ? Flight{0, 3, 1} : Flight{1.5f, 1.5f, -0.5f};
        default:
            return {-1.5f, 1.5f, -0.5f};
    }
}

// More pieces in the air are shown smaller, with three or more sharing one size.
float flightScale(int32_t m) {
    return m <= 1 ? 0.68f : m == 2 ? 0.52f : 0.42f;
}

}  // namespace mosaic

namespace {

using mosaic::keys;
using mosaic::playOn;

// A piece taken from the pool, made up as `name` and reset: no tilt, no border, fully shown.
void resetPiece(engine::GameObject* go, engine::GameObject* parent) {
    go->setActive(true);
    go->setParent(parent);
    go->transform().localPosition = {0, 0, 0};
    go->transform().localRotationZ = 0;
    // Zero size keeps a reused piece from showing at its old scale before its clip starts.
    go->transform().localScale = {0, 0, 1};
    if (auto* sr = go->getComponent<engine::SpriteRenderer>()) {
        sr->material.setFloat("_Border", 0);
        sr->color.a = 1;
    }
}

}  // namespace

// Prepares the save for the current picture and starts the routine that issues and flies the
// pieces. A tournament takes its picture from tmImg and leaves the regular mosaic's strings alone.
void MosaicController::presentNewPiece() {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return;
    if (p->mShow == 1 && p->rpImg == 0 && !GameModel::inTournament) p->mShow = 0;
    if (GameModel::inTournament) {
        mosaicIdx = p->tmImg;
    } else {
        if (p->mImg <= 0) {
            // Four empty cells of two characters each, which makes a board of side 2.
            p->mbrd = "00000000";
            p->mImg = 1;
            p->mpce = "06811860";
            p->mlck = "0000";
            prefsChanges = true;
        }
        mosaicIdx = p->mImg;
        // The two strings must have equal length; if they differ, the puzzle is cut anew before
        // any piece is issued.
        if (p->mbrd.size() != p->mpce.size()) {
            jigsawCutPuzzle(false);
            prefsChanges = true;
        }
    }
    GameModel::mosaicCompleted = false;
    presentedBoard_ = true;
    // A routine still running from an earlier call would issue a second batch, so it is stopped
    // first.
    if (presentCR.running()) stopRoutine(presentCR);
    presentCR = startRoutine(presentNewPieceAfterDelay(0));
    // The way on from the new pieces: back to the main screen, or straight to the next level after a
    // finished one, so the screen can be left even while the pieces are still flying.
    if (UIController* u = ui()) {
        u->externalShowBackButton(true);
        if (GameModel::justFinishedLevel) u->externalShowPlayNextLevelButton(true);
    }
}

// Issues the pieces one at a time, starts a staggered flight for each, saves, waits for the
// flights and then asks for the puzzle. pieceList keeps the flying objects and their destinations.
engine::Routine MosaicController::presentNewPieceAfterDelay(float delay) {
    co_await engine::wait(delay);
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) co_return;
    changeFrameInterval(1);
    findSceneObjects();
    fillPool();
    if (piecesRoot) {
        piecesRoot->transform().localScale = {1, 1, 1};
        piecesRoot->transform().localPosition = {0, 0, 0};
    }
    engine::GameObject* board = mosaicBoard ? mosaicBoard : gameObject();
    if (engine::GameObject* drop = board ? board->findQuiet("DropBoard") : nullptr)
        drop->transform().localScale = {0, 0, 1};
    const int32_t remaining = mosaicPiecesRemaining();
    // The same condition makes issuePiece put the piece straight on the board instead of in the
    // tray.
    const bool firstPicture = p->cMP == -1 && p->mMax < 2;
    const int32_t m = mosaic::piecesToIssue(remaining, GameModel::inTournament, firstPicture, p->mMax);
    // Must be empty before the loop, as issuePiece leaves out the pieces named in it.
    pieceList.clear();
    // The total wait is this base plus 0.2 for each issued piece: two pieces without the
    // celebration give 1.0, while the second flight ends at 0.7.
    float d = p->celebOn ? 1.3f : 0.6f;
    const float bar = progressBarHeight();
    engine::GameObject* flyParent = gameObject();
    for (int32_t i = 0; i < m; ++i) {
        const float t0 = 0.2f * static_cast<float>(i);
        const std::string code = issuePiece(i + 1);
        if (code.empty()) continue;
        GameModel::lostMosaicPiece = false;
        engine::GameObject* go = GetPooledPiece();
        d += 0.2f;
        // The piece is already in the save by now, so without a pooled object it only misses its
        // flight.
        if (!go) continue;
        piecesInFlight = true;
        // The flights cross the board's frame before it pops in, so they fly under the controller,
        // whose frame the board's is.
        resetPiece(go, flyParent ? flyParent : piecesRoot);
        setMosaicPieceCharacteristics(go, code.substr(0, 2));
        go->setName(code.substr(0, 2));
        const mosaic::Flight f = mosaic::flightFor(m, i);
        const float s = mosaic::flightScale(m);
        engine::AnimationClip clip("PieceIssue");
        clip.setCurve("", "localScale.x", keys({{t0, 0.08f}, {t0 + 0.5f, s}}));
        clip.setCurve("", "localScale.y", keys({{t0, 0.08f}, {t0 + 0.5f, s}}));
        clip.setCurve("", "localScale.z", keys({{t0, 1}, {t0 + 0.5f, 1}}));
        clip.setCurve("", "localPosition.x", keys({{t0, 0}, {t0 + 0.5f, f.x}}));
        // Rises from the bar to its peak halfway through, then settles at its resting height.
        clip.setCurve("", "localPosition.y",
                      keys({{t0, bar}, {t0 + 0.25f, bar + f.up}, {t0 + 0.5f, bar + f.y}}));
        clip.setCurve("", "localPosition.z", keys({{t0, 0}, {t0 + 0.5f, 0}}));
        playOn(go, std::move(clip));
        // Fires just after landing: with the celebration on, the first piece has d = 1.5 and
        // bursts at 0.6, having landed at 0.5.
        if (p->celebOn) burstNewPiece(d - 0.9f, i, {f.x, bar + f.y, 5}, m, true);
        Coord to;
        // A code is the piece's name followed by its destination. "23-4" is piece 23 for tray
        // place 4, stored as -4 in both coordinates, and "2341" is piece 23 for column 4, row 1.
        if (code.size() >= 4 && code[2] == '-') {
            const int32_t k = std::atoi(code.c_str() + 3);
            to = {-k, -k};
        } else if (code.size() >= 4) {
            to = {GameModel::hexToNum(code[2]), GameModel::hexToNum(code[3])};
        }
        pieceList.push_back({go, to});
    }
    lastIssued = static_cast<int32_t>(pieceList.size());
    lastShowDelay = pieceList.empty() ? 0.1f : d;
    // Saved before the flights: a player leaving while they fly keeps the new pieces.
    if (prefsChanges) {
        prefsChanges = false;
        GameModel::SavePrefs(true, true);
    }
    // No piece took off, either because none could be issued or because the pool had no object to
    // show.
    if (pieceList.empty()) {
        GameModel::lostMosaicPiece = true;
        if (GameModel::analyticsReady) {
            char image[8];
            std::snprintf(image, sizeof image, "%04d", p->mImg);
            engine::Services::analytics().logEvent("mosaic_lost_piece", {{"image", image}});
        }
    }
    co_await engine::wait(lastShowDelay);
    presentCR.clear();
    showPuzzleWhenReady();
}

// Gives the bar's height in the controller's own units, as the flights are animated in its local
// frame. Without a bar or controller object the flights start from 0.
float MosaicController::progressBarHeight() const {
    engine::Engine* eng = engine::Engine::current();
    engine::GameObject* bar = eng ? eng->findGlobal("ProgressBarComp") : nullptr;
    const engine::GameObject* self = gameObject();
    if (!bar || !self) return 0;
    engine::Vec3 world = bar->worldPosition();
    // An interface object counts where it shows on screen.
    engine::Camera* cam = engine::Camera::main();
    if (const auto screen = engine::InputSystem::screenPointOf(*bar); screen && cam)
        world = cam->screenToWorld({screen->x, screen->y, 0});
    const float scale = self->transform().localScale.y != 0 ? self->worldScale().y : 1;
    // A bar 3 world units above the controller at a scale of 0.5 comes out as 6.
    return (world.y - self->worldPosition().y) / scale;
}

// Draws an unissued piece, writes it into the current save slot and returns its code, or an empty
// string when nothing can be issued. It shows nothing; the caller has to animate the piece and
// save.
std::string MosaicController::issuePiece(int32_t pieceIdx) {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return {};
    // Input stays off when this returns, even with an empty result, so turning it on again is left
    // to the code that presents the piece.
    GameModel::mosInputAllowed = false;
    // Comes before the slot is read, so the draw works from the repaired tray.
    repairHoldingPieces();
    mosaic::Slot slot = mosaic::currentSlot(*p);
    const int32_t n = mosaic::slotSide(slot);
    bSize = n;
    GameModel::mosaicBoardSize = n;
    std::vector<std::string> candidates = mosaic::unissuedPieces(n, *slot.brd, *slot.hld);
    std::erase_if(candidates, [this](const std::string& name) {
        return std::any_of(pieceList.begin(), pieceList.end(), [&](const IssuedMosaicPiece& issued) {
            return issued.piece && issued.piece->name() == name;
        });
    });
    std::vector<Coord> empty;
    for (int32_t y = 1; y <= n; ++y)
        for (int32_t x = 1; x <= n; ++x) {
            const size_t at = mosaic::cellIndex(n, x, y);
            if (at + 2 <= slot.brd->size() && slot.brd->compare(at, 2, "00") == 0) empty.push_back({x, y});
        }
    // One picker serves both the piece and the cell draw, so setting pieceDraw controls the whole
    // outcome.
    const mosaic::PickFn pick =
        pieceDraw ? pieceDraw : [](int32_t count) { return GameModel::rnd.range(0, count); };
    const int32_t tries = slot.kind == mosaic::SlotKind::Replay ? 3 : 2;
    const int32_t at = mosaic::edgeFirstDraw(candidates, n, tries, pick);
    if (at < 0) return {};
    const std::string name = candidates[static_cast<size_t>(at)];
    std::string code;
    if (slot.kind == mosaic::SlotKind::Tournament) {
        // New tournament pieces go to the front of the tray, moving the others back one place.
        code = name + "-1";
        slot.hld->insert(0, name);
    } else if (slot.kind == mosaic::SlotKind::Replay) {
        // The place is worked out before the name is appended: with two pieces in the tray the new
        // one is third.
        code = name + "-" + std::to_string(slot.hld->size() / 2 + 1);
        *slot.hld += name;
    } else {
        if (empty.empty()) return {};
        const Coord home{GameModel::hexToNum(name[0]), GameModel::hexToNum(name[1])};
        Coord cell;
        // Tries to avoid the piece's own home cell. The limit of ten ends the loop when home is
        // the only empty cell left, and the piece is then allowed there.
        for (int32_t draw = 0; draw < 10; ++draw) {
            cell = empty[static_cast<size_t>(pick(static_cast<int32_t>(empty.size())))];
            if (!(cell == home)) break;
        }
        if (p->cMP != -1 || p->mMax >= 2) {
            const int32_t k = std::clamp(pieceIdx, 1, static_cast<int32_t>(slot.hld->size() / 2) + 1);
            code = name + "-" + std::to_string(pieceIdx);
            slot.hld->insert(static_cast<size_t>(k - 1) * 2, name);
        } else {
            // The first mosaic has no tray: the piece goes straight onto the board.
            code = name + mosaic::pieceName(cell.x, cell.y);
            slot.brd->replace(mosaic::cellIndex(n, cell.x, cell.y), 2, name);
        }
    }
    prefsChanges = true;
    return code;
}

void MosaicController::startReplayDeal(float delay) {
    // One deal runs at a time, so a second request during a deal is dropped.
    if (replayDealCR.running()) return;
    replayDealCR = startRoutine(presentReplayPieceAfterDelay(delay));
}

// Issues and deals a piece per round until issuePiece has none left, and then gives the input back
// to the player.
engine::Routine MosaicController::presentReplayPieceAfterDelay(float delay) {
    float wait = delay;
    while (true) {
        co_await engine::wait(wait);
        Prefs* p = GameModel::gamePrefs.get();
        if (!p || GameModel::inMosaicSwap) break;
        const std::string code = issuePiece(1);
        if (code.empty()) {
            GameModel::mosInputAllowed = true;
            break;
        }
        const int32_t k = code.size() > 3 ? std::atoi(code.c_str() + 3) : 1;
        const bool inside = dealTrayPiece(code.substr(0, 2), k);
        // Pieces landing in visible slots are paced so they can be seen arriving; those bound for
        // the pile follow almost at once.
        wait = inside ? 0.09f : 0.01f;
    }
    replayDealCR.clear();
}

// Shows an issued piece at tray place k and tells whether that place is in the visible window. The
// answer is the same when no object could be had, so the deal keeps its pace.
bool MosaicController::dealTrayPiece(const std::string& name, int32_t k) {
    const bool inside = k >= holderStartIdx && k <= holderStartIdx + kTraySlots - 1;
    engine::GameObject* go = GetPooledPiece();
    if (!go || !holderPieces) return inside;
    resetPiece(go, holderPieces);
    setMosaicPieceCharacteristics(go, name);
    go->setName(name);
    engine::Vec3 pos = holderPiecePosForIdx(k, false, 0);
    engine::AnimationClip clip("PieceDeal");
    if (!inside) {
        pos.x += static_cast<float>(GameModel::rnd.range(0, 120)) / 10000 - 0.06f;
        pos.y += static_cast<float>(GameModel::rnd.range(0, 120)) / 10000 - 0.06f;
        go->transform().localRotationZ = static_cast<float>(GameModel::rnd.range(0, 200)) / 10 - 10;
        // A piece outside the window lies on the pile at full tray size from the start, with no
        // growth.
        const engine::AnimationCurve s = keys({{0, kTrayScale}, {0.2f, kTrayScale}, {0.333f, kTrayScale}});
        clip.setCurve("", "localScale.x", s);
        clip.setCurve("", "localScale.y", s);
    } else {
        // A piece in the window grows from nothing to tray size within a third of a second.
        const engine::AnimationCurve s = keys({{0, 0}, {0.2f, 0.18f}, {0.333f, kTrayScale}});
        clip.setCurve("", "localScale.x", s);
        clip.setCurve("", "localScale.y", s);
    }
    clip.setCurve("", "localScale.z", keys({{0, 1}, {0.333f, 1}}));
    clip.setCurve("", "material._Border", keys({{0, 0}, {0.333f, 1}}));
    go->transform().localPosition = pos;
    // Matches the first key of the clip, so the piece does not flash at another size before it
    // plays.
    go->transform().localScale = {inside ? 0.0f : kTrayScale, inside ? 0.0f : kTrayScale, 1};
    playOn(go, std::move(clip));
    return inside;
}

void MosaicController::presentBonusPiece() {
    if (!GameModel::inMosaicSwap) {
        const std::string code = issuePiece(1);
        if (!code.empty()) {
            dealTrayPiece(code.substr(0, 2), 1);
            // The save on the next line covers the change issuePiece flagged.
            prefsChanges = false;
            GameModel::SavePrefs(true, true);
        }
    }
    // Needed on each path, since issuePiece turns the input off even when it finds no piece.
    GameModel::mosInputAllowed = true;
}

void MosaicController::burstNewPiece(float delay, int32_t idx, engine::Vec3 position, int32_t numPieces,
                                     bool sound) {
    startRoutine(burstRoutine(delay, idx, position, numPieces, sound));
}

engine::Routine MosaicController::burstRoutine(float delay, int32_t idx, engine::Vec3 position,
                                               int32_t numPieces, bool sound) {
    co_await engine::wait(delay);
    // Counted before the lookup, so a burst without a particle object is included.
    ++burstsFired;
    engine::GameObject* self = gameObject();
    engine::GameObject* burst = self ? self->findQuiet("PGenPiece" + std::to_string(idx)) : nullptr;
    if (!burst) co_return;
    burst->transform().localPosition = position;
    const float s = numPieces <= 1 ? 1.0f : numPieces == 2 ? 0.76f : 0.62f;
    burst->transform().localScale = {s, s, s};
    if (auto* ps = burst->getComponent<engine::ParticleSystem>()) {
        // Stopping first lets a burst still playing from an earlier piece start over.
        ps->stop(true);
        ps->play();
    }
    const Prefs* p = GameModel::gamePrefs.get();
    auto* src = piecesRoot ? piecesRoot->getComponent<engine::AudioSource>() : nullptr;
    if (!p || p->sfxOn != 1 || !sound || !src) co_return;
    static const float kPitch[5] = {1, 1.06f, 1.122f, 1.189f, 1.26f};
    // Each further piece sounds higher by a factor of about 1.06. An index outside the table keeps
    // the pitch the source already has.
    if (idx >= 0 && idx < 5) src->setPitch(kPitch[idx]);
    src->play();
}

// Stops the routine held in fastAnimationCR before setting the interval, so that it cannot act
// after this call.
void MosaicController::changeFrameInterval(int32_t fi) {
    if (fastAnimationCR.running()) stopRoutine(fastAnimationCR);
    fastAnimationCR.clear();
    if (UIController* u = ui()) u->changeFrameInterval(fi);
}
