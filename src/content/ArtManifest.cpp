// Reading and expanding the art manifest: name patterns, skins, mosaic numbering and landmark states.
#include "content/ArtManifest.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace {

using nlohmann::json;

// Carries the message of a malformed manifest from deep inside the expansion to
// `ArtManifest::parse`, which catches it and turns it into the `error` text.
struct ManifestError {
    std::string what;
};

// Since this never returns, code after a failed check can rely on the checked condition without an
// else branch.
[[noreturn]] void fail(const std::string& what) {
    throw ManifestError{what};
}

// Fills "{name}", "{name:04}" (zero-padded decimal) and "{name:X2}" (upper-case hex) from `vars`.
std::string expand(const std::string& pattern, const std::map<std::string, int>& vars) {
    std::string out;
    for (size_t i = 0; i < pattern.size();) {
        if (pattern[i] != '{') {
            out += pattern[i++];
            continue;
        }
        const size_t close = pattern.find('}', i);
        // A brace always opens a field; there is no escape for a literal one.
        if (close == std::string::npos) fail("unclosed '{' in " + pattern);
        const std::string field = pattern.substr(i + 1, close - i - 1);
        const size_t colon = field.find(':');
        // Without a colon `substr` receives npos and takes the whole field as the name.
        const std::string name = field.substr(0, colon);
        const auto it = vars.find(name);
        if (it == vars.end()) fail("unknown field {" + name + "} in " + pattern);
        std::string format = "%d";
        if (colon != std::string::npos) {
            const std::string given = field.substr(colon + 1);
            const bool hex = !given.empty() && given[0] == 'X';
            // The width is one or two digits and nothing else. That also keeps the printf format
            // built below to a single int conversion, whatever the manifest says.
            const std::string width = hex ? given.substr(1) : given;
            if (width.empty() || width.size() > 2 ||
                !std::all_of(width.begin(), width.end(), [](char c) { return c >= '0' && c <= '9'; }))
                fail("bad format {" + field + "} in " + pattern);
            // One leading zero is dropped because "%0" already supplies it: "04" becomes "%04d"
            // and turns 7 into "0007", while "X2" becomes "%02X" and turns 26 into "1A".
            format =
                "%0" + std::string(hex ? width : width.substr(width[0] == '0' ? 1 : 0)) + (hex ? "X" : "d");
        }
        char buf[32];
        std::snprintf(buf, sizeof buf, format.c_str(), it->second);
        out += buf;
        // Scanning resumes behind the closing brace, so inserted text is not expanded again.
        i = close + 1;
    }
    return out;
}

// Only an absent key yields the fallback. A value of the wrong type fails, so a typing mistake in
// the manifest does not pass as the default.
int intIn(const json& j, const char* key, int fallback) {
    if (!j.contains(key)) return fallback;
    if (!j[key].is_number_integer()) fail(std::string("'") + key + "' is not a whole number");
    return j[key].get<int>();
}

// Absent text is empty by default, which later checks rely on: `add` rejects an empty key and
// `atlas` an empty sprite name.
std::string textIn(const json& j, const char* key, const std::string& fallback = "") {
    if (!j.contains(key)) return fallback;
    if (!j[key].is_string()) fail(std::string("'") + key + "' is not text");
    return j[key].get<std::string>();
}

// Unlike the other readers this has no fallback: an entry without a size is an error.
std::pair<int, int> sizeIn(const json& j) {
    if (!j.contains("size") || !j["size"].is_array() || j["size"].size() != 2 ||
        !j["size"][0].is_number_integer() || !j["size"][1].is_number_integer())
        fail("entry has no [width, height] size");
    const int w = j["size"][0].get<int>(), h = j["size"][1].get<int>();
    if (w < 1 || h < 1 || w > 4096 || h > 4096) fail("size out of 1..4096");
    return {w, h};
}

// The {n} values an entry names: an explicit "values" list, or "from".."to".
std::vector<int> numbersIn(const json& j) {
    std::vector<int> out;
    if (j.contains("values")) {
        if (!j["values"].is_array()) fail("'values' is not a list");
        for (const auto& v : j["values"]) {
            if (!v.is_number_integer()) fail("'values' holds something other than whole numbers");
            out.push_back(v.get<int>());
        }
        return out;
    }
    // The defaults 0 and -1 form an invalid range on purpose of the check below: an entry with
    // neither "values" nor "to" fails instead of expanding to nothing.
    const int from = intIn(j, "from", 0), to = intIn(j, "to", -1);
    if (to < from || to - from > 100000) fail("bad from/to range");
    // Both ends are included, so 0 to 3 makes four numbers.
    for (int n = from; n <= to; ++n) out.push_back(n);
    return out;
}

// Turns the parsed document into a flat list of entries. Each kind has its own builder, and all of
// them hand their result to `add`, which keeps names unique across the whole manifest. The
// document is held by reference and must outlive the object, and since `run` moves the collected
// entries out, an object serves for one run.
class Expander {
  public:
    explicit Expander(const json& doc) : doc_(doc) {}

    ArtManifest run() {
        if (!doc_.is_object()) fail("the manifest is not a JSON object");
        ArtManifest m;
        // An unsigned number is demanded, so a negative seed is refused as well as an absent one.
        if (!doc_.contains("seed") || !doc_["seed"].is_number_unsigned()) fail("no seed");
        m.seed = doc_["seed"].get<uint64_t>();
        readSkins(m);
        // The skins must be known before anything else is expanded: the three loops below repeat
        // their items per skin, and shared atlases may do so for single sprites through
        // "forEachSkin".
        skins_ = m.skins;
        for (const auto& a : list("skinAtlases"))
            for (int skin : skins_) atlas(a, skin);
        for (const auto& s : list("skinSprites"))
            for (int skin : skins_) sprite(s, {{"skin", skin}}, skin, 0);
        for (const auto& s : list("skinSounds"))
            for (int skin : skins_) sound(s, {{"skin", skin}}, skin, 0);
        for (const auto& a : list("atlases")) atlas(a, -1);
        for (const auto& s : list("sprites")) {
            // Such an item becomes one sprite per edge family, with the edge byte available as
            // {edge} in its key and stored as the entry's number.
            if (s.value("forEachEdgeFamily", false)) {
                for (int edge : edgeFamilies()) sprite(s, {{"edge", edge}}, -1, edge);
            } else {
                sprite(s, {}, -1, 0);
            }
        }
        for (const auto& p : list("pictures")) pictures(p);
        landmarks();
        for (const auto& s : list("sounds")) {
            if (s.contains("names")) {
                // With "names" one item stands for a numbered series and the pattern is read from
                // that field; otherwise "key" names a single sound.
                for (int n : numbersIn(s)) sound(s, {{"n", n}}, -1, n, "names");
            } else {
                sound(s, {}, -1, 0);
            }
        }
        m.entries = std::move(entries_);
        return m;
    }

  private:
    // The result is a reference, so the empty list is static to stay alive after the call. Testing
    // `contains` first matters because indexing a const JSON object with an absent key is
    // undefined behaviour.
    const json& list(const char* key) {
        static const json empty = json::array();
        if (!doc_.contains(key)) return empty;
        if (!doc_[key].is_array()) fail(std::string("'") + key + "' is not a list");
        return doc_[key];
    }

    // All three groups must be present, though each may be empty. They are joined in this order,
    // and a number may occur only once across them.
    void readSkins(ArtManifest& m) {
        if (!doc_.contains("skins") || !doc_["skins"].is_object()) fail("no skins");
        for (const char* group : {"defaults", "store", "seasonal"}) {
            const auto& s = doc_["skins"];
            if (!s.contains(group) || !s[group].is_array()) fail(std::string("no skins.") + group);
            for (const auto& v : s[group]) {
                if (!v.is_number_integer() || v.get<int>() < 0)
                    fail("a skin number is not a whole number >= 0");
                if (std::find(m.skins.begin(), m.skins.end(), v.get<int>()) != m.skins.end())
                    fail("skin " + std::to_string(v.get<int>()) + " is listed twice");
                m.skins.push_back(v.get<int>());
            }
        }
    }

    // The gate for entries of each kind. Names share one set, so a sprite and a sound cannot have
    // the same key either. The returned reference holds only until the next entry is added, since
    // the vector may then reallocate.
    ArtEntry& add(ArtEntry e) {
        if (e.key.empty()) fail("an entry has no key");
        if (!keys_.insert(e.key).second) fail("the name " + e.key + " is listed twice");
        // Searching backwards from position 0 tests just the start of the key. The flag is derived
        // here, so builders need not set it.
        e.delivered = e.key.rfind("Assets/", 0) == 0;
        entries_.push_back(std::move(e));
        return entries_.back();
    }

    void atlas(const json& a, int skin) {
        ArtEntry e;
        e.kind = ArtKind::Atlas;
        e.key = expand(textIn(a, "key"), {{"skin", skin}});
        e.skin = skin;
        e.usedBy = textIn(a, "usedBy");
        if (!a.contains("sprites") || !a["sprites"].is_array())
            fail("atlas " + e.key + " has no sprite list");
        std::set<std::string> names;
        for (const auto& s : a["sprites"]) {
            // Collects the names of one sprite item with the number each was made from: the skin
            // for "forEachSkin", the {n} value for a series, 0 for a plain name.
            std::vector<std::pair<std::string, int>> made;
            if (s.contains("names")) {
                const std::string pattern = textIn(s, "names");
                if (s.value("forEachSkin", false)) {
                    for (int k : skins_) made.emplace_back(expand(pattern, {{"skin", k}}), k);
                } else {
                    for (int n : numbersIn(s))
                        made.emplace_back(expand(pattern, {{"n", n}, {"skin", skin}}), n);
                }
            } else {
                made.emplace_back(textIn(s, "name"), 0);
            }
            // Size, look, icon and variant belong to the item, so each name made from it shares
            // them.
            const auto [w, h] = sizeIn(s);
            for (auto& [name, number] : made) {
                if (name.empty()) fail("atlas " + e.key + " has a sprite with no name");
                // Sprite names need to be unique only within their atlas; another atlas may use
                // the same name.
                if (!names.insert(name).second) fail("atlas " + e.key + " names sprite " + name + " twice");
                e.sprites.push_back(
                    {name, w, h, textIn(s, "look"), textIn(s, "icon"), intIn(s, "variant", 0), number});
            }
        }
        if (e.sprites.empty()) fail("atlas " + e.key + " has no sprites");
        add(std::move(e));
    }

    // `vars` holds what the key pattern may refer to; a field outside it makes `expand` fail.
    // `number` is stored separately and does not reach the pattern by itself.
    void sprite(const json& s, const std::map<std::string, int>& vars, int skin, int number) {
        ArtEntry e;
        e.kind = ArtKind::Sprite;
        e.key = expand(textIn(s, "key"), vars);
        std::tie(e.width, e.height) = sizeIn(s);
        e.look = textIn(s, "look");
        e.variant = intIn(s, "variant", 0);
        e.skin = skin;
        e.number = number;
        e.usedBy = textIn(s, "usedBy");
        add(std::move(e));
    }

    // `keyField` selects where the pattern stands, "key" for a single sound or "names" for a
    // series.
    void sound(const json& s, const std::map<std::string, int>& vars, int skin, int number,
               const char* keyField = "key") {
        ArtEntry e;
        e.kind = ArtKind::Sound;
        e.key = expand(textIn(s, keyField), vars);
        e.look = textIn(s, "look");
        e.skin = skin;
        e.number = number;
        // A pitch must be above 0 and at most 8; without one the entry keeps its default of 1.
        if (s.contains("pitch")) {
            if (!s["pitch"].is_number() || s["pitch"].get<double>() <= 0 || s["pitch"].get<double>() > 8)
                fail("sound " + e.key + " has a bad pitch");
            e.pitch = s["pitch"].get<double>();
        }
        e.usedBy = textIn(s, "usedBy");
        add(std::move(e));
    }

    // Returns the entry without adding it, so that `pictures` can still set the path.
    ArtEntry picture(const json& p, int number) {
        ArtEntry e;
        e.kind = ArtKind::Picture;
        e.key = expand(textIn(p, "key"), {{"n", number}});
        std::tie(e.width, e.height) = sizeIn(p);
        e.look = textIn(p, "look");
        e.number = number;
        e.usedBy = textIn(p, "usedBy");
        return e;
    }

    void pictures(const json& p) {
        if (p.contains("paths")) {
            if (!p["paths"].is_array() || p["paths"].size() > 15)
                fail("'paths' is not a list of up to 15 sizes");
            for (size_t path = 0; path < p["paths"].size(); ++path) {
                const auto& count = p["paths"][path];
                if (!count.is_number_integer() || count.get<int>() < 0 || count.get<int>() > 200)
                    fail("a path size is not 0..200");
                for (int j = 0; j < count.get<int>(); ++j) {
                    // Each path owns a block of 200 numbers, which is why its size is limited to
                    // 200: path 2, picture 5 gets 1000 + 400 + 5 = 1405. With at most 15 paths the
                    // highest number is 3999, so four digits suffice.
                    ArtEntry e = picture(p, 1000 + 200 * static_cast<int>(path) + j);
                    e.path = static_cast<int>(path);
                    add(std::move(e));
                }
            }
            return;
        }
        for (int n : numbersIn(p)) add(picture(p, n));
    }

    // The section is optional, but once present it needs its list and one size shared by all
    // landmark pictures.
    void landmarks() {
        if (!doc_.contains("landmarks")) return;
        const auto& l = doc_["landmarks"];
        if (!l.is_object() || !l.contains("list") || !l["list"].is_array()) fail("landmarks has no list");
        const auto [w, h] = sizeIn(l);
        for (const auto& item : l["list"]) {
            // An absent id or stage count reads as 0, which the range checks below reject.
            const int id = intIn(item, "id", 0), stages = intIn(item, "stages", 0);
            if (id < 1 || id > 99) fail("a landmark id is not 1..99");
            if (stages < 1 || stages > 90) fail("landmark " + std::to_string(id) + " has no build stages");
            // State 0 is the undiscovered picture, and the count runs four states past the build
            // stages. Landmark 7 with 3 stages gets the eight numbers 700 to 707. The limit of 90
            // stages keeps the state at 94 or less, so the numbers of two landmarks cannot
            // overlap.
            for (int state = 0; state <= stages + 4; ++state) {
                const int number = id * 100 + state;
                ArtEntry e;
                e.kind = ArtKind::Picture;
                // State 0 takes its name from a pattern of its own. Both patterns may use {id} and
                // {n}, where {n} is the combined number and not the bare state.
                e.key =
                    expand(textIn(l, state == 0 ? "undiscoveredKey" : "key"), {{"id", id}, {"n", number}});
                e.width = w;
                e.height = h;
                e.look = textIn(item, "look");
                e.number = number;
                e.landmark = id;
                e.state = state;
                e.stages = stages;
                e.usedBy = textIn(l, "usedBy");
                add(std::move(e));
            }
        }
    }

    const json& doc_;
    std::vector<int> skins_;
    std::vector<ArtEntry> entries_;
    std::set<std::string> keys_;
};

// The length test guards the subtraction, which would wrap for a string shorter than the suffix.
bool endsWith(const std::string& s, std::string_view end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::optional<ArtManifest> ArtManifest::parse(std::string_view text, std::string* error) {
    // The last argument turns off exceptions for syntax errors; a broken text gives a discarded
    // value instead.
    const json doc = json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        if (error) *error = "the manifest is not JSON";
        return std::nullopt;
    }
    try {
        // The expansion still throws: `ManifestError` from its own checks, and JSON exceptions
        // where a value has an unexpected type, such as a list item that is no object when `value`
        // is called on it. Both end below as an error text and an empty result.
        return Expander(doc).run();
    } catch (const ManifestError& e) {
        if (error) *error = e.what;
    } catch (const json::exception& e) {
        if (error) *error = std::string("unexpected value: ") + e.what();
    }
    return std::nullopt;
}

// The file is read in binary mode so that its bytes reach `parse` unchanged. As there, `error` may
// be null.
std::optional<ArtManifest> ArtManifest::load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), error);
}

// Walks the entries one by one. The pointer leads into `entries` and is valid only while that
// vector is neither changed nor destroyed; an unknown key gives null.
const ArtEntry* ArtManifest::find(std::string_view key) const {
    for (const auto& e : entries)
        if (e.key == key) return &e;
    return nullptr;
}

std::string artFileOf(const ArtEntry& entry) {
    switch (entry.kind) {
        case ArtKind::Atlas:
            return entry.key + ".atlas.json";
        case ArtKind::Sprite:
            return entry.key + ".png";
        case ArtKind::Sound:
            // Soundtracks are Ogg Vorbis (a minute of music as WAV would be megabytes per skin).
            return entry.key + (entry.look == "music" ? ".ogg" : ".wav");
        case ArtKind::Picture:
            // The ".png" of the key is replaced, not extended: "Assets/Mosaics/0007.png" is
            // written to "Assets/Mosaics/0007.jpg".
            return (endsWith(entry.key, ".png") ? entry.key.substr(0, entry.key.size() - 4) : entry.key) +
                   ".jpg";
    }
    return entry.key;
}

std::string artTextureOf(const ArtEntry& entry) {
    return entry.key + ".png";
}

// The byte holds four 2-bit edges. Shifting right by two moves each edge one place down and the
// lowest wraps to the top, so 0x01 becomes 0x40, then 0x10, 0x04 and 0x01 again. Bits above the
// low eight are dropped first.
int rotateEdgeByte(int v) {
    v &= 0xff;
    return ((v >> 2) | ((v & 3) << 6)) & 0xff;
}

std::vector<int> edgeFamilies() {
    std::vector<int> out;
    for (int v = 0; v < 256; ++v) {
        bool valid = true;
        // A 2-bit field can also hold 3, which is no edge value, so bytes containing one are left
        // out. That leaves 81 of the 256.
        for (int shift = 0; shift < 8; shift += 2) valid = valid && ((v >> shift) & 3) != 3;
        if (!valid) continue;
        int smallest = v;
        // Four quarter turns restore the byte, so the loop ends after at most three steps, and at
        // once for a fully symmetric byte such as 0x55.
        for (int r = rotateEdgeByte(v); r != v; r = rotateEdgeByte(r)) smallest = std::min(smallest, r);
        // Of the family 0x01, 0x04, 0x10 and 0x40 only 0x01 passes. The 81 bytes reduce to 24
        // families, listed in ascending order.
        if (smallest == v) out.push_back(v);
    }
    return out;
}
