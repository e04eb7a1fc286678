// Tests of the game's program in a real window under a virtual display, in phone and tablet shape, on
// prepared player records in a data folder of their own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdl/ProgramRun.h"
#include "storage/Prefs.h"
#include "storage/Scores.h"
#include "support/GameTestFixture.h"

// A pixel's colour as `vantoril --pixels` reads it from a picture file.
struct ScreenRgb {
    int r = 0, g = 0, b = 0;
    int distance(const ScreenRgb& o) const {
        return std::max({std::abs(r - o.r), std::abs(g - o.g), std::abs(b - o.b)});
    }
    bool grey(int tolerance) const { return std::max({r, g, b}) - std::min({r, g, b}) <= tolerance; }
};

struct WindowShape {
    const char* name;
    int width, height;
};

class WindowGameTest : public GameTest, public ::testing::WithParamInterface<WindowShape> {
  protected:
    void SetUp() override {
        if (!testing_support::haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
        GameTest::SetUp();
        data_ = dir_ / "data";
        std::filesystem::create_directories(data_);
    }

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
    // The player record and a score record of `games` levels (four unless told) holding `gold`, in the
    // data folder.
    void store(const Prefs& p, int32_t gold, int32_t games = 4) {
        GameScores s;
        s.local.tgp = games;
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
    // The program in a window of the test's shape on the data folder.
    testing_support::ProgramRun game(const std::string& args) {
        const WindowShape& s = GetParam();
        return testing_support::run("env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy xvfb-run -a '" +
                                    std::string(VANTORIL_BINARY) + "' --window " + std::to_string(s.width) +
                                    "x" + std::to_string(s.height) + " --data '" + data_.string() + "' " +
                                    args);
    }
    // The colours of the pixels (from the top-left corner) of a picture file, in the order asked.
    static std::vector<ScreenRgb> pixelsOf(const std::string& file,
                                           const std::vector<std::pair<float, float>>& points) {
        std::string args;
        for (const auto& [x, y] : points)
            args += " " + std::to_string(static_cast<int>(std::lround(x))) + "," +
                    std::to_string(static_cast<int>(std::lround(y)));
        const auto r =
            testing_support::run("'" + std::string(VANTORIL_BINARY) + "' --pixels '" + file + "'" + args);
        std::vector<ScreenRgb> out;
        std::istringstream in(r.output);
        std::string line;
        while (std::getline(in, line)) {
            const size_t hash = line.find('#');
            if (hash == std::string::npos) continue;
            unsigned v = 0;
            std::sscanf(line.c_str() + hash + 1, "%6x", &v);
            out.push_back(
                {static_cast<int>(v >> 16), static_cast<int>((v >> 8) & 255), static_cast<int>(v & 255)});
        }
        EXPECT_EQ(out.size(), points.size()) << r.output;
        return out;
    }
    // With VANTORIL_KEEP_SHOTS set, a copy of the screenshot goes to that folder.
    static void keep(const std::string& shot) {
        if (const char* folder = std::getenv("VANTORIL_KEEP_SHOTS"))
            std::filesystem::copy_file(
                shot, std::string(folder) + "/" + std::filesystem::path(shot).filename().string(),
                std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::path data_;
};
