// The tournament authoring mode: board plans, mosaic cut, board builds and the "tdat.json" output.
#include "startup/TournamentAuthoring.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "model/GameModel.h"
#include "platform/AssetDelivery.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "puzzle/BoardGenerator.h"
#include "puzzle/Playboard.h"

TournamentBoardPlan tournamentBoardPlan(int32_t tbIdx, int32_t msze) {
    TournamentBoardPlan plan;
    plan.size = tbIdx <= 2 ? 6 : tbIdx <= 4 ? 7 : tbIdx <= 6 ? 8 : tbIdx <= 8 ? 9 : 10;
    const int32_t n = msze * msze;
    plan.maxTier = tbIdx <= n / 3 ? 1 : tbIdx <= 2 * n / 3 ? 2 : 3;
    if (tbIdx % 4 == 0)
        plan.diff = tbIdx % 8 == 4 ? 2 : 3;
    else
        plan.diff = tbIdx % 10 == 0 ? 2 : 1;
    return plan;
}

std::string tournamentJigsawCut(int32_t size, engine::Random& rnd) {
    if (size < 1) return "";
    const auto cells = static_cast<size_t>(size) * static_cast<size_t>(size);
    std::vector<int> right(cells, 0), bottom(cells, 0);
    auto at = [size](int32_t x, int32_t y) { return static_cast<size_t>(y * size + x); };
    std::string out;
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            // The left and top edges complement the neighbour's right and bottom edges.
            const int left = x == 0 ? 0 : 3 - right[at(x - 1, y)];
            const int top = y == 0 ? 0 : 3 - bottom[at(x, y - 1)];
            right[at(x, y)] = x == size - 1 ? 0 : rnd.range(1, 3);
            bottom[at(x, y)] = y == size - 1 ? 0 : rnd.range(1, 3);
            const int byte = (left << 6) | (top << 4) | (right[at(x, y)] << 2) | bottom[at(x, y)];
            static const char* hex = "0123456789ABCDEF";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
}

namespace {

// Builds one board of a batch of eight candidates, taking the one with the most words; words already on
// the tournament are kept off through the history the generator honours.
std::optional<Playboard> buildOneBoard(const TournamentBoardPlan& plan, const std::vector<int32_t>& used,
                                       engine::Random& rnd) {
    BoardBuildInput input;
    input.library = GameModel::theWordLibrary;
    input.aWPs = GameModel::gamePrefs ? GameModel::gamePrefs->aWPs : std::vector<int32_t>{};
    input.whst = "-";
    for (int32_t id : used) input.whst += std::to_string(id) + "-";
    std::optional<Playboard> best;
    for (int i = 0; i < 8; ++i) {
        Playboard board;
        board.rnd = engine::Random(static_cast<uint64_t>(rnd.range(0, 2147483647)));
        const BoardBuildResult r =
            board.buildNewPlayboard(false, plan.size, plan.diff, plan.maxTier, true, input);
        (void)r;
        if (board.playWords.empty()) continue;
        if (!best || board.playWords.size() > best->playWords.size()) best = std::move(board);
    }
    return best;
}

}  // namespace

bool buildTournamentBoards(Tournament& t, engine::Random& rnd) {
    const int32_t n = t.msze * t.msze;
    if (t.mbrd.empty()) t.mbrd = std::string(static_cast<size_t>(n) * 2, '0');
    if (t.mlck.empty()) t.mlck = std::string(static_cast<size_t>(n), '0');
    if (t.mpce.empty()) t.mpce = tournamentJigsawCut(t.msze, rnd);
    t.pbrds.clear();
    t.wps.clear();
    std::vector<int32_t> words;
    for (int32_t tbIdx = 1; tbIdx <= n; ++tbIdx) {
        engine::Log::info("Generating tournament board " + std::to_string(tbIdx));
        const TournamentBoardPlan plan = tournamentBoardPlan(tbIdx, t.msze);
        auto board = buildOneBoard(plan, words, rnd);
        if (!board) {
            engine::Log::error("Tournament " + std::to_string(t.id) + ": no board could be built for board " +
                               std::to_string(tbIdx));
            return false;
        }
        t.pbrds.push_back(board->bundlePlayboard());
        for (const PlayWord& w : board->playWords) {
            if (std::find(words.begin(), words.end(), w.id) != words.end())
                engine::Log::info("Tournament already has word " + w.w + " (" + std::to_string(w.id) + ")");
            else
                words.push_back(w.id);
            if (std::find(t.wps.begin(), t.wps.end(), w.wp) == t.wps.end()) t.wps.push_back(w.wp);
        }
        engine::Log::info("Tournament Words Count = " + std::to_string(words.size()));
    }
    return true;
}

bool runTournamentAuthoring(const std::string& schedulePath) {
    std::ifstream in(schedulePath, std::ios::binary);
    if (!in) {
        engine::Log::error("Tournament authoring: cannot read " + schedulePath);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    Tournaments source;
    std::string why;
    if (!source.unBundleTournaments(text.str(), &why)) {
        engine::Log::error("Tournament authoring: " + schedulePath + " is not a tournament schedule: " + why);
        return false;
    }
    Tournaments out;
    for (const Tournament& t : source.tourns) {
        if (!parseTournamentTime(t.tstart) || !parseTournamentTime(t.tend)) {
            engine::Log::error("Tournament authoring: skipping tournament " + std::to_string(t.id) +
                               ": its dates do not read (\"" + t.tstart + "\", \"" + t.tend + "\")");
            continue;
        }
        if (t.msze < 1 || t.msze > 10) {
            engine::Log::error("Tournament authoring: skipping tournament " + std::to_string(t.id) +
                               ": mosaic size " + std::to_string(t.msze) + " is not 1 to 10");
            continue;
        }
        out.tourns.push_back(t);
    }
    if (out.tourns.empty()) {
        engine::Log::error("Tournament authoring: no tournament left to build");
        return false;
    }

    // The base tiers and packs 2 and 3, loaded the way the game loads them.
    GameModel::gamePrefs = std::make_shared<Prefs>();
    int pending = 0;
    const auto token = GameModel::GMWordPackLoaded.subscribe([&](int32_t, bool) { --pending; });
    for (int32_t pack : {1, 2, 3, 4, 5}) {
        ++pending;
        GameModel::loadWordLibraryPack(pack);
    }
    while (pending > 0) {
        engine::AssetDelivery::waitForReads();
        engine::MainThread::drain();
    }
    GameModel::GMWordPackLoaded.unsubscribe(token);

    engine::Random rnd(GameModel::timeSeed());
    for (Tournament& t : out.tourns)
        if (!buildTournamentBoards(t, rnd)) return false;
    if (!GameModel::saveTextFile(out.bundleTournaments(), GameModel::dataPath("/tdat.json"))) return false;
    engine::Log::info("Tournament schedule written to " + GameModel::dataPath("/tdat.json"));
    return true;
}
