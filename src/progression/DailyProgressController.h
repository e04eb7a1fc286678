// The monthly daily-puzzle calendar pane: 26 checks in four series with their rewards, and the timed
// reveal of a new solve (check, avatar or wheel, avatar fly-out, gold and item fly-ins, next series).
#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"
#include "platform/Graphics.h"
#include "platform/Routine.h"

class DailyProgressController : public engine::Behaviour<DailyProgressController> {
  public:
    const char* typeName() const override { return "DailyProgressController"; }
    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;

    // Check marks of a month, in four series.
    static constexpr int32_t kMarks = 26;
    // Solve count at the end of each series.
    static constexpr int32_t kSeriesEnds[4] = {5, 11, 18, 26};
    // Special avatars run from 4201 to 4252; a series past the last one shows a wheel.
    static constexpr int32_t kFirstAvatar = 4201;
    static constexpr int32_t kLastAvatarOffset = 51;
    // Gold paid for each solve past the 26th.
    static constexpr int32_t kExtraDayGold = 40;

    // Draws the calendar for `solves` solves; with `complete` the check at index `solves` is drawn as
    // started, ready for the reveal of the next solve.
    virtual void setupDailyProgressPane(int32_t solves, bool complete);
    // Plays the reveal of solve number `solved` and forces the score upload.
    virtual void doDailyProgressReward(int32_t solved);

    // The series in progress at a solve count (or the series of a check index): 0-3.
    static int32_t dailyCurSeries(int32_t solves);
    // First check index of series 1-3, 26 for 4, 0 otherwise.
    static int32_t dailySeriesStart(int32_t series);
    // Number of checks of a series: series + 5 for 1-3, else 5.
    static int32_t dailySeriesLength(int32_t series);
    // The 1-based series a solve count completes (1 at 5, 2 at 11, 3 at 18, 4 at 26), else 0.
    static int32_t dailySeriesComplete(int32_t solves);
    // Colours the gradient of "Series" + series with the skin's "dps" + series colours.
    void setSeriesPaneColor(int32_t series);
    // A demonstration of every reveal one after another; nothing in the game starts it.
    void demoBoardAnimations();

    // Scene references.
    engine::GameObject* dailyProgressPane = nullptr;
    engine::GameObject* leaderboardButton = nullptr;
    engine::GameObject* goldIndicator = nullptr;
    engine::GameObject* checkRevealPS = nullptr;
    engine::GameObject* avatarRevealPS = nullptr;
    engine::GameObject* cardRevealPS = nullptr;
    // The grey look of rewards not yet earned.
    engine::MaterialParams disabledMaterial;
    // Scene template of the fly-in object (an image, an animation component and an audio source).
    std::string avatarAnimatorTemplate = "DailyFlyIn";
    // The demonstration's own solve counter.
    int32_t demoSolves = 0;

  private:
    engine::GameObject* part(const std::string& path) const;
    // The avatar shown by series `series` this month.
    int32_t avatarNumber(int32_t series) const;
    bool avatarSeries(int32_t series) const;
    void playPaneAudio(size_t index);
    // A fly-in object showing `sprite` (nullptr when the template is missing).
    engine::GameObject* makeFlyIn(const std::shared_ptr<const engine::Sprite>& sprite,
                                  const std::string& name);
    engine::Routine refreshUIMaterial();
    engine::Routine dailyCheckReveal(float delay, int32_t series, int32_t i);
    engine::Routine dailyAvatarReveal(float delay, int32_t series);
    engine::Routine dailyAvatarDrop(float delay, int32_t series);
    engine::Routine dailySeriesGoldReward(float delay, int32_t series);
    engine::Routine dailyItemRewardAnimate(std::string itemPath, float delay);
    engine::Routine dailyRevealNextSeries(float delay, int32_t series);
    engine::Routine demoRoutine();
};
