// The Google sign-in client: a configured sign-in that gives the player's e-mail and an id token.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct GoogleSignInConfig {
    std::string webClientId;
    bool requestEmail = true;
    bool requestIdToken = true;
    bool useGameSignIn = false;
};

struct GoogleSignInError {
    std::string statusName;  // e.g. "NetworkError"
    std::string message;
};

struct GoogleSignInResult {
    enum class Outcome { Success, Cancelled, Faulted };
    Outcome outcome = Outcome::Cancelled;
    std::string email;
    std::string idToken;
    std::vector<GoogleSignInError> errors;  // a fault's inner errors, possibly none
};

class GoogleSignInService {
  public:
    virtual ~GoogleSignInService() = default;
    virtual void configure(const GoogleSignInConfig& config) = 0;
    virtual bool configured() const = 0;
    // `done` runs on the main thread in a later frame, whatever thread the client finished on.
    virtual void signIn(std::function<void(const GoogleSignInResult&)> done) = 0;
};

}  // namespace engine
