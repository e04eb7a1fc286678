// The windowed program: a screenshot under a virtual display shows the scene where it belongs, and
// without a display the program says so.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "platform/sdl/ProgramRun.h"

namespace {

using testing_support::haveXvfb;
using testing_support::ProgramRun;
using testing_support::run;

std::string binary() {
    return std::string("'") + VANTORIL_BINARY + "'";
}

struct Rgb {
    int r, g, b;
};

Rgb hex(const std::string& s) {
    return {std::stoi(s.substr(1, 2), nullptr, 16), std::stoi(s.substr(3, 2), nullptr, 16),
            std::stoi(s.substr(5, 2), nullptr, 16)};
}

TEST(WindowRunTest, WithoutADisplayTheProgramPointsToHeadless) {
    const ProgramRun r =
        run("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + binary() + " --seconds 1");
    EXPECT_EQ(r.code, 3) << r.output;
    EXPECT_NE(r.output.find("No display available"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
}

TEST(WindowRunTest, BadWindowOptionsAreRefused) {
    for (const char* args : {"--window 300", "--window 10x10", "--after soon", "--bench-frames 0",
                             "--screenshot", "--pixels shot.png 1x2"}) {
        const ProgramRun r = run(binary() + " " + args);
        EXPECT_EQ(r.code, 2) << args << "\n" << r.output;
    }
}

// The fixture scene, in a 384 x 832 window (half a pixel per canvas unit, 50 pixels per world unit),
// with the points to look at from the top-left corner and the colour each must have.
TEST(WindowRunTest, AScreenshotShowsTheSceneWhereItsLayoutPutsIt) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string shot = ::testing::TempDir() + "vantoril-window-" + std::to_string(getpid()) + ".png";
    const std::string fixtures = VANTORIL_TEST_FIXTURES;
    const ProgramRun r =
        run("env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy xvfb-run -a " + binary() + " --scene-dir '" +
            fixtures + "/scenes' --resources '" + fixtures +
            "/resources' --scene WindowColours --window 384x832 --after 0.3 --screenshot '" + shot + "'");
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_NE(r.output.find("Screenshot written"), std::string::npos) << r.output;

    const std::string background = "#1a1a4d";
    const std::map<std::string, std::string> expected = {
        {"70,82", "#ff0000"},     // image
        {"200,82", "#00ff00"},    // inside its mask
        {"135,82", background},   // clipped off by the mask on the left
        {"275,82", background},   // and on the right
        {"320,82", "#8c8ca6"},    // white at half alpha through a pane group
        {"70,257", "#0000ff"},    // the filled half of a horizontal fill
        {"170,257", background},  // and the empty half
        {"275,307", "#ff00ff"},   // a quarter pie from the bottom, clockwise: the lower-left quarter
        {"325,257", background},  //
        {"325,307", background},  //
        {"275,257", background},  //
        {"70,432", "#ff00ff"},    // atlas sprite "TR": the top-right quarter of the picture
        {"200,432", "#00ffff"},   // atlas sprite "BL": the bottom-left quarter
        {"120,582", "#ffffff"},   // a label of full-block glyphs
        {"192,716", "#ffff00"},   // a world sprite through the camera
        {"342,716", "#00ff00"},   // a particle burst
    };
    std::string points;
    for (const auto& [point, colour] : expected) points += " " + point;
    const ProgramRun probe = run(binary() + " --pixels '" + shot + "'" + points);
    ASSERT_EQ(probe.code, 0) << probe.output;
    std::map<std::string, std::string> seen;
    std::istringstream lines(probe.output);
    for (std::string point, colour; lines >> point >> colour;) seen[point] = colour;
    for (const auto& [point, colour] : expected) {
        ASSERT_TRUE(seen.count(point)) << point << "\n" << probe.output;
        const Rgb want = hex(colour), got = hex(seen[point]);
        EXPECT_NEAR(got.r, want.r, 10) << point << " is " << seen[point] << ", not " << colour;
        EXPECT_NEAR(got.g, want.g, 10) << point << " is " << seen[point] << ", not " << colour;
        EXPECT_NEAR(got.b, want.b, 10) << point << " is " << seen[point] << ", not " << colour;
    }
    std::remove(shot.c_str());
}

// A looping tone at volume 0.8, mixed into SDL's file-writing audio device: the tone is heard at its
// volume, and a clip with no file is silent and named once.
TEST(WindowRunTest, SoundsReachTheAudioDeviceAtTheirVolume) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const std::string raw = ::testing::TempDir() + "vantoril-sound-" + std::to_string(getpid()) + ".raw";
    const std::string fixtures = VANTORIL_TEST_FIXTURES;
    const ProgramRun r =
        run("env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + raw + "' xvfb-run -a " +
            binary() + " --scene-dir '" + fixtures + "/scenes' --resources '" + fixtures +
            "/resources' --scene WindowSound --window 200x400 --seconds 0.5");
    ASSERT_EQ(r.code, 0) << r.output;
    size_t named = 0;
    for (size_t at = r.output.find("Sounds/NoSuchSound"); at != std::string::npos;
         at = r.output.find("Sounds/NoSuchSound", at + 1))
        ++named;
    EXPECT_EQ(named, 1u) << r.output;

    std::ifstream in(raw, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(raw.c_str());
    ASSERT_GT(bytes.size(), 4096u) << "nothing was mixed";
    int peak = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto sample =
            static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    // The tone's peak is 12000; at volume 0.8 the mix peaks near 9600.
    EXPECT_NEAR(peak, 9600, 1000);
}

// A real mouse click (press and release arrive together) on the window presses the button under it,
// and a click beside it does not. The button's binding names no object, so each press is one log line.
TEST(WindowRunTest, AMouseClickInTheWindowPressesTheButtonUnderIt) {
    if (!haveXvfb() || std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    const std::string script = ::testing::TempDir() + "vantoril-click-" + std::to_string(getpid()) + ".sh";
    {
        std::ofstream out(script);
        out << "\"$1\" --scene-dir \"$2\" --scene WindowClick --window 384x832 --seconds 5 &\n"
               "pid=$!\n"
               "win=$(xdotool search --sync --name Vantoril | head -1)\n"
               "sleep 1\n"  // the first frames may come late on a busy machine
               "xdotool mousemove --window \"$win\" 100 100 click 1\n"  // on the button (top-left 192 x 200)
               "sleep 0.2\n"
               "xdotool mousemove --window \"$win\" 300 700 click 1\n"  // beside it
               "wait $pid\n";
    }
    const ProgramRun r = run("env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy timeout 30 xvfb-run -a sh '" +
                             script + "' " + binary() + " '" + VANTORIL_TEST_FIXTURES + "/scenes'");
    std::remove(script.c_str());
    EXPECT_EQ(r.code, 0) << r.output;
    size_t presses = 0;
    for (size_t at = r.output.find("no object Clicked"); at != std::string::npos;
         at = r.output.find("no object Clicked", at + 1))
        ++presses;
    EXPECT_EQ(presses, 1u) << r.output;
}

}  // namespace
