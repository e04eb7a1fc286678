// The play bot's visit of the settings: sound effects off, clues hidden, a default background and an
// open avatar picked, each through the panes' own controls; or a walk to one pane that stays open.
#pragma once

#include <cstdint>
#include <string>

#include "bot/BotErrand.h"

namespace engine {
class GameObject;
}

class SettingsTour : public BotErrand {
  public:
    // What the tour picks.
    static constexpr int32_t kDefaultSkin = 3;
    static constexpr int32_t kAvatar = 4005;

    // With a pane ("settings", "gameset", "appearance", "privacy", "avatar") the bot only opens it and
    // leaves it on screen.
    explicit SettingsTour(std::string stopAtPane = "");
    static bool knownPane(const std::string& pane);

    void step(PlayBot& bot) override;
    bool finished() const override { return stage_ == Stage::Done; }
    // Past the settings button: from then on the tour leads on every screen.
    bool started() const override { return pressedSettings_; }
    std::string failure() const override { return failure_; }

    // The choices as the player record holds them ("sound effects off, clues hidden, ...").
    static std::string choicesNow();

  private:
    enum class Stage {
        OpenSettings,
        Sound,
        OpenGame,
        Clues,
        LeaveGame,
        OpenAppearance,
        Skin,
        LeaveAppearance,
        OpenProfile,
        Avatar,
        LeaveProfile,
        LeaveSettings,
        Done
    };
    // Taps `button` once the screen is `state`; true when the tap was queued.
    bool tapOn(PlayBot& bot, int32_t state, engine::GameObject* button);
    engine::GameObject* find(const std::string& path) const;
    void next(Stage s);
    bool waitedTooLong(PlayBot& bot);

    std::string stopAt_;
    Stage stage_ = Stage::OpenSettings;
    std::string failure_;
    int32_t tries_ = 0;
    bool announced_ = false;
    bool pressedSettings_ = false;
};
