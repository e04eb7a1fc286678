// Purchase tokens of the local store: the order's product and id signed with Ed25519. The store signs
// with its private key; the service checks with the public key alone.
#pragma once

#include <optional>
#include <string>

namespace backend::receipts {

// The public key of the local store that desktop runs buy from (the setting "storeReceiptKey").
inline constexpr const char* kLocalStorePublicKey = "vcedh85B2O6iCBK4X5C7vmLVEofN5msH8FLLFNKMnQA=";

struct TokenClaims {
    std::string productId;
    std::string orderId;
};

// A signed token for the order; nothing when the key (base64 of the 32-byte Ed25519 seed) is unusable.
std::optional<std::string> signToken(const std::string& privateKeyBase64, const TokenClaims& claims);
// The claims of a token whose signature the public key (base64, 32 bytes) accepts; nothing for a
// token that is malformed, badly encoded, or signed by another key.
std::optional<TokenClaims> checkToken(const std::string& publicKeyBase64, const std::string& token);
// The public key that belongs to a private key, base64; empty when the key is unusable.
std::string publicKeyOf(const std::string& privateKeyBase64);

}  // namespace backend::receipts
