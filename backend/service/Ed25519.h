// Ed25519 signatures through OpenSSL, and the base64 forms the signed tokens are written in.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace backend::ed25519 {

using Bytes = std::vector<unsigned char>;

// Base64 of bytes: standard with padding, or url-safe without it.
std::string encode(const unsigned char* data, size_t n, bool url);
inline std::string encode(const std::string& text, bool url) {
    return encode(reinterpret_cast<const unsigned char*>(text.data()), text.size(), url);
}
// Standard or url-safe base64, padded or not; nothing for any other character or a bad length.
std::optional<Bytes> decode(std::string text, bool url);

// The url-safe base64 signature of `message` by the private key (base64 of the 32-byte seed); nothing
// when the key is unusable.
std::optional<std::string> sign(const std::string& privateKeyBase64, const std::string& message);
// Whether the url-safe base64 `signature` is the public key's (base64, 32 bytes) over `message`.
bool verify(const std::string& publicKeyBase64, const std::string& message, const std::string& signature);
// The public key that belongs to a private key, base64; empty when the key is unusable.
std::string publicKeyOf(const std::string& privateKeyBase64);

}  // namespace backend::ed25519
