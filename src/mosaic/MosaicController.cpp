// The mosaic screen's controller: presenting, showing, swapping and dismissing the board, the wand,
// the hint and bonus-piece items, and the completion check.
#include "mosaic/MosaicController.h"

#include <algorithm>
#include <cstdio>

#include "model/GameModel.h"
#include "mosaic/MosaicSlot.h"
#include "online/GameCore.h"
#include "platform/Audio.h"
#include "platform/ComponentFields.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "progression/SceneLookup.h"
#include "puzzle/ItemController.h"
#include "ui/UIController.h"

namespace {
// Pieces go back to their pool once the shrink animations have run.
constexpr double kPoolReturnDelay = 0.4;

}  // namespace

// The chain stops at the first field that fails, leaving those after it unread, and the caller
// gets false.
bool MosaicController::readFields(engine::ComponentFields& f) {
    return f.ref("uiController", &uiObject_) && f.ref("mosaicBoard", &mosaicBoard) &&
           f.ref("mosaicTray", &mosaicTray) && f.ref("item4", &item4) && f.ref("item6", &item6) &&
           f.get("pieceTemplate", pieceTemplate) && f.ref("piecesRoot", &piecesRoot) &&
           f.ref("holderPieces", &holderPieces) && f.ref("holderOrigin", &holderOrigin) &&
           f.ref("boardBG", &boardBG) && f.ref("mosaicLabel", &mosaicLabel) &&
           f.ref("mosaicDesc", &mosaicDesc) && f.ref("framePE1", &framePE1) && f.ref("framePE2", &framePE2) &&
           f.ref("zoomMask", &zoomMask);
}

void MosaicController::remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    uiObject_ = remap(uiObject_);
    for (engine::GameObject** ref :
         {&mosaicBoard, &mosaicTray, &item4, &item6, &piecesRoot, &holderPieces, &holderOrigin, &boardBG,
          &mosaicLabel, &mosaicDesc, &framePE1, &framePE2, &zoomMask})
        *ref = remap(*ref);
    for (engine::GameObject*& piece : pooledPieces) piece = remap(piece);
}

// The controller is looked up on first use and then kept. A failed lookup is not remembered, so
// the next call tries again; callers must accept null.
UIController* MosaicController::ui() {
    if (!uiController)
        uiController = neighbours::componentOn<UIController>(uiObject_, neighbours::kInterfaceObject);
    return uiController;
}

void MosaicController::openBoard(std::vector<IssuedMosaicPiece> pieces) {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return;
    fillPool();
    // No replay to show: the main mosaic stands in.
    if (p->mShow == 1 && p->rpImg == 0 && !GameModel::inTournament) {
        p->mShow = 0;
        prefsChanges = true;
    }
    // Taken after mShow is settled, since that decides the slot. The slot points into the prefs,
    // so comparing its strings with this copy later shows whether the repair or the padding
    // changed anything.
    mosaic::Slot slot = mosaic::currentSlot(*p);
    const std::string before = *slot.brd + *slot.pce + *slot.lck + *slot.hld;
    repairHoldingPieces();
    // The board view reads a short lock string as all free; it is written back at full length.
    const size_t cells = static_cast<size_t>(bSize) * static_cast<size_t>(bSize);
    if (slot.lck->size() < cells) slot.lck->resize(cells, '0');
    if (before != *slot.brd + *slot.pce + *slot.lck + *slot.hld) prefsChanges = true;
    // A presentation's board is checked by its first check, which pays a picture its last piece
    // completed; a stored board shows as it is.
    if (!presentedBoard_) GameModel::mosaicCompleted = GameModel::mosaicComplete();
    presentedBoard_ = false;
    GameModel::mosaicMoves = 0;
    GameModel::mosaicStartTime = GameModel::timestamp();
    if (mosaicBoard) mosaicBoard->setActive(true);
    if (mosaicTray) mosaicTray->setActive(true);
    boardShowing = true;
    puzzleCleared = false;
    piecesInFlight = false;
    // Touches wait for the board's first check, once it is drawn.
    GameModel::mosInputAllowed = false;
    firstCheck = true;
    mosaicIdx = *slot.img;
    if (drawCR.running()) stopRoutine(drawCR);
    drawCR.clear();
    startRoutine(showPuzzle(0, std::move(pieces)));
    // After a swap the first check is made from here. As firstCheck has just been raised, an
    // unfinished board gets its input and buttons through this call.
    if (GameModel::inMosaicSwap) {
        GameModel::inMosaicSwap = false;
        checkPuzzle();
    }
}

void MosaicController::showPuzzleWhenReady() {
    // A dismissal still returning the pieces to the pool would take the new board's pieces with it.
    if (puzzleCleared && !showWhenReadyCR.running()) {
        // The list has been moved from, which leaves its contents unspecified, so it is emptied
        // explicitly before anyone fills it again.
        openBoard(std::move(pieceList));
        pieceList.clear();
        return;
    }
    // One waiting routine is enough: it takes pieceList as it stands when the wait ends, so a
    // later request is served by it too.
    if (!showWhenReadyCR.running()) showWhenReadyCR = startRoutine(waitForClearedRoutine());
}

// Looks every 0.1 s for the flag that removeAllPiecesAfterDelay raises. The handle is cleared
// before opening, so no finished wait appears to be pending.
engine::Routine MosaicController::waitForClearedRoutine() {
    while (!puzzleCleared) co_await engine::wait(0.1);
    showWhenReadyCR.clear();
    openBoard(std::move(pieceList));
    pieceList.clear();
}

void MosaicController::externalShowPuzzle() {
    showPuzzleWhenReady();
    // Opened from the main screen: the way back.
    if (UIController* u = ui()) u->externalShowBackButton(true);
}

// The board and tray are hidden at once, but the pieces go back only after a delay. Until then
// puzzleCleared stays false, which makes showPuzzleWhenReady wait.
void MosaicController::dismissBoard() {
    changeFrameInterval(1);
    resetItemState();
    for (engine::RoutineHandle* h : {&presentCR, &replayDealCR}) {
        if (h->running()) stopRoutine(*h);
        h->clear();
    }
    // A drawing still to come would put pieces out (and start the board check) after the board left.
    if (drawCR.running()) stopRoutine(drawCR);
    drawCR.clear();
    if (showWhenReadyCR.running()) {
        stopRoutine(showWhenReadyCR);
        showWhenReadyCR.clear();
    }
    if (mosaicBoard) mosaicBoard->setActive(false);
    if (mosaicTray) mosaicTray->setActive(false);
    // The board is already gone and its pieces are back, so a repeated call does not schedule
    // another return.
    if (!boardShowing && puzzleCleared && !piecesInFlight) return;
    piecesInFlight = false;
    boardShowing = false;
    GameModel::mosInputAllowed = false;
    startRoutine(removeAllPiecesAfterDelay(static_cast<float>(kPoolReturnDelay)));
}

engine::Routine MosaicController::removeAllPiecesAfterDelay(float delay) {
    co_await engine::wait(delay);
    // A board opened meanwhile waited for this; one showing now owns the pieces.
    if (boardShowing) co_return;
    for (engine::GameObject* piece : pooledPieces) {
        if (!piece) continue;
        // Pieces are looked up by the name of their cell, so a returned one must give its name up
        // or it could be mistaken for a piece on the next board.
        piece->setName("XX");
        piece->setActive(false);
    }
    puzzleCleared = true;
}

// The routines are stopped before the items are hidden, as a pending one could offer them again or
// run a check on a board that is being put away.
void MosaicController::resetItemState() {
    for (engine::RoutineHandle* h : {&checkPuzzleCR, &mosaicSwapButtonCR, &enableItemsCR}) {
        if (h->running()) stopRoutine(*h);
        h->clear();
    }
    engine::Engine* eng = engine::Engine::current();
    if (eng && !item4) item4 = eng->findQuiet("Item4");
    if (eng && !item6) item6 = eng->findQuiet("Item6");
    for (engine::GameObject* item : {item4, item6})
        if (auto* ic = item ? item->getComponent<ItemController>() : nullptr)
            ic->state = ItemController::kHidden;
}

// The flag refuses a second swap while one is under way; openBoard or checkPuzzle lowers it.
void MosaicController::swapBoards() {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p || GameModel::inMosaicSwap) return;
    GameModel::inMosaicSwap = true;
    dismissBoard();
    if (UIController* u = ui()) {
        u->externalShowBackButton(false);
        if (GameModel::justFinishedLevel) u->externalShowPlayNextLevelButton(false);
    }
    // Must change before showPuzzleWhenReady, because openBoard chooses the slot from it.
    p->mShow = p->mShow == 0 ? 1 : 0;
    prefsChanges = true;
    if (UIController* u = ui()) u->externalShowMosaicSwapButton(true);
    showPuzzleWhenReady();
}

// Unlike swapBoards, this sets the replay outright and does not turn away when a swap is running.
// If there is no replay picture, openBoard switches mShow back to 0.
void MosaicController::switchToReplay() {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return;
    GameModel::inMosaicSwap = true;
    dismissBoard();
    p->mShow = 1;
    prefsChanges = true;
    if (UIController* u = ui()) u->externalShowMosaicSwapButton(true);
    showPuzzleWhenReady();
}

// Gives the pieces still to be handed out: with 6 empty cells and 2 pieces in the holder the
// answer is 4. It is not a pure query, since the repair may rewrite the slot's strings.
int32_t MosaicController::mosaicPiecesRemaining() {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return 0;
    repairHoldingPieces();
    const mosaic::Slot slot = mosaic::currentSlot(*p);
    int32_t empty = 0;
    for (size_t i = 0; i + 1 < slot.brd->size(); i += 2)
        if (slot.brd->compare(i, 2, "00") == 0) ++empty;
    return empty - GameModel::numHolderPieces();
}

namespace {
// The most draws of a finished picture that may repeat a recent one: a history holding every
// candidate would otherwise keep the draw going for good.
constexpr int32_t kMaxHistoryDraws = 200;
// Numbers the history keeps.
constexpr size_t kHistoryLength = 39;
// Used when the sequence is over but the list of completed pictures comes back empty.
constexpr int32_t kFallbackPicture = 500;

// Counts the numbers between dashes and skips empty stretches, so "-12-7-" and "--12-7" both give
// 2.
size_t historyCount(const std::string& hist) {
    size_t count = 0;
    size_t at = 0;
    while (at < hist.size()) {
        const size_t next = hist.find('-', at);
        const size_t end = next == std::string::npos ? hist.size() : next;
        if (end > at) ++count;
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return count;
}

// Removes the first number with the dash after it and keeps the leading one: "-12-7-" becomes
// "-7-". Searches for a number enclosed in dashes therefore go on working.
void dropOldestHistory(std::string& hist) {
    const size_t first = hist.find_first_not_of('-');
    if (first == std::string::npos) return;
    const size_t sep = hist.find('-', first);
    hist.erase(first, sep == std::string::npos ? std::string::npos : sep - first + 1);
}
}  // namespace

// Works in a fixed order: count the finished picture, choose the next source, choose the picture,
// then lay out a fresh board. A replay skips all that and only gets a new layout at its stored
// side.
void MosaicController::buildNextPuzzle(bool isReplay) {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return;
    if (isReplay) {
        mosaic::Slot slot = mosaic::replaySlot(*p);
        mosaic::freshMosaic(slot, p->rpSze);
        prefsChanges = true;
        return;
    }
    const int32_t maxM = GameModel::maxMosaics;
    // The shorter table sets the limit, so a path number below it is a valid index into both.
    const int32_t paths = static_cast<int32_t>(std::min(p->mpIdx.size(), GameModel::mpMax.size()));
    lastOfSequence = false;
    // The finished picture.
    if (p->cMP == -1) {
        // maxM + 1 means that the sequence is over. With maxM at 100, finishing picture 99 moves
        // mMax to 100 and marks the last one; finishing 100 moves it to 101, and from then on
        // finished pictures are drawn again.
        if (p->mMax > maxM) p->mMax = maxM + 1;
        if (p->mImg > p->mMax && p->mImg <= maxM) p->mMax = p->mImg;
        if (p->mMax <= maxM) {
            ++p->mMax;
            lastOfSequence = p->mMax == maxM;
        }
    } else if (p->cMP >= 0 && p->cMP < static_cast<int32_t>(p->mpIdx.size())) {
        // Counted before the limit is tested below, so a path whose last picture was just finished
        // is dropped straight away.
        ++p->mpIdx[static_cast<size_t>(p->cMP)];
    }
    // The next picture's source: a chosen path while it lasts and tokens remain; a path number the
    // tables do not hold is dropped like a finished one.
    if (p->nMP != -1) {
        const bool known = p->nMP >= 0 && p->nMP < paths;
        // Index 0 is only a filler for an unknown path; the test on the next line stops at !known
        // before using it.
        const size_t at = static_cast<size_t>(known ? p->nMP : 0);
        if (!known || p->mpIdx[at] >= GameModel::mpMax[at] || GameModel::myMTokens <= 0) p->nMP = -1;
    }
    p->cMP = p->nMP;
    int32_t side = 0;
    if (p->cMP == -1) {
        if (p->mMax <= maxM) {
            p->mImg = p->mMax;
        } else {
            const std::vector<int32_t> done = GameModel::completedMosaicsList(-1);
            if (done.empty()) {
                p->mImg = kFallbackPicture;
            } else {
                int32_t pick = 0;
                for (int32_t draw = 0; draw < kMaxHistoryDraws; ++draw) {
                    pick =
                        done[static_cast<size_t>(GameModel::rnd.range(0, static_cast<int32_t>(done.size())))];
                    // The dashes on both sides make this match whole numbers: 12 is not found in
                    // "-112-". If all the draws repeat, the last pick stands.
                    if (p->mHist.find("-" + std::to_string(pick) + "-") == std::string::npos) break;
                }
                p->mImg = pick;
            }
        }
        // The side follows the player's progress, not the picture, so an old picture drawn again
        // comes at the current size.
        side = GameModel::mBoardSize(p->mMax);
    } else {
        const int32_t path = p->cMP;
        GameCore::consumeMosaicTokenImmediate(path);
        side = p->mpSze;
        // Each path has its own block of 200 numbers from 1000 up: path 2 with 5 pictures counted
        // gives 1000 + 400 + 5 = 1405.
        p->mImg = 1000 + 200 * path + p->mpIdx[static_cast<size_t>(path)];
        MCUpdateMosTokBalance.raise("mt", -1);
    }
    // The history must begin and end with a dash, or the search above would miss its first or last
    // number.
    if (p->mHist.empty()) p->mHist = "-";
    if (p->mHist.back() != '-') p->mHist += '-';
    p->mHist += std::to_string(p->mImg) + "-";
    while (historyCount(p->mHist) > kHistoryLength) dropOldestHistory(p->mHist);
    mosaic::Slot slot = mosaic::mainSlot(*p);
    mosaic::freshMosaic(slot, side);
    prefsChanges = true;
    GameModel::preloadMosaicSprite(p->mImg);
    if (lastOfSequence && GameModel::analyticsReady) {
        char image[8];
        std::snprintf(image, sizeof image, "%04d", p->mImg);
        engine::Services::analytics().logEvent("mosaic_last", {{"image", image}});
    }
}

void MosaicController::showBackButton(float delay, bool show) {
    startRoutine(buttonRoutine(delay, 0, show));
}

void MosaicController::showPlayNextLevelButton(float delay, bool show) {
    startRoutine(buttonRoutine(delay, 1, show));
}

// Only this button's handle is kept, which lets resetItemState cancel it when the board is
// dismissed. The other two buttons' delays run to their end.
void MosaicController::showMosaicSwapButton(float delay) {
    mosaicSwapButtonCR = startRoutine(buttonRoutine(delay, 2, true));
}

// 0 is the back button, 1 the next-level button and 2 the swap button, which ignores show and is
// always shown.
engine::Routine MosaicController::buttonRoutine(float delay, int32_t which, bool show) {
    co_await engine::wait(delay);
    if (which == 2) mosaicSwapButtonCR.clear();
    UIController* u = ui();
    if (!u) co_return;
    if (which == 0) u->externalShowBackButton(show);
    if (which == 1) u->externalShowPlayNextLevelButton(show);
    if (which == 2) u->externalShowMosaicSwapButton(true);
}

void MosaicController::playAudioElementAfterDelay(engine::GameObject* object, float delay) {
    startRoutine(audioRoutine(object, delay));
}

// The sound setting is read after the delay, so switching effects off in the meantime silences the
// sound. The object has to outlive the wait.
engine::Routine MosaicController::audioRoutine(engine::GameObject* object, float delay) {
    co_await engine::wait(delay);
    const Prefs* p = GameModel::gamePrefs.get();
    if (!p || p->sfxOn != 1 || !object) co_return;
    if (auto* src = object->getComponent<engine::AudioSource>()) src->play();
}

// Holds do not nest: one release ends any number of them. It puts back the value from before the
// first hold, replacing whatever was set in between.
void MosaicController::suspendInput(bool suspend) {
    if (suspend) {
        // A second hold must not take the first one's "not allowed" as the value to give back.
        if (!inputSuspended_) storedInputAllowed_ = GameModel::mosInputAllowed;
        inputSuspended_ = true;
        GameModel::mosInputAllowed = false;
        return;
    }
    if (!inputSuspended_) return;
    inputSuspended_ = false;
    GameModel::mosInputAllowed = storedInputAllowed_;
}

void MosaicController::showOutOfGoldDialog() {
    if (UIController* u = ui()) u->showOutOfGoldDialog();
}

// The repair comes first because the side and the list of placed pieces are both taken from the
// repaired strings. A board of "00A10B" lists "A1" and "0B", in board order.
void MosaicController::repairHoldingPieces() {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return;
    mosaic::Slot slot = mosaic::currentSlot(*p);
    mosaic::repair(slot);
    bSize = mosaic::slotSide(slot);
    GameModel::mosaicBoardSize = bSize;
    GameModel::mosPiecesList.clear();
    for (size_t i = 0; i + 1 < slot.brd->size(); i += 2)
        if (slot.brd->compare(i, 2, "00") != 0) GameModel::mosPiecesList.push_back(slot.brd->substr(i, 2));
}

void MosaicController::jigsawCutPuzzle(bool isReplay) {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return;
    if (isReplay)
        p->rpPce = GameModel::jigsawCutPuzzle(p->rpSze);
    else
        p->mpce = GameModel::jigsawCutPuzzle(GameModel::curMosaicSize());
}

// Turns the eight bits right by two, so the lowest pair wraps round to the top: 27 (00 01 10 11)
// becomes 198 (11 00 01 10). Four turns give the starting value back, and text shorter than two
// characters yields "00".
std::string MosaicController::pieceRotate90(const std::string& shape) {
    if (shape.size() < 2) return "00";
    const int32_t v = GameModel::doubleHexToNum(shape[0], shape[1]);
    return GameModel::numToDoubleHex(((v >> 2) | ((v & 3) << 6)) & 0xFF);
}

int32_t MosaicController::hexToNum(char c) {
    return GameModel::hexToNum(c);
}

// Values of 15 and above all give "F", so 20 does not run past a single digit; negative values are
// passed on unchanged.
std::string MosaicController::numToHex(int32_t v) {
    return std::string(1, v >= 15 ? 'F' : GameModel::numToHex(v));
}

int32_t MosaicController::doubleHexToNum(char high, char low) {
    return GameModel::doubleHexToNum(high, low);
}

std::string MosaicController::numToDoubleHex(int32_t v) {
    return GameModel::numToDoubleHex(v);
}
