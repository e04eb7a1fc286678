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
// slow clients cannot hold every worker), a short read timeout for request headers, TCP_NODELAY (a
// kept-alive client otherwise waits for a delayed acknowledgement on every reply), the payload limit
// for every method (GET included), and SIGPIPE ignored for the process. It owns the server's task
// queue and pre-routing handler: a service must not replace them. The listen backlog is raised after
// binding (raiseListenBacklog; LoopbackServer does it).
void tuneServer(httplib::Server& server, size_t payloadLimit = kDefaultPayloadLimit);

// The backlog a tuned service listens with.
inline constexpr int kListenBacklog = 1024;
// Listens again with kListenBacklog on a bound socket: the library's own listen uses 5, and Linux
// takes a second listen() on the same socket.
void raiseListenBacklog(int listeningSocket);

// TCP_NODELAY on the client's connections, SIGPIPE ignored for the process.
void tuneClient(httplib::Client& client);

// Threads the tuned server serves with on this machine.
size_t serverThreads();

}  // namespace backend
