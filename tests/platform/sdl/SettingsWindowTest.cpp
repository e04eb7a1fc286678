// The settings panes and the avatar grid in a real window under a virtual display, in phone and tablet
// shape: every ON/off label drawn beside its name, banners kept inside their scroll views.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sdl/ProgramRun.h"

namespace {

using testing_support::haveXvfb;
using testing_support::ProgramRun;
using testing_support::run;

struct Box {
    int x = 0, y = 0, w = 0, h = 0;  // pixels from the top-left corner
    int right() const { return x + w; }
    int bottom() const { return y + h; }
};

Box parseBox(const std::string& s) {
    Box b;
    std::sscanf(s.c_str(), "%d,%d,%d,%d", &b.x, &b.y, &b.w, &b.h);
    return b;
}

struct Layout {
    Box viewport;
    std::vector<std::pair<Box, Box>> labels;  // name, ON/off label
    std::vector<Box> banners;
};

// "Settings layout: viewport@x,y,w,h label:Row@name/label banner:Id@box ..."
Layout parseLayout(const std::string& output) {
    Layout l;
    const size_t at = output.find("Settings layout:");
    if (at == std::string::npos) return l;
    std::istringstream in(output.substr(at + 16, output.find('\n', at) - at - 16));
    bool first = true;
    for (std::string item; in >> item;) {
        const size_t sign = item.find('@');
        if (sign == std::string::npos) continue;
        const std::string what = item.substr(0, sign), where = item.substr(sign + 1);
        if (what == "viewport") {
            if (first) l.viewport = parseBox(where);
            first = false;
        } else if (what.rfind("label:", 0) == 0) {
            const size_t slash = where.find('/');
            l.labels.emplace_back(parseBox(where.substr(0, slash)), parseBox(where.substr(slash + 1)));
        } else if (what.rfind("banner:", 0) == 0) {
            l.banners.push_back(parseBox(where));
        }
    }
    return l;
}

struct Shot {
    const char* pane;
    bool tablet;
    size_t minLabels, minBanners;
};

class SettingsWindowTest : public ::testing::TestWithParam<Shot> {
  protected:
    void SetUp() override {
        if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
        dir_ = std::filesystem::temp_directory_path() /
               ("vantoril-settingswindow-" + std::to_string(getpid()) + "-" + GetParam().pane +
                (GetParam().tablet ? "-tablet" : "-phone"));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string game() const {
        return "'" + std::string(VANTORIL_BINARY) + "' --data '" + (dir_ / "data").string() + "'";
    }
    std::filesystem::path dir_;
};

// Colours of points of a screenshot, in the order asked.
std::vector<std::array<int, 3>> pixels(const std::string& shot,
                                       const std::vector<std::pair<int, int>>& points) {
    return testing_support::screenshotPixels(VANTORIL_BINARY, shot, points);
}

TEST_P(SettingsWindowTest, PaneIsDrawnWithItsLabelsBesideTheirNamesAndBannersInsideTheScrollView) {
    const Shot& s = GetParam();
    // A returning player: one level played, so the main screen with its settings button comes up.
    const ProgramRun setup = run(game() + " --headless --play 1");
    ASSERT_EQ(setup.code, 0) << setup.output;

    // The shot is taken once the bot has the pane open and ends its run.
    const std::string shot = (dir_ / "pane.png").string();
    const ProgramRun r = run("env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy xvfb-run -a " + game() +
                             (s.tablet ? " --tablet --window 600x800" : " --window 384x832") +
                             " --play 0 --open-pane " + s.pane + " --screenshot '" + shot + "' --after 2");
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_NE(r.output.find(std::string("the ") + s.pane + " pane is open"), std::string::npos) << r.output;
    const Layout l = parseLayout(r.output);
    ASSERT_GT(l.viewport.w, 100) << r.output;
    EXPECT_GE(l.labels.size(), s.minLabels) << r.output;
    EXPECT_GE(l.banners.size(), s.minBanners) << r.output;

    std::vector<std::pair<int, int>> points;
    std::vector<size_t> probed;
    for (size_t i = 0; i < l.labels.size(); ++i) {
        const auto& [name, label] = l.labels[i];
        // Beside: the same row, the name to the left, neither running into the other or off the pane.
        EXPECT_LT(std::abs((name.y + name.h / 2) - (label.y + label.h / 2)), 4) << "label " << i;
        EXPECT_LE(name.right(), label.x) << "label " << i;
        EXPECT_GE(name.x, l.viewport.x);
        EXPECT_LE(label.right(), l.viewport.right());
        if (label.y < l.viewport.y || label.bottom() > l.viewport.bottom()) continue;
        // The label's text is drawn: some of a row of points through it is light.
        probed.push_back(i);
        for (int k = 0; k < 24; ++k) points.push_back({label.x + label.w * k / 24, label.y + label.h / 2});
    }
    for (const Box& b : l.banners) {
        EXPECT_GE(b.x, l.viewport.x);
        EXPECT_LE(b.right(), l.viewport.right());
    }
    const auto colours = pixels(shot, points);
    ASSERT_EQ(colours.size(), points.size());
    for (size_t n = 0; n < probed.size(); ++n) {
        bool light = false;
        for (int k = 0; k < 24; ++k) {
            const auto& c = colours[n * 24 + k];
            // Light in any hue: white ON, grey off, the gold of the clue region.
            light = light || c[0] + c[1] + c[2] > 3 * 110;
        }
        EXPECT_TRUE(light) << "no text drawn for label " << probed[n];
    }
    // Below the list's window the pane shows no banner, however far the list runs on.
    std::vector<std::pair<int, int>> below;
    for (const Box& b : l.banners)
        if (b.bottom() > l.viewport.bottom() + 4 && b.y < l.viewport.bottom())
            below.push_back({b.x + b.w / 2, l.viewport.bottom() + 2});
    const auto under = pixels(shot, below);
    for (const auto& c : under)
        EXPECT_LT(c[0] + c[1] + c[2], 200) << "a banner is drawn outside its scroll view";
}

INSTANTIATE_TEST_SUITE_P(Panes, SettingsWindowTest,
                         ::testing::Values(Shot{"settings", false, 2, 0}, Shot{"settings", true, 2, 0},
                                           Shot{"gameset", false, 9, 0}, Shot{"gameset", true, 4, 0},
                                           Shot{"appearance", false, 4, 16}, Shot{"appearance", true, 0, 16},
                                           Shot{"privacy", false, 0, 0}, Shot{"privacy", true, 0, 0},
                                           Shot{"avatar", false, 0, 88}, Shot{"avatar", true, 0, 88}),
                         [](const ::testing::TestParamInfo<Shot>& i) {
                             return std::string(i.param.pane) + (i.param.tablet ? "Tablet" : "Phone");
                         });

}  // namespace
