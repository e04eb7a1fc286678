// The interface controller: its states and, for now, the entry points the game flow calls.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Random.h"
#include "platform/Routine.h"

namespace engine {
class ComponentFields;
class GameObject;
}  // namespace engine
class GameSetupController;

class UIController : public engine::Behaviour<UIController> {
  public:
    enum eUIState : int32_t {
        UI_IN_INIT = 0,
        UI_IN_MAIN = 1,
        UI_IN_STORE = 2,
        UI_IN_INVITEFRIENDS = 3,
        UI_IN_SETTINGS = 4,
        UI_IN_GAMESETTINGS = 5,
        UI_IN_APPEARSETTINGS = 6,
        UI_IN_RULES = 7,
        UI_IN_FAQ = 8,
        UI_IN_PRIVACY = 9,
        UI_IN_TOURNAMENTINFO = 10,
        UI_IN_LANDMARKS = 11,
        UI_IN_LEADERBOARDS = 12,
        UI_IN_TOURNAMENTLEADERBOARD = 13,
        UI_IN_AVATAR = 14,
        UI_IN_REWARDWHEEL = 15,
        UI_IN_CROSSWORD = 16,
        UI_IN_DEFINITION = 17,
        UI_IN_MOSAIC = 18,
        UI_IN_GALLERY = 19,
        UI_IN_MOSAICPATH = 20,
        UI_IN_DAILYPROGRESS = 21,
        UI_IN_WORDSCOUNT = 22,
        UI_IN_PROGRESSUPDATE = 23,
        UI_IN_REWARDCHEST = 24,
        UI_IN_INTERSITITAL_AD = 25,
        UI_IN_REWARDED_AD = 26,
        UI_IN_LANDMARK_UPDATE = 27,
        UI_IN_OUTOFGOLD_DIALOG = 28,
        UI_IN_REPLACEMOSAIC_DIALOG = 29,
        UI_IN_SWITCH_DIALOG = 30,
        UI_IN_DELETE_DIALOG = 31,
        UI_IN_MPATH_LOCK_DIALOG = 32,
        UI_RESTORE_PURCHASES_DIALOG = 33,
        UI_IN_NOTIFICATION = 34,
        UI_IN_DIALOG = 35,
        UI_IN_WHATSNEW = 36,
        UI_IN_REFERRALREWARD = 37,
        UI_IN_TOURNAMENTREWARD = 38,
        UI_IN_MOSAICRATING = 39,
        UI_IN_REPORTCLUE_DIALOG = 40,
        UI_IN_COMPMOS_DIALOG = 41,
        UI_IN_COMPMOSCONF_DIALOG = 42,
        UI_IN_HFH_ACTIVE_DIALOG = 43,
        UI_IN_TOUR_COMPLETE_DIALOG = 44,
        UI_HOLD = 45,
    };

    const char* typeName() const override { return "UIController"; }

    // The state's name as logs and reports carry it ("UI_IN_MAIN").
    static std::string stateName(int32_t state);

    // ================= state machine, back-stack, panes and HUD objects =================

    // The current state; mirrored into GameModel::theUIState.
    eUIState curState = UI_IN_INIT;

    // Changes the current state; the back-stack and the states' entry and exit work come with the
    // screens.
    void moveToUIState(int32_t newState, int32_t stackOP, bool additive);

    virtual bool uiInMainState() const { return curState == UI_IN_MAIN; }

    // Shows or hides a pane (its animator's "Show", its sound).
    virtual void showPane(engine::GameObject* pane, bool show, bool playAudio);
    // Shows or hides a HUD button or indicator, gated per button.
    virtual void showObject(engine::GameObject* uiObject, bool show);

    // ================= named button commands =================

    // Runs a named command even while it is debounced.
    virtual void hitButtonForced(const std::string& name);

    // ================= HUD layout, dimming and frame pacing =================

    // Render every `fi`-th display frame (1 full rate).
    virtual void changeFrameInterval(int32_t fi);
    // Falls back to the idle frame rate `delay` seconds after an animation ended.
    virtual void externalFastAnimationDoneAfterDelay(float delay);
    // Redraws the main screen's counters after the balances or the record changed.
    virtual void updateFullDisplay() {}

    // ================= entry points and dialogs =================

    // Opens the crossword screen on the board the game flow chose.
    virtual void externalPlayCrossword();
    // The daily calendar; with `complete` after a solved daily puzzle.
    virtual void externalShowDailyProgressPane(bool complete);
    virtual void externalShowTournamentInfo();
    virtual void externalPresentMosaic(bool presentNewPiece);
    // Starts the post-level reward sequence for a board of `words` words.
    virtual void externalShowWordCountUpdate(int32_t words);
    // The reward sequence has ended: back to the main screen (or on to the mosaic).
    virtual void externalRewardsComplete(float delay);
    virtual void externalShowProgressBar(bool show);
    virtual void externalShowPlayNextLevelButton(bool show);
    virtual void externalShowBackButton(bool show);
    virtual void externalShowMosaicButton(bool show);
    virtual void showOutOfGoldDialog();
    // The reward panes of the events loop's game notes; their texts are set by the caller.
    virtual void externalShowTournamentReward() {}
    virtual void externalShowReferralReward() {}
    // After `delay` seconds flies `amount` gold from `from` into the gold indicator.
    virtual void externalShowGoldRewardAfterDelay(engine::GameObject* from, int32_t amount, float delay);
    // Shows or hides the watch-ad button of the main screen.
    virtual void externalShowRewardAdButton(bool show) { rewardAdButtonShown = show; }
    // Brings the main screen in once the main scene is up.
    virtual void initializeInterface() { moveToUIState(UI_IN_MAIN, 0, false); }

    bool rewardAdButtonShown = false;

    // ================= post-level reward sequence =================

    // After `delay` the game flow books the finished board and the sequence begins (the main screen's
    // catch-up of an interrupted level uses 0.25 s).
    void crosswordComplete(float delay, int32_t words);
    // Step 1: the words fly up and the count-up is scheduled.
    void wordParticlesUpdate(int32_t words);
    void animateWordCountUp(float delay, bool enable);
    // Step 2: the count-up of the total-words label, at most 14 values.
    void startWordsCountUp(float delay, int32_t words);
    void incrementWordCount(float delay, int32_t count);
    // Step 3: the level's gold flies in; then the branch by board kind.
    void rewardGoldAnimation(float delay, int32_t gold);
    void postRewardsShowDailyProgress(float delay);
    // Step 4: the four-step progress bar and the chest decision.
    void updateProgressBar(float delay);
    void bumpRewardBox();
    void updateProgressCounter(bool openingChest);
    // Steps 5 to 7: the chest comes in, opens and presents its cards one by one.
    void setChestEnabled(float delay, bool enabled);
    void openChest(float delay);
    void showNextReward(float delay);
    // Step 8: makes and credits the card for rewardType and rewardQuant.
    void presentReward();
    void setRewardSound(int32_t enabled);
    void startCurrencyRewardAnimation(float delay, int32_t quant);
    void playRewardSound(float delay, int32_t idx);
    // Step 9: a tap (or 5 s) dismisses the card on show.
    void enableRewardDismiss(float delay);
    void dismissRewardTimeout();
    virtual void dismissReward();
    // The landmark card's coin-bank counter and level-up reveal.
    void startLandmarkRewardProgressAnimation(float delay, int32_t startVal, int32_t endVal,
                                              int32_t totalValue);
    void incrementLandmarkRewardProgress(float delay, int32_t increment, int32_t endVal, int32_t totalValue);
    void landmarkRewardUpgradeLevel(float delay, int32_t lmID, int32_t endStage, int32_t remCoins);
    // Steps 10 and 11: the chest closes and the sequence ends on the main screen or the mosaic.
    void closeChest(float delay);
    void dismissRewards(float delay);
    void resetProgressBar(float delay);
    void checkForLandmarksUpdate(float delay);
    void rewardsComplete(float delay);
    // The landmark update card; until the card exists the sequence goes on as if none were due.
    virtual void showLandmarksUpdate(const std::string& updateCode, int32_t callback);
    // The chest's reward code and quantity for `gamesPlayed` (the chest table).
    void chooseChestReward(int32_t gamesPlayed);

    // Scene objects of the sequence (found under their fixed names when the scene does not bind them).
    engine::GameObject* wordsObject = nullptr;
    engine::GameObject* wordParticlesRoot = nullptr;
    engine::GameObject* progressBarComp = nullptr;
    engine::GameObject* progressBar = nullptr;
    engine::GameObject* rewardBox = nullptr;
    // Scene templates of the three reward cards.
    std::string goldRewardTemplate = "GoldReward";
    std::string itemRewardTemplate = "ItemReward";
    std::string landmarkRewardTemplate = "LandmarkReward";
    GameSetupController* theGameController = nullptr;

    bool enableDismiss = false;
    int32_t rewardType = 0;
    int32_t rewardQuant = 0;
    int32_t rewardIdx = 0;
    engine::GameObject* currentRGO = nullptr;
    int32_t lmRewardCurVal = 0;
    std::map<int32_t, bool> curTouches;
    int32_t actTouchID = -1;
    bool touchDown = false;
    bool touchUp = false;
    engine::RoutineHandle crRewardDismissTimeout;
    engine::Random rnd{std::random_device{}()};

  private:
    void bindRewardObjects();
    // The card on show when `serial` is still the one a routine was started for, else nullptr.
    engine::GameObject* cardPart(uint64_t serial, const char* path) const;
    void creditLandmarkCoins(int32_t id, int32_t quant);
    engine::Routine crosswordCompleteAfter(float delay, int32_t words);
    engine::Routine wordParticlesRoutine(int32_t words);
    engine::Routine animateWordCountUpAfter(float delay, bool enable);
    engine::Routine startWordsCountUpAfter(float delay, int32_t words);
    engine::Routine incrementWordCountAfter(float delay, int32_t count);
    engine::Routine rewardGoldAnimationAfter(float delay, int32_t gold);
    engine::Routine postRewardsShowDailyProgressAfter(float delay);
    engine::Routine updateProgressBarAfter(float delay);
    engine::Routine bumpRewardBoxAfter();
    engine::Routine updateProgressCounterAfter(bool openingChest);
    engine::Routine setChestEnabledAfter(float delay, bool enabled);
    engine::Routine openChestAfter(float delay);
    engine::Routine showNextRewardAfter(float delay);
    engine::Routine startCurrencyRewardAnimationAfter(float delay, int32_t quant, uint64_t card);
    engine::Routine playRewardSoundAfter(float delay, int32_t idx, uint64_t card);
    engine::Routine enableRewardDismissAfter(float delay);
    engine::Routine dismissRewardTimeoutAfter();
    engine::Routine landmarkProgressAfter(float delay, int32_t startVal, int32_t endVal, int32_t totalValue,
                                          uint64_t card);
    engine::Routine landmarkIncrementAfter(float delay, int32_t increment, int32_t endVal, int32_t totalValue,
                                           uint64_t card);
    engine::Routine landmarkUpgradeAfter(float delay, int32_t lmID, int32_t endStage, int32_t remCoins,
                                         uint64_t card);
    engine::Routine closeChestAfter(float delay);
    engine::Routine dismissRewardsAfter(float delay);
    engine::Routine resetProgressBarAfter(float delay);
    engine::Routine checkForLandmarksUpdateAfter(float delay);
    engine::Routine rewardsCompleteAfter(float delay);

  public:
    // ================= skin application =================

    // Applies the current skin to every screen: shows the overlay, starts the skin's three loads and
    // its theme effect.
    virtual void setSkin();
    // A skin asset arrived (main atlas, chest atlas or soundtrack of skin `skin`); the report that
    // completes all three dresses the scene, or falls back once to skin 0 after a failure.
    virtual void stageSkin(int32_t skin);
    // Switches skin 11's suspended emitter on over the main screen and off elsewhere.
    virtual void checkSuspendedParticles();
    // The theme particles' periodic step: skin 0's gusts and skin 12's storm cycle.
    virtual void manageParticles();
    // Replaces the theme particle effect with skin `skin`'s (none while particles are off).
    virtual void setPFX(int32_t skin);
    // Dresses the scene in skin `skin`'s atlas sprites and element codes, then fades the overlay.
    void updateSkin(int32_t skin);
    // Loads the skin's effect template, places it under `pfxRoot` and sets its parts for the skin.
    engine::Routine loadPFXAsync(int32_t skin);
    // The skin's primary colour; the board view tints its tiles with it.
    engine::Color playboardColor() const { return pbColor; }
    // Reads the skin application's own scene bindings; the controller's field reader calls it.
    bool readSkinFields(engine::ComponentFields& fields);

    // Full-screen input-blocking overlay shown while a skin changes; fades with "IBlockFade".
    engine::GameObject* skinSwapIBlock = nullptr;
    // Parent of the theme effect.
    engine::GameObject* pfxRoot = nullptr;
    // The theme effect now shown; null when there is none.
    engine::GameObject* curPFXRoot = nullptr;
    // A fallback to skin 0 after a failed load is under way.
    bool skin0Restore = false;
    // Seconds since the skin was last set; the per-frame step advances it.
    float skinTime = 0;
    // Skin 12's storm sound has started in the current cycle.
    bool skinSoundTrig = false;
    // The skin's primary colour (`pric` colour 1).
    engine::Color pbColor;
    // Skin 11's emitter "Theme11-3" is switched off.
    bool partSusp = false;
    // The skin the last setSkin asked for; reports of any other skin come from a superseded change.
    int32_t skinAsked = -1;

    // Scene bindings the skin dresses (declared here until the scene inventory carries them).
    engine::GameObject* theCanvas = nullptr;
    engine::GameObject* prefsButton = nullptr;
    engine::GameObject* backButton = nullptr;
    engine::GameObject* playNextLevelButton = nullptr;
    engine::GameObject* tournamentsInfoButton = nullptr;
    engine::GameObject* tournamentsMainButton = nullptr;
    engine::GameObject* tournamentsMainButtonTime = nullptr;
    engine::GameObject* swapMosaicButton = nullptr;
    engine::GameObject* leaderboardButton = nullptr;
    engine::GameObject* mosaicMainButton = nullptr;
    engine::GameObject* landmarksMainButton = nullptr;
    engine::GameObject* mosaicButton = nullptr;
    engine::GameObject* galleryButton = nullptr;
    engine::GameObject* rewardWheelButton = nullptr;
    engine::GameObject* mosaicPathButton = nullptr;
    engine::GameObject* rewardButton = nullptr;
    engine::GameObject* inviteButton = nullptr;
    engine::GameObject* mosaicTokenIndicator = nullptr;
    engine::GameObject* rewardWheel = nullptr;
    engine::GameObject* storeContent = nullptr;
    engine::GameObject* rulesPane = nullptr;
    engine::GameObject* faqPane = nullptr;
    engine::GameObject* avatarPane = nullptr;
    engine::GameObject* galleryPane = nullptr;
    engine::GameObject* mosaicPathPane = nullptr;
    engine::GameObject* whatsNewPane = nullptr;
    engine::GameObject* tournamentInfoPane = nullptr;
    engine::GameObject* invitePane = nullptr;
    engine::GameObject* tournamentRewardPane = nullptr;
    engine::GameObject* referralRewardPane = nullptr;
    engine::GameObject* rateMosaicPane = nullptr;
    engine::GameObject* reportCluePane = nullptr;
    engine::GameObject* completeMosaicPane = nullptr;
    engine::GameObject* completeMosaicConfirmPane = nullptr;
    engine::GameObject* mosaicSolver = nullptr;
    engine::GameObject* mpathLockDialog = nullptr;
    engine::GameObject* tourCompleteDialog = nullptr;

  private:
    // After the overlay's fade: back to its first frame and hidden.
    engine::Routine deactivateIBlock();
    // Shows the pick-tile dialog again at the end of the frame, so its gradient is rebuilt.
    engine::Routine reenablePickTileDialog(engine::GameObject* dialog);
    // The theme effect, when it is still the one under `pfxRoot` (a replaced one may be dying).
    engine::GameObject* livePFXRoot() const;
    engine::RoutineHandle iBlockRoutine_;
    engine::RoutineHandle pfxRoutine_;

  public:
    // ================= scene references =================

    // The gold indicator that reward fly-ins end in.
    engine::GameObject* goldIndicator = nullptr;
    // The crossword pane the main scene made from its phone or tablet template.
    engine::GameObject* crosswordSolverPane = nullptr;

  private:
    engine::Routine goldRewardAfterDelay(engine::GameObject* from, int32_t amount, float delay);
};
