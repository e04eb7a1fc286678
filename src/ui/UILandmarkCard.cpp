// The landmark update card: one card per landmark step, the discovery after a completed picture and
// the landmark pictures arriving for the card and the chest's landmark card.
#include <cstdlib>

#include "content/LandmarksDB.h"
#include "content/SkinsDB.h"
#include "model/GameModel.h"
#include "platform/Audio.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Particles.h"
#include "platform/Services.h"
#include "progression/LandmarkController.h"
#include "ui/UIController.h"
#include "ui/UIGradient.h"
#include "ui/UIStateMachineSupport.h"

namespace {
// All four delays count from the showLandmarksUpdate call. The burst sound starts 0.05 s ahead of
// the burst, and the card can be dismissed only after the reward coins have set off.
constexpr float kRewardDelay = 1.75f;
constexpr float kBurstSoundDelay = 1.2f;
constexpr float kBurstDelay = 1.25f;
constexpr float kDismissDelay = 2.0f;
// The number passed with a landmarkSprite request says who wants the picture; updateLandmarkSprite
// sorts arrivals by it. The chest card passes 3 as a plain literal, so a change here must be made
// there as well.
constexpr int32_t kCardCallback = 2;
constexpr int32_t kChestCallback = 3;

std::string titleText(int32_t code) {
    switch (code) {
        case 1:
            return "Landmark Discovered!";
        case 2:
            return "Landmark Stage Built!";
        case 3:
            return "Landmark Complete!";
        case 4:
            return "Landmark Unveiled!";
        case 5:
            return "Landmark Upgraded!";
        default:
            return "";
    }
}

std::string statusText(int32_t code, int32_t number) {
    const std::string n = std::to_string(number);
    switch (code) {
        case 1:
            return n + " Levels to Next Stage";
        case 2:
            return n + " Levels to Completion";
        case 3:
            return n + " Coins to Unveil";
        case 4:
            return n + " Coins to Level 2";
        case 5:
            return n + " Coins to Level 3";
        case 6:
            return "No Further Upgrades";
        default:
            return "";
    }
}

// The explicit base 10 makes "08" read as 8, not as a broken octal number. Text without leading
// digits gives 0. substr throws when from lies past the end, so callers must check the length
// first.
int32_t field(const std::string& code, size_t from, size_t count) {
    return static_cast<int32_t>(std::strtol(code.substr(from, count).c_str(), nullptr, 10));
}

void showPicture(engine::GameObject* go, std::shared_ptr<const engine::Sprite> picture) {
    if (!go) return;
    if (auto* img = go->getComponent<engine::Image>()) {
        img->sprite.clear();
        img->spriteAsset = std::move(picture);
    }
}
}  // namespace

// The 19 characters hold id (2), stage before (2), stage after (2), title (2), status (2), number
// (5) and coins (4). "0300010101000120000" is landmark 3 going from stage 0 to 1, "Landmark
// Discovered!", "12 Levels to Next Stage" and no coins.
void UIController::showLandmarksUpdate(const std::string& code, int32_t fromIdx) {
    engine::Log::info("Show Landmark Update from " + std::to_string(fromIdx));
    // A code of another length is dropped before any state changes, so a card already showing
    // keeps its serial and its dismiss timer.
    if (code.size() != 19) return;
    allowLUCDismiss = false;
    // Each show gets a new serial. The sound, burst and dismiss routines started below carry it
    // and do nothing once a later show has raised it.
    ++lucShowSerial;
    engine::GameObject* card = landmarkUpdateCard;
    if (GameModel::theSkinsDB)
        if (engine::GameObject* frame = uisupport::childAt(card, "Frame"))
            if (auto* g = frame->getComponent<UIGradient>()) {
                g->m_color1 = GameModel::theSkinsDB->elementColor(GameModel::lastSkin, "wnbg", 1);
                g->m_color2 = GameModel::theSkinsDB->elementColor(GameModel::lastSkin, "wnbg", 2);
            }
    const std::string idText = code.substr(0, 2), beforeText = code.substr(2, 2),
                      afterText = code.substr(4, 2);
    const int32_t id = field(code, 0, 2);
    const int32_t title = field(code, 6, 2), status = field(code, 8, 2);
    const int32_t number = field(code, 10, 5), coins = field(code, 15, 4);
    const auto db = GameModel::theLandmarksDB;
    uisupport::setTextAt(card, "NameLabel", db ? db->landmarkName(id) : "Unknown");
    // Set before the picture is requested, because updateLandmarkSprite accepts an arriving
    // picture only when it matches this number. Landmark 3 at stage 1 gives 301.
    lucIconImg = id * 100 + field(code, 2, 2);
    showPicture(uisupport::childAt(card, "Icon"), GameModel::landmarkSprite(lucIconImg, kCardCallback));
    // The picture for the burst is requested now and the result dropped, which gives it the 1.25 s
    // before the reveal to load. Callback 0 keeps its arrival from touching the card.
    GameModel::landmarkSprite(id * 100 + field(code, 4, 2), 0);
    uisupport::setTextAt(card, "TitleLabel", titleText(title));
    uisupport::setTextAt(card, "StatusLabel", statusText(status, number));
    // Both objects are set on every show, so a card without coins also hides what an earlier one
    // left visible.
    uisupport::setActiveAt(card, "Reward", coins != 0);
    uisupport::setActiveAt(card, "Coin", coins != 0);
    if (coins != 0) {
        uisupport::setTextAt(card, "Reward", "+" + std::to_string(coins));
        if (const auto& atlas = GameModel::skinMainAtlas)
            if (engine::Image* coin = uisupport::imageAt(card, "Coin")) {
                coin->sprite = "GoldCoin";
                coin->spriteAsset = atlas->sprite("GoldCoin");
            }
        landmarkUpdateGiveRewardAfterDelay(kRewardDelay, coins);
    }
    // With equal stages there is nothing to reveal: no sound, no burst, and the first picture
    // stays.
    if (beforeText != afterText) {
        Prefs* p = GameModel::gamePrefs.get();
        if (p && p->sfxOn == 1) playLandmarkBurstSFXAfterDelay(kBurstSoundDelay);
        landmarkUpdateBurstLandmarkAfterDelay(kBurstDelay, idText, afterText);
    }
    allowLandmarkUpdateCardDismissAfterDelay(kDismissDelay);
    lucDissmissCallback = fromIdx;
    moveToUIState(UI_IN_LANDMARK_UPDATE, OP_PUSH, true);
}

void UIController::landmarkUpdateGiveRewardAfterDelay(float delay, int32_t reward) {
    // The coins were credited with the step: they fly to the balance of now, even after a dismissal.
    externalShowGoldRewardAfterDelay(uisupport::childAt(landmarkUpdateCard, "Coin"), reward, delay);
}

// The serial is read here, when the routine starts, and not after its wait; otherwise the
// comparison would always match.
void UIController::playLandmarkBurstSFXAfterDelay(float delay) {
    startRoutine(landmarkBurstSoundAfter(delay, lucShowSerial));
}

engine::Routine UIController::landmarkBurstSoundAfter(float delay, uint64_t show) {
    co_await engine::wait(delay);
    if (show != lucShowSerial) co_return;
    if (engine::GameObject* icon = uisupport::childAt(landmarkUpdateCard, "Icon"))
        if (auto* source = icon->getComponent<engine::AudioSource>()) source->play();
}

// Both arguments are two-digit texts cut from the code: "03" and "01" become picture 301.
void UIController::landmarkUpdateBurstLandmarkAfterDelay(float delay, const std::string& lmID,
                                                         const std::string& lmIdx) {
    startRoutine(
        landmarkBurstAfter(delay, std::atoi(lmID.c_str()) * 100 + std::atoi(lmIdx.c_str()), lucShowSerial));
}

engine::Routine UIController::landmarkBurstAfter(float delay, int32_t img, uint64_t show) {
    co_await engine::wait(delay);
    // A later card has taken the place of the one this burst was for.
    if (show != lucShowSerial) co_return;
    // Switching the expected number first means a "before" picture still loading no longer matches
    // in updateLandmarkSprite and cannot cover the revealed one.
    lucIconImg = img;
    showPicture(uisupport::childAt(landmarkUpdateCard, "Icon"),
                GameModel::landmarkSprite(img, kCardCallback));
    if (engine::GameObject* reveal = uisupport::childAt(landmarkUpdateCard, "RevealPS"))
        if (auto* ps = reveal->getComponent<engine::ParticleSystem>()) {
            ps->clear();
            ps->play();
        }
}

void UIController::allowLandmarkUpdateCardDismissAfterDelay(float delay) {
    startRoutine(allowLUCDismissAfter(delay, lucShowSerial));
}

// Without the serial check, the timer of an earlier card would unlock a later one before its own
// two seconds were up.
engine::Routine UIController::allowLUCDismissAfter(float delay, uint64_t show) {
    co_await engine::wait(delay);
    if (show == lucShowSerial) allowLUCDismiss = true;
}

// Receives a loaded picture with the callback number of its request. The picture is fetched again
// with callback 0, and arrivals carrying a number other than 2 or 3 change nothing.
void UIController::updateLandmarkSprite(int32_t img, int32_t callback) {
    // Only the picture a card shows now goes on it: a "before" picture that lands after the reveal,
    // or a late one of an earlier card, is left in the cache.
    if (callback == kCardCallback) {
        if (img == lucIconImg)
            showPicture(uisupport::childAt(landmarkUpdateCard, "Icon"), GameModel::landmarkSprite(img, 0));
    } else if (callback == kChestCallback) {
        // "Landmark" is the name presentReward gives the chest's landmark card. The number check
        // also rejects the old stage's picture after an upgrade has changed rewardIconImg.
        if (currentRGO && currentRGO->name() == "Landmark" && img == rewardIconImg)
            showPicture(currentRGO->findQuiet("Root/Icon"), GameModel::landmarkSprite(img, 0));
    }
}

void UIController::revealNewLandmark(float delay, const std::string& code) {
    startRoutine(revealNewLandmarkAfter(delay, code));
}

// The code is taken by value: the coroutine needs its own copy, since the caller's string may be a
// temporary that is gone when the wait ends.
engine::Routine UIController::revealNewLandmarkAfter(float delay, std::string code) {
    co_await engine::wait(delay);
    showLandmarksUpdate(code, GameModel::justFinishedLevel ? 3 : 2);
}

// Discovers at most one landmark per call, the lowest id still at state 0 whose mosaic number is
// not above mosIdx, and returns true if it did. If two qualify, the second waits for a later call.
bool UIController::postMosaicRatingLandmarkCheck(int32_t mosIdx, int32_t pathIdx, float delay) {
    Prefs* p = GameModel::gamePrefs.get();
    const auto db = GameModel::theLandmarksDB;
    if (pathIdx != -1 || !p || !p->lmksOn || !db) return false;
    const auto count = static_cast<int32_t>(p->lmSt.size());
    for (int32_t id = 1; id <= count; ++id) {
        const LandmarkElement* lm = db->element(id);
        // Ids start at 1 and the vector at 0. The reference matters: assigning to it below changes
        // the stored preferences.
        auto& state = p->lmSt[static_cast<size_t>(id - 1)];
        if (!lm || state != 0 || db->landmarkMosaicNum(id) > mosIdx) continue;
        state = 1;
        revealNewLandmark(delay, LandmarkController::updateCode(
                                     id, 0, 1, 1, 1, lm->stgLevels.empty() ? 0 : lm->stgLevels.front(), 0));
        // Saved while the reveal is still waiting out its delay, so closing the app in between
        // does not lose the discovery.
        GameModel::SavePrefs(true, true);
        if (GameModel::analyticsReady) {
            char two[16];
            std::snprintf(two, sizeof two, "%02d", id);
            engine::Services::analytics().logEvent("lm_disc", {{"lm_id", std::string(two)}});
        }
        return true;
    }
    return false;
}
