// The in-game notices in a real window under a virtual display, in phone and tablet shape: the
// lost-profile pane, the update pane of both scenes and the signed-in indicator, each reached the way a
// player meets it, with its text inside the window.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/sdl/ProgramRun.h"
#include "service/Storage.h"
#include "storage/Prefs.h"
#include "storage/Scores.h"
#include "support/GameTestFixture.h"

namespace {

using testing_support::haveXvfb;
using testing_support::ProgramRun;
using testing_support::run;

struct Shape {
    const char* name;
    bool tablet;
    int width, height;
};

class NoticesWindowTest : public GameTest, public ::testing::WithParamInterface<Shape> {
  protected:
    void SetUp() override {
        if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
        GameTest::SetUp();
        data_ = dir_ / "data";
        std::filesystem::create_directories(data_);
    }
    std::string binary() const {
        return "'" + std::string(VANTORIL_BINARY) + "' --data '" + data_.string() + "'";
    }
    // A player who has played some levels, signed in to a profile of the in-process service.
    void returningPlayer(int levels = 1) {
        const ProgramRun r = run(binary() + " --headless --play " + std::to_string(levels));
        ASSERT_EQ(r.code, 0) << r.output;
    }
    std::string readData(const char* name) const {
        std::ifstream in(data_.string() + name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    void writeData(const char* name, const std::string& bytes) const {
        std::ofstream out(data_.string() + name, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    ProgramRun window(const std::string& args) {
        const Shape& s = GetParam();
        return run("env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy xvfb-run -a " + binary() +
                   (s.tablet ? " --tablet" : "") + " --window " + std::to_string(s.width) + "x" +
                   std::to_string(s.height) + " " + args);
    }
    std::string shot(const std::string& what) const {
        return (dir_ / (what + "-" + GetParam().name + ".png")).string();
    }
    static std::vector<std::array<int, 3>> pixels(const std::string& file,
                                                  const std::vector<std::pair<int, int>>& at) {
        return testing_support::screenshotPixels(VANTORIL_BINARY, file, at);
    }
    // A centred notice: its dark frame is in the middle of the window, light text is drawn on it between
    // `fromY` and `toY` (fractions of the height), and no light text touches the window's side edges there.
    void expectReadableNotice(const std::string& file, double fromY, double toY) {
        const Shape& s = GetParam();
        if (const char* keep = std::getenv("VANTORIL_KEEP_SHOTS"))
            std::filesystem::copy_file(
                file, std::string(keep) + "/" + std::filesystem::path(file).filename().string(),
                std::filesystem::copy_options::overwrite_existing);
        std::vector<std::pair<int, int>> inside, edges;
        for (int row = 0; row < 12; ++row) {
            const int y = static_cast<int>(s.height * (fromY + (toY - fromY) * row / 11));
            for (int k = 0; k < 40; ++k) inside.push_back({s.width / 10 + s.width * 8 / 10 * k / 39, y});
            edges.push_back({1, y});
            edges.push_back({s.width - 2, y});
        }
        const auto in = pixels(file, inside);
        ASSERT_EQ(in.size(), inside.size());
        int light = 0, dark = 0;
        for (const auto& c : in) {
            light += c[0] + c[1] + c[2] > 600;
            dark += c[0] + c[1] + c[2] < 150;
        }
        EXPECT_GT(light, 8) << "text drawn on the notice";
        EXPECT_GT(dark, static_cast<int>(in.size()) / 3) << "the notice's dark frame behind it";
        for (const auto& c : pixels(file, edges)) EXPECT_LT(c[0] + c[1] + c[2], 600) << "text off the edge";
    }
    // Makes the profile's cloud player record one written by a newer app.
    void cloudRecordFromANewerApp() {
        std::string error;
        auto storage = backend::openStorage("sqlite:" + (data_ / "backend.db").string(), error);
        ASSERT_TRUE(storage) << error;
        storage->transaction([&](backend::SqlSession& db) {
            db.execute("UPDATE entities SET data = $1 WHERE entity_type = 'settings'",
                       {std::string(R"({"prV":4,"timestamp":4000000000})")});
            EXPECT_EQ(db.query("SELECT data FROM entities WHERE entity_type = 'settings'").size(), 1u);
        });
    }
    std::filesystem::path data_;
};

TEST_P(NoticesWindowTest, AReturningPlayerWithoutAProfileMeetsTheLostProfilePaneInsideTheWindow) {
    // Past four games with no profile on the device: the player lost it.
    returningPlayer(5);
    std::filesystem::remove(data_ / "backend.dat");
    std::filesystem::remove(data_ / "backend.db");
    const std::string file = shot("lost-profile");
    const ProgramRun r = window("--screenshot '" + file + "' --after 1.5");
    ASSERT_EQ(r.code, 0) << r.output;
    expectReadableNotice(file, 0.36, 0.5);
}

TEST_P(NoticesWindowTest, ACloudRecordOfANewerAppShowsTheUpdatePaneAndKeepsTheFirstScene) {
    returningPlayer();
    cloudRecordFromANewerApp();
    const std::string file = shot("update");
    const ProgramRun r = window("--screenshot '" + file + "' --after 2.5");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("DigestAuth - Update Required - No Changes Applied"), std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("Game setup controller created"), std::string::npos) << "no hand-over";
    expectReadableNotice(file, 0.38, 0.5);
}

TEST_P(NoticesWindowTest, AStoredGoogleIdentityShowsTheSignedInIndicatorAtLogin) {
    returningPlayer();
    std::string why;
    auto p = recordjson::fromJsonText<Prefs>(opened(readData(GameModel::kPrefsV2File)), why);
    ASSERT_TRUE(p) << why;
    p->googleUID = "player@example.com";
    writeData(GameModel::kPrefsV2File, sealed(recordjson::toJsonText(*p)));
    const std::string file = shot("signed-in");
    const ProgramRun r = window("--screenshot '" + file + "' --after 2");
    ASSERT_EQ(r.code, 0) << r.output;
    // The indicator hangs from the top edge, centred.
    const Shape& s = GetParam();
    if (s.tablet)
        expectReadableNotice(file, 0.165, 0.21);
    else
        expectReadableNotice(file, 0.1, 0.13);
}

INSTANTIATE_TEST_SUITE_P(Shapes, NoticesWindowTest,
                         ::testing::Values(Shape{"phone", false, 384, 832}, Shape{"tablet", true, 600, 800}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
