// Word library records, the clue queries, the pack merge and the JSON authoring readers.
#include "content/WordLibrary.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Reading stops at the first bad value; `where` names it for the author.
struct SourceReader {
    // Empty means that nothing has failed so far; the fromJson readers test it to decide between a
    // result and an error.
    std::string problem;

    // Keeps the first problem and ignores later ones. The result is always false, so a reader can
    // report and leave in one return statement.
    bool fail(const std::string& where, const char* what) {
        if (problem.empty()) problem = where + ": " + what;
        return false;
    }

    // An absent or null key counts as success and leaves `out` as it was, so the record's default
    // stands. A number written with a fraction, such as 3.0, is refused because the library stores
    // it as floating point.
    bool readInt(const json& obj, const char* key, int32_t& out, const std::string& where) {
        auto it = obj.find(key);
        if (it == obj.end() || it->is_null()) return true;
        if (!it->is_number_integer()) return fail(where + "." + key, "expected a whole number");
        // The library stores non-negative literals as unsigned, and these may exceed int64.
        // Comparing them as uint64 first keeps a huge value from wrapping into range: 2147483647
        // passes, 2147483648 is refused.
        if (it->is_number_unsigned()) {
            auto v = it->get<uint64_t>();
            if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
                return fail(where + "." + key, "number out of range");
            out = static_cast<int32_t>(v);
            return true;
        }
        auto v = it->get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            return fail(where + "." + key, "number out of range");
        out = static_cast<int32_t>(v);
        return true;
    }

    bool readString(const json& obj, const char* key, std::string& out, const std::string& where) {
        auto it = obj.find(key);
        if (it == obj.end() || it->is_null()) return true;
        if (!it->is_string()) return fail(where + "." + key, "expected a text");
        out = it->get<std::string>();
        return true;
    }

    // Finds an array member; absent or null gives nullptr with success.
    bool findArray(const json& obj, const char* key, const json*& out, const std::string& where) {
        out = nullptr;
        auto it = obj.find(key);
        if (it == obj.end() || it->is_null()) return true;
        if (!it->is_array()) return fail(where + "." + key, "expected a list");
        // Points into the parsed document, so the root must outlive every use of the list.
        out = &*it;
        return true;
    }
};

// The final false turns exceptions off: malformed text yields a discarded value, which becomes an
// error message here. `error` may be null and is written only on failure.
std::optional<json> parseObject(std::string_view text, std::string* error) {
    json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        if (error) *error = "not valid JSON";
        return std::nullopt;
    }
    if (!root.is_object()) {
        if (error) *error = "the root is not an object";
        return std::nullopt;
    }
    return root;
}

}  // namespace

bool localeMaskHas(int32_t mask, int32_t loc) {
    // Adding 32 before the second modulo keeps the bit number in 0 to 31 for negative locales too,
    // since % keeps the sign in C++: 33 gives bit 1, -1 gives bit 31. The mask is shifted as
    // unsigned so that its top bit is handled like the others.
    const int bit = ((loc % 32) + 32) % 32;
    return (static_cast<uint32_t>(mask) >> bit) & 1u;
}

// A player who has not picked a clue locale (-1) is given the clues of locale 0, the locale the
// generator chose the board's words for; the bare bit test would find no clue at all for them.
static int32_t clueLocale(int32_t wLoc) {
    return wLoc < 0 ? 0 : wLoc;
}

// Clues are tried in stored order, so when two share a position and a locale the earlier one wins.
// With mask 5 (bits 0 and 2) a clue serves locales 0 and 2, and a negative locale as well, because
// that reads as 0.
std::pair<int32_t, std::string> Word::getLocalizedClue(int32_t wLoc, int32_t cNum) const {
    wLoc = clueLocale(wLoc);
    for (const Clue& c : clues) {
        if (c.cpos == cNum && localeMaskHas(c.country, wLoc)) return {c.cid, c.clue};
    }
    return {0, std::string()};
}

// Uses the same test as getLocalizedClue with position 2, so a true result means that call will
// find a clue. Change the two together.
bool Word::hasSecondClue(int32_t wLoc) const {
    wLoc = clueLocale(wLoc);
    for (const Clue& c : clues) {
        if (c.cpos == 2 && localeMaskHas(c.country, wLoc)) return true;
    }
    return false;
}

int WordLibrary::merge(const WordLibrary& pack) {
    int added = 0;
    for (const auto& [id, word] : pack.words) {
        // emplace leaves an existing entry untouched and reports false, so the order of merging
        // decides which version of a repeated id is kept, and merging the same pack twice adds 0.
        if (words.emplace(id, word).second) ++added;
    }
    return added;
}

Clue ClueImporter::Convert() const {
    Clue c;
    c.cid = ci;
    c.clue = cl;
    c.cpos = cp;
    c.country = cy;
    return c;
}

// With pk 1, Word::packFile takes the file number from tr; with another value it uses pk itself.
Word WordImporter::Convert() const {
    Word w;
    w.id = id;
    w.word = wd;
    w.tier = tr;
    w.country = cy;
    w.pack = pk;
    return w;
}

// Each failure in the loops is recorded in the SourceReader and ends the reading; the test after
// them then discards the words gathered so far. A root object without "wds" is accepted and gives
// an empty list.
std::optional<WordLibraryImporter> WordLibraryImporter::fromJson(std::string_view text, std::string* error) {
    auto root = parseObject(text, error);
    if (!root) return std::nullopt;
    SourceReader r;
    WordLibraryImporter out;
    const json* wds = nullptr;
    if (!r.findArray(*root, "wds", wds, "wds")) {
        if (error) *error = r.problem;
        return std::nullopt;
    }
    if (wds) {
        out.wds.reserve(wds->size());
        for (size_t i = 0; i < wds->size(); ++i) {
            const json& e = (*wds)[i];
            const std::string where = "wds[" + std::to_string(i) + "]";
            if (!e.is_object()) {
                r.fail(where, "expected an object");
                break;
            }
            WordImporter w;
            const json* cloc = nullptr;
            // The || chain stops at the first reader that fails, so the message names that key,
            // for example "wds[3].tr: expected a whole number".
            if (!r.readString(e, "wd", w.wd, where) || !r.readInt(e, "tr", w.tr, where) ||
                !r.readInt(e, "cy", w.cy, where) || !r.readInt(e, "pk", w.pk, where) ||
                !r.readInt(e, "id", w.id, where) || !r.findArray(e, "cloc", cloc, where))
                break;
            if (cloc) {
                // A word without "cloc" is kept with no clues.
                for (size_t k = 0; k < cloc->size() && r.problem.empty(); ++k) {
                    const json& ce = (*cloc)[k];
                    const std::string cwhere = where + ".cloc[" + std::to_string(k) + "]";
                    if (!ce.is_object()) {
                        r.fail(cwhere, "expected an object");
                        break;
                    }
                    ClueImporter c;
                    if (!r.readInt(ce, "ci", c.ci, cwhere) || !r.readString(ce, "cl", c.cl, cwhere) ||
                        !r.readInt(ce, "cp", c.cp, cwhere) || !r.readInt(ce, "cy", c.cy, cwhere))
                        break;
                    w.cloc.push_back(std::move(c));
                }
            }
            // A break in the clue loop leaves only that loop; this test ends the word loop too,
            // before a half-read word is stored.
            if (!r.problem.empty()) break;
            out.wds.push_back(std::move(w));
        }
    }
    if (!r.problem.empty()) {
        if (error) *error = r.problem;
        return std::nullopt;
    }
    return out;
}

WordLibrary WordLibraryImporter::buildLibrary() const {
    WordLibrary lib;
    for (const WordImporter& wi : wds) {
        // A repeated id is skipped with its clues, which are not joined to the first word's. Words
        // authored without an id all carry 0, so only the first of them is kept.
        if (lib.words.count(wi.id)) continue;
        Word w = wi.Convert();
        w.clues.reserve(wi.cloc.size());
        for (const ClueImporter& ci : wi.cloc) w.clues.push_back(ci.Convert());
        lib.words.emplace(w.id, std::move(w));
    }
    return lib;
}

std::optional<WPListImporter> WPListImporter::fromJson(std::string_view text, std::string* error) {
    auto root = parseObject(text, error);
    if (!root) return std::nullopt;
    SourceReader r;
    WPListImporter out;
    const json* wps = nullptr;
    // When "wps" is not a list, findArray fails and the loop is skipped; the recorded problem is
    // then returned by the shared test below. An absent list records no problem and gives an empty
    // result.
    if (r.findArray(*root, "wps", wps, "wps") && wps) {
        for (size_t i = 0; i < wps->size(); ++i) {
            const json& e = (*wps)[i];
            const std::string where = "wps[" + std::to_string(i) + "]";
            if (!e.is_object()) {
                r.fail(where, "expected an object");
                break;
            }
            WPInfoImporter w;
            if (!r.readInt(e, "wpid", w.wpid, where) || !r.readInt(e, "tw", w.tw, where)) break;
            out.wps.push_back(w);
        }
    }
    if (!r.problem.empty()) {
        if (error) *error = r.problem;
        return std::nullopt;
    }
    return out;
}
