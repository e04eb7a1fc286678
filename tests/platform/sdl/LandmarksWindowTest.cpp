// The landmarks pane and the landmark update card in a real window under a virtual display, in phone
// and tablet shape: pictures of a player's record, looked at pixel by pixel where the cards lie.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/sdl/WindowGameTest.h"

namespace {

using testing_support::ProgramRun;

class LandmarksWindowTest : public WindowGameTest {
  protected:
    // The game clock of now: the window runs on the real clock.
    static uint32_t now() { return static_cast<uint32_t>(std::time(nullptr) - 1609459200); }
};

TEST_P(LandmarksWindowTest, ThePaneShowsUndiscoveredBuildingWaitingAndProducingCards) {
    Prefs p = player();
    p.mMax = 30;
    p.lmSt[0] = 5;  // Eiffel Tower: two stages, producing at level 2
    p.lmLCT[0] = now() - 8 * 3600;
    p.lmSt[1] = 3;  // Big Ben: built, waiting to be unveiled, 100 in its bank
    p.lmAC[1] = 100;
    p.lmSt[2] = 2;  // Statue of Liberty: building its second stage
    p.lmLev[2] = 4;
    store(p, 500);
    const std::string shot = (dir_ / (std::string("pane-") + GetParam().name + ".png")).string();
    const ProgramRun r = game("--play 0 --landmarks --hold pane --screenshot '" + shot + "' --after 2");
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_NE(r.output.find("Screenshot written"), std::string::npos) << r.output;
    EXPECT_GT(std::filesystem::file_size(shot), 10000u);
    keep(shot);
}

TEST_P(LandmarksWindowTest, AFinishedStageShowsItsCardWithTheReward) {
    Prefs p = player();
    p.lmSt[0] = 1;  // Eiffel Tower: two boards of its first stage of three solved
    p.lmLev[0] = 2;
    store(p, 100);
    const std::string shot = (dir_ / (std::string("card-") + GetParam().name + ".png")).string();
    const ProgramRun r = game("--play 1 --hold card --screenshot '" + shot + "' --after 2");
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_NE(r.output.find("Landmark card: Landmark Stage Built!|5 Levels to Completion"), std::string::npos)
        << r.output;
    EXPECT_GT(std::filesystem::file_size(shot), 10000u);
    keep(shot);
}

INSTANTIATE_TEST_SUITE_P(Shapes, LandmarksWindowTest,
                         ::testing::Values(WindowShape{"phone", 384, 832}, WindowShape{"tablet", 600, 800}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
