// The data folder's atomic write and its failure path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/Files.h"
#include "platform/Log.h"

namespace {

// Gives each test its own data folder, named by process and test so that parallel runs do not
// collide, and points the static data folder at it. The tests then write, read and delete through
// that static interface, once with a forced failure.
class DataFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("vantoril-files-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        engine::DataFolder::setRoot(dir_.string());
    }
    void TearDown() override {
        // The hook is static too, so one left in place would make writes in later tests fail.
        engine::DataFolder::setBeforeRenameHook(nullptr);
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

TEST_F(DataFolderTest, WriteReadDeleteRoundTrip) {
    EXPECT_FALSE(engine::DataFolder::exists("/prefsV2.dat"));
    // The explicit length keeps the zero byte and what follows it; a plain literal would end at
    // "a".
    ASSERT_TRUE(engine::DataFolder::write("/prefsV2.dat", std::string("a\0b", 3)));
    EXPECT_TRUE(engine::DataFolder::exists("prefsV2.dat"));
    EXPECT_EQ(engine::DataFolder::read("/prefsV2.dat"), std::string("a\0b", 3));
    EXPECT_TRUE(engine::DataFolder::remove("/prefsV2.dat"));
    EXPECT_FALSE(engine::DataFolder::read("/prefsV2.dat").has_value());
}

TEST_F(DataFolderTest, WriteThatDiesBeforeRenameKeepsOldFileWhole) {
    ASSERT_TRUE(engine::DataFolder::write("/wf.txt", "old contents"));
    // Returning false abandons the write just before the temporary file would replace the old one.
    engine::DataFolder::setBeforeRenameHook([](const std::string&) { return false; });
    engine::LogCapture log;
    EXPECT_FALSE(engine::DataFolder::write("/wf.txt", "new contents that never land"));
    EXPECT_EQ(engine::DataFolder::read("/wf.txt"), "old contents");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "wf.txt.tmp"));
    EXPECT_TRUE(log.containsError("wf.txt"));
}

}  // namespace
