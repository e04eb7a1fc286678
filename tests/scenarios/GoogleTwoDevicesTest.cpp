// One Google account on two devices against one standalone service: the first device plays and signs
// in, the second starts fresh, signs in with the same account, switches to its profile and goes on
// from there, also after a relaunch. Then the first device deletes the account: it starts over without
// the what's-new pane and the service keeps nothing of the old profile.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "platform/sdl/ProgramRun.h"
#include "service/GameService.h"
#include "service/Storage.h"

namespace {

struct SignedIn {
    std::string profile, nickname;
    int gold = -1;
};

// The play bot's line "Sign-in: signed in as E, profile P, gold G, nickname "N"".
std::optional<SignedIn> signedIn(const std::string& output) {
    static const std::regex line(
        R"(Sign-in: signed in as ada\.tester@example\.com, profile ([^,]+), gold (-?\d+), nickname "([^"]*)\")");
    std::smatch m;
    if (!std::regex_search(output, m, line)) return std::nullopt;
    return SignedIn{m[1], m[3], std::stoi(m[2])};
}

int summaryGold(const std::string& output) {
    const size_t at = output.rfind("; gold ");
    return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + 7);
}

TEST(GoogleTwoDevices, TheSecondDeviceSwitchesToTheAccountsProfileAndKeepsIt) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("vantoril-google-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string error;
    auto storage = backend::openStorage("sqlite:" + (dir / "service.db").string(), error);
    ASSERT_TRUE(storage) << error;
    backend::GameService service(*storage);
    ASSERT_EQ(service.start(0), std::nullopt);
    const std::string game =
        "'" + std::string(VANTORIL_BINARY) + "' --headless --backend " + service.address();

    const auto a = testing_support::run(game + " --data '" + (dir / "A").string() +
                                        "' --play 5 --sign-in --nickname Ann");
    ASSERT_EQ(a.code, 0) << a.output;
    const auto onA = signedIn(a.output);
    ASSERT_TRUE(onA) << a.output;
    EXPECT_NE(a.output.find("Sign-in: nickname Ann"), std::string::npos) << a.output;
    EXPECT_EQ(a.output.find("switch dialog"), std::string::npos)
        << "the account was new: attached, no switch";

    const auto b = testing_support::run(game + " --data '" + (dir / "B").string() + "' --play 1 --sign-in");
    ASSERT_EQ(b.code, 0) << b.output;
    EXPECT_NE(b.output.find("the switch dialog is open"), std::string::npos) << b.output;
    const auto onB = signedIn(b.output);
    ASSERT_TRUE(onB) << b.output;
    EXPECT_EQ(onB->profile, onA->profile);
    EXPECT_EQ(onB->gold, summaryGold(a.output));
    EXPECT_EQ(onB->nickname, "Ann");

    // Relaunched, B goes on with A's levels on A's profile.
    const auto again = testing_support::run(game + " --data '" + (dir / "B").string() + "' --play 1");
    ASSERT_EQ(again.code, 0) << again.output;
    EXPECT_NE(again.output.find("Level 6:"), std::string::npos) << again.output;
    int profiles = 0;
    storage->transaction([&](backend::SqlSession& s) {
        profiles =
            static_cast<int>(backend::columnInt(s.query("SELECT COUNT(*) FROM google_identities")[0][0]));
    });
    EXPECT_EQ(profiles, 1);

    // A deletes the account from its profile pane and is at once a new, anonymous player.
    const auto del =
        testing_support::run(game + " --data '" + (dir / "A").string() + "' --play 0 --sign-in deleted");
    ASSERT_EQ(del.code, 0) << del.output;
    static const std::regex deletedLine(R"(Sign-in: account ([^ ]+) deleted; now profile ([^,]+), gold)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(del.output, m, deletedLine)) << del.output;
    EXPECT_EQ(m[1].str(), onA->profile);
    EXPECT_NE(m[2].str(), onA->profile);

    const auto fresh = testing_support::run(game + " --data '" + (dir / "A").string() + "' --play 1");
    ASSERT_EQ(fresh.code, 0) << fresh.output;
    EXPECT_NE(fresh.output.find("Level 1:"), std::string::npos) << fresh.output;
    EXPECT_EQ(fresh.output.find("UI_IN_WHATSNEW"), std::string::npos) << fresh.output;

    // Every table that names a profile holds nothing of the deleted one.
    const std::string gone = onA->profile;
    storage->transaction([&](backend::SqlSession& s) {
        for (const char* query : {"SELECT COUNT(*) FROM profiles WHERE profile_id = $1",
                                  "SELECT COUNT(*) FROM login_tokens WHERE profile_id = $1",
                                  "SELECT COUNT(*) FROM reconnect_tokens WHERE profile_id = $1",
                                  "SELECT COUNT(*) FROM entities WHERE profile_id = $1",
                                  "SELECT COUNT(*) FROM score_records WHERE profile_id = $1",
                                  "SELECT COUNT(*) FROM board_values WHERE profile_id = $1",
                                  "SELECT COUNT(*) FROM board_scores WHERE profile_id = $1",
                                  "SELECT COUNT(*) FROM player_faces WHERE profile_id = $1",
                                  "SELECT COUNT(*) FROM reward_reports WHERE profile_id = $1",
                                  "SELECT COUNT(*) FROM user_files WHERE profile_id = $1",
                                  "SELECT COUNT(*) FROM friends WHERE profile_id = $1 OR friend_id = $1",
                                  "SELECT COUNT(*) FROM messages WHERE to_profile = $1 OR from_profile = $1",
                                  "SELECT COUNT(*) FROM purchases WHERE profile_id = $1",
                                  "SELECT COUNT(*) FROM google_identities WHERE profile_id = $1"})
            EXPECT_EQ(backend::columnInt(s.query(query, {gone})[0][0]), 0) << query;
        EXPECT_EQ(backend::columnInt(s.query("SELECT COUNT(*) FROM google_identities")[0][0]), 0);
    });
    service.stop();
    std::filesystem::remove_all(dir);
}

}  // namespace
