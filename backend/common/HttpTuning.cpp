// The shared HTTP settings of the backend's servers and clients.
#include "common/HttpTuning.h"

#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <mutex>
#include <thread>

namespace backend {
namespace {

void ignoreSigpipe() {
    static std::once_flag once;
    std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

// Each kept-alive connection holds a worker while it is open, so the pool is a few per core and never
// below what a handful of clients need.
size_t workerCount() {
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<size_t>(cores * 4, 16, 256);
}

}  // namespace

void tuneServer(httplib::Server& server) {
    ignoreSigpipe();
    server.set_tcp_nodelay(true);
    server.new_task_queue = [] { return new httplib::ThreadPool(workerCount()); };
    server.set_read_timeout(2, 0);
    server.set_write_timeout(5, 0);
    server.set_keep_alive_timeout(5);
    // The library's default closes a kept-alive connection after 5 requests.
    server.set_keep_alive_max_count(1000);
    server.set_payload_max_length(kMaxPayloadBytes);
}

void raiseListenBacklog(int listeningSocket) {
    if (listeningSocket >= 0) ::listen(listeningSocket, kListenBacklog);
}

void tuneClient(httplib::Client& client) {
    ignoreSigpipe();
    client.set_tcp_nodelay(true);
}

}  // namespace backend
