// The game backend's client: login, cloud scripts, entity singletons, messages and player state.
#pragma once

#include <functional>
#include <string>

namespace engine {

// A failed backend call: HTTP-like status, the backend's reason code and its error text.
struct BackendError {
    int status = 0;
    int reasonCode = 0;
    std::string error;
};

class BackendService {
public:
    using Success = std::function<void(const std::string& replyJson)>;
    using Failure = std::function<void(const BackendError&)>;
    virtual ~BackendService() = default;

    // Runs a named cloud script with a JSON body; exactly one of the handlers is called, on the
    // main thread, in a later frame.
    virtual void runCloudScript(const std::string& script, const std::string& bodyJson, Success onSuccess,
                                Failure onFailure) = 0;
};

}  // namespace engine
