// The tutorial controller: what the game flow, screens and item buttons call and read of the
// running step.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"
#include "platform/Event.h"

class OnboardingController : public engine::Behaviour<OnboardingController> {
  public:
    const char* typeName() const override { return "OnboardingController"; }

    // Allowed-tap codes of the steps started from outside.
    static constexpr int32_t kTapMosaicSwap = 16;
    static constexpr int32_t kTapStore = 64;
    // The reward-ad step lets only the watch-ad button (item-free command) through.
    static constexpr int32_t kTapRewardAd = 0;

    // Game-clock second at which the running tutorial step started.
    static inline uint32_t lastOBStart = 0;

    // Raised when a tutorial step ends.
    using OnboardingComplete = engine::Event<>;
    static inline OnboardingComplete OBOnboardingComplete;
    // Declared for the currency indicators; the tutorial raises no token change of its own.
    using UpdateTokenBalance = engine::Event<std::string, int32_t>;
    static inline UpdateTokenBalance OBUpdateTokenBalance;

    // Re-evaluates the tutorial rules now; starts nothing during a state change, a running step or
    // while steps are held back.
    virtual void forceOBCheck();
    int32_t obChecks = 0;

    // The player did what the running step asked: next pane or pointer, or the step ends.
    virtual void advanceState();
    // The steps other controllers start directly.
    virtual void runOBMosaicSwap();
    virtual void runOBRewardAd();
    virtual void runOBStore();

    // The board word the first-game step points at.
    int32_t activeWord = -1;
    // Panes of the running step still to show after the current one.
    int32_t panesLeft = 0;

    // The name of a tutorial step (GameModel::obFlagState), as reports carry it.
    static std::string stepName(int32_t step);

  private:
    // Starts `step` with `panes` panes and the allowed-tap code `tapCode`.
    void beginStep(int32_t step, int32_t panes, int32_t tapCode);
    // Ends the running step and records it as shown.
    void endStep();
};
