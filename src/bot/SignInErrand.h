// The play bot signs in with Google: the settings' Google button, a test account touched on the
// account chooser, the switch dialog accepted when the account is another profile's; then a nickname
// typed on the profile pane with key events and Return, and an avatar picked.
#pragma once

#include <cstdint>
#include <string>

#include "bot/BotErrand.h"

namespace engine {
class GameObject;
}

class SignInErrand : public BotErrand {
  public:
    static constexpr int32_t kAvatar = 4009;
    // `holdAt`: "chooser", "switch" or "delete" stay on that screen, "name" on the profile pane once
    // it answers the typed nickname; "deleted" confirms the deletion and waits for the fresh profile;
    // "" goes all the way. `account` is the chooser's row; `nickname` is typed (empty: none).
    SignInErrand(std::string holdAt, size_t account, std::string nickname);
    static bool knownHold(const std::string& hold) {
        return hold.empty() || hold == "chooser" || hold == "switch" || hold == "name" || hold == "delete" ||
               hold == "deleted";
    }

    void step(PlayBot& bot) override;
    bool finished() const override { return stage_ == Stage::Done; }
    // Past the settings button: from then on the errand leads on every screen.
    bool started() const override { return begun_; }
    std::string failure() const override { return failure_; }

  private:
    enum class Stage {
        OpenSettings,
        Google,
        Choose,
        Outcome,
        LeaveSettings,
        OpenProfile,
        Change,
        Type,
        NameShown,
        Avatar,
        Delete,
        Deleted,
        Leave,
        Done
    };
    bool tapOn(PlayBot& bot, int32_t state, engine::GameObject* button);
    engine::GameObject* find(const std::string& path) const;
    void next(Stage s);
    void waitedTooLong(PlayBot& bot, int patience = 600);
    bool deleting() const { return hold_ == "delete" || hold_ == "deleted"; }
    // Holds the screen a little over half a second, then ends the errand.
    void holdThenFinish();

    std::string hold_, nickname_;
    size_t account_;
    Stage stage_ = Stage::OpenSettings;
    std::string failure_;
    int32_t tries_ = 0;
    bool switched_ = false;
    bool tappedGoogle_ = false;
    bool begun_ = false;
    int32_t held_ = 0;
    std::string deletedProfile_;
};
