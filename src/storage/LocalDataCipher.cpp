// The game model's local-data cipher routines over the built-in key, and the shared save-file helpers.
#include <cstdint>

#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "storage/CustCrypto.h"
#include "storage/LegacyContainer.h"
#include "storage/SaveFiles.h"

namespace {

// Encrypts save text and decrypts both save forms under the one key from `GameCore::ek()`, and
// wraps this in file helpers that report by code. Writing runs from `writeSaveFile` through
// `EncryptDataV2` to the data folder; reading runs from `readSaveFile` through `DecryptDataV2`, or
// through `DecryptData` and the container reader for legacy files. Code 0 means success
// throughout, and on a failed decryption the text slot carries the error message, so the code must
// be tested first.
std::pair<int32_t, std::string> encryptFailure(int32_t code, const char* logLine) {
    if (logLine) engine::Log::error(logLine);
    return {code, std::string(1, '\0')};
}

// Decrypted bytes read as UTF-8; a byte-order mark in front is not part of the text.
std::string withoutByteOrderMark(std::string text) {
    // The casts matter where `char` is signed: 0xEF would then read as a negative number and the
    // comparison would not match.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        text.erase(0, 3);
    return text;
}

}  // namespace

std::pair<int32_t, std::string> GameModel::EncryptDataV2(const std::string& text) {
    // Codes 3 to 5 (buffer, stream, text conversion) cannot happen here: the text already is
    // UTF-8 bytes and the cipher writes into memory it owns.
    if (text.empty()) return encryptFailure(6, "EncrpytData - String to bytes resulted in nothing");
    CustCrypto::Result r = CustCrypto::encrypt(GameCore::ek(), text);
    // `Update` and `Final` share the default branch and give code 7, the one failure here that
    // logs nothing.
    switch (r.failed) {
        case CustCrypto::Stage::None:
            return {0, std::move(*r.bytes)};
        case CustCrypto::Stage::Context:
            return encryptFailure(1, "EncrpytData - Issue creating AES");
        case CustCrypto::Stage::Init:
        case CustCrypto::Stage::BadKey:
            return encryptFailure(2, "EncrpytData - Issue creating encryptor");
        default:
            return encryptFailure(7, nullptr);
    }
}

std::pair<int32_t, std::string> GameModel::DecryptDataV2(const std::string& bytes) {
    CustCrypto::Result r = CustCrypto::decrypt(GameCore::ek(), bytes);
    // Tested before the general case so that a missing cipher context keeps its own code, -1;
    // every other failure becomes 1.
    if (r.failed == CustCrypto::Stage::Context) return {-1, "Couldn't create AES"};
    if (!r.bytes) return {1, savefiles::failureMessage(r.description)};
    return {0, withoutByteOrderMark(std::move(*r.bytes))};
}

// Two layers can fail, the cipher and then the container, and both give code 1. Code 0 with no
// text is a valid result: the container was sound but held a null.
std::pair<int32_t, std::optional<std::string>> GameModel::DecryptData(const std::string& bytes) {
    CustCrypto::Result r = CustCrypto::decrypt(GameCore::ek(), bytes);
    if (!r.bytes) return {1, savefiles::failureMessage(r.description)};
    LegacyText unpacked = unpackLegacyText(*r.bytes);
    if (!unpacked.ok) return {1, savefiles::failureMessage(unpacked.description)};
    return {0, std::move(unpacked.text)};
}

namespace savefiles {

std::string failureMessage(std::string_view description) {
    const size_t colon = description.find(':');
    // Skips the colon and the space after it, so "SerializationException: The header is cut
    // short." becomes "The header is cut short." With no colon, or nothing behind it, the whole
    // description is returned.
    if (colon == std::string_view::npos || colon + 2 >= description.size()) return std::string(description);
    return std::string(description.substr(colon + 2));
}

std::optional<std::string> keepAside(const std::string& name) {
    // Tries `.damaged`, then `.damaged-2` up to `.damaged-999`, so an earlier copy is not
    // overwritten. Only a taken name leads to the next number; a failed rename ends the search.
    for (int n = 1; n < 1000; ++n) {
        const std::string aside = name + ".damaged" + (n == 1 ? "" : "-" + std::to_string(n));
        if (engine::DataFolder::present(aside)) continue;
        if (!engine::DataFolder::rename(name, aside)) break;
        engine::Log::info("Kept the unreadable " + name + " as " + aside);
        return aside;
    }
    engine::Log::error("Could not keep the unreadable " + name + " aside");
    return std::nullopt;
}

std::string previousOf(const std::string& name) {
    return name + ".prev";
}

int writeSaveFile(const std::string& name, const std::string& text) {
    auto [code, bytes] = GameModel::EncryptDataV2(text);
    if (code != 0) return code;
    // -1 marks a failed write, apart from the positive encryption codes, so callers can tell the
    // two by sign.
    return engine::DataFolder::write(name, bytes, previousOf(name)) ? 0 : -1;
}

void clearObstacle(const std::string& name) {
    // `present` without `exists` is the case handled here. `readSaveFile` would take such an entry
    // for a missing file, so this has to run before loading.
    if (!engine::DataFolder::present(name) || engine::DataFolder::exists(name)) return;
    engine::Log::error("Something that is not a save file stands in the place of " + name);
    keepAside(name);
}

ReadOutcome readSaveFile(const std::string& name, bool legacy) {
    ReadOutcome out;
    if (!engine::DataFolder::exists(name)) return out;
    out.exists = true;
    std::optional<std::string> bytes = engine::DataFolder::read(name);
    if (!bytes) {
        out.code = 2;
        out.message = "No Data";
        return out;
    }
    if (legacy) {
        auto [code, text] = GameModel::DecryptData(*bytes);
        if (code != 0) {
            out.code = 3;
            out.message = std::move(text).value_or("");
            return out;
        }
        if (!text) {
            // A container without a text value holds no record.
            out.code = 4;
            out.message = "the file holds no record";
            return out;
        }
        out.text = std::move(*text);
        return out;
    }
    auto [code, text] = GameModel::DecryptDataV2(*bytes);
    if (code != 0) {
        out.code = 3;
        out.message = std::move(text);
        return out;
    }
    out.text = std::move(text);
    return out;
}

}  // namespace savefiles
