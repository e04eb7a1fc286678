// The reward wheel: presentation, readiness and the spin that starts by itself when left untouched.
#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/Routine.h"

class UIController;

class RewardWheelController : public engine::Behaviour<RewardWheelController> {
  public:
    const char* typeName() const override { return "RewardWheelController"; }
    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;
    void onDisable() override;

    // GameModel::rewardWheelState values.
    enum WheelState : int16_t {
        RW_CLOSED = -1,
        RW_PRESENTED = 0,
        RW_READY = 1,
        RW_SPIN_HELD = 2,
        RW_SPINNING = 3,
        RW_STOPPED = 4,
        RW_COLLECTING = 5,
    };

    // Opens the wheel: fresh input, fingers already down ignored, ready after 0.5 s, spins by itself
    // 5 s later if untouched; when done presses "back" on the interface.
    virtual void presentRewardWheel();
    // Starts the spin (a tap on the wheel, or the wait ran out).
    virtual void spin();

    UIController* uiController = nullptr;
    // The interface named in the scene file, or the main scene's "GameSetup" one.
    UIController* ui();
    // Fingers down when the wheel opened; they cannot spin it.
    int32_t ignoredTouches = 0;
    // The prize code the last spin paid, -1 none.
    int32_t lastPrize = -1;

  private:
    engine::GameObject* uiObject_ = nullptr;
    engine::Routine presentRoutine();
    engine::Routine spinRoutine();
    // Pays the drawn prize (Prefs::ddItem) and clears it.
    void collectPrize();
    engine::RoutineHandle presentHandle_;
    engine::RoutineHandle spinHandle_;
};
