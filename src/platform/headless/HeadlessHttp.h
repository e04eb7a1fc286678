// A headless HTTP client: it records requests and answers them as a test scripts.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/services/HttpClient.h"

namespace engine {

class HeadlessHttpClient : public HttpClient {
  public:
    using Service = HttpClient;
    struct Sent {
        HttpRequest request;
        Done done;
        bool answered = false;
    };
    // Decides the answer of each new request; nothing leaves it for the test to answer.
    using Responder = std::function<std::optional<HttpResponse>(const HttpRequest&)>;

    void send(const HttpRequest& request, Done done) override;

    // Answers request `index` in a later frame; false when there is none or it was answered.
    bool respond(size_t index, HttpResponse response);
    void setResponder(Responder responder) { responder_ = std::move(responder); }
    const std::vector<Sent>& requests() const { return sent_; }

    static HttpResponse reply(int status, std::string body);
    static HttpResponse noReply(HttpFailure failure, std::string error);

  private:
    std::vector<Sent> sent_;
    Responder responder_;
};

}  // namespace engine
