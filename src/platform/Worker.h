// The background worker: one thread that runs long jobs one at a time and reports back on the main thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

struct JobResult {
    bool ok = true;
    std::string error;  // what the job threw when it failed
};

class Worker {
  public:
    using Job = std::function<void()>;
    using Completion = std::function<void(const JobResult&)>;

    Worker() = default;
    // Lets the running job finish, drops the queued ones (their completions never come) and joins.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Queues a job for the worker thread; jobs run one by one in the order given. `done` is posted to
    // the main thread when the job ends; a job that throws ends as a failure instead of ending the game.
    void run(Job job, Completion done);
    // Runs the job now on the calling thread; `done` is still posted to the main thread.
    void runInline(Job job, Completion done);
    // While set, run() behaves as runInline(), for tests that want no thread at all.
    void setInline(bool on);
    // A job is running or waiting.
    bool busy() const;
    // Blocks until no job is running or waiting.
    void waitIdle();

    // The game's one worker.
    static Worker& shared();

  private:
    struct Entry {
        Job job;
        Completion done;
    };
    static JobResult execute(const Job& job);
    void loop();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Entry> queue_;
    bool running_ = false;
    bool stopping_ = false;
    bool inline_ = false;
    std::thread thread_;
};

}  // namespace engine
