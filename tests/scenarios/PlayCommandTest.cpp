// The play command from the shell: a second run on the same data folder goes on where the first ended.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/sdl/ProgramRun.h"

namespace {

TEST(PlayCommand, ASecondRunGoesOnFromTheLevelsTheFirstSaved) {
    const auto dir = std::filesystem::temp_directory_path() / ("vantoril-play-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const std::string command =
        "'" + std::string(VANTORIL_BINARY) + "' --headless --data '" + dir.string() + "'";
    const auto first = testing_support::run(command + " --play 3");
    ASSERT_EQ(first.code, 0) << first.output;
    EXPECT_NE(first.output.find("Level 3:"), std::string::npos) << first.output;
    // The bot solves a level in a few simulated seconds; every save of those levels must have landed.
    const auto second = testing_support::run(command + " --play 1");
    ASSERT_EQ(second.code, 0) << second.output;
    EXPECT_NE(second.output.find("Level 4:"), std::string::npos) << second.output;
    std::filesystem::remove_all(dir);
}

}  // namespace
