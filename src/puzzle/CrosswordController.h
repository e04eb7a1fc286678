// The crossword play screen: board load and save, clues, its state machine, found words and completion.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Random.h"
#include "platform/Routine.h"
#include "puzzle/Playboard.h"

class GameSetupController;
class UIController;
class PlayboardController;
class OnboardingController;
class CelebrationController;
class MosaicController;
class ItemController;
namespace engine {
class GameObject;
class CircleCollider2D;
class Text;
class Animation;
class AnimationClip;
}  // namespace engine

class CrosswordController : public engine::Behaviour<CrosswordController> {
  public:
    const char* typeName() const override { return "CrosswordController"; }

    // Play-screen states stepped every frame (there is no state 1).
    enum : int32_t {
        kStateEnabled = 0,
        kStateLoad = 2,
        kStatePlaying = 3,
        kStateComplete = 4,
        kStateHandOver = 5,
        kStateWaiting = 6,
        kStateHandedOver = 7,
    };

    // ---- references (set by the game flow when it makes the pane, or bound in the scene) ----
    GameSetupController* gameController = nullptr;
    UIController* uiController = nullptr;
    PlayboardController* playboardController = nullptr;
    engine::GameObject* lightningController = nullptr;
    OnboardingController* onboardingController = nullptr;
    engine::GameObject* playboardSprite = nullptr;  // board root; its child "Letters" holds the tiles
    engine::GameObject* hintsRoot = nullptr;
    engine::GameObject* goldIndicator = nullptr;
    engine::GameObject* pickTileDialog = nullptr;
    engine::CircleCollider2D* reportClueButton = nullptr;
    CelebrationController* celeController = nullptr;
    MosaicController* mosController = nullptr;
    engine::Text* wordRemainText = nullptr;

    // ---- play state ----
    int32_t state = kStateEnabled;
    int32_t lastWordsFound = 0;       // words on the board just finished
    float lastItemBumpTime = 0;       // frame-clock time of the last bump, item use or found word
    int32_t timeToNextItemBump = 45;  // idle seconds before the next bump
    float timeSinceLastBumpCheck = 0;
    bool gettingDef = false;                // a definition request is under way
    int32_t lHintsGiven = 0;                // reveals started by the running zap
    int32_t curClueID = 0;                  // library id of the clue on show, 0 none
    engine::RoutineHandle enableItemsCR;    // the item-enabling routine, empty when none runs
    engine::RoutineHandle fastAnimationCR;  // the pending return to the slow frame interval
    engine::Random rnd;                     // re-seeded from the clock each time the pane opens
    engine::Animation* burstClueAnimation = nullptr;
    engine::Animation* wordsRemainAnimation = nullptr;
    std::shared_ptr<engine::AnimationClip> lightBulbAnimationClip;  // "BulbTile"
    std::shared_ptr<engine::AnimationClip> lightningAnimationClip;  // "LightningBlast"
    engine::Wait waitForTenthSecond{0.1};

    // ---- life cycle ----
    void awake() override;
    void onEnable() override;
    void update(float dt) override;
    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;

    // ---- operations other components call ----
    // Shows the clue of word `wordIdx` and offers the clue and definition buttons for it.
    void wordTouched(int32_t wordIdx);
    // Stores the board in play in the record slot of its kind and saves the player record.
    void saveBoardState();
    int32_t getCurClueID() const { return curClueID; }
    void showReportClueButton();
    // Withdraws the crossword's item buttons: animated out when leaving the board, else hidden at once.
    void resetBoardState(bool leavingBoard);
    // Tournament boards count moves instead of words.
    void updateNumMoves();
    void dropCurrentTile();
    void reportClue();
    // Full or reduced frame rate for the board's animations; cancels a pending slow-down.
    void changeFrameInterval(int32_t interval);
    // Falls back to the idle frame rate after `delay` seconds, unless the board is done or a
    // tutorial step runs.
    void fastAnimationDoneExternal(float delay);
    // While the first game waits for a letter to be picked up, a word other than the one it points at
    // is not taken as found.
    bool tutorialIgnoresWord(int32_t wordIdx) const;
    void externalAdvanceOnboarding();

    // ---- found words and completion ----
    // The board view found word `wordMatch` complete.
    void wordFound(int32_t wordMatch);
    // A coin cell was uncovered at world position `coinPos`: one gold and its fly-in.
    void coinAwarded(engine::Vec3 coinPos);
    // Stores the board while words remain; otherwise scores and pays the finished board.
    void checkBoardComplete();
    // The daily-puzzle series the month's `solves`-th solve completes (1 to 4), else 0.
    static int32_t dailySeriesComplete(int32_t solves);
    // The forward command while the finished board is held on screen.
    void continueAfterPAC();
    // Hands the finished board to the game flow's reward sequence.
    void completeGame();

    // ---- hint items (the definition button and the glass pick) ----
    // Offers the definition lookup (Item10) for word `wID` when it can be looked up.
    void showDefButtonIfAble(int32_t wID);
    // The player picked `cell` while the glass waits for a target.
    void revealTileTouched(Coord cell);

    // The fixed board of the first three levels (0, 1 or 2 games played), as board text; empty otherwise.
    static std::string fixedBoardText(int32_t gamesPlayed);
    // A fresh board of the kind in play (tournament, daily, level) for a stored one that cannot be
    // played: the tournament's own board when it reads, else one built now.
    static std::string newBoardOfKind();
    // The item button of this pane named "Item" + `itemNum`, or null.
    ItemController* itemButton(int32_t itemNum) const;

  private:
    void loadBoard();
    void setItemState(int32_t itemNum, int32_t itemState);
    void setLabel(const char* child, const std::string& text);
    engine::Text* label(const char* child) const;
    void playClueBurst();
    void scoreFinishedBoard(int32_t words);
    void payDailyPuzzle(int32_t words);
    void advanceLandmarks();
    engine::Routine drawAfterLoad();
    engine::Routine checkCompleteAfterLoad();
    engine::Routine completeAfterDelay(float delay);
    engine::Routine slowDownAfterDelay(float delay);
    engine::Routine showClueAfterBurst(std::string clue);
    engine::Routine celebrate();
    void resolveSceneReferences();
    bool reportButtonTouched() const;
    void buildClips();

    engine::GameObject* clueObject_ = nullptr;
    engine::GameObject* celebrationsObject_ = nullptr;
    engine::GameObject* playboardObject_ = nullptr;
    engine::GameObject* reportButtonObject_ = nullptr;
    engine::RoutineHandle completeCR_;
    engine::RoutineHandle clueCR_;  // the pending clue change after its burst
    std::shared_ptr<engine::AnimationClip> burstClue_;
    std::shared_ptr<engine::AnimationClip> burstClueL_;
    std::shared_ptr<engine::AnimationClip> burstWR_;

    // ================= hint effects (CrosswordHints.cpp) =================
  public:
    // A paid item takes effect: 0 bulb, 1 zap, 2 glass on `touchPt`, 3 clue switch, 10 definition lookup.
    // `trackUse` without `accountedFor`: the item came from stock (reported as a spend of 0).
    void executeItem(int32_t itemNum, Coord touchPt, bool trackUse, bool accountedFor);
    // Arms and disarms an item that needs a target; only the glass does.
    void preExecuteItem(int32_t itemNum);
    void cancelItem(int32_t itemNum);
    void showOutOfGoldDialog();
    // Puts the right letter on (x, y) and locks it; kind 0 bulb and zap, 1 glass. The cell's board index,
    // or -1 when nothing could be revealed there.
    int32_t revealTileAtXY(int32_t kind, int32_t x, int32_t y, bool updateClue);
    // Reveals one cell drawn from the hintable ones; its board index or -1.
    int32_t giveHint(bool updateClue);
    // The active word's clue can be switched; the button charges for a switch only then.
    bool canSwapClues() const;
    void swapClues();
    // Hands a looked-up word and its rich text to the definition pane.
    void showDefinition(const std::string& word, const std::string& text);
    // Starts the level's schedule that offers the hint buttons one after the other (enableItemsCR).
    void startEnablingItems();
    // The idle reminder: wiggles a hint button after a quiet spell in play.
    void itemBumpCheck();

  private:
    engine::Routine enableItems();
    engine::Routine zapChain();
    // One zap reveal: the cell it lit, or (0, 0) when nothing was left to reveal.
    Coord zapReveal(bool updateClue);
    void strikeBolt(int32_t x, int32_t y);
    void glassReveal(Coord cell);
    void pickTileDialogOut();
    void countTournamentMove();
    void startDefinitionLookup();
    void playSound(const char* object);
    void playOnLetter(int32_t x, int32_t y, const std::shared_ptr<engine::AnimationClip>& clip);
};
