// The mosaic screen's controller: presenting, showing, swapping and dismissing the board, the wand,
// the hint and bonus-piece items, and the completion check.
#include "mosaic/MosaicController.h"

#include "model/GameModel.h"
#include "mosaic/MosaicSlot.h"
#include "online/GameCore.h"
#include "platform/Audio.h"
#include "platform/ComponentFields.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "progression/SceneLookup.h"
#include "ui/UIController.h"

namespace {
// Pieces go back to their pool once the shrink animations have run.
constexpr double kPoolReturnDelay = 0.4;
// The side of a mosaic made where none exists.
constexpr int32_t kDefaultSide = 2;

void playSound(const char* name) {
    const Prefs* p = GameModel::gamePrefs.get();
    if (!p || p->sfxOn != 1) return;
    engine::Engine* eng = engine::Engine::current();
    engine::GameObject* go = eng ? eng->findQuiet(name) : nullptr;
    if (auto* src = go ? go->getComponent<engine::AudioSource>() : nullptr) src->play();
}

// The outline string's side for a slot being made: the replay and tournament slots know theirs.
int32_t sideFor(const Prefs& p) {
    if (GameModel::inTournament && p.tmSze > 0) return p.tmSze;
    if (p.mShow == 1 && p.rpSze > 0) return p.rpSze;
    return kDefaultSide;
}
}  // namespace

bool MosaicController::readFields(engine::ComponentFields& f) {
    return f.ref("uiController", &uiObject_) && f.ref("mosaicBoard", &mosaicBoard) &&
           f.ref("mosaicTray", &mosaicTray);
}

void MosaicController::remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    uiObject_ = remap(uiObject_);
    mosaicBoard = remap(mosaicBoard);
    mosaicTray = remap(mosaicTray);
}

UIController* MosaicController::ui() {
    if (!uiController)
        uiController = neighbours::componentOn<UIController>(uiObject_, neighbours::kInterfaceObject);
    return uiController;
}

void MosaicController::showBoard() {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return;
    mosaic::Slot slot = mosaic::currentSlot(*p);
    const std::string before = *slot.brd + *slot.pce + *slot.lck + *slot.hld;
    mosaic::repair(slot, sideFor(*p));
    if (before != *slot.brd + *slot.pce + *slot.lck + *slot.hld) prefsChanges = true;
    const int32_t n = mosaic::boardSide(*slot.brd);
    GameModel::mosaicBoardSize = n;
    GameModel::mosPiecesList.clear();
    for (size_t i = 0; i + 1 < slot.brd->size(); i += 2)
        GameModel::mosPiecesList.push_back(slot.brd->substr(i, 2));
    GameModel::mosaicCompleted = mosaic::boardComplete(*slot.brd);
    GameModel::mosaicMoves = 0;
    GameModel::mosaicStartTime = GameModel::timestamp();
    if (mosaicBoard) mosaicBoard->setActive(true);
    if (mosaicTray) mosaicTray->setActive(true);
    boardShowing = true;
    piecesInPool = false;
    GameModel::mosInputAllowed = !GameModel::mosaicCompleted;
}

int32_t MosaicController::issuePieces(int32_t count) {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p || count <= 0) return 0;
    mosaic::Slot slot = mosaic::currentSlot(*p);
    std::vector<std::string> left = mosaic::unissuedPieces(*slot.brd, *slot.hld);
    int32_t issued = 0;
    while (issued < count && !left.empty()) {
        const size_t pick = static_cast<size_t>(GameModel::rnd.range(0, static_cast<int32_t>(left.size())));
        *slot.hld += left[pick];
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(pick));
        ++issued;
    }
    if (issued > 0) prefsChanges = true;
    return issued;
}

void MosaicController::presentNewPiece() {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return;
    mosaic::Slot slot = mosaic::currentSlot(*p);
    if (mosaic::boardSide(*slot.brd) == 0) {
        mosaic::freshMosaic(slot, sideFor(*p));
        prefsChanges = true;
    }
    mosaic::repair(slot, sideFor(*p));
    lastIssued = issuePieces(kPiecesPerLevel);
    GameModel::lostMosaicPiece = lastIssued == 0;
    showBoard();
    // The way on from the new piece: back to the main screen, or straight to the next level after a
    // finished one. Without them the screen reached from a level could not be left.
    if (UIController* u = ui()) {
        u->externalShowBackButton(true);
        if (GameModel::justFinishedLevel) u->externalShowPlayNextLevelButton(true);
    }
}

void MosaicController::externalShowPuzzle() {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return;
    // No replay to show: the main mosaic stands in.
    if (p->mShow == 1 && p->rpImg == 0) {
        p->mShow = 0;
        prefsChanges = true;
    }
    showBoard();
    // Opened from the main screen: the way back.
    if (UIController* u = ui()) u->externalShowBackButton(true);
}

void MosaicController::dismissBoard() {
    if (mosaicBoard) mosaicBoard->setActive(false);
    if (mosaicTray) mosaicTray->setActive(false);
    if (!boardShowing && piecesInPool) return;
    boardShowing = false;
    GameModel::mosInputAllowed = false;
    startRoutine(dismissRoutine());
}

engine::Routine MosaicController::dismissRoutine() {
    co_await engine::wait(kPoolReturnDelay);
    piecesInPool = true;
}

void MosaicController::swapBoards() {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p || GameModel::inMosaicSwap) return;
    GameModel::inMosaicSwap = true;
    dismissBoard();
    p->mShow = p->mShow == 1 ? 0 : 1;
    prefsChanges = true;
    startRoutine(swapRoutine());
}

engine::Routine MosaicController::swapRoutine() {
    co_await engine::until([this] { return piecesInPool; });
    GameModel::inMosaicSwap = false;
    externalShowPuzzle();
}

void MosaicController::magicCompleteMosaic(int32_t method, int32_t cost) {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return;
    // Payment first: a wand not owned or gold not held completes nothing.
    if (method == 1) {
        if (p->nItems.size() <= static_cast<size_t>(kItemMWand) || p->nItems[kItemMWand] <= 0) return;
        --p->nItems[kItemMWand];
        GameModel::analyticsConsumeVC(0, kItemMWand + 201, 1);
    } else {
        if (cost < 0 || GameModel::myGold < cost) {
            showOutOfGoldDialog();
            return;
        }
        GameCore::consumeVirtualCurrencyImmediate(cost, kItemMWand + 201, 1);
    }
    if (p->uItems.size() > static_cast<size_t>(kItemMWand)) ++p->uItems[kItemMWand];
    mosaic::Slot slot = mosaic::currentSlot(*p);
    mosaic::repair(slot, sideFor(*p));
    const int32_t n = mosaic::boardSide(*slot.brd);
    std::string solved;
    for (int32_t y = 1; y <= n; ++y)
        for (int32_t x = 1; x <= n; ++x) solved += mosaic::pieceName(x, y);
    *slot.brd = solved;
    slot.hld->clear();
    *slot.lck = std::string(static_cast<size_t>(n) * static_cast<size_t>(n), '1');
    prefsChanges = true;
    GameModel::prefsChanged = true;
    showBoard();
    checkPuzzle();
}

void MosaicController::setMosaicBackgrounds(int32_t skin) {
    dressedSkin = skin;
}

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

void MosaicController::executeItem(int32_t itemNum, Coord, bool trackUse, bool accountedFor) {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return;
    if (itemNum == kItemPiece) {
        if (issuePieces(1) > 0) {
            // The tray window starts over at its first slot.
            holderStartIdx = 0;
            playSound("PuzzlePieceSFX");
        }
        mosaic::Slot slot = mosaic::currentSlot(*p);
        if (mosaic::unissuedPieces(*slot.brd, *slot.hld).empty()) pieceButtonHidden = true;
    } else if (itemNum == kItemMBulb) {
        // The hint puts the first wrong piece's rightful owner home and locks it there.
        const gamemodel::TextList wrong = GameModel::incorrectMosaicPieces();
        mosaic::Slot slot = mosaic::currentSlot(*p);
        const int32_t n = mosaic::boardSide(*slot.brd);
        if (!wrong.empty() && n > 0) {
            const std::string home = wrong.front();
            const int32_t x = home[0] <= '9' ? home[0] - '0' : home[0] - 'A' + 10;
            const int32_t y = home[1] <= '9' ? home[1] - '0' : home[1] - 'A' + 10;
            const size_t at = mosaic::cellIndex(n, x, y);
            const std::string displaced = slot.brd->substr(at, 2);
            // Take the rightful piece from wherever it lies.
            const size_t onBoard = slot.brd->find(home);
            if (onBoard != std::string::npos && onBoard % 2 == 0) slot.brd->replace(onBoard, 2, "00");
            const size_t inTray = slot.hld->find(home);
            if (inTray != std::string::npos && inTray % 2 == 0) slot.hld->erase(inTray, 2);
            slot.brd->replace(at, 2, home);
            *slot.hld += displaced;
            const size_t cell = at / 2;
            if (slot.lck->size() < static_cast<size_t>(n) * static_cast<size_t>(n))
                slot.lck->resize(static_cast<size_t>(n) * static_cast<size_t>(n), '0');
            (*slot.lck)[cell] = '1';
            prefsChanges = true;
        }
    } else {
        return;
    }
    if (trackUse && !accountedFor) GameModel::analyticsConsumeVC(0, itemNum + 201, 1);
}

void MosaicController::externalLockExistingPieces(float delay) {
    startRoutine(lockRoutine(delay));
}

engine::Routine MosaicController::lockRoutine(float delay) {
    co_await engine::wait(delay);
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) co_return;
    mosaic::Slot slot = mosaic::currentSlot(*p);
    const int32_t n = mosaic::boardSide(*slot.brd);
    const size_t cells = static_cast<size_t>(n) * static_cast<size_t>(n);
    if (slot.lck->size() < cells) slot.lck->resize(cells, '0');
    for (int32_t y = 1; y <= n; ++y) {
        for (int32_t x = 1; x <= n; ++x) {
            const size_t at = mosaic::cellIndex(n, x, y);
            if (slot.brd->compare(at, 2, mosaic::pieceName(x, y)) == 0 && (*slot.lck)[at / 2] == '0') {
                (*slot.lck)[at / 2] = '2';
                prefsChanges = true;
            }
        }
    }
}

void MosaicController::showOutOfGoldDialog() {
    if (UIController* u = ui()) u->showOutOfGoldDialog();
}

void MosaicController::checkPuzzle() {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return;
    const mosaic::Slot slot = mosaic::currentSlot(*p);
    const bool complete = mosaic::boardComplete(*slot.brd);
    const bool newlyComplete = complete && !GameModel::mosaicCompleted;
    GameModel::mosaicCompleted = complete;
    if (complete) GameModel::mosInputAllowed = false;
    if (prefsChanges) {
        prefsChanges = false;
        GameModel::prefsChanged = true;
        GameModel::SavePrefs(true, true);
    }
    // Main-series and path pictures lead on to the rating or the landmark discovery.
    if (newlyComplete && !GameModel::inTournament && p->mShow != 1) finishedPicture(*slot.img, p->cMP);
}

void MosaicController::finishedPicture(int32_t picture, int32_t path) {
    engine::Log::info("Mosaic complete " + std::to_string(picture) + " path " + std::to_string(path));
    const Prefs* p = GameModel::gamePrefs.get();
    if (!p || p->sMR) return;
    // No rating asked: the landmark check follows, its card 2 s later.
    lastFinished = picture;
    lastFinishedPath = path;
    if (UIController* u = ui()) u->postMosaicRatingLandmarkCheck(picture, path, 2.0f);
}
