// The older category and theme records: conversions and the theme source reader.
#include "content/LegacyCategories.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Reads a theme source from JSON and converts it to the category and theme records. The small
// readers share one rule: an absent or null key leaves the default in place, and only a value of
// the wrong type or range fails. Such a failure ends the whole theme, while a category with too
// few words is merely left out when the theme is converted.
bool readInt(const json& obj, const char* key, int32_t& out) {
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return true;
    if (!it->is_number_integer()) return false;
    // Values above the signed 64-bit maximum are cut to it before the cast, so they cannot wrap to
    // a negative number. They then fail the 32-bit range test.
    const int64_t v = it->is_number_unsigned()
                          ? static_cast<int64_t>(
                                std::min<uint64_t>(it->get<uint64_t>(), std::numeric_limits<int64_t>::max()))
                          : it->get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool readText(const json& obj, const char* key, std::string& out) {
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// Fills the record as it goes, so after a failure it is half read; the caller drops it then.
bool readCategory(const json& e, CategoryImporter& c) {
    if (!e.is_object() || !readInt(e, "id", c.id) || !readText(e, "nm", c.nm) || !readText(e, "ti", c.ti) ||
        !readInt(e, "lv", c.lv))
        return false;
    const auto wds = e.find("wds");
    if (wds == e.end() || wds->is_null()) return true;
    if (!wds->is_array()) return false;
    for (const json& w : *wds) {
        int32_t wordId = 0;
        // A word object without an id adds 0 to the list and still counts as a word.
        if (!w.is_object() || !readInt(w, "id", wordId)) return false;
        c.wds.push_back(wordId);
    }
    return true;
}

}  // namespace

// Theme and minimum board size keep their default 0, as the authoring record has no such values.
Category CategoryImporter::Convert() const {
    Category c;
    c.id = id;
    c.name = nm;
    c.title = ti;
    c.level = lv;
    c.words = WordList();
    return c;
}

// A category with 10 listed words stays and one with 9 goes. Entries are counted, not distinct
// ids.
std::vector<int32_t> ThemeImporter::CategoryList() const {
    std::vector<int32_t> ids;
    for (const CategoryImporter& c : cts)
        if (c.wds.size() >= kMinCategoryWords) ids.push_back(c.id);
    return ids;
}

Theme ThemeImporter::Convert() const {
    Theme t;
    t.id = id;
    t.name = nm;
    t.categories = CategoryList();
    return t;
}

std::optional<ThemeImporter> ThemeImporter::fromJson(std::string_view text, std::string* why) {
    // The last argument turns off exceptions: bad text gives a discarded value, which is tested
    // below.
    const json doc = json::parse(text.begin(), text.end(), nullptr, false);
    auto fail = [&](const char* reason) -> std::optional<ThemeImporter> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object");
    ThemeImporter t;
    if (!readInt(doc, "id", t.id) || !readText(doc, "nm", t.nm))
        return fail("theme id or name has the wrong type");
    const auto cts = doc.find("cts");
    if (cts != doc.end() && !cts->is_null()) {
        if (!cts->is_array()) return fail("cts is not a list");
        for (const json& e : *cts) {
            CategoryImporter c;
            if (!readCategory(e, c)) return fail("a category has a value of the wrong type");
            t.cts.push_back(std::move(c));
        }
    }
    return t;
}
