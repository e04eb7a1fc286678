// Ed25519 signing and checking of purchase tokens through OpenSSL. A token is
// base64url(claims JSON) "." base64url(signature over those JSON bytes).
#include "service/ReceiptToken.h"

#include <openssl/rand.h>

#include <nlohmann/json.hpp>

#include "service/Ed25519.h"

namespace backend::receipts {
namespace {
// Builds and checks tokens in two halves split by one dot, where the signature covers the decoded
// JSON bytes and not their base64url text. The cap is applied before anything is decoded, so an
// oversized input costs no more than a length comparison.
constexpr size_t kMaxTokenLength = 2048;
}  // namespace

std::string publicKeyOf(const std::string& privateKeyBase64) {
    return ed25519::publicKeyOf(privateKeyBase64);
}

std::optional<std::string> signToken(const std::string& privateKeyBase64, const TokenClaims& claims) {
    unsigned char nonce[12];
    if (RAND_bytes(nonce, sizeof nonce) != 1) return std::nullopt;
    // The nonce makes two tokens for the same order differ; 12 bytes encode to 16 characters with
    // no padding.
    const nlohmann::json body = {{"productId", claims.productId},
                                 {"orderId", claims.orderId},
                                 {"nonce", ed25519::encode(nonce, sizeof nonce, true)}};
    const std::string text = body.dump();
    const auto signature = ed25519::sign(privateKeyBase64, text);
    if (!signature) return std::nullopt;
    return ed25519::encode(text, true) + "." + *signature;
}

std::optional<TokenClaims> checkToken(const std::string& publicKeyBase64, const std::string& token) {
    if (token.size() > kMaxTokenLength) return std::nullopt;
    const size_t dot = token.find('.');
    // Exactly one dot may occur: "a.b" splits at 1, while "ab" and "a.b.c" are turned away.
    if (dot == std::string::npos || token.find('.', dot + 1) != std::string::npos) return std::nullopt;
    const auto claims = ed25519::decode(token.substr(0, dot), true);
    if (!claims) return std::nullopt;
    const std::string text(claims->begin(), claims->end());
    if (!ed25519::verify(publicKeyBase64, text, token.substr(dot + 1))) return std::nullopt;
    // Parsed only once the signature holds; with exceptions off, bad JSON yields a discarded
    // value, which is_object() rejects.
    const auto body = nlohmann::json::parse(text, nullptr, false);
    if (!body.is_object()) return std::nullopt;
    const auto product = body.find("productId");
    const auto order = body.find("orderId");
    if (product == body.end() || order == body.end() || !product->is_string() || !order->is_string())
        return std::nullopt;
    return TokenClaims{product->get<std::string>(), order->get<std::string>()};
}

}  // namespace backend::receipts
