// The play bot puts mosaic pieces home by touches from a fresh data folder: eighteen levels finish the
// first four pictures, three of them rated, the fourth discovering the first landmark; a relaunch on
// the same folder goes on with picture 5.
#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/ProgramRun.h"
#include "support/GameTestFixture.h"

namespace {

using testing_support::ProgramRun;
using testing_support::run;

class MosaicPlayScenarioTest : public GameTest {};

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(MosaicPlayScenarioTest, EighteenLevelsFinishFourPicturesAndARelaunchGoesOn) {
    const std::string data = (dir_ / "data").string();
    const std::string bin =
        "'" + std::string(VANTORIL_BINARY) + "' --headless --place-mosaic --data '" + data + "'";
    const ProgramRun first = run(bin + " --play 18");
    ASSERT_EQ(first.code, 0) << first.output;
    for (const char* line : {"Mosaic complete 0001 2x2, 4 gold", "Mosaic complete 0002 3x3, 9 gold",
                             "Mosaic complete 0003 4x4, 16 gold", "Mosaic complete 0004 4x4, 16 gold"})
        EXPECT_EQ(count(first.output, line), 1u) << line << "\n" << first.output;
    EXPECT_EQ(count(first.output, "Moving to state = UI_IN_MOSAICRATING"), 3u);
    EXPECT_EQ(count(first.output, "Moving to state = UI_IN_LANDMARK_UPDATE"), 1u);
    // The landmark card follows the fourth picture.
    EXPECT_GT(first.output.rfind("Moving to state = UI_IN_LANDMARK_UPDATE"),
              first.output.find("Mosaic complete 0004"));
    EXPECT_NE(first.output.find("4 pictures complete, 3 rated; now picture 5 of side 4."), std::string::npos)
        << first.output;

    const ProgramRun second = run(bin + " --play 2");
    ASSERT_EQ(second.code, 0) << second.output;
    EXPECT_EQ(count(second.output, "Mosaic complete"), 0u);
    EXPECT_NE(second.output.find("now picture 5 of side 4."), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("from the tray to its home"), std::string::npos) << second.output;
}

}  // namespace
