// A new player's first level against a backend that takes its time to answer, as a loaded machine's
// in-process service does: the headless run waits for the answers instead of racing past the start-up
// watchdog on simulated time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ScenarioFixture.h"

namespace {

// Answers every request 0.4 s of wall time later from its own thread; a login makes profile "P-slow".
class SlowBackend : public engine::BackendService {
  public:
    ~SlowBackend() override {
        waitIdle();
        for (auto& t : threads_) t.join();
    }
    void runCloudScript(const std::string&, const std::string&, Success ok, Failure) override {
        answer([ok] { ok(R"({"data":{"response":{}}})"); });
    }
    void authenticateAnonymous(Success ok, Failure) override {
        answer([this, ok] {
            profile_ = "P-slow";
            ok(R"({"data":{"profileId":"P-slow","newUser":"true","currency":{"GP":{"balance":0},"MT":{"balance":0}}}})");
        });
    }
    void reconnect(Success, Failure fail) override {
        answer([fail] { fail({403, 40301, R"({"status":403,"reason_code":40301})"}); });
    }
    void updateEntitySingleton(const std::string&, const std::string&, const std::string&, int, Success ok,
                               Failure) override {
        answer([ok] { ok(R"({"data":{}})"); });
    }
    std::string storedProfileId() const override { return profile_; }
    void waitIdle() override {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return pending_ == 0; });
    }

  private:
    void answer(std::function<void()> reply) {
        {
            std::lock_guard lock(mutex_);
            ++pending_;
        }
        threads_.emplace_back([this, reply = std::move(reply)] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            engine::MainThread::post(reply);
            std::lock_guard lock(mutex_);
            --pending_;
            idle_.notify_all();
        });
    }
    std::mutex mutex_;
    std::condition_variable idle_;
    int pending_ = 0;
    std::vector<std::thread> threads_;
    std::string profile_;
};

class SlowServiceScenarioTest : public ScenarioTest {};

TEST_F(SlowServiceScenarioTest, ANewPlayerSignsInAndPlaysThoughTheServiceIsSlow) {
    engine::Services::setBackend(std::make_shared<SlowBackend>());
    launch(1);
    EXPECT_EQ(run(), PlayBot::Status::Done) << transcript();
    EXPECT_TRUE(GameModel::authenticated);
    EXPECT_EQ(GameModel::myProfileID, "P-slow");
    EXPECT_EQ(gamesPlayed(), 1);
    play_.reset();
    engine::Services::installHeadless();
}

}  // namespace
