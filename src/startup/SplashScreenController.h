// The first scene's controller: the start-up sequence, its loader chain and gate, the splash skin and
// tips, the background picker, the issue panes and the support mail.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/Widgets.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

class SplashScreenController : public engine::Behaviour<SplashScreenController>, public engine::CallReceiver {
  public:
    // Real seconds the splash may stand still before it raises issue 99.
    static constexpr double kWatchdogSeconds = 30;
    // Frame time after the first reachability result before the splash may be left.
    static constexpr float kMinSplashSeconds = 2;

    const char* typeName() const override { return "SplashScreenController"; }
    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;
    bool receiveCall(const std::string& method, const std::string& arg) override;

    // Creation, first frame and per-frame steps of the sequence.
    void awake() override;
    void start() override;
    void update(float dt) override;
    void onDisable() override;

    // ---- scene bindings ----
    engine::GameObject* theCanvas = nullptr;
    engine::GameObject* noNetworkText = nullptr;
    engine::GameObject* iBlock = nullptr;
    engine::GameObject* skinPicker = nullptr;
    engine::GameObject* issuePane = nullptr;
    engine::GameObject* lostProfilePane = nullptr;
    engine::GameObject* playerIDText = nullptr;  // carries the Text
    engine::GameObject* loadingText = nullptr;   // carries the Text and the "Dismiss" animator
    engine::GameObject* backingGrad = nullptr;
    engine::GameObject* pfxRoot = nullptr;
    engine::GameObject* showPickerToggle = nullptr;  // carries the check-box Image

    // ---- run-time state ----
    float tTime = 0;
    bool attInit = false;
    bool modelInit = false;
    bool loadingSetup = false;
    int32_t procsStarted = 0;
    int32_t sseCount = 0;
    bool skin0Restore = false;
    bool inSkinPicker = false;
    int32_t gameIssue = 0;
    double lastStartupCheckTime = 0;
    int32_t wpLoadIdx = 0;
    bool wordLibDBSucess = true;
    bool skinsDBSucess = false;
    bool avatarDBSucess = false;
    bool wordPackInfoSuccess = false;
    bool gameTextDBSucess = false;
    bool mosDescDBSuccess = false;
    bool landmarksDBSuccess = false;
    bool tournamentsSuccess = false;
    // The player went on past issue 2; the hand-over is retried once a login or upload ends.
    bool issue2Continued = false;
    // The hand-over asked for the main scene.
    bool sceneRequested = false;

    // ---- handlers and steps of the sequence ----
    void olCheckComplete(bool connected);
    void wordPackLoaded(int32_t wpIdx, bool success);
    void stageWordLibrary();
    void startupGameModel();
    void deactivateNotifications();
    static void initGameServices();

    // ---- splash display and panes ----
    void setSkin();
    void stageSkin(int32_t skin);
    void updateSkin(int32_t skin);
    void setPFX(int32_t skin);
    void loadDidYouKnowMessage();
    void showSkinPicker();
    void showPickerPrefToggle();
    void pickDefaultSkin(int32_t sID);
    void showIssuePane();
    void continueAfterIssue();
    void continueAfterProfileIssue();
    void contactSupport();
    void updateApp();

    // The tip for an index, and the support mail for the given ids and save-file bytes.
    static std::string didYouKnowText(int32_t index);
    static std::string supportMailLink(const std::string& address, const std::string& profileId,
                                       const std::string& scoresFile, const std::string& prefsFile);

  private:
    void firstFrame();
    void sizeCanvas(engine::GameObject* canvas);
    bool pickerDue() const;
    void showPickerOrCover();
    void loadRecords();

    engine::Routine getATTAuthroization();
    engine::Routine getGDPRAuthorization();
    engine::Routine setScreenEdges();
    engine::Routine waitForNetworkCheck();
    engine::Routine initGameModel();
    engine::Routine activateNotifications();
    engine::Routine loadBackend();
    engine::Routine loadTournaments();
    engine::Routine loadWordLibrary();
    engine::Routine loadAvatarDB();
    engine::Routine loadWordPackInfo();
    engine::Routine loadGameTextDB();
    engine::Routine loadMosaicDescriptions();
    engine::Routine loadLandmarksDB();
    engine::Routine loadWordFreq();
    engine::Routine loadSetup();

    engine::Wait waitForPoint15Seconds{0.15};
    bool initialWordsChecked_ = false;
};

// Makes the first scene's components known to scene files; safe to call more than once.
void registerStartupComponents();
