// Google sign-in in a real window under a virtual display, phone and tablet shape: the account chooser
// over the settings, the switch dialog of an account that another device's profile holds, the profile
// pane's answer to a refused nickname and the delete confirmation; a screenshot of each, with the
// chooser's light sheet and dark veil where they belong.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/sdl/ProgramRun.h"
#include "service/GameService.h"
#include "service/Storage.h"
#include "support/GameTestFixture.h"

namespace {

using testing_support::haveXvfb;
using testing_support::ProgramRun;
using testing_support::run;

// Runs the game binary through sign-in once for each row of a table and checks both the text it
// prints and the screenshot it writes. The backend service runs inside the test process on a
// SQLite file, and the program is given its address on the command line, so the service has to
// stay up until the program has ended. A row holds the window's shape and size, the screen the bot
// holds on, the text expected in the output, and extra arguments, which begin with a space because
// they are joined straight onto the hold word.
struct Case {
    const char* shape;
    int width, height;
    const char* hold;
    const char* said;
    const char* extra = "";
};

class SignInWindowTest : public GameTest, public ::testing::WithParamInterface<Case> {};

TEST_P(SignInWindowTest, TheBotStaysOnTheScreenForItsPicture) {
    if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const Case& c = GetParam();
    std::string error;
    auto storage = backend::openStorage("sqlite:" + (dir_ / "service.db").string(), error);
    ASSERT_TRUE(storage) << error;
    backend::GameService service(*storage);
    ASSERT_EQ(service.start(0), std::nullopt);
    const std::string game = "'" + std::string(VANTORIL_BINARY) + "' --backend " + service.address();
    // The first run shares the service but keeps its records in the folder "other", so the account
    // is already held by a different profile when the windowed run signs in from "data".
    if (std::string(c.hold) == "switch") {
        // Another device signed in with the account first.
        const ProgramRun first =
            run(game + " --headless --data '" + (dir_ / "other").string() + "' --play 1 --sign-in");
        ASSERT_EQ(first.code, 0) << first.output;
    }
    const std::string shot = (dir_ / (std::string("signin-") + c.hold + "-" + c.shape + ".png")).string();
    // SDL_VIDEODRIVER is unset so that an inherited driver choice cannot keep the window off the
    // virtual display, and the dummy audio driver needs no sound device.
    const ProgramRun r =
        run("env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy xvfb-run -a " + game + " --window " +
            std::to_string(c.width) + "x" + std::to_string(c.height) +
            (std::string(c.shape) == "tablet" ? " --tablet" : "") + " --data '" + (dir_ / "data").string() +
            "' --play 1 --sign-in " + c.hold + c.extra + " --screenshot '" + shot + "' --after 1");
    // run() returns only after the program has exited, so the service is no longer needed. It
    // stops before the checks because a failed ASSERT leaves the function at once.
    service.stop();
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
    ASSERT_NE(r.output.find("Screenshot written"), std::string::npos) << r.output;
    EXPECT_GT(std::filesystem::file_size(shot), 10000u);
    // In the 384 x 832 window the two points are 192,824 on the sheet and 4,166 on the veil. The
    // colours are read back in the order the points were asked.
    if (std::string(c.hold) == "chooser") {
        // The sheet is light at the foot of the window; the veil darkens the top.
        const ProgramRun px = run("'" + std::string(VANTORIL_BINARY) + "' --pixels '" + shot + "' " +
                                  std::to_string(c.width / 2) + "," + std::to_string(c.height - 8) + " 4," +
                                  std::to_string(c.height / 5));
        ASSERT_EQ(px.code, 0) << px.output;
        int r1 = 0, g1 = 0, b1 = 0, r2 = 0, g2 = 0, b2 = 0;
        const size_t at = px.output.find('#');
        ASSERT_NE(at, std::string::npos) << px.output;
        std::sscanf(px.output.c_str() + at, "#%2x%2x%2x", &r1, &g1, &b1);
        const size_t at2 = px.output.find('#', at + 1);
        ASSERT_NE(at2, std::string::npos) << px.output;
        std::sscanf(px.output.c_str() + at2, "#%2x%2x%2x", &r2, &g2, &b2);
        // The bounds are on the sum of the three channels: above 660 is an average over 220, below
        // 480 an average under 160.
        EXPECT_GT(r1 + g1 + b1, 3 * 220) << px.output;
        EXPECT_LT(r2 + g2 + b2, 3 * 160) << px.output;
    }
    if (const char* keep = std::getenv("VANTORIL_KEEP_SHOTS"))
        std::filesystem::copy_file(shot,
                                   std::string(keep) + "/" + std::filesystem::path(shot).filename().string(),
                                   std::filesystem::copy_options::overwrite_existing);
}

// The generated names, such as chooser_phone, have to be unique within the suite, so hold and
// shape together must differ from row to row.
INSTANTIATE_TEST_SUITE_P(
    Screens, SignInWindowTest,
    ::testing::Values(Case{"phone", 384, 832, "chooser", "the account chooser is open"},
                      Case{"tablet", 600, 800, "chooser", "the account chooser is open"},
                      Case{"phone", 384, 832, "switch", "the switch dialog is open"},
                      Case{"tablet", 600, 800, "switch", "the switch dialog is open"},
                      Case{"phone", 384, 832, "name", "the profile pane says \"Name unallowed. Try again.\"",
                           " --nickname Me"},
                      Case{"tablet", 600, 800, "name", "the profile pane says \"Name unallowed. Try again.\"",
                           " --nickname Me"},
                      Case{"phone", 384, 832, "delete", "the delete confirmation is open"},
                      Case{"tablet", 600, 800, "delete", "the delete confirmation is open"}),
    [](const auto& info) { return std::string(info.param.hold) + "_" + info.param.shape; });

}  // namespace
