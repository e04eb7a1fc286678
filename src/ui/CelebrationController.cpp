// The end-of-board celebrations: which one plays, its particles and sounds, and its 8 s run.
#include "ui/CelebrationController.h"

#include "model/GameModel.h"
#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/Particles.h"

namespace {

// Picks an end-of-board celebration and runs it as a timed routine. playCelebration settles the
// number, records it as the last one shown and starts playRoutine, which switches on the matching
// child object, restarts its particles, plays its sounds and hides it again after 8 seconds. The
// recorded number is what chooseCelebration avoids next time.
bool sfxOn() {
    return GameModel::gamePrefs && GameModel::gamePrefs->sfxOn == 1;
}

void playSound(engine::GameObject* go) {
    if (!go) return;
    if (auto* a = go->getComponent<engine::AudioSource>()) a->play();
}

}  // namespace

const char* CelebrationController::celebrationName(int32_t number) {
    switch (number) {
        case 1:
            return "Confetti1";
        case 2:
            return "Confetti2";
        case 3:
            return "Fireworks1";
        case 4:
            return "Fireworks2";
        case 5:
            return "Leaves1";
        default:
            return nullptr;
    }
}

int32_t CelebrationController::chooseCelebration() {
    if (GameModel::lastSkin == 12) return 5;
    // True at 0, 4, 8 and so on games played.
    const bool chestLevel = GameModel::localGamesPlayed() % 4 == 0;
    int32_t choice = 0;
    do {
        // Draws from 2 to 4 on a chest level, else from 1 to 4, and repeats while the draw equals
        // the last celebration. After a 3 on a chest level, 2 or 4 remains, so a different number
        // can always be drawn.
        choice = chestLevel ? 2 + GameModel::rnd.range(0, 3) : 1 + GameModel::rnd.range(0, 4);
    } while (choice == GameModel::lastRewardAnim);
    return choice;
}

void CelebrationController::playCelebration(int32_t number) {
    if (number == 0) number = chooseCelebration();
    GameModel::lastRewardAnim = number;
    // Unknown numbers stop here, so playRoutine can use the name without a null check.
    if (!celebrationName(number)) return;
    startRoutine(playRoutine(number));
}

engine::Routine CelebrationController::playRoutine(int32_t number) {
    co_await engine::endOfFrame();
    engine::GameObject* celebration = gameObject()->findQuiet(celebrationName(number));
    if (!celebration) co_return;
    celebration->setActive(true);
    if (number <= 4) {
        for (const auto& child : celebration->children()) {
            if (auto* ps = child->getComponent<engine::ParticleSystem>()) {
                // Clearing first removes particles left from an earlier run.
                ps->clear();
                ps->play();
            }
        }
    }
    float waited = 0;
    if (sfxOn()) {
        switch (number) {
            case 1:
                playSound(celebration->findQuiet("Cele1"));
                break;
            case 2:
                for (const char* name : {"ConfettiPump1", "ConfettiPump2", "ConfettiDrop"})
                    playSound(celebration->findQuiet(name));
                break;
            case 5:
                playSound(celebration);
                break;
            default:
                break;
        }
    }
    if (number == 3 || number == 4) {
        // The rockets go up before the bang is heard.
        co_await engine::wait(0.5);
        waited = 0.5f;
        // The setting is read again because it may have changed during the wait.
        if (sfxOn()) playSound(celebration);
    }
    // Subtracting the time already waited keeps the run at 8 seconds: fireworks wait another 7.5.
    co_await engine::wait(8.0 - waited);
    celebration->setActive(false);
}
