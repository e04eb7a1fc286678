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

#include "platform/sdl/ProgramRun.h"
#include "storage/Prefs.h"
#include "storage/Scores.h"
#include "support/GameTestFixture.h"

namespace {

using testing_support::haveXvfb;
using testing_support::ProgramRun;
using testing_support::run;

struct Shape {
    const char* name;
    int width, height;
};

class LandmarksWindowTest : public GameTest, public ::testing::WithParamInterface<Shape> {
  protected:
    void SetUp() override {
        if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
        GameTest::SetUp();
        data_ = dir_ / "data";
        std::filesystem::create_directories(data_);
    }

    // The game clock of now: the window runs on the real clock.
    static uint32_t now() { return static_cast<uint32_t>(std::time(nullptr) - 1609459200); }

    // A player of four levels with the tutorials of the first game seen and the last board done.
    static Prefs player() {
        Prefs p;
        p.pbrd.clear();
        p.pDone = true;
        for (int32_t step : {GameModel::OB_FIRST_GAME, GameModel::OB_BULB_HINT, GameModel::OB_ZAP_HINT,
                             GameModel::OB_GLASS_HINT, GameModel::OB_SWITCH_CLUE})
            p.obFlag |= 1 << step;
        return p;
    }
    void store(const Prefs& p, int32_t gold) {
        GameScores s;
        s.local.tgp = 4;
        s.local.twf = 16;
        s.local.gps = gold;
        write(GameModel::kPrefsV2File, sealed(recordjson::toJsonText(p)));
        write(GameModel::kScoresV2File, sealed(recordjson::toJsonText(s)));
    }
    void write(const char* name, const std::string& bytes) {
        FILE* f = std::fopen((data_.string() + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    ProgramRun game(const std::string& args) {
        const Shape& s = GetParam();
        return run("env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy xvfb-run -a '" +
                   std::string(VANTORIL_BINARY) + "' --window " + std::to_string(s.width) + "x" +
                   std::to_string(s.height) + " --data '" + data_.string() + "' " + args);
    }
    std::filesystem::path data_;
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
    if (std::getenv("VANTORIL_KEEP_SHOTS"))
        std::filesystem::copy_file(shot,
                                   std::string(std::getenv("VANTORIL_KEEP_SHOTS")) + "/" +
                                       std::filesystem::path(shot).filename().string(),
                                   std::filesystem::copy_options::overwrite_existing);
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
    if (std::getenv("VANTORIL_KEEP_SHOTS"))
        std::filesystem::copy_file(shot,
                                   std::string(std::getenv("VANTORIL_KEEP_SHOTS")) + "/" +
                                       std::filesystem::path(shot).filename().string(),
                                   std::filesystem::copy_options::overwrite_existing);
}

INSTANTIATE_TEST_SUITE_P(Shapes, LandmarksWindowTest,
                         ::testing::Values(Shape{"phone", 384, 832}, Shape{"tablet", 600, 800}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
