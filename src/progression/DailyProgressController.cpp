// The daily-puzzle calendar pane.
#include "progression/DailyProgressController.h"

void DailyProgressController::setupDailyProgressPane(int32_t, bool) {}
void DailyProgressController::doDailyProgressReward(int32_t) {}
int32_t DailyProgressController::seriesOf(int32_t) {
    return 0;
}
engine::Routine DailyProgressController::revealRoutine(int32_t) {
    co_return;
}
