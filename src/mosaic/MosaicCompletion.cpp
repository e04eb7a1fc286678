// The board check after every change: the first one opens the board for input and shows the screen's
// buttons; a complete picture pays a coin a piece, books the pieces into the scores and leaderboards,
// celebrates, asks for a rating or reveals a landmark, and prepares the next picture.
#include <cstdio>

#include "content/MosDescDB.h"
#include "flow/GameSetupController.h"
#include "model/GameModel.h"
#include "mosaic/MosaicClips.h"
#include "mosaic/MosaicController.h"
#include "mosaic/MosaicSlot.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Particles.h"
#include "platform/Services.h"
#include "platform/Widgets.h"
#include "puzzle/ItemController.h"
#include "ui/CurrencyController.h"
#include "ui/UIController.h"

namespace {

using mosaic::keys;

// Pads with zeros to at least four characters, so 57 becomes "0057"; a longer number keeps all its
// digits. The same text serves as the description key, the log entry and the analytics value.
std::string fourDigits(int32_t n) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d", n);
    return text;
}

void setItemState(engine::GameObject* item, int32_t state) {
    if (auto* ic = item ? item->getComponent<ItemController>() : nullptr) ic->state = state;
}

}  // namespace

// Once mosaicCompleted is set, both the payout and the first-check branch are skipped, so repeated
// checks of a finished board pay nothing more. The saving, score and replay steps further down
// still run on each call.
void MosaicController::checkPuzzle() {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return;
    checkPuzzleCR.clear();
    GameModel::inMosaicSwap = false;
    const mosaic::Slot slot = mosaic::currentSlot(*p);
    // The side is read again from the slot because a swap can bring in a board of another size,
    // and completePicture works out the payment from bSize.
    bSize = mosaic::slotSide(slot);
    GameModel::mosaicBoardSize = bSize;
    if (!GameModel::mosaicCompleted) {
        if (GameModel::mosaicComplete()) {
            completePicture();
        } else if (firstCheck) {
            if (isLandmarkMosaic) GameModel::lmMosaicShowing = true;
            // This runs before nextOBState and runningOB are read, so the decision on input below
            // works with the state it leaves behind.
            if (UIController* u = ui())
                if (u->theGameController) u->theGameController->externalForceOBCheck();
            const auto next = GameModel::nextOBState;
            const bool stepOpensInput = next == GameModel::OB_MOSAIC || next == GameModel::OB_LOST_MOSAIC ||
                                        next == GameModel::OB_MOSAIC_TOOLS || next == GameModel::OB_LM_MOSAIC;
            if (!stepOpensInput && !GameModel::runningOB) GameModel::mosInputAllowed = true;
            showBackButton(0.1f, true);
            if (GameModel::justFinishedLevel && !GameModel::inDemoMode) showPlayNextLevelButton(0.1f, true);
            showMosaicSwapButton(0.2f);
            // With mMax at 1, no path chosen and no tournament, the items are left in the state
            // they already have.
            if (p->mMax > 1 || p->cMP != -1 || GameModel::inTournament) enableItems();
            firstCheck = false;
        }
    }
    // The flag gathers changes from several methods into one save. completePicture raises it too,
    // so its changes are written in this same call.
    if (prefsChanges) {
        prefsChanges = false;
        GameModel::prefsChanged = true;
        GameModel::SavePrefs(true, true);
    }
    if (GameModel::mosaicCompleted) GameModel::updateCloudGameScores(false);
    // Finishing a replay sets rpImg to 0, so a replay that has just been completed does not enter
    // here.
    if (p->mShow == 1 && p->rpImg != 0 && !GameModel::inTournament) {
        startReplayDeal(0.15f);
        UIController* u = ui();
        GameSetupController* flow = u ? u->theGameController : nullptr;
        if (flow && GameModel::adFire == 1 &&
            (!GameModel::hasNetworkConnection() || flow->interstitialAdIsLoaded())) {
            int32_t filled = 0;
            // The board string holds two characters a cell and "00" is an empty one: "00A100"
            // counts one filled cell out of three. The bound i + 1 skips an odd character at the
            // end.
            for (size_t i = 0; i + 1 < slot.brd->size(); i += 2)
                if (slot.brd->compare(i, 2, "00") != 0) ++filled;
            if (filled >= 10) flow->fireAd();
        }
    }
}

// A routine still waiting is stopped first, so a quick second call restarts the delay instead of
// running two side by side.
void MosaicController::enableItems() {
    if (enableItemsCR.running()) stopRoutine(enableItemsCR);
    enableItemsCR = startRoutine(enableItemsRoutine());
}

engine::Routine MosaicController::enableItemsRoutine() {
    co_await engine::wait(0.35);
    engine::Engine* eng = engine::Engine::current();
    if (eng && !item4) item4 = eng->findQuiet("Item4");
    if (eng && !item6) item6 = eng->findQuiet("Item6");
    setItemState(item4, ItemController::kOffered);
    co_await engine::wait(0.06);
    // No wait follows, so from here on there is nothing left for a caller to stop.
    enableItemsCR.clear();
    const Prefs* p = GameModel::gamePrefs.get();
    const bool replay = p && p->mShow == 1;
    pieceButtonHidden = true;
    // The count is of empty cells not yet matched by pieces in the holder, so item6 is not offered
    // once the held pieces account for every gap.
    if (!GameModel::inTournament && !replay && mosaicPiecesRemaining() > 0) {
        setItemState(item6, ItemController::kOffered);
        pieceButtonHidden = false;
    }
}

// Relies on bSize being current, which checkPuzzle sees to. The finished picture's number and path
// are read before buildNextPuzzle replaces them, so that order must stay.
void MosaicController::completePicture() {
    Prefs* p = GameModel::gamePrefs.get();
    GameScores* scores = GameModel::gameScores.get();
    if (!p) return;
    const int32_t n = bSize;
    const int32_t a = n * n;
    GameModel::mosInputAllowed = false;
    GameModel::mosaicCompleted = true;
    if (scores) {
        scores->local.tmp += a;
        // The local tally rises either way; the second booking goes to diff when signed in and to
        // offline otherwise.
        Scores& pending = GameModel::authenticated ? scores->diff : scores->offline;
        pending.tmp += a;
        // TWF is a whole total and is assigned, while the other two add up. It must follow the
        // raise of local.tmp: with twf 500, tmp 20 and a 6 by 6 board, it becomes 500 + 56 = 556.
        pending.ldb["TWF"] = scores->local.twf + scores->local.tmp;
        pending.ldb["MWF"] += a;
        pending.ldb["DWF"] += a;
    }
    for (const char* id : {"TWF", "MWF", "DWF"}) GameModel::markLeaderboardDirty(id);
    GameModel::awardVC(true, a, 4, true);
    changeFrameInterval(1);
    if (p->sfxOn == 1)
        if (auto* src = completeSound ? completeSound->getComponent<engine::AudioSource>() : nullptr)
            src->play();
    UIController* u = ui();
    if (u) {
        u->externalShowBackButton(false);
        if (GameModel::justFinishedLevel && !GameModel::inDemoMode) u->externalShowPlayNextLevelButton(false);
    }
    setItemState(item4, ItemController::kHidden);
    setItemState(item6, ItemController::kHidden);
    // A routine still waiting would otherwise offer the items again just after they were hidden.
    if (enableItemsCR.running()) stopRoutine(enableItemsCR);
    enableItemsCR.clear();
    tracePuzzle();
    startRoutine(rewardPieces(0.8f, n));
    const std::string size = std::to_string(n) + "x" + std::to_string(n);
    // A side of 6 reads "T6x6" in a tournament, "R6x6" for a replay, "P6x6" on a path and plain
    // "6x6" in the main run.
    std::string sizeText;
    bool paneOrCard = false;
    ratingAsked = false;
    if (GameModel::inTournament) {
        completedImage = p->tmImg;
        sizeText = "T" + size;
        p->tmSlv = 1;
    } else if (p->mShow == 1) {
        // The number is kept before the replay slot is emptied. With rpImg at 0, openBoard later
        // falls back to the main mosaic.
        completedImage = p->rpImg;
        sizeText = "R" + size;
        p->rpImg = 0;
        p->rpBrd.clear();
        p->rpPce.clear();
        p->rpLck.clear();
        p->rpHld.clear();
        p->rpSze = 0;
    } else {
        completedImage = p->mImg;
        sizeText = (p->cMP == -1 ? "" : "P") + size;
        // With sMR set, path pictures always ask for a rating; a main picture asks only when it is
        // the newest one and not the first, so a redrawn old picture does not.
        if (p->sMR && (p->cMP != -1 || (p->mImg == p->mMax && p->mMax > 1))) {
            ratingAsked = true;
            paneOrCard = true;
            GameModel::presentingMosaicRating = true;
            startRoutine(showMosaicRating(2.0f, completedImage, p->cMP));
        } else {
            lastFinished = completedImage;
            lastFinishedPath = p->cMP;
            if (u) paneOrCard = u->postMosaicRatingLandmarkCheck(completedImage, p->cMP, 2.0f);
        }
        buildNextPuzzle(false);
        if (u) u->rePopulateGallery();
    }
    prefsChanges = true;
    // When a pane or card is coming up, the buttons are not brought back from here.
    if (!paneOrCard) {
        showBackButton(2.0f, true);
        if (GameModel::justFinishedLevel && !GameModel::inTournament && !GameModel::inDemoMode)
            showPlayNextLevelButton(2.0f, true);
    }
    engine::Log::info("Mosaic complete " + fourDigits(completedImage) + " " + sizeText + ", " +
                      std::to_string(a) + " gold");
    if (GameModel::analyticsReady)
        engine::Services::analytics().logEvent("mosaic_complete",
                                               {{"image", fourDigits(completedImage)}, {"m_size", sizeText}});
    if (auto* desc = mosaicDesc ? mosaicDesc->getComponent<engine::Text>() : nullptr) {
        desc->text =
            GameModel::theMosDescDB ? GameModel::theMosDescDB->description(fourDigits(completedImage)) : "";
        const int32_t skin = GameModel::lastSkin;
        // buildNextPuzzle may already have raised mMax, so the test can see the progress after
        // this picture, not before it.
        const bool dark = p->mMax < 3 && (skin == 3 || skin == 907 || skin == 908 || skin == 909);
        desc->color = dark ? engine::Color{0, 0, 0, 1} : engine::Color{1, 1, 1, 1};
    }
}

// Starts the two emitters from diagonally opposite corners of the board and sets the frame clock
// back to zero.
void MosaicController::tracePuzzle() {
    if (framePE1) framePE1->transform().localPosition = {-kBoardWidth / 2, kBoardWidth / 2, 3};
    if (framePE2) framePE2->transform().localPosition = {kBoardWidth / 2, -kBoardWidth / 2, 3};
    for (engine::GameObject* go : {framePE1, framePE2})
        if (auto* ps = go ? go->getComponent<engine::ParticleSystem>() : nullptr) ps->play();
    frameTime = 0;
}

// After the one delay, all pulses and coins are set up in a single pass; the ripple comes from the
// start time worked out for each cell, not from waiting inside the loops.
engine::Routine MosaicController::rewardPieces(float delay, int32_t size) {
    co_await engine::wait(delay);
    goldCount = 0;
    const float n = static_cast<float>(std::max(size, 1));
    const float b = kPieceWindow / n;
    for (int32_t c = 1; c <= size; ++c) {
        for (int32_t r = 1; r <= size; ++r) {
            // The start grows along the diagonal, with a random part of up to about 0.15 s. On a
            // side of 6, cell (1, 1) starts at 0 and cell (4, 4) at (3/6 + 3/6) / 3 = 0.33, before
            // the random part.
            const float t0 = ((static_cast<float>(c) - 1) / n + (static_cast<float>(r) - 1) / n) / 3 +
                             static_cast<float>(GameModel::rnd.range(0, 15)) / 100;
            if (engine::GameObject* piece = activeChild(piecesRoot, GameModel::mosaicPieceNameForXY(c, r))) {
                engine::AnimationClip clip("PiecePulse");
                // The pulse starts and ends at the piece's resting scale b, dipping to 86% and
                // overshooting to 114%, so the piece keeps its size afterwards.
                const engine::AnimationCurve s =
                    keys({{t0, b}, {t0 + 0.25f, 0.86f * b}, {t0 + 0.333f, 1.14f * b}, {t0 + 0.45f, b}});
                clip.setCurve("", "localScale.x", s);
                clip.setCurve("", "localScale.y", s);
                clip.setCurve("", "localScale.z", keys({{t0, 1}, {t0 + 0.45f, 1}}));
                if (auto* anim = piece->getComponent<engine::Animation>()) {
                    anim->addClip(std::move(clip), "PiecePulse");
                    anim->play("PiecePulse");
                }
            }
            // Stands outside the piece test on purpose of the count: each cell sends a coin even
            // if its piece is not found, and rewardGold needs all size * size of them to recognise
            // the last one. The coin leaves just after the pulse peaks.
            startRoutine(rewardGold(t0 + 0.35f, piecePosForXY(c, r, true), size));
        }
    }
}

// The balance is read ahead of the wait, and only the final coin hands it on.
engine::Routine MosaicController::rewardGold(float delay, engine::Vec3 at, int32_t size) {
    const int32_t balance = GameModel::myGold;
    co_await engine::wait(delay);
    ++goldCount;
    UIController* u = ui();
    engine::GameObject* indicator = u ? u->goldIndicator : nullptr;
    auto* counter = indicator ? indicator->getComponent<CurrencyController>() : nullptr;
    if (!counter) co_return;
    engine::Vec3 world = at;
    // Turns the board position into a world position, using the x scale for both axes and leaving
    // z alone. An object at (1, 2) with scale 2 maps (0.5, -1) to (2, 0).
    if (const engine::GameObject* self = gameObject()) {
        const float s = self->worldScale().x;
        world = {self->worldPosition().x + at.x * s, self->worldPosition().y + at.y * s, at.z};
    }
    // The last coin is found by counting arrivals, since the random start times mean that the last
    // cell in the loop need not be the last to land. On a side of 6, coins 1 to 35 go here and the
    // 36th settles the balance.
    if (goldCount < size * size) {
        counter->rewardAnimation(1, world.x, world.y, world.z, true, 35 - 3 * size, -1);
    } else {
        counter->updateBalance("gp", -99);
        counter->rewardAnimation(1, world.x, world.y, world.z, false, 35 - 3 * size, balance);
    }
}

// Both numbers are passed by value because the prefs already describe the next picture when the
// delay ends.
engine::Routine MosaicController::showMosaicRating(float delay, int32_t mosIdx, int32_t pathIdx) {
    co_await engine::wait(delay);
    if (UIController* u = ui()) u->externalShowMosaicRating(mosIdx, pathIdx);
}
