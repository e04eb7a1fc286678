// The HUD: layout for phone and tablet, full redraw, the per-frame step and half-second loop, the play
// button's pulse, dimming, frame pacing, the pane pop, labels and prices, and reward-card touches.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "content/Tournaments.h"
#include "model/GameModel.h"
#include "platform/Animation.h"
#include "platform/Application.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/UiLayout.h"
#include "ui/TouchLatch.h"
#include "ui/UIController.h"
#include "ui/UIStateMachineSupport.h"

namespace {

// Null when GameModel::gamePrefs is empty, so callers test the pointer before they read a setting.
Prefs* prefs() {
    return GameModel::gamePrefs.get();
}

// 1234567 -> "1,234,567".
std::string withThousands(int64_t v) {
    std::string digits = std::to_string(v < 0 ? -v : v);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: in 1234567
        // that is at i = 1 (six left) and i = 4 (three left). The i > 0 test keeps 123456 from
        // starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return v < 0 ? "-" + out : out;
}

// Pads to at least two digits and cuts nothing off: 7 gives "07" and 100 gives "100". The 24 bytes
// hold the longest 64-bit number with its sign and terminator.
std::string twoDigits(int64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(v));
    return buf;
}

uint8_t channel8(float c) {
    // The clamp must come before the cast, as a float outside 0..255 does not fit the byte. The
    // cast drops the fraction, so 0.5 becomes 127.
    return static_cast<uint8_t>(std::clamp(c, 0.0f, 1.0f) * 255.0f);
}

// The colour with red, green and blue scaled by f, each kept to 8 bits as the display does.
engine::Color dimmed(const engine::Color& c, float f) {
    // Cuts to 8 bits twice, before and after scaling: 1.0 at f = 0.3 goes 255, 76.5, 76 and comes
    // back as 76/255. f has to stay within 0..1 for the second cast to fit. Alpha is passed
    // through, so transparent parts stay transparent.
    auto scale = [f](float v) { return static_cast<float>(static_cast<uint8_t>(channel8(v) * f)) / 255.0f; };
    return {scale(c.r), scale(c.g), scale(c.b), c.a};
}

// This and the next three helpers accept null and then do nothing or return null, which lets the
// layout code chain them, as in setScale(parentOf(x), s), without testing each object.
void setSize(engine::GameObject* go, float w, float h) {
    if (go) go->rect().sizeDelta = {w, h};
}

void setScale(engine::GameObject* go, float s) {
    // Only x and y take the new scale; z keeps the value it had.
    if (go) go->transform().localScale = {s, s, go->transform().localScale.z};
}

engine::GameObject* parentOf(engine::GameObject* go) {
    return go ? go->parent() : nullptr;
}

void setLocal(engine::GameObject* go, engine::Vec3 p) {
    if (go) go->transform().localPosition = p;
}

engine::GameObject* findInScene(const char* name) {
    engine::Engine* eng = engine::Engine::current();
    return eng ? eng->findGlobal(name) : nullptr;
}

// The mosaic's own item objects: the store's bundle rows and the wheel carry objects of the same names.
engine::GameObject* mosaicItem(const char* name) {
    engine::Engine* eng = engine::Engine::current();
    return eng ? eng->findQuiet(std::string("MosaicSolver/") + name) : nullptr;
}

}  // namespace

// ---- frame pacing ----

void UIController::changeFrameInterval(int32_t fi) {
    // With skin 12 the requested interval is overridden by 1 from second 59 to 121 of every 300
    // seconds of skinTime; at skinTime 400 the remainder is 100, so the override applies. It is
    // tested only when this method is called, so the interval does not change by itself as that
    // window opens or closes.
    if (GameModel::lastSkin == 12) {
        const float t = std::fmod(skinTime, 300.0f);
        if (t >= 59.0f && t <= 121.0f) fi = 1;
    }
    engine::OnDemandRendering::setRenderFrameInterval(fi);
}

void UIController::externalFastAnimationDoneAfterDelay(float delay) {
    startRoutine(fastAnimationDone(delay));
}

engine::Routine UIController::fastAnimationDone(float delay) {
    co_await engine::wait(delay);
    // The state is read after the wait, so the screen showing at that moment decides, not the one
    // that started the animation. The tests below are ranges over the state values: a state added
    // inside one of them also keeps its current frame interval, while the others drop to 2.
    const int32_t s = curState;
    const bool animated = (s >= UI_IN_GAMESETTINGS && s <= UI_IN_FAQ) ||
                          (s >= UI_IN_LANDMARKS && s <= UI_IN_TOURNAMENTLEADERBOARD) ||
                          (s >= UI_IN_REWARDWHEEL && s <= UI_IN_MOSAICPATH);
    if (!animated) changeFrameInterval(2);
}

// ---- per frame ----

void UIController::update(float dt) {
    skinTime += dt;
    dimStep(dt);
    managePlayButtonView();
    // Touches are read before touchDown is tested, so a tap dismisses the reward card in the same
    // frame. touchDown is cleared before the dismissal and touchUp after it, so neither flag
    // carries over into the next frame.
    updateTouchInput();
    if (touchDown) {
        touchDown = false;
        if (enableDismiss) dismissRewardCard();
    }
    touchUp = false;
    // The device's back key (Escape on a desktop) works the back button while it shows.
    if (engine::Input::getKeyDown(engine::Key::Escape) && backButton && backButton->activeInHierarchy()) {
        auto* anim = backButton->getComponent<engine::Animator>();
        // A back button without an Animator counts as shown; one that has it must also have "Show"
        // set, so the key does nothing while the button is still active but sliding out.
        if (!anim || anim->getBool("Show")) hitButtonDebounced("back");
    }
    // eventsLoop() stamps lastEL itself, so a call from elsewhere also puts off the next one by
    // half a second.
    if (engine::Time::time() - lastEL > 0.5) eventsLoop();
}

void UIController::eventsLoop() {
    const double now = engine::Time::time();
    lastEL = static_cast<float>(now);
    Prefs* p = prefs();
    // While any of these is set, the skin, button, card and ad work waits for a later pass.
    // Clearing hitButtons and running the particles go on regardless.
    const bool busy = GameModel::authenticating || GameModel::updateRequired || GameModel::inCloudUpdate ||
                      GameModel::inCloudPrefsUpdate;
    if (!busy) {
        if (curState == UI_IN_MAIN) {
            // A tried skin ends once the clock has passed trySkinStop. Both fields are zeroed
            // before setSkin(), so that call already finds no trial running.
            if (GameModel::trySkin != 0 && GameModel::trySkinStop < GameModel::timestamp()) {
                GameModel::trySkin = 0;
                GameModel::trySkinStop = 0;
                setSkin();
            }
            // Applies only after more than five games. ddItem -1 takes the wheel button away and
            // any other value brings it back, but not during runningOB. When ddItemShowing already
            // agrees with ddItem, neither call is made.
            if (GameModel::localGamesPlayed() > 5 && p) {
                if (p->ddItem == -1) {
                    if (GameModel::ddItemShowing) showObject(rewardWheelButton, false);
                } else if (!GameModel::ddItemShowing && !GameModel::runningOB) {
                    showObject(rewardWheelButton, true);
                }
            }
            if (p) uisupport::setActiveAt(playDailyButton, "NewIndicator", p->dpFlg == 0);
            if (!GameModel::landmarkUpdates.empty() && !GameModel::runningOB && !GameModel::goingToPlay &&
                std::find(objectActive.begin(), objectActive.end(), landmarkUpdateCard) ==
                    objectActive.end()) {
                // At most one update leaves the queue per pass, and none while the card is still
                // in objectActive, so several updates show one after another. The code is copied
                // first because erase() destroys the string that front() refers to.
                const std::string code = GameModel::landmarkUpdates.front();
                GameModel::landmarkUpdates.erase(GameModel::landmarkUpdates.begin());
                showLandmarksUpdate(code, 0);
            }
            if (p && p->lmksOn) updateLandmarkRewardsBadge();
        }
        const bool adScreen =
            curState == UI_IN_MAIN || curState == UI_IN_CROSSWORD || curState == UI_IN_MOSAIC;
        // Showing needs one of the three screens; hiding works on any screen. When rewardAdLoaded
        // and rewardAdShowing are equal the button is left as it is.
        if (GameModel::rewardAdLoaded && !GameModel::rewardAdShowing && adScreen) {
            showObject(rewardButton, true);
        } else if (GameModel::rewardAdShowing && !GameModel::rewardAdLoaded) {
            showObject(rewardButton, false);
        }
        updateAdFreeTimeRemaining();
    }
    // Two seconds after the last press the list of pressed buttons is emptied. This sits outside
    // the busy test, so presses are forgotten even during a cloud update.
    if (now - lastHitButtonTime > 2.0) hitButtons.clear();
    manageParticles();
}

// ---- play button ----

void UIController::managePlayButtonView() {
    // The resting scale of the button. The 1 for device type 1 matches the scale that
    // resizeElements() gives it on a tablet.
    const float s0 = GameModel::deviceType == 1 ? 1.0f : 1.25f;
    // The whole pulse is a function of the position p in a 6 second cycle, with no state of its
    // own beyond rfi. The remainder is taken in double before narrowing to float, which keeps the
    // fractions exact after a long run.
    const float p = static_cast<float>(std::fmod(engine::Time::time(), 6.0));
    auto request = [this](int32_t window, int32_t interval) {
        // rfi remembers the last window accepted, so changeFrameInterval() runs when the window
        // changes and not every frame. A request turned down because the button is hidden or the
        // store is open is not remembered, so it is tried again on the next frame.
        if (!pgVisible || curState == UI_IN_STORE || rfi == window) return;
        rfi = window;
        changeFrameInterval(interval);
    };
    auto setScaleAll = [this](float s) {
        if (playGameButton) playGameButton->transform().localScale = {s, s, 1};
    };
    auto labels = [this](float lev, float play) {
        if (pgLevLabel) pgLevLabel->color.a = lev;
        if (pgPlayLabel) pgPlayLabel->color.a = play;
    };
    auto tint = [this](float a) {
        if (!pgPlayButton) return;
        // Blends from white at a = 0 to pbColor at a = 1. With pbColor.r = 0.2 and a = 0.5 the red
        // is 1 - 0.8 * 0.5 = 0.6.
        pgPlayButton->color = {1 - (1 - pbColor.r) * a, 1 - (1 - pbColor.g) * a, 1 - (1 - pbColor.b) * a, 1};
    };
    // The button shrinks from s0 to 0.85 s0 over a quarter second. Window 1 asks for interval 1,
    // and since the next branch makes no request, that rate also covers the bounce up to p = 1.5.
    if (p >= 1.0f && p < 1.25f) {
        setScaleAll(s0 * (1 - 0.6f * (p - 1)));
        request(1, 1);
    } else if (p >= 1.25f && p < 1.5f) {
        const float a = std::min(1.0f, (p - 1.25f) * 4);
        tint(a);
        labels(1 - a, a);
        // The bounce: from 0.85 s0 at 1.25 up to 1.15 s0 at 1.35, then back to s0 at 1.45. The
        // pieces meet at their ends, so changing one factor or time means changing its neighbour,
        // or the button jumps.
        if (p < 1.35f)
            setScaleAll(s0 * (0.85f + 3 * (p - 1.25f)));
        else if (p <= 1.45f)
            setScaleAll(s0 * (1.15f - 1.5f * (p - 1.35f)));
    } else if (p >= 1.5f && p < 1.6f) {
        // Sets the final label values outright, since the last frame of the fade may fall short of
        // a = 1.
        labels(0, 1);
        request(3, 2);
    } else if (p >= 2.5f && p < 3.0f) {
        // The tint fades over a full second split between two branches: 1 to 0.5 here, 0.5 to 0 in
        // the next, where the labels also swap back. Both must keep the same formula.
        tint(1 - (p - 2.5f));
        request(2, 2);
    } else if (p >= 3.0f && p < 3.5f) {
        tint(1 - (p - 2.5f));
        const float b = (p - 3) * 2;
        labels(b, 1 - b);
        request(2, 2);
    } else if (p >= 3.5f && p < 3.6f) {
        tint(0);
        labels(1, 0);
        // Windows 2 and 3 both ask for interval 2, but moving between them still makes a new
        // changeFrameInterval() call, which tests the skin 12 override again. At exactly 3.5 the
        // fade's window is kept.
        request(p == 3.5f ? 2 : 3, 2);
    } else {
        request(3, 2);
    }
}

void UIController::setPlayButtonText(const std::string& title) {
    // Lasts until the next updateFullDisplay(), which writes "Level N" into the same label.
    if (pgLevLabel) pgLevLabel->text = title;
}

// ---- dimming ----

void UIController::startDimInterface(bool dim) {
    // Setting the time to 0 starts the half-second fade that dimStep() carries out. Undimming
    // starts from the darkest level, whatever is on screen, so it belongs after a finished
    // dimming.
    dimInterface = dim;
    dimInterfaceTime = 0;
}

// Records the present colours as the full-brightness ones that dimStep() scales and later
// restores, so it must run while the HUD is not dimmed. Each element and its colour are pushed
// together, keeping the lists matched by index; an element that is not found is skipped in both.
// The lists hold plain pointers, so collect again if these elements are replaced.
void UIController::collectDimElements() {
    dimImage.clear();
    dimImageClr.clear();
    dimTMP.clear();
    dimTMPClr.clear();
    auto image = [this](engine::GameObject* root, const char* path) {
        if (engine::Image* img = uisupport::imageAt(root, path)) {
            dimImage.push_back(img);
            dimImageClr.push_back(img->color);
        }
    };
    auto text = [this](engine::GameObject* root, const char* path) {
        if (engine::Text* t = uisupport::textAt(root, path)) {
            dimTMP.push_back(t);
            dimTMPClr.push_back(t->color);
        }
    };
    image(prefsButton, "");
    image(rewardButton, "");
    image(rewardButton, "WatchAd");
    image(rewardButton, "Icon");
    image(leaderboardButton, "");
    image(rewardWheelButton, "");
    image(rewardWheelButton, "Center");
    image(inviteButton, "");
    image(inviteButton, "Icon");
    text(rewardButton, "AmountLabel");
    text(adFreeTimeRemaining, "");
    text(inviteButton, "InviteLabel");
}

void UIController::dimStep(float dt) {
    // -1 means no fade is running; the end of this method sets it again.
    if (dimInterfaceTime == -1) return;
    dimInterfaceTime += dt;
    engine::Image* fade =
        backgroundFadeSprite ? backgroundFadeSprite->getComponent<engine::Image>() : nullptr;
    if (dimInterfaceTime <= 0.5f) {
        // x is the depth of the dimming, 0 to 0.5, and runs backwards when undimming. At 0.25 s
        // either way x = 0.25 and f = 0.65. Scaling starts from the stored colours each frame, so
        // rounding does not build up.
        const float x = dimInterface ? dimInterfaceTime : 0.5f - dimInterfaceTime;
        const float f = 1 - 1.4f * x;
        for (size_t i = 0; i < dimImage.size() && i < dimImageClr.size(); ++i)
            dimImage[i]->color = dimmed(dimImageClr[i], f);
        for (size_t i = 0; i < dimTMP.size() && i < dimTMPClr.size(); ++i)
            dimTMP[i]->color = dimmed(dimTMPClr[i], f);
        if (fade) {
            // The black cover follows the same half second on a 0..255 scale and peaks at 125, a
            // little under half opaque; at 0.25 s it is 62.5, cut to 62.
            const float alpha = dimInterface ? dimInterfaceTime * 250 : 125 - 250 * dimInterfaceTime;
            fade->color = {0, 0, 0,
                           static_cast<float>(static_cast<uint8_t>(std::clamp(alpha, 0.0f, 255.0f))) / 255};
        }
        return;
    }
    if (dimInterface) {
        // The last frame may fall just past the half second: the HUD still ends at its darkest.
        for (size_t i = 0; i < dimImage.size() && i < dimImageClr.size(); ++i)
            dimImage[i]->color = dimmed(dimImageClr[i], 0.3f);
        for (size_t i = 0; i < dimTMP.size() && i < dimTMPClr.size(); ++i)
            dimTMP[i]->color = dimmed(dimTMPClr[i], 0.3f);
        if (fade) fade->color = {0, 0, 0, 125.0f / 255};
    } else {
        // Copies the stored colours back directly. Scaling them by 1 would still cut them to 8
        // bits.
        for (size_t i = 0; i < dimImage.size() && i < dimImageClr.size(); ++i)
            dimImage[i]->color = dimImageClr[i];
        for (size_t i = 0; i < dimTMP.size() && i < dimTMPClr.size(); ++i) dimTMP[i]->color = dimTMPClr[i];
        if (fade) fade->color = {0, 0, 0, 0};
    }
    dimInterfaceTime = -1;
}

// ---- redraw and labels ----

float UIController::wordsBubbleWidth(int32_t w) {
    // One width per digit count, matching the text from withThousands(): 12,345 has five digits
    // and gets 321. Everything under 100 shares the smallest bubble and everything from a million
    // up shares the largest.
    if (w < 100) return 161;
    if (w < 1000) return 214;
    if (w < 10000) return 274;
    if (w < 100000) return 321;
    if (w < 1000000) return 364;
    return 437;
}

void UIController::updateWordsValueSize() {
    // Without scores the count is taken as 0, which gives the narrowest bubble.
    const int32_t twf = GameModel::gameScores ? GameModel::gameScores->local.twf : 0;
    const float bubble = wordsBubbleWidth(twf);
    setSize(uisupport::childAt(wordsObject, "WordsBubble"), bubble, 128);
    layOutWordsCounter(bubble);
}

void UIController::layOutWordsCounter(float bubbleWidth) {
    // The bubble with the number sits at the left end of the bar and the label right of it, the whole
    // centred, so that a wider bubble pushes the label along instead of covering it.
    constexpr float kGap = 12, kEnd = 24, kValueInset = 20;
    engine::GameObject* label = uisupport::childAt(wordsObject, "WordsLabel");
    const auto* labelText = label ? label->getComponent<engine::Text>() : nullptr;
    const float labelWidth = labelText ? labelText->renderedWidth() + 4 : 0;
    // With a bubble of 274 and a label of 204 the total is 274 + 12 + 204 + 24 = 514 and left is
    // -257. The bubble's centre is then at -120 and the label's at 131, so the label ends at 233,
    // 24 short of the bar's right end.
    const float total = bubbleWidth + kGap + labelWidth + kEnd;
    const float left = -total / 2;
    if (wordsObject) wordsObject->rect().sizeDelta.x = total;
    if (engine::GameObject* b = uisupport::childAt(wordsObject, "WordsBubble"))
        b->rect().anchoredPosition.x = left + bubbleWidth / 2;
    if (engine::GameObject* v = uisupport::childAt(wordsObject, "WordsValue")) {
        v->rect().anchoredPosition.x = left + bubbleWidth / 2;
        v->rect().sizeDelta.x = bubbleWidth - 2 * kValueInset;
    }
    if (label) {
        label->rect().anchoredPosition.x = left + bubbleWidth + kGap + labelWidth / 2;
        label->rect().sizeDelta.x = labelWidth;
    }
}

void UIController::updateFullDisplay() {
    const int32_t tgp = GameModel::localGamesPlayed();
    const int32_t twf = GameModel::gameScores ? GameModel::gameScores->local.twf : 0;
    // The level shown is the one about to be played: 0 games played reads "Level 1".
    if (pgLevLabel) pgLevLabel->text = "Level " + std::to_string(tgp + 1);
    uisupport::setTextAt(playGameButton, "PlayDifLabel", "");
    uisupport::setTextAt(wordsObject, "WordsValue", withThousands(twf));
    updateWordsValueSize();
    // Any unlock level removes the banner: 1 is taken down through hideBannerAd(), 2 by switching
    // off repBannerAd. Resetting the fields afterwards means the next redraw has nothing left to
    // hide.
    if (GameModel::gameUnlockLevel() != 0) {
        if (GameModel::bannerAdShowing == 1) hideBannerAd();
        if (GameModel::bannerAdShowing == 2 && repBannerAd) repBannerAd->setActive(false);
        GameModel::bannerAdShowing = 0;
        GameModel::bannerAdLoaded = false;
    }
    Prefs* p = prefs();
    if (p && p->lmksOn) updateLandmarkRewardsBadge();
}

void UIController::updateLandmarkRewardsBadge() {
    const int32_t coins = landmarkRewardsWaiting();
    uisupport::setActiveAt(landmarksMainButton, "RewardsBadge", coins > 0);
    if (coins > 0) uisupport::setTextAt(landmarksMainButton, "RewardsBadge/Quant", std::to_string(coins));
}

// Shows the two largest units and drops the rest: 90,061 s is "01d 01h" and 59 s is "00m 59s". The
// caller passes only values above 0.
std::string UIController::adFreeText(int64_t r) {
    std::string t = "Ad Free for ";
    if (r >= 86400) return t + twoDigits(r / 86400) + "d " + twoDigits((r % 86400) / 3600) + "h";
    // From one hour on the label reads hours and minutes, so 5,400 s is "01h 30m".
    if (r >= 3600) return t + twoDigits(r / 3600) + "h " + twoDigits((r % 3600) / 60) + "m";
    return t + twoDigits(r / 60) + "m " + twoDigits(r % 60) + "s";
}

void UIController::updateAdFreeTimeRemaining() {
    if (!adFreeTimeRemaining) return;
    Prefs* p = prefs();
    if (GameModel::gameUnlockLevel() == 2 && p) {
        // Both times are made signed before subtracting, so a time already past gives a negative r
        // and falls through to hiding the label. eventsLoop() calls this about twice a second,
        // which keeps the seconds moving.
        const int64_t r = static_cast<int64_t>(p->gke) - static_cast<int64_t>(GameModel::timestamp());
        if (r > 0) {
            adFreeTimeRemaining->setActive(true);
            uisupport::setTextAt(adFreeTimeRemaining, "", adFreeText(r));
            return;
        }
    }
    if (adFreeTimeRemaining->activeSelf()) adFreeTimeRemaining->setActive(false);
}

void UIController::updateStorePricing() {
    // An empty first gold price stands for the whole list not being there yet; the store then
    // keeps the texts it has.
    if (GameModel::goldPrices[0].empty() || !storeContent) return;
    auto price = [this](const std::string& path, const std::string& text) {
        uisupport::setTextAt(storeContent, path + "/PriceOval/Price", text);
    };
    // Objects count from 1 and are grouped in rows: i = 4 is GoldRow2/Gold5. The next loop has two
    // to a row, so i = 3 is MPRow2/MP4.
    for (int i = 0; i < 6; ++i)
        price("GoldRow" + std::to_string(i / 3 + 1) + "/Gold" + std::to_string(i + 1),
              GameModel::goldPrices[i]);
    for (int i = 0; i < 4; ++i)
        price("MPRow" + std::to_string(i / 2 + 1) + "/MP" + std::to_string(i + 1), GameModel::mpPrices[i]);
    // The object numbers run five ahead of the array: MT7 to MT9 take entries 2 to 4.
    price("MTRow3/MT7", GameModel::mtPrices[2]);
    price("MTRow3/MT8", GameModel::mtPrices[3]);
    price("MTRow3/MT9", GameModel::mtPrices[4]);
    Prefs* p = prefs();
    if (p && !p->gul) price("NoAds", GameModel::unlockPrice);
    for (int i = 0; i < 4; ++i) price("Bundle" + std::to_string(i + 1), GameModel::bundlePrices[i]);
}

void UIController::leaderboardScrolling(bool enabled) {
    engine::GameObject* scroll = uisupport::childAt(leaderboardPane, "Scroll View");
    if (!scroll) return;
    for (const auto& c : scroll->components())
        if (auto* sv = dynamic_cast<engine::ScrollView*>(c.get())) sv->setEnabled(enabled);
}

// ---- tournament countdown ----

void UIController::updateTournamentTimeRemaining() {
    // One countdown at a time: every showing of the button used to add a loop that never ended.
    if (tournamentCountdown) stopRoutine(tournamentCountdown);
    tournamentCountdown = startRoutine(tournamentCountdownLoop());
}

engine::Routine UIController::tournamentCountdownLoop() {
    for (;;) {
        // Looked up again on each pass, because the tournaments may have been replaced or dropped
        // during the wait.
        const Tournaments* ts = GameModel::theTournaments.get();
        const int32_t idx = ts ? ts->curTournamentIdx() : -1;
        if (idx == -1) {
            if (tmbShowing) showObject(tournamentsMainButton, false);
            break;
        }
        // The loop ends as soon as the button is no longer showing, so tmbShowing must be set
        // before the first pass.
        if (!tmbShowing) break;
        const auto [state, text] = ts->tournamentState(idx);
        if (state <= 0) {
            showObject(tournamentsMainButton, false);
            break;
        }
        uisupport::setTextAt(tournamentsMainButtonTime, "", text);
        if (engine::Image* img =
                tournamentsMainButton ? tournamentsMainButton->getComponent<engine::Image>() : nullptr) {
            img->sprite = state < 10 ? "ButTournamentsP" : "ButTournaments";
            if (GameModel::skinMainAtlas) img->spriteAsset = GameModel::skinMainAtlas->sprite(img->sprite);
        }
        // The state also sets the refresh rate: 1 and 11 every 30 seconds, 2 and 12 every second,
        // others once a minute.
        if (state == 1 || state == 11) {
            co_await waitForThirtySeconds;
        } else if (state == 2 || state == 12) {
            co_await waitForOneSecond;
        } else {
            co_await waitForSixtySeconds;
        }
    }
    // Every break leads here, so the handle does not go on naming a finished routine that
    // updateTournamentTimeRemaining() would try to stop.
    tournamentCountdown.clear();
}

// ---- pane pop ----

void UIController::animatePane(engine::GameObject* go, float delay, float audiodelay, bool show,
                               float scale) {
    startRoutine(animatePaneRoutine(go, delay, audiodelay, show, scale));
}

engine::Routine UIController::animatePaneRoutine(engine::GameObject* go, float delay, float audiodelay,
                                                 bool show, float scale) {
    if (delay > 0) co_await engine::wait(delay);
    if (!go) co_return;
    auto* anim = go->getComponent<engine::Animation>();
    if (!anim) anim = go->addComponent<engine::Animation>();
    engine::AnimationClip clip("PaneAnim");
    constexpr float end = kPanePopSeconds;
    // Showing overshoots to 110% and settles; hiding swells to 110% first and then shrinks to 0.
    // With scale 0.8 a show runs 0, 0.88, 0.8. Key times must rise, so kPanePopSeconds has to stay
    // above 0.05.
    engine::AnimationCurve xy =
        show ? engine::AnimationCurve{{0, 0}, {end - 0.05f, scale * 1.1f}, {end, scale}}
             : engine::AnimationCurve{{0, scale}, {0.05f, scale * 1.1f}, {end, 0}};
    clip.setCurve("", "localScale.x", xy);
    clip.setCurve("", "localScale.y", xy);
    clip.setCurve("", "localScale.z", engine::AnimationCurve{{0, 1}, {end, 1}});
    anim->addClip(std::move(clip), "PaneAnim");
    anim->play("PaneAnim");
    // -1 means no sound. The audio delay counts from the start of the pop, so the sound comes
    // delay + audiodelay after the call.
    if (audiodelay != -1 && go->getComponent<engine::AudioSource>())
        playAudioElementAfterDelay(go, audiodelay);
}

void UIController::playAudioElementAfterDelay(engine::GameObject* go, float delay) {
    startRoutine(audioAfterDelay(go, delay));
}

engine::Routine UIController::audioAfterDelay(engine::GameObject* go, float delay) {
    co_await engine::wait(delay);
    // The sound setting is read after the wait, so switching effects off in the meantime silences
    // this one too.
    Prefs* p = prefs();
    if (!go || !p || p->sfxOn != 1) co_return;
    if (auto* audio = go->getComponent<engine::AudioSource>()) audio->play();
}

// ---- touches for reward cards ----

void UIController::updateTouchInput() {
    // Touches are latched only while a card can be dismissed.
    if (!enableDismiss) return;
    touchlatch::update(curTouches, actTouchID, touchDown, touchUp);
}

// ---- layout ----

void UIController::resizeElements() {
    // Several steps below shift a position by an amount (+= 10, -= 46, -= 25, -= 45) instead of
    // setting it, so this is meant for a freshly loaded layout: a second run would add those
    // shifts again.
    engine::Log::info("Resize Elements. Cur Skin = " + std::to_string(GameModel::currentSkin()));
    const bool tablet = GameModel::deviceType == 1;
    const int sw = engine::Screen::width();
    const int sh = engine::Screen::height();
    const float ratio = sw != 0 ? static_cast<float>(sh) / static_cast<float>(sw) : 0.0f;
    // The canvas is 768 units wide and takes its height from the screen's shape; a phone gets 90%
    // of it. A 1536 x 2048 tablet gives 1024, a 1080 x 1920 phone about 1229. A screen width of 0
    // gives 0 instead of a division by zero.
    const float canvasH = sw != 0 ? 768.0f * sh / sw * (tablet ? 1.0f : 0.9f) : 0.0f;
    if (theCanvas) {
        if (auto* canvas = theCanvas->getComponent<engine::Canvas>()) canvas->matchScreen = false;
        theCanvas->rect().sizeDelta = {768, canvasH};
    }
    if (tablet) {
        for (engine::GameObject* go :
             {prefsButton, backButton, playNextLevelButton, tournamentsInfoButton, swapMosaicButton})
            setSize(go, 86, 86);
        for (engine::GameObject* go : {leaderboardButton, mosaicButton, mosaicPathButton, galleryButton,
                                       mosaicMainButton, tournamentsMainButton, landmarksMainButton})
            setSize(go, 104, 104);
        setScale(goldIndicator, 0.85f);
        setScale(mosaicTokenIndicator, 0.85f);
        if (engine::GameObject* tp = parentOf(mosaicTokenIndicator)) tp->transform().localPosition.y += 10;
        setScale(parentOf(rewardWheelButton), 0.55f);
        setScale(parentOf(dailyProgressPane), 0.875f);
        setScale(parentOf(inviteButton), 0.46f);
        if (engine::GameObject* rp = parentOf(rewardButton)) {
            rp->transform().localPosition.x -= 46;
            setScale(rp, 0.46f);
        }
        setScale(wordsObject, 0.75f);
        setScale(playGameButton, 1);
        setScale(playDailyButton, 1);
        setLocal(parentOf(playDailyButton), {0, -320, 0});
        setLocal(parentOf(mosaicPathButton), {660, 230, 0});
        setLocal(parentOf(galleryButton), {620, 110, 0});
        setLocal(parentOf(mosaicMainButton), {620, -10, 0});
        setLocal(parentOf(tournamentsMainButton), {-620, 110, 0});
        setLocal(parentOf(landmarksMainButton), {-620, -10, 0});
        if (engine::GameObject* mp = parentOf(mosaicButton)) mp->transform().localPosition.y = -361;
        if (mosaicSolver) {
            mosaicSolver->transform().localPosition = {0, 0.62f, 50};
            setScale(mosaicSolver, 0.94f);
        }
        if (GameModel::currentSkin() == 901 && progressBarComp)
            progressBarComp->transform().localPosition = {0, -2.3f, 10};
    } else {
        engine::GameObject* nextParent = parentOf(playNextLevelButton);
        if (nextParent) {
            // The tournament info button takes the same place as the next-level button, so the
            // position is copied after the shift.
            engine::Vec3 at = nextParent->transform().localPosition;
            at.x -= 25;
            nextParent->transform().localPosition = at;
            setLocal(parentOf(tournamentsInfoButton), at);
        }
        if (engine::GameObject* sp = parentOf(swapMosaicButton)) sp->transform().localPosition.x -= 45;
        setScale(rewardWheel, 1.2f);
        if (progressBarComp) progressBarComp->transform().localPosition = {0, -2.6f, 10};
        setLocal(parentOf(playDailyButton), {0, -390, 0});
        if (engine::GameObject* mp = parentOf(mosaicButton)) mp->transform().localPosition.y = -477;
        engine::GameObject* item4 = mosaicItem("Item4");
        engine::GameObject* item6 = mosaicItem("Item6");
        engine::GameObject* item5 = mosaicItem("Item5");
        if (item4) {
            item4->transform().localPosition.y = -6.22f;
            setScale(item4, 0.71f);
        }
        if (item6) {
            // Item6 mirrors Item4 across the centre: with Item4 at x = -2.5 it goes to 2.5.
            // Without Item4 it stays in the middle.
            item6->transform().localPosition = {item4 ? -item4->transform().localPosition.x : 0, -6.22f,
                                                item6->transform().localPosition.z};
            setScale(item6, 0.71f);
        }
        if (item5) {
            item5->transform().localPosition = {3.5f, -3.6f, 49};
            setScale(item5, 0.885f);
        }
    }
    if (engine::Text* t = uisupport::textAt(tournamentsMainButtonTime, ""))
        t->fontSize = tablet ? 22.0f : 27.0f;
    // Half of the sum of the canvas's half height and an offset: (512 + 25) / 2 = 268.5 for a
    // tablet canvas of 1024.
    if (engine::GameObject* wordsBG = findInScene("WordsBGRoot"))
        wordsBG->transform().localPosition.y = (canvasH * 0.5f + (tablet ? 25.0f : -30.0f)) * 0.5f;

    // Takes in 4:3 screens (1.333) and squarer ones. The width test is needed because an unknown
    // width leaves ratio at 0, which would otherwise pass as a very short screen.
    if (sw != 0 && ratio < 1.338f) {
        if (engine::GameObject* toggle = uisupport::childAt(mosaicSolver, "Board/BGToggle")) {
            toggle->transform().localPosition = {5.14f, 3.18f, -0.4f};
            toggle->transform().localRotationZ = -90;
        }
        setLocal(uisupport::childAt(mosaicSolver, "Board/MWand"), {1, 5.14f, -0.4f});
        if (engine::GameObject* label = uisupport::childAt(mosaicSolver, "Board/MosaicLabel")) {
            label->transform().localPosition = {0.6f, 5.6f, -10};
            if (auto* t = label->getComponent<engine::Text>()) t->fontSize = 4.5f;
        }
        GameModel::reducedHeight = true;
        // Must come after the tablet branch, whose 0.94 board scale it replaces with 0.86.
        if (ratio < 1.3f) {
            setScale(mosaicSolver, 0.86f);
            GameModel::hwsZoom = 0.9f;
        }
    }
    if (wordParticlesRoot) {
        // The world height is read after wordsObject has been scaled, because a parent's scale
        // moves its children.
        engine::GameObject* value = uisupport::childAt(wordsObject, "WordsValue");
        wordParticlesRoot->transform().localPosition = {0, value ? value->worldPosition().y : 0, 10};
    }
    if (repBannerAd) {
        const float m = ratio < 1.5f ? 4.0f : ratio < 1.8f ? 24.0f : 44.0f;
        // -768 * ratio / 2 is the bottom edge of a 768-wide screen, and m lifts the banner off it,
        // more on taller screens. At ratio 1.333 that is -512 + 4 = -508; at 2.0 it is -768 + 44 =
        // -724.
        repBannerAd->transform().localPosition.y = -768 * ratio * 0.5f + m;
    }
    // The shorter the screen, the higher both scenery layers move: ratio 1.78 gives 0.35 and a
    // shift of 1.4, while 2.13 and above gives none. It must be set before the two positions below
    // use it.
    GameModel::bgOffset = std::max(0.0f, 2.13f - ratio);
    if (engine::GameObject* bg = findInScene("Background"))
        bg->transform().localPosition = {0, 4 * GameModel::bgOffset, 1000};
    if (engine::GameObject* fg = findInScene("Foreground"))
        fg->transform().localPosition = {0, 4 * GameModel::bgOffset, 400};
}
