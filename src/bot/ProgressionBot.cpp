// The play bot's errands on the daily calendar and the reward wheel: it solves the daily puzzle from the
// main screen's daily button, watches the calendar's reveal and leaves it with back; it opens the wheel
// with its button, touches to spin, lifts, touches to stop and waits for the prize to be credited.
#include "bot/ProgressionBot.h"

#include <cstdio>

#include "bot/PlayBot.h"
#include "model/GameModel.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/InputSystem.h"
#include "platform/Time.h"
#include "progression/RewardWheelController.h"
#include "storage/Prefs.h"
#include "ui/UIController.h"

namespace {
// The calendar's reveal of a series end is over 8 s after the pane opens.
constexpr double kRevealWatch = 8.5;
// How long the finger that starts the spin stays down, and how long the wheel turns before the stop.
constexpr int kHoldFrames = 30;
constexpr double kSpinBeforeStop = 3.0;
// A player looks at the wheel a moment before touching it.
constexpr double kLookBeforeSpin = 3.0;
}  // namespace

ProgressionBot::Errand ProgressionBot::parse(const std::string& name) {
    if (name == "daily") return Errand::Daily;
    if (name == "wheel") return Errand::Wheel;
    return Errand::None;
}

bool ProgressionBot::decide(int32_t uiState) {
    switch (errand_) {
        case Errand::Daily:
            return daily(uiState);
        case Errand::Wheel:
            return wheel(uiState);
        default:
            return false;
    }
}

void ProgressionBot::firstScene() {
    engine::Engine* engine = bot_.engine_;
    if (!engine || bot_.now_ - bot_.lastPlayAsk_ < 1.0) return;
    engine::GameObject* pane = engine->findQuiet("Canvas/LostProfilePane");
    if (!pane || !pane->activeInHierarchy()) return;
    engine::GameObject* button = pane->findRecursive("ContinueButton");
    if (button && bot_.tapIfShown(button)) bot_.lastPlayAsk_ = bot_.now_;
}

void ProgressionBot::sayPoints(const std::string& title, engine::GameObject* root,
                               std::initializer_list<const char*> paths) {
    std::string line = title;
    for (const char* path : paths) {
        engine::GameObject* go = root ? root->findQuiet(path) : nullptr;
        const auto p = go ? engine::InputSystem::screenPointOf(*go) : std::nullopt;
        if (!p) continue;
        char buf[96];
        std::snprintf(buf, sizeof buf, " %s@%.0f,%.0f", path, p->x, p->y);
        line += buf;
    }
    bot_.say(line);
}

void ProgressionBot::finish(const std::string& line) {
    bot_.say(line);
    bot_.status_ = PlayBot::Status::Done;
}

bool ProgressionBot::daily(int32_t uiState) {
    UIController* ui = bot_.ui_;
    if (!ui) return false;
    if (uiState == UIController::UI_IN_MAIN) {
        if (left_) {
            const Prefs* p = GameModel::gamePrefs.get();
            char line[160];
            std::snprintf(line, sizeof line, "Daily calendar: %d solved this month, reveal %s; gold %d",
                          p ? p->dpSlv : 0, revealWatched ? "watched" : "not watched", GameModel::myGold);
            finish(line);
            return true;
        }
        if (GameModel::goingToPlay || GameModel::startingGame || GameModel::inUIStateChange ||
            bot_.now_ - bot_.lastPlayAsk_ < 1.0)
            return true;
        // Pressed as soon as it shows, as a player would: today's puzzle may still be building, and the
        // press waits for it (or, once solved, opens the calendar).
        if (bot_.tapIfShown(ui->playDailyButton)) bot_.lastPlayAsk_ = bot_.now_;
        return true;
    }
    if (uiState != UIController::UI_IN_DAILYPROGRESS) return false;
    if (screenSince_ < 0) screenSince_ = bot_.now_;
    if (!pointsSaid_ && bot_.now_ - screenSince_ > 1.0) {
        // Once the pane has come up.
        pointsSaid_ = true;
        sayPoints("Calendar on screen:", ui->dailyProgressPane,
                  {"Series0/Check0", "Series2/Check11", "Series2/Check12", "Series3/Check25",
                   "Series0/Avatar", "Series2/Avatar", "Series2/Wheel", "Month"});
    }
    if (bot_.now_ - screenSince_ < kRevealWatch || bot_.now_ - bot_.lastPlayAsk_ < 1.0) return true;
    revealWatched = true;
    if (bot_.tapIfShown(ui->backButton)) {
        bot_.lastPlayAsk_ = bot_.now_;
        left_ = true;
    }
    return true;
}

bool ProgressionBot::wheel(int32_t uiState) {
    UIController* ui = bot_.ui_;
    if (!ui) return false;
    const int16_t ws = GameModel::rewardWheelState;
    if (uiState == UIController::UI_IN_MAIN) {
        if (left_ && ws == RewardWheelController::RW_CLOSED) {
            const Prefs* p = GameModel::gamePrefs.get();
            char line[160];
            std::snprintf(line, sizeof line, "Reward wheel: prize %d credited, gold %d -> %d, prize now %d",
                          prizeCode, goldBefore, GameModel::myGold, p ? p->ddItem : -1);
            finish(line);
            return true;
        }
        if (GameModel::inUIStateChange || bot_.now_ - bot_.lastPlayAsk_ < 1.0) return true;
        if (bot_.tapIfShown(ui->rewardWheelButton)) {
            bot_.lastPlayAsk_ = bot_.now_;
            goldBefore = GameModel::myGold;
            prizeCode = GameModel::gamePrefs ? GameModel::gamePrefs->ddItem : -1;
        }
        return true;
    }
    if (uiState != UIController::UI_IN_REWARDWHEEL) return false;
    if (!left_) {
        char title[64];
        std::snprintf(title, sizeof title,
                      "Wheel on screen at %.2f s:", engine::Time::realtimeSinceStartup());
        sayPoints(title, ui->rewardWheel, {"WheelMech/Arrow", "WheelMech/Items", "WheelMech/Wheel"});
        screenSince_ = bot_.now_;
    }
    left_ = true;
    const engine::Vec2 centre{static_cast<float>(engine::Screen::width()) / 2,
                              static_cast<float>(engine::Screen::height()) / 2};
    if (step_ == 0 && ws == RewardWheelController::RW_READY && bot_.now_ - screenSince_ > kLookBeforeSpin) {
        // Touch to spin, keep the finger down a moment, lift.
        bot_.steps_.push_back({PlayBot::Step::Press, centre});
        for (int i = 0; i < kHoldFrames; ++i) bot_.steps_.push_back({PlayBot::Step::Wait, centre});
        bot_.steps_.push_back({PlayBot::Step::Release, centre});
        bot_.queueWait(5);
        step_ = 1;
        screenSince_ = bot_.now_;
    } else if (step_ == 1 && ws == RewardWheelController::RW_SPINNING &&
               bot_.now_ - screenSince_ > kSpinBeforeStop) {
        // Touch again to stop it on the prize.
        bot_.queueTap(centre);
        bot_.queueWait(5);
        wheelSpun = true;
        step_ = 2;
    }
    return true;
}
