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
// end the process). The listen backlog is the library's (5) until raiseListenBacklog after binding.
void tuneServer(httplib::Server& server);
// Listens again with a backlog of kListenBacklog on a bound socket (Linux takes a second listen()).
void raiseListenBacklog(int listeningSocket);
constexpr int kListenBacklog = 1024;
// TCP_NODELAY and SIGPIPE ignored; timeouts stay the caller's.
void tuneClient(httplib::Client& client);

// The largest request body a service takes.
constexpr unsigned long kMaxPayloadBytes = 1024 * 1024;

}  // namespace backend
