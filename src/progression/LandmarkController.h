// The landmarks' transitions after a level, the landmarks pane and the discovery at main-scene start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Routine.h"

class UIController;

class LandmarkController : public engine::Behaviour<LandmarkController> {
  public:
    const char* typeName() const override { return "LandmarkController"; }
    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;
    void start() override;

    // Applies the first pending landmark transition (a finished build stage, the last stage, an
    // unveil or upgrade paid from the coin bank) and shows its card; with nothing pending ends the
    // post-level rewards. Does not save the player record.
    virtual void checkForLandmarksUpdate();
    // The landmark card was closed: looks for the next transition 0.25 s later.
    virtual void advanceAfterLandmarkUpdate();
    // Fills the landmarks pane when it is entered.
    virtual void showLandmarksPane();

    // The player collected landmark coins in the pane; leaving the pane starts a score upload.
    bool lmPanelCoinsCollected = false;

    // The interface that shows the landmark cards and ends the reward sequence.
    UIController* uiController = nullptr;
    // The interface named in the scene file, or the main scene's "GameSetup" one.
    UIController* ui();

    // A landmark update code: id (2), state before (2), after (2), title (2), status (2),
    // the status line's number (5), gold already credited (4).
    static std::string updateCode(int32_t id, int32_t before, int32_t after, int32_t title, int32_t status,
                                  int32_t number, int32_t reward);
    // Moves every undiscovered landmark revealed by a completed main picture to its first stage and
    // queues its discovery card in GameModel::landmarkUpdates.
    static void discoverLandmarks();

    // The code of the last transition taken (empty before any); shown 0.25 s later.
    std::string lastUpdateCode;

    // Collects the coins waiting at landmark `id` from the pane: credits them, restarts its
    // collector and saves. Returns the coins collected.
    virtual int32_t collectLandmarkCoins(int32_t id);
    // Shows a landmark card through the interface, closing with `callback`.
    virtual void showLandmarksUpdate(const std::string& code, int32_t callback);
    // Every card code handed to the interface, oldest first.
    std::vector<std::string> shownCodes;

  private:
    engine::GameObject* uiObject_ = nullptr;
    engine::Routine showUpdateAfterDelay(std::string code);
    engine::Routine checkAfterDelay();
    engine::Routine discoverAfterStart();
};
