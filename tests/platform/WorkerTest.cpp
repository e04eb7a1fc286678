// The background worker: completions on the main thread, one job at a time, failures that do not kill it.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "AsyncTestSupport.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Worker.h"

namespace {

using engine::JobResult;
using engine::Worker;
using testsupport::drainUntil;

// The queue of completions is shared by the whole process. It is emptied on both sides of a test
// because completions here write to local variables by reference, and one left over would write to
// a variable that is gone.
class WorkerTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::MainThread::clear(); }
    void TearDown() override { engine::MainThread::clear(); }
};

// Waits in two stages: waitIdle for the job, then drainUntil for the completion, which runs on
// this thread. The empty result between them shows that finishing a job only queues its
// completion.
TEST_F(WorkerTest, JobRunsOnTheWorkerAndItsCompletionOnTheMainThreadInALaterFrame) {
    Worker worker;
    const auto mainThread = std::this_thread::get_id();
    std::thread::id jobThread, completionThread;
    int board = 0;
    std::optional<JobResult> result;

    worker.run(
        [&] {
            jobThread = std::this_thread::get_id();
            // A plain int is enough, as the test reads it only after the job has finished and its
            // completion has arrived.
            board = 42;
        },
        [&](const JobResult& r) {
            completionThread = std::this_thread::get_id();
            result = r;
        });
    worker.waitIdle();
    EXPECT_FALSE(result) << "the completion waits for the main thread's next frame";

    ASSERT_TRUE(drainUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->ok);
    EXPECT_EQ(board, 42);
    EXPECT_NE(jobThread, mainThread);
    EXPECT_EQ(completionThread, mainThread);
}

TEST_F(WorkerTest, JobsRunOneByOneInTheOrderGiven) {
    Worker worker;
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::vector<int> ran, completed;
    std::mutex ranMutex;
    for (int i = 0; i < 6; ++i)
        worker.run(
            [&, i] {
                // running counts the jobs that are inside this function right now, and mostAtOnce
                // keeps the highest count. One at a time means it ends at 1.
                mostAtOnce = std::max(mostAtOnce.load(), ++running);
                // Gives a second job the chance to start while this one is still counted, so that
                // an overlap would show.
                std::this_thread::yield();
                {
                    // Guards the list in case jobs do overlap, so that the test would then fail on
                    // its checks and not by a data race.
                    std::lock_guard lock(ranMutex);
                    ran.push_back(i);
                }
                --running;
            },
            [&, i](const JobResult&) { completed.push_back(i); });

    ASSERT_TRUE(drainUntil([&] { return completed.size() == 6; }));
    EXPECT_EQ(mostAtOnce.load(), 1);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(completed, ran);
}

TEST_F(WorkerTest, AThrowingJobEndsAsAFailureAndTheWorkerGoesOn) {
    struct Case {
        std::function<void()> job;
        std::string error;
    };
    const std::vector<Case> cases = {
        {[] { throw std::runtime_error("no board fits"); }, "no board fits"},
        {[] { throw 7; }, "unknown exception"},
    };
    Worker worker;
    engine::LogCapture log;
    for (const auto& c : cases) {
        std::optional<JobResult> result;
        worker.run(c.job, [&](const JobResult& r) { result = r; });
        // The completion writes to result by reference, so it has to arrive before this pass of
        // the loop ends.
        ASSERT_TRUE(drainUntil([&] { return result.has_value(); }));
        EXPECT_FALSE(result->ok);
        EXPECT_EQ(result->error, c.error);
        EXPECT_TRUE(log.containsError(c.error));
    }
    bool later = false;
    // After two throws the same worker still takes a job and reports it as ok.
    worker.run([] {}, [&](const JobResult& r) { later = r.ok; });
    EXPECT_TRUE(drainUntil([&] { return later; }));
}

// The first job waits at a gate, so busy() can be checked at a moment when the work is surely
// unfinished. Both jobs are given without a completion, which is allowed.
TEST_F(WorkerTest, BusyFromRunUntilTheJobAndThoseQueuedBehindItHaveRun) {
    Worker worker;
    EXPECT_FALSE(worker.busy());
    std::promise<void> gate;
    // A shared future can be copied into the job, which a plain one cannot.
    auto opened = gate.get_future().share();
    worker.run([opened] { opened.wait(); }, nullptr);
    worker.run([] {}, nullptr);
    EXPECT_TRUE(worker.busy());
    gate.set_value();
    worker.waitIdle();
    EXPECT_FALSE(worker.busy());
}

TEST_F(WorkerTest, DestroyingTheWorkerWaitsForTheRunningJobAndDropsTheQueuedOnes) {
    std::atomic<bool> firstFinished{false}, secondRan{false};
    std::promise<void> started, gate;
    auto opened = gate.get_future().share();
    // Declared outside the block, because it has to outlive the worker and be joined afterwards.
    std::thread opener;
    {
        Worker worker;
        worker.run(
            [&, opened] {
                started.set_value();
                opened.wait();
                firstFinished = true;
            },
            nullptr);
        worker.run([&] { secondRan = true; }, nullptr);
        // Makes sure the first job is running; otherwise the worker could go away with both jobs
        // still queued.
        started.get_future().wait();
        // The gate must be opened from another thread, since this one is about to block in the
        // worker's destructor at the end of the block. The pause makes it likely that the
        // destructor is already waiting by then.
        opener = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            gate.set_value();
        });
    }
    opener.join();
    EXPECT_TRUE(firstFinished);
    EXPECT_FALSE(secondRan);
    EXPECT_EQ(engine::MainThread::pending(), 0u) << "a worker going away reports nothing";
}

// Inline mode moves the job into the run() call on the caller's thread, but the completion still
// goes through the main thread's queue, so callers see the same order in both modes.
TEST_F(WorkerTest, InlineModeRunsTheJobAtOnceButStillCompletesInALaterFrame) {
    Worker worker;
    worker.setInline(true);
    std::thread::id jobThread;
    bool completed = false;
    worker.run([&] { jobThread = std::this_thread::get_id(); }, [&](const JobResult&) { completed = true; });
    EXPECT_EQ(jobThread, std::this_thread::get_id());
    EXPECT_FALSE(completed);
    EXPECT_FALSE(worker.busy());
    engine::MainThread::drain();
    EXPECT_TRUE(completed);
}

}  // namespace
