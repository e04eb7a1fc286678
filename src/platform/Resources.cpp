// The built-in resource store and the atlas description reader.
#include "platform/Resources.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/FileUtil.h"
#include "platform/Log.h"

namespace engine {
namespace fs = std::filesystem;

// ---- atlases and pictures ----

SpriteAtlas::SpriteAtlas(std::string name, std::string texture, std::vector<Sprite> sprites)
    : name_(std::move(name)), texture_(std::move(texture)) {
    // Sprites are taken by value so each can be completed and then frozen as a shared const
    // object. One that names its own texture keeps it; the others get the atlas's.
    for (auto& s : sprites) {
        if (index_.count(s.name)) continue;  // the first of a repeated name wins
        s.atlas = name_;
        if (s.texture.empty()) s.texture = texture_;
        // The current size is the index the sprite is about to get, so this must precede the push.
        // It also needs `s.name` before the move empties it.
        index_.emplace(s.name, sprites_.size());
        sprites_.push_back(std::make_shared<const Sprite>(std::move(s)));
    }
}

std::vector<std::string> SpriteAtlas::spriteNames() const {
    std::vector<std::string> names;
    names.reserve(sprites_.size());
    for (const auto& s : sprites_) names.push_back(s->name);
    return names;
}

// Returns null for an unknown name. The result shares ownership of the sprite itself, so it stays
// valid after the atlas is gone.
std::shared_ptr<const Sprite> SpriteAtlas::sprite(std::string_view name) const {
    const auto it = index_.find(std::string(name));
    return it == index_.end() ? nullptr : sprites_[it->second];
}

namespace {

bool finiteNumber(const nlohmann::json& v) {
    return v.is_number() && std::isfinite(v.get<double>());
}

// Demands exactly `count` finite numbers. On failure `out` may be partly written, so callers use
// it only after a true result.
bool readNumbers(const nlohmann::json& v, size_t count, float* out) {
    if (!v.is_array() || v.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!finiteNumber(v[i])) return false;
        out[i] = v[i].get<float>();
    }
    return true;
}

}  // namespace

// Faults come in two grades. A broken document, texture, sprite list or scale gives null and a
// reason in `error`; a bad sprite entry is logged and skipped, or loses just its pivot or border,
// and the rest of the atlas still loads.
std::shared_ptr<const SpriteAtlas> SpriteAtlas::parse(const std::string& name, std::string_view json,
                                                      const std::string& baseDir, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<const SpriteAtlas> {
        if (error) *error = why;
        return nullptr;
    };
    // The last argument turns exceptions off, so malformed text comes back as a discarded value.
    const auto doc = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return fail("atlas description is not a JSON object");
    if (!doc.contains("texture") || !doc["texture"].is_string() || doc["texture"].get<std::string>().empty())
        return fail("atlas description has no texture");
    if (!doc.contains("sprites") || !doc["sprites"].is_array())
        return fail("atlas description has no sprite list");
    float pixelsPerUnit = 100;
    if (doc.contains("pixelsPerUnit")) {
        if (!finiteNumber(doc["pixelsPerUnit"]) || doc["pixelsPerUnit"].get<double>() <= 0)
            return fail("atlas pixelsPerUnit is not a positive number");
        pixelsPerUnit = doc["pixelsPerUnit"].get<float>();
    }
    // The texture path is relative to the description's folder: "../tex/a.png" with base "art/ui"
    // becomes "art/tex/a.png".
    const std::string texture =
        (fs::path(baseDir) / doc["texture"].get<std::string>()).lexically_normal().string();

    std::vector<Sprite> sprites;
    std::unordered_map<std::string, bool> seen;
    const auto& list = doc["sprites"];
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& e = list[i];
        const std::string where = "Atlas " + name + " sprite #" + std::to_string(i);
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() ||
            e["name"].get<std::string>().empty()) {
            Log::error(where + " has no name; left out");
            continue;
        }
        Sprite s;
        s.name = e["name"].get<std::string>();
        float r[4];
        if (!e.contains("rect") || !readNumbers(e["rect"], 4, r) || r[0] < 0 || r[1] < 0 || r[2] < 0 ||
            r[3] < 0) {
            Log::error(where + " (" + s.name + ") has a bad rect; left out");
            continue;
        }
        // Names are marked as seen only once an entry is accepted, so an entry with a bad rect
        // does not block a later good one of the same name.
        if (seen.count(s.name)) {
            Log::error(where + " repeats the name " + s.name + "; left out");
            continue;
        }
        s.rect = {r[0], r[1], r[2], r[3]};
        // Pixels to units: a width of 64 at 100 pixels per unit gives 0.64.
        s.size = {r[2] / pixelsPerUnit, r[3] / pixelsPerUnit};
        float p[2];
        if (e.contains("pivot")) {
            if (readNumbers(e["pivot"], 2, p))
                s.pivot = {p[0], p[1]};
            else
                Log::error(where + " (" + s.name + ") has a bad pivot; centred");
        }
        float b[4];
        // Items 0 and 2 share the width, items 1 and 3 the height. For a rect 20 wide, 12 and 10
        // add up to 22 and are refused, while 10 and 10 just fit.
        if (e.contains("border")) {
            // Borders that cross each other would turn the middle inside out.
            if (readNumbers(e["border"], 4, b) && b[0] >= 0 && b[1] >= 0 && b[2] >= 0 && b[3] >= 0 &&
                b[0] + b[2] <= r[2] && b[1] + b[3] <= r[3])
                s.border = {b[0], b[1], b[2], b[3]};
            else
                Log::error(where + " (" + s.name + ") has a bad border; drawn whole");
        }
        s.texture = texture;
        seen[s.name] = true;
        sprites.push_back(std::move(s));
    }
    return std::make_shared<const SpriteAtlas>(name, texture, std::move(sprites));
}

// Reads only the header: the signature takes 8 bytes, then come the first chunk's length, its type
// at 12, the width at 16 and the height at 20. That is why 24 bytes are enough, and the picture
// data is not checked.
std::optional<std::pair<int, int>> pngSize(std::string_view bytes) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 24) return std::nullopt;
    for (size_t i = 0; i < 8; ++i)
        if (static_cast<unsigned char>(bytes[i]) != kSignature[i]) return std::nullopt;
    if (bytes.substr(12, 4) != "IHDR") return std::nullopt;
    auto big = [&](size_t at) {
        uint32_t v = 0;
        // Big-endian: bytes 0, 0, 1, 0 give 256. The cast stops a signed `char` of 0x80 or more
        // from filling the upper bits.
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    const uint32_t w = big(16), h = big(20);
    // The upper bound keeps both values within `int` for the casts below.
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return std::nullopt;
    return std::make_pair(static_cast<int>(w), static_cast<int>(h));
}

std::optional<std::pair<int, int>> jpegSize(std::string_view bytes) {
    auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
    auto big16 = [&](size_t at) { return (byte(at) << 8) | byte(at + 1); };
    if (bytes.size() < 4 || byte(0) != 0xff || byte(1) != 0xd8) return std::nullopt;
    // Walk the marker segments up to the frame header; the picture data only starts after it.
    size_t at = 2;
    // Four bytes cover a marker and its length field, so both can be read without a further check.
    while (at + 4 <= bytes.size()) {
        if (byte(at) != 0xff) return std::nullopt;
        const unsigned marker = byte(at + 1);
        if (marker == 0xff) {  // fill byte before a marker
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {  // markers without a length
            at += 2;
            continue;
        }
        if (marker == 0xd9 || marker == 0xda) return std::nullopt;  // end, or scan data before any frame
        // The length counts its own two bytes but not the marker's two. A segment at 2 with length
        // 16 therefore puts the next marker at 20.
        const size_t length = big16(at + 2);
        if (length < 2) return std::nullopt;
        // Frame headers use the range C0 to CF, except C4, C8 and CC, which mean other things and
        // are skipped like ordinary segments.
        const bool frame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            // Seven bytes hold the length, the sample precision, the height and the width. The
            // width's last byte is at `at + 8`, hence the bound of 9.
            if (length < 7 || at + 9 > bytes.size()) return std::nullopt;
            // The header stores height before width, while the result is width first.
            const int h = big16(at + 5), w = big16(at + 7);
            if (w == 0 || h == 0) return std::nullopt;
            return std::make_pair(w, h);
        }
        at += 2 + length;
    }
    // The data ran out before a frame header was met.
    return std::nullopt;
}

// The sprite covers the whole picture: 256 x 128 pixels at 100 per unit gives a size of 2.56 x
// 1.28. `pixelsPerUnit` must not be zero.
Sprite pictureSprite(std::string name, std::string texture, int width, int height, float pixelsPerUnit) {
    Sprite s;
    s.name = std::move(name);
    s.texture = std::move(texture);
    s.rect = {0, 0, static_cast<float>(width), static_cast<float>(height)};
    s.size = {width / pixelsPerUnit, height / pixelsPerUnit};
    return s;
}

// ---- the store ----

namespace {

template <class T>
struct Entries {
    std::unordered_map<std::string, T> registered;  // made by the game or a test
    std::unordered_map<std::string, T> read;        // read from the root folder
    // A registered entry hides a file's entry of the same name. The pointer leads into the map, so
    // copy the value out before releasing the store's lock.
    const T* find(const std::string& name) const {
        if (const auto it = registered.find(name); it != registered.end()) return &it->second;
        if (const auto it = read.find(name); it != read.end()) return &it->second;
        return nullptr;
    }
};

// The state behind all the `Resources` calls, guarded by `mutex`. The lock is held for field and
// map access but not while files are read, parsed or reported, so a slow load does not hold up
// other threads. The mutex is not recursive: code holding it must not call another function that
// locks it.
struct Store {
    std::mutex mutex;
    std::string root;
    Entries<std::string> texts;
    Entries<std::shared_ptr<const Sprite>> sprites;
    Entries<std::shared_ptr<const SpriteAtlas>> atlases;
    std::shared_ptr<const SpriteAtlas> defaultAtlas;
};

Store& store() {
    static Store s;
    return s;
}

void logMissing(const char* what, const std::string& name) {
    Log::error(std::string(what) + " not found: " + name);
}

}  // namespace

// Cached sprites and atlases came from the old folder, so they are dropped and read again on
// demand. Registered ones stay, and objects already handed out live on through their shared
// pointers.
void Resources::setRoot(std::string root) {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.root = std::move(root);
    s.sprites.read.clear();
    s.atlases.read.clear();
}

std::string Resources::root() {
    std::lock_guard lock(store().mutex);
    return store().root;
}

std::optional<std::string> Resources::loadText(const std::string& name) {
    Store& s = store();
    std::string root;
    {
        std::lock_guard lock(s.mutex);
        // The text is copied into the result while the lock is still held.
        if (const auto* text = s.texts.find(name)) return *text;
        root = s.root;
    }
    // The name is tried as given first, then with each extension, and the first readable file
    // wins. File text is not cached, so each call reads it again.
    if (isContainedName(name) && !root.empty())
        for (const char* ext : {"", ".bytes", ".txt", ".json"})
            if (auto bytes = readWholeFile(fs::path(root) / (name + ext))) return bytes;
    logMissing("Text asset", name);
    return std::nullopt;
}

namespace {

// Lookups that report nothing when the resource is simply absent; a damaged file is still named.
std::shared_ptr<const Sprite> findPicture(const std::string& name) {
    Store& s = store();
    std::string root;
    {
        std::lock_guard lock(s.mutex);
        if (const auto* sprite = s.sprites.find(name)) return *sprite;
        root = s.root;
    }
    if (!isContainedName(name) || root.empty()) return nullptr;
    // The extension is added here: "ui/star" is looked for as "ui/star.png" under the root.
    const fs::path file = fs::path(root) / (name + ".png");
    auto bytes = readWholeFile(file);
    if (!bytes) return nullptr;
    const auto size = pngSize(*bytes);
    if (!size) {
        Log::error("Sprite picture is not a PNG: " + name);
        return nullptr;
    }
    // The sprite's own name is the last path part, "star" for "ui/star", while the cache key below
    // is the full name.
    auto sprite = std::make_shared<const Sprite>(
        pictureSprite(fs::path(name).filename().string(), file.string(), size->first, size->second));
    std::lock_guard lock(s.mutex);
    // Another thread may have loaded the same picture meanwhile. `emplace` then keeps the earlier
    // entry, and returning that one gives both callers the same object.
    return s.sprites.read.emplace(name, sprite).first->second;
}

// Works like `findPicture`: store first, then the file, then the cache. Failures are not cached,
// so a file added later is found by the next call.
std::shared_ptr<const SpriteAtlas> findAtlas(const std::string& name) {
    Store& s = store();
    std::string root;
    {
        std::lock_guard lock(s.mutex);
        if (const auto* atlas = s.atlases.find(name)) return *atlas;
        root = s.root;
    }
    if (!isContainedName(name) || root.empty()) return nullptr;
    const fs::path file = fs::path(root) / (name + ".atlas.json");
    auto json = readWholeFile(file);
    if (!json) return nullptr;
    std::string error;
    // The description's own folder is the base, so its texture path is resolved beside it and not
    // against the root.
    auto atlas = SpriteAtlas::parse(name, *json, file.parent_path().string(), &error);
    if (!atlas) {
        Log::error("Sprite atlas " + name + " is damaged: " + error);
        return nullptr;
    }
    std::lock_guard lock(s.mutex);
    return s.atlases.read.emplace(name, atlas).first->second;
}

}  // namespace

// The reporting form of the lookup: null always comes with an error in the log.
std::shared_ptr<const Sprite> Resources::loadSprite(const std::string& name) {
    if (auto sprite = findPicture(name)) return sprite;
    logMissing("Sprite", name);
    return nullptr;
}

std::shared_ptr<const SpriteAtlas> Resources::loadAtlas(const std::string& name) {
    if (auto atlas = findAtlas(name)) return atlas;
    logMissing("Sprite atlas", name);
    return nullptr;
}

// A bare name is tried in the default atlas, then as a picture. A name with a slash is tried as a
// picture, then split at the last slash: "ui/icons/star" becomes sprite "star" of atlas
// "ui/icons". A name that is simply absent gives null without a log line.
std::shared_ptr<const Sprite> Resources::findSprite(const std::string& name) {
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos) {
        if (auto atlas = defaultAtlas())
            if (auto sprite = atlas->sprite(name)) return sprite;
    }
    if (auto sprite = findPicture(name)) return sprite;
    // "/star" and "ui/" are refused, as one half of the split would be empty.
    if (slash == std::string::npos || slash == 0 || slash + 1 == name.size()) return nullptr;
    const auto atlas = findAtlas(name.substr(0, slash));
    return atlas ? atlas->sprite(std::string_view(name).substr(slash + 1)) : nullptr;
}

std::shared_ptr<const Sprite> Resources::sprite(const std::string& atlas, const std::string& name) {
    const auto a = loadAtlas(atlas);
    // `loadAtlas` has already reported the missing atlas, so nothing more is logged.
    if (!a) return nullptr;
    auto s = a->sprite(name);
    if (!s) logMissing("Sprite", atlas + "/" + name);
    return s;
}

void Resources::registerText(const std::string& name, std::string bytes) {
    std::lock_guard lock(store().mutex);
    store().texts.registered[name] = std::move(bytes);
}

void Resources::registerSprite(const std::string& name, Sprite sprite) {
    std::lock_guard lock(store().mutex);
    // Replaces an earlier entry of that name; holders of the old sprite keep it unchanged.
    store().sprites.registered[name] = std::make_shared<const Sprite>(std::move(sprite));
}

void Resources::registerAtlas(std::shared_ptr<const SpriteAtlas> atlas) {
    // A null atlas has no name to be stored under, so it is ignored.
    if (!atlas) return;
    std::lock_guard lock(store().mutex);
    const std::string name = atlas->name();
    store().atlases.registered[name] = std::move(atlas);
}

// Null is accepted and turns the default off; `findSprite` then goes straight to pictures for bare
// names.
void Resources::setDefaultAtlas(std::shared_ptr<const SpriteAtlas> atlas) {
    std::lock_guard lock(store().mutex);
    store().defaultAtlas = std::move(atlas);
}

std::shared_ptr<const SpriteAtlas> Resources::defaultAtlas() {
    std::lock_guard lock(store().mutex);
    return store().defaultAtlas;
}

// Empties registered and cached entries alike but keeps the root, so files can still be loaded
// afterwards.
void Resources::clear() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    s.defaultAtlas = nullptr;
    s.texts = {};
    s.sprites = {};
    s.atlases = {};
}

}  // namespace engine
