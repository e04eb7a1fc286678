// The reward wheel pane: it spins to the prize drawn before it opened (Prefs::ddItem), shows it,
// credits it once, clears it from the player record and closes.
#pragma once

#include <cstdint>
#include <map>

#include "platform/Component.h"
#include "platform/Routine.h"

class UIController;

class RewardWheelController : public engine::Behaviour<RewardWheelController> {
  public:
    const char* typeName() const override { return "RewardWheelController"; }
    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;
    void onEnable() override;
    void onDisable() override;
    void update(float dt) override;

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
    // The controller's display states.
    enum DisplayState { DS_IDLE = 0, DS_SPINNING = 1, DS_PRIZE = 2 };

    static constexpr int32_t kSlots = 11;
    // Degrees of a slot when the final rotation is computed, and when the slot under the pointer is.
    static constexpr float kSlotSpin = 32.72f;
    static constexpr float kSlotRead = 32.73f;
    // Three full turns and half a slot.
    static constexpr float kSpinBase = 1096.36f;
    // A ring's start angle that means "turn in step with the rotor".
    static constexpr float kNoStartAngle = 99999;

    // Called by the interface on entering the wheel's screen.
    virtual void presentRewardWheel();
    // The slot of a prize code; a code outside the wheel lands on slot 9.
    static int32_t prizePosForIndex(int32_t prizeIdx);
    // Spins the rotor and the turning rings to the slot of prize code `prizeIdx`.
    void spinWheel(int32_t prizeIdx);
    void startRewardWheelSpin();
    void stopRewardWheelSpin();
    // A touch on the wheel: starts the spin when ready, stops it once the starting finger was lifted.
    void rewardWheelTouch();
    void updateTouchInput();
    void stopWheelEarly();
    void stopParticles();
    void spinComplete();
    void dismissRewardWheel();
    void resetWheel();
    // The pop-up of the prize's slot.
    engine::GameObject* rewardObject() const;

    UIController* uiController = nullptr;
    // The interface named in the scene file, or the main scene's "GameSetup" one.
    UIController* ui();

    engine::GameObject* goldIndicator = nullptr;
    engine::GameObject* mosaicTokenIndicator = nullptr;
    engine::GameObject* theWheel = nullptr;
    engine::GameObject* dummyWheel = nullptr;
    engine::GameObject* rewardHandler = nullptr;
    engine::GameObject* lightningController = nullptr;

    int32_t state = DS_IDLE;
    int32_t prizePos = 0;
    int32_t lastItem = -1;
    double startTime = -1;
    float finalRot = 0;
    float rewardWheelDTime = 0;
    // Fingers already on the screen when the wheel was presented.
    std::map<int, bool> curTouches;
    int32_t actTouchID = -1;
    bool touchDown = false;
    bool touchUp = false;

  private:
    engine::GameObject* mech(const std::string& path) const;
    engine::GameObject* ring(int32_t r) const;
    engine::GameObject* popup(int32_t slot) const;
    float ringRestAngle(int32_t r) const;
    void setPopupAnimators(bool enabled);
    void playAudio(engine::GameObject* go);
    engine::Routine rewardWheelPresented();
    engine::Routine rewardWheelSpinTimeout();
    engine::Routine rewardWheelDoneSpin();
    engine::Routine stopParticlesWithDelay();
    engine::Routine spinCompleteWithDelay();
    engine::Routine spinCompleteCleanUp();
    engine::Routine playRewardItemAfterDelay(float delay);
    engine::Routine postRewardWheelCollectReward();
    engine::Routine deactivateRewardWheel();
    engine::Routine dismissRewardWheelItem(float delay);
    engine::Routine doneCollectingWheelReward();
    engine::Routine setItemDeactivated();

    engine::GameObject* uiObject_ = nullptr;
    engine::RoutineHandle particlesHandle_;
    engine::RoutineHandle completeHandle_;
    engine::RoutineHandle doneSpinHandle_;
};
