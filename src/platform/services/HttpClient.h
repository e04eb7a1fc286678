// Web requests: a GET or a JSON POST to an address, answered with a status and body or a failure.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct HttpRequest {
    std::string method = "GET";  // "GET" or "POST"
    std::string url;             // "http://host:port/path?query" (https too where the client can)
    std::string body;
    std::string contentType;  // sent with a body, e.g. "application/json"
    double timeoutSeconds = 10;
};

// Why a request got no reply.
enum class HttpFailure { None, InvalidUrl, Connection, Timeout, Other };

struct HttpResponse {
    int status = 0;  // 0 when no reply arrived
    std::string body;
    HttpFailure failure = HttpFailure::None;
    std::string error;  // what went wrong when no reply arrived

    bool replied() const { return failure == HttpFailure::None && status != 0; }
    // A reply with a 2xx status: what the game treats as a successful request.
    bool succeeded() const { return replied() && status >= 200 && status < 300; }
};

class HttpClient {
  public:
    using Done = std::function<void(const HttpResponse&)>;
    virtual ~HttpClient() = default;

    // Starts the request; `done` runs on the main thread in a later frame, exactly once.
    virtual void send(const HttpRequest& request, Done done) = 0;

    void get(const std::string& url, double timeoutSeconds, Done done) {
        send({"GET", url, "", "", timeoutSeconds}, std::move(done));
    }
    void postJson(const std::string& url, const std::string& json, double timeoutSeconds, Done done) {
        send({"POST", url, json, "application/json", timeoutSeconds}, std::move(done));
    }
};

}  // namespace engine
