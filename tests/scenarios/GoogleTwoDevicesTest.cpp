// One Google account on two devices against one standalone service: the first device plays and signs
// in, the second starts fresh, signs in with the same account, switches to its profile and goes on
// from there, also after a relaunch.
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
    service.stop();
    std::filesystem::remove_all(dir);
}

}  // namespace
