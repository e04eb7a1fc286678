// The HTTP settings every program of the backend shares, for its servers and its clients.
#pragma once

namespace httplib {
class Server;
class Client;
}  // namespace httplib

namespace backend {

// TCP_NODELAY (a kept-alive client otherwise waits for the delayed acknowledgement of every reply), a
// worker pool sized to the machine, a short read timeout so that slow clients cannot hold the workers,
// the payload limit of kMaxPayloadBytes and SIGPIPE ignored (a client that hangs up mid-reply must not
// end the process). The listen backlog is raised for every program at build time
// (CPPHTTPLIB_LISTEN_BACKLOG, set on the cpp-httplib target).
void tuneServer(httplib::Server& server);
// TCP_NODELAY and SIGPIPE ignored; timeouts stay the caller's.
void tuneClient(httplib::Client& client);

// The largest request body a service takes.
constexpr unsigned long kMaxPayloadBytes = 1024 * 1024;

}  // namespace backend
