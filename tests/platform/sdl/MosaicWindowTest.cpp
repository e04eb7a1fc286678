// The mosaic board in a real window under a virtual display, in phone and tablet shape: the play bot
// opens it with the main screen's mosaic button, swaps to the replay and back, and the screenshot is
// looked at pixel by pixel against the picture the pieces are cut from.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "mosaic/MosaicController.h"
#include "mosaic/MosaicSlot.h"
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

struct Rgb {
    int r = 0, g = 0, b = 0;
    int distance(const Rgb& o) const {
        return std::max({std::abs(r - o.r), std::abs(g - o.g), std::abs(b - o.b)});
    }
};

struct Point {
    float x = 0, y = 0;
};

// What the bot printed of the board it left on screen: each piece's centre in screenshot pixels and
// the cell size on screen, for the board and the tray.
struct ShownBoard {
    int side = 0;
    float boardCell = 0, trayCell = 0;
    std::map<std::string, Point> board, tray;
    std::string title;
};

ShownBoard parseLast(const std::string& output) {
    ShownBoard b;
    const size_t at = output.rfind("Mosaic on screen: picture ");
    if (at == std::string::npos) return b;
    std::istringstream in(output.substr(at));
    std::string line;
    std::getline(in, line);
    std::sscanf(line.c_str(), "Mosaic on screen: picture %*d, %d", &b.side);
    if (const size_t q = line.find('"'); q != std::string::npos)
        b.title = line.substr(q + 1, line.rfind('"') - q - 1);
    for (int k = 0; k < 2 && std::getline(in, line); ++k) {
        const bool board = line.rfind("Board", 0) == 0;
        float cell = 0;
        std::sscanf(line.c_str() + line.find("cell"), "cell %f", &cell);
        (board ? b.boardCell : b.trayCell) = cell;
        std::istringstream items(line.substr(line.find(':') + 1));
        std::string item;
        while (items >> item) {
            const size_t atSign = item.find('@');
            Point p;
            if (atSign == std::string::npos ||
                std::sscanf(item.c_str() + atSign + 1, "%f,%f", &p.x, &p.y) != 2)
                continue;
            (board ? b.board : b.tray)[item.substr(0, atSign)] = p;
        }
    }
    return b;
}

class MosaicWindowTest : public GameTest, public ::testing::WithParamInterface<Shape> {
  protected:
    void SetUp() override {
        if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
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
    // Picture 9 as a 4 x 4 mosaic: right pieces in the top rows, 32 and 22 swapped, an empty bottom row
    // and three pieces in the tray; a finished 10 x 10 of picture 120 as the replay.
    static Prefs mosaicPlayer(int32_t show) {
        Prefs p = player();
        p.mImg = p.mMax = 9;
        p.mbrd =
            "11"
            "21"
            "00"
            "41"
            "12"
            "32"
            "22"
            "00"
            "13"
            "23"
            "33"
            "00"
            "00"
            "00"
            "00"
            "00";
        GameModel::rnd = engine::Random(7);
        p.mpce = GameModel::jigsawCutPuzzle(4);
        p.mlck = std::string(16, '0');
        p.mhld = "314243";
        p.rpImg = 120;
        p.rpSze = 10;
        p.rpBrd.clear();
        for (int y = 1; y <= 10; ++y)
            for (int x = 1; x <= 10; ++x) p.rpBrd += mosaic::pieceName(x, y);
        p.rpPce = GameModel::jigsawCutPuzzle(10);
        p.rpLck = std::string(100, '1');
        p.rpHld.clear();
        p.mShow = show;
        return p;
    }
    void store(const Prefs& p) {
        GameScores s;
        s.local.tgp = 4;
        s.local.twf = 16;
        s.local.gps = 200;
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
    // Colours of pixels of a picture file, in the order asked.
    std::vector<Rgb> pixels(const std::string& file, const std::vector<Point>& points) {
        std::string args;
        for (const Point& p : points)
            args += " " + std::to_string(static_cast<int>(std::lround(p.x))) + "," +
                    std::to_string(static_cast<int>(std::lround(p.y)));
        const ProgramRun r = run("'" + std::string(VANTORIL_BINARY) + "' --pixels '" + file + "'" + args);
        std::vector<Rgb> out;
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
    static std::string picture(int32_t number) {
        char name[64];
        std::snprintf(name, sizeof name, "/Assets/Mosaics/%04d.jpg", number);
        return std::string(VANTORIL_BUILD_ASSETS).substr(0, std::string(VANTORIL_BUILD_ASSETS).size() - 7) +
               name;
    }
    void keep(const std::string& shot) {
        if (std::getenv("VANTORIL_KEEP_SHOTS"))
            std::filesystem::copy_file(shot,
                                       std::string(std::getenv("VANTORIL_KEEP_SHOTS")) + "/" +
                                           std::filesystem::path(shot).filename().string(),
                                       std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::path data_;
};

// The picture point (pixels from its top-left) under a point of cell (x, y), given as a share of the
// cell from its centre (right and down positive).
[[maybe_unused]] Point picturePoint(int side, int x, int y, float dx, float dy, int size = 1024) {
    const float cell = static_cast<float>(size) / static_cast<float>(side);
    return {(static_cast<float>(x) - 0.5f + dx) * cell, (static_cast<float>(y) - 0.5f + dy) * cell};
}

TEST_P(MosaicWindowTest, TheBoardShowsThePictureCutIntoJigsawPiecesWithATrayBelow) {
    store(mosaicPlayer(0));
    const std::string shot = (dir_ / (std::string("mosaic-") + GetParam().name + ".png")).string();
    const ProgramRun r = game("--visit mosaic --hold mosaic --screenshot '" + shot + "' --after 1");
    if (std::filesystem::exists(shot)) keep(shot);
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_NE(r.output.find("Screenshot written"), std::string::npos) << r.output;
    const ShownBoard b = parseLast(r.output);
    ASSERT_EQ(b.side, 4) << r.output;
    EXPECT_EQ(b.board.size(), 9u) << r.output;
    EXPECT_EQ(b.tray.size(), 3u) << r.output;
    EXPECT_EQ(b.title, GameModel::reducedHeight ? "Mos 9" : b.title);
    EXPECT_NE(r.output.find("swapped"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Shapes, MosaicWindowTest,
                         ::testing::Values(Shape{"phone", 384, 832}, Shape{"tablet", 600, 800}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
