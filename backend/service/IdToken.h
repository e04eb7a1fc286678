// Google-style id tokens: base64url(header) "." base64url(claims) "." base64url(Ed25519 signature over
// the first two parts). The identity stand-in of desktop runs signs them with its private key; the
// service checks them with the public key alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace backend::idtoken {

// The public key of the identity stand-in that desktop runs sign in with (the setting "googleTokenKey").
inline constexpr const char* kLocalIdentityPublicKey = "llr00VVquz5tLJ7mtKkv7GYZFTGCEaIyDnFPFeWJzGE=";
// The issuer the stand-in writes and the service expects (the setting "googleTokenIssuer").
inline constexpr const char* kLocalIdentityIssuer = "https://accounts.vantoril.local";
// A token is valid this long after it was issued.
inline constexpr int64_t kLifetimeSeconds = 600;
// Clocks may differ this much between the signer and the service.
inline constexpr int64_t kClockSkewSeconds = 60;
inline constexpr size_t kMaxTokenLength = 4096;

struct Claims {
    std::string iss, aud, sub, email;
    int64_t iat = 0, exp = 0;
};

// A signed token for the claims; nothing when the key (base64 of the 32-byte Ed25519 seed) is unusable.
std::optional<std::string> sign(const std::string& privateKeyBase64, const Claims& claims);

struct Checked {
    std::optional<Claims> claims;  // set when the token is accepted
    std::string why;               // why it was refused
};
// The claims of a token that is well formed, signed by the public key's owner, from `issuer`, for
// `audience`, issued no later than `now` + skew and not expired before `now` - skew.
Checked check(const std::string& publicKeyBase64, const std::string& token, const std::string& issuer,
              const std::string& audience, int64_t now);

}  // namespace backend::idtoken
