// The skins table: each skin's facts and element codes, the decoders of its value strings and the seasonal
// rule.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/InsertionMap.h"
#include "platform/Math.h"
#include "storage/RecordJson.h"

struct Prefs;

// One visual theme.
struct SkinElement {
    int32_t id = 0;
    std::string name;
    int32_t type = 0;
    int32_t cost = 0;                           // gold; 0 = not sold in the store
    std::string actStart;                       // season start MMDD, "0000" = not seasonal
    std::string actEnd;                         // season end MMDD, inclusive
    int32_t region = 0;                         // 99 every clue region, else the clue locale it belongs to
    std::map<std::string, std::string> colors;  // element code -> value string

    static const std::vector<recordjson::Field<SkinElement>>& jsonFields();
    bool operator==(const SkinElement&) const = default;
};

class SkinsDB {
  public:
    // The 23 element codes in the order a skin's colour table is filled.
    static constexpr std::array<const char*, 23> kElementCodes = {
        "stbg", "stfg", "dpbg", "dps0", "dps1", "dps2", "dps3", "lbhl", "idbg", "mgbg", "mgfg", "wnbg",
        "trbg", "obbg", "pric", "pbhl", "gept", "wfpt", "lcp",  "rwl1", "rwl2", "rwl3", "ctxt"};
    // The progress-bar block a skin without one gets: brightness 0.2, size 16, speed 0.1.
    static constexpr const char* kDefaultPbBlock = "2.0161.0";
    static constexpr float kDefaultRingRadius = 2.91f;

    // Skins by id, walked in the order of the authoring source.
    InsertionMap<int32_t, SkinElement> skins;

    // Colour n (1-based) of a colour-list code; white when the skin, the code or the colour is missing.
    engine::Color elementColor(int32_t id, const std::string& code, int32_t n) const;
    // The same for the 12-digit colours of the particle keys (channels may exceed 1).
    engine::Color elementHDRColor(int32_t id, const std::string& code, int32_t n) const;
    // Characters 9-16 of a colour + parameter block code, else the default block.
    std::string pbParams(int32_t id, const std::string& code) const;
    float elementPitch(int32_t id, const std::string& code) const;

    // The reward wheel's rings 1 to 3 ("rwl" + ring).
    bool rewardWheelDoesSpin(int32_t id, int32_t ring) const;
    // 99999 marks a ring without start angle.
    float rewardWheelStartAngle(int32_t id, int32_t ring) const;
    float rewardWheelEndAngle(int32_t id, int32_t ring) const;
    float rewardWheelPartRad(int32_t id, int32_t ring) const;
    engine::Color rewardWheelPartColor(int32_t id, int32_t ring) const;

    int32_t skinCost(int32_t id) const;
    // "Default" for the built-in backgrounds below 10, "Unknown" for an id not in the table.
    std::string skinName(int32_t id) const;

    // Today's seasonal skin, else the chosen default background; reads the local date from the
    // wall clock and the live player record (a fresh record's values when none is loaded).
    int32_t currentDefaultSkin() const;
    // The same for a given day (month x 100 + day) and player settings.
    int32_t currentDefaultSkin(int32_t today, int32_t cLoc, int32_t estf, int32_t dSkin) const;

    // Packed form: {"skins": [SkinElement, ...]} in table order.
    recordjson::OrderedJson toPacked() const;
    // Nothing (with `why`) when the document is not a skins table.
    static std::optional<SkinsDB> fromPacked(const recordjson::Json& doc, std::string* why = nullptr);

    bool operator==(const SkinsDB&) const = default;

  private:
    const std::string* value(int32_t id, const std::string& code) const;
};

// Whether a value string fits the layout of its element code, so that every decoder reads it as
// authored; a string that does not is left out of the skin when the table is built.
bool skinElementDecodes(std::string_view code, std::string_view value);

// Authoring records of the skins source; keys are the member names.
struct SkinColorImporter {
    std::string stbg, stfg, dpbg, dps0, dps1, dps2, dps3, lbhl, idbg, mgbg, mgfg, wnbg, trbg, obbg, pric,
        pbhl, gept, wfpt, lcp, rwl1, rwl2, rwl3, ctxt;

    // The authored string of an element code; empty when the code was not authored.
    const std::string& value(std::string_view code) const;
    static const std::vector<recordjson::Field<SkinColorImporter>>& jsonFields();
};

struct SkinImporter {
    int32_t skinid = 0;
    std::string skinnm;
    int32_t skintp = 0;
    int32_t skinco = 0;
    std::string skinds;
    std::string skinde;
    int32_t skinrg = 0;
    SkinColorImporter skincs;

    // The skin with its authored element codes; a code whose string does not decode is left out
    // (it then reads as missing) and named in the log.
    SkinElement Convert() const;
    static const std::vector<recordjson::Field<SkinImporter>>& jsonFields();
};

struct SkinsDBImporter {
    std::vector<SkinImporter> skins;

    static const std::vector<recordjson::Field<SkinsDBImporter>>& jsonFields();
    // The table in source order; nothing (with `why`) when a skin id repeats.
    std::optional<SkinsDB> build(std::string* why = nullptr) const;
};
