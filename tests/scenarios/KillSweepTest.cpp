// A kill at every atomic replace of a level: the next start neither counts the level twice nor loses it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/Files.h"
#include "puzzle/Playboard.h"
#include "scenarios/ScenarioFixture.h"

namespace {

namespace fs = std::filesystem;

class KillSweepTest : public ScenarioTest {
  protected:
    struct Outcome {
        int32_t games = 0, words = 0, gold = 0;
        std::string board;  // key of the board in the level slot
    };
    static Outcome now() {
        return {gamesPlayed(), GameModel::gameScores->local.twf, GameModel::myGold,
                PlayboardBundle::keyOf(GameModel::gamePrefs->pbrd)};
    }
    // A returning player past four games needs the login the device remembers.
    HeadlessPlay& start(int32_t levels) {
        backend().setStoredIdentity("returning-player", "returning-anonymous", "Anonymous");
        return launch(levels);
    }
    void restore(const fs::path& base) {
        fs::remove_all(dir_);
        fs::copy(base, dir_, fs::copy_options::recursive);
    }
    // The games the files on disk count, as the next start reads them.
    int32_t gamesOnDisk() {
        fresh();
        GameModel::LoadPrefs();
        GameModel::LoadScores();
        return gamesPlayed();
    }
};

// One run of the swept level in a process of its own, on the folder and up to the kill point the sweep
// hands over (a kill point of 0 runs to the end and writes how many replaces it made).
TEST_F(KillSweepTest, ChildRun) {
    const char* folder = std::getenv("VANTORIL_SWEEP_DATA");
    const char* killAt = std::getenv("VANTORIL_SWEEP_KILL");
    if (!folder || !killAt) GTEST_SKIP() << "run by the kill sweep";
    engine::DataFolder::setRoot(folder);
    clock().advance(3600);  // every run of the sweep starts at the same moment
    const int kill = std::atoi(killAt);
    static int made = 0;
    engine::DataFolder::setReplaceHook([kill](int n) {
        made = n;
        if (n == kill) ::_exit(0);  // the process dies just before this rename
        return true;
    });
    start(1);
    run();
    std::ofstream(std::string(folder) + "-replaces") << made;
    ::_exit(kill == 0 ? 0 : 3);
}

TEST_F(KillSweepTest, AKillAtAnyReplaceOfALevelNeitherCountsItTwiceNorLosesIt) {
    // The first four levels (the fixed boards, and the first chest) make the starting folder; the
    // level swept is the first built board that pays no chest.
    start(4);
    ASSERT_EQ(run(), PlayBot::Status::Done) << play_->bot().failure() << "\n" << transcript();
    const fs::path base = dir_.string() + "-base";
    fs::remove_all(base);
    fs::copy(dir_, base, fs::copy_options::recursive);
    const int32_t target = 5;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    auto childRun = [&](int kill) {
        restore(base);
        const std::string command = "VANTORIL_SWEEP_DATA='" + dir_.string() +
                                    "' VANTORIL_SWEEP_KILL=" + std::to_string(kill) + " '" + self +
                                    "' --gtest_filter=KillSweepTest.ChildRun > /dev/null 2>&1";
        return std::system(command.c_str());
    };

    // The run without kills, counting the replaces it makes.
    ASSERT_EQ(childRun(0), 0);
    int replaces = 0;
    std::ifstream(dir_.string() + "-replaces") >> replaces;
    fresh();
    start(0);  // the next start, as after every killed run below
    ASSERT_EQ(run(), PlayBot::Status::Done) << play_->bot().failure() << "\n" << transcript();
    const Outcome reference = now();
    ASSERT_EQ(reference.games, target);
    ASSERT_GT(replaces, 3);
    restore(base);
    fresh();
    GameModel::LoadPrefs();
    const std::string swept = PlayboardBundle::keyOf(GameModel::gamePrefs->pbrd);
    ASSERT_FALSE(swept.empty());

    for (int kill = 1; kill <= replaces; ++kill) {
        SCOPED_TRACE("killed at replace " + std::to_string(kill) + " of " + std::to_string(replaces));
        ASSERT_EQ(childRun(kill), 0) << "the run reached the kill point";

        // The next start plays on to the same point as the run without kills.
        const int32_t counted = gamesOnDisk();
        ASSERT_GE(counted, target - 1);
        ASSERT_LE(counted, target);
        fresh();
        start(target - counted);
        ASSERT_EQ(run(), PlayBot::Status::Done) << play_->bot().failure() << "\n" << transcript();
        const Outcome resumed = now();
        EXPECT_EQ(resumed.games, target);
        EXPECT_EQ(resumed.words, reference.words);
        EXPECT_EQ(resumed.gold, reference.gold);
        // The finished board is not played again: it is replaced, or marked finished until the board
        // built ahead replaces it.
        EXPECT_TRUE(resumed.board != swept || GameModel::gamePrefs->pDone) << resumed.board;
        EXPECT_FALSE(resumed.board.empty());
        if (HasFailure()) break;
    }
    fs::remove_all(base);
    fs::remove(dir_.string() + "-replaces");
}

}  // namespace
