// Board size by level, the skill tier, and the generator job on the worker over a snapshot of the model.
#include <algorithm>
#include <exception>
#include <memory>

#include "model/GameModel.h"
#include "platform/Log.h"
#include "platform/Worker.h"
#include "puzzle/BoardGenerator.h"
#include "puzzle/Playboard.h"

int32_t GameModel::hwBoardSize(int32_t level) {
    if (level < 2) return 4;
    if (level < 4) return 5;
    if (level < 8) return 6;
    if (level < 16) return 7;
    if (level < 32) return 8;
    if (level < 80) return 9;
    return 10;
}

BoardBuildInput GameModel::boardBuildSnapshot() {
    BoardBuildInput in;
    // Pointer copies: a word pack that merges meanwhile replaces the library instead of editing it,
    // and a rebuilt candidate list replaces the old one whole.
    in.library = theWordLibrary;
    in.useWordsMaster = useWordsMaster;
    in.wordFreq.insert(wordFreq.begin(), wordFreq.end());
    in.wfHigh = wfHigh;
    if (gamePrefs) {
        in.cLoc = gamePrefs->cLoc;
        in.aWPs = gamePrefs->aWPs;
        in.whst = gamePrefs->whst;
        in.sCl = gamePrefs->sCl;
    }
    in.gamesPlayed = localGamesPlayed();
    in.lastSkin = lastSkin;
    return in;
}

std::string GameModel::buildBoardNow(bool daily, int32_t size, int32_t diff, int32_t maxTier) {
    const BoardBuildInput input = boardBuildSnapshot();
    for (int32_t s = std::min(size, Playboard::kMaxSize); s >= Playboard::kMinSize; --s) {
        Playboard board(rnd);
        try {
            // Its own candidate list for this size: the shared one belongs to the batches.
            board.buildNewPlayboard(daily, s, diff, maxTier, true, input);
        } catch (const std::exception& e) {
            engine::Log::error(std::string("Puzzle board build failed: ") + e.what());
            continue;
        }
        if (!board.playWords.empty()) return board.bundlePlayboard();
    }
    return {};
}

void GameModel::startCrosswordBoardBuild(bool daily, int32_t size, int32_t diff, int32_t maxTier,
                                         bool rebuildWL) {
    if (boardBuilding) {
        // Two jobs on one board would write it at once; the build machine never asks for this.
        engine::Log::error("Board build refused: a build is already running");
        return;
    }
    if (!buildboard) buildboard = std::make_shared<Playboard>(rnd);
    boardBuilding = true;
    boardComplete = false;

    // The job owns its board and snapshot for its whole run; the main thread reads the board only
    // after boardComplete is set, and a board replaced meanwhile simply outlives the job.
    auto board = buildboard;
    auto input = std::make_shared<const BoardBuildInput>(boardBuildSnapshot());
    auto result = std::make_shared<BoardBuildResult>();
    engine::Worker::shared().run(
        [board, input, result, daily, size, diff, maxTier, rebuildWL] {
            *result = board->buildNewPlayboard(daily, size, diff, maxTier, rebuildWL, *input);
        },
        [board, result](const engine::JobResult& done) {
            if (done.ok) {
                if (result->rebuilt) {
                    useWordsMaster = result->useWordsMaster;
                    wfHigh = std::max(wfHigh, result->wfHigh);
                }
            } else {
                // A half-built board must not pass for a candidate.
                engine::Log::error("Puzzle board build failed: " + done.error);
                board->playWords.clear();
                board->tWords = 0;
            }
            boardBuildComplete();
        });
}

void GameModel::boardBuildComplete() {
    boardBuilding = false;
    boardComplete = true;
}
