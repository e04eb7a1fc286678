// The first-game tutorial in a real window under a virtual display, in phone and tablet shape: pane 401
// with the hand tapping the Y at (1, 4), then pane 402 with the hand dragging from (1, 4) to (3, 4),
// the panes clear of the tiles.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "platform/sdl/ProgramRun.h"
#include "support/GameTestFixture.h"

namespace {

using testing_support::haveXvfb;
using testing_support::ProgramRun;
using testing_support::run;

struct Shape {
    const char* name;
    int width, height;
};

struct Box {
    double x = 0, y = 0, w = 0, h = 0;  // pixels from the top-left
    std::string rest;
    bool overlaps(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

class TutorialWindowTest : public GameTest, public ::testing::WithParamInterface<Shape> {
  protected:
    void SetUp() override {
        if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
        GameTest::SetUp();
    }
    ProgramRun game(const std::string& data, const std::string& args) {
        const Shape& s = GetParam();
        return run("env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy xvfb-run -a '" +
                   std::string(VANTORIL_BINARY) + "' --window " + std::to_string(s.width) + "x" +
                   std::to_string(s.height) + " --data '" + (dir_ / data).string() + "' " + args);
    }
};

TEST_P(TutorialWindowTest, TheHandTapsTheYAndThenDragsItOntoTheKBesideAPaneClearOfTheTiles) {
    // The bot picks up the Y and holds it: pane 402 and its drag hand come, and the window is pictured.
    const std::string shots = (dir_ / "shots").string();
    const ProgramRun drag = game("drag", "--play 1 --shots '" + shots + "' --shot-hold 1.8");
    ASSERT_EQ(drag.code, 0) << drag.output;
    std::map<std::string, Box> drawn;
    std::map<std::pair<int, int>, std::pair<double, double>> cells;
    double step = 0;
    std::istringstream lines(drag.output.substr(drag.output.find("Shot ")));
    for (std::string line; std::getline(lines, line) && line != "End of shot";) {
        std::istringstream in(line);
        std::string kind, name, source;
        in >> kind;
        if (kind == "cell") {
            int x = 0, y = 0;
            char comma;
            double px = 0, py = 0;
            std::string state;
            in >> x >> comma >> y >> state >> px >> comma >> py >> step;
            cells[{x, y}] = {px, py};
        } else if (kind == "draw") {
            Box b;
            char comma;
            in >> name >> source >> b.x >> comma >> b.y >> comma >> b.w >> comma >> b.h;
            std::getline(in, b.rest);
            drawn[name] = b;
        }
    }
    ASSERT_EQ(cells.size(), 9u) << drag.output;
    ASSERT_TRUE(drawn.count("Onboarding/Pane402")) << drag.output;
    ASSERT_TRUE(drawn.count("Pane402/Copy")) << drag.output;
    ASSERT_TRUE(drawn.count("Pointer402/Hand")) << drag.output;
    const Box pane = drawn["Onboarding/Pane402"], copy = drawn["Pane402/Copy"],
              hand = drawn["Pointer402/Hand"];
    EXPECT_NE(copy.rest.find("KEY"), std::string::npos) << copy.rest;
    EXPECT_TRUE(copy.x >= pane.x && copy.x + copy.w <= pane.x + pane.w && copy.y >= pane.y &&
                copy.y + copy.h <= pane.y + pane.h)
        << "the text leaves its pane";
    for (const auto& [cell, at] : cells) {
        const Box tile{at.first - step / 2, at.second - step / 2, step, step, ""};
        EXPECT_FALSE(pane.overlaps(tile)) << "the pane covers cell " << cell.first << "," << cell.second;
    }
    // The fingertip is the hand's centre: on row 4, between the Y and the K.
    const double tipX = hand.x + hand.w / 2, tipY = hand.y + hand.h / 2;
    const auto [yx, yy] = cells[{1, 4}];
    const auto [kx, ky] = cells[{3, 4}];
    EXPECT_GT(tipX, yx - step / 2);
    EXPECT_LT(tipX, kx + step / 2);
    EXPECT_NEAR(tipY, yy, step / 2);
    EXPECT_NE(hand.rest.substr(hand.rest.size() - 2), "00") << "the hand is drawn transparent";

    // Before any touch: pane 401 and the hand tapping the Y, looked for in pictures 0.4 s apart over
    // one whole round of the tap.
    const std::string tap = (dir_ / "tap.png").string();
    const ProgramRun shotsRun = game("tap", "--screenshot '" + tap + "' --count 11 --every 0.4 --after 7");
    ASSERT_EQ(shotsRun.code, 0) << shotsRun.output;
    std::string points;
    const auto add = [&points](double x, double y) {
        points += " " + std::to_string(static_cast<int>(std::lround(x))) + "," +
                  std::to_string(static_cast<int>(std::lround(y)));
    };
    // Above and right of the Y's centre, where the fingertip rests and lands.
    for (double dx = -0.1; dx <= 0.5; dx += 0.1)
        for (double dy = -0.45; dy <= 0.05; dy += 0.1) add(yx + dx * step, yy + dy * step);
    // Inside pane 401's left edge, clear of its text.
    const std::string panePoint = std::to_string(static_cast<int>(std::lround(pane.x + 6))) + "," +
                                  std::to_string(static_cast<int>(std::lround(pane.y + pane.h / 2)));
    points += " " + panePoint;
    bool handSeen = false, paneSeen = false;
    for (int i = 1; i <= 11; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "-%02d.png", i);
        const std::string file = tap.substr(0, tap.size() - 4) + name;
        const ProgramRun probe =
            run("'" + std::string(VANTORIL_BINARY) + "' --pixels '" + file + "'" + points);
        ASSERT_EQ(probe.code, 0) << probe.output;
        std::istringstream seen(probe.output);
        for (std::string p, hex; seen >> p >> hex;) {
            if (hex.size() != 7) continue;
            const int r = std::stoi(hex.substr(1, 2), nullptr, 16),
                      g = std::stoi(hex.substr(3, 2), nullptr, 16),
                      b = std::stoi(hex.substr(5, 2), nullptr, 16);
            if (p == panePoint)
                paneSeen = paneSeen || (r < 80 && g < 80 && b < 120);
            else if (r > 215 && g > 165 && g - b > 20)
                handSeen = true;  // skin: neither the pink nor the cream tile nor the sea-green sky
        }
    }
    EXPECT_TRUE(paneSeen) << "pane 401 did not show";
    EXPECT_TRUE(handSeen) << "no hand over the Y at (1, 4)";
}

INSTANTIATE_TEST_SUITE_P(Shapes, TutorialWindowTest,
                         ::testing::Values(Shape{"phone", 384, 832}, Shape{"tablet", 600, 800}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
