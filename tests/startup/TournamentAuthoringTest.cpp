// The tournament authoring mode: the board plan by board number, the mosaic cut, and the written
// schedule with its skipped tournaments.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/AssetDelivery.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "puzzle/BoardValidator.h"
#include "puzzle/Playboard.h"
#include "startup/TournamentAuthoring.h"
#include "support/GameTestFixture.h"

namespace {

// The three numbers of each plan are brace-initialised by position, so reordering the fields of
// TournamentBoardPlan would change what the table below expects without a compile error.
struct PlanCase {
    int32_t board;
    TournamentBoardPlan plan;
};

TEST(TournamentBoardPlan, FollowsTheScheduleRulesForASixBySixMosaic) {
    // The boards sit on both sides of the points where the plan changes: from 12 to 13 the second
    // number goes from 1 to 2, and from 24 to 25 it goes from 2 to 3. Board 36 is the last one of
    // a 6 x 6 mosaic.
    const PlanCase cases[] = {
        {1, {6, 1, 1}},   {2, {6, 1, 1}},   {4, {7, 1, 2}},   {8, {9, 1, 3}},
        {10, {10, 1, 2}}, {12, {10, 1, 2}}, {13, {10, 2, 1}}, {16, {10, 2, 3}},
        {24, {10, 2, 3}}, {25, {10, 3, 1}}, {30, {10, 3, 2}}, {36, {10, 3, 2}},
    };
    for (const auto& c : cases) EXPECT_EQ(tournamentBoardPlan(c.board, 6), c.plan) << "board " << c.board;
}

// Every inner edge matches its neighbour's complement and every border edge is flat.
TEST(TournamentJigsawCut, EdgesFitTogether) {
    engine::Random rnd(7);
    const int n = 6;
    const std::string cut = tournamentJigsawCut(n, rnd);
    // Each piece takes two hex digits, so a 6 x 6 cut has 72 characters. This must stop the test
    // on failure, because the lambda below takes substrings at offsets worked out from n.
    ASSERT_EQ(cut.size(), static_cast<size_t>(n * n * 2));
    // Pieces are stored row by row. Piece (2, 1) is number 1 * 6 + 2 = 8, so its digits are
    // characters 16 and 17.
    auto edge = [&](int x, int y) {
        return std::stoi(cut.substr(static_cast<size_t>((y * n + x) * 2), 2), nullptr, 16);
    };
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const int e = edge(x, y);
            // One byte holds four edges of two bits each, left in the highest bits and bottom in
            // the lowest. For example 0x19 is 00 01 10 01: left 0, top 1, right 2, bottom 1, which
            // fits a piece in the left column.
            const int left = e >> 6, top = (e >> 4) & 3, right = (e >> 2) & 3, bottom = e & 3;
            // Comparing two conditions checks both directions: an edge on the border must be 0,
            // and an inner edge must not be.
            EXPECT_EQ(left == 0, x == 0);
            EXPECT_EQ(top == 0, y == 0);
            EXPECT_EQ(right == 0, x == n - 1);
            EXPECT_EQ(bottom == 0, y == n - 1);
            // Inner edges are not 0, so a sum of 3 means that one side is 1 and the other 2.
            // Looking only left and up visits each shared edge once.
            if (x > 0) {
                EXPECT_EQ(left + ((edge(x - 1, y) >> 2) & 3), 3);
            }
            if (y > 0) {
                EXPECT_EQ(top + (edge(x, y - 1) & 3), 3);
            }
        }
    }
}

class TournamentAuthoringTest : public GameTest {};

TEST_F(TournamentAuthoringTest, AScheduleWithOnlyUnreadableDatesWritesNothingAndSaysWhy) {
    const std::string path = (dir_ / "schedule.json").string();
    // The temporary stream closes at the end of this statement, so the schedule is fully on disk
    // before the run reads it.
    std::ofstream(path)
        << R"({"tourns": [{"id": 5, "tstart": "2026-13-40 06:00:00", "tend": "soon", "msze": 2}]})";
    engine::LogCapture log;
    EXPECT_FALSE(runTournamentAuthoring(path));
    EXPECT_TRUE(log.containsError("skipping tournament 5: its dates do not read"));
    EXPECT_FALSE(fileExists("/tdat.json"));
}

TEST_F(TournamentAuthoringTest, ADamagedScheduleIsRefusedWithItsName) {
    const std::string path = (dir_ / "broken.json").string();
    // The array and the object are left open, so the text fails as JSON as a whole. That is a
    // different path from a well-formed schedule whose entries are skipped one by one.
    std::ofstream(path) << "{\"tourns\": [";
    engine::LogCapture log;
    EXPECT_FALSE(runTournamentAuthoring(path));
    EXPECT_TRUE(log.containsError("broken.json is not a tournament schedule"));
}

TEST_F(TournamentAuthoringTest, WritesEveryReadableTournamentWithPlayableBoardsAndItsMosaic) {
    // Both roots come from the one build path and are set before the run: resources lie in a
    // folder below it, delivered assets are looked up from its parent.
    const std::filesystem::path built = VANTORIL_BUILD_ASSETS;
    engine::Resources::setRoot((built / "Resources").string());
    engine::AssetDelivery::setRoot(built.parent_path().string());
    const std::string path = (dir_ / "schedule.json").string();
    // One good and one unreadable entry together show that a bad tournament is skipped without
    // failing the run, which still returns true.
    std::ofstream(path) << R"({"tourns": [
        {"id": 30, "tstart": "2027-02-01 06:00:00", "tend": "2027-02-04 06:00:00", "msze": 2, "midx": 9001,
         "lb": "LMT", "cr": 500},
        {"id": 31, "tstart": "yesterday", "tend": "2027-03-04 06:00:00", "msze": 2}]})";
    engine::LogCapture log;
    ASSERT_TRUE(runTournamentAuthoring(path));
    EXPECT_TRUE(log.containsError("skipping tournament 31"));

    const auto text = engine::DataFolder::read("/tdat.json");
    ASSERT_TRUE(text);
    // With exceptions turned off, damaged text gives a discarded value instead of throwing, and
    // the is_object check on the next line then fails.
    const auto doc = nlohmann::json::parse(*text, nullptr, false);
    ASSERT_TRUE(doc.is_object() && doc.contains("tourns") && doc["tourns"].is_array());
    ASSERT_EQ(doc["tourns"].size(), 1u);
    const auto& t = doc["tourns"][0];
    EXPECT_EQ(t["id"], 30);
    EXPECT_EQ(t["tstart"], "2027-02-01 06:00:00");
    ASSERT_TRUE(t["pbrds"].is_array());
    ASSERT_EQ(t["pbrds"].size(), 4u);  // one board per piece of the 2 x 2 mosaic
    for (const auto& b : t["pbrds"]) {
        Playboard board;
        // The type is checked first because get<std::string>() throws on any other JSON type.
        // Unbundling fills the board that the checks below read.
        ASSERT_TRUE(b.is_string() && board.unBundlePlayboard(b.get<std::string>()));
        EXPECT_GT(board.tWords, 0);
        EXPECT_TRUE(BoardValidator::isPlayable(board));
        // Only words clued in all six locales go into a tournament.
        for (const PlayWord& w : board.playWords) {
            // The library pointer and the word's presence are checked before at(), which would
            // throw for an unknown id.
            ASSERT_TRUE(GameModel::theWordLibrary && GameModel::theWordLibrary->words.count(w.id)) << w.w;
            EXPECT_EQ(GameModel::theWordLibrary->words.at(w.id).country, ALL_CLUE_LOCALES) << w.w;
        }
    }
    // Built through the pre-building machine, one batch per board.
    EXPECT_TRUE(log.contains("Generating tournament board 4"));
    EXPECT_TRUE(log.contains("Working with "));
    EXPECT_TRUE(log.contains("Finished build for DAILY = False"));
    EXPECT_FALSE(t["mbrd"].get<std::string>().empty());
    EXPECT_FALSE(t["mpce"].get<std::string>().empty());
}

}  // namespace
