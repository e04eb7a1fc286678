// The play bot's way to the mosaic without a window: after a level the game shows the new piece, and
// the main screen's mosaic button brings the same board back, also on the next launch.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/sdl/ProgramRun.h"
#include "support/GameTestFixture.h"

namespace {

using testing_support::ProgramRun;
using testing_support::run;

class MosaicVisitTest : public GameTest {};

TEST_F(MosaicVisitTest, TheMainScreensButtonOpensTheMosaicAfterEachLevelAndBackLeavesIt) {
    const std::string data = (dir_ / "data").string();
    const std::string command =
        "'" + std::string(VANTORIL_BINARY) + "' --headless --play 1 --visit mosaic --data '" + data + "'";
    const ProgramRun first = run(command);
    ASSERT_EQ(first.code, 0) << first.output;
    EXPECT_NE(
        first.output.find("Mosaic on screen: picture 1, 2 x 2, 1 on the board, 0 in the tray, \"Mosaic 1\""),
        std::string::npos)
        << first.output;
    EXPECT_NE(first.output.find("back on the main screen"), std::string::npos) << first.output;
    // The returning player's second level adds a second piece to the same board (the first picture
    // has no tray).
    const ProgramRun second = run(command);
    ASSERT_EQ(second.code, 0) << second.output;
    EXPECT_NE(second.output.find("Mosaic on screen: picture 1, 2 x 2, 2 on the board, 0 in the tray"),
              std::string::npos)
        << second.output;
}

}  // namespace
