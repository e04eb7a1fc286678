// Google identities of profiles: the id token a login or attach brings is checked against the identity
// provider's public key, and each identity (the token's subject) belongs to at most one profile.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "service/IdToken.h"
#include "service/Storage.h"

namespace backend::google {

struct Options {
    // The provider's Ed25519 public key (base64 of 32 bytes); the service never holds the private key.
    std::string publicKey = idtoken::kLocalIdentityPublicKey;
    std::string issuer = idtoken::kLocalIdentityIssuer;
    // The game's web client id, which every token must be issued for.
    std::string audience = "vantoril-desktop.apps.vantoril.local";
};

inline constexpr int kTokenRefused = 40211;
inline constexpr int kHeldByAnother = 40212;

// A request this part refuses: nothing it asked for was done.
struct Refused {
    int status;
    int reason;
    std::string message;
};

const std::vector<std::string>& schema();

// The identity of the body's "idToken", whose "email" must be the token's; throws Refused (40211).
idtoken::Claims checkedIdentity(const Options& o, const nlohmann::ordered_json& body, int64_t now);
// The profile that holds the identity, if any.
std::optional<std::string> ownerOf(SqlSession& s, const idtoken::Claims& who);
// Gives the identity to `profile` (replacing a Google identity it held before); throws Refused (40212)
// when another profile holds it.
void attach(SqlSession& s, const std::string& profile, const idtoken::Claims& who, int64_t now);
// Moves the identity from its owner to `profile`; the owner's balances come along.
// Returns the former owner (to be deleted by the caller), or nothing when there was none.
std::optional<std::string> takeOver(SqlSession& s, const std::string& profile, const idtoken::Claims& who,
                                    int64_t now);
void forget(SqlSession& s, const std::string& profile);

}  // namespace backend::google
