// A saver killed at random moments never leaves a player record that loads as anything but a whole record.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "storage/RecordJson.h"
#include "support/GameTestFixture.h"

namespace {

class PrefsCrashTest : public GameTest {};

Prefs fullRecord(const std::string& name, char fill) {
    Prefs p;
    p.nickname = name;
    p.pbrd = std::string(2500, fill);
    p.dpBrd = std::string(2500, fill);
    p.tcBrd = std::string(2500, fill);
    for (int i = 0; i < 200; ++i) {
        p.oSkin.push_back(i);
        p.gNotes.push_back(name + std::to_string(i));
    }
    return p;
}

TEST_F(PrefsCrashTest, KilledWhileSavingLeavesThePreviousOrTheNewRecord) {
    const Prefs a = fullRecord("alpha", 'A');
    const Prefs b = fullRecord("beta", 'B');
    GameModel::gamePrefs = std::make_shared<Prefs>(a);
    GameModel::SavePrefs(false, true);
    Prefs withVersion[2] = {a, b};
    for (auto& p : withVersion) p.prV = GameModel::kPrefsVersion;

    const auto started = std::chrono::steady_clock::now();
    GameModel::SavePrefs(false, true);
    const auto oneSave =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);

    std::mt19937 rng(20210101);
    int seen[2] = {0, 0};
    for (int round = 0; round < 100; ++round) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The saver: records alternate b, a, b, ...; one byte on the pipe after each save.
            ::close(pipeFds[0]);
            for (unsigned n = 0;; ++n) {
                *GameModel::gamePrefs = (n % 2 == 0) ? b : a;
                GameModel::SavePrefs(false, true);
                if (::write(pipeFds[1], "s", 1) != 1) ::_exit(0);
            }
        }
        ::close(pipeFds[1]);
        // Let a random number of saves complete, then kill somewhere inside one of the next.
        const int completed = std::uniform_int_distribution<int>(0, 3)(rng);
        char byte;
        for (int i = 0; i < completed; ++i) ASSERT_EQ(::read(pipeFds[0], &byte, 1), 1);
        const auto pause = std::uniform_int_distribution<long>(0, oneSave.count() + 200)(rng);
        std::this_thread::sleep_for(std::chrono::microseconds(pause));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(pipeFds[0]);

        GameModel::gamePrefs.reset();
        ASSERT_EQ(GameModel::LoadPrefsV2(), GameModel::FileLoad::Loaded) << "round " << round;
        const Prefs& loaded = *GameModel::gamePrefs;
        const bool isA = loaded == withVersion[0];
        const bool isB = loaded == withVersion[1];
        ASSERT_TRUE(isA || isB) << "round " << round << " loaded " << loaded.nickname;
        ++seen[isB ? 1 : 0];
    }
    // Both records were caught on disk, so kills landed among live saves.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

}  // namespace
