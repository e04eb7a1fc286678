// Random identifiers, tokens and hashes through OpenSSL.
#include "service/Secrets.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace backend::secrets {
namespace {

// Draws bytes from OpenSSL's generator and shapes them into UUIDs, hexadecimal or base64url text;
// digests go through the same hexadecimal writer. A failed draw or digest throws, so no caller
// receives a partly filled value.
std::vector<unsigned char> randomBytes(size_t n) {
    std::vector<unsigned char> b(n);
    if (RAND_bytes(b.data(), static_cast<int>(n)) != 1) throw std::runtime_error("No secure random bytes");
    return b;
}

std::string hex(const unsigned char* b, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        // High nibble first: 0x3f becomes "3f".
        out += digits[b[i] >> 4];
        out += digits[b[i] & 15];
    }
    return out;
}

}  // namespace

std::string newUuid() {
    auto b = randomBytes(16);
    // Version 4 goes in the high nibble of byte 6 (0xab becomes 0x4b), the variant in the top two
    // bits of byte 8 (0xff becomes 0xbf).
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    const std::string h = hex(b.data(), b.size());
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" +
           h.substr(20);
}

std::string randomHex(size_t bytes) {
    const auto b = randomBytes(bytes);
    return hex(b.data(), b.size());
}

std::string randomToken(size_t bytes) {
    const auto b = randomBytes(bytes);
    // EVP_EncodeBlock writes four characters per started group of three bytes plus a NUL: 32 bytes
    // need 4 * 11 + 1 = 45, and 43 remain once the NUL and one "=" are gone.
    std::string out(4 * ((bytes + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), b.data(), static_cast<int>(bytes));
    out.resize(static_cast<size_t>(n));
    while (!out.empty() && out.back() == '=') out.pop_back();
    for (char& c : out) c = c == '+' ? '-' : c == '/' ? '_' : c;
    return out;
}

std::string sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &n, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return hex(digest, n);
}

}  // namespace backend::secrets
