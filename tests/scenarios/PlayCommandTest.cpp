// The play command from the shell: a second run on the same data folder goes on where the first ended,
// signed in to the profile the first run made on the in-process backend service.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sdl/ProgramRun.h"
#include "service/Storage.h"

namespace {

// The gold the play summary ends on ("...; gold 53; ...").
int summaryGold(const std::string& output) {
    const size_t at = output.rfind("; gold ");
    return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + 7);
}

int64_t serviceGold(const std::filesystem::path& dir) {
    std::string error;
    auto storage = backend::openStorage("sqlite:" + (dir / "backend.db").string(), error);
    EXPECT_TRUE(storage) << error;
    int64_t gold = -1;
    if (storage)
        storage->transaction([&](backend::SqlSession& s) {
            const auto rows = s.query("SELECT gold FROM profiles");
            if (rows.size() == 1 && rows[0][0]) gold = std::stoll(*rows[0][0]);
        });
    return gold;
}

TEST(PlayCommand, ASecondRunGoesOnFromTheLevelsTheFirstSaved) {
    const auto dir = std::filesystem::temp_directory_path() / ("vantoril-play-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const std::string command =
        "'" + std::string(VANTORIL_BINARY) + "' --headless --data '" + dir.string() + "'";
    // Past four games: a returning player without a profile would stop at the lost-profile pane.
    const auto first = testing_support::run(command + " --play 6");
    ASSERT_EQ(first.code, 0) << first.output;
    EXPECT_NE(first.output.find("Level 6:"), std::string::npos) << first.output;
    // The gold shown at the end is the service's balance.
    EXPECT_EQ(summaryGold(first.output), serviceGold(dir));
    std::string error;
    std::string profile;
    {
        auto storage = backend::openStorage("sqlite:" + (dir / "backend.db").string(), error);
        ASSERT_TRUE(storage) << error;
        storage->transaction([&](backend::SqlSession& s) {
            const auto rows = s.query("SELECT profile_id FROM profiles");
            ASSERT_EQ(rows.size(), 1u);
            profile = *rows[0][0];
        });
    }
    // The bot solves a level in a few simulated seconds; every save of those levels must have landed.
    const auto second = testing_support::run(command + " --play 2");
    ASSERT_EQ(second.code, 0) << second.output;
    EXPECT_NE(second.output.find("Level 7:"), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("Level 8:"), std::string::npos) << second.output;
    EXPECT_EQ(summaryGold(second.output), serviceGold(dir));
    EXPECT_NE(second.output.find("My Profile ID = " + profile), std::string::npos) << second.output;
    EXPECT_EQ(second.output.find("Reconnect failed"), std::string::npos) << second.output;
    auto storage = backend::openStorage("sqlite:" + (dir / "backend.db").string(), error);
    ASSERT_TRUE(storage) << error;
    storage->transaction([&](backend::SqlSession& s) {
        EXPECT_EQ(s.query("SELECT profile_id FROM profiles").size(), 1u);
        // The levels reached the service with the score uploads.
        const auto scores = s.query("SELECT data FROM score_records WHERE profile_id = $1", {profile});
        ASSERT_EQ(scores.size(), 1u);
        EXPECT_NE(scores[0][0]->find("\"tgp\":"), std::string::npos);
    });
    storage.reset();
    std::filesystem::remove_all(dir);
}

}  // namespace
