// The play bot's errands on the daily calendar and the reward wheel: it solves the daily puzzle from the
// main screen's daily button, watches the calendar's reveal and leaves it with back; it opens the wheel
// with its button, touches to spin, lifts, touches to stop and waits for the prize to be credited.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

class PlayBot;
namespace engine {
class GameObject;
}

class ProgressionBot {
  public:
    enum class Errand { None, Daily, Wheel };
    // "daily", "wheel"; None for anything else.
    static Errand parse(const std::string& name);

    ProgressionBot(PlayBot& bot, Errand errand) : bot_(bot), errand_(errand) {}
    bool active() const { return errand_ != Errand::None; }
    // Takes the frame's decision on the screens of the errand; false leaves it to the rest of the bot.
    bool decide(int32_t uiState);
    // On the first scene: a returning player whose login the device does not keep goes on past the
    // lost-profile notice, as the notice's button lets a player do.
    void firstScene();

    // What the errand saw, for its report and for tests.
    bool revealWatched = false;  // the calendar was up until its reveal had played
    bool wheelSpun = false;      // the wheel was touched to spin, then touched to stop
    int32_t goldBefore = -1;     // the gold balance when the wheel opened
    int32_t prizeCode = -1;      // the prize the wheel held when it opened

  private:
    bool daily(int32_t uiState);
    bool wheel(int32_t uiState);
    void finish(const std::string& line);
    // Prints the screen points (pixels from the lower-left) of objects under `root`.
    void sayPoints(const std::string& title, engine::GameObject* root,
                   std::initializer_list<const char*> paths);

    PlayBot& bot_;
    Errand errand_;
    double screenSince_ = -1;  // when the bot first saw the errand's screen
    int32_t step_ = 0;
    bool left_ = false;  // the errand's screen was left
    bool pointsSaid_ = false;
};
