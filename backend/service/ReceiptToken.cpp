// Ed25519 signing and checking of purchase tokens through OpenSSL. A token is
// base64url(claims JSON) "." base64url(signature over those JSON bytes).
#include "service/ReceiptToken.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

namespace backend::receipts {
namespace {

constexpr size_t kKeyBytes = 32;
constexpr size_t kSignatureBytes = 64;
constexpr size_t kMaxTokenLength = 2048;

using Bytes = std::vector<unsigned char>;
using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

std::string encode(const unsigned char* data, size_t n, bool url) {
    std::string out(4 * ((n + 2) / 3) + 1, '\0');
    const int len = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(n));
    out.resize(static_cast<size_t>(len));
    if (!url) return out;
    while (!out.empty() && out.back() == '=') out.pop_back();
    for (char& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
    return out;
}

// Standard or url-safe base64, padded or not; nothing for any other character or a bad length.
std::optional<Bytes> decode(std::string text, bool url) {
    for (char& c : text) {
        if (url && (c == '+' || c == '/')) return std::nullopt;
        if (url) c = c == '-' ? '+' : c == '_' ? '/' : c;
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '+' || c == '/' || c == '=';
        if (!ok) return std::nullopt;
    }
    if (url)
        while (text.size() % 4) text += '=';
    if (text.empty() || text.size() % 4) return std::nullopt;
    const size_t firstPad = text.find('=');
    if (firstPad != std::string::npos && (firstPad < text.size() - 2 || text.back() != '=' ||
                                          text.find_first_not_of('=', firstPad) != std::string::npos))
        return std::nullopt;
    Bytes out(text.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    size_t pad = 0;
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) ++pad;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

KeyPtr privateKey(const std::string& base64) {
    const auto seed = decode(base64, false);
    if (!seed || seed->size() != kKeyBytes) return {nullptr, EVP_PKEY_free};
    return {EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed->data(), seed->size()),
            EVP_PKEY_free};
}

KeyPtr publicKey(const std::string& base64) {
    const auto raw = decode(base64, false);
    if (!raw || raw->size() != kKeyBytes) return {nullptr, EVP_PKEY_free};
    return {EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw->data(), raw->size()), EVP_PKEY_free};
}

}  // namespace

std::string publicKeyOf(const std::string& privateKeyBase64) {
    const KeyPtr key = privateKey(privateKeyBase64);
    if (!key) return "";
    unsigned char raw[kKeyBytes];
    size_t n = sizeof raw;
    if (EVP_PKEY_get_raw_public_key(key.get(), raw, &n) != 1 || n != kKeyBytes) return "";
    return encode(raw, n, false);
}

std::optional<std::string> signToken(const std::string& privateKeyBase64, const TokenClaims& claims) {
    const KeyPtr key = privateKey(privateKeyBase64);
    if (!key) return std::nullopt;
    unsigned char nonce[12];
    if (RAND_bytes(nonce, sizeof nonce) != 1) return std::nullopt;
    const nlohmann::json body = {{"productId", claims.productId},
                                 {"orderId", claims.orderId},
                                 {"nonce", encode(nonce, sizeof nonce, true)}};
    const std::string text = body.dump();
    MdCtxPtr ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned char signature[kSignatureBytes];
    size_t n = sizeof signature;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), signature, &n, reinterpret_cast<const unsigned char*>(text.data()),
                       text.size()) != 1)
        return std::nullopt;
    return encode(reinterpret_cast<const unsigned char*>(text.data()), text.size(), true) + "." +
           encode(signature, n, true);
}

std::optional<TokenClaims> checkToken(const std::string& publicKeyBase64, const std::string& token) {
    if (token.size() > kMaxTokenLength) return std::nullopt;
    const size_t dot = token.find('.');
    if (dot == std::string::npos || token.find('.', dot + 1) != std::string::npos) return std::nullopt;
    const auto claims = decode(token.substr(0, dot), true);
    const auto signature = decode(token.substr(dot + 1), true);
    if (!claims || !signature || signature->size() != kSignatureBytes) return std::nullopt;
    const KeyPtr key = publicKey(publicKeyBase64);
    if (!key) return std::nullopt;
    MdCtxPtr ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestVerify(ctx.get(), signature->data(), signature->size(), claims->data(), claims->size()) !=
            1)
        return std::nullopt;
    const auto body = nlohmann::json::parse(claims->begin(), claims->end(), nullptr, false);
    if (!body.is_object()) return std::nullopt;
    const auto product = body.find("productId");
    const auto order = body.find("orderId");
    if (product == body.end() || order == body.end() || !product->is_string() || !order->is_string())
        return std::nullopt;
    return TokenClaims{product->get<std::string>(), order->get<std::string>()};
}

}  // namespace backend::receipts
