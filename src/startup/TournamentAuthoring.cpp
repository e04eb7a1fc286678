// The tournament authoring mode: board plans, mosaic cut, board builds and the "tdat.json" output.
#include "startup/TournamentAuthoring.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "flow/GameSetupController.h"
#include "model/GameModel.h"
#include "platform/AssetDelivery.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Scene.h"
#include "platform/headless/HeadlessDriver.h"
#include "puzzle/Playboard.h"

// Plans, cuts and builds tournament boards. runTournamentAuthoring filters a schedule, loads the
// word packs and lets GameSetupController build one tournament after another on a headless driver.
// It puts the built tournament in place of the scheduled one and saves the bundle at the end, so a
// failure during the builds writes nothing. tournamentBoardPlan works from numbers alone, while
// tournamentJigsawCut also draws on the random source passed in.
TournamentBoardPlan tournamentBoardPlan(int32_t tbIdx, int32_t msze) {
    TournamentBoardPlan plan;
    // The size grows by one with every two boards: 1 and 2 give 6, 3 and 4 give 7, and from 9 on
    // it stays at 10.
    plan.size = tbIdx <= 2 ? 6 : tbIdx <= 4 ? 7 : tbIdx <= 6 ? 8 : tbIdx <= 8 ? 9 : 10;
    const int32_t n = msze * msze;
    // The board numbers split into thirds. A mosaic of 3 has n = 9, so boards 1 to 3 get tier 1, 4
    // to 6 tier 2 and the rest tier 3.
    plan.maxTier = tbIdx <= n / 3 ? 1 : tbIdx <= 2 * n / 3 ? 2 : 3;
    // Multiples of 4 take turns: 4 gives 2, 8 gives 3, 12 gives 2. Among the others 10 and 30 give
    // 2, while 9 gives 1.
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
            // Inner edges draw 1 or 2, so 3 minus the value is the other form. Later cells read
            // these stored edges, so the cells must be visited row by row.
            right[at(x, y)] = x == size - 1 ? 0 : rnd.range(1, 3);
            bottom[at(x, y)] = y == size - 1 ? 0 : rnd.range(1, 3);
            // A top left cell with right 1 and bottom 2 gives 0x06, written "06". Its right
            // neighbour then has left 3 - 1 = 2 and top 0, so its first digit is 8.
            const int byte = (left << 6) | (top << 4) | (right[at(x, y)] << 2) | bottom[at(x, y)];
            static const char* hex = "0123456789ABCDEF";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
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
        // Raised before the request, so a pack that reports at once still balances the count.
        ++pending;
        GameModel::loadWordLibraryPack(pack);
    }
    while (pending > 0) {
        engine::AssetDelivery::waitForReads();
        engine::MainThread::drain();
    }
    // The handler refers to the local pending, so it must not outlive this function.
    GameModel::GMWordPackLoaded.unsubscribe(token);

    // The boards come from the game's own pre-building machine, driven by the game-flow controller.
    engine::HeadlessDriver driver;
    driver.engine().setScene(std::make_unique<engine::Scene>("Authoring"));
    engine::GameObject* root = driver.engine().activeScene().createRoot("GameSetup");
    // Inactive while the component is added, so authoringOnly is set before the object goes live.
    root->setActive(false);
    auto* setup = root->addComponent<GameSetupController>();
    setup->authoringOnly = true;
    root->setActive(true);
    const auto started = std::chrono::steady_clock::now();
    for (Tournament& t : out.tourns) {
        setup->buildTournamentBoards(t);
        while (!setup->authoringDone) {
            driver.advanceFrames(1);
            engine::AssetDelivery::waitForReads();
            // The clock starts before the first tournament, so the 10 minutes cover all of them
            // together.
            if (std::chrono::steady_clock::now() - started > std::chrono::minutes(10)) {
                engine::Log::error("Tournament authoring: the boards took too long");
                return false;
            }
        }
        if (static_cast<int32_t>(setup->buildTournament.pbrds.size()) != t.msze * t.msze) return false;
        t = setup->buildTournament;
    }
    if (!GameModel::saveTextFile(out.bundleTournaments(), GameModel::dataPath("/tdat.json"))) return false;
    engine::Log::info("Tournament schedule written to " + GameModel::dataPath("/tdat.json"));
    return true;
}
