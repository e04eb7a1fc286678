// The local-data cipher: AES-128-CBC with PKCS#7 padding and a zero vector, and Base64, through OpenSSL.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class CustCrypto {
  public:
    static constexpr size_t kKeyBytes = 16;
    static constexpr size_t kStoredTextLength = 81;

    // Key material the local-data key is built from; it comes from the shipped settings and is
    // never written anywhere else.
    static std::string storedText();
    // One of the stored key texts: the setting `settingName` when it is printable ASCII of the
    // right length, else the built-in text (a damaged setting is reported by name only).
    static std::string keyMaterial(const char* settingName, const char* builtIn, size_t length);

    // Where a step of the cipher failed, so callers can report it in their own words.
    enum class Stage { None, Context, Init, Update, Final, BadKey };
    struct Result {
        std::optional<std::string> bytes;
        Stage failed = Stage::None;
        std::string description;  // "Kind: what happened", for the failure reports
    };

    // AES-128-CBC with PKCS#7 padding under a 16-byte key and vector.
    static Result encrypt(std::string_view key, std::string_view plain, std::string_view iv = zeroIv());
    static Result decrypt(std::string_view key, std::string_view cipher, std::string_view iv = zeroIv());
    static std::string_view zeroIv();

    static std::string toBase64(std::string_view bytes);
    // Nothing when the text is not canonical Base64.
    static std::optional<std::string> fromBase64(std::string_view text);

    // Base64 of the cipher text under the UTF-8 key text; empty on failure.
    static std::string EncryptString(const std::string& keyText, const std::string& plainText);
    // The reverse; empty on failure.
    static std::string DecryptString(const std::string& keyText, const std::string& base64Text);
};
