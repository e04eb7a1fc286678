// The background worker's thread, queue and failure reporting.
#include "platform/Worker.h"

#include <exception>

#include "platform/Log.h"
#include "platform/MainThread.h"

namespace engine {

// Runs queued jobs on one lazily started thread and hands results to MainThread::post instead of
// calling completions directly. One mutex guards the queue and flags: run() signals wake_ to rouse
// loop(), and loop() signals idle_ to release waitIdle(). Jobs execute with the mutex released, so
// they may call run() or busy() themselves.
Worker::~Worker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    // Joined after the lock is released, because loop() must retake the mutex to see stopping_ and
    // leave.
    if (thread_.joinable()) thread_.join();
}

Worker& Worker::shared() {
    static Worker worker;
    return worker;
}

JobResult Worker::execute(const Job& job) {
    try {
        if (job) job();
        return {};
    } catch (const std::exception& e) {
        Log::error(std::string("Worker job failed: ") + e.what());
        return {false, e.what()};
    } catch (...) {
        Log::error("Worker job failed with an unknown exception");
        return {false, "unknown exception"};
    }
}

void Worker::runInline(Job job, Completion done) {
    JobResult result = execute(job);
    MainThread::post([done = std::move(done), result = std::move(result)] {
        if (done) done(result);
    });
}

void Worker::setInline(bool on) {
    std::lock_guard lock(mutex_);
    inline_ = on;
}

void Worker::run(Job job, Completion done) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        if (!inline_) {
            queue_.push_back({std::move(job), std::move(done)});
            // Created under the mutex, so two first callers cannot both start a thread.
            if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
            wake_.notify_one();
            return;
        }
    }
    runInline(std::move(job), std::move(done));
}

bool Worker::busy() const {
    std::lock_guard lock(mutex_);
    return running_ || !queue_.empty();
}

// Must not be called from a job on the worker thread, since running_ stays true until that job
// returns.
void Worker::waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !running_ && queue_.empty(); });
}

void Worker::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) break;
        Entry entry = std::move(queue_.front());
        queue_.pop_front();
        // Set before unlocking; otherwise taking the last entry would leave the queue empty and
        // let waitIdle() return mid-job.
        running_ = true;
        lock.unlock();
        JobResult result = execute(entry.job);
        lock.lock();
        // A worker that is shutting down reports nothing: the game that asked is going away.
        if (!stopping_)
            MainThread::post([done = std::move(entry.done), result = std::move(result)] {
                if (done) done(result);
            });
        // Cleared after the post, so a caller released from waitIdle() finds the completion
        // already posted, though perhaps not yet called.
        running_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
    running_ = false;
    idle_.notify_all();
}

}  // namespace engine
