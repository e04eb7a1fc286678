// The landmarks pane: the fifteen cards, unveiling and upgrading with gold, collecting coins, and every
// forward step of a landmark (discovery at main-scene start, build stages, steps the coin bank pays).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/Widgets.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine
class GameSetupController;
class OnboardingController;
class UIController;

class LandmarkController : public engine::Behaviour<LandmarkController>, public engine::CallReceiver {
  public:
    // The tagged children of a card, by their key id x 100 + tag.
    enum lmETag : int32_t { country = 0, icon = 1, flag = 2, name = 3, loc = 4, potential = 5, mostogo = 6 };
    static const char* tagName(lmETag tag);

    const char* typeName() const override { return "LandmarkController"; }
    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;
    void awake() override;
    void start() override;
    void update(float dt) override;
    void onEnable() override;
    void onDisable() override;
    // Scene bindings: the cards' buttons and collectors, the dialog's buttons, "CollectAllRewards".
    bool receiveCall(const std::string& method, const std::string& arg) override;

    // ---- called by the interface ----

    // Applies the first pending landmark step after a level and shows its card 0.25 s later; with
    // nothing pending ends the post-level rewards. Does not save the player record.
    virtual void checkForLandmarksUpdate();
    // The card of a step was dismissed: looks for the next step 0.25 s later.
    virtual void advanceAfterLandmarkUpdate();
    // Entering the pane: resets the per-opening flags, colours the frame and draws every card.
    virtual void showLandmarksPane();

    // ---- bound to scene controls ----

    // A card's unveil/upgrade button: asks for confirmation, or opens the out-of-gold dialog.
    void completeLandmarkUpgrade(int32_t lmID);
    void confirmLandmarkUpgrade();
    void cancelLandmarkUpgrade();
    // A card's collector: credits the coins waiting at landmark `id`.
    void collectLandmarkCoins(int32_t id);
    void collectAllLandmarkCoins();
    void preloadLandmarkSprites();

    // A landmark picture arrived; the pane's cards take those asked for with code 1.
    void updateLandmarkSprite(int32_t img, int32_t callback);

    // ---- internal steps, public for the tests ----

    void updateLandmarkCard(engine::GameObject* card);
    void setCollectAllRewardsActive(bool active);
    void preloadLandmarkElements();
    void requestConfirmLandmarkUpgrade(const std::string& message);
    // Moves every undiscovered landmark whose picture is finished to its first stage and queues its
    // discovery card in GameModel::landmarkUpdates; saves when one was found.
    void discoverLandmarks();
    // A landmark update code: id (2), state before (2), after (2), title (2), status (2), the status
    // line's number (5), gold already credited (4). A value too wide for its field makes a longer
    // code, which the card ignores.
    static std::string updateCode(int32_t id, int32_t before, int32_t after, int32_t title, int32_t status,
                                  int32_t number, int32_t reward);
    // "Scroll View/Viewport/Content/NN" under the pane, or null.
    engine::GameObject* cardFor(int32_t id) const;

    // ---- fields ----

    GameSetupController* gameController = nullptr;
    UIController* uiController = nullptr;
    OnboardingController* onboardingController = nullptr;
    engine::GameObject* landmarksPane = nullptr;
    // Parent of the fifteen cards: the pane's "Scroll View/Viewport/Content".
    engine::GameObject* landmarkList = nullptr;
    // The unveil/upgrade confirmation, with its "Message" text.
    engine::GameObject* landmarkConfirmDialog = nullptr;
    // The gold indicator, with its currency indicator.
    engine::GameObject* goldIndicator = nullptr;
    // Coins were collected one landmark at a time since the pane opened; leaving uploads the scores.
    bool lmPanelCoinsCollected = false;
    float elTime = 0;
    // One undiscovered card shows its "MosToGo" line since the pane opened.
    bool lmpMosToGoShown = false;
    int32_t lmUpgradeID = 0;
    int32_t lmUpgradeCost = 0;
    engine::Button* collectAllRewardsButton = nullptr;
    engine::Text* collectAllRewardsButtonLabel = nullptr;
    engine::Color dimColor{1, 1, 1, 0.5f};
    std::map<int32_t, engine::GameObject*> lmElems;
    engine::Wait waitForTwoSeconds{2.0};

    // The interface named in the scene file, or the main scene's "GameSetup" one.
    UIController* ui();

  private:
    OnboardingController* onboarding();
    void bindSceneObjects();
    // Coins waiting at `id` taken from its collector, the last-collect time moved on; 0 when none.
    int32_t takeCollectorCoins(int32_t id);
    void resetCollector(engine::GameObject* card);
    void flyCoins(engine::GameObject* from, int32_t amount);
    engine::Routine checkForDiscoveredLandmarks();
    engine::Routine warmLandmarkSprites();
    // Fits the card's upgrade button to its label once the label is measured.
    engine::Routine updateUpgradeButton(uint64_t cardSerial, int32_t id);
    engine::Routine checkForLandmarksUpdateAfterDelay(float delay);
    engine::Routine showLandmarkUpdateAfterDelay(float delay, std::string code);

    engine::GameObject* uiObject_ = nullptr;
    engine::GameObject* onboardingObject_ = nullptr;
    engine::GameObject* gameObject_ = nullptr;
};
