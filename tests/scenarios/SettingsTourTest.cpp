// The play bot's settings tour from the shell: the choices it makes through the panes are kept for the
// next run on the same data folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/sdl/ProgramRun.h"

namespace {

TEST(SettingsTour, ChoicesMadeThroughThePanesAreFoundAgainOnTheNextRun) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("vantoril-settings-tour-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const std::string command = "'" + std::string(VANTORIL_BINARY) + "' --headless --data '" + dir.string() +
                                "' --play 1 --settings-tour";
    const auto first = testing_support::run(command);
    ASSERT_EQ(first.code, 0) << first.output;
    EXPECT_NE(first.output.find("Settings tour: found sound effects on, clues shown, default background 0, "
                                "avatar 4001"),
              std::string::npos)
        << first.output;
    const std::string chosen = "sound effects off, clues hidden, default background 3, avatar 4005";
    EXPECT_NE(first.output.find("Settings tour: " + chosen), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("Enable default skin 3"), std::string::npos) << "picked through its button";
    // Every control of the panes was touched where it shows. (The HUD's back button lies under the
    // screen's dimming, which goes back just the same.)
    for (size_t at = first.output.find("no touch reaches "); at != std::string::npos;
         at = first.output.find("no touch reaches ", at + 1))
        EXPECT_EQ(first.output.compare(at + 17, 11, "BackButton;"), 0) << first.output.substr(at, 60);

    const auto second = testing_support::run(command);
    ASSERT_EQ(second.code, 0) << second.output;
    EXPECT_NE(second.output.find("Level 2:"), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("Settings tour: found " + chosen), std::string::npos) << second.output;
    std::filesystem::remove_all(dir);
}

}  // namespace
