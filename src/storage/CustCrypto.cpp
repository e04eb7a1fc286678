// The local-data cipher and Base64, both through OpenSSL libcrypto.
#include "storage/CustCrypto.h"

#include <openssl/evp.h>

#include <memory>

#include "platform/Log.h"
#include "platform/Settings.h"

namespace {

// The project's own key material; equal to the value shipped in the settings file.
constexpr const char* kBuiltInStoredText =
    "O2Kv#,So>*Cq@g!v+}wQ*D;@cw.zF93#ZAlHLT!RYGgcrzWB(q^_9>KE-/QXTz6uUntf.KXSxzpTl!e6U";

// Lets unique_ptr free the OpenSSL context on every return path of run.
struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// Both directions share this one pass of AES-128-CBC: size checks, then Init, Update and Final. A
// failed step records its stage and text and leaves bytes empty, so callers test bytes.
CustCrypto::Result run(bool encrypting, std::string_view key, std::string_view input, std::string_view iv) {
    CustCrypto::Result r;
    auto fail = [&](CustCrypto::Stage stage, const char* description) {
        r.failed = stage;
        r.description = description;
        r.bytes.reset();
        return r;
    };
    // AES-128-CBC takes key, initial vector and block of the same length, so one constant serves
    // all the size tests.
    if (key.size() != CustCrypto::kKeyBytes || iv.size() != CustCrypto::kKeyBytes)
        return fail(CustCrypto::Stage::BadKey, "CryptographicException: The key is not a valid size.");
    // Padding adds at least one byte, so real cipher text is a whole number of blocks and not
    // empty.
    if (!encrypting && (input.empty() || input.size() % CustCrypto::kKeyBytes != 0))
        return fail(CustCrypto::Stage::Final,
                    "CryptographicException: The input data is not a complete block.");

    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return fail(CustCrypto::Stage::Context, "CryptographicException: Cannot create the cipher.");
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, k, v, encrypting ? 1 : 0) != 1)
        return fail(CustCrypto::Stage::Init, "CryptographicException: Cannot start the cipher.");

    // Leaves room for one extra block: 16 bytes of plain text get a full block of padding and
    // become 32.
    std::string out(input.size() + CustCrypto::kKeyBytes, '\0');
    int written = 0;
    int total = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1)
        return fail(CustCrypto::Stage::Update, "CryptographicException: The cipher failed.");
    // Final appends after what Update wrote. When 32 bytes of cipher text hold 20 of plain text,
    // Update gives 16 and Final the last 4, and the buffer is cut to 20.
    total = written;
    if (EVP_CipherFinal_ex(ctx.get(), o + total, &written) != 1)
        return fail(CustCrypto::Stage::Final,
                    "CryptographicException: Padding is invalid and cannot be removed.");
    total += written;
    out.resize(static_cast<size_t>(total));
    r.bytes = std::move(out);
    return r;
}

}  // namespace

// Takes the setting if it has the exact length and holds just characters 0x20 to 0x7E, else the
// built-in value. The log names the setting, not its value.
std::string CustCrypto::keyMaterial(const char* settingName, const char* builtIn, size_t length) {
    std::string text = engine::Settings::getString(settingName, builtIn);
    bool printable = true;
    for (unsigned char c : text) printable = printable && c >= 0x20 && c < 0x7F;
    if (text.size() == length && printable) return text;
    engine::Log::error(std::string("Setting ") + settingName +
                       " has the wrong form; using the built-in value");
    return builtIn;
}

std::string CustCrypto::storedText() {
    return keyMaterial("CustCrypto.key", kBuiltInStoredText, kStoredTextLength);
}

// The static string lives on after the call, so the returned view stays valid.
std::string_view CustCrypto::zeroIv() {
    static const std::string zeros(kKeyBytes, '\0');
    return zeros;
}

CustCrypto::Result CustCrypto::encrypt(std::string_view key, std::string_view plain, std::string_view iv) {
    return run(true, key, plain, iv);
}

CustCrypto::Result CustCrypto::decrypt(std::string_view key, std::string_view cipher, std::string_view iv) {
    return run(false, key, cipher, iv);
}

std::string CustCrypto::toBase64(std::string_view bytes) {
    // Four characters for each started group of three bytes: 5 bytes give 4 * (7 / 3) = 8. The
    // closing zero that EVP_EncodeBlock adds falls on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

std::optional<std::string> CustCrypto::fromBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    // "QUI=" has padding 1, decodes to 3 bytes and is cut to 2. A sign anywhere before the
    // padding, as in "AB=C", is refused by the loop.
    size_t padding = 0;
    if (!text.empty() && text.back() == '=') ++padding;
    if (text.size() > 1 && text[text.size() - 2] == '=') ++padding;
    for (size_t i = 0; i + padding < text.size(); ++i)
        if (text[i] == '=') return std::nullopt;
    std::string out(3 * (text.size() / 4), '\0');
    const int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes; the '=' signs say how many to drop.
    out.resize(static_cast<size_t>(n) - padding);
    return out;
}

// The key text is used directly as key bytes, so its length must be kKeyBytes. An empty return
// means failure, since even empty plain text encrypts to one block and 24 characters.
std::string CustCrypto::EncryptString(const std::string& keyText, const std::string& plainText) {
    Result r = encrypt(keyText, plainText);
    return r.bytes ? toBase64(*r.bytes) : std::string();
}

// Empty comes back for bad Base64, a failed decryption and an encrypted empty text alike.
std::string CustCrypto::DecryptString(const std::string& keyText, const std::string& base64Text) {
    auto bytes = fromBase64(base64Text);
    if (!bytes) return {};
    Result r = decrypt(keyText, *bytes);
    return r.bytes ? *r.bytes : std::string();
}
