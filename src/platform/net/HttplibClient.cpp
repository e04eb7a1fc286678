// The desktop HTTP client on cpp-httplib.
#include "platform/net/HttplibClient.h"

#include <httplib.h>

#include <chrono>
#include <cmath>

#include "common/HttpTuning.h"
#include "platform/MainThread.h"
#include "platform/Services.h"
#include "platform/desktop/DesktopUrlOpener.h"

namespace engine {
namespace {

// Carries out HTTP requests on worker threads and reports success and failure alike as an
// HttpResponse value. send() starts a thread that calls perform() and hands the answer to
// MainThread::post; perform() has split() cut the address into the host part and the path, which
// httplib takes separately. The threads are kept in flights_ under mutex_ until a later send() or
// waitIdle() joins them.
HttpResponse failure(HttpFailure kind, std::string error) {
    HttpResponse r;
    r.failure = kind;
    r.error = std::move(error);
    return r;
}

// Whole seconds and the microseconds left over, as httplib wants its timeouts.
std::pair<time_t, time_t> splitSeconds(double seconds) {
    // The negated test also catches NaN, which fails any comparison. With zero, negative and
    // infinite values it falls back to 10 seconds; 2.5 gives {2, 500000}.
    if (!(seconds > 0) || !std::isfinite(seconds)) seconds = 10;
    const auto whole = static_cast<time_t>(seconds);
    return {whole, static_cast<time_t>(std::lround((seconds - static_cast<double>(whole)) * 1e6))};
}

}  // namespace

HttplibClient::~HttplibClient() {
    waitIdle();
}

std::optional<HttplibClient::Address> HttplibClient::split(const std::string& url) {
    // Control characters and blanks would let an address smuggle extra header lines.
    for (const unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return std::nullopt;
    size_t schemeEnd = 0;
    if (url.rfind("http://", 0) == 0)
        schemeEnd = 7;
    else if (url.rfind("https://", 0) == 0)
        schemeEnd = 8;
    else
        return std::nullopt;
    const size_t pathStart = url.find_first_of("/?#", schemeEnd);
    Address a;
    a.base = url.substr(0, pathStart);
    if (a.base.size() == schemeEnd) return std::nullopt;  // no host
    a.path = pathStart == std::string::npos ? "/" : url.substr(pathStart);
    if (a.path.front() != '/') a.path = "/" + a.path;
    // A fragment is not part of an HTTP request, so "/a?b=1#c" is sent as "/a?b=1".
    if (const size_t fragment = a.path.find('#'); fragment != std::string::npos) a.path.erase(fragment);
    return a;
}

HttpResponse HttplibClient::perform(const HttpRequest& request) {
    const auto address = split(request.url);
    // The address is left out of the error: its query may carry an API key.
    if (!address) return failure(HttpFailure::InvalidUrl, "Unsupported address");
    if (request.method != "GET" && request.method != "POST")
        return failure(HttpFailure::InvalidUrl, "Unsupported method: " + request.method);

    httplib::Client client(address->base);
    if (!client.is_valid()) return failure(HttpFailure::InvalidUrl, "Unsupported address");
    backend::tuneClient(client);
    const auto [sec, usec] = splitSeconds(request.timeoutSeconds);
    client.set_connection_timeout(sec, usec);
    client.set_read_timeout(sec, usec);
    client.set_write_timeout(sec, usec);
    client.set_follow_location(true);

    const auto started = std::chrono::steady_clock::now();
    httplib::Result result =
        request.method == "GET"
            ? client.Get(address->path)
            : client.Post(address->path, request.body,
                          request.contentType.empty() ? "application/octet-stream" : request.contentType);
    if (!result) {
        const httplib::Error error = result.error();
        // With a timeout of 10 seconds, a read error after 9.5 counts as a timeout, while one
        // after 2 is reported as Other.
        const double waited =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // A read that gives up after the whole timeout is the server not answering in time.
        const bool timedOut = error == httplib::Error::ConnectionTimeout ||
                              (error == httplib::Error::Read && waited >= request.timeoutSeconds * 0.9);
        if (timedOut) return failure(HttpFailure::Timeout, "Request timed out");
        if (error == httplib::Error::Connection) return failure(HttpFailure::Connection, "Could not connect");
        return failure(HttpFailure::Other, httplib::to_string(error));
    }
    // A reply with an error status also ends here: a 404 leaves `failure` at its default, so
    // callers must check `status` too.
    HttpResponse r;
    r.status = result->status;
    r.body = result->body;
    return r;
}

// The caller must hold mutex_, as send() does.
void HttplibClient::reapFinished() {
    for (auto it = flights_.begin(); it != flights_.end();) {
        if (it->finished->load()) {
            // A thread has to be joined before its Flight is erased; destroying a joinable
            // std::thread ends the program.
            it->thread.join();
            it = flights_.erase(it);
        } else {
            ++it;
        }
    }
}

void HttplibClient::send(const HttpRequest& request, Done done) {
    std::lock_guard lock(mutex_);
    reapFinished();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // Everything is captured by value, since the thread outlives this call and the caller's
    // request may be gone by then.
    std::thread thread([request, done = std::move(done), finished, closing = closing_]() mutable {
        HttpResponse response = perform(request);
        if (!closing->load())
            MainThread::post([done = std::move(done), response = std::move(response)] {
                if (done) done(response);
            });
        // Set as the thread's last step, so the join in reapFinished() hardly holds up the next
        // send().
        finished->store(true);
    });
    flights_.push_back({std::move(thread), std::move(finished)});
}

void HttplibClient::waitIdle() {
    std::list<Flight> flights;
    {
        std::lock_guard lock(mutex_);
        // Taking the list out under the lock lets the joins run without it; send() stays usable
        // meanwhile, and requests started after the swap are not waited for.
        flights.swap(flights_);
    }
    for (auto& f : flights) f.thread.join();
}

void Services::installDesktop() {
    // Comes first, so that the two desktop services set below have the last word.
    installHeadless();
    setHttp(std::make_shared<HttplibClient>());
    set<UrlOpener>(std::make_shared<DesktopUrlOpener>());
}

}  // namespace engine
