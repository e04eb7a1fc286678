// The mosaic screen's controller: presenting, showing, swapping and dismissing the picture board,
// its tools and the token-balance notice the currency indicators listen to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Routine.h"
#include "puzzle/Playboard.h"

class UIController;
class OnboardingController;

namespace engine {
class GameObject;
}

class MosaicController : public engine::Behaviour<MosaicController> {
  public:
    const char* typeName() const override { return "MosaicController"; }
    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;

    // Hint items the mosaic screen offers.
    static constexpr int32_t kItemMBulb = 4;
    static constexpr int32_t kItemPiece = 6;
    static constexpr int32_t kItemMWand = 7;

    // ("mt", -1) after the player spent a mosaic token.
    using UpdateMosTokBalance = engine::Event<std::string, int32_t>;
    static inline UpdateMosTokBalance MCUpdateMosTokBalance;

    // After a solved board: issues the level's new pieces into the mosaic strings and shows them;
    // makes a fresh mosaic first when none exists.
    virtual void presentNewPiece();
    // Shows the mosaic of the slot in use without issuing pieces; no replay falls back to main.
    virtual void externalShowPuzzle();
    // Toggles between the main and the replay mosaic (Prefs::mShow).
    virtual void swapBoards();
    // Hides board and tray; the pieces go back to their pool 0.4 s later.
    virtual void dismissBoard();
    // Shows the replay mosaic once the pieces of the one on show are back in their pool.
    virtual void switchToReplay();
    // After a finished main picture (isReplay false): the next picture of the sequence, of the chosen
    // path, or a finished one not played lately, with fresh strings. isReplay: fresh replay strings
    // for Prefs::rpSze.
    virtual void buildNextPuzzle(bool isReplay);
    // Stops the screen's pending routines and switches the tool buttons off.
    virtual void resetItemState();
    // Pieces of the slot on show not issued yet.
    virtual int32_t mosaicPiecesRemaining();
    // Timed button and sound steps; nothing happens without an interface.
    void showBackButton(float delay, bool show);
    void showPlayNextLevelButton(float delay, bool show);
    void showMosaicSwapButton(float delay);
    void playAudioElementAfterDelay(engine::GameObject* object, float delay);
    // Puts every wrong and held piece home, adds the pieces never issued and completes the mosaic,
    // paid with one owned wand (method 1) or `cost` gold (method 0).
    virtual void magicCompleteMosaic(int32_t method, int32_t cost);
    // Dresses board, frames, background toggle and wand for `skin`.
    virtual void setMosaicBackgrounds(int32_t skin);
    // True holds mosaic input off (remembering whether it was allowed); false gives it back.
    virtual void suspendInput(bool suspend);
    // Item 6 issues one bonus piece into the tray, item 4 runs the mosaic hint.
    virtual void executeItem(int32_t itemNum, Coord touchPt, bool trackUse, bool accountedFor);
    // After `delay` locks the pieces already placed right.
    virtual void externalLockExistingPieces(float delay);
    virtual void showOutOfGoldDialog();
    // Completion check of the mosaic on show; saves the record once when anything changed.
    virtual void checkPuzzle();
    // Repairs the tray and board of the slot on show and sets GameModel::mosaicBoardSize to its side.
    void repairHoldingPieces();
    // A new outline string for the replay slot (isReplay) or the main slot; tournaments keep theirs.
    static void jigsawCutPuzzle(bool isReplay);
    // The outline turned a quarter turn clockwise.
    static std::string pieceRotate90(const std::string& shape);
    // Digit functions; this encoder stops at "F".
    static int32_t hexToNum(char c);
    static std::string numToHex(int32_t v);
    static int32_t doubleHexToNum(char high, char low);
    static std::string numToDoubleHex(int32_t v);

    // The mosaic screen's interface.
    UIController* uiController = nullptr;
    // The interface named in the scene file, or the main scene's "GameSetup" one.
    UIController* ui();
    // The tutorial controller the swap and tool steps report to.
    OnboardingController* onboardingController = nullptr;
    // Board and tray objects; either may be absent in a bare scene.
    engine::GameObject* mosaicBoard = nullptr;
    engine::GameObject* mosaicTray = nullptr;

    // First tray slot shown of the holder string.
    int32_t holderStartIdx = 0;
    // The mosaic strings changed; the next completion check saves the record.
    bool prefsChanges = false;
    // A board is on screen (presented or shown, not yet dismissed).
    bool boardShowing = false;
    // Pieces issued by the last presentation.
    int32_t lastIssued = 0;
    // Every piece is back in its pool: false from the drawing of a board until 0.4 s after its
    // dismissal.
    bool puzzleCleared = true;
    // The piece objects the board view draws with, made once.
    std::vector<engine::GameObject*> pooledPieces;
    // The tool buttons the screen switches off when it is left.
    engine::GameObject* item4 = nullptr;
    engine::GameObject* item6 = nullptr;
    // Side of the slot on show.
    int32_t bSize = 0;
    // The picture the last main-slot step chose is the last one of the sequence.
    bool lastOfSequence = false;
    // The skin the board was last dressed for.
    int32_t dressedSkin = -1;
    // The Piece button was withdrawn because nothing is left to issue.
    bool pieceButtonHidden = false;
    // The finished picture (and its path) whose landmark check is due, 0 when none.
    int32_t lastFinished = 0;
    int32_t lastFinishedPath = -1;
    // Pieces a solved level issues.
    static constexpr int32_t kPiecesPerLevel = 1;

  private:
    engine::GameObject* uiObject_ = nullptr;
    // Issues up to `count` pieces into the tray; returns how many.
    int32_t issuePieces(int32_t count);
    // The post-completion interface step (rating or landmark check) of a finished picture.
    virtual void finishedPicture(int32_t picture, int32_t path);
    // Opens the slot on show now, or once a pending removal of the pieces has run.
    void showPuzzleWhenReady();
    void openBoard();
    engine::Routine removeAllPiecesAfterDelay(float delay);
    engine::Routine lockRoutine(float delay);
    engine::Routine waitForClearedRoutine();
    engine::Routine buttonRoutine(float delay, int32_t which, bool show);
    engine::Routine audioRoutine(engine::GameObject* object, float delay);
    engine::RoutineHandle mosaicSwapButtonCR;
    engine::RoutineHandle showWhenReadyCR;
    engine::RoutineHandle checkPuzzleCR;
    engine::RoutineHandle enableItemsCR;
    bool storedInputAllowed_ = false;
    bool inputSuspended_ = false;
};
