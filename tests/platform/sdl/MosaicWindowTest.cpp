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
#include "platform/sdl/WindowGameTest.h"

namespace {

using testing_support::ProgramRun;
using testing_support::run;

using Rgb = ScreenRgb;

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

class MosaicWindowTest : public WindowGameTest {
  protected:
    // Picture 9 as a 4 x 4 mosaic: right pieces in the top rows, 32 and 22 swapped, an empty bottom row
    // and three pieces in the tray; a finished 10 x 10 of picture 120 as the replay.
    static Prefs mosaicPlayer(int32_t show) {
        Prefs p = player();
        p.mImg = p.mMax = 9;
        p.mbrd = std::string("11210041") +  // row 1: 11, 21, empty, 41
                 "12322200" +               // row 2: 12, then 32 and 22 on each other's cells
                 "13233300" +               // row 3
                 "00000000";                // row 4 empty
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

  public:
    // Colours of pixels of a picture file, in the order asked.
    std::vector<Rgb> pixelsOf(const std::string& file, const std::vector<Point>& points) {
        std::vector<std::pair<float, float>> at;
        for (const Point& p : points) at.emplace_back(p.x, p.y);
        return WindowGameTest::pixelsOf(file, at);
    }
    static std::string picture(int32_t number) {
        char name[64];
        std::snprintf(name, sizeof name, "/Assets/Mosaics/%04d.jpg", number);
        return std::string(VANTORIL_BUILD_ASSETS).substr(0, std::string(VANTORIL_BUILD_ASSETS).size() - 7) +
               name;
    }
};

// The picture point (pixels from its top-left) under a point of cell (x, y), given as a share of the
// cell from its centre (right and down positive).
Point picturePoint(int side, int x, int y, float dx, float dy) {
    const float cell = 1024.0f / static_cast<float>(side);
    return {(static_cast<float>(x) - 0.5f + dx) * cell, (static_cast<float>(y) - 0.5f + dy) * cell};
}

Point screenPoint(Point centre, float cell, float dx, float dy) {
    return {centre.x + dx * cell, centre.y + dy * cell};
}

// One look: a point on the screen and the picture point it must show.
struct Probe {
    std::string what;
    Point screen, picture;
};

// The edge form (0 straight, 1 tab, 2 socket) of cell (x, y) towards a side (0 left, 1 top, 2 right,
// 3 bottom), as the outline string holds it.
int edgeForm(const std::string& pce, int side, int x, int y, int towards) {
    const size_t at = mosaic::cellIndex(side, x, y);
    const int v = GameModel::doubleHexToNum(pce[at], pce[at + 1]);
    return (v >> (6 - 2 * towards)) & 3;
}

class MosaicPixels {
  public:
    explicit MosaicPixels(MosaicWindowTest* t) : t_(t) {}
    void add(Probe p) { probes_.push_back(std::move(p)); }
    size_t size() const { return probes_.size(); }
    // Every probe's screen colour within `tolerance` of the picture's there, but for at most `misses`
    // (a point on a sharp edge of the picture may land a pixel off it).
    void check(const std::string& shot, int picture, int tolerance, size_t misses = 0) {
        std::vector<Point> screen, pic;
        for (const Probe& p : probes_) {
            screen.push_back(p.screen);
            pic.push_back(p.picture);
        }
        const auto a = t_->pixelsOf(shot, screen);
        const auto b = t_->pixelsOf(MosaicWindowTest::picture(picture), pic);
        ASSERT_EQ(a.size(), probes_.size());
        ASSERT_EQ(b.size(), probes_.size());
        std::string off;
        size_t count = 0;
        for (size_t i = 0; i < probes_.size(); ++i) {
            if (a[i].distance(b[i]) <= tolerance) continue;
            ++count;
            char line[160];
            std::snprintf(line, sizeof line, "%s at %.0f,%.0f: screen #%02x%02x%02x, picture #%02x%02x%02x\n",
                          probes_[i].what.c_str(), probes_[i].screen.x, probes_[i].screen.y, a[i].r, a[i].g,
                          a[i].b, b[i].r, b[i].g, b[i].b);
            off += line;
        }
        EXPECT_LE(count, misses) << off;
    }

  private:
    MosaicWindowTest* t_;
    std::vector<Probe> probes_;
};

// Colours near the picture's own, allowing for the scaling and smoothing between them.
constexpr int kTolerance = 48;

TEST_P(MosaicWindowTest, TheBoardShowsThePictureCutIntoJigsawPiecesWithATrayBelow) {
    const Prefs stored = mosaicPlayer(0);
    store(stored, 200);
    const std::string shot = (dir_ / (std::string("mosaic-") + GetParam().name + ".png")).string();
    const ProgramRun r = game("--visit mosaic --hold mosaic --screenshot '" + shot + "' --after 1");
    if (std::filesystem::exists(shot)) keep(shot);
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_NE(r.output.find("Screenshot written"), std::string::npos) << r.output;
    // It swapped to the replay and back on the way.
    EXPECT_NE(r.output.find("Mosaic on screen: picture 120, 10 x 10, 100 on the board"), std::string::npos)
        << r.output;
    const ShownBoard b = parseLast(r.output);
    ASSERT_EQ(b.side, 4) << r.output;
    ASSERT_EQ(b.board.size(), 9u) << r.output;
    ASSERT_EQ(b.tray.size(), 3u) << r.output;
    const bool shortScreen = GetParam().height * 100 / GetParam().width < 134;
    EXPECT_EQ(b.title, shortScreen ? "Mos 9" : "Mosaic 9");

    MosaicPixels look(this);
    // Inside every piece: its own part of the picture, also for the two on wrong cells.
    const std::map<std::string, std::pair<int, int>> cells{{"11", {1, 1}}, {"21", {2, 1}}, {"41", {4, 1}},
                                                           {"12", {1, 2}}, {"32", {2, 2}}, {"22", {3, 2}},
                                                           {"13", {1, 3}}, {"23", {2, 3}}, {"33", {3, 3}}};
    for (const auto& [name, cell] : cells) {
        const int hx = GameModel::hexToNum(name[0]), hy = GameModel::hexToNum(name[1]);
        ASSERT_TRUE(b.board.count(name)) << name;
        for (auto [dx, dy] :
             {std::pair{0.0f, 0.0f}, {-0.3f, -0.3f}, {0.3f, 0.3f}, {0.3f, -0.3f}, {-0.3f, 0.3f}})
            look.add({"piece " + name, screenPoint(b.board.at(name), b.boardCell, dx, dy),
                      picturePoint(4, hx, hy, dx, dy)});
    }
    // Right neighbours meet without a gap: across their shared edges the picture runs on.
    for (const auto& [left, right] : {std::pair{"11", "21"}, {"12", "13"}, {"13", "23"}, {"23", "33"}}) {
        const auto [x, y] = cells.at(left);
        const auto [rx, ry] = cells.at(right);
        const float dx = rx > x ? 0.5f : 0.0f, dy = ry > y ? 0.5f : 0.0f;
        for (float along : {-0.35f, 0.35f})
            look.add({std::string("edge ") + left + "|" + right,
                      screenPoint(b.board.at(left), b.boardCell, dx != 0 ? dx : along, dy != 0 ? dy : along),
                      picturePoint(4, x, y, dx != 0 ? dx : along, dy != 0 ? dy : along)});
    }
    // A tab reaches into the empty cell next to it with the picture carried on.
    int tabs = 0;
    const std::pair<const char*, int> towardsEmpty[] = {{"21", 2}, {"41", 0}, {"41", 3}, {"13", 3},
                                                        {"23", 3}, {"33", 3}, {"33", 2}};
    for (const auto& [name, side] : towardsEmpty) {
        const auto [x, y] = cells.at(name);
        if (edgeForm(stored.mpce, 4, x, y, side) != 1) continue;
        ++tabs;
        const float reach = 0.5f + 0.12f;
        const float dx = side == 0   ? -reach
                         : side == 2 ? reach
                                     : 0,
                    dy = side == 1   ? -reach
                         : side == 3 ? reach
                                     : 0;
        look.add({std::string("tab of ") + name, screenPoint(b.board.at(name), b.boardCell, dx, dy),
                  picturePoint(4, x, y, dx, dy)});
    }
    EXPECT_GT(tabs, 0);
    // Tray pieces are small and show their own part of the picture.
    EXPECT_LT(b.trayCell * 2, b.boardCell);
    for (const char* name : {"31", "42", "43"}) {
        ASSERT_TRUE(b.tray.count(name)) << name;
        look.add({std::string("tray ") + name, b.tray.at(name),
                  picturePoint(4, GameModel::hexToNum(name[0]), GameModel::hexToNum(name[1]), 0, 0)});
    }
    look.check(shot, 9, kTolerance);

    // Outside a tray piece's cut its window shows the tray's background, as far off its pieces does.
    const float unit = b.trayCell / (MosaicController::kTrayScale * MosaicController::kBoardWidth /
                                     MosaicController::kPieceWindow);
    const Point corner = screenPoint(b.tray.at("31"), b.trayCell, -0.75f, -0.75f);
    const Point far{b.tray.at("43").x + 2.2f * unit, b.tray.at("43").y};
    const auto bg = pixelsOf(shot, {corner, far});
    ASSERT_EQ(bg.size(), 2u);
    EXPECT_LE(bg[0].distance(bg[1]), 20);

    // A returning player finds the same board.
    const ProgramRun again = game("--visit mosaic --hold mosaic --screenshot '" + shot + "' --after 1");
    ASSERT_EQ(again.code, 0) << again.output;
    const ShownBoard b2 = parseLast(again.output);
    EXPECT_EQ(b2.board.size(), 9u);
    EXPECT_EQ(b2.tray.size(), 3u);
}

TEST_P(MosaicWindowTest, AFinishedTenByTenShowsTheWholePicture) {
    store(mosaicPlayer(1), 200);
    const std::string shot = (dir_ / (std::string("finished-") + GetParam().name + ".png")).string();
    const ProgramRun r = game("--visit mosaic --hold mosaic --screenshot '" + shot + "' --after 1");
    if (std::filesystem::exists(shot)) keep(shot);
    ASSERT_EQ(r.code, 0) << r.output;
    const ShownBoard b = parseLast(r.output);
    ASSERT_EQ(b.side, 10) << r.output;
    ASSERT_EQ(b.board.size(), 100u) << r.output;
    EXPECT_TRUE(b.tray.empty());
    MosaicPixels look(this);
    for (const auto& [name, centre] : b.board) {
        const int x = GameModel::hexToNum(name[0]), y = GameModel::hexToNum(name[1]);
        look.add({"piece " + name, centre, picturePoint(10, x, y, 0, 0)});
        // Where four pieces meet, the picture runs on without a gap.
        if (x < 10 && y < 10)
            look.add({"corner of " + name, screenPoint(centre, b.boardCell, 0.5f, 0.5f),
                      picturePoint(10, x, y, 0.5f, 0.5f)});
    }
    look.check(shot, 120, kTolerance, look.size() / 50);
}

INSTANTIATE_TEST_SUITE_P(Shapes, MosaicWindowTest,
                         ::testing::Values(WindowShape{"phone", 384, 832}, WindowShape{"tablet", 600, 800}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
