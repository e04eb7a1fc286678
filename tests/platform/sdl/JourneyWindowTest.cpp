// A player's journey in the window under a virtual display, phone and tablet: levels 1 to 6 through the
// mouse, quit, start again on the same data folder and 2 more. Every board's screenshot is checked: a tile
// face at each movable cell, the touched word's clue in the clue bubble, every HUD and hint button drawn
// from its sprite, readable labels, no two HUD pieces on top of each other, no missing sprite; and the
// frames of each solved board leaving for the rewards, with no HUD piece drawn over its tiles.
// The screenshots stay in the build tree (journey-phone/, journey-tablet/) for a person to look at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sdl/ProgramRun.h"

namespace {

using testing_support::haveXvfb;
using testing_support::ProgramRun;
using testing_support::run;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

int distance(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

double luminance(Rgb c) {
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double contrast(Rgb a, Rgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb hexColour(const std::string& hex) {
    return {std::stoi(hex.substr(0, 2), nullptr, 16), std::stoi(hex.substr(2, 2), nullptr, 16),
            std::stoi(hex.substr(4, 2), nullptr, 16)};
}

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    bool overlaps(const Box& o, double slack = 1) const {
        return x + slack < o.x + o.w && o.x + slack < x + w && y + slack < o.y + o.h && o.y + slack < y + h;
    }
    bool inside(const Box& o, double slack = 2) const {
        return x >= o.x - slack && y >= o.y - slack && x + w <= o.x + o.w + slack &&
               y + h <= o.y + o.h + slack;
    }
};

struct Cell {
    int x = 0, y = 0;
    bool movable = false;
    double px = 0, py = 0, step = 0;
};

struct Piece {
    std::string source, colour, text;
    bool outline = false;
    Box box;
};

struct Shot {
    std::string file;
    std::vector<Cell> cells;
    std::vector<Box> tiles, counters;
    std::map<std::string, Piece> pieces;
    bool handOver() const { return file.find("/handover-") != std::string::npos; }
};

// The "Shot FILE ... End of shot" blocks the program prints with --shots.
std::vector<Shot> readShots(const std::string& output) {
    std::vector<Shot> shots;
    std::istringstream in(output);
    std::string line;
    Shot* cur = nullptr;
    while (std::getline(in, line)) {
        if (line.rfind("Shot ", 0) == 0) {
            shots.push_back({line.substr(5), {}, {}, {}, {}});
            cur = &shots.back();
            continue;
        }
        if (!cur) continue;
        if (line == "End of shot") {
            cur = nullptr;
            continue;
        }
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "cell") {
            Cell c;
            std::string xy, state, at;
            words >> xy >> state >> at >> c.step;
            std::sscanf(xy.c_str(), "%d,%d", &c.x, &c.y);
            std::sscanf(at.c_str(), "%lf,%lf", &c.px, &c.py);
            c.movable = state == "movable";
            cur->cells.push_back(c);
        } else if (kind == "tile" || kind == "counter") {
            Box b;
            std::string rect;
            words >> rect;
            std::sscanf(rect.c_str(), "%lf,%lf,%lf,%lf", &b.x, &b.y, &b.w, &b.h);
            (kind == "tile" ? cur->tiles : cur->counters).push_back(b);
        } else if (kind == "draw") {
            std::string name, rect;
            Piece p;
            words >> name >> p.source >> rect >> p.colour;
            std::sscanf(rect.c_str(), "%lf,%lf,%lf,%lf", &p.box.x, &p.box.y, &p.box.w, &p.box.h);
            std::string rest;
            std::getline(words, rest);
            if (rest.rfind(" outline", 0) == 0) {
                p.outline = true;
                rest = rest.substr(8);
            }
            if (!rest.empty() && rest[0] == ' ') rest = rest.substr(1);
            p.text = rest;
            cur->pieces[name] = p;
        }
    }
    return shots;
}

class JourneyWindowTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
        const std::string shape = GetParam() ? "tablet" : "phone";
        out_ = std::filesystem::path(VANTORIL_BUILD_ROOT) / ("journey-" + shape);
        std::filesystem::remove_all(out_);
        std::filesystem::create_directories(out_);
        data_ = std::filesystem::temp_directory_path() /
                ("vantoril-journey-" + shape + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(data_);
    }
    void TearDown() override { std::filesystem::remove_all(data_); }

    ProgramRun play(int levels, const std::string& shots) {
        return run("env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy xvfb-run -a '" +
                   std::string(VANTORIL_BINARY) + "' " + (GetParam() ? "--tablet " : "") + "--data '" +
                   data_.string() + "' --play " + std::to_string(levels) + " --shots '" +
                   (out_ / shots).string() + "'");
    }

    std::map<std::pair<int, int>, Rgb> pixels(const std::string& file,
                                              const std::vector<std::pair<int, int>>& at) {
        std::string points;
        for (auto [x, y] : at) points += " " + std::to_string(x) + "," + std::to_string(y);
        const ProgramRun probe =
            run("'" + std::string(VANTORIL_BINARY) + "' --pixels '" + file + "'" + points);
        std::map<std::pair<int, int>, Rgb> out;
        std::istringstream seen(probe.output);
        for (std::string p, hex; seen >> p >> hex;) {
            int x = 0, y = 0;
            if (std::sscanf(p.c_str(), "%d,%d", &x, &y) != 2 || hex.size() != 7 || hex[0] != '#') continue;
            out[{x, y}] = hexColour(hex.substr(1));
        }
        return out;
    }

    void checkShot(const Shot& s) {
        SCOPED_TRACE(s.file);
        ASSERT_FALSE(s.cells.empty());
        // Tiles: the face shows at the inset point of every movable cell, all alike, and unlike the
        // window's edge beside them.
        std::vector<std::pair<int, int>> at;
        for (const Cell& c : s.cells) {
            at.emplace_back(static_cast<int>(c.px + 0.3 * c.step), static_cast<int>(c.py + 0.3 * c.step));
            at.emplace_back(2, static_cast<int>(c.py));
        }
        auto px = pixels(s.file, at);
        std::vector<Rgb> faces, edge;
        for (const Cell& c : s.cells) {
            edge.push_back(px[{2, static_cast<int>(c.py)}]);
            if (c.movable)
                faces.push_back(
                    px[{static_cast<int>(c.px + 0.3 * c.step), static_cast<int>(c.py + 0.3 * c.step)}]);
        }
        if (!faces.empty()) {
            // The face most of them show (a tile may be sliding back or popping in just then).
            Rgb face = faces.front();
            size_t best = 0;
            for (const Rgb& f : faces) {
                const size_t alike = std::count_if(faces.begin(), faces.end(),
                                                   [&](const Rgb& g) { return distance(f, g) < 60; });
                if (alike > best) best = alike, face = f;
            }
            EXPECT_GE(best * 4, faces.size() * 3) << "movable tile faces are not drawn";
            int unlike = 0;
            for (const Rgb& e : edge) unlike += distance(e, face) > 40;
            EXPECT_GT(unlike, static_cast<int>(edge.size()) / 2) << "the tile faces look like the background";
        }

        // The touched word's clue, in its bubble.
        ASSERT_TRUE(s.pieces.count("ClueBubble"));
        ASSERT_TRUE(s.pieces.count("Clue")) << "no clue shows once a word was touched";
        const Piece& clue = s.pieces.at("Clue");
        EXPECT_FALSE(clue.text.empty()) << "no clue shows once a word was touched";
        EXPECT_TRUE(clue.box.inside(s.pieces.at("ClueBubble").box)) << "the clue runs out of its bubble";

        // Buttons from their sprites.
        for (const auto& [name, p] : s.pieces) {
            const bool button = name.find("Button") != std::string::npos || name == "GoldIndicator" ||
                                (name.rfind("Item", 0) == 0 && name.find('/') == std::string::npos) ||
                                name == "ClueBubble" || name == "WordBubble";
            if (button) {
                EXPECT_EQ(p.source, "texture") << name << " is drawn as a flat colour";
            }
        }

        // Labels read against what is behind them.
        for (const char* name : {"LevelInfo", "WordsInfo", "WordsRemain", "GoldIndicator/Balance", "Clue"}) {
            if (!s.pieces.count(name)) continue;
            const Piece& p = s.pieces.at(name);
            // An outlined label is read against its outline, which the skin picks against the label.
            if (p.outline) continue;
            const Rgb colour = hexColour(p.colour);
            std::vector<std::pair<int, int>> area;
            for (int i = 0; i <= 6; ++i)
                for (int j = 0; j <= 4; ++j)
                    area.emplace_back(static_cast<int>(p.box.x + p.box.w * i / 6.0),
                                      static_cast<int>(p.box.y + p.box.h * j / 4.0));
            std::vector<Rgb> behind;
            for (auto& [pt, c] : pixels(s.file, area))
                if (distance(c, colour) > 90) behind.push_back(c);
            ASSERT_FALSE(behind.empty()) << name;
            std::sort(behind.begin(), behind.end(), [](Rgb a, Rgb b) { return luminance(a) < luminance(b); });
            const Rgb median = behind[behind.size() / 2];
            EXPECT_GE(contrast(colour, median), 4.5) << name << " '" << p.text << "' " << p.colour;
        }

        // No two HUD pieces on top of each other, nor on the board.
        Box board{1e9, 1e9, 0, 0};
        double x1 = 0, y1 = 0;
        // The tiles, a little smaller than the cell pitch.
        for (const Cell& c : s.cells) {
            board.x = std::min(board.x, c.px - c.step * 0.45);
            board.y = std::min(board.y, c.py - c.step * 0.45);
            x1 = std::max(x1, c.px + c.step * 0.45);
            y1 = std::max(y1, c.py + c.step * 0.45);
        }
        board.w = x1 - board.x;
        board.h = y1 - board.y;
        std::vector<std::pair<std::string, Box>> hud = {{"board", board}};
        for (const auto& [name, p] : s.pieces) {
            if (name.find('/') != std::string::npos && name.rfind("MosaicButtonRoot", 0) != 0) continue;
            if (name == "Clue" || name == "WordsRemain") continue;  // inside their bubbles
            hud.emplace_back(name, p.box);
        }
        for (size_t i = 0; i < hud.size(); ++i)
            for (size_t j = i + 1; j < hud.size(); ++j)
                EXPECT_FALSE(hud[i].second.overlaps(hud[j].second))
                    << hud[i].first << " and " << hud[j].first;
    }

    // A frame of the solved board leaving for the reward sequence: the words counter and the progress
    // bar stay off the tiles still drawn and off the play screen's clue and labels. Returns whether any
    // tile was still drawn.
    bool checkHandOver(const Shot& s) {
        SCOPED_TRACE(s.file);
        std::vector<std::pair<std::string, Box>> board;
        for (const Box& t : s.tiles) board.emplace_back("a tile", t);
        for (const char* name : {"ClueBubble", "LevelInfo", "WordsInfo", "WordBubble"})
            if (s.pieces.count(name)) board.emplace_back(name, s.pieces.at(name).box);
        for (const Box& c : s.counters)
            for (const auto& [name, b] : board)
                EXPECT_FALSE(c.overlaps(b))
                    << "a counter piece is drawn over " << name << " of the leaving board";
        return !s.tiles.empty();
    }

    std::filesystem::path out_, data_;
};

TEST_P(JourneyWindowTest, SixLevelsThenARelaunchAndTwoMoreThroughTheMouse) {
    const ProgramRun first = play(6, "first");
    ASSERT_EQ(first.code, 0) << first.output;
    EXPECT_NE(first.output.find("Played 6 levels"), std::string::npos) << first.output;
    EXPECT_EQ(first.output.find("Sprite not found"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find(GetParam() ? "DeviceType = 1" : "DeviceType = 0"), std::string::npos);

    const ProgramRun again = play(2, "relaunch");
    ASSERT_EQ(again.code, 0) << again.output;
    EXPECT_NE(again.output.find("Level 7:"), std::string::npos) << again.output;
    EXPECT_NE(again.output.find("Level 8:"), std::string::npos) << again.output;
    EXPECT_EQ(again.output.find("Sprite not found"), std::string::npos) << again.output;

    auto all = readShots(first.output);
    const auto more = readShots(again.output);
    all.insert(all.end(), more.begin(), more.end());
    std::vector<Shot> boards;
    int leaving = 0;
    for (const Shot& s : all) {
        if (s.handOver())
            leaving += checkHandOver(s);
        else
            boards.push_back(s);
    }
    EXPECT_EQ(boards.size(), 8u) << first.output << again.output;
    EXPECT_GT(leaving, 0) << "no frame of a board leaving for the rewards was pictured";
    for (const Shot& s : boards) checkShot(s);
}

INSTANTIATE_TEST_SUITE_P(Shapes, JourneyWindowTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Tablet" : "Phone"); });

}  // namespace
