// Ed25519 signatures through OpenSSL, and the base64 forms the signed tokens are written in.
#include "service/Ed25519.h"

#include <openssl/evp.h>

#include <memory>

namespace backend::ed25519 {
namespace {

// Signs messages and checks signatures with Ed25519, leaving the cryptography to OpenSSL. Keys are
// standard padded base64 of 32 raw bytes, while signatures are written as unpadded URL-style
// base64 of 64 bytes. Signing and verifying both pass their text through decode() and check the
// length before OpenSSL gets the bytes. No state is kept between calls, and smart pointers free
// the OpenSSL objects on every return path.
constexpr size_t kKeyBytes = 32;
constexpr size_t kSignatureBytes = 64;

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// Expects the bare 32-byte seed, not a PEM or DER container. Bad base64, a wrong length or a
// refusal by OpenSSL all give an empty pointer, which callers must test.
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

std::string encode(const unsigned char* data, size_t n, bool url) {
    // Each started group of 3 bytes takes 4 characters, and EVP_EncodeBlock adds a terminating
    // NUL: 64 bytes need 4 * 22 + 1 = 89, cut to 88 below. The URL form then drops two '=' and has
    // 86.
    std::string out(4 * ((n + 2) / 3) + 1, '\0');
    const int len = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(n));
    out.resize(static_cast<size_t>(len));
    if (!url) return out;
    while (!out.empty() && out.back() == '=') out.pop_back();
    for (char& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
    return out;
}

std::optional<Bytes> decode(std::string text, bool url) {
    for (char& c : text) {
        // Must come before the mapping, after which a '+' from the caller could not be told from a
        // translated '-'.
        if (url && (c == '+' || c == '/')) return std::nullopt;
        if (url) c = c == '-' ? '+' : c == '_' ? '/' : c;
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '+' || c == '/' || c == '=';
        if (!ok) return std::nullopt;
    }
    // Puts back the stripped padding, so 86 characters become 88. A length such as 5 would gain
    // three '=', which the padding check below refuses.
    if (url)
        while (text.size() % 4) text += '=';
    if (text.empty() || text.size() % 4) return std::nullopt;
    // Padding may only be one or two '=' at the very end. The subtraction cannot wrap, because the
    // text has at least 4 characters by now.
    const size_t firstPad = text.find('=');
    if (firstPad != std::string::npos && (firstPad < text.size() - 2 || text.back() != '=' ||
                                          text.find_first_not_of('=', firstPad) != std::string::npos))
        return std::nullopt;
    Bytes out(text.size() / 4 * 3);
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes: a 44-character key decodes to 33 bytes, and
    // taking off its one '=' leaves 32.
    size_t pad = 0;
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) ++pad;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

std::string publicKeyOf(const std::string& privateKeyBase64) {
    const KeyPtr key = privateKey(privateKeyBase64);
    if (!key) return "";
    unsigned char raw[kKeyBytes];
    // Goes in as the buffer's capacity and comes back as the length written.
    size_t n = sizeof raw;
    if (EVP_PKEY_get_raw_public_key(key.get(), raw, &n) != 1 || n != kKeyBytes) return "";
    return encode(raw, n, false);
}

std::optional<std::string> sign(const std::string& privateKeyBase64, const std::string& message) {
    const KeyPtr key = privateKey(privateKeyBase64);
    if (!key) return std::nullopt;
    MdCtxPtr ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned char signature[kSignatureBytes];
    size_t n = sizeof signature;
    // The digest stays null because Ed25519 does its own hashing, and OpenSSL offers it only
    // through the one-shot call, not through update and final.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), signature, &n, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) != 1)
        return std::nullopt;
    return encode(signature, n, true);
}

bool verify(const std::string& publicKeyBase64, const std::string& message, const std::string& signature) {
    const auto raw = decode(signature, true);
    if (!raw || raw->size() != kSignatureBytes) return false;
    const KeyPtr key = publicKey(publicKeyBase64);
    if (!key) return false;
    MdCtxPtr ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // Compared with 1 because OpenSSL may return a negative value on error, which would convert to
    // true.
    return ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
           EVP_DigestVerify(ctx.get(), raw->data(), raw->size(),
                            reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

}  // namespace backend::ed25519
