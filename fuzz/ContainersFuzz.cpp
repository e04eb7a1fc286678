// Fuzz target: the sealed content containers and word packs, with the bytes inside the cipher as input
// (the first byte chooses raw CBOR or JSON text turned into CBOR, so seeds can be written as JSON).
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "content/ContentPack.h"
#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/Log.h"
#include "storage/CustCrypto.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setSink([](const engine::LogLine&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string plain(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        const auto j = nlohmann::json::parse(plain, nullptr, false);
        if (j.is_discarded()) return 0;
        const auto cbor = nlohmann::json::to_cbor(j);
        plain.assign(cbor.begin(), cbor.end());
    }
    if (plain.empty()) return 0;
    const auto sealed = CustCrypto::encrypt(GameCore::ek(), plain);
    if (!sealed.bytes) return 0;
    const std::string& bytes = *sealed.bytes;
    std::string why;
    contentpack::unpackSkinsDB(bytes, &why);
    contentpack::unpackLandmarksDB(bytes, &why);
    contentpack::unpackTournaments(bytes, &why);
    if (auto pack = contentpack::unpackWordLibrary(bytes, &why)) contentpack::dropUnusable(*pack, "fuzz");
    contentpack::packedType(bytes);
    // The JSON containers hold the record's text under the same cipher.
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    GameModel::Deserialize<AvatarDB>(text);
    GameModel::Deserialize<GameTextDB>(text);
    GameModel::Deserialize<MosDescDB>(text);
    return 0;
}
