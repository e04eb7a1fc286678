// The monthly daily-puzzle calendar pane and the reveal of the newest solve.
#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/Routine.h"

class DailyProgressController : public engine::Behaviour<DailyProgressController> {
  public:
    const char* typeName() const override { return "DailyProgressController"; }

    // Check marks of a month, in four series.
    static constexpr int32_t kMarks = 26;
    // Last solve of each series (1-based).
    static constexpr int32_t kSeriesEnds[4] = {5, 11, 18, 26};

    // Draws the calendar for `solves` this month; with `complete` today's mark is drawn as started
    // so that the reveal can follow.
    virtual void setupDailyProgressPane(int32_t solves, bool complete);
    // Plays the reveal of the newest solve, then starts a score upload.
    virtual void doDailyProgressReward(int32_t solves);

    // The series (0-3) that solve number `solves` falls in; the last series beyond 26.
    static int32_t seriesOf(int32_t solves);

    // What the pane shows now.
    int32_t shownSolves = 0;
    bool todayStarted = false;
    // A reveal is running.
    bool revealing = false;
    // The skin's sprites were available for the last drawing.
    bool spritesDrawn = false;
    // The series (0-3) whose reward the last reveal showed, -1 none.
    int32_t seriesRewardShown = -1;

  private:
    engine::Routine revealRoutine(int32_t solves);
};
