// The leaderboard pane in a real window under a virtual display, in phone and tablet shape, against a
// standalone backend service holding 120 other players: a returning player's pane after the tabs, its
// own row in the skin's highlight, and the visit that taps the row to open the profile pane.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform/AsyncTestSupport.h"
#include "platform/sdl/ProgramRun.h"
#include "service/GameService.h"
#include "service/Storage.h"

namespace {

using testing_support::haveXvfb;
using testing_support::ProgramRun;
using testing_support::run;
using Json = nlohmann::json;

struct Shape {
    const char* name;
    const char* window;
    const char* extra;
};

class LeaderboardWindowTest : public ::testing::TestWithParam<Shape> {
  protected:
    void SetUp() override {
        if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
        std::string error;
        storage_ = backend::openStorage("sqlite:" + (folder_.path() / "service.db").string(), error);
        ASSERT_TRUE(storage_) << error;
        service_ = std::make_unique<backend::GameService>(*storage_);
        ASSERT_EQ(service_->start(0), std::nullopt);
        seed(120);
    }
    void TearDown() override {
        if (service_) service_->stop();
    }
    // Players with names, avatars and values on the three standing boards, the best well ahead of
    // anything a few levels bring.
    void seed(int players) {
        for (int i = 0; i < players; ++i) {
            const auto login = service_->handle("/authenticateAnonymous", "", "{}");
            const std::string token = Json::parse(login.body)["data"]["loginToken"];
            char name[32];
            std::snprintf(name, sizeof name, "Player %03d", i + 1);
            service_->handle("/script/ChangeName", token, Json{{"curName", ""}, {"newName", name}}.dump());
            char avatar[8];
            std::snprintf(avatar, sizeof avatar, "%04d", 4001 + i % 12);
            service_->handle("/updateUserPictureUrl", token, Json{{"playerPictureUrl", avatar}}.dump());
            const int value = 4000 - 31 * i;
            const Json ldb = {{"TWF", value * 10}, {"MWF", value * 3}, {"DWF", value / 4}};
            const auto posted =
                service_->handle("/script/UpdateUser", token,
                                 Json{{"prefs", Json::object()}, {"scores", {{"ldb", ldb}}}}.dump());
            ASSERT_EQ(posted.status, 200) << posted.body;
        }
    }
    ProgramRun game(const std::string& args, bool window) {
        const std::string common = " --backend " + service_->address() + " --data '" +
                                   (folder_.path() / "data").string() + "' " + GetParam().extra + " " + args;
        if (!window) return run("'" + std::string(VANTORIL_BINARY) + "' --headless" + common);
        return run("env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy xvfb-run -a '" +
                   std::string(VANTORIL_BINARY) + "' --window " + GetParam().window + common);
    }
    // The colour at a window pixel of a screenshot, as "#RRGGBB".
    static std::string pixel(const std::string& file, int x, int y) {
        const ProgramRun probe = run("'" + std::string(VANTORIL_BINARY) + "' --pixels '" + file + "' " +
                                     std::to_string(x) + "," + std::to_string(y));
        std::istringstream seen(probe.output);
        std::string at, hex;
        seen >> at >> hex;
        return hex;
    }

    testsupport::TempFolder folder_;
    std::unique_ptr<backend::Storage> storage_;
    std::unique_ptr<backend::GameService> service_;
};

TEST_P(LeaderboardWindowTest, AReturningPlayerSeesTheBoardsAndTheirOwnRow) {
    // Eight levels open the leaderboard button; the player's values go up to the service.
    const ProgramRun levels = game("--play 8", false);
    ASSERT_EQ(levels.code, 0) << levels.output;

    const std::string shot =
        (folder_.path() / (std::string("leaderboard-") + GetParam().name + ".png")).string();
    const ProgramRun r = game("--play 0 --leaderboard-hold --screenshot '" + shot + "' --after 2", true);
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_NE(r.output.find("Screenshot written"), std::string::npos) << r.output;
    for (const char* board : {"TWF", "MWF", "DWF"})
        EXPECT_NE(r.output.find(std::string("Leaderboard ") + board + ": 1"), std::string::npos)
            << board << " was not drawn with the service's rows\n"
            << r.output;
    // "own row at rank N @x,y,w,h": the row below the hundred others' ranks, in the highlight.
    const size_t at = r.output.find("Leaderboard DWF: ");
    ASSERT_NE(at, std::string::npos);
    const std::string line = r.output.substr(at, r.output.find('\n', at) - at);
    int rank = 0, x = 0, y = 0, w = 0, h = 0;
    const size_t own = line.find("own row at rank ");
    ASSERT_NE(own, std::string::npos) << line;
    ASSERT_EQ(std::sscanf(line.c_str() + own, "own row at rank %d @%d,%d,%d,%d", &rank, &x, &y, &w, &h), 5)
        << line;
    EXPECT_GT(rank, 100) << line;
    ASSERT_GT(w, 0);
    const std::string colour = pixel(shot, x + w * 16 / 100, y + h * 20 / 100);
    ASSERT_EQ(colour.size(), 7u) << colour;
    const int red = std::stoi(colour.substr(1, 2), nullptr, 16),
              green = std::stoi(colour.substr(3, 2), nullptr, 16),
              blue = std::stoi(colour.substr(5, 2), nullptr, 16);
    EXPECT_TRUE(red > 150 && red > green && green > blue) << "the own row is not highlighted: " << colour;
    // The highlight runs between the skin's two colours as given, end to end, not paler.
    char from[8] = {}, to[8] = {};
    ASSERT_EQ(std::sscanf(line.c_str() + line.find(" highlight "), " highlight %7s %7s", from, to), 2)
        << line;
    const std::string ends[2] = {pixel(shot, x + w * 3 / 100, y + h * 20 / 100),
                                 pixel(shot, x + w * 97 / 100, y + h * 20 / 100)};
    auto near = [](const std::string& a, const std::string& b) {
        for (int k = 1; k < 7; k += 2)
            if (std::abs(std::stoi(a.substr(k, 2), nullptr, 16) - std::stoi(b.substr(k, 2), nullptr, 16)) >
                12)
                return false;
        return true;
    };
    EXPECT_TRUE((near(ends[0], from) && near(ends[1], to)) || (near(ends[0], to) && near(ends[1], from)))
        << "the highlight's ends " << ends[0] << " " << ends[1] << " are not its colours " << from << " "
        << to;
    if (std::getenv("VANTORIL_KEEP_SHOTS"))
        std::filesystem::copy_file(shot,
                                   std::string(std::getenv("VANTORIL_KEEP_SHOTS")) + "/" +
                                       std::filesystem::path(shot).filename().string(),
                                   std::filesystem::copy_options::overwrite_existing);

    // The whole visit with the mouse: the tabs, then the own row opens the profile pane.
    const ProgramRun visit = game("--play 0 --leaderboard-tour", true);
    ASSERT_EQ(visit.code, 0) << visit.output;
    EXPECT_NE(visit.output.find("Leaderboard visit: the own row opened the profile pane"), std::string::npos)
        << visit.output;
}

INSTANTIATE_TEST_SUITE_P(Shapes, LeaderboardWindowTest,
                         ::testing::Values(Shape{"phone", "384x832", ""},
                                           Shape{"tablet", "600x800", "--tablet"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
