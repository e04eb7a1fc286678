// The interface controller: screen states and back-stack, button commands, HUD, entry points and dialogs.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Graphics.h"
#include "platform/Math.h"
#include "platform/Random.h"
#include "platform/Routine.h"
#include "platform/Widgets.h"

namespace engine {
class ComponentFields;
class GameObject;
class Image;
class AnimationClip;
class Text;
}  // namespace engine
class CrosswordController;
class GameSetupController;
class OnboardingController;
class MobileAdController;

class UIController : public engine::Behaviour<UIController>, public engine::CallReceiver {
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

    // How a move treats the back-stack.
    enum eUIStackOP : int32_t { OP_RESET = 0, OP_PUSH = 1, OP_BACK = 2 };

    // The states under the current one with their additive flags; the base is UI_IN_MAIN.
    std::vector<std::pair<eUIState, bool>> uiStateStack;
    // The current state; mirrored into GameModel::theUIState.
    eUIState curState = UI_IN_INIT;
    // The current state lies over the one below it, which stays on screen.
    bool curAdditive = false;
    // The panes on show.
    std::vector<engine::GameObject*> objectActive;
    // Home position of the swap button's parent, taken when the interface leaves UI_IN_INIT.
    engine::Vec3 swapMosaicButtonOLoc;
    // The next mosaic entry presents a newly issued piece.
    bool presentMosaicPiece = false;
    int32_t lastMosaicCompleted = 0;
    int32_t lastMosaicPathIdx = 0;
    std::string lastPlayerName;
    int16_t lastPlayerAvatar = 0;
    int32_t lastRegion = 0;
    // The pending deactivation of the crossword pane.
    engine::RoutineHandle crCrosswordDeactivate;
    // A show of the crossword pane still waiting for its delay; hiding the pane drops it.
    engine::RoutineHandle crCrosswordShow;
    bool tmbShowing = false;
    bool pgVisible = false;
    bool firstEnable = true;

    // The one way the screen changes. A move asked for while another runs (from an exit or entry
    // action) waits until that one has finished, so each move starts from a settled screen.
    void moveToUIState(int32_t newState, int32_t stackOP, bool additive);
    // Goes back to the state under the current one; nothing with an empty back-stack.
    void reverseUIState();

    virtual bool uiInMainState() const { return curState == UI_IN_MAIN; }
    bool uiInMosaic() const { return curState == UI_IN_MOSAIC; }
    void setCrosswordSolverPane(engine::GameObject* pane) { crosswordSolverPane = pane; }

    // Shows or hides a pane (its animator's "Show", its sound).
    virtual void showPane(engine::GameObject* pane, bool show, bool playAudio);
    // Shows or hides a HUD button or indicator, gated per button.
    virtual void showObject(engine::GameObject* uiObject, bool show);
    // showObject after a delay; a delayed show of the settings button off the main screen hides it.
    void showObjectAfterDelay(engine::GameObject* uiObject, float delay, bool show);
    // The seven main-screen buttons: play, daily, mosaic, landmarks, tournaments, gallery, paths.
    void showMainButtons(bool showP, bool showPD, bool showM, bool showLM, bool showT, bool showG,
                         bool showMP);
    // Brings the crossword pane in (show) or takes it out after `delay` seconds.
    void showCrosswordSolverAfterTime(float delay, bool show);
    void setInitialState();
    // A show request for this object passes its gate.
    bool showAllowed(const engine::GameObject* uiObject) const;
    // The object is shown as far as the HUD's bookkeeping knows (active with "Show" set).
    bool objectShowing(const engine::GameObject* uiObject) const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update(float dt) override;
    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;
    // Scene bindings: "hitButtonDebounced" / "hitButtonForced" with a command name, and the dialogs'
    // handlers by name.
    bool receiveCall(const std::string& method, const std::string& arg) override;

    // ================= named button commands =================

    // Names pressed within the last half second (two seconds for "rewardad").
    std::vector<std::string> hitButtons;
    float lastHitButtonTime = 0;
    int32_t completeMosaicCost = 0;
    // 0 gold, 1 mosaic wand.
    int32_t completeMosaicMethod = 0;
    bool allowLUCDismiss = false;
    int32_t lucDissmissCallback = 0;

    // A press from a button or a controller: ignored while the same name is still listed.
    virtual void hitButtonDebounced(const std::string& name);
    // Runs a named command even while it is debounced.
    virtual void hitButtonForced(const std::string& name);
    // The dispatcher: checks the command's guards, acts, then plays its sound; false when refused.
    bool executeButton(const std::string& name);
    // One of the 34 command names.
    static bool isButtonName(const std::string& name);

    // ================= HUD layout, dimming and frame pacing =================

    std::vector<engine::Image*> dimImage;
    std::vector<engine::Color> dimImageClr;
    std::vector<engine::Text*> dimTMP;
    std::vector<engine::Color> dimTMPClr;
    // Direction of the dim animation (true darkens); time into it, -1 when idle.
    bool dimInterface = false;
    float dimInterfaceTime = -1;
    // Seconds since the skin was applied.
    float skinTime = 0;
    // Frame-clock time of the last periodic loop.
    float lastEL = 0;
    engine::Color pbColor{1, 1, 1, 1};
    // The last play-button window that asked for a frame interval (1, 2 or 3).
    int32_t rfi = 3;
    engine::Image* pgPlayButton = nullptr;
    engine::Text* pgLevLabel = nullptr;
    engine::Text* pgPlayLabel = nullptr;
    // Touch tracking for dismissing reward cards.
    std::map<int, bool> curTouches;
    int32_t actTouchID = -1;
    bool touchDown = false;
    bool touchUp = false;
    bool enableDismiss = false;
    engine::Wait waitForQuarterSecond{0.25};
    engine::Wait waitForHalfSecond{0.5};
    engine::Wait waitForOneSecond{1.0};
    engine::Wait waitForThirtySeconds{30.0};
    engine::Wait waitForSixtySeconds{60.0};
    engine::Random rnd;
    // The tournament countdown loop; one runs at a time.
    engine::RoutineHandle tournamentCountdown;

    // Render every `fi`-th display frame (1 full rate); skin 12's storm window keeps full rate.
    virtual void changeFrameInterval(int32_t fi);
    // Falls back to the idle frame rate `delay` seconds after an animation ended.
    virtual void externalFastAnimationDoneAfterDelay(float delay);
    // Redraws the main screen's counters after the balances or the record changed.
    virtual void updateFullDisplay();
    // Redraws the store's new-items badge on the gold indicator.
    void updateNewItemsBadge();
    void updateWordsValueSize();
    // Places the words counter's bubble, number and label for a bubble of that width.
    void layOutWordsCounter(float bubbleWidth);
    void updateStorePricing();
    void updateAdFreeTimeRemaining();
    void updateTournamentTimeRemaining();
    void updateLandmarkRewardsBadge();
    // The pane pop: scale in to `scale` (or out to 0) after `delay`; its sound after `audiodelay` (-1 none).
    void animatePane(engine::GameObject* go, float delay, float audiodelay, bool show, float scale);
    // The pane pop: scale 0 up past `scale` and back to it (show), or out to 0.
    static engine::AnimationClip paneClip(bool show, float scale);
    // How long a pane takes to pop in or out.
    static constexpr float kPanePopSeconds = 0.333f;
    void startDimInterface(bool dim);
    void setPlayButtonVisible(bool vis) { pgVisible = vis; }
    void setPlayButtonText(const std::string& title);
    void leaderboardScrolling(bool enabled);
    void playAudioElementAfterDelay(engine::GameObject* go, float delay);
    // The half-second loop.
    void eventsLoop();
    void managePlayButtonView();
    void updateTouchInput();
    void dimStep(float dt);
    // Lays the HUD out for the device type and screen shape.
    void resizeElements();
    void collectDimElements();
    // The ad-free label's text for `remaining` seconds ("Ad Free for 01d 01h").
    static std::string adFreeText(int64_t remaining);
    // Width of the words bubble for a words-found count.
    static float wordsBubbleWidth(int32_t wordsFound);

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
    virtual void externalShowTournamentsInfoButton(bool show);
    virtual void externalShowRewardWheelButton(bool show);
    virtual void externalShowMosaicSwapButton(bool show);
    virtual void showOutOfGoldDialog();
    // The reward panes of the events loop's game notes; their texts are set by the caller.
    virtual void externalShowTournamentReward();
    virtual void externalShowReferralReward();
    void externalShowMosaicRating(int32_t mosIdx, int32_t pathIdx);
    void externalInterstitialAdPlaying();
    void externalRewardedAdPlaying();
    void externalInterstitialAdCompleted();
    void externalRewardedAdCompleted();
    void showReplaceReplayMosaicDialog();
    void rePopulateGallery();
    // After `delay` seconds flies `amount` gold from `from` into the gold indicator.
    virtual void externalShowGoldRewardAfterDelay(engine::GameObject* from, int32_t amount, float delay);
    // Shows or hides the watch-ad button of the main screen.
    virtual void externalShowRewardAdButton(bool show);
    // Brings the main screen in once the main scene is up.
    virtual void initializeInterface() { moveToUIState(UI_IN_MAIN, 0, false); }

    // Dialog handlers.
    void outOfGoldGoToStore();
    void confirmCompleteMosaic(int32_t method);
    void replaceReplayMosaic(bool replace);
    void purchasesRestored(const std::string& message);
    void showSwitchDialog();
    void cancelSwitch();
    void switchProfiles();
    void deleteUserAccount();
    void moveAppToBackground();
    // Small timed routines.
    void clearGoingToPlayVar();
    void disableGameSettingsFrame();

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
    // After the chest's first card is credited: the resume marker moves past the chest.
    void chestRewardCredited();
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
    // The landmark update card for a 19-digit landmark update code (any other length is ignored);
    // `callback` says what its dismissal continues: 0 nothing, 1 the landmark steps after a level,
    // 2 the mosaic screen's back button, 3 also its play-next button.
    virtual void showLandmarksUpdate(const std::string& updateCode, int32_t callback);
    // The first undiscovered landmark revealed by completed main picture `mosIdx` (path -1) goes to
    // its first stage and its card shows after `delay`; true when one was found.
    virtual bool postMosaicRatingLandmarkCheck(int32_t mosIdx, int32_t pathIdx, float delay);
    void revealNewLandmark(float delay, const std::string& code);
    // A landmark picture arrived: callback 2 is the update card's, 3 the chest's landmark card's.
    void updateLandmarkSprite(int32_t img, int32_t callback);
    void landmarkUpdateGiveRewardAfterDelay(float delay, int32_t reward);
    void playLandmarkBurstSFXAfterDelay(float delay);
    void landmarkUpdateBurstLandmarkAfterDelay(float delay, const std::string& lmID,
                                               const std::string& lmIdx);
    void allowLandmarkUpdateCardDismissAfterDelay(float delay);
    // The picture number the update card shows now, and the chest's landmark card.
    int32_t lucIconImg = 0;
    int32_t rewardIconImg = 0;
    // Counts the cards shown; a card's timed steps act only while it is the one on show.
    uint64_t lucShowSerial = 0;
    // The chest's reward code and quantity for `gamesPlayed` (the chest table).
    void chooseChestReward(int32_t gamesPlayed);

    // Scene objects of the sequence (found under their fixed names when the scene does not bind them).
    // Scene templates of the three reward cards.
    std::string goldRewardTemplate = "GoldReward";
    std::string itemRewardTemplate = "ItemReward";
    std::string landmarkRewardTemplate = "LandmarkReward";

    int32_t rewardType = 0;
    int32_t rewardQuant = 0;
    int32_t rewardIdx = 0;
    engine::GameObject* currentRGO = nullptr;
    int32_t lmRewardCurVal = 0;
    engine::RoutineHandle crRewardDismissTimeout;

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
    engine::Routine landmarkBurstSoundAfter(float delay, uint64_t show);
    engine::Routine landmarkBurstAfter(float delay, int32_t img, uint64_t show);
    engine::Routine allowLUCDismissAfter(float delay, uint64_t show);
    engine::Routine revealNewLandmarkAfter(float delay, std::string code);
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
    // Parent of the theme effect.
    // The theme effect now shown; null when there is none.
    // A fallback to skin 0 after a failed load is under way.
    bool skin0Restore = false;
    // Seconds since the skin was last set; the per-frame step advances it.
    // Skin 12's storm sound has started in the current cycle.
    bool skinSoundTrig = false;
    // The skin's primary colour (`pric` colour 1).
    // Skin 11's emitter "Theme11-3" is switched off.
    bool partSusp = false;
    // The skin the last setSkin asked for; reports of any other skin come from a superseded change.
    int32_t skinAsked = -1;

    // Scene bindings the skin dresses (declared here until the scene inventory carries them).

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

// Every interface object the controller binds from the scene file, by its field name.
#define VANTORIL_UI_SCENE_REFS(X)                                                                            \
    X(theCanvas)                                                                                             \
    X(prefsButton)                                                                                           \
    X(goldIndicator)                                                                                         \
    X(mosaicTokenIndicator)                                                                                  \
    X(backButton)                                                                                            \
    X(playNextLevelButton) X(tournamentsInfoButton) X(tournamentsMainButton) X(tournamentsMainButtonTime)    \
        X(swapMosaicButton) X(rewardButton) X(leaderboardButton) X(rewardWheelButton) X(inviteButton) X(     \
            playGameButton) X(playDailyButton) X(mosaicMainButton) X(landmarksMainButton) X(mosaicButton)    \
            X(galleryButton) X(mosaicPathButton) X(backgroundFadeButton) X(avatarBGFadeButton)               \
                X(skinSwapIBlock) X(adFreeTimeRemaining) X(backgroundFadeSprite) X(wordsObject) X(           \
                    wordParticlesRoot) X(progressBarComp) X(progressBar) X(rewardWheel) X(repBannerAd)       \
                    X(rewardBox) X(prefsPane) X(gameSettingsPane) X(appearancePane) X(rulesPane) X(faqPane)  \
                        X(privacyPane) X(landmarksPane) X(leaderboardPane) X(dailyProgressPane) X(storePane) \
                            X(storeContent) X(avatarPane) X(creditsPane) X(galleryPane) X(mosaicPathPane)    \
                                X(definitionPane) X(whatsNewPane) X(tournamentInfoPane) X(invitePane)        \
                                    X(tournamentRewardPane) X(referralRewardPane) X(landmarkUpdateCard)      \
                                        X(rateMosaicPane) X(reportCluePane) X(completeMosaicPane) X(         \
                                            completeMosaicConfirmPane) X(mosaicSolver) X(defWord)            \
                                            X(defDefinition) X(outOfGoldDialog) X(replaceReplayMosaicDialog) \
                                                X(switchDialog) X(deleteDialog) X(mpathLockDialog)           \
                                                    X(restPurchDialog) X(hfhActiveDialog)                    \
                                                        X(tourCompleteDialog) X(pfxRoot) X(curPFXRoot)       \
                                                            X(crosswordSolverPane)                           \
                                                                X(theLandmarkControllerObject)               \
                                                                    X(theAudioControllerObject)              \
                                                                        X(theDailyProgressControllerObject)  \
                                                                            X(lightningController)

#define VANTORIL_UI_DECLARE_REF(name) engine::GameObject* name = nullptr;
    VANTORIL_UI_SCENE_REFS(VANTORIL_UI_DECLARE_REF)
#undef VANTORIL_UI_DECLARE_REF

    // The controllers of the main scene's own objects (the game flow, the tutorial, the ads).
    GameSetupController* theGameController = nullptr;
    OnboardingController* theOnboardingController = nullptr;
    MobileAdController* theAdController = nullptr;
    // The look of a button that cannot be used ("CompleteItem/Icon" without a wand).
    engine::MaterialParams disabledMaterial;

  private:
    engine::Routine goldRewardAfterDelay(engine::GameObject* from, int32_t amount, float delay);

    // A move waiting for the one that runs to end (a back is popped only when its turn comes).
    struct PendingMove {
        int32_t state;
        int32_t stackOP;
        bool additive;
        bool reverse;
    };
    void runMove(int32_t newState, int32_t stackOP, bool additive);
    void enterState(eUIState state, eUIState from);
    void exitState(eUIState state, eUIState to);
    void enterMainScreen();
    void enterTournamentComplete();
    void storeBoardInPlay();
    void exitAvatar();
    void fillTournamentInfo();
    bool tutorialAllows(int32_t code) const;
    void advanceTutorialIfRunning();
    void goBack() {
        reverseUIState();
    }
    bool storeCommand(const std::string& name);
    bool backCommand();
    bool forwardCommand();
    bool mwandCommand();
    void sendEvent(const std::string& name,
                   const std::vector<std::pair<std::string, std::string>>& params = {});
    void setAnimatorBool(engine::GameObject* go, const std::string& name, bool value);
    void activateLater(engine::GameObject* go, float delay, bool active, bool forgetPane);

    engine::Routine clearHitButton(std::string name, float delay);
    engine::Routine showObjectAfterDelayRoutine(engine::GameObject* uiObject, float delay, bool show);
    engine::Routine crosswordSolverRoutine(float delay, bool show);
    engine::Routine crosswordDeactivateRoutine();
    engine::Routine showCountersAfterBoardOut(bool progressBar);
    engine::Routine deactivateAfter(engine::GameObject* go, float delay, uint64_t serial, bool forgetPane);
    engine::Routine fastAnimationDone(float delay);
    engine::Routine animatePaneRoutine(engine::GameObject* go, float delay, float audiodelay, bool show,
                                       float scale);
    engine::Routine audioAfterDelay(engine::GameObject* go, float delay);
    engine::Routine tournamentCountdownLoop();
    engine::Routine rewardsCompleteAfterDelay(float delay);
    engine::Routine catchUpAfterDelay(int32_t words);
    engine::Routine confirmCompleteMosaicRoutine(int32_t method);
    engine::Routine dismissSwitchDialog();
    engine::Routine deleteAccountAfterDelay();
    engine::Routine gameSettingsFrameRoutine();
    engine::Routine clearGoingToPlayRoutine();

  protected:
    // Calls into the screens of other areas (mosaic, gallery, landmarks, daily calendar, wheel,
    // leaderboards, store, sign-in, sounds, the reward sequence); each does nothing while that area
    // is not part of the game yet. Tests stand in for them.
    virtual void presentRewardWheel();
    virtual void showLandmarksPane();
    virtual bool landmarkPaneCollectedCoins();
    virtual void advanceAfterLandmarkUpdate();
    virtual void setupDailyProgressPane(int32_t solved, bool reward);
    virtual void doDailyProgressReward(int32_t solved);
    virtual void mosaicEnter();
    virtual void mosaicDismissBoard();
    virtual void mosaicSuspendInput(bool suspend);
    virtual void magicCompleteMosaic(int32_t method, int32_t cost);
    virtual void galleryViewImage(int32_t image);
    virtual void galleryDismissImage();
    virtual void galleryRepopulate();
    virtual void galleryReplaceReplay(bool replace);
    // The landmark steps after a level; false when no landmark controller is in the scene.
    virtual bool checkLandmarkSteps();
    virtual void subscribeServiceEvents();
    virtual void setRatingMosaic(int32_t mosIdx);
    // The play screen on the crossword pane, when the pane is made.
    CrosswordController* crossword() const;
    virtual void reportClueSetID();
    virtual int32_t currentClueID() const;
    virtual void refreshReportClueButton();
    virtual void crosswordLeaveBoard();
    virtual void crosswordContinueAfterPAC();
    virtual void storeCancelOutOfGold();
    virtual void playCommandSound(const std::string& name);
    virtual void showRewardAd();
    virtual bool rewardedAdLoaded() const;
    virtual void hideBannerAd();
    virtual int32_t landmarkRewardsWaiting() const;
    virtual int32_t costToCompleteMosaic() const;
    virtual void runOBRewardAd();
    virtual void runOBMosaicSwap();
    virtual void tutorialAdvance();
    virtual void setUserAvatar(int16_t avatar);
    virtual void updateLeaderboardNameAvatar();
    virtual void reportSwitchAnswer(bool accepted);
    virtual void requestAccountDeletion();
    virtual void rewardsCompleteStep();
    virtual void catchUpLevelCompletion(int32_t words);
    virtual void dismissRewardCard();

  private:
    std::vector<PendingMove> pendingMoves_;
    int moveDepth_ = 0;
    bool completeMosaicConfirmed_ = false;
    engine::GameObject* gameControllerObject_ = nullptr;
    engine::GameObject* onboardingObject_ = nullptr;
};
