// The play bot on the headless engine.
#include "bot/HeadlessPlay.h"

#include <chrono>

HeadlessPlay::HeadlessPlay(PlayBotOptions options, float frameSeconds)
    : driver_(std::make_unique<engine::HeadlessDriver>(frameSeconds)), bot_(std::move(options), hand_) {
    // Each frame waits for the files, backend answers and board builds it asked for, so a run goes the
    // same way however fast it steps and however slow the machine and the service are.
    driver_->setWaitForBackground(true);
}

bool HeadlessPlay::start(const std::string& scene) {
    return driver_->loadScene(scene);
}

void HeadlessPlay::step() {
    bot_.frame(driver_->engine(), driver_->frameSeconds());
    driver_->advanceFrames(1);
}

PlayBot::Status HeadlessPlay::run(const std::function<bool()>& stop) {
    const auto began = std::chrono::steady_clock::now();
    while (bot_.status() == PlayBot::Status::Running) {
        if (stop && stop()) break;
        step();
    }
    wall_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return bot_.status();
}
