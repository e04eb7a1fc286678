// The scoring end of the play screen: found words, coin cells, the finished board and its hand-over.
#include <string>

#include "content/LandmarksDB.h"
#include "flow/GameSetupController.h"
#include "model/GameModel.h"
#include "onboarding/OnboardingController.h"
#include "platform/Animation.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Time.h"
#include "puzzle/CrosswordController.h"
#include "puzzle/ItemController.h"
#include "puzzle/PlayboardController.h"
#include "storage/Prefs.h"
#include "storage/Scores.h"
#include "ui/CelebrationController.h"
#include "ui/CurrencyController.h"
#include "ui/UIController.h"

namespace {

// Hint item ids the daily series hands out.
constexpr int32_t kBulb = 0;
constexpr int32_t kZap = 1;
constexpr int32_t kGlass = 2;
constexpr int32_t kSwap = 3;
constexpr int32_t kMWand = 7;

constexpr int32_t kSwitchClueStep = 10;  // the tutorial step that teaches switching clues

void logEvent(const std::string& name, std::vector<engine::AnalyticsParam> params) {
    if (!GameModel::analyticsReady) return;
    engine::Services::analytics().logEvent(name, params);
}

}  // namespace

int32_t CrosswordController::dailySeriesComplete(int32_t solves) {
    switch (solves) {
        case 5:
            return 1;
        case 11:
            return 2;
        case 18:
            return 3;
        case 26:
            return 4;
        default:
            return 0;
    }
}

void CrosswordController::wordFound(int32_t wordMatch) {
    // Only a board in play scores; a report during the load or after the end changes nothing.
    if (GameModel::gameState != GameModel::GS_IN_GAME || !GameModel::playboard) return;
    Playboard& board = *GameModel::playboard;
    if (wordMatch < 0 || wordMatch >= static_cast<int32_t>(board.playWords.size())) return;
    PlayWord& word = board.playWords[wordMatch];
    if (word.f == 1) return;
    if (tutorialIgnoresWord(wordMatch)) return;

    lastItemBumpTime = static_cast<float>(engine::Time::time());
    timeToNextItemBump = 45;
    word.f = 1;

    const Scores* local = GameModel::gameScores ? &GameModel::gameScores->local : nullptr;
    const int32_t tgp = local ? local->tgp : 0;
    if (!GameModel::pbInputAllowed && tgp == 1 && !GameModel::obFlagIsSet(kSwitchClueStep))
        GameModel::pbInputAllowed = true;

    setItemState(3, ItemController::kHidden);
    if (word.c == CLUE_HIDDEN) {
        // The hidden clue of a solved word shows now.
        word.c = 0;
        wordTouched(wordMatch);
    } else if (tgp > 0) {
        showDefButtonIfAble(wordMatch);
    }

    const int32_t remaining = board.wordsRemaining();
    setLabel("WordsRemain", std::to_string(remaining));
    if (playboardController) playboardController->boardWordBurst(wordMatch, remaining == 0);
    if (wordsRemainAnimation) wordsRemainAnimation->play("BurstWR");
    board.markWordFound(wordMatch);

    if (GameModel::runningOB && GameModel::demoAdvT == 2) externalAdvanceOnboarding();
    checkBoardComplete();
}

bool CrosswordController::tutorialIgnoresWord(int32_t wordIdx) const {
    return GameModel::runningOB && GameModel::demoAdvT == 1 &&
           wordIdx != (onboardingController ? onboardingController->activeWord : -1);
}

void CrosswordController::coinAwarded(engine::Vec3 coinPos) {
    GameModel::awardVC(true, 1, AwardSource::CoinCell, true);
    if (!goldIndicator) return;
    if (auto* gold = goldIndicator->getComponent<CurrencyController>())
        gold->rewardAnimation(1, coinPos.x, coinPos.y, coinPos.z, false, 0, GameModel::myGold);
}

void CrosswordController::checkBoardComplete() {
    // A board scores once: the first completion ends the game state that let it score.
    if (GameModel::gameState != GameModel::GS_IN_GAME || !GameModel::playboard) return;
    Playboard& board = *GameModel::playboard;
    if (board.wordsRemaining() > 0) {
        saveBoardState();
        return;
    }
    if (board.playWords.empty()) {
        // A board that could not be loaded has no words; finishing it would pay for nothing.
        engine::Log::error("Board without words is not scored");
        return;
    }
    if (!GameModel::gamePrefs || !GameModel::gameScores) return;
    Prefs& p = *GameModel::gamePrefs;
    const int32_t n = static_cast<int32_t>(board.playWords.size());

    GameModel::playboardGameReward = 0;
    if (gameController && uiController) {
        uiController->externalShowBackButton(false);
        uiController->externalShowMosaicButton(false);
        if (GameModel::inTournament) uiController->externalShowTournamentsInfoButton(false);
    }
    lastWordsFound = n;
    GameModel::extraCoinsAnalytics = board.extraC;
    GameModel::gameState = GameModel::GS_GAME_ENDED;

    // Named with the counters, in every score save from here on: the board's key lets the next start
    // settle a finish whose player record did not land.
    GameModel::gameScores->lbc = board.bundle().key();
    scoreFinishedBoard(n);
    if (gameController) gameController->addRequiredPacksToWordLibrary();

    if (GameModel::inTournament) {
        GameModel::tournamentBoardSolved();
        GameModel::awardVC(true, n, AwardSource::Tournament, true);
        GameModel::updateTournamentLeaderboard();
    } else if (GameModel::playingDaily) {
        payDailyPuzzle(n);
        saveBoardState();
    } else {
        // The game flow moves the board built ahead into play.
        p.pDone = true;
        GameModel::awardVC(true, n, AwardSource::Level, true);
        if (p.lmksOn) advanceLandmarks();
    }

    if (p.celebOn) startRoutine(celebrate());
    for (int32_t item : {0, 1, 2, 3}) setItemState(item, ItemController::kHidden);
    if (p.pac) {
        // Pause after complete: the board stays on screen until the player presses forward.
        state = kStateWaiting;
        GameModel::pacActive = true;
        if (uiController) uiController->externalShowPlayNextLevelButton(true);
    } else {
        GameModel::pacActive = false;
        setItemState(10, ItemController::kHidden);
        state = kStateComplete;
    }

    // The resume marker lets the reward sequence run again after an interruption.
    p.wcr = n;
    p.wcrMd = GameModel::inTournament ? 2 : GameModel::playingDaily ? 1 : 0;
    // The finish commits with the score record, written now whatever was saved this second.
    GameModel::SaveScoresNow();
    GameModel::SavePrefs(true, true);
    GameModel::freezeReported = false;

    if (GameModel::extraCoinsAnalytics != 0) {
        logEvent("earn_virtual_currency", {{"value", static_cast<long long>(GameModel::extraCoinsAnalytics)},
                                           {"virtual_currency_name", std::string("GP")},
                                           {"cur_source", std::string("GameTile")}});
        GameModel::extraCoinsAnalytics = 0;
    }
}

void CrosswordController::scoreFinishedBoard(int32_t n) {
    Prefs& p = *GameModel::gamePrefs;
    GameScores& scores = *GameModel::gameScores;
    Scores& pending = GameModel::authenticated ? scores.diff : scores.offline;
    const bool levelBoard = !GameModel::inTournament && !GameModel::playingDaily;
    if (levelBoard && !GameModel::inDemoMode) {
        scores.local.tgp += 1;
        pending.tgp += 1;
    }
    scores.local.twf += n;
    pending.twf += n;
    p.dW += n;
    p.dL += 1;
    if (GameModel::inDemoMode) return;
    // "TWF" ranks words found plus mosaic pieces; the month's and the day's boards rank words.
    pending.ldb["TWF"] = scores.local.twf + scores.local.tmp;
    pending.ldb["MWF"] += n;
    pending.ldb["DWF"] += n;
    for (const char* board : {"TWF", "MWF", "DWF"}) GameModel::markLeaderboardDirty(board);
}

void CrosswordController::payDailyPuzzle(int32_t n) {
    Prefs& p = *GameModel::gamePrefs;
    GameModel::awardVC(true, n, AwardSource::Daily, false);
    p.dpFlg = 3;
    p.dpSlv += 1;
    logEvent("dp_complete", {{"day", static_cast<long long>(p.dpSlv)}});
    if (p.dpSlv >= 27) {
        GameModel::awardVC(true, 40, AwardSource::DailySeries, false);
        GameModel::playboardGameReward = 40;
        return;
    }
    const int32_t series = dailySeriesComplete(p.dpSlv);
    if (series == 0) return;
    if (p.dpAvR < p.dpAvS + 4) p.dpAvR += 1;  // one more special avatar
    if (series + p.dpAvS >= 53) {
        GameModel::dpSpinAwarded = true;
        p.ddAddS += 1;
    }
    const int32_t gold = GameModel::dailyPuzzleSeriesGoldVal(series - 1);
    GameModel::playboardGameReward = gold;
    GameModel::awardVC(true, gold, AwardSource::DailySeries, false);
    struct SeriesItems {
        int32_t item1, count1, item2, count2;
    };
    static constexpr SeriesItems kItems[4] = {
        {kBulb, 1, kGlass, 1}, {kZap, 1, kSwap, 1}, {kBulb, 2, kGlass, 2}, {kZap, 2, kMWand, 1}};
    const SeriesItems& items = kItems[series - 1];
    GameModel::awardItem(items.item1, items.count1);
    GameModel::awardItem(items.item2, items.count2);
    logEvent("dp_series_complete", {{"series", static_cast<long long>(series)}});
    logEvent("avatar_awarded", {{"avatar", static_cast<long long>(p.dpAvR)}});
}

void CrosswordController::advanceLandmarks() {
    Prefs& p = *GameModel::gamePrefs;
    const LandmarksDB* db = GameModel::theLandmarksDB.get();
    if (!db) return;
    for (size_t i = 0; i < p.lmLev.size() && i < p.lmSt.size(); ++i) {
        auto it = db->landmarks.find(static_cast<int32_t>(i) + 1);
        if (it == db->landmarks.end()) continue;
        const auto stages = static_cast<int32_t>(it->second.stgLevels.size());
        // A landmark that is building (stage 1 or later, not past its last stage) gains a board.
        if (p.lmSt[i] >= 1 && stages >= p.lmSt[i]) p.lmLev[i] += 1;
    }
}

engine::Routine CrosswordController::celebrate() {
    co_await waitForTenthSecond;
    changeFrameInterval(1);
    if (celebrationsObject_)
        if (auto* celebrations = celebrationsObject_->getComponent<CelebrationController>())
            celebrations->playCelebration(0);
}

engine::Routine CrosswordController::completeAfterDelay(float delay) {
    co_await engine::wait(delay);
    completeGame();
}

void CrosswordController::completeGame() {
    // The finished board is handed over once; a late timer or a second forward does nothing.
    if (state == kStateHandedOver || GameModel::gameState != GameModel::GS_GAME_ENDED) return;
    if (playboardController) playboardController->stopCurrentInput();
    state = kStateHandedOver;
    GameModel::pbInputAllowed = false;
    curClueID = 0;
    showReportClueButton();
    if (gameController) gameController->crosswordPuzzleComplete(lastWordsFound);
}

void CrosswordController::continueAfterPAC() {
    if (state != kStateWaiting) return;
    if (playboardController) playboardController->stopCurrentInput();
    GameModel::pbInputAllowed = false;
    completeGame();
}
