// The tutorial controller: for now only what the game flow reads of the running step.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"

class OnboardingController : public engine::Behaviour<OnboardingController> {
  public:
    const char* typeName() const override { return "OnboardingController"; }

    // Game-clock second at which the running tutorial step started.
    static inline uint32_t lastOBStart = 0;

    // Re-evaluates the tutorial rules now; starts nothing during a state change, a running step or
    // while steps are held back. The rules themselves come with the tutorial screens.
    virtual void forceOBCheck();
    int32_t obChecks = 0;

    // The name of a tutorial step (GameModel::obFlagState), as reports carry it.
    static std::string stepName(int32_t step);
};
