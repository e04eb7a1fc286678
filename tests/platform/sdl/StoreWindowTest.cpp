// The store in a real window under a virtual display, phone and tablet shape: a new player's first
// level, then the play bot opens the store from the gold indicator and stays on the pane, on the purchase
// sheet drawn over it, or on the confirm dialog of a background bought with gold; a screenshot of each.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sdl/ProgramRun.h"
#include "support/GameTestFixture.h"

namespace {

using testing_support::haveXvfb;
using testing_support::ProgramRun;
using testing_support::run;

struct Case {
    const char* shape;
    int width, height;
    const char* hold;
    const char* said;
};

class StoreWindowTest : public GameTest, public ::testing::WithParamInterface<Case> {
  protected:
    void SetUp() override {
        if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
        GameTest::SetUp();
        data_ = dir_ / "data";
        std::filesystem::create_directories(data_);
    }
    std::filesystem::path data_;
};

TEST_P(StoreWindowTest, TheBotStaysOnTheScreenForItsPicture) {
    const Case& c = GetParam();
    const std::string shot = (dir_ / (std::string("store-") + c.hold + "-" + c.shape + ".png")).string();
    const ProgramRun r =
        run("env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy xvfb-run -a '" + std::string(VANTORIL_BINARY) +
            "' --window " + std::to_string(c.width) + "x" + std::to_string(c.height) +
            (std::string(c.shape) == "tablet" ? " --tablet" : "") + " --data '" + data_.string() +
            "' --play 1 --store " + c.hold + " --screenshot '" + shot + "' --after 1");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find(std::string("Store visit: holding on the ") + c.hold), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
    ASSERT_NE(r.output.find("Screenshot written"), std::string::npos) << r.output;
    EXPECT_GT(std::filesystem::file_size(shot), 10000u);
    if (const char* keep = std::getenv("VANTORIL_KEEP_SHOTS"))
        std::filesystem::copy_file(shot,
                                   std::string(keep) + "/" + std::filesystem::path(shot).filename().string(),
                                   std::filesystem::copy_options::overwrite_existing);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, StoreWindowTest,
    ::testing::Values(Case{"phone", 384, 832, "pane", "the store sells, gold pack 1 at $0.99"},
                      Case{"tablet", 600, 800, "pane", "the store sells, gold pack 1 at $0.99"},
                      Case{"phone", 384, 832, "sheet", "the store sells"},
                      Case{"tablet", 600, 800, "sheet", "the store sells"},
                      Case{"phone", 384, 832, "confirm", "gold pack 1 bought, +150 gold"},
                      Case{"tablet", 600, 800, "confirm",
                           "a purchase cancelled on the sheet, gold unchanged"}),
    [](const auto& info) { return std::string(info.param.hold) + "_" + info.param.shape; });

}  // namespace
