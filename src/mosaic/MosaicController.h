// The mosaic screen's controller: presenting, showing, swapping and dismissing the picture board,
// its tools and the token-balance notice the currency indicators listen to.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "puzzle/Playboard.h"

class UIController;
class OnboardingController;

namespace engine {
class GameObject;
struct Sprite;
}  // namespace engine

// One piece handed out by a presentation: its object and where it goes, a board cell or (-k, -k) for
// tray slot k.
struct IssuedMosaicPiece {
    engine::GameObject* piece = nullptr;
    Coord position;
};

class MosaicController : public engine::Behaviour<MosaicController> {
  public:
    const char* typeName() const override { return "MosaicController"; }
    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;
    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    // The screen's frame step; it acts only while the mosaic screen is up.
    void update(float dt) override;

    // Board geometry, in the board's own units: a square 9.5 wide centred on the controller; a piece's
    // picture window is 1.7094 cells wide (room for its tabs); the tray row lies 5.58 below the centre.
    static constexpr float kBoardWidth = 9.5f;
    static constexpr float kPieceWindow = 1.7094f;
    static constexpr float kTrayScale = 0.12f;
    static constexpr float kTrayRowY = -5.58f;
    static constexpr int32_t kPoolSize = 100;
    static constexpr int32_t kTraySlots = 6;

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
    // One draw for the slot on show, edge pieces first: written into the strings at once and returned
    // as the piece's name and destination (a board cell's digits, or "-" and a tray slot); "" when no
    // piece can be issued. A main-slot piece goes to tray slot `pieceIdx`.
    std::string issuePiece(int32_t pieceIdx);
    // Deals the replay board's missing pieces into the tray one by one, after `delay`.
    void startReplayDeal(float delay);
    // The extra-piece tool: one more piece at the front of the tray, saved at once.
    void presentBonusPiece();
    // The particle burst where new piece `idx` of `numPieces` lands, after `delay`.
    void burstNewPiece(float delay, int32_t idx, engine::Vec3 position, int32_t numPieces, bool sound);
    // Full frame rate (1) or the interface's slower one; cancels a pending fall-back.
    void changeFrameInterval(int32_t fi);
    // A presentation's pieces are being issued or flying in.
    bool presenting() const { return presentCR.running(); }
    // The draws of the piece issue; GameModel::rnd unless a test scripts them.
    std::function<int32_t(int32_t)> pieceDraw;

    // ---- input ----
    // The frame's touch step: press, drag and release of a piece, tray scrolls, the toggle and wand.
    void inputHandling(float dt);
    // Reads the touches (or the mouse) into touchDown, touchUp, curTouchPoint and actTouchID.
    void updateTouchInput();
    // The board cell under a world point, kept to the board.
    Coord touchToXY(float x, float y) const;
    bool touchIsInPlayboard(float x, float y) const;
    // Over the tray's drop zone.
    bool touchIsInHolder(float x, float y) const;
    // The visible tray slot (1-6) under a world x.
    int32_t holderTouchToIdx(float x) const;
    // A world point in board units: the inverse of the board's place and scale.
    engine::Vec2 worldToBoard(engine::Vec3 world) const;
    void toggleBGColor();
    void zoomInMosaicBoard(engine::Vec3 at);
    void zoomOutMosaicBoard();
    // Pushes `movePieces` visible tray pieces onto the right pile (dir 1) or the left one.
    void shiftHolderPiecesIntoStorage(int32_t movePieces, int32_t dir);
    // Starts the completion check after `delay`.
    void checkPuzzleAfter(float delay);
    // Offers the hint after 0.35 s and the extra piece 0.06 s later (not in tournaments, on the
    // replay board or with nothing left to issue).
    void enableItems();
    // The light that runs round the frame of a completed picture.
    void tracePuzzle();
    // The picture just completed, coins flown in its celebration, and whether it asked for a rating.
    int32_t completedImage = 0;
    int32_t goldCount = 0;
    bool ratingAsked = false;
    // The completion sound.
    engine::GameObject* completeSound = nullptr;
    // Shows the mosaic of the slot in use without issuing pieces; no replay falls back to main.
    virtual void externalShowPuzzle();
    // Toggles between the main and the replay mosaic (Prefs::mShow).
    virtual void swapBoards();
    // ---- the board view ----
    // The first piece of the pool that is not in use; nullptr when all are.
    engine::GameObject* GetPooledPiece();
    // Gives a piece the look of the piece named by the first two characters of `boardTile`: the
    // picture of the slot on show, windowed to that piece's home cell and cut by its outline.
    void setMosaicPieceCharacteristics(engine::GameObject* go, const std::string& boardTile);
    // The picture window of home cell (x, y), mask unturned.
    void setMaterialForPiece(engine::GameObject* go, int32_t x, int32_t y);
    // The one-clip move of a piece; fScale -1 keeps its scale and border.
    void animatePiece(engine::GameObject* go, engine::Vec3 fromPos, engine::Vec3 toPos, float fScale,
                      float fRot, bool addGlow);
    void animatePieceAfterDelay(engine::GameObject* go, float delay, engine::Vec3 oPos, engine::Vec3 fPos,
                                float fScale, float fRot, bool addGlow);
    // Pops a pane in (show) or out at `scale`, its sound after `audiodelay` (-1 none).
    void animatePane(engine::GameObject* go, float delay, float audiodelay, bool show, float scale);
    // Centre of cell (x, y) at depth -1 (-2 lifted).
    engine::Vec3 piecePosForXY(int32_t x, int32_t y, bool lifted) const;
    // Place of tray position idx (1-based) in the tray's frame: the six visible slots, the piles
    // behind the end slots for the rest.
    engine::Vec3 holderPiecePosForIdx(int32_t idx, bool lifted, int32_t shift) const;
    int32_t numHolderPieces() const;
    // The tray piece at 0-based index i, "" past the end.
    std::string holderPieceAtIndex(int32_t i) const;

    // ---- label, backgrounds, pacing ----
    // The title of the mosaic on show.
    std::string mosaicName() const;
    void externalShowMosaicLabel(float delay, bool show);
    // The tournament's move count on the label.
    void updateNumMoves();
    // Handler of a loaded picture: the pieces of the slot on show take it.
    void updateMosaicSprite(int32_t mImg);
    // Background colour and strength for Prefs::mBG.
    void swapBGColor();
    // Asks the interface, after `delay`, to drop back to its idle frame rate; one at a time.
    void fastAnimationDoneExternal(float delay);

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
    // The hint: one wrong piece, drawn at random, goes home and is locked there ("1"); the piece it
    // finds there takes its cell. The completion check follows after 0.2 s.
    void useHint();
    // The hint's particle burst at a board point after `delay`.
    void burstHintPiece(float delay, engine::Vec3 at, bool sound);
    // The sound the free lock plays.
    engine::GameObject* lockSound = nullptr;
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

    // First tray slot shown of the holder string (1-based).
    int32_t holderStartIdx = 1;
    // The mosaic strings changed; the next completion check saves the record.
    bool prefsChanges = false;
    // A board is on screen (presented or shown, not yet dismissed).
    bool boardShowing = false;
    // Pieces issued by the last presentation, and the seconds it waited before showing the board.
    int32_t lastIssued = 0;
    float lastShowDelay = 0;
    // Particle bursts of new pieces fired since the scene started.
    int32_t burstsFired = 0;
    // Every piece is back in its pool: false from the drawing of a board until 0.4 s after its
    // dismissal.
    bool puzzleCleared = true;
    // A presentation took pieces from the pool for its flights before the board was drawn.
    bool piecesInFlight = false;
    // The piece objects the board view draws with, made once.
    std::vector<engine::GameObject*> pooledPieces;
    // The tool buttons the screen switches off when it is left.
    engine::GameObject* item4 = nullptr;
    engine::GameObject* item6 = nullptr;
    // Side of the slot on show.
    int32_t bSize = 0;
    // Picture on show.
    int32_t mosaicIdx = 0;
    // Pieces issued by the presentation under way.
    std::vector<IssuedMosaicPiece> pieceList;
    // Scene objects of the board view (found under the controller by their names when the scene
    // names none): the template the pool is made from, the parents of board and tray pieces, the
    // tray's origin, the background, the label and the art around the board.
    std::string pieceTemplate = "MosaicPiece";
    engine::GameObject* piecesRoot = nullptr;
    engine::GameObject* holderPieces = nullptr;
    engine::GameObject* holderOrigin = nullptr;
    engine::GameObject* boardBG = nullptr;
    engine::GameObject* mosaicLabel = nullptr;
    engine::GameObject* mosaicDesc = nullptr;
    engine::GameObject* framePE1 = nullptr;
    engine::GameObject* framePE2 = nullptr;
    engine::GameObject* zoomMask = nullptr;
    // The board's world place and scale when it opened (touch mapping).
    engine::Vec3 boardOrigin;
    float boardScale = 1;
    // Time into the frame sweep of a completion; -1 when none runs.
    float frameTime = -1;
    // Seconds before another tray scroll is taken.
    float holderExpandBlanking = 0;
    float zoomMult = 1;
    // The next board check is the first since the board was drawn.
    bool firstCheck = false;
    bool isLandmarkMosaic = false;
    bool touchDown = false;
    bool touchUp = false;
    int32_t actTouchID = -1;
    // The tracked touch in world units.
    engine::Vec3 curTouchPoint;
    // The held piece: its object, the one it swaps with, its name and where it came from and goes
    // (a cell, (-k, -k) for tray place k, (0, 0) for none).
    bool inDrag = false;
    engine::GameObject* dragTile = nullptr;
    engine::GameObject* swapTile = nullptr;
    std::string startName;
    int32_t startX = 0, startY = 0, swapX = 0, swapY = 0;
    // Touch in board units minus the held piece's centre at the press.
    float offsetX = 0, offsetY = 0;
    engine::Vec3 dragTileOPos;
    // Over the tray and drawn at tray size; lifted from the tray, from its visible slot.
    bool inHolder = false;
    bool startInHolder = false;
    int32_t startInHolderPos = 0;
    // 1 or 6 when a release asked the tray to scroll.
    int32_t holderExpandPos = 0;
    bool inZoom = false;
    // Seconds the finger has held still, and where it was.
    float zoomCount = 0;
    float lastTPx = 0, lastTPy = 0;
    // A tournament move was already counted for this drop.
    bool moveCounted = false;
    // Boards drawn since the scene started (the play bot and tests wait on it).
    int32_t boardsDrawn = 0;
    // A small state a scene may set; the frame step moves 2 on to 3 and 5 on to 6.
    int32_t state = 0;
    // The picture the last main-slot step chose is the last one of the sequence.
    bool lastOfSequence = false;
    // The skin the board was last dressed for.
    int32_t dressedSkin = -1;
    // The Piece button was withdrawn because nothing is left to issue.
    bool pieceButtonHidden = false;
    // The finished picture (and its path) whose landmark check is due, 0 when none.
    int32_t lastFinished = 0;
    int32_t lastFinishedPath = -1;

  private:
    engine::GameObject* uiObject_ = nullptr;
    engine::Routine presentNewPieceAfterDelay(float delay);
    engine::Routine presentReplayPieceAfterDelay(float delay);
    engine::Routine burstRoutine(float delay, int32_t idx, engine::Vec3 position, int32_t numPieces,
                                 bool sound);
    // A pooled piece dealt into tray position k; whether k lies in the visible window.
    bool dealTrayPiece(const std::string& name, int32_t k);
    // Height of the progress bar in the controller's frame, where new pieces start their flight.
    float progressBarHeight() const;
    engine::RoutineHandle presentCR;
    engine::RoutineHandle replayDealCR;
    engine::RoutineHandle maskingCR;
    Coord cellForBoardPoint(engine::Vec2 b) const;
    bool touchTargetsScreen(engine::Vec3 world) const;
    void clearTrayFlags();
    void press();
    void drag(float dt);
    void release();
    bool zoomAllowed() const;
    // Where the zoomed board root goes for a touch at board point b.
    engine::Vec3 zoomTarget(engine::Vec2 b) const;
    void moveOccupant(const std::string& occupant, Coord origin, Coord target, bool wasZoomed);
    void writeMove(const std::string& occupant, Coord origin, Coord target);
    void settleHeldPiece(bool moved, bool wasZoomed, float pieceScale);
    engine::GameObject* activeChild(engine::GameObject* parent, const std::string& name) const;
    // The visible tray pieces slide to their slots, `step` seconds apart.
    void settleTrayWindow(float step);
    void scrollTray(int32_t end);
    engine::Routine updateBoardMasking(float delay);
    // Sends the piece on cell c home (lock "1"), the piece found there to c, animated after `delay`;
    // whether a piece was found there.
    bool sendHome(Coord c, float delay, bool glow, bool animated);
    engine::Routine burstHintRoutine(float delay, engine::Vec3 at, bool sound);
    engine::Routine magicCompleteAddPiece(float delay, std::string piece);
    engine::Routine magicCompletePay(float delay, int32_t method, int32_t cost);
    void setBoardMasking(bool masked);
    void scaleBoard(float scale, engine::Vec3 at);
    void scalePiece(engine::GameObject* piece, float scale, bool border);
    // Pays and celebrates a complete picture, asks for its rating or its landmark, prepares the next.
    void completePicture();
    engine::Routine enableItemsRoutine();
    engine::Routine rewardPieces(float delay, int32_t size);
    engine::Routine rewardGold(float delay, engine::Vec3 at, int32_t size);
    engine::Routine showMosaicRating(float delay, int32_t mosIdx, int32_t pathIdx);
    // Opens the slot on show now, or once a pending removal of the pieces has run.
    void showPuzzleWhenReady();
    // `pieces`: the new pieces of a presentation, or none when only the stored state is shown.
    void openBoard(std::vector<IssuedMosaicPiece> pieces = {});
    void findSceneObjects();
    void fillPool();
    // The piece the scene's template makes, or one built here when the scene has none.
    engine::GameObject* makePiece(engine::GameObject* parent);
    engine::Routine showPuzzle(float delay, std::vector<IssuedMosaicPiece> pieces);
    engine::Routine drawPlayboard(std::vector<IssuedMosaicPiece> pieces);
    engine::Routine showMosaicLabel(float delay, bool show);
    engine::Routine animatePieceRoutine(engine::GameObject* go, float delay, engine::Vec3 oPos,
                                        engine::Vec3 fPos, float fScale, float fRot, bool addGlow);
    engine::Routine animatePaneRoutine(engine::GameObject* go, float delay, float audiodelay, bool show,
                                       float scale);
    engine::Routine fastAnimationDone(float delay);
    engine::Routine checkAfter(float delay);
    void frameSweep(float dt);
    // The picture of the slot on show (a placeholder until it has loaded).
    std::shared_ptr<const engine::Sprite> slotPicture() const;
    engine::Routine removeAllPiecesAfterDelay(float delay);
    engine::Routine lockRoutine(float delay);
    engine::Routine waitForClearedRoutine();
    engine::Routine buttonRoutine(float delay, int32_t which, bool show);
    engine::Routine audioRoutine(engine::GameObject* object, float delay);
    engine::RoutineHandle mosaicSwapButtonCR;
    engine::RoutineHandle showWhenReadyCR;
    engine::RoutineHandle checkPuzzleCR;
    engine::RoutineHandle enableItemsCR;
    engine::RoutineHandle fastAnimationCR;
    engine::RoutineHandle drawCR;
    bool storedInputAllowed_ = false;
    // The board about to open comes from a presentation.
    bool presentedBoard_ = false;
    bool inputSuspended_ = false;
};
