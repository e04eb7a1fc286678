// The plan of local notifications that bring the player back, rebuilt whole after every backend answer.
#include <cmath>

#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/Services.h"
#include "platform/WallClock.h"
#include "storage/Prefs.h"

namespace {

constexpr int64_t kDay = 86400;
constexpr int32_t kDailyReminderGames = 13;
constexpr int32_t kDailySolved = 3;

const engine::NotificationChannel kComeBack{"PleaseComeBack", "Please Come Back", "Been gone for a while"};
const engine::NotificationChannel kOnboarding{"CompleteOnboarding", "Complete Onboarding",
                                              "Our Guide Lost You"};
const engine::NotificationChannel kDaily{"DailyPuzzle", "Daily Puzzle", "Complete Daily Puzzle"};

void schedule(const engine::NotificationChannel& channel, const char* title, const char* text,
              int64_t fireUtc) {
    engine::Services::notifications().schedule({channel.id, title, text, fireUtc});
}

}  // namespace

// Works out the seconds to 19:00 local time, drops the old plan, then adds the come-back reminder,
// the tutorial one if it applies, and up to two daily puzzle reminders. Fire times are UTC seconds
// counted from the floored current time.
void GameCore::setComeBackNotification() {
    const engine::WallClock& clock = engine::WallClock::current();
    const double nowUtc = clock.utcNow();
    const int64_t nowWhole = static_cast<int64_t>(std::floor(nowUtc));
    const int64_t offset = clock.utcOffsetAt(nowWhole);
    // Seconds from now to today's 19:00 local time, cut toward zero; negative after 19:00.
    const double localNow = nowUtc + static_cast<double>(offset);
    // Rounds down to a whole local day: a localNow of 200000 gives 172800.
    const double localMidnight = std::floor(localNow / kDay) * kDay;
    const int64_t h = static_cast<int64_t>(std::trunc(localMidnight + 19 * 3600 - localNow));

    auto& notifications = engine::Services::notifications();
    // Must come before any scheduling: it clears the previous plan, so repeated calls replace
    // reminders instead of piling them up.
    notifications.cancelAll();
    notifications.registerChannel(kComeBack);
    schedule(kComeBack, "There's some descrambling to do...",
             "We haven't seen you around. Come back, descramble some words, and collect your daily reward!",
             nowWhole + 4 * kDay);
    if (!GameModel::obFlagIsSet(GameModel::OB_FIRST_GAME)) {
        notifications.registerChannel(kOnboarding);
        schedule(kOnboarding, "Our Guide Lost You",
                 "We seem to have lost you in the tutorial. Come back and we'll get you on your way to "
                 "descrambling those sneaky words.",
                 nowWhole + kDay);
    }
    // Players with fewer than 13 games stop here, keeping just the reminders scheduled above.
    if (GameModel::localGamesPlayed() < kDailyReminderGames) return;
    notifications.registerChannel(kDaily);
    const char* title = "Don't Forget Your Daily Puzzle";
    const char* text =
        "You still have a Daily Puzzle to complete. Don't miss out on those big rewards and specialty "
        "avatars.";
    const Prefs* p = GameModel::gamePrefs.get();
    // Today's reminder needs 19:00 to be still ahead and the puzzle not marked solved; missing
    // prefs count as unsolved.
    if (h > 0 && (!p || p->dpFlg != kDailySolved)) schedule(kDaily, title, text, nowWhole + h);
    // Tomorrow's is planned even when today's puzzle is solved. A negative h still lands on 19:00:
    // at 20:30 h is -5400, and adding 86400 gives 81000 seconds, or 22.5 hours.
    schedule(kDaily, title, text, nowWhole + h + kDay);
}
