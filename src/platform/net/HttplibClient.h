// The desktop HTTP client: each request runs on a thread of its own and answers on the main thread.
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/services/HttpClient.h"

namespace engine {

class HttplibClient : public HttpClient {
  public:
    HttplibClient() = default;
    // Waits for the requests in flight; their answers are dropped, as nobody is left to take them.
    ~HttplibClient() override;
    HttplibClient(const HttplibClient&) = delete;
    HttplibClient& operator=(const HttplibClient&) = delete;

    // "http://" and "https://" addresses; anything else fails with InvalidUrl.
    void send(const HttpRequest& request, Done done) override;
    // Blocks until every request sent so far has been answered (tests, shutdown).
    void waitIdle();

    struct Address {
        std::string base;  // "http://127.0.0.1:8080"
        std::string path;  // "/api/v1/entries/en/word", with any query
    };
    // Splits an address; nothing when it is not a plain http(s) address.
    static std::optional<Address> split(const std::string& url);
    // Runs a request on the calling thread (what each request thread does).
    static HttpResponse perform(const HttpRequest& request);

  private:
    struct Flight {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    void reapFinished();

    std::mutex mutex_;
    std::list<Flight> flights_;
    std::shared_ptr<std::atomic<bool>> closing_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace engine
