// The tutorial controller: chooses the next step, shows its panes and pointers, gates the rest of the
// game while it runs and records it as done.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Widgets.h"

namespace engine {
class Animation;
class GameObject;
}  // namespace engine
class GameSetupController;
class PlayboardController;
class UIController;

class OnboardingController : public engine::Behaviour<OnboardingController>, public engine::CallReceiver {
  public:
    const char* typeName() const override { return "OnboardingController"; }
    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;
    bool receiveCall(const std::string& method, const std::string& arg) override;
    void awake() override;
    void onEnable() override;
    void start() override;
    void update(float dt) override;

    // Allowed-tap codes of the steps started from outside.
    static constexpr int32_t kTapFirstGame = 3;
    static constexpr int32_t kTapMosaicSwap = 16;
    static constexpr int32_t kTapStore = 64;
    // Seconds between two checks of the rules.
    static constexpr double kPollSeconds = 0.5;

    // Game-clock second at which the running tutorial step started.
    static inline uint32_t lastOBStart = 0;

    // Raised with every tutorial-complete and tutorial-exit report.
    using OnboardingComplete = engine::Event<>;
    static inline OnboardingComplete OBOnboardingComplete;
    // Declared for the currency indicators; the tutorial raises no token change of its own.
    using UpdateTokenBalance = engine::Event<std::string, int32_t>;
    static inline UpdateTokenBalance OBUpdateTokenBalance;

    // Asks the rules for a step and starts it. A screen change asks while its flag is set, so there it
    // only clears the choice and restarts the half-second wait.
    virtual void forceOBCheck();
    void checkForOBToRun();

    // The player did what the showing pane asked.
    virtual void advanceState();
    // A pane's OK-type button (the pane number) and its close button.
    void obHitButton(int32_t buttonID);
    void obExitButton(int32_t buttonID);
    // The steps other controllers start directly; dropped while another step runs.
    virtual void runOBMosaicSwap();
    virtual void runOBRewardAd();
    virtual void runOBStore();
    // The first-game step; starts only on the new player's fixed first board.
    void runOBFirstGame();

    void endOnboarding(bool markComplete);
    static void markOBFlagComplete(int32_t flag);
    void analyticsStartOnboarding(const std::string& name);
    void analyticsEndOnboarding();
    void analyticsExitOnboarding(int32_t pane);

    // Timed pane and pointer routines (also used by the step scripts).
    void showPane(int32_t pane, float delay, const std::string& valueStr = {});
    void dismissPane(int32_t pane, float delay);
    void showUniversalPointer(int32_t pointer, float delay);
    void dismissUniversalPointer(float delay);

    // The name of a tutorial step (GameModel::obFlagState), as failure reports carry it.
    static std::string stepName(int32_t step);
    // The first board of a new player, which the first-game script is written for, is in play.
    static bool fixedFirstBoardInPlay();
    // The object the universal pointer of `pointer` points at ("" for none; the own leaderboard row
    // for 441 is found at run time).
    static std::string pointerTargetName(int32_t pointer);
    // "Pane" or "Pointer" + the number in at least three digits.
    static std::string objectName(const char* kind, int32_t number);

    // Scene bindings.
    GameSetupController* gameController = nullptr;
    UIController* uiController = nullptr;
    engine::GameObject* universalPointer = nullptr;
    engine::GameObject* bgFadeButton = nullptr;
    PlayboardController* pbController = nullptr;

    // Number of the pane whose show routine was started last (set before its delay).
    int32_t onPane = 0;
    // The board word the first-game pointers and "-WORD-" refer to.
    int32_t activeWord = -1;
    // Analytics name of the running step.
    std::string tutName;
    // The controller's children named "Pane...", "Pointer..." and "Button...", by name.
    std::map<std::string, engine::GameObject*> obObjects;
    double lastOBC = 0;
    // Board corner (world) and cell size (board units) copied when a word pointer starts.
    float pbsX = 0, pbsY = 0, cellSize = 0;
    engine::RoutineHandle activeDragLoop, activeFLLoop, crStartDragPointer, crStartFLPointer;
    engine::Animation* currentDWPointerAnimation = nullptr;
    engine::Animation* currentFLPointerAnimation = nullptr;

  private:
    // What every runner does first: the running flags, the start time and the allowed-tap code.
    void startStep(int32_t step, int32_t tapCode);
    // A direct start: dropped while a step runs, once done, or when its pane is not in the scene.
    bool mayStartDirectly(int32_t step, int32_t firstPane) const;
    engine::GameObject* obObject(const std::string& name) const;
    void resolveNeighbours();
    void playClickSound();
    void restoreMainButtons();
    // One advance of the first game, by the pane that shows.
    void advanceFirstGame();
    void finishStep();

    engine::Routine showPaneAfterTime(int32_t pane, float delay, std::string valueStr);
    engine::Routine dismissPaneAfterTime(int32_t pane, float delay);
    engine::Routine showUniversalPointerAfterTime(int32_t pointer, float delay);
    engine::Routine dismissUniversalPointerAfterTime(float delay);
    engine::Routine startFLWordPointerAfterTime(int32_t pointer, int32_t word, float delay);
    engine::Routine startDragWordPointerAfterTime(int32_t pointer, int32_t word, int32_t sx, int32_t sy,
                                                  int32_t ex, int32_t ey, int32_t dir, float delay);
    engine::Routine iteratePointer(engine::Animation* anim);
    engine::Routine inactivatePointerAfter(int32_t pointer, float delay);
    void endFLWordPointer(int32_t pointer);
    void endDragWordPointer(int32_t pointer);
    void startDragPointer(int32_t pointer, int32_t word, int32_t sx, int32_t sy, int32_t ex, int32_t ey,
                          int32_t dir);
    // Places a word pointer at the board's corner and returns the animated child (null when the
    // pointer or the board view is missing).
    engine::Animation* placeWordPointer(int32_t pointer, float angle);

    engine::GameObject* gameObject_ = nullptr;
    engine::GameObject* uiObject_ = nullptr;
    // Pending pane shows by pane number: a dismissal cancels the show it overtakes.
    std::map<int32_t, engine::RoutineHandle> pendingShows_;
    std::map<int32_t, uint32_t> showCount_;
};
