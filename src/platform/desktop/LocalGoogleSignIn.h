// The Google sign-in of desktop runs: an account chooser drawn over the game with the authored test
// accounts and Cancel. Choosing an account gives its e-mail and an id token signed with the stand-in's
// Ed25519 key; the backend holds only the public half.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/services/GoogleSignIn.h"

namespace engine {

class GameObject;

class LocalGoogleSignIn : public GoogleSignInService {
  public:
    struct Account {
        std::string name, email, sub;
    };
    // `signingKey`: base64 of the 32-byte Ed25519 seed (the setting "googleSigningKey"); `issuer` the
    // tokens' "iss" (the setting "googleTokenIssuer").
    LocalGoogleSignIn(std::string signingKey, std::string issuer);
    ~LocalGoogleSignIn() override;

    void configure(const GoogleSignInConfig& config) override { config_ = config; }
    bool configured() const override { return config_.has_value(); }
    // Shows the chooser; a second sign-in while it shows cancels the first.
    void signIn(std::function<void(const GoogleSignInResult&)> done) override;

    // The chooser's answers, as its buttons give them.
    void choose(size_t account);
    void cancel();
    bool chooserShown() const { return chooser_ != nullptr; }

    // The authored test accounts, in order.
    static const std::vector<Account>& accounts();

  private:
    void showChooser();
    void closeChooser();
    void finish(GoogleSignInResult result);

    std::string signingKey_, issuer_;
    std::optional<GoogleSignInConfig> config_;
    std::function<void(const GoogleSignInResult&)> done_;
    GameObject* chooser_ = nullptr;
};

}  // namespace engine
