// Signing and checking id tokens.
#include "service/IdToken.h"

#include <nlohmann/json.hpp>

#include "service/Ed25519.h"

namespace backend::idtoken {
namespace {

using Json = nlohmann::json;

// Builds and checks signed three-part tokens. sign encodes the header and claims and signs that
// joined text; check splits the token again, verifies the signature over the same text and then
// reads the claims. The first failed test ends the check with a short reason.
const char* const kHeader = R"({"alg":"EdDSA","typ":"JWT"})";

std::optional<Json> part(const std::string& text) {
    // The flag asks for the same encoding variant that sign uses for its parts.
    const auto bytes = ed25519::decode(text, true);
    if (!bytes) return std::nullopt;
    // Parsing without exceptions turns bad JSON into a discarded value, which is not an object and
    // so is refused.
    Json j = Json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!j.is_object()) return std::nullopt;
    return j;
}

bool readText(const Json& j, const char* key, std::string& out) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return !out.empty() && out.size() <= 320;
}

bool readTime(const Json& j, const char* key, int64_t& out) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return false;
    // Larger unsigned values could turn negative in the signed read below. Staying under half the
    // range also leaves room for adding the clock skew.
    if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX / 2)) return false;
    out = it->get<int64_t>();
    return out >= 0 && out < INT64_MAX / 2;
}

}  // namespace

std::optional<std::string> sign(const std::string& privateKeyBase64, const Claims& c) {
    const Json body = {{"iss", c.iss},     {"aud", c.aud}, {"sub", c.sub},
                       {"email", c.email}, {"iat", c.iat}, {"exp", c.exp}};
    const std::string signedPart = ed25519::encode(kHeader, true) + "." + ed25519::encode(body.dump(), true);
    const auto signature = ed25519::sign(privateKeyBase64, signedPart);
    if (!signature) return std::nullopt;
    return signedPart + "." + *signature;
}

Checked check(const std::string& publicKeyBase64, const std::string& token, const std::string& issuer,
              const std::string& audience, int64_t now) {
    if (token.empty() || token.size() > kMaxTokenLength) return {std::nullopt, "the token's length"};
    const size_t a = token.find('.');
    // Without a first dot, b takes npos too, so one test covers both missing dots.
    const size_t b = a == std::string::npos ? a : token.find('.', a + 1);
    if (b == std::string::npos || token.find('.', b + 1) != std::string::npos)
        return {std::nullopt, "not three parts"};
    const auto header = part(token.substr(0, a));
    if (!header || header->value("alg", "") != "EdDSA") return {std::nullopt, "the header"};
    // The signature covers the text as received, up to the second dot, so the claims are not read
    // before it holds.
    if (!ed25519::verify(publicKeyBase64, token.substr(0, b), token.substr(b + 1)))
        return {std::nullopt, "the signature"};
    const auto body = part(token.substr(a + 1, b - a - 1));
    if (!body) return {std::nullopt, "the claims"};
    Claims c;
    if (!readText(*body, "iss", c.iss) || !readText(*body, "aud", c.aud) || !readText(*body, "sub", c.sub) ||
        !readText(*body, "email", c.email) || !readTime(*body, "iat", c.iat) ||
        !readTime(*body, "exp", c.exp))
        return {std::nullopt, "a missing claim"};
    if (c.iss != issuer) return {std::nullopt, "the issuer"};
    if (c.aud != audience) return {std::nullopt, "the audience"};
    // With exp 1000 and a skew of 60, the token passes up to 1060 and is refused from 1061.
    if (c.exp + kClockSkewSeconds < now) return {std::nullopt, "expired"};
    if (c.iat > now + kClockSkewSeconds) return {std::nullopt, "issued in the future"};
    return {c, ""};
}

}  // namespace backend::idtoken
