// The play bot's visit of the store: it opens the store by touching the gold indicator, buys gold
// pack 1 on the store's purchase sheet, cancels a purchase on the sheet, tries a background, buys gold
// when short and then that background with gold through the confirm dialog. It can stop and stay on
// the pane, the sheet or the confirm dialog for a screenshot.
#pragma once

#include <cstdint>
#include <string>

#include "bot/BotErrand.h"

namespace engine {
class GameObject;
}

class StoreBot : public BotErrand {
  public:
    // `holdAt`: "", "pane", "sheet" or "confirm".
    explicit StoreBot(std::string holdAt = "");
    static bool knownHold(const std::string& hold);

    void step(PlayBot& bot) override;
    bool finished() const override { return stage_ == Stage::Done; }
    bool started() const override { return tappedStore_; }
    std::string failure() const override { return failure_; }
    // Stopped where it was asked to, with the screen settled.
    bool holding() const { return holding_; }

  private:
    enum class Stage {
        OpenStore,
        WaitForGoods,
        BuyGold,
        WaitForGold,
        CancelOne,
        WaitForCancel,
        TrySkin,
        ReopenStore,
        TopUp,
        WaitForTopUp,
        BuySkin,
        Confirm,
        WaitForSkin,
        Done
    };
    engine::GameObject* content(const std::string& path) const;
    // A row brought into view in the store's list, then tapped; false when it is not there.
    bool tapInList(PlayBot& bot, engine::GameObject* control);
    bool tapSheet(PlayBot& bot, const char* button);
    void next(Stage s);
    bool patienceOver(PlayBot& bot, const char* waitingFor);
    bool hold(PlayBot& bot, const char* at);

    std::string holdAt_;
    Stage stage_ = Stage::OpenStore;
    std::string failure_;
    int32_t frames_ = 0;
    int32_t goldBefore_ = 0;
    int32_t skin_ = 0;
    bool holding_ = false;
    bool tappedStore_ = false;
};
