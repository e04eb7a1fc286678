// Starting and stopping a loopback HTTP server.
#include "common/LoopbackServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>

#include "common/HttpTuning.h"

namespace backend {
namespace {
// Runs one HTTP server on a background thread. start() binds, raises the backlog and launches the
// accept loop, and stores the server only once that loop is seen running, so a failed start leaves
// the object idle and ready for another try. stop() ends the loop, joins the thread and clears the
// state; the destructor relies on it too. A non-null server_ marks the object as running, and
// finished_ is shared with the thread to tell when the loop has ended.
constexpr const char* kHost = "127.0.0.1";
}

LoopbackServer::~LoopbackServer() {
    stop();
}

std::string LoopbackServer::address() const {
    return std::string("http://") + kHost + ":" + std::to_string(port_);
}

std::optional<std::string> LoopbackServer::start(std::unique_ptr<httplib::Server> server, int port,
                                                 const std::string& what) {
    if (server_) return "The " + what + " already runs on " + address();
    if (port < 0 || port > 65535) return "Not a port: " + std::to_string(port);
    // The socket is only visible inside the callback, so its descriptor is passed out through a
    // shared slot that lives as long as the callback does.
    auto listening = std::make_shared<socket_t>(INVALID_SOCKET);
    server->set_socket_options([listening](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        *listening = sock;
    });
    // bind_to_port reports only success, so the requested port stands in for the result: 8080
    // gives 8080 when bound and -1 when taken.
    const int bound =
        port == 0 ? server->bind_to_any_port(kHost) : (server->bind_to_port(kHost, port) ? port : -1);
    if (bound <= 0) return "The " + what + " cannot listen on " + kHost + ":" + std::to_string(port);
    raiseListenBacklog(*listening);

    auto finished = std::make_shared<std::atomic<bool>>(false);
    httplib::Server* raw = server.get();
    thread_ = std::thread([raw, finished] {
        raw->listen_after_bind();
        finished->store(true);
    });
    // stop() only takes effect once the accept loop runs, so start() returns no earlier than that.
    while (!raw->is_running() && !finished->load())
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    if (finished->load()) {
        thread_.join();
        return "The " + what + " stopped as it started on " + kHost + ":" + std::to_string(bound);
    }
    server_ = std::move(server);
    finished_ = std::move(finished);
    port_ = bound;
    return std::nullopt;
}

void LoopbackServer::stop() {
    if (!server_) return;
    if (!finished_->load()) server_->stop();
    // The thread uses the server through a raw pointer, so it must end before the reset below. A
    // loop that ended by itself still needs this join.
    if (thread_.joinable()) thread_.join();
    server_.reset();
    finished_.reset();
    port_ = 0;
}

}  // namespace backend
