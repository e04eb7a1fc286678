// Localised text table: lookup with the missing-text marker, upper-casing, and the authoring import.
#include "content/GameTextDB.h"

#include <utf8proc.h>

#include <cctype>

// Answers label lookups by text code and language index, and builds the table behind them from
// authored records. A lookup goes through the upper-casing routine only when the caller asks for
// capitals, and that routine rebuilds the string one code point at a time. The importer gathers
// code and text-list pairs into the table, while the field tables tie JSON keys to record members.
std::string upperCaseText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(text.size());
    while (left > 0) {
        utf8proc_int32_t cp = 0;
        // The result is the byte length of the code point, or a negative error code on malformed
        // input, so it has to be tested before it moves the cursor.
        const utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
        if (n <= 0) {
            // A byte that is not UTF-8 is kept as it stands, upper-cased only when it is ASCII.
            out.push_back(static_cast<char>(std::toupper(*p)));
            ++p;
            --left;
            continue;
        }
        // Four bytes is the longest UTF-8 form of a code point. Upper case can differ in length
        // from the source letter, which is why the result goes to a new string.
        utf8proc_uint8_t buf[4];
        const utf8proc_ssize_t w = utf8proc_encode_char(utf8proc_toupper(cp), buf);
        out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(w));
        p += n;
        left -= n;
    }
    return out;
}

std::string GameTextDB::getLocText(const std::string& code, int32_t lang, int32_t forceUC) const {
    const auto it = locText.find(code);
    // With two texts stored, languages 0 and 1 are found and 2 gives the marker. The entry test
    // must come first, as the size test dereferences it.
    if (it == locText.end() || lang < 0 || static_cast<size_t>(lang) >= it->second.size())
        return kMissingText;
    const std::string& text = it->second[static_cast<size_t>(lang)];
    return forceUC == 1 ? upperCaseText(text) : text;
}

const std::vector<recordjson::Field<GameTextDB>>& GameTextDB::jsonFields() {
    static const std::vector<recordjson::Field<GameTextDB>> fields = {
        recordjson::field("locText", &GameTextDB::locText)};
    return fields;
}

const std::vector<recordjson::Field<GameTextElement>>& GameTextElement::jsonFields() {
    static const std::vector<recordjson::Field<GameTextElement>> fields = {
        recordjson::field("code", &GameTextElement::code), recordjson::field("locs", &GameTextElement::locs)};
    return fields;
}

const std::vector<recordjson::Field<GameTextDBImporter>>& GameTextDBImporter::jsonFields() {
    static const std::vector<recordjson::Field<GameTextDBImporter>> fields = {
        recordjson::field("gametext", &GameTextDBImporter::gametext)};
    return fields;
}

std::optional<GameTextDB> GameTextDBImporter::build(std::string* why) const {
    GameTextDB db;
    for (const GameTextElement& e : gametext) {
        // An existing key makes emplace change nothing and report false, so a repeated code fails
        // the import instead of silently losing its second text.
        if (!db.locText.emplace(e.code, e.locs).second) {
            if (why) *why = "text code \"" + e.code + "\" appears twice";
            return std::nullopt;
        }
    }
    return db;
}

const std::vector<recordjson::Field<LocalizationElement>>& LocalizationElement::jsonFields() {
    static const std::vector<recordjson::Field<LocalizationElement>> fields = {
        recordjson::field("name", &LocalizationElement::name),
        recordjson::field("desc", &LocalizationElement::desc)};
    return fields;
}
