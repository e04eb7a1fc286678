// The tournament authoring tool: builds one tournament's boards through the pre-building machine and
// writes the schedule to "tdat.json" in the data folder.
#include <algorithm>

#include "content/WordLibrary.h"
#include "flow/GameSetupController.h"
#include "model/GameModel.h"
#include "platform/Log.h"
#include "puzzle/Playboard.h"
#include "startup/TournamentAuthoring.h"

namespace {

bool contains(const std::vector<int32_t>& list, int32_t v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// The tournament the developer button writes.
Tournament authoredTournament() {
    // Leaves mbrd, mlck and mpce empty, so buildTournamentBoards fills them from msze. A side of 6
    // also means 36 boards in the run.
    Tournament t;
    t.id = 22;
    t.tstart = "2026-07-03 06:00:00";
    t.tend = "2026-07-06 06:00:00";
    t.midx = 9022;
    t.msze = 6;
    t.lb = "LMT";
    t.cr = 250;
    t.info0 =
        "Get ready for a new competition! The countdown to the next tournament has started...\nOnce the "
        "tournament begins, if you wish to compete for the big prizes, you will have <hr> to complete <nb> "
        "crossword boards and an accompanying mosaic in as few moves as possible.\nThe leaderboard will show "
        "your progress compared to other players and the top players will receive prizes at the end of the "
        "tournament. You'll also get <cr> coins just for completing.\nGame on!";
    t.info1 =
        "The competition has begun!\nIf you wish to compete for the big prizes, you have <hr> to complete "
        "<nb> crossword boards and an accompanying mosaic in as few moves as possible.\nThe leaderboard will "
        "show your progress compared to other players and the top players will receive prizes at the end of "
        "the tournament. You'll also get <cr> coins just for completing.\nGame on!";
    return t;
}

}  // namespace

void GameSetupController::testWheel() {
    buildTournamentBoards();
}

void GameSetupController::buildTournamentBoards() {
    buildTournamentBoards(authoredTournament());
}

// Works on its own copy of the tournament. The building goes on in routines after this returns:
// authoringDone tells when they have ended, and authoringWritten whether the file was saved.
void GameSetupController::buildTournamentBoards(const Tournament& tourney) {
    buildTourney = Tournaments();
    buildTournament = tourney;
    Tournament& t = buildTournament;
    const auto cells = static_cast<size_t>(std::max(0, t.msze * t.msze));
    // Values already in the schedule are kept. For a side of 6 the defaults are 72 zeros in mbrd,
    // two per cell, and 36 in mlck.
    if (t.mbrd.empty()) t.mbrd = std::string(cells * 2, '0');
    if (t.mlck.empty()) t.mlck = std::string(cells, '0');
    if (t.mpce.empty()) t.mpce = GameModel::jigsawCutPuzzle(t.msze);
    // The routines append to both lists, so entries that came with the schedule must go first.
    t.pbrds.clear();
    t.wps.clear();
    tbIdx = 1;
    tournamentWords.clear();
    authoringDone = false;
    authoringWritten = false;
    GameModel::loadWordLibraryPack(2);
    GameModel::loadWordLibraryPack(3);
    startRoutine(buildNextTouramentBoard());
}

// Prepares one board and hands over to waitForTournamentBoardBuild, which starts this routine
// again for the next. The two take turns until the last board or a failure.
engine::Routine GameSetupController::buildNextTouramentBoard() {
    co_await engine::endOfFrame();
    engine::Log::info("Generating tournament board " + std::to_string(tbIdx));
    const TournamentBoardPlan plan = tournamentBoardPlan(tbIdx, buildTournament.msze);
    buildType = false;
    buildSize = plan.size;
    buildBoards = 8;
    builtBoards = 0;
    buildMaxTier = plan.maxTier;
    buildDiff = plan.diff;

    // Words clued in all six locales, of the board's lengths and tiers, not yet on this tournament.
    auto words = std::make_shared<std::vector<Word>>();
    int32_t maxWords = 0;
    const std::vector<int32_t> enabled =
        GameModel::gamePrefs ? GameModel::gamePrefs->aWPs : std::vector<int32_t>{};
    if (GameModel::theWordLibrary) {
        for (const auto& [id, w] : GameModel::theWordLibrary->words) {
            const auto len = static_cast<int32_t>(w.word.size());
            // With size 7 and diff 1, words of 3 to 7 characters pass.
            if (len > plan.size || len < plan.diff + 2 || w.tier > plan.maxTier) continue;
            if (w.country != ALL_CLUE_LOCALES) continue;
            // Pack 1 needs no entry in the enabled list, so without preferences it is the one pack
            // that passes.
            if (w.pack != 1 && !contains(enabled, w.pack)) continue;
            if (contains(tournamentWords, id)) continue;
            if (len == plan.size) ++maxWords;
            words->push_back(w);
        }
    }
    // Shortest first; words of equal length stay in the library's order.
    std::stable_sort(words->begin(), words->end(),
                     [](const Word& a, const Word& b) { return a.word.size() < b.word.size(); });
    engine::Log::info("Working with " + std::to_string(words->size()) + " Words of which " +
                      std::to_string(maxWords) + " are MaxWords.");
    GameModel::useWordsMaster = std::move(words);
    buildRebuildWL = false;
    genPBs.clear();
    // Must be reset before the waiting routine starts: the 3 left by the previous board would end
    // its wait at once.
    buildState = 0;
    startRoutine(waitForTournamentBoardBuild());
}

engine::Routine GameSetupController::waitForTournamentBoardBuild() {
    while (buildState != 3) co_await engine::wait(0.1);
    Playboard& board = *(GameModel::tempboard ? GameModel::tempboard
                                              : (GameModel::tempboard = std::make_shared<Playboard>()));
    // One failed board ends the whole run. authoringWritten stays false and no file is written,
    // even for the boards already made.
    if (!board.unBundlePlayboard(GameModel::nextPlayboard) || board.playWords.empty()) {
        engine::Log::error("Tournament " + std::to_string(buildTournament.id) +
                           ": no board could be built for board " + std::to_string(tbIdx));
        authoringDone = true;
        co_return;
    }
    buildTournament.pbrds.push_back(GameModel::nextPlayboard);
    GameModel::nextPlayboard.clear();
    tBuilds = 0;
    ++tbIdx;
    for (const PlayWord& w : board.playWords) {
        // A repeated word is logged but still stays on its board; the list just doesn't take its
        // id twice.
        if (contains(tournamentWords, w.id))
            engine::Log::info("Tournament already has word " + w.w + " (" + std::to_string(w.id) + ")");
        else
            tournamentWords.push_back(w.id);
        if (!contains(buildTournament.wps, w.wp)) buildTournament.wps.push_back(w.wp);
    }
    engine::Log::info("Tournament Words Count = " + std::to_string(tournamentWords.size()));
    // tbIdx already names the next board. For a side of 6 it is 36 after the 35th board, which
    // starts the last one, and 37 after that, which ends the run.
    if (buildTournament.msze * buildTournament.msze >= tbIdx) {
        startRoutine(buildNextTouramentBoard());
        co_return;
    }
    buildTourney.tourns.push_back(buildTournament);
    // Set before authoringDone, so whoever waits for the end finds the result in place.
    authoringWritten =
        GameModel::saveTextFile(buildTourney.bundleTournaments(), GameModel::dataPath("/tdat.json"));
    authoringDone = true;
}
