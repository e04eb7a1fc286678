// The game model's content loaders and developer encoders, and the word-pack load and merge.
#include <memory>

#include "content/ContentPack.h"
#include "model/GameModel.h"
#include "platform/AssetDelivery.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace {

// The bytes of a built-in resource: nothing when there is no such resource (the caller falls back to
// its encoder), an empty text when the resource holds no bytes.
std::optional<std::string> resourceBytes(const char* name) {
    return engine::Resources::loadText(name);
}

template <class DB>
bool loadPacked(const char* resource, std::shared_ptr<DB>& slot, bool (*encoder)(),
                std::optional<DB> (*unpack)(std::string_view, std::string*)) {
    const auto bytes = resourceBytes(resource);
    if (!bytes) return encoder();
    if (bytes->empty()) return false;
    auto db = unpack(*bytes, nullptr);
    if (!db) return false;
    slot = std::make_shared<DB>(std::move(*db));
    return true;
}

template <class DB>
bool loadJsonContainer(const char* resource, const char* dbName, std::shared_ptr<DB>& slot,
                       bool (*encoder)()) {
    const auto bytes = resourceBytes(resource);
    if (!bytes) return encoder();
    if (bytes->empty()) return false;
    auto [code, text] = GameModel::DecryptDataV2(*bytes);
    if (code != 0) return false;
    std::string why;
    std::optional<DB> db;
    try {
        db = GameModel::Deserialize<DB>(text, &why);
    } catch (const std::exception& e) {
        // Hostile bytes that make the reader throw are a failed load like any other.
        why = e.what();
    }
    if (!db) {
        engine::Log::error(std::string("Issue loading ") + dbName + " - " + why);
        return false;
    }
    slot = std::make_shared<DB>(std::move(*db));
    return true;
}

// Writes a finished container into the data folder; the log line names the database, never the key.
bool writeContainer(const char* file, const std::string& bytes, const char* dbName) {
    if (engine::DataFolder::write(file, bytes)) return true;
    engine::Log::error(std::string(dbName) + " - Issue saving - could not write " +
                       engine::DataFolder::pathOf(file));
    return false;
}

template <class DB>
bool encodeJsonContainer(const char* source, const char* file, const char* dbName, std::shared_ptr<DB>& slot,
                         std::optional<DB> (*build)(const std::string&, std::string*)) {
    const auto text = resourceBytes(source);
    if (!text) return false;
    std::string why;
    auto db = build(*text, &why);
    if (!db) {
        engine::Log::error(std::string("Issue reading ") + source + " - " + why);
        return false;
    }
    slot = std::make_shared<DB>(std::move(*db));
    const std::string json = contentpack::toJsonText(*slot);
    if (json.empty()) {
        engine::Log::error(std::string("Issue serializing ") + dbName);
        return false;
    }
    const auto sealed = contentpack::sealJson(json);
    if (!sealed) return false;
    return writeContainer(file, *sealed, dbName);
}

template <class DB>
bool writePacked(const char* file, const DB& db, const char* dbName) {
    const auto sealed = contentpack::pack(db);
    if (!sealed) {
        engine::Log::error(std::string(dbName) + " - Issue saving - the container could not be sealed");
        return false;
    }
    return writeContainer(file, *sealed, dbName);
}

std::string wordPackPath(int32_t wpIdx) {
    return "Assets/Words/wrd" + std::to_string(wpIdx) + ".bytes";
}

// Merges a loaded pack into the library. A library that a board job holds is replaced, never edited:
// the job on the worker keeps reading the one it was handed while the player's new words arrive. Jobs
// only take their copy on this thread, so a library nobody else holds can safely grow in place.
bool mergeWordPack(int32_t wpIdx, const engine::AssetLoadResult& result) {
    if (!result.ok() || result.asset->bytes.empty()) return false;
    auto pack = contentpack::unpackWordLibrary(result.asset->bytes, nullptr);
    if (!pack) return false;
    contentpack::dropUnusable(*pack, "Word pack " + std::to_string(wpIdx));
    auto& library = GameModel::theWordLibrary;
    if (!library) {
        library = std::make_shared<WordLibrary>();
    } else if (library.use_count() != 1) {
        library = std::make_shared<WordLibrary>(*library);
    }
    library->merge(*pack);
    return true;
}

}  // namespace

const std::vector<int32_t>& GameModel::wordPackFiles() {
    static const std::vector<int32_t> packs = {1,  2,  3,  4,  5,  13, 14, 15, 21, 22,
                                               31, 32, 33, 34, 35, 36, 37, 38, 39};
    return packs;
}

bool GameModel::loadSkinsDB() {
    return loadPacked<SkinsDB>("skntex", theSkinsDB, &encodeSkinsDB, &contentpack::unpackSkinsDB);
}

bool GameModel::loadLandmarksDB() {
    return loadPacked<LandmarksDB>("lmktex", theLandmarksDB, &encodeLandmarksDB,
                                   &contentpack::unpackLandmarksDB);
}

bool GameModel::loadTournaments() {
    return loadPacked<Tournaments>("tdatex", theTournaments, &encodeTournamentsData,
                                   &contentpack::unpackTournaments);
}

bool GameModel::loadAvatarDB() {
    return loadJsonContainer<AvatarDB>("avttex", "AvatarDB", theAvatarDB, &encodeAvatarDB);
}

bool GameModel::loadGameTextDB() {
    return loadJsonContainer<GameTextDB>("gtxtex", "GameTextDB", theGameTextDB, &encodeGameTextDB);
}

bool GameModel::loadMosDescDB() {
    return loadJsonContainer<MosDescDB>("modtex", "MosDescDB", theMosDescDB, &encodeMosDescDB);
}

bool GameModel::loadWordPackInfo() {
    const auto text = resourceBytes("wpinfo");
    if (!text) return false;
    const auto list = WPListImporter::fromJson(*text);
    if (!list) return false;
    for (const WPInfoImporter& e : list->wps) {
        WPInfo info;
        info.wpid = e.wpid;
        info.totWords = e.tw;
        // A pack listed twice is a damaged list; the packs before it stay known.
        if (!theWordPackInfo.emplace(e.wpid, info).second) return false;
    }
    return true;
}

void GameModel::dropUnknownWordPacks() {
    if (!gamePrefs || gamePrefs->aWPs.empty()) return;
    if (!engine::AssetDelivery::downloadSize(wordPackPath(1))) return;
    std::vector<int32_t> kept;
    std::string dropped;
    for (int32_t pack : gamePrefs->aWPs) {
        if (pack >= 1 && engine::AssetDelivery::downloadSize(wordPackPath(pack)))
            kept.push_back(pack);
        else
            dropped += " " + std::to_string(pack);
    }
    if (dropped.empty()) return;
    engine::Log::error("Enabled word packs that name no pack are dropped:" + dropped);
    gamePrefs->aWPs = std::move(kept);
    SavePrefs(false, true);
}

void GameModel::loadWordLibraryPack(int32_t wpIdx) {
    engine::AssetDelivery::loadAsync(wordPackPath(wpIdx), [wpIdx](const engine::AssetLoadResult& result) {
        const bool success = mergeWordPack(wpIdx, result);
        // The words are merged; the delivered copy is not needed any more.
        if (result.handle.valid()) engine::AssetDelivery::release(result.handle);
        GMWordPackLoaded.raise(wpIdx, success);
    });
}

bool GameModel::encodeAvatarDB() {
    return encodeJsonContainer<AvatarDB>("AvatarDB", "/avttex.bytes", "AvatarDB", theAvatarDB,
                                         &contentpack::buildAvatarDB);
}

bool GameModel::encodeGameTextDB() {
    return encodeJsonContainer<GameTextDB>("GameTextDB", "/gtxtex.bytes", "GameTextDB", theGameTextDB,
                                           &contentpack::buildGameTextDB);
}

bool GameModel::encodeMosDescDB() {
    return encodeJsonContainer<MosDescDB>("MosDescDB", "/modtex.bytes", "MosDescDB", theMosDescDB,
                                          &contentpack::buildMosDescDB);
}

bool GameModel::encodeSkinsDB() {
    // Rebuilding the skins container is a deliberate step on a developer's device, where the
    // container already sits in the data folder; elsewhere nothing is built.
    if (!engine::DataFolder::exists("/skntex.bytes")) return false;
    const auto text = resourceBytes("SkinsDB");
    if (!text) return false;
    std::string why;
    auto db = contentpack::buildSkinsDB(*text, &why);
    if (!db) {
        engine::Log::error("Issue reading SkinsDB - " + why);
        return false;
    }
    theSkinsDB = std::make_shared<SkinsDB>(std::move(*db));
    return writePacked("/skntex.bytes", *theSkinsDB, "SkinsDB");
}

bool GameModel::encodeLandmarksDB() {
    const auto text = resourceBytes("LandmarksDB");
    if (!text) return false;
    std::string why;
    auto db = contentpack::buildLandmarksDB(*text, &why);
    if (!db) {
        engine::Log::error("Issue reading LandmarksDB - " + why);
        return false;
    }
    theLandmarksDB = std::make_shared<LandmarksDB>(std::move(*db));
    return writePacked("/lmktex.bytes", *theLandmarksDB, "LandmarksDB");
}

bool GameModel::encodeTournamentsData() {
    engine::Log::info("Parsing Tournaments JSON object");
    const auto text = resourceBytes("tdat");
    if (!text) return false;
    std::string why;
    auto db = contentpack::buildTournaments(*text, &why);
    if (!db) {
        engine::Log::error("Issue reading tdat - " + why);
        return false;
    }
    theTournaments = std::make_shared<Tournaments>(std::move(*db));
    if (!writePacked("/tdatex.bytes", *theTournaments, "TournamentsData")) return false;
    engine::Log::info("Encoding TournamentsData Complete");
    return true;
}

void GameModel::encodeWordLibrary() {
    engine::Log::info("Encoding Word Library");
    for (int32_t n : wordPackFiles()) {
        const std::string source = "Words" + std::to_string(n);
        const auto text = engine::Resources::loadText(source);
        if (!text) continue;
        engine::Log::info("Encoding WordPack " + std::to_string(n));
        std::string why;
        const auto pack = contentpack::buildWordPack(*text, n, &why);
        if (!pack) {
            engine::Log::error("Issue reading " + source + " - " + why);
            continue;
        }
        const std::string file = "/wrd" + std::to_string(n) + ".bytes";
        writePacked(file.c_str(), *pack, source.c_str());
    }
}
