// The connection settings every HTTP service and client of the project runs with.
#pragma once

#include <cstddef>

namespace httplib {
class Server;
class Client;
}  // namespace httplib

namespace backend {

// Requests larger than this are refused with 413 unless a service asks for another limit.
inline constexpr size_t kDefaultPayloadLimit = 64 * 1024;

// Call before binding. Sets: a worker pool sized to the machine (at least 32 threads, so a handful of
// slow clients cannot hold every worker), a short read timeout for request headers, a listen backlog
// of 1024, TCP_NODELAY (a kept-alive client otherwise waits for a delayed acknowledgement on every
// reply), address reuse without port sharing, the payload limit for every method (GET included),
// and SIGPIPE ignored for the process. It owns the server's socket options, task queue and
// pre-routing handler: a service must not replace them.
void tuneServer(httplib::Server& server, size_t payloadLimit = kDefaultPayloadLimit);

// TCP_NODELAY on the client's connections, SIGPIPE ignored for the process.
void tuneClient(httplib::Client& client);

// Threads the tuned server serves with on this machine.
size_t serverThreads();

}  // namespace backend
