// The connection settings every HTTP service and client of the project runs with.
#include "common/HttpTuning.h"

#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace backend {
namespace {

// A request's headers must come within this of each other; a client that trickles them frees its
// worker soon after it stalls.
constexpr time_t kReadTimeoutSeconds = 2;
constexpr time_t kWriteTimeoutSeconds = 5;
constexpr size_t kKeepAliveRequests = 1000;

void ignoreSigpipe() {
    // A peer that resets its connection mid-reply must end that send with an error, not the process.
    static std::once_flag once;
    std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

// The body size a request announces; anything that is not a plain number counts as too large.
uint64_t declaredLength(const std::string& header) {
    if (header.empty()) return 0;
    if (header.size() > 18 || header.find_first_not_of("0123456789") != std::string::npos) return UINT64_MAX;
    return std::stoull(header);
}

}  // namespace

size_t serverThreads() {
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::max<size_t>(32, cores * 4);
}

void tuneServer(httplib::Server& server, size_t payloadLimit) {
    ignoreSigpipe();
    server.new_task_queue = [] { return new httplib::ThreadPool(serverThreads()); };
    server.set_tcp_nodelay(true);
    server.set_read_timeout(kReadTimeoutSeconds, 0);
    server.set_write_timeout(kWriteTimeoutSeconds, 0);
    server.set_keep_alive_max_count(kKeepAliveRequests);
    server.set_payload_max_length(payloadLimit);
    // The library checks the limit only for methods it reads a body for, and then reads the body
    // away before answering 413, so the client always sees the answer. Any other method's body is
    // never read: a GET with a body would otherwise be answered and its body taken as the next
    // request, so it is refused and the connection closed.
    server.set_pre_routing_handler([payloadLimit](const httplib::Request& req, httplib::Response& res) {
        const std::string length = req.get_header_value("Content-Length");
        const bool libraryReadsBody = req.method == "POST" || req.method == "PUT" || req.method == "PATCH" ||
                                      (req.method == "DELETE" && !length.empty());
        if (libraryReadsBody || length.empty() || length == "0")
            return httplib::Server::HandlerResponse::Unhandled;
        res.status = declaredLength(length) > payloadLimit ? 413 : 400;
        res.set_header("Connection", "close");
        return httplib::Server::HandlerResponse::Handled;
    });
}

void raiseListenBacklog(int listeningSocket) {
    if (listeningSocket >= 0) ::listen(listeningSocket, kListenBacklog);
}

void tuneClient(httplib::Client& client) {
    ignoreSigpipe();
    client.set_tcp_nodelay(true);
}

}  // namespace backend
