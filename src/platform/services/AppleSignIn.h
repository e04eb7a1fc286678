// The Apple sign-in component; this platform has none, so its sign-in always answers with an error.
#pragma once

#include <functional>
#include <string>

namespace engine {

struct AppleSignInResult {
    std::string error;  // non-empty when the sign-in did not happen
    std::string userId;
    std::string identityToken;
};

class AppleSignInService {
  public:
    virtual ~AppleSignInService() = default;
    virtual bool supported() const = 0;
    virtual void signIn(std::function<void(const AppleSignInResult&)> done) = 0;
};

}  // namespace engine
