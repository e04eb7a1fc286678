// The play bot on the headless engine: the game from its first scene at a fixed step, as fast as it goes.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "bot/PlayBot.h"
#include "platform/headless/HeadlessDriver.h"

class HeadlessPlay {
  public:
    explicit HeadlessPlay(PlayBotOptions options, float frameSeconds = 1.0f / 60.0f);

    // Loads the first scene; false when it does not load.
    bool start(const std::string& scene = "Startup");
    // Steps frames until the bot is done or has given up, or `stop` (asked before every frame) says so.
    PlayBot::Status run(const std::function<bool()>& stop = {});
    // One frame: the bot's hand, then the engine's step, then the files that frame asked for.
    void step();

    PlayBot& bot() { return bot_; }
    engine::HeadlessDriver& driver() { return *driver_; }
    // Wall-clock seconds spent in run().
    double wallSeconds() const { return wall_; }

  private:
    std::unique_ptr<engine::HeadlessDriver> driver_;
    TouchHand hand_;
    PlayBot bot_;
    double wall_ = 0;
};
