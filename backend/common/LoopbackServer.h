// An HTTP server on 127.0.0.1 in a thread of its own, as every service of the backend runs.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace backend {

class LoopbackServer {
  public:
    LoopbackServer() = default;
    // Stops the server if it still runs.
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Binds 127.0.0.1 on `port` (0: any free port) with address reuse but no port sharing (a second
    // service on a taken port fails instead of splitting the requests), raises the listen backlog and
    // serves `server` until stop(); returns once requests are accepted, or an error text naming `what`.
    std::optional<std::string> start(std::unique_ptr<httplib::Server> server, int port,
                                     const std::string& what);
    // Stops accepting, lets the requests under way finish and waits for the server's threads.
    void stop();
    bool running() const { return server_ != nullptr; }
    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string address() const;

  private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::shared_ptr<std::atomic<bool>> finished_;
    int port_ = 0;
};

}  // namespace backend
