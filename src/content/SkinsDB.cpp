// Skins table: value-string decoders, the seasonal default skin, the authoring import and the packed form.
#include "content/SkinsDB.h"

#include <charconv>
#include <ctime>

#include "model/GameModel.h"
#include "platform/Log.h"
#include "platform/WallClock.h"
#include "storage/Prefs.h"

namespace {

// Keeps the look of each skin as packed strings under short element codes and decodes them when
// they are read. Authored values pass a strict check on import, and those that fail are dropped;
// the packed form is read back without that check, so the readers test lengths themselves and fall
// back to neutral values. The seasonal choice walks the same table in its stored order, which
// makes that order part of the result.
constexpr engine::Color kWhite{1, 1, 1, 1};

// An empty string is not a number here, so callers need no separate test for it.
bool allDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return !s.empty();
}

// Expects digits only and does not check for overflow; the callers pass three or four characters
// already tested with allDigits.
int digitsValue(std::string_view s) {
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

// A decimal number with "." as the point; blanks around it are allowed, as authors pad angle fields.
std::optional<double> parseNumber(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    // from_chars does not accept a leading plus, so it is taken off first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    double v = 0;
    // Fixed format leaves exponents unread: "1e3" stops at the "e" and fails the end test below.
    // The parse does not depend on the locale, so the point stays ".".
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// One RRRGGGBBB colour; nothing when a channel is not three digits.
std::optional<engine::Color> rgb9(std::string_view s) {
    // "255128000" becomes red 1, green about 0.5 and blue 0. A channel above 255 is not refused
    // here and comes out above 1; rgb9Fits is the check that refuses it.
    if (s.size() != 9 || !allDigits(s)) return std::nullopt;
    return engine::Color{digitsValue(s.substr(0, 3)) / 255.0f, digitsValue(s.substr(3, 3)) / 255.0f,
                         digitsValue(s.substr(6, 3)) / 255.0f, 1.0f};
}

// The import-time check, stricter than rgb9: "300000000" decodes there but fails here.
bool rgb9Fits(std::string_view s) {
    if (s.size() != 9 || !allDigits(s)) return false;
    for (size_t i = 0; i < 9; i += 3)
        if (digitsValue(s.substr(i, 3)) > 255) return false;
    return true;
}

// The shapes a value string can have: nine-digit colours in a row, twelve-digit colours in a row,
// one colour with an optional eight-character tail, a single number, or a wheel ring with fields
// at fixed positions.
enum class Layout { ColourList, HdrList, ColourBlock, Pitch, WheelRing, Unknown };

// The special codes are tested before the general list, where a match would class them as plain
// colour lists.
Layout layoutOf(std::string_view code) {
    if (code == "gept") return Layout::HdrList;
    if (code == "pbhl") return Layout::ColourBlock;
    if (code == "lcp") return Layout::Pitch;
    if (code == "rwl1" || code == "rwl2" || code == "rwl3") return Layout::WheelRing;
    for (const char* c : SkinsDB::kElementCodes)
        if (code == c) return Layout::ColourList;
    return Layout::Unknown;
}

// The ring number is not checked; a ring with no stored value simply reads as missing.
std::string ringKey(int32_t ring) {
    return "rwl" + std::to_string(ring);
}

}  // namespace

const std::vector<recordjson::Field<SkinElement>>& SkinElement::jsonFields() {
    using recordjson::field;
    static const std::vector<recordjson::Field<SkinElement>> fields = {
        field("id", &SkinElement::id),
        field("name", &SkinElement::name),
        field("type", &SkinElement::type),
        field("cost", &SkinElement::cost),
        field("actStart", &SkinElement::actStart),
        field("actEnd", &SkinElement::actEnd),
        field("region", &SkinElement::region),
        field("colors", &SkinElement::colors),
    };
    return fields;
}

// Null means either an unknown skin or a skin without that element. The pointer leads into the
// table, so it must not be kept across changes to it.
const std::string* SkinsDB::value(int32_t id, const std::string& code) const {
    const SkinElement* skin = skins.find(id);
    if (!skin) return nullptr;
    const auto it = skin->colors.find(code);
    return it == skin->colors.end() ? nullptr : &it->second;
}

// Colours are counted from 1: n = 2 has its end at 18 and reads characters 9 to 17. An absent skin
// or code gives white without a log line, a string that is too short is logged as information, and
// characters that are not digits are logged as an error.
engine::Color SkinsDB::elementColor(int32_t id, const std::string& code, int32_t n) const {
    const std::string* v = value(id, code);
    if (!v || n < 1) return kWhite;
    const size_t end = 9 * static_cast<size_t>(n);
    if (v->size() < end) {
        engine::Log::info("Missing element for color " + code + " " + std::to_string(n));
        return kWhite;
    }
    const auto c = rgb9(std::string_view(*v).substr(end - 9, 9));
    if (!c) {
        engine::Log::error("Bad element for color " + code + " " + std::to_string(n));
        return kWhite;
    }
    return *c;
}

// Each colour takes twelve digits, four per channel, in tenths, so channels can go far above 1.
// "001000050020" reads as 1.0, 0.5 and 2.0.
engine::Color SkinsDB::elementHDRColor(int32_t id, const std::string& code, int32_t n) const {
    const std::string* v = value(id, code);
    if (!v || n < 1) return kWhite;
    const size_t end = 12 * static_cast<size_t>(n);
    if (v->size() < end) {
        engine::Log::info("Missing element for color " + code + " " + std::to_string(n));
        return kWhite;
    }
    const std::string_view s = std::string_view(*v).substr(end - 12, 12);
    if (!allDigits(s)) {
        engine::Log::error("Bad element for color " + code + " " + std::to_string(n));
        return kWhite;
    }
    return engine::Color{digitsValue(s.substr(0, 4)) / 10.0f, digitsValue(s.substr(4, 4)) / 10.0f,
                         digitsValue(s.substr(8, 4)) / 10.0f, 1.0f};
}

// Returns the eight characters after the colour as text, without decoding them. A value with only
// its colour gets the default block, since positions 9 to 16 must all exist.
std::string SkinsDB::pbParams(int32_t id, const std::string& code) const {
    const std::string* v = value(id, code);
    if (!v || v->size() <= 16) return kDefaultPbBlock;
    return v->substr(9, 8);
}

// The stored number is in thousandths: "950" gives 0.95. Missing or unreadable values give 1,
// which leaves the pitch unchanged.
float SkinsDB::elementPitch(int32_t id, const std::string& code) const {
    const std::string* v = value(id, code);
    if (!v) return 1;
    const auto number = parseNumber(*v);
    return number ? static_cast<float>(*number / 1000.0) : 1.0f;
}

bool SkinsDB::rewardWheelDoesSpin(int32_t id, int32_t ring) const {
    const std::string* v = value(id, ringKey(ring));
    return v && !v->empty() && (*v)[0] == '1';
}

// The angle is the five characters from position 2, padded with blanks if shorter: "  -45" reads
// as -45. A longer string is needed for each later field, so a ring may stop early and the rest
// take their defaults.
float SkinsDB::rewardWheelStartAngle(int32_t id, int32_t ring) const {
    const std::string* v = value(id, ringKey(ring));
    if (!v || v->size() <= 6) return 0;
    return static_cast<float>(parseNumber(std::string_view(*v).substr(2, 5)).value_or(0));
}

// The second angle field, characters 7 to 11, read in the same way.
float SkinsDB::rewardWheelEndAngle(int32_t id, int32_t ring) const {
    const std::string* v = value(id, ringKey(ring));
    if (!v || v->size() <= 11) return 0;
    return static_cast<float>(parseNumber(std::string_view(*v).substr(7, 5)).value_or(0));
}

// Characters 12 to 14 hold hundredths, so "050" gives 0.5.
float SkinsDB::rewardWheelPartRad(int32_t id, int32_t ring) const {
    const std::string* v = value(id, ringKey(ring));
    if (!v || v->size() <= 14) return kDefaultRingRadius;
    const auto number = parseNumber(std::string_view(*v).substr(12, 3));
    return number ? static_cast<float>(*number / 100.0) : kDefaultRingRadius;
}

// The colour fills characters 15 to 23, hence the minimum length of 24.
engine::Color SkinsDB::rewardWheelPartColor(int32_t id, int32_t ring) const {
    const std::string* v = value(id, ringKey(ring));
    if (!v || v->size() < 24) return kWhite;
    return rgb9(std::string_view(*v).substr(15, 9)).value_or(kWhite);
}

// An unknown id costs 0, so a caller cannot tell it from a free skin by this value alone.
int32_t SkinsDB::skinCost(int32_t id) const {
    const SkinElement* skin = skins.find(id);
    return skin ? skin->cost : 0;
}

// Ids below 10 answer before the table is searched, whatever name it holds for them.
std::string SkinsDB::skinName(int32_t id) const {
    if (id < 10) return "Default";
    const SkinElement* skin = skins.find(id);
    return skin ? skin->name : "Unknown";
}

// Gathers the date and the player's settings, then leaves the choice to the overload below. The
// seconds are already local time, so gmtime_r splits them without applying a zone a second time.
int32_t SkinsDB::currentDefaultSkin() const {
    const std::time_t local = static_cast<std::time_t>(engine::WallClock::current().localSeconds());
    std::tm date{};
    gmtime_r(&local, &date);
    // The date becomes month times 100 plus day, with tm_mon counted from 0: 25 December is 12 *
    // 100 + 25 = 1225.
    const int32_t today = (date.tm_mon + 1) * 100 + date.tm_mday;
    // Default settings stand in until preferences exist; being static, they outlive the reference
    // taken to them.
    static const Prefs fresh{};
    const Prefs& p = GameModel::gamePrefs ? *GameModel::gamePrefs : fresh;
    return currentDefaultSkin(today, p.cLoc, p.estf, p.dSkin);
}

// Returns the first skin that passes every test, so when seasons overlap the one stored earlier
// wins. With no match the result is dSkin.
int32_t SkinsDB::currentDefaultSkin(int32_t today, int32_t cLoc, int32_t estf, int32_t dSkin) const {
    for (const auto& [id, skin] : skins) {
        // A start of "0000" means the skin has no season. The id limits also keep the bit number
        // used below between 1 and 15.
        if (skin.actStart == "0000" || id < 901 || id > 915) continue;
        // Region 99 fits every player; other values must equal the player's cLoc.
        if (skin.region != 99 && skin.region != cLoc) continue;
        // A window that is not four digits each way cannot be placed in the year.
        if (skin.actStart.size() != 4 || skin.actEnd.size() != 4 || !allDigits(skin.actStart) ||
            !allDigits(skin.actEnd))
            continue;
        // A window from "1201" to "0110" gives 1201 and 110, so it wraps: 1225 and 105 are inside,
        // 615 is outside.
        const int32_t start = digitsValue(skin.actStart);
        const int32_t end = digitsValue(skin.actEnd);
        // A window whose end is not after its start runs over the year end.
        const bool inSeason =
            end > start ? (today >= start && today <= end) : (today >= start || today <= end);
        if (!inSeason) continue;
        // Each seasonal skin has its own bit in estf: skin 903 needs bit 3, value 8. A clear bit
        // only passes over this skin, and the search goes on. The unsigned cast keeps the sign bit
        // out of the shift.
        if ((static_cast<uint32_t>(estf) >> (id - 900)) & 1u) return id;
    }
    return dSkin;
}

recordjson::OrderedJson SkinsDB::toPacked() const {
    recordjson::OrderedJson list = recordjson::OrderedJson::array();
    // The list follows insertion order, not id order, and must do so for the seasonal choice to
    // come out the same after reloading.
    for (const auto& [id, skin] : skins) {
        recordjson::OrderedJson e;
        recordjson::writeRecord(skin, e);
        list.push_back(std::move(e));
    }
    recordjson::OrderedJson doc = recordjson::OrderedJson::object();
    doc["skins"] = std::move(list);
    return doc;
}

std::optional<SkinsDB> SkinsDB::fromPacked(const recordjson::Json& doc, std::string* why) {
    std::string reason;
    std::vector<SkinElement> list;
    recordjson::StrictReads strict;
    if (!doc.is_object() || !doc.contains("skins") || !recordjson::fromJson(doc["skins"], list, reason)) {
        if (why) *why = reason.empty() ? "not a skins table" : reason;
        return std::nullopt;
    }
    SkinsDB db;
    for (auto& skin : list) {
        // Saved before the move because the key and the message both need it.
        const int32_t id = skin.id;
        if (!db.skins.insert(id, std::move(skin))) {
            if (why) *why = "skin " + std::to_string(id) + " appears twice";
            return std::nullopt;
        }
    }
    return db;
}

// Decides whether an authored value may enter the table. Unlike the readers, it looks at the whole
// string, so one bad colour in a list refuses the entire value.
bool skinElementDecodes(std::string_view code, std::string_view v) {
    switch (layoutOf(code)) {
        case Layout::ColourList:
            if (v.empty() || v.size() % 9 != 0) return false;
            for (size_t i = 0; i < v.size(); i += 9)
                if (!rgb9Fits(v.substr(i, 9))) return false;
            return true;
        case Layout::HdrList:
            // Any four digits are a valid channel here, up to 999.9, so there is no upper limit to
            // test.
            return !v.empty() && v.size() % 12 == 0 && allDigits(v);
        case Layout::ColourBlock:
            if (v.size() != 9 && v.size() != 17) return false;
            if (!rgb9Fits(v.substr(0, 9))) return false;
            // The tail is split 3, 2 and 3 characters, and each piece must be a number.
            return v.size() == 9 || (parseNumber(v.substr(9, 3)) && parseNumber(v.substr(12, 2)) &&
                                     parseNumber(v.substr(14, 3)));
        case Layout::Pitch:
            return parseNumber(v).has_value();
        case Layout::WheelRing:
            // A ring may end early, so each field is tested only when the string is long enough
            // for its reader to use it. The limits 6, 11 and 14 match those readers and must
            // change with them.
            if (v.empty() || v.size() > 24 || (v[0] != '0' && v[0] != '1')) return false;
            if (v.size() > 6 && !parseNumber(v.substr(2, 5))) return false;
            if (v.size() > 11 && !parseNumber(v.substr(7, 5))) return false;
            if (v.size() > 14 && !allDigits(v.substr(12, 3))) return false;
            // Past the radius only a complete colour is accepted, so lengths 16 to 23 fail.
            if (v.size() > 15 && (v.size() != 24 || !rgb9Fits(v.substr(15, 9)))) return false;
            return true;
        case Layout::Unknown:
            break;
    }
    return false;
}

namespace {

// The importer's members in the order of SkinsDB::kElementCodes.
using ColourMember = std::string SkinColorImporter::*;
// Paired with the code list by index alone. Two members swapped here would still compile, but
// would store one element's value under another's code.
constexpr std::array<ColourMember, 23> kColourMembers = {
    &SkinColorImporter::stbg, &SkinColorImporter::stfg, &SkinColorImporter::dpbg, &SkinColorImporter::dps0,
    &SkinColorImporter::dps1, &SkinColorImporter::dps2, &SkinColorImporter::dps3, &SkinColorImporter::lbhl,
    &SkinColorImporter::idbg, &SkinColorImporter::mgbg, &SkinColorImporter::mgfg, &SkinColorImporter::wnbg,
    &SkinColorImporter::trbg, &SkinColorImporter::obbg, &SkinColorImporter::pric, &SkinColorImporter::pbhl,
    &SkinColorImporter::gept, &SkinColorImporter::wfpt, &SkinColorImporter::lcp,  &SkinColorImporter::rwl1,
    &SkinColorImporter::rwl2, &SkinColorImporter::rwl3, &SkinColorImporter::ctxt};

}  // namespace

// Returns a reference, so an unknown code needs a lasting empty string to refer to; Convert treats
// empty as not authored.
const std::string& SkinColorImporter::value(std::string_view code) const {
    static const std::string none;
    for (size_t i = 0; i < SkinsDB::kElementCodes.size(); ++i)
        if (code == SkinsDB::kElementCodes[i]) return this->*kColourMembers[i];
    return none;
}

// Built from the same two arrays that value() uses, so the JSON keys and the lookup by code cannot
// disagree.
const std::vector<recordjson::Field<SkinColorImporter>>& SkinColorImporter::jsonFields() {
    static const std::vector<recordjson::Field<SkinColorImporter>> fields = [] {
        std::vector<recordjson::Field<SkinColorImporter>> f;
        for (size_t i = 0; i < SkinsDB::kElementCodes.size(); ++i)
            f.push_back(recordjson::field(SkinsDB::kElementCodes[i], kColourMembers[i]));
        return f;
    }();
    return fields;
}

// A value that does not decode costs the skin only that element; the skin itself is still
// converted and the element later reads as missing.
SkinElement SkinImporter::Convert() const {
    SkinElement e;
    e.id = skinid;
    e.name = skinnm;
    e.type = skintp;
    e.cost = skinco;
    e.actStart = skinds;
    e.actEnd = skinde;
    e.region = skinrg;
    for (const char* code : SkinsDB::kElementCodes) {
        const std::string& v = skincs.value(code);
        if (v.empty()) continue;  // not authored: reads as missing
        if (!skinElementDecodes(code, v)) {
            engine::Log::error("Skin " + std::to_string(skinid) + " element " + code +
                               " does not decode and is left out: \"" + v + "\"");
            continue;
        }
        e.colors.emplace(code, v);
    }
    return e;
}

const std::vector<recordjson::Field<SkinImporter>>& SkinImporter::jsonFields() {
    using recordjson::field;
    using S = SkinImporter;
    static const std::vector<recordjson::Field<S>> fields = {
        field("skinid", &S::skinid), field("skinnm", &S::skinnm), field("skintp", &S::skintp),
        field("skinco", &S::skinco), field("skinds", &S::skinds), field("skinde", &S::skinde),
        field("skinrg", &S::skinrg), field("skincs", &S::skincs),
    };
    return fields;
}

const std::vector<recordjson::Field<SkinsDBImporter>>& SkinsDBImporter::jsonFields() {
    static const std::vector<recordjson::Field<SkinsDBImporter>> fields = {
        recordjson::field("skins", &SkinsDBImporter::skins)};
    return fields;
}

// Only a repeated id fails the build. The skin is converted before the insertion can refuse it, so
// its element errors may be logged first.
std::optional<SkinsDB> SkinsDBImporter::build(std::string* why) const {
    SkinsDB db;
    for (const SkinImporter& s : skins) {
        if (!db.skins.insert(s.skinid, s.Convert())) {
            if (why) *why = "skin " + std::to_string(s.skinid) + " appears twice";
            return std::nullopt;
        }
    }
    return db;
}
