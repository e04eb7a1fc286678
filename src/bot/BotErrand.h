// Work the play bot does on the game's screens once its levels are played (settings, profile, ...).
#pragma once

#include <string>

class PlayBot;

class BotErrand {
  public:
    virtual ~BotErrand() = default;
    // Called once a frame, when the bot's hand is idle, until finished() or failed(); first on the main
    // screen.
    virtual void step(PlayBot& bot) = 0;
    virtual bool finished() const = 0;
    // It has begun; before that the bot only hands it the main screen.
    virtual bool started() const = 0;
    virtual bool failed() const { return !failure().empty(); }
    virtual std::string failure() const { return {}; }
};
