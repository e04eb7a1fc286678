// The monthly daily-puzzle calendar pane and the reveal of the newest solve.
#include "progression/DailyProgressController.h"

#include <algorithm>

#include "model/GameModel.h"
#include "ui/UIController.h"

namespace {
// The check mark lands, then the series reward when the solve ends a series.
constexpr double kMarkDelay = 0.5;
constexpr double kSeriesRewardDelay = 1.0;

bool paneShowing() {
    return GameModel::theUIState == UIController::UI_IN_DAILYPROGRESS;
}
}  // namespace

int32_t DailyProgressController::seriesOf(int32_t solves) {
    for (int32_t s = 0; s < 4; ++s)
        if (solves <= kSeriesEnds[s]) return s;
    return 3;
}

void DailyProgressController::setupDailyProgressPane(int32_t solves, bool complete) {
    shownSolves = std::clamp(solves, 0, kMarks);
    todayStarted = complete;
    // The calendar's sprites come from the skin's main atlas; without it only the marks are counted.
    spritesDrawn = GameModel::skinMainAtlas != nullptr;
}

void DailyProgressController::doDailyProgressReward(int32_t solves) {
    revealing = true;
    startRoutine(revealRoutine(solves));
}

engine::Routine DailyProgressController::revealRoutine(int32_t solves) {
    co_await engine::wait(kMarkDelay);
    // The player left the calendar: nothing more to show.
    if (!paneShowing()) {
        revealing = false;
        co_return;
    }
    shownSolves = std::clamp(solves, 0, kMarks);
    todayStarted = false;
    const bool seriesEnd =
        std::find(std::begin(kSeriesEnds), std::end(kSeriesEnds), solves) != std::end(kSeriesEnds);
    if (seriesEnd) {
        co_await engine::wait(kSeriesRewardDelay);
        if (!paneShowing()) {
            revealing = false;
            co_return;
        }
        seriesRewardShown = seriesOf(solves);
    }
    revealing = false;
    GameModel::updateCloudGameScores(true);
}
