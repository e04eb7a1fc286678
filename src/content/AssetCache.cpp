// The asset cache: the current skin's atlases and music, mosaic and landmark pictures with placeholders,
// pre-fetch and purge, the avatar sprite lookup and the nickname clean-up.
#include <utf8proc.h>

#include <cstdio>
#include <cstdlib>

#include "model/GameModel.h"
#include "platform/AssetDelivery.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace {

using engine::AssetDelivery;
using engine::AssetHandle;
using engine::AssetKind;
using engine::AssetLoadResult;

// Fills and empties GameModel's stores of atlases, soundtrack and pictures through asynchronous
// deliveries. A skin load or picture request keeps its handle in a loading slot and moves it to a
// reference slot when the asset arrives. A skin load lets go of the old asset once the new one is
// stored, while a picture shows a placeholder until its callback puts the real sprite in the map.
// Purging gives back the handles of both slots, so a later request starts afresh. The text helpers
// at the end work on plain strings and touch none of this state.
void releaseIfValid(const AssetHandle& h) {
    if (h.valid()) AssetDelivery::release(h);
}

// One kind of skin asset: where it comes from, which bit reports it, and where it is kept.
struct SkinAssetKind {
    // The skin number is appended directly: skin 3 of the main atlas asks for
    // Assets/Skins/Atlases/Theme3.
    const char* keyPrefix;
    // Set in skinLoadFlag on success and failure alike, and in skinExceptionFlag on failure. The
    // kinds use 1, 2 and 4, so they combine in one mask.
    int32_t bit;
    const char* failure;
    AssetKind kind;
    AssetHandle* ref;
    AssetHandle* loading;
    // Runs after fitsKind has passed, so an atlas kind may count on asset->atlas not being null.
    void (*store)(const std::shared_ptr<const engine::DeliveredAsset>&);
    // Runs after success and failure both and carries just the skin number; the exception flags
    // tell a failure.
    void (*announce)(int32_t skin);
};

// An atlas asset must also carry its atlas; for other kinds the matching kind is enough.
bool fitsKind(const SkinAssetKind& k, const engine::DeliveredAsset& asset) {
    if (asset.kind != k.kind) return false;
    return k.kind != AssetKind::Atlas || asset.atlas != nullptr;
}

// The asset in use stays held until its successor is in place: a skin change whose new art fails
// to load leaves the screens drawing the old art, which must not have been let go meanwhile.
void startSkinLoad(const SkinAssetKind& k, int32_t skin) {
    // A newer request replaces one still on its way; the older one never reports.
    releaseIfValid(*k.loading);
    // The callback captures this copy, so it does not depend on the argument outliving the call.
    const SkinAssetKind kind = k;
    *k.loading = AssetDelivery::loadAsync(
        kind.keyPrefix + std::to_string(skin), [kind, skin](const AssetLoadResult& result) {
            // Cleared just when the slot still holds this request, so that the handle of a newer
            // one is not wiped.
            if (*kind.loading == result.handle) *kind.loading = AssetHandle();
            // The bit means finished, not succeeded: a failed chest atlas sets 2 here and in
            // skinExceptionFlag.
            GameModel::skinLoadFlag |= kind.bit;
            if (result.ok() && fitsKind(kind, *result.asset)) {
                const AssetHandle previous = *kind.ref;
                *kind.ref = result.handle;
                kind.store(result.asset);
                // When both handles are equal, releasing the previous one would release the handle
                // just put in the slot.
                if (!(previous == result.handle)) releaseIfValid(previous);
            } else {
                const std::string why = result.ok() ? "the asset is of another type" : result.error;
                engine::Log::error(std::string(kind.failure) + std::to_string(skin) + " " + why);
                // The reference slot is left alone on this path, so the former asset stays held
                // and the failed request alone is given back.
                releaseIfValid(result.handle);
                GameModel::skinException = true;
                GameModel::skinExceptionFlag |= kind.bit;
            }
            // Comes last, so listeners find the slots and flags already updated.
            kind.announce(skin);
        });
}

// A picture cache: pictures by key, their handles, and the requests still on their way.
struct PictureCache {
    // These point at GameModel's static maps, so a copy captured by a callback still reaches the
    // same cache.
    gamemodel::SpriteCache* sprites;
    // Filled on a successful delivery. A key that has a sprite but no entry here or in loading is
    // showing its placeholder after a failure.
    gamemodel::HandleCache* refs;
    gamemodel::HandleCache* loading;
    const char* placeholder;
    const char* failure;
};

PictureCache mosaicCache() {
    return {&GameModel::mosaicSprites, &GameModel::mosaicARef, &GameModel::mosaicLoading, "Sprites/0000",
            "Couldn't load mosaic sprite "};
}

PictureCache landmarkCache() {
    return {&GameModel::landmarkSprites, &GameModel::landmarkARef, &GameModel::landmarkLoading,
            "Sprites/LandmarkLoading", "Couldn't load landmark sprite "};
}

// Returns at once with the cached sprite or the placeholder, and starts a delivery when the key is
// new. Because the placeholder is itself a cache entry, repeated calls for one number do not start
// a second request.
std::shared_ptr<const engine::Sprite> cachedPicture(const PictureCache& c, int32_t number,
                                                    const std::string& path,
                                                    void (*announce)(int32_t number, int32_t code),
                                                    int32_t code) {
    const std::string key = GameModel::pictureKey(number);
    // A hit raises no event and drops its code: the announcement carries the code of the call that
    // started the load.
    if (const auto it = c.sprites->find(key); it != c.sprites->end()) return it->second;
    auto placeholder = engine::Resources::loadSprite(c.placeholder);
    (*c.sprites)[key] = placeholder;
    (*c.loading)[key] =
        AssetDelivery::loadAsync(path, [c, key, number, announce, code](const AssetLoadResult& r) {
            // Done on success and failure alike, so a later purge does not release the same handle
            // through the loading map too.
            c.loading->erase(key);
            if (!r.ok() || !r.asset->sprite) {
                // The placeholder stays: the picture is not asked for again until it is purged.
                engine::Log::error(c.failure + std::to_string(number));
                releaseIfValid(r.handle);
                return;
            }
            (*c.refs)[key] = r.handle;
            (*c.sprites)[key] = r.asset->sprite;
            // Announced after the map holds the real sprite, so a listener that asks for the
            // number again gets the picture.
            announce(number, code);
        });
    return placeholder;
}

// Does nothing for a number that has no entry. After a purge the next request loads again, which
// is also how a failed picture gets another try.
void purgePicture(const PictureCache& c, int32_t number) {
    const std::string key = GameModel::pictureKey(number);
    if (!c.sprites->count(key)) return;
    if (const auto it = c.loading->find(key); it != c.loading->end()) {
        // A request still on its way would otherwise put the picture back after the purge.
        releaseIfValid(it->second);
        c.loading->erase(it);
    }
    if (const auto it = c.refs->find(key); it != c.refs->end()) {
        releaseIfValid(it->second);
        c.refs->erase(it);
    }
    c.sprites->erase(key);
}

std::string mosaicPath(const std::string& key) {
    return "Assets/Mosaics/" + key + ".png";
}

// The number is the landmark id times 100 plus a state. 305 gives folder Landmark03 and key 0305,
// while 300, state 0, goes to the Undiscovered folder.
std::string landmarkPath(int32_t number, const std::string& key) {
    if (number % 100 == 0) return "Assets/Landmarks/Undiscovered/" + key + ".png";
    char folder[16];
    std::snprintf(folder, sizeof folder, "%02d", number / 100);
    return "Assets/Landmarks/Landmark" + std::string(folder) + "/" + key + ".png";
}

}  // namespace

// The content check calls this too, so both build the path by the same rule.
std::string GameModel::landmarkPicturePath(int32_t number) {
    return landmarkPath(number, pictureKey(number));
}

// Makes the key shared by the cache maps and the file names. The sign stands outside the padding:
// 30 becomes 0030, -5 becomes -0005 and 12345 stays as it is.
std::string GameModel::pictureKey(int32_t number) {
    char buf[24];
    // Widened first, because the absolute value of the smallest int32_t does not fit in an
    // int32_t.
    const long long n = number;
    std::snprintf(buf, sizeof buf, "%s%04lld", n < 0 ? "-" : "", std::llabs(n));
    return buf;
}

void GameModel::loadSkinMainAtlas(int32_t skin) {
    static const SkinAssetKind kind{"Assets/Skins/Atlases/Theme",
                                    1,
                                    "Couldn't load main sprite atlas ",
                                    AssetKind::Atlas,
                                    &skinMainAtlasARef,
                                    &skinMainAtlasLoading,
                                    [](const std::shared_ptr<const engine::DeliveredAsset>& a) {
                                        skinMainAtlas = a->atlas;
                                        // Sprites the scenes name bare ("GoldCoin", "Item0Nor") are the
                                        // skin's.
                                        engine::Resources::setDefaultAtlas(skinMainAtlas);
                                    },
                                    [](int32_t s) { GMSkinAtlasLoaded.raise(s); }};
    startSkinLoad(kind, skin);
}

void GameModel::loadSkinChestAtlas(int32_t skin) {
    static const SkinAssetKind kind{
        "Assets/Skins/Atlases/ChestTheme",
        2,
        "Couldn't load chest sprite atlas ",
        AssetKind::Atlas,
        &skinChestAtlasARef,
        &skinChestAtlasLoading,
        [](const std::shared_ptr<const engine::DeliveredAsset>& a) { skinChestAtlas = a->atlas; },
        [](int32_t s) { GMSkinChestAtlasLoaded.raise(s); }};
    startSkinLoad(kind, skin);
}

void GameModel::loadSkinSoundtrack(int32_t skin) {
    static const SkinAssetKind kind{
        "Assets/Skins/Soundtracks/Theme",
        4,
        "Couldn't load skin soundtrack ",
        AssetKind::Audio,
        &skinSoundtrackARef,
        &skinSoundtrackLoading,
        [](const std::shared_ptr<const engine::DeliveredAsset>& a) { skinSoundtrack = a; },
        [](int32_t s) { GMSkinSoundtrackLoaded.raise(s); }};
    startSkinLoad(kind, skin);
}

std::shared_ptr<const engine::Sprite> GameModel::mosaicSprite(int32_t number) {
    return cachedPicture(
        mosaicCache(), number, mosaicPath(pictureKey(number)),
        [](int32_t n, int32_t) { GMMosaicSpriteLoaded.raise(n); }, 0);
}

// True from the first request on, since the placeholder counts as an entry; a failed load stays
// true until it is purged.
bool GameModel::mosaicSpriteLoaded(int32_t number) {
    return mosaicSprites.count(pictureKey(number)) != 0;
}

void GameModel::purgeMosaicSprite(int32_t number) {
    purgePicture(mosaicCache(), number);
}

// The handles are released before the maps are cleared, as clearing first would lose them.
// Releasing the pending ones keeps late deliveries from refilling the maps.
void GameModel::purgeMosaicSprites() {
    for (const auto& [key, h] : mosaicARef) releaseIfValid(h);
    for (const auto& [key, h] : mosaicLoading) releaseIfValid(h);
    mosaicSprites.clear();
    mosaicARef.clear();
    mosaicLoading.clear();
}

// An unknown size or a size of zero starts no load. The returned sprite can be dropped because the
// cache keeps its own entry.
void GameModel::preloadMosaicSprite(int32_t number) {
    const auto size = AssetDelivery::downloadSize(mosaicPath(pictureKey(number)));
    if (!size || *size == 0) return;
    engine::Log::info("Grabbing offline bundle for mosaic " + std::to_string(number));
    mosaicSprite(number);
}

// Goes through the pictures in steps of ten and fetches those whose number less five is below
// mMax, or below mpIdx for a path. With mMax 36, 30 and 40 qualify (25 and 35), but 50 does not
// (45).
void GameModel::preloadOfflineMosaics() {
    if (!gamePrefs) return;
    const Prefs& p = *gamePrefs;
    // maxMosaics is rounded down to a multiple of ten: 128 ends the loop at 120.
    for (int32_t pic = 30; pic <= 10 * (maxMosaics / 10); pic += 10)
        if (pic - 5 < p.mMax) preloadMosaicSprite(pic);
    for (size_t i = 0; i < mpMax.size() && i < p.mpIdx.size(); ++i) {
        const int32_t path = static_cast<int32_t>(i);
        // Path 2 with j = 3 gives 1000 + 400 + 30 = 1430. The last ten of a path is left out: an
        // mpMax of 60 ends at j = 5.
        for (int32_t j = 1; j <= mpMax[i] / 10 - 1; ++j)
            if (10 * j - 5 < p.mpIdx[i]) preloadMosaicSprite(1000 + 200 * path + 10 * j);
    }
}

std::shared_ptr<const engine::Sprite> GameModel::landmarkSprite(int32_t number, int32_t code) {
    return cachedPicture(
        landmarkCache(), number, landmarkPicturePath(number),
        [](int32_t n, int32_t c) {
            // With code 0 the picture still replaces the placeholder in the cache, but no event is
            // raised.
            if (c != 0) GMLandmarkSpriteLoaded.raise(n, c);
        },
        code);
}

bool GameModel::landmarkSpriteLoaded(int32_t number) {
    return landmarkSprites.count(pictureKey(number)) != 0;
}

void GameModel::purgeLandmarkSprite(int32_t number) {
    purgePicture(landmarkCache(), number);
}

// Uses sprite 4001 for an id the atlas does not hold. The result is null if the atlas does not
// load or holds neither sprite.
std::shared_ptr<const engine::Sprite> GameModel::getAvatarSprite(const std::string& avatarId) {
    const auto atlas = engine::Resources::loadAtlas("Atlases/AvatarAtlas");
    if (!atlas) return nullptr;
    if (auto sprite = atlas->sprite(avatarId)) return sprite;
    return atlas->sprite("4001");
}

// Splits letters from their marks with NFD, drops the marks and composes the rest again: é becomes
// e plus U+0301, and the e is kept.
std::string GameModel::removeDiacritics(const std::string& text) {
    utf8proc_uint8_t* decomposed = utf8proc_NFD(reinterpret_cast<const utf8proc_uint8_t*>(text.c_str()));
    if (!decomposed) return text;  // not UTF-8: left for removeUnicode to clean
    std::string kept;
    const utf8proc_uint8_t* p = decomposed;
    for (;;) {
        utf8proc_int32_t cp = 0;
        // A length of -1 means no limit, so the terminating zero, read as code point 0, has to end
        // the loop.
        const utf8proc_ssize_t n = utf8proc_iterate(p, -1, &cp);
        if (n <= 0 || cp == 0) break;
        if (utf8proc_category(cp) != UTF8PROC_CATEGORY_MN) kept.append(reinterpret_cast<const char*>(p), n);
        p += n;
    }
    // utf8proc allocates its result with malloc, so it goes back through free.
    std::free(decomposed);
    // Composing again restores characters that NFD split without a nonspacing mark, such as Hangul
    // syllables.
    utf8proc_uint8_t* composed = utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(kept.c_str()));
    if (!composed) return kept;
    std::string out(reinterpret_cast<const char*>(composed));
    std::free(composed);
    return out;
}

// Drops characters outside ASCII whole: aéb becomes ab. After removeDiacritics fewer letters are
// lost, as é has already become e.
std::string GameModel::removeUnicode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Every byte of a character outside ASCII has its high bit set in UTF-8.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x80) out.push_back(c);
    return out;
}
