// The gallery and the mosaic paths in a real window under a virtual display, in phone and tablet
// shape: the play bot opens the gallery with its button, scrolls, zooms, buys a replay and chooses a
// path; the screenshots are looked at against the shipped pictures, and a relaunch on the same data
// folder finds the replay and the path choice kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sdl/WindowGameTest.h"

namespace {

using testing_support::ProgramRun;
using testing_support::run;

using Rgb = ScreenRgb;

struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    bool overlaps(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
    bool inside(const Box& o) const {
        return x >= o.x - 1 && y >= o.y - 1 && x + w <= o.x + o.w + 1 && y + h <= o.y + o.h + 1;
    }
};

struct Shown {
    Box grid;
    std::map<std::string, Box> thumbs, labels, zoom, other;
    std::map<std::string, std::string> look;  // picture, placeholder or empty
};

// The bot's last description of the gallery on screen.
Shown parseLast(const std::string& output, const std::string& after) {
    Shown s;
    const size_t at = output.rfind(after);
    if (at == std::string::npos) return s;
    std::istringstream in(output.substr(at));
    std::string line;
    while (std::getline(in, line)) {
        char kind[32], name[64], extra[32] = "";
        Box b;
        if (std::sscanf(line.c_str(), "%31s %63s at %f,%f %fx%f %31s", kind, name, &b.x, &b.y, &b.w, &b.h,
                        extra) < 6)
            continue;
        const std::string k = kind;
        if (k == "Grid") s.grid = b;
        if (k == "Thumbnail") {
            s.thumbs[name] = b;
            s.look[name] = extra;
        }
        if (k == "Label") s.labels[name] = b;
        if (k == "Zoom") s.zoom[name] = b;
        if (k == "Description" || k == "Item") s.other[k] = b;
    }
    return s;
}

class GalleryWindowTest : public WindowGameTest {
  protected:
    static Prefs galleryPlayer(int32_t finished) {
        Prefs p = player();
        p.mImg = p.mMax = finished + 1;
        p.mpIdx[2] = 3;
        return p;
    }
    static std::string picture(int32_t number) {
        char name[64];
        std::snprintf(name, sizeof name, "/Mosaics/%04d.jpg", number);
        return std::string(VANTORIL_BUILD_ASSETS) + name;
    }
    // Points inside a shown thumbnail match the same points of its picture.
    void expectShowsPicture(const std::string& shot, const Box& b, int32_t number) {
        std::vector<std::pair<float, float>> screen, pic;
        for (float fx : {0.3f, 0.5f, 0.7f})
            for (float fy : {0.3f, 0.5f}) {
                screen.push_back({b.x + fx * b.w, b.y + fy * b.h});
                pic.push_back({fx * 1024, fy * 1024});
            }
        const auto a = pixelsOf(shot, screen);
        const auto want = pixelsOf(picture(number), pic);
        ASSERT_EQ(a.size(), want.size());
        int off = 0;
        for (size_t i = 0; i < a.size(); ++i) off += a[i].distance(want[i]) > 56;
        EXPECT_LE(off, 1) << "picture " << number << " at " << b.x << "," << b.y;
    }
    Prefs savedPrefs() { return prefsIn(data_); }
};

TEST_P(GalleryWindowTest, TheTopOfTheGridShowsThePicturesAndASectionLabel) {
    store(galleryPlayer(3), 200);
    const std::string shot = (dir_ / (std::string("gallery-") + GetParam().name + ".png")).string();
    const ProgramRun r = game("--visit gallery --hold gallery --screenshot '" + shot + "' --after 1");
    if (std::filesystem::exists(shot)) keep(shot);
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_NE(r.output.find("Screenshot written"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Gallery scrolled to"), std::string::npos) << r.output;
    const Shown s = parseLast(r.output, "Gallery back at the top");
    ASSERT_TRUE(s.thumbs.count("0001")) << r.output;
    ASSERT_TRUE(s.labels.count("Foods")) << r.output;
    for (const char* name : {"0001", "0002", "0003"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(s.thumbs.count(name));
        EXPECT_EQ(s.look.at(name), "picture");
        expectShowsPicture(shot, s.thumbs.at(name), std::atoi(name));
    }
    // Two columns side by side, inside the grid, the label clear of every thumbnail.
    EXPECT_NEAR(s.thumbs.at("0001").y, s.thumbs.at("0002").y, 1);
    EXPECT_LT(s.thumbs.at("0001").x + s.thumbs.at("0001").w, s.thumbs.at("0002").x);
    const Box label = s.labels.at("Foods");
    EXPECT_TRUE(label.inside(s.grid)) << r.output;
    for (const auto& [name, b] : s.thumbs) {
        EXPECT_FALSE(label.overlaps(b)) << name;
        EXPECT_TRUE(b.x >= s.grid.x - 1 && b.x + b.w <= s.grid.x + s.grid.w + 1) << name;
    }
    // The label reads light on the dark grid.
    const Box& l = label;
    const auto px = pixelsOf(shot, {{l.x + l.w + 20, l.y + l.h / 2}});
    ASSERT_EQ(px.size(), 1u);
    EXPECT_LT(px[0].r + px[0].g + px[0].b, 3 * 90) << "the grid behind the label is not dark";
}

TEST_P(GalleryWindowTest, AReplayIsBoughtFromTheZoomAndAPathChosenAndBothSurviveARelaunch) {
    Prefs p = galleryPlayer(11);
    // An old replay exists: the bot meets the replace dialog and answers yes.
    p.rpImg = 5;
    p.rpSze = 4;
    p.rpBrd = std::string(32, '0');
    p.rpPce = GameModel::jigsawCutPuzzle(4);
    p.rpLck = std::string(16, '0');
    p.nItems[5] = 2;
    store(p, 200, 40);
    const std::string zoomShot = (dir_ / (std::string("gallery-zoom-") + GetParam().name + ".png")).string();
    {
        const ProgramRun r = game("--visit gallery --hold zoom --screenshot '" + zoomShot + "' --after 1");
        if (std::filesystem::exists(zoomShot)) keep(zoomShot);
        ASSERT_EQ(r.code, 0) << r.output;
        const Shown s = parseLast(r.output, "Gallery zoomed on 0001 with the replay item");
        ASSERT_TRUE(s.zoom.count("0001")) << r.output;
        const Box z = s.zoom.at("0001");
        expectShowsPicture(zoomShot, z, 1);
        // The zoomed picture inside the window, its description and the replay item below it, apart.
        EXPECT_GT(z.w, GetParam().width * 0.5f);
        EXPECT_GE(z.x, 0);
        EXPECT_LE(z.x + z.w, GetParam().width);
        ASSERT_TRUE(s.other.count("Description")) << r.output;
        ASSERT_TRUE(s.other.count("Item")) << r.output;
        const Box d = s.other.at("Description"), item = s.other.at("Item");
        EXPECT_FALSE(d.overlaps(z)) << r.output;
        EXPECT_FALSE(item.overlaps(z)) << r.output;
        EXPECT_FALSE(item.overlaps(d)) << r.output;
        EXPECT_LE(item.y + item.h, GetParam().height) << r.output;
        // The description reads light on the dimmed grid: dark behind it.
        // The dimmed grid just below the description, beside the replay item.
        const auto px =
            pixelsOf(zoomShot, {{d.x + d.w * 0.5f, d.y + d.h + 6}, {d.x + d.w * 0.75f, d.y + d.h + 6}});
        for (const Rgb& c : px) EXPECT_LT(c.r + c.g + c.b, 3 * 80) << c.r << "," << c.g << "," << c.b;
    }
    {
        const ProgramRun r = game("--visit gallery");
        ASSERT_EQ(r.code, 0) << r.output;
        EXPECT_NE(r.output.find("Replace dialog answered yes"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("Replay bought: picture 1 at 4 x 4, on show"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("Mosaic path 2 chosen, side 8"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("Gallery visit done"), std::string::npos) << r.output;
    }
    const Prefs saved = savedPrefs();
    EXPECT_EQ(saved.rpImg, 1);
    EXPECT_EQ(saved.rpSze, 4);
    EXPECT_EQ(saved.rpBrd, std::string(32, '0'));
    EXPECT_EQ(saved.mShow, 1);
    EXPECT_EQ(saved.nMP, 2);
    EXPECT_EQ(saved.mpSze, 8);
    EXPECT_EQ(saved.nItems[5], 1);
    // The returning player finds the chosen path on its banner.
    const std::string pathShot = (dir_ / (std::string("paths-") + GetParam().name + ".png")).string();
    const ProgramRun r = game("--visit gallery --hold paths --screenshot '" + pathShot + "' --after 1");
    if (std::filesystem::exists(pathShot)) keep(pathShot);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("Mosaic path 2 chosen, side 9"), std::string::npos) << r.output;
    std::map<std::string, Box> banners;
    for (size_t at = r.output.find("Banner "); at != std::string::npos;
         at = r.output.find("Banner ", at + 1)) {
        char name[16];
        Box b;
        if (std::sscanf(r.output.c_str() + at, "Banner %15s at %f,%f %fx%f", name, &b.x, &b.y, &b.w, &b.h) ==
            5)
            banners[name] = b;
    }
    ASSERT_TRUE(banners.count("02")) << r.output;
    ASSERT_TRUE(banners.count("-1")) << r.output;
    // The chosen banner in the skin's "stfg" colours, the others grey; banners apart.
    auto sample = [&](const Box& b) { return pixelsOf(pathShot, {{b.x + b.w * 0.45f, b.y + b.h * 0.12f}}); };
    const auto chosen = sample(banners.at("02"));
    const auto main = sample(banners.at("-1"));
    ASSERT_EQ(chosen.size(), 1u);
    ASSERT_EQ(main.size(), 1u);
    EXPECT_FALSE(chosen[0].grey(24)) << chosen[0].r << "," << chosen[0].g << "," << chosen[0].b;
    EXPECT_TRUE(main[0].grey(12)) << main[0].r << "," << main[0].g << "," << main[0].b;
    EXPECT_FALSE(banners.at("-1").overlaps(banners.at("00")));
}

INSTANTIATE_TEST_SUITE_P(Shapes, GalleryWindowTest,
                         ::testing::Values(WindowShape{"phone", 384, 832}, WindowShape{"tablet", 600, 800}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
