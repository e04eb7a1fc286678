// The main scene's game-flow controller: next-board building, the play request and word-pack rounds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "content/Tournaments.h"
#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/Widgets.h"

class UIController;
class MobileAdController;
class OnboardingController;
class PlayboardController;
namespace engine {
class GameObject;
}

class GameSetupController : public engine::Behaviour<GameSetupController>, public engine::CallReceiver {
  public:
    const char* typeName() const override { return "GameSetupController"; }

    // ---- board building ----
    std::vector<std::string> genPBs;  // candidate board texts of this batch
    int32_t buildBoards = 0;
    int32_t builtBoards = 0;
    // 0 next job, 1 job running, 2 choose, 3 idle, 4 first game started.
    int32_t buildState = 3;
    int32_t buildSize = 0;
    int32_t buildDiff = 1;
    int32_t buildMaxTier = 1;
    bool buildRebuildWL = false;
    bool buildType = false;  // a daily-puzzle batch

    // ---- play request ----
    uint32_t lastGTP = 0;
    bool playButtonHit = false;
    // A daily request waits for today's board: the day loop may build it meanwhile.
    bool awaitingDaily = false;
    // Today's daily board is built and no daily batch is replacing it.
    bool dailyBoardReady() const;

    // ---- word-pack round ----
    std::vector<int32_t> wpsToLoad;
    int32_t wpLoadIdx = 0;
    bool wordLibLoadSuccess = true;

    // Scaled game time of the critical loop's and the events loop's last runs.
    float lastCEL = 0;
    float lastEL = 0;

    // ---- ad request pacing ----
    int32_t rewardAdLoadCount = 12;
    int32_t interstitialAdLoadCount = 40;
    int32_t bannerAdLoadCount = 57;
    bool adBannerUpdate = false;
    bool adBannerAvailable = false;

    // Scene references.
    UIController* theUIController = nullptr;
    MobileAdController* adController = nullptr;
    engine::GameObject* goldIndicator = nullptr;
    engine::GameObject* mosaicTokenIndicator = nullptr;
    engine::GameObject* tournamentRewardPane = nullptr;
    engine::GameObject* referralRewardPane = nullptr;
    OnboardingController* onboardingController = nullptr;
    engine::GameObject* theCanvas = nullptr;
    engine::GameObject* crosswordSolverPane0 = nullptr;  // phone pane template
    engine::GameObject* crosswordSolverPane1 = nullptr;  // tablet pane template
    engine::GameObject* mosaicSolver = nullptr;
    engine::GameObject* tournamentsMainButton = nullptr;
    engine::GameObject* lightningController = nullptr;
    engine::GameObject* landmarkController = nullptr;
    engine::GameObject* repBannerAd = nullptr;
    engine::GameObject* repInterstitialAd = nullptr;
    // Found or made when the controller is created.
    engine::GameObject* crosswordSolverPane = nullptr;
    engine::GameObject* soundtrack = nullptr;

    void awake() override;
    void onEnable() override;
    void start() override;
    void update(float dt) override;
    void onDisable() override;
    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;

    // ---- life cycle and callbacks ----
    void onApplicationPause(bool paused);
    void onApplicationFocus(bool focused);
    void olCheckComplete(bool connected);
    void cloudSettingsUpdate(const std::string& code, int32_t direction);
    void signedIn();
    void showMessageDialog(const std::string& message);
    void dismissMessageDialog();
    void externalForceOBCheck();
    // The mosaic swap button: swaps main and replay mosaic; during a tutorial step only the swap step's.
    void swapMosaics();
    // Shows the loaded rewarded ad with the game's sound paused; the ad layer's callbacks pay it.
    void showRewardAd();
    // Handlers of the online services' outcomes that need no action here.
    void accountProcessFailure(const std::string& message);
    void updateCloudGameScoresSuccess(const std::string& response);
    void updateCloudGameScoresFail(const std::string& error);
    // Entry points bound to scene controls.
    void updateApp();
    void muteAudioListener();
    void restoreAudioListener();
    void muteSoundtrack();
    void restoreSoundtrack();
    void deactivateNotifications();
    engine::Routine restoreMusicVolume();
    // Polls once a second until the device is online, then reconnects once.
    engine::Routine reconnectBackendAfterNetworkCheck();
    bool reconnectRunning = false;
    // Bound to a scene control; the platform needs no authorisation request, so it only yields a frame.
    engine::Routine RequestNotificationAuthorization();
    // For the tutorial: the board view of the crossword pane, and ending the tile drag on it.
    PlayboardController* crosswordPlayboardController() const;
    void dropCrosswordCurrentTile();

    // What the main scene decides about the level board when it starts.
    void startupBuildDecision();
    void setupPuzzleBuild(bool daily);
    // Difficulty (1 to 3) of the board at 0-based level `level`.
    static int32_t batchDifficulty(int32_t level, bool daily);
    // Index of the best candidate board text, -1 when none has a word.
    static int32_t bestCandidate(const std::vector<std::string>& candidates);
    // One step of the build machine; runs every frame.
    void advanceBuildMachine();
    // Every 0.15 s: the board hand-over (keeps a level board built ahead and puts it into play) and
    // the rewarded-ad results.
    void criticalEventsLoop();
    // Every 1.47 s: day rolls, the daily puzzle, one game note, ad pacing, one cached analytics event,
    // award and spend, the record upload and the referral acknowledgement.
    void eventsLoop();
    // Request pacing: true when this eligible run makes the request.
    static bool paceRequest(int32_t& counter, int32_t limit);
    // One game note of Prefs::gNotes.
    void handleGameNote(const std::string& note);
    // Replays the first cached award and the first cached spend.
    void replayCachedAward();
    void replayCachedSpend();
    // The place text of a tournament rank: "1st", "2nd", "3rd", else rank + "th".
    static std::string placeText(int32_t rank);

    // Ads of the events loop.
    void initAds();
    void updateAdBanner();
    void adBannerLoaded(bool success);
    void checkForAdFire();
    void interstitialAdClosed();

    // type: 0 level board, 1 daily puzzle, 2 tournament board.
    void playGame(int32_t type);
    // The main screen's play buttons: "playGame" with the type as its argument.
    bool receiveCall(const std::string& method, const std::string& arg) override;
    void startGame();
    void crosswordPuzzleComplete(int32_t words);
    int32_t wordsRemainingInCurrentPuzzle();

    // Ads the play request fires.
    bool interstitialAdIsLoaded() const;
    void fireAd();

    // ---- word packs ----
    void addRequiredPacksToWordLibrary();
    void stageWordLibrary();
    void wordPackLoaded(int32_t pack, bool success);

    // ---- tournament authoring (a developer tool) ----
    // Developer button: builds the boards of one tournament and writes "tdat.json".
    void testWheel();
    // Sets up `tourney` (the fixed authored tournament when none is given) and starts its boards.
    void buildTournamentBoards();
    void buildTournamentBoards(const Tournament& tourney);
    // One board: the batch settings and candidate list for the pre-building machine.
    engine::Routine buildNextTouramentBoard();
    // Waits for the machine's batch and collects its best board.
    engine::Routine waitForTournamentBoardBuild();
    Tournaments buildTourney;
    Tournament buildTournament;
    std::vector<int32_t> tournamentWords;
    int32_t tbIdx = 0;
    int32_t tBuilds = 0;
    // Set before the controller wakes, for the authoring run alone: no scene wiring, no game batches
    // and no loops, only the build machine.
    bool authoringOnly = false;
    // The authoring run has written its file (or could not).
    bool authoringDone = false;
    bool authoringWritten = false;

    // Batches in a row that gave no board with words, at the present size, before it shrinks.
    static constexpr int32_t kEmptyBatchRetries = 2;

  private:
    // The same batch again at `size` (after a batch that gave no board with words).
    void restartBatch(int32_t size);
    // After an empty batch: starts the next attempt and returns empty, or returns the board to hand
    // on once no size gives one.
    std::string fallbackAfterEmptyBatches();
    int32_t emptyBatches_ = 0;
    // The last chosen board with words, of level batches [0] and daily batches [1].
    std::string lastGoodBoard_[2];
    engine::Routine bringInInterface();
    engine::Routine activateNotifications();
    engine::Routine initAttribution();
    void makeCrosswordPane();
    int reachabilityListener_ = -1;
    // Scene-file references to the interface's and the tutorial's objects.
    engine::GameObject* uiObject_ = nullptr;
    engine::GameObject* onboardingObject_ = nullptr;
    void hideBanner();
    engine::Routine loadPlayGameSceneAfterDelay(float delay);
    // The daily puzzle counts as begun once its board is there (state 1, saved, reported once).
    void markDailyStarted();
    engine::Routine clearPlayButtonHit();
};
