// The play bot in a real window under a virtual display: the first board is drawn where the board view
// puts its cells, and a new player's first level is solved with the mouse.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdl/ProgramRun.h"

namespace {

using testing_support::haveXvfb;
using testing_support::ProgramRun;
using testing_support::run;

constexpr int kWidth = 384, kHeight = 832;

class BotWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
        dir_ = std::filesystem::temp_directory_path() /
               ("vantoril-botwindow-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // The game from its first scene in a phone-shaped window, on a data folder of the test's own.
    ProgramRun game(const std::string& args) {
        return run("env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy xvfb-run -a '" +
                   std::string(VANTORIL_BINARY) + "' --window " + std::to_string(kWidth) + "x" +
                   std::to_string(kHeight) + " --data '" + (dir_ / "data").string() + "' " + args);
    }
    std::filesystem::path dir_;
};

struct Rgb {
    int r = 0, g = 0, b = 0;
};

int distance(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

TEST_F(BotWindowTest, TheFirstBoardsTilesAreDrawnWhereTheBoardViewPutsItsCells) {
    const std::string shot = (dir_ / "board.png").string();
    const ProgramRun r = game("--play 0 --screenshot '" + shot + "' --after 9");
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_NE(r.output.find("Screenshot written"), std::string::npos) << r.output;

    // "Board on screen: 4x4 2,1@163.0,325.4 ...": each letter cell's window pixel, from the top-left.
    const size_t at = r.output.find("Board on screen: 4x4");
    ASSERT_NE(at, std::string::npos) << "the first board was not up before the screenshot\n" << r.output;
    std::istringstream line(r.output.substr(at + 20, r.output.find('\n', at) - at - 20));
    std::map<std::pair<int, int>, std::pair<double, double>> cells;
    for (std::string item; line >> item;) {
        int x = 0, y = 0;
        double px = 0, py = 0;
        if (std::sscanf(item.c_str(), "%d,%d@%lf,%lf", &x, &y, &px, &py) == 4) cells[{x, y}] = {px, py};
    }
    // The first level's fixed board: PLAY across row 2, CLUE down column 2, KEY across row 4.
    ASSERT_EQ(cells.size(), 9u) << r.output;
    const double x0 = cells[{1, 2}].first, step = cells[{2, 2}].first - x0;
    const double y0 = cells[{2, 1}].second, down = cells[{2, 2}].second - y0;
    ASSERT_GT(step, 10);
    ASSERT_NEAR(down, step, 0.5) << "square cells, rows going down the screen";

    // Every cell of the grid, letter or not, at the point the board view's mapping gives it, moved
    // towards the cell's lower-right corner so the letter drawn in the middle of a tile is missed.
    std::string points;
    std::map<std::string, std::pair<int, int>> byPoint;
    const double inset = 0.3 * step;
    for (int y = 1; y <= 4; ++y)
        for (int x = 1; x <= 4; ++x) {
            const double px = x0 + (x - 1) * step + inset, py = y0 + (y - 1) * down + inset;
            const std::string p = std::to_string(static_cast<int>(std::lround(px))) + "," +
                                  std::to_string(static_cast<int>(std::lround(py)));
            points += " " + p;
            byPoint[p] = {x, y};
        }
    const ProgramRun probe = run("'" + std::string(VANTORIL_BINARY) + "' --pixels '" + shot + "'" + points);
    ASSERT_EQ(probe.code, 0) << probe.output;
    std::map<std::pair<int, int>, Rgb> colour;
    std::istringstream seen(probe.output);
    for (std::string p, hex; seen >> p >> hex;) {
        if (!byPoint.count(p) || hex.size() != 7) continue;
        colour[byPoint[p]] = {std::stoi(hex.substr(1, 2), nullptr, 16),
                              std::stoi(hex.substr(3, 2), nullptr, 16),
                              std::stoi(hex.substr(5, 2), nullptr, 16)};
    }
    ASSERT_EQ(colour.size(), 16u) << probe.output;

    const Rgb movable = colour[{1, 2}];  // "0": the movable face
    const Rgb fixed = colour[{2, 2}];    // "X": a crossing's fixed face
    EXPECT_GT(distance(movable, fixed), 30) << "movable and fixed tiles look alike";
    for (int y = 1; y <= 4; ++y)
        for (int x = 1; x <= 4; ++x) {
            const Rgb c = colour[{x, y}];
            const bool letter = cells.count({x, y}) > 0;
            const bool crossing = (x == 2 && y == 2) || (x == 4 && y == 2) || (x == 2 && y == 4);
            // The skin's background shows through blank cells, whatever its art: never a tile face.
            if (!letter) {
                EXPECT_GT(std::min(distance(c, movable), distance(c, fixed)), 60)
                    << "a blank cell " << x << "," << y << " shows a tile";
            } else {
                EXPECT_LT(distance(c, crossing ? fixed : movable), 40) << "cell " << x << "," << y;
            }
        }
}

// A returning player past the third level (the first hint button is offered from stock): the board
// comes up drawn, tile by tile, not covered by anything.
TEST_F(BotWindowTest, ARelaunchedGameOnAPlayedDataFolderDrawsItsBoard) {
    const ProgramRun played = run("'" + std::string(VANTORIL_BINARY) +
                                  "' --headless --play 3 --seed 5 --data '" + (dir_ / "data").string() + "'");
    ASSERT_EQ(played.code, 0) << played.output;
    const std::string shot = (dir_ / "relaunch.png").string();
    // Time enough for the start-up, the mosaic step the quit left pending and the board to come in, on a
    // busy machine too.
    const ProgramRun r = game("--play 0 --screenshot '" + shot + "' --after 20");
    ASSERT_EQ(r.code, 0) << r.output;
    const size_t at = r.output.find("Board on screen: ");
    ASSERT_NE(at, std::string::npos) << r.output;
    std::istringstream line(r.output.substr(at + 17, r.output.find('\n', at) - at - 17));
    std::string size;
    line >> size;
    std::vector<std::pair<int, int>> cells;
    std::string points;
    for (std::string item; line >> item;) {
        int x = 0, y = 0;
        double px = 0, py = 0;
        if (std::sscanf(item.c_str(), "%d,%d@%lf,%lf", &x, &y, &px, &py) != 4) continue;
        cells.emplace_back(static_cast<int>(px), static_cast<int>(py));
        points +=
            " " + std::to_string(static_cast<int>(px) + 12) + "," + std::to_string(static_cast<int>(py) + 12);
        points += " 2," + std::to_string(static_cast<int>(py));
    }
    ASSERT_GE(cells.size(), 9u) << r.output;
    const ProgramRun probe = run("'" + std::string(VANTORIL_BINARY) + "' --pixels '" + shot + "'" + points);
    ASSERT_EQ(probe.code, 0) << probe.output;
    std::map<std::pair<int, int>, Rgb> colour;
    std::istringstream seen(probe.output);
    for (std::string p, hex; seen >> p >> hex;) {
        int x = 0, y = 0;
        if (std::sscanf(p.c_str(), "%d,%d", &x, &y) != 2 || hex.size() != 7) continue;
        colour[{x, y}] = {std::stoi(hex.substr(1, 2), nullptr, 16), std::stoi(hex.substr(3, 2), nullptr, 16),
                          std::stoi(hex.substr(5, 2), nullptr, 16)};
    }
    int tiles = 0;
    for (auto [x, y] : cells) {
        const Rgb face = colour[{x + 12, y + 12}], edge = colour[{2, y}];
        EXPECT_GT(distance(face, Rgb{255, 255, 255}), 20) << "cell at " << x << "," << y << " is blank white";
        tiles += distance(face, edge) > 40;
    }
    EXPECT_GT(tiles, static_cast<int>(cells.size()) * 3 / 4) << "the cells show the background, not tiles";
    EXPECT_EQ(r.output.find("Sprite not found"), std::string::npos) << r.output;
}

double luminance(Rgb c) {
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

// The main screen's play button through one whole pulse (6 s, 20 screenshots): at every moment a button
// face with a label that stands out from it (3:1, the measure for large text), never a blank square.
TEST_F(BotWindowTest, ThePlayButtonsLabelReadsAtEveryPointOfItsPulse) {
    const ProgramRun played = run("'" + std::string(VANTORIL_BINARY) + "' --headless --play 1 --data '" +
                                  (dir_ / "data").string() + "'");
    ASSERT_EQ(played.code, 0) << played.output;
    // The level's mosaic step was left pending by the quit; the next start shows it, and the bot goes on
    // from there to a board, so the start after that opens on the main screen.
    const ProgramRun caught = game("--play 0");
    ASSERT_EQ(caught.code, 0) << caught.output;
    const std::string shot = (dir_ / "pulse.png").string();
    const ProgramRun r = game("--screenshot '" + shot + "' --after 14 --count 20 --every 0.3");
    ASSERT_EQ(r.code, 0) << r.output;
    std::string points;
    const int cx = kWidth / 2, cy = kHeight / 2;
    for (int dx = -60; dx <= 60; dx += 5)
        for (int dy = -24; dy <= 24; dy += 4)
            points += " " + std::to_string(cx + dx) + "," + std::to_string(cy + dy);
    for (int n = 1; n <= 20; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "pulse-%02d.png", n);
        const ProgramRun probe =
            run("'" + std::string(VANTORIL_BINARY) + "' --pixels '" + (dir_ / name).string() + "'" + points);
        ASSERT_EQ(probe.code, 0) << name << probe.output;
        std::vector<double> lum;
        std::istringstream seen(probe.output);
        for (std::string p, hex; seen >> p >> hex;) {
            if (hex.size() != 7) continue;
            lum.push_back(
                luminance({std::stoi(hex.substr(1, 2), nullptr, 16), std::stoi(hex.substr(3, 2), nullptr, 16),
                           std::stoi(hex.substr(5, 2), nullptr, 16)}));
        }
        ASSERT_GT(lum.size(), 100u) << name;
        std::sort(lum.begin(), lum.end());
        const double face = lum[lum.size() / 2], label = lum.back();
        EXPECT_GE((label + 0.05) / (face + 0.05), 3.0) << name << ": the play button's label does not show";
    }
}

TEST_F(BotWindowTest, ANewPlayersFirstLevelIsSolvedWithTheMouse) {
    const ProgramRun r = game("--play 1 --seconds 90");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("Level 1: 4x4, 3 words"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Played 1 level"), std::string::npos) << r.output;
}

}  // namespace
