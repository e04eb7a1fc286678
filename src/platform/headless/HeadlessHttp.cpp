// A headless HTTP client: it records requests and answers them as a test scripts.
#include "platform/headless/HeadlessHttp.h"

#include "platform/MainThread.h"

namespace engine {

// Keeps each request with its callback and lets the responder answer it at once, or a test later
// by index; both ways go through respond(), which posts the callback to the main thread.
void HeadlessHttpClient::send(const HttpRequest& request, Done done) {
    sent_.push_back({request, std::move(done)});
    if (!responder_) return;
    if (auto answer = responder_(request)) respond(sent_.size() - 1, std::move(*answer));
}

bool HeadlessHttpClient::respond(size_t index, HttpResponse response) {
    if (index >= sent_.size() || sent_[index].answered) return false;
    // Set before the callback has run, so a second answer to the same request is refused in the
    // meantime.
    sent_[index].answered = true;
    // The callback is copied, so it does not matter if sent_ grows before it runs.
    MainThread::post([done = sent_[index].done, response = std::move(response)] {
        if (done) done(response);
    });
    return true;
}

HttpResponse HeadlessHttpClient::reply(int status, std::string body) {
    HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

HttpResponse HeadlessHttpClient::noReply(HttpFailure failure, std::string error) {
    HttpResponse r;
    r.failure = failure;
    r.error = std::move(error);
    return r;
}

}  // namespace engine
