// The headless driver and program: fixed steps, the sample scene, exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/AssetDelivery.h"
#include "platform/SampleComponents.h"
#include "platform/SceneLoader.h"
#include "platform/Time.h"
#include "platform/Worker.h"
#include "platform/headless/HeadlessDriver.h"

namespace {

// A length that is no whole number of frames is rounded up: 0.25 s at 0.1 s per frame is 2.5, so 3
// frames run. 0.3 s must stay at 3 and not become 4 through the inexact float step, and 0 s runs
// none.
TEST(HeadlessDriverTest, AdvanceSecondsStepsWholeFixedFrames) {
    struct Case {
        float frame;
        double seconds;
        int frames;
    };
    for (const Case& c :
         {Case{1.0f / 60, 1.0, 60}, Case{0.1f, 0.25, 3}, Case{0.1f, 0.3, 3}, Case{0.1f, 0, 0}}) {
        SCOPED_TRACE(c.seconds);
        engine::HeadlessDriver driver(c.frame);
        EXPECT_EQ(driver.advanceSeconds(c.seconds), c.frames);
        // Equal to this case's frames alone, so each new driver starts the clock from zero.
        EXPECT_EQ(engine::Time::frameCount(), c.frames);
        EXPECT_NEAR(engine::Time::time(), c.frames * c.frame, 1e-5);
    }
}

TEST(HeadlessDriverTest, TheSampleSceneRunsItsRoutinesAndUpdates) {
    engine::SceneLoader::resetSearchDirs();
    // Comes before loadScene, as the sample scene uses these components, such as the Blinker
    // checked below.
    engine::registerSampleComponents();
    engine::HeadlessDriver driver;
    ASSERT_TRUE(driver.loadScene("Sample"));
    auto* text = driver.find("Canvas/Notice/Text");
    ASSERT_NE(text, nullptr);
    driver.advanceSeconds(0.5);
    EXPECT_TRUE(text->activeSelf());
    driver.advanceSeconds(0.5);
    EXPECT_FALSE(text->activeSelf());
    EXPECT_EQ(driver.component<engine::Blinker>("Canvas/Notice")->toggles, 2);
    EXPECT_NEAR(driver.find("Logo")->transform().localRotationZ, 90, 0.01);
    // The template's spinner turns each copy's own letter.
    EXPECT_NEAR(driver.find("Canvas/Board/Tile3/Letter")->transform().localRotationZ, 45, 0.01);
    // The tile itself has not turned, so the letter's 45 degrees are its own and not taken over
    // from its parent.
    EXPECT_EQ(driver.find("Canvas/Board/Tile3")->transform().localRotationZ, 0);
}

// However slowly the reader and the worker go, what a frame asked for has answered by the next frame
// when the driver waits for it; without the wait the same steps see nothing back.
TEST(HeadlessDriverTest, WaitingForBackgroundBringsSlowReadsAndJobsBackByTheNextFrame) {
    // The process id in the name keeps test runs side by side from sharing a directory.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vantoril-driver-wait-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    { std::ofstream(root / "note.bytes") << "hello"; }
    // Root and read hook are static, so the old root is kept here and both are put back at the
    // end.
    const std::string rootBefore = engine::AssetDelivery::root();
    engine::AssetDelivery::setRoot(root.string());
    // Each read now takes 60 ms of real time. Two frames without waiting are over long before
    // that, as frames step a simulated clock.
    engine::AssetDelivery::setReadHook(
        [](const std::string&) { std::this_thread::sleep_for(std::chrono::milliseconds(60)); });
    for (const bool wait : {false, true}) {
        SCOPED_TRACE(wait ? "waiting" : "counting frames");
        engine::HeadlessDriver driver;
        driver.setWaitForBackground(wait);
        bool read = false, built = false;
        engine::AssetDelivery::loadAsync("note", [&](const engine::AssetLoadResult& r) { read = r.ok(); });
        engine::Worker::shared().run([] { std::this_thread::sleep_for(std::chrono::milliseconds(60)); },
                                     [&](const engine::JobResult& r) { built = r.ok; });
        driver.advanceFrames(2);
        EXPECT_EQ(read, wait);
        EXPECT_EQ(built, wait);
        // Whatever is still on its way lands before the next case.
        engine::AssetDelivery::waitForReads();
        engine::Worker::shared().waitIdle();
        // One more frame delivers the late callbacks. They write to read and built by reference,
        // so they must have run before this pass ends.
        driver.advanceFrames(1);
        EXPECT_TRUE(read && built);
    }
    engine::AssetDelivery::setReadHook(nullptr);
    engine::AssetDelivery::setRoot(rootBefore);
    std::filesystem::remove_all(root);
}

// The code is -1 if the program could not be started or did not exit by itself, for example when a
// signal ended it.
struct ProgramRun {
    int code;
    std::string output;
};

// Runs the game through the shell and collects its output, errors included, since 2>&1 joins the
// two streams. The arguments reach the shell as they are, so callers must quote paths.
ProgramRun runProgram(const std::string& args) {
    ProgramRun r{-1, ""};
    FILE* p = popen((std::string("'") + VANTORIL_BINARY + "' " + args + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    const int status = pclose(p);
    // pclose returns a wait status, not the exit code, and WEXITSTATUS means something only after
    // WIFEXITED has said yes.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(HeadlessDriverTest, TheProgramRunsAHeadlessSceneAndFailsCleanlyOnABadOne) {
    // Gives the program a data directory of its own, quoted for the shell. The leading space lets
    // it be appended to any argument list.
    const std::string data =
        " --data '" +
        (std::filesystem::temp_directory_path() / ("vantoril-program-" + std::to_string(::getpid())))
            .string() +
        "'";
    ProgramRun ok = runProgram("--headless --seconds 0.5 --scene Sample" + data);
    EXPECT_EQ(ok.code, 0) << ok.output;
    // Half a second makes 30 frames, so the program steps at 1/60 s.
    EXPECT_NE(ok.output.find("Ran scene \"Sample\" for 30 frames"), std::string::npos) << ok.output;

    // Without a scene the game starts from its first scene.
    ProgramRun first = runProgram("--headless --seconds 0.5" + data);
    EXPECT_EQ(first.code, 0) << first.output;
    EXPECT_NE(first.output.find("Splash Screen Start"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("Ran scene \"Startup\""), std::string::npos) << first.output;

    ProgramRun bad = runProgram("--headless --scene NoSuchScene" + data);
    EXPECT_EQ(bad.code, 1);
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // output begins with the error.
    EXPECT_EQ(bad.output.rfind("ERROR: Scene \"NoSuchScene\" not loaded: no file NoSuchScene.json", 0), 0u)
        << bad.output;
    // A single line break: the user gets one line of error and nothing else.
    EXPECT_EQ(std::count(bad.output.begin(), bad.output.end(), '\n'), 1);

    // Exit codes differ by cause: 1 for a scene that cannot be loaded, 2 for an argument that
    // cannot be read, 0 for help.
    EXPECT_EQ(runProgram("--headless --seconds soon").code, 2);
    EXPECT_EQ(runProgram("--help").code, 0);
}

}  // namespace
