// The play bot's visit of the leaderboards: it opens the pane with the main screen's button, taps each
// tab, and taps its own row, which opens the profile pane; or it stays on the pane for a picture.
#pragma once

#include <cstdint>
#include <string>

#include "bot/BotErrand.h"

class LeaderboardTour : public BotErrand {
  public:
    // With `stayOnPane` the bot stops once the daily board is drawn again after the tabs.
    explicit LeaderboardTour(bool stayOnPane = false) : stay_(stayOnPane) {}

    void step(PlayBot& bot) override;
    bool finished() const override { return stage_ == Stage::Done; }
    // Past the main screen's button: from then on the visit leads on every screen.
    bool started() const override { return tapped_; }
    std::string failure() const override { return failure_; }

  private:
    enum class Stage { Open, Tab1, Tab2, Tab3, OwnRow, Profile, Done };
    void next(Stage s);
    bool waitedTooLong(PlayBot& bot);
    // The page `id` is drawn (the pane's rows show it); says what it shows.
    bool drawn(PlayBot& bot, const char* id);

    bool stay_;
    bool tapped_ = false;
    Stage stage_ = Stage::Open;
    int32_t tries_ = 0;
    std::string failure_;
};
