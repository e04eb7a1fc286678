// The main scene's game flow: the next-board build machine, the board hand-over, the play request and
// the word-pack rounds.
#include "flow/GameSetupController.h"

#include <algorithm>

#include "commerce/MobileAdController.h"
#include "content/Tournaments.h"
#include "content/WordLibrary.h"
#include "model/GameModel.h"
#include "onboarding/OnboardingController.h"
#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Time.h"
#include "puzzle/CrosswordController.h"
#include "puzzle/Playboard.h"
#include "ui/UIController.h"

namespace {

const char* trueFalse(bool b) {
    return b ? "True" : "False";
}

// One scratch board shared by bestCandidate and wordsRemainingInCurrentPuzzle. Each unpacking
// overwrites it, so nothing read from it may be relied on after the other has run.
Playboard& tempBoard() {
    if (!GameModel::tempboard) GameModel::tempboard = std::make_shared<Playboard>();
    return *GameModel::tempboard;
}

void sendEvent(const std::string& name, std::vector<engine::AnalyticsParam> params) {
    engine::Services::analytics().logEvent(name, params);
}

}  // namespace

// The build machine takes one step per frame, while the two loops run on their own intervals,
// measured from the times they store in lastCEL and lastEL. In authoring mode only the machine
// runs, so boards are built but neither put into play nor followed by new batches.
void GameSetupController::update(float dt) {
    GameModel::timeSinceLastAd += dt;
    GameModel::lbTimeRemain -= static_cast<int64_t>(dt * 1000.0f);
    advanceBuildMachine();
    if (authoringOnly) return;
    if (engine::Time::time() - lastCEL > 0.15) criticalEventsLoop();
    if (engine::Time::time() - lastEL > 1.47) eventsLoop();
}

// Chooses between resting and building. A finished board or one with words left goes to rest in
// state 3, and criticalEventsLoop then asks for the reserve board. An empty board, or one with no
// words left that was not marked done, gets a new batch at once.
void GameSetupController::startupBuildDecision() {
    if (!GameModel::gamePrefs) {
        engine::Log::error("Game setup without a player record");
        return;
    }
    Prefs& p = *GameModel::gamePrefs;
    bool build = false;
    if (p.pbrd.empty()) {
        engine::Log::info("Need new standard puzzle");
        build = true;
    } else if (p.pDone || wordsRemainingInCurrentPuzzle() > 0) {
        buildState = 3;
    } else {
        engine::Log::info("Looks like current game is already finished.");
        build = true;
    }
    if (build) {
        GameModel::nextPlayboardTier = GameModel::maxSkillTier();
        setupPuzzleBuild(false);
        // Marked done only now, so the batch builds the board for this level and the hand-over puts
        // it into play as soon as it is ready.
        p.pDone = true;
    }
    engine::Log::info("Startup Build State = " + std::to_string(buildState));
}

int32_t GameSetupController::batchDifficulty(int32_t level, bool daily) {
    if (daily) return 1;
    // Works on the level after the one given. Up to 12 it is 1. After that multiples of 8 give 3,
    // other multiples of 4 give 2, and multiples of 10 not already caught give 2. So 16 gives 3,
    // 20 gives 2, 30 gives 2 and 40 gives 3.
    const int32_t n = level + 1;
    if (n < 13) return 1;
    if (n % 4 == 0) return n % 8 == 0 ? 3 : 2;
    return n % 10 == 0 ? 2 : 1;
}

void GameSetupController::setupPuzzleBuild(bool daily) {
    // While a board is still in play the batch is for one level further on. With 7 games played
    // the level is 7 if the board is done and 8 if it is not, so pDone must have its final value
    // before this call.
    const bool done = GameModel::gamePrefs && GameModel::gamePrefs->pDone;
    const int32_t level = GameModel::localGamesPlayed() + (done ? 0 : 1);
    int32_t size = GameModel::hwBoardSize(level);
    // A daily board is one larger than the level's, held between 7 and 12: 5 becomes 7, 9 becomes
    // 10, and 12 stays 12.
    if (daily) size = std::min(std::max(size + 1, 7), 12);
    buildType = daily;
    builtBoards = 0;
    buildState = 0;
    // Larger boards get fewer candidates: size 7 builds 9 boards, size 12 builds 4.
    buildBoards = 16 - size;
    buildSize = size;
    buildMaxTier = GameModel::maxSkillTier();
    // Only the first board of a batch asks for the word list to be rebuilt; the machine drops the
    // flag after one board.
    buildRebuildWL = true;
    // There is one machine for both kinds of board, so a batch still in progress is abandoned here
    // along with its candidates.
    genPBs.clear();
    buildDiff = batchDifficulty(level, daily);
    emptyBatches_ = 0;
    engine::Log::info("Setup puzzle build " + std::to_string(buildBoards) +
                      " boards for Daily = " + trueFalse(daily));
}

// Starts the same batch over at the given size. Type, difficulty, tier and the count of empty
// batches are kept, which is what lets the caller limit its retries.
void GameSetupController::restartBatch(int32_t size) {
    builtBoards = 0;
    buildState = 0;
    buildBoards = 16 - size;
    buildSize = size;
    buildRebuildWL = true;
    genPBs.clear();
}

// An empty result means another batch has been started and the caller must leave the machine
// alone. Any other result is a board to hand on. Each size gets its first batch plus
// kEmptyBatchRetries more, then the size drops by one, down to kMinSize, so the search ends.
std::string GameSetupController::fallbackAfterEmptyBatches() {
    ++emptyBatches_;
    if (emptyBatches_ <= kEmptyBatchRetries) {
        engine::Log::info("Building the " + std::to_string(buildSize) + "x" + std::to_string(buildSize) +
                          " batch again, attempt " + std::to_string(emptyBatches_ + 1));
        restartBatch(buildSize);
        return {};
    }
    if (buildSize > Playboard::kMinSize) {
        // The words on hand do not fill a board this size (a library of short words, say).
        emptyBatches_ = 0;
        engine::Log::info("No board with words at size " + std::to_string(buildSize) + "; trying size " +
                          std::to_string(buildSize - 1));
        restartBatch(buildSize - 1);
        return {};
    }
    // Nothing at any size: the last board of this kind that had words, else the first fixed board.
    std::string board = lastGoodBoard_[buildType ? 1 : 0];
    if (board.empty()) board = CrosswordController::fixedBoardText(0);
    engine::Log::error("No board with words could be built; handing on the last good board");
    return board;
}

// Returns the index of the best candidate, or -1 when none can be unpacked and has words. Each
// board is measured against the best so far, so the order of the candidates can matter. A lower
// bFit is better.
int32_t GameSetupController::bestCandidate(const std::vector<std::string>& candidates) {
    int32_t bestWords = 0;
    float bestFit = 999.0f;
    int32_t chosen = -1;
    Playboard& board = tempBoard();
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (!board.unBundlePlayboard(candidates[i])) continue;
        const int32_t w = board.tWords;
        const float b = board.bFit;
        // A board without words must not win. The starting values of 0 words and fit 999 would
        // otherwise let it through as the first candidate.
        if (w <= 0) continue;
        // More words are worth 2 score points each; fewer words need 2.5 points less per missing word.
        const bool better = (w >= bestWords && b <= bestFit + 2.0f * static_cast<float>(w - bestWords)) ||
                            (w < bestWords && b < bestFit - 2.5f * static_cast<float>(bestWords - w));
        if (!better) continue;
        bestWords = w;
        bestFit = b;
        chosen = static_cast<int32_t>(i);
    }
    return chosen;
}

// State 0 starts a board or ends the batch, 1 waits for the board, 2 picks the winner, 3 rests,
// and 4 rests while the first game is on. buildBoards is read again before each board, so a
// waiting start can shorten a running batch by lowering it.
void GameSetupController::advanceBuildMachine() {
    switch (buildState) {
        case 0:
            if (builtBoards < buildBoards) {
                GameModel::startCrosswordBoardBuild(buildType, buildSize, buildDiff, buildMaxTier,
                                                    buildRebuildWL);
                buildState = 1;
            } else {
                buildState = 2;
            }
            return;
        case 1:
            if (!GameModel::boardComplete) return;
            // A build that leaves no board still counts below. The batch therefore ends on time,
            // with fewer candidates to choose from.
            if (GameModel::buildboard) genPBs.push_back(GameModel::buildboard->bundlePlayboard());
            buildRebuildWL = false;
            ++builtBoards;
            buildState = 0;
            return;
        case 2: {
            const int32_t chosen = bestCandidate(genPBs);
            engine::Log::info(std::string("Finished build for DAILY = ") + trueFalse(buildType));
            std::string text;
            if (chosen < 0) {
                // A board without words would count as solved the moment it opens: build again, a
                // bounded number of times, then smaller, then fall back on a board known to be good.
                engine::Log::error("Puzzle board build exception.");
                text = fallbackAfterEmptyBatches();
                // The fallback has already put the machine back in state 0. Going on would set
                // state 3 and lose the new batch.
                if (text.empty()) return;
            } else {
                text = genPBs[static_cast<size_t>(chosen)];
                lastGoodBoard_[buildType ? 1 : 0] = text;
            }
            // Cleared once a board is handed on, so the next batch has its full number of retries.
            emptyBatches_ = 0;
            if (buildType) {
                if (GameModel::gamePrefs) {
                    Prefs& p = *GameModel::gamePrefs;
                    p.dpBrd = text;
                    // The new board has not been opened, which lets markDailyStarted report it
                    // once.
                    p.dpFlg = 0;
                    // Stamped with the day on which the batch ends, not the day it was requested.
                    // A batch that runs past midnight belongs to the new day, and eventsLoop does
                    // not ask for another.
                    p.dpDay = GameModel::localDayNumber();
                    GameModel::updateWordUse(p.dpBrd);
                    if (!GameModel::updateRequired) GameModel::SavePrefs(false, true);
                }
            } else {
                // Only placed in reserve. criticalEventsLoop moves it into play when the current
                // board is done.
                GameModel::nextPlayboard = text;
            }
            buildState = 3;
            return;
        }
        case 3:
            // A new player's first game starts by itself once the main screen is up.
            if (!authoringOnly && GameModel::localGamesPlayed() == 0 && theUIController &&
                theUIController->uiInMainState() && GameModel::nextPlayboard.empty()) {
                hideBanner();
                // Set before playGame so that the next frame does not start the game again.
                // crosswordPuzzleComplete brings the machine back to 3.
                buildState = 4;
                playGame(0);
            }
            return;
        default:
            return;
    }
}

// Type 1 is the daily puzzle, 2 the tournament, and anything else the next level. The checks run
// from general to specific: repeated press, screen state, a start already under way, then daily or
// tournament states that open another pane. Only a request that passes them all sets the mode
// flags and reaches startGame.
void GameSetupController::playGame(int32_t type) {
    if (playButtonHit) return;
    // Swallows further presses for one second. The routine clears it by time alone, so it is also
    // released when the request is refused below.
    playButtonHit = true;
    startRoutine(clearPlayButtonHit());

    const bool inMain = theUIController && theUIController->uiInMainState();
    if (!((inMain && !GameModel::runningOB) || GameModel::playNextLevel)) {
        const std::string stateName = UIController::stateName(GameModel::theUIState);
        engine::Log::info(std::string(" Can't start game... InChest = ") + trueFalse(GameModel::inChest) +
                          " RewardWheelState = " + std::to_string(GameModel::rewardWheelState) +
                          " UIState = " + stateName + " RunningOB = " + trueFalse(GameModel::runningOB));
        // Joins the blocking states in a fixed order, so one event parameter shows which of them
        // held the start back.
        std::string condition = std::string(GameModel::inChest ? "1," : "0,") +
                                std::to_string(GameModel::rewardWheelState) + "," + stateName + ",";
        if (GameModel::runningOB) {
            const int64_t since =
                static_cast<int64_t>(GameModel::timestamp()) - OnboardingController::lastOBStart;
            condition += "1-" + OnboardingController::stepName(GameModel::inOBState) + "-" +
                         std::to_string(since) + ",";
        } else {
            condition += "0,";
        }
        condition += GameModel::playNextLevel ? "1" : "0";
        sendEvent("play_fail", {{"player_id", GameModel::myProfileID}, {"condition", condition}});
        return;
    }

    if (GameModel::goingToPlay) {
        const int64_t since = static_cast<int64_t>(GameModel::timestamp()) - static_cast<int64_t>(lastGTP);
        // Capped at 30, so the failure texts stay a small set: a wait of 12 gives GTP-12 and one
        // of 400 gives GTP-30.
        const std::string s = std::to_string(std::min<int64_t>(since, 30));
        if (GameModel::interstitFired) {
            engine::Log::info("Interstitial Ad Post Play Failure... GTP-IAF-" + s);
            GameModel::reportFailureIfReady("play_fail", "GTP-IAF-" + s);
            // While the first start is still loading, startGame returns at once because of
            // startingGame. It begins a new load only if that flag has been cleared.
            startGame();
            return;
        }
        engine::Log::info("Patience... Already hit play GTP-" + s);
        GameModel::reportFailureIfReady("play_fail", "GTP-" + s);
        return;
    }

    Prefs* p = GameModel::gamePrefs.get();
    if (type == 1 && p && p->dpFlg == 3) {
        GameModel::goingToPlay = false;
        if (theUIController) theUIController->externalShowDailyProgressPane(false);
        return;
    }
    if (type == 2 && GameModel::theTournaments) {
        // An index outside the list skips these checks, and the request goes on to a normal start
        // below.
        const int32_t idx = GameModel::theTournaments->curTournamentIdx();
        if (idx >= 0 && static_cast<size_t>(idx) < GameModel::theTournaments->tourns.size()) {
            // States up to 10 open the info pane, 21 and above the leaderboard, and 11 to 20 go on
            // towards play.
            const int32_t state = GameModel::theTournaments->tournamentState(idx).first;
            if (state <= 10) {
                GameModel::goingToPlay = false;
                if (theUIController) theUIController->externalShowTournamentInfo();
                return;
            }
            if (state >= 21) {
                GameModel::goingToPlay = false;
                GameModel::inTournament = true;
                if (theUIController) theUIController->hitButtonForced("leaderboard");
                return;
            }
            GameModel::updateTournamentPrefs();
            const size_t boards = GameModel::theTournaments->tourns[static_cast<size_t>(idx)].pbrds.size();
            // The board index has run past the last board: with 5 boards, index 5 means none is
            // left. The index is tested for being negative before the cast, which would turn -1
            // into a huge number. tmSlv then decides between the leaderboard and the mosaic.
            if (p && p->tBIdx >= 0 && static_cast<size_t>(p->tBIdx) >= boards) {
                GameModel::goingToPlay = false;
                GameModel::inTournament = true;
                if (p->tmSlv) {
                    if (theUIController) theUIController->hitButtonForced("leaderboard");
                } else {
                    p->mShow = 0;
                    if (theUIController) theUIController->externalPresentMosaic(false);
                }
                return;
            }
        }
    }

    // The mode flags must be set before startGame, which reads playingDaily to decide whether to
    // mark the daily puzzle as started.
    GameModel::goingToPlay = true;
    lastGTP = GameModel::timestamp();
    GameModel::playingDaily = type == 1;
    GameModel::inTournament = type == 2;
    startGame();

    if (GameModel::adFire == 1 && (!GameModel::hasNetworkConnection() || interstitialAdIsLoaded())) {
        engine::Log::info("Firing Ad...");
        fireAd();
    }
}

bool GameSetupController::receiveCall(const std::string& method, const std::string& arg) {
    if (method == "updateApp") {
        updateApp();
        return true;
    }
    if (method != "playGame") return false;
    // Any argument other than "1" or "2" starts a level. The return value only says that the
    // method name was known, not that a game started.
    const int32_t type = arg == "1" ? 1 : arg == "2" ? 2 : 0;
    playGame(type);
    return true;
}

void GameSetupController::startGame() {
    // Only one load routine may run at a time. The flag stays up until that routine opens the
    // board, however long it waits.
    if (GameModel::startingGame) return;
    engine::Log::info("Start Game");
    GameModel::startingGame = true;
    GameModel::justFinishedLevel = false;
    // If today's board is not ready, the marking is left to the load routine, which does it when
    // the board arrives.
    if (GameModel::playingDaily && dailyBoardReady()) markDailyStarted();
    startRoutine(loadPlayGameSceneAfterDelay(0.1f));
    if (theUIController) theUIController->checkSuspendedParticles();
}

void GameSetupController::markDailyStarted() {
    Prefs* p = GameModel::gamePrefs.get();
    // Acts only on an unopened board, so a second start of the same daily puzzle neither saves nor
    // reports again.
    if (!p || p->dpFlg != 0) return;
    p->dpFlg = 1;
    GameModel::SavePrefs(true, true);
    if (GameModel::analyticsReady) sendEvent("dp_started", {{"day", static_cast<long long>(p->dpSlv) + 1}});
}

bool GameSetupController::dailyBoardReady() const {
    const Prefs* p = GameModel::gamePrefs.get();
    // A running daily batch makes the stored board count as not ready, even if it is dated today,
    // because the batch will replace it.
    const bool dailyBatch = buildType && buildState >= 0 && buildState <= 2;
    return p && !dailyBatch && !p->dpBrd.empty() && p->dpDay >= GameModel::localDayNumber();
}

// Checks again after every delay until a board can be opened, and ends only there. It reads the
// mode flags afresh on each round, so the wait follows their current values.
engine::Routine GameSetupController::loadPlayGameSceneAfterDelay(float delay) {
    for (;;) {
        co_await engine::wait(delay);
        if (GameModel::playingDaily && !dailyBoardReady()) {
            // Today's board is not built yet (or a daily batch is about to replace the stored one):
            // opening now would show an empty or outdated board. The day loop builds it; the request
            // waits and shortens that batch once, as a level request does.
            if (!awaitingDaily) engine::Log::info("Play Delay - waiting for the daily puzzle");
            // Lets eventsLoop build the daily board even though playingDaily is already set, and
            // even when too few games have been played for the usual daily request.
            awaitingDaily = true;
            // With 2 of 9 boards built the batch now ends at 3. Once that board is done the two
            // counts are equal and this no longer applies, so the batch is not extended.
            if (buildType && buildState >= 0 && buildState <= 2 && builtBoards < buildBoards)
                buildBoards = builtBoards + 1;
            continue;
        }
        if (awaitingDaily) {
            awaitingDaily = false;
            markDailyStarted();
        }
        // A level board still marked done is the old one. criticalEventsLoop clears the mark when
        // it puts the next board into play, and that is what ends this wait. Daily and tournament
        // starts do not depend on it.
        const bool levelDone = GameModel::gamePrefs && GameModel::gamePrefs->pDone;
        if (!levelDone || GameModel::playingDaily || GameModel::inTournament) {
            if (!GameModel::crosswordSolverShowing) {
                GameModel::playNextLevel = false;
                // Cleared only when the board opens, so that startGame accepts the next request.
                GameModel::startingGame = false;
                if (theUIController) theUIController->externalPlayCrossword();
                co_return;
            }
            // freezeReported limits the delay event to one and is shared with the branch below. No
            // build is being waited for here, so build_rem carries a fixed text instead of a
            // count.
            if (!GameModel::freezeReported) {
                GameModel::freezeReported = true;
                if (GameModel::analyticsReady)
                    sendEvent("play_delay", {{"player_id", GameModel::myProfileID},
                                             {"dev_mod", GameModel::deviceModel},
                                             {"build_rem", std::string("999")}});
            }
            continue;
        }
        // The next level board is still being built.
        if (!GameModel::freezeReported) {
            GameModel::freezeReported = true;
            if (GameModel::analyticsReady)
                sendEvent("play_delay", {{"player_id", GameModel::myProfileID},
                                         {"dev_mod", GameModel::deviceModel},
                                         {"build_rem", std::to_string(buildBoards - builtBoards)}});
            // The board in progress cannot be saved, hence the - 1: with 2 of 9 built, 7 remain
            // and 6 are dropped.
            engine::Log::info("Play Delay - eliminating " + std::to_string(buildBoards - builtBoards - 1) +
                              " board builds");
        }
        // The batch ends after the job in progress; repeating the cut changes nothing.
        if (builtBoards < buildBoards) buildBoards = builtBoards + 1;
    }
}

engine::Routine GameSetupController::clearPlayButtonHit() {
    co_await engine::wait(1.0);
    playButtonHit = false;
}

// Closes the round that playGame opened: clearing goingToPlay lets the next start through. What is
// still owed to the player is saved before the display is told, so it is on record if the app
// stops during the sequence.
void GameSetupController::crosswordPuzzleComplete(int32_t words) {
    engine::Log::info("Crossword Puzzle Complete");
    GameModel::goingToPlay = false;
    if (buildState == 4) buildState = 3;
    if (GameModel::gamePrefs) {
        Prefs& p = *GameModel::gamePrefs;
        const int32_t tgp = GameModel::localGamesPlayed();
        // Due on every fourth level, so at 4, 8 and 12 games played, but not for daily or
        // tournament boards.
        const bool chestDue = !GameModel::playingDaily && !GameModel::inTournament && tgp > 0 && tgp % 4 == 0;
        if (chestDue && words > 0) {
            // The chest is paid only when its card shows, seconds from now: until then the whole
            // sequence stays owed, so an app closed before the card replays it and pays the chest once.
            p.wcr = words;
            p.wcrMd = 0;
        } else if (GameModel::playingDaily || (p.mSus && !GameModel::inTournament)) {
            p.wcr = 0;
            p.wcrMd = 0;
        } else {
            // Records that the word-count sequence is owed without a chest, using -1 in place of a
            // word total.
            p.wcr = -1;
        }
        GameModel::SavePrefs(true, true);
    }
    if (theUIController) theUIController->externalShowWordCountUpdate(words);
}

// Returns 0 without a record or when the board cannot be unpacked, the same as for a finished
// board. startupBuildDecision then builds a new one, so a damaged board does not stay in play.
int32_t GameSetupController::wordsRemainingInCurrentPuzzle() {
    if (!GameModel::gamePrefs) return 0;
    Playboard& board = tempBoard();
    if (!board.unBundlePlayboard(GameModel::gamePrefs->pbrd)) return 0;
    int32_t left = 0;
    for (size_t i = 0; i < board.playWords.size(); ++i)
        if (board.playWords[i].f == 0 && !board.wordIsCorrect(static_cast<int32_t>(i))) ++left;
    return left;
}

bool GameSetupController::interstitialAdIsLoaded() const {
    return GameModel::interstitialAdLoaded;
}

void GameSetupController::fireAd() {
    // The interstitial itself is shown by the ads layer; the pacing bookkeeping lives here. The game's
    // sound stays paused and muted until the interstitial closes.
    GameModel::adFire = 0;
    engine::AudioListener::setPaused(true);
    engine::AudioListener::setVolume(0);
    // Restarts the pacing clock. Together with the raised adsShown below, it makes checkForAdFire
    // wait the full delay instead of half.
    GameModel::timeSinceLastAd = 0;
    GameModel::interstitFired = true;
    ++GameModel::adsShown;
}

void GameSetupController::hideBanner() {
    // Neither banner may cover the first game's board.
    if (GameModel::bannerAdShowing == 1) {
        if (adController) {
            adController->HideBannerAd();
        } else {
            auto& ads = engine::Services::ads();
            if (ads.hasBanner()) ads.hideBanner();
        }
    } else if (GameModel::bannerAdShowing == 2 && repBannerAd) {
        repBannerAd->setActive(false);
    }
    GameModel::bannerAdShowing = 0;
}

// Starts a round that loads the missing packs one after another. With packs 1, 4 and 7 required
// and 1 loaded, it loads 4 and then 7. If nothing is missing, the loading flag is not raised and
// builds are not held up.
void GameSetupController::addRequiredPacksToWordLibrary() {
    if (GameModel::loadingWordLibrary) {
        // The round under way finishes first; the next completed board starts another.
        engine::Log::info("Word packs already loading");
        return;
    }
    const gamemodel::IntList required = GameModel::wordPacksRequired();
    GameModel::requiredWordPacks = required;
    wordLibLoadSuccess = true;
    wpsToLoad.clear();
    for (int32_t pack : required) {
        const auto& loaded = GameModel::loadedWordPacks;
        if (std::find(loaded.begin(), loaded.end(), pack) != loaded.end()) continue;
        // A pack listed twice in the requirements is queued only once.
        if (std::find(wpsToLoad.begin(), wpsToLoad.end(), pack) != wpsToLoad.end()) continue;
        wpsToLoad.push_back(pack);
    }
    if (wpsToLoad.empty()) return;
    wpLoadIdx = 0;
    // Raised before the first request, because wordPackLoaded ignores reports while it is down. It
    // also keeps both loops from starting a board build on a library that is changing.
    GameModel::loadingWordLibrary = true;
    stageWordLibrary();
}

void GameSetupController::stageWordLibrary() {
    if (wpLoadIdx < 0 || static_cast<size_t>(wpLoadIdx) >= wpsToLoad.size()) return;
    GameModel::loadWordLibraryPack(wpsToLoad[static_cast<size_t>(wpLoadIdx)]);
}

// Called for each finished pack, good or bad. A failure is noted but the round goes on, so one bad
// pack cannot leave the loading flag up and block board builds. The failed pack is not added to
// loadedWordPacks, so a later round asks for it again.
void GameSetupController::wordPackLoaded(int32_t pack, bool success) {
    // Only the pack this round is waiting for moves it on.
    if (!GameModel::loadingWordLibrary || wpLoadIdx < 0 ||
        static_cast<size_t>(wpLoadIdx) >= wpsToLoad.size() ||
        wpsToLoad[static_cast<size_t>(wpLoadIdx)] != pack)
        return;
    engine::Log::info("WordPack " + std::to_string(pack) + " Loaded Success = " + trueFalse(success) +
                      " Last Idx = " + std::to_string(wpLoadIdx));
    if (success)
        GameModel::loadedWordPacks.push_back(pack);
    else
        wordLibLoadSuccess = false;
    // Moved on before the next request, so that a report arriving during that call is matched
    // against the right pack.
    ++wpLoadIdx;
    if (static_cast<size_t>(wpLoadIdx) < wpsToLoad.size()) {
        stageWordLibrary();
        return;
    }
    const size_t words = GameModel::theWordLibrary ? GameModel::theWordLibrary->words.size() : 0;
    engine::Log::info(std::string("Word Library Loaded - Fully Successful = ") +
                      trueFalse(wordLibLoadSuccess) + " Words = " + std::to_string(words));
    // Merged packs replace the library whole, so the old copies are already freed here.
    GameModel::loadingWordLibrary = false;
}
