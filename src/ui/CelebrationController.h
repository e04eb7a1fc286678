// The end-of-board celebrations: confetti, fireworks or falling leaves, with their sounds.
#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/Routine.h"

class CelebrationController : public engine::Behaviour<CelebrationController> {
  public:
    const char* typeName() const override { return "CelebrationController"; }

    // Plays celebration 1 to 5; 0 lets the controller choose one for the board just solved.
    void playCelebration(int32_t number);
    // The choice for 0: the leaves on skin 12, else a confetti or firework other than the last one
    // (a chest level never gets the small confetti).
    static int32_t chooseCelebration();
    // The child object of a celebration ("Confetti1" ... "Leaves1"); nullptr outside 1 to 5.
    static const char* celebrationName(int32_t number);

  private:
    engine::Routine playRoutine(int32_t number);
};
