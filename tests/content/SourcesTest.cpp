// The authored content sources: skins, landmarks, tournaments, avatars, texts and picture descriptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "content/WordLibrary.h"
#include "model/GameModel.h"
#include "puzzle/BoardValidator.h"
#include "puzzle/Playboard.h"

namespace {

using nlohmann::json;

// The directory comes from the macro VANTORIL_SOURCE_ASSETS, which must be defined when this
// compiles. The word packs are read through VANTORIL_BUILD_ASSETS instead, in
// generatedBaseLibrary.
std::string sourcePath(const std::string& name) {
    return std::string(VANTORIL_SOURCE_ASSETS) + "/Sources/" + name;
}

// A file that cannot be opened gives an empty string and no error, so callers have to test for it:
// readSource expects text, and the users of collectedCodes and generatedBaseLibrary assert that
// something came back. Binary mode keeps line endings as they are on disk.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Parsing runs with exceptions off, so malformed text gives a discarded value instead of a throw.
// The checks are EXPECT because ASSERT cannot be used in a function that returns a value; the
// caller therefore goes on with the discarded value and has to test contains() first, which is
// false for it.
json readSource(const std::string& name) {
    const std::string text = readText(sourcePath(name));
    EXPECT_FALSE(text.empty()) << name << " is missing or empty";
    json doc = json::parse(text, nullptr, false);
    EXPECT_FALSE(doc.is_discarded()) << name << " is not JSON";
    return doc;
}

// An empty string is refused, as is a sign, blank or point, so a short string that passes can go
// to std::stoi without a throw. The lambda takes unsigned char because std::isdigit is undefined
// for negative values.
bool allDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A decimal number with "." as its point, the whole text and nothing else.
std::optional<double> decimal(const std::string& s) {
    // Without this line an empty string would pass as 0: strtod consumes nothing, and its end
    // pointer would equal start plus a size of zero.
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // strtod stops at the first character it cannot use, so "1.5x" ends one short of the size and
    // is refused.
    if (end != s.c_str() + s.size()) return std::nullopt;
    return v;
}

// Keys of an object, sorted, so that a missing and an unexpected key both show in one comparison.
std::vector<std::string> keysOf(const json& obj) {
    std::vector<std::string> keys;
    for (auto it = obj.begin(); it != obj.end(); ++it) keys.push_back(it.key());
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Takes a copy so that the tests can write expected keys in reading order and still compare them
// with the sorted result of keysOf.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// True for signed and unsigned integers, false for 5.0 and for "5" in quotes.
bool isInt(const json& v) {
    return v.is_number_integer();
}

// ---------------------------------------------------------------------------------------------
// Skins

const std::vector<std::string> kElementCodes = {
    "stbg", "stfg", "dpbg", "dps0", "dps1", "dps2", "dps3", "lbhl", "idbg", "mgbg", "mgfg", "wnbg",
    "trbg", "obbg", "pric", "pbhl", "gept", "wfpt", "lcp",  "rwl1", "rwl2", "rwl3", "ctxt"};

// Colours are RRRGGGBBB runs; every channel must stay within 0-255 or the skin shows a wrong colour.
void expectColourList(const std::string& where, const std::string& v, size_t colours) {
    // The count is a minimum: with two colours asked for, 18 characters pass and so do 27, while
    // 20 fails the whole-colours check below. A failed ASSERT leaves only this function, so the
    // caller carries on with its next check.
    ASSERT_GE(v.size(), 9 * colours) << where << " holds fewer than " << colours << " colours: " << v;
    ASSERT_EQ(v.size() % 9, 0u) << where << " is not whole colours: " << v;
    // This has to stay ahead of the loop, because std::stoi throws on text that does not start
    // with a number.
    ASSERT_TRUE(allDigits(v)) << where << ": " << v;
    // Takes three characters at a time, so "255128000" is read as 255, 128 and 0, and "256"
    // anywhere on a channel boundary fails.
    for (size_t i = 0; i < v.size(); i += 3) EXPECT_LE(std::stoi(v.substr(i, 3)), 255) << where << ": " << v;
}

// Picks the layout check by element code. Codes not named in a branch fall to the last one and
// need at least two colours, so a new code with another layout needs its own branch. A fatal
// failure ends the check of this element only, and the calling loop goes on to the next code.
void expectElement(const std::string& skin, const std::string& code, const std::string& v) {
    const std::string where = skin + " " + code;
    if (code == "pric" || code == "wfpt" || code == "ctxt") {
        expectColourList(where, v, 1);
    } else if (code == "pbhl") {
        // Colour, then the progress-bar block: brightness (3), size (2), speed (3); a string of 16
        // characters or fewer would silently fall back to the default block.
        ASSERT_EQ(v.size(), 17u) << where << ": " << v;
        expectColourList(where, v.substr(0, 9), 1);
        const std::string block = v.substr(9);
        // The block is cut as 3 + 2 + 3 characters, which with the 9 of the colour makes the 17
        // asserted above. Brightness and speed may hold a decimal point, such as "0.5", while size
        // must be digits alone.
        EXPECT_TRUE(decimal(block.substr(0, 3))) << where << " brightness: " << block;
        EXPECT_TRUE(allDigits(block.substr(3, 2))) << where << " size: " << block;
        EXPECT_TRUE(decimal(block.substr(5, 3))) << where << " speed: " << block;
    } else if (code == "gept") {
        // Four colours in 48 digits leave 12 digits for each, so the nine-digit colour check does
        // not apply here and no channel limit is tested.
        ASSERT_EQ(v.size(), 48u) << where << " needs four HDR colours: " << v;
        EXPECT_TRUE(allDigits(v)) << where << ": " << v;
    } else if (code == "lcp") {
        // The value is stored in thousandths: "1200" stands for 1.2. Both bounds are exclusive, so
        // "500" and "2000" fail.
        const auto pitch = decimal(v);
        ASSERT_TRUE(pitch) << where << ": " << v;
        EXPECT_GT(*pitch / 1000, 0.5) << where;
        EXPECT_LT(*pitch / 1000, 2.0) << where;
    } else if (code.rfind("rwl", 0) == 0) {
        // Fixed columns: flag at 0, start angle at 2-6, end angle at 7-11, radius at 12-14 and one
        // colour at 15-23. The exact length is asserted first because the substr calls below
        // depend on it.
        ASSERT_EQ(v.size(), 24u) << where << ": " << v;
        EXPECT_TRUE(v[0] == '0' || v[0] == '1') << where << " spin flag: " << v;
        EXPECT_TRUE(decimal(v.substr(2, 5))) << where << " start angle (99999 for none): " << v;
        EXPECT_TRUE(decimal(v.substr(7, 5))) << where << " end angle: " << v;
        EXPECT_TRUE(allDigits(v.substr(12, 3))) << where << " radius: " << v;
        expectColourList(where, v.substr(15), 1);
    } else {
        expectColourList(where, v, 2);
    }
}

// February has 29 days here, so "0229" is accepted in any year and "0230" is not. The size and
// digit test must come first, since it keeps std::stoi from throwing, and the month test must
// precede the kDays lookup, which would otherwise read outside the table for month 00 or 13.
bool validMonthDay(const std::string& mmdd) {
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mmdd.size() != 4 || !allDigits(mmdd)) return false;
    const int m = std::stoi(mmdd.substr(0, 2)), d = std::stoi(mmdd.substr(2, 2));
    return m >= 1 && m <= 12 && d >= 1 && d <= kDays[m - 1];
}

// Both end days count as in season. When the end is not after the start the window runs over New
// Year: with 1215 to 0110, day 105 is inside and day 601 is outside. Equal start and end also take
// that branch and cover the whole year. Both fields must begin with digits, or std::stoi throws.
bool inSeason(int today, const json& skin) {
    const int start = std::stoi(skin["skinds"].get<std::string>());
    const int end = std::stoi(skin["skinde"].get<std::string>());
    return end > start ? (today >= start && today <= end) : (today >= start || today <= end);
}

// Loads the skins afresh for each test. byId_ points into doc_, so doc_ must not be changed or
// reassigned after SetUp. A fatal failure in SetUp keeps the test body from running.
class SkinsSource : public ::testing::Test {
  protected:
    void SetUp() override {
        doc_ = readSource("SkinsDB.json");
        ASSERT_TRUE(doc_.contains("skins") && doc_["skins"].is_array());
        for (const json& s : doc_["skins"]) {
            ASSERT_TRUE(isInt(s["skinid"]));
            // If an id occurs twice the later skin replaces the earlier one here, so duplicates
            // can only be found by walking doc_ itself, as the first test does.
            byId_[s["skinid"].get<int>()] = &s;
        }
    }
    json doc_;
    // Iterates in id order, which need not be the order of the skins in the source.
    std::map<int, const json*> byId_;
};

TEST_F(SkinsSource, EverySkinCarriesAllElementCodesThatDecode) {
    std::set<int> seen;
    for (const json& s : doc_["skins"]) {
        const std::string name = "skin " + std::to_string(s["skinid"].get<int>());
        // Compares the whole key set, so an extra or misspelt key fails as well as a missing one.
        EXPECT_EQ(keysOf(s),
                  sorted({"skinid", "skinnm", "skintp", "skinco", "skinds", "skinde", "skinrg", "skincs"}))
            << name;
        EXPECT_TRUE(seen.insert(s["skinid"].get<int>()).second) << name << " appears twice";
        EXPECT_TRUE(s["skinnm"].is_string() && !s["skinnm"].get<std::string>().empty()) << name;
        EXPECT_TRUE(isInt(s["skintp"]) && isInt(s["skinco"]) && isInt(s["skinrg"])) << name;
        const json& cs = s["skincs"];
        ASSERT_TRUE(cs.is_object()) << name;
        EXPECT_EQ(keysOf(cs), sorted(kElementCodes)) << name;
        for (const std::string& code : kElementCodes) {
            // A missing code has already failed in the key comparison above. It is skipped because
            // looking up an absent key on a const object is not allowed.
            if (!cs.contains(code) || !cs[code].is_string()) continue;
            expectElement(name, code, cs[code].get<std::string>());
        }
    }
}

TEST_F(SkinsSource, NumberRangesFollowTheirMeaning) {
    // The required ids are checked before the walk over byId_, because that walk only sees skins
    // that exist and could not notice a gap.
    for (int id = 0; id <= 7; ++id)
        EXPECT_TRUE(byId_.count(id)) << "default background " << id << " is missing";
    for (int id = 901; id <= 915; ++id)
        EXPECT_TRUE(byId_.count(id)) << "seasonal skin " << id << " is missing";
    for (int id : {3, 11, 12, 905})
        EXPECT_TRUE(byId_.count(id)) << "skin " << id << " has its own presentation";
    // Counts the skins that are neither default nor seasonal, so that a source with nothing for
    // sale fails at the end.
    int storeSkins = 0;
    for (const auto& [id, s] : byId_) {
        const std::string name = "skin " + std::to_string(id);
        const std::string ds = (*s)["skinds"].get<std::string>(), de = (*s)["skinde"].get<std::string>();
        const int region = (*s)["skinrg"].get<int>();
        // 99 stands beside the regions 0-5 as the value that matches all of them, which is how the
        // season test below treats it.
        EXPECT_TRUE(region == 99 || (region >= 0 && region <= 5)) << name << " region " << region;
        if (id >= 901 && id <= 915) {
            EXPECT_TRUE(validMonthDay(ds) && validMonthDay(de)) << name << " window " << ds << "-" << de;
            EXPECT_EQ((*s)["skinco"].get<int>(), 0) << name << ": seasonal skins are not sold";
            // Seasonal skins leave here because the rules that follow demand the "0000" window
            // and, from id 10 up, a price.
            continue;
        }
        // Outside 901-915 a window is never read, and "0000" keeps such a skin out of the season walk.
        EXPECT_EQ(ds, "0000") << name;
        EXPECT_EQ(de, "0000") << name;
        if (id < 10) {
            EXPECT_EQ((*s)["skinnm"].get<std::string>(), "Default") << name;
            EXPECT_EQ((*s)["skinco"].get<int>(), 0) << name << ": default backgrounds are free";
        } else {
            EXPECT_GT((*s)["skinco"].get<int>(), 0) << name << " is neither default, seasonal nor for sale";
            ++storeSkins;
        }
    }
    EXPECT_GT(storeSkins, 0);
}

TEST_F(SkinsSource, SeasonalWindowsNeverHideOneAnother) {
    // The first in-season skin of the source wins, so two windows that overlap for one clue region would
    // keep the later skin from ever showing on those days. Region -1 is a player whose region is unknown.
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Tries each day of a leap year for each region instead of comparing windows pairwise, so
    // windows that run over New Year need no special case. The day is built as month * 100 + day,
    // the form inSeason compares: 7 March becomes 307.
    for (int region = -1; region <= 5; ++region) {
        for (int m = 1; m <= 12; ++m) {
            for (int d = 1; d <= kDays[m - 1]; ++d) {
                std::vector<int> active;
                for (const auto& [id, s] : byId_) {
                    if (id < 901 || id > 915) continue;
                    const int r = (*s)["skinrg"].get<int>();
                    // No skin has region -1, so for that pass only the skins marked 99 count.
                    if ((r == 99 || r == region) && inSeason(m * 100 + d, *s)) active.push_back(id);
                }
                EXPECT_LE(active.size(), 1u) << "region " << region << " on " << m << "/" << d << ": "
                                             << ::testing::PrintToString(active);
            }
        }
    }
    // Every seasonal skin shows on some day in some region.
    for (int id = 901; id <= 915; ++id) {
        // The assertion guards the lookup in the loop below: operator[] on the map would insert a
        // null pointer for an absent id, and that would then be dereferenced.
        ASSERT_TRUE(byId_.count(id));
        int days = 0;
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= kDays[m - 1]; ++d) days += inSeason(m * 100 + d, *byId_[id]) ? 1 : 0;
        EXPECT_GT(days, 0) << id;
        // The days in kDays add up to 366, so this catches a window whose start equals its end,
        // which inSeason treats as the whole year, as well as one from 0101 to 1231.
        EXPECT_LT(days, 366) << id << " would be in season all year";
    }
}

TEST_F(SkinsSource, LightBackgroundsUseDarkClueText) {
    // The splash shows dark tips over skins 907-909 and skin 3 has black tournament text: their clue text
    // must read as dark text too (red channel below one half).
    for (int id : {3, 907, 908, 909}) {
        ASSERT_TRUE(byId_.count(id));
        const std::string ctxt = (*byId_[id])["skincs"]["ctxt"].get<std::string>();
        // The first three digits are the red channel. 127 gives 0.498 and passes, while 128 gives
        // 0.502 and fails.
        EXPECT_LT(std::stoi(ctxt.substr(0, 3)) / 255.0, 0.5) << id;
    }
}

// ---------------------------------------------------------------------------------------------
// Landmarks, with the texts and picture descriptions that name them

std::vector<int> splitStages(const std::string& s) {
    // "3/5/8" becomes 3, 5, 8. A part that is not plain digits, such as the empty one in "3//5",
    // becomes -1 so that the caller's "greater than zero" check reports it with the landmark's
    // name. An empty string gives an empty list, which the caller asserts against.
    std::vector<int> out;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, '/')) out.push_back(allDigits(part) ? std::stoi(part) : -1);
    return out;
}

// Maps each code to its first text. Entries of the wrong shape are left out here, since the
// TextSource tests report them, and a repeated code keeps its last text. If the file cannot be
// used the table is empty, so lookups must allow for absent codes.
std::map<std::string, std::string> textTable() {
    std::map<std::string, std::string> table;
    const json doc = readSource("GameTextDB.json");
    if (!doc.contains("gametext") || !doc["gametext"].is_array()) return table;
    for (const json& e : doc["gametext"]) {
        if (e.contains("code") && e["code"].is_string() && e.contains("locs") && e["locs"].is_array() &&
            !e["locs"].empty() && e["locs"][0].is_string())
            table[e["code"].get<std::string>()] = e["locs"][0].get<std::string>();
    }
    return table;
}

// Maps the four-digit picture id to its description, leaving out malformed entries in the same way
// as textTable. PictureDescriptionSource is the test that reports those.
std::map<std::string, std::string> pictureDescriptions() {
    std::map<std::string, std::string> table;
    const json doc = readSource("MosDescDB.json");
    if (!doc.contains("mosdesc") || !doc["mosdesc"].is_array()) return table;
    for (const json& e : doc["mosdesc"]) {
        if (e.contains("id") && e["id"].is_string() && e.contains("desc") && e["desc"].is_string())
            table[e["id"].get<std::string>()] = e["desc"].get<std::string>();
    }
    return table;
}

// Picture ids are strings with leading zeros, so a number has to be padded before it can be looked
// up: 7 becomes "0007" and 9001 stays "9001".
std::string fourDigits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", n);
    return buf;
}

TEST(LandmarksSource, FifteenLandmarksWithinTheProductionRules) {
    const json doc = readSource("LandmarksDB.json");
    ASSERT_TRUE(doc.contains("landmarks") && doc["landmarks"].is_array());
    const json& list = doc["landmarks"];
    ASSERT_EQ(list.size(), 15u);
    // Starts below the smallest allowed picture, so the first landmark passes the order check. The
    // comparison is strict, so two landmarks cannot share a picture either.
    int lastMos = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const json& l = list[i];
        const std::string name = "landmark " + std::to_string(i + 1);
        EXPECT_EQ(keysOf(l), sorted({"id", "name", "loc", "cc", "mos", "stgs", "srwd", "l1bc", "l1cpd",
                                     "l1cs", "l2bc", "l2cpd", "l2cs", "l3bc", "l3cpd", "l3cs"}))
            << name;
        // The transition scans look ids 1-15 up directly, in id order.
        EXPECT_EQ(l["id"], static_cast<int>(i + 1)) << name;
        EXPECT_FALSE(l["name"].get<std::string>().empty()) << name;
        EXPECT_FALSE(l["loc"].get<std::string>().empty()) << name;
        const std::string cc = l["cc"].get<std::string>();
        EXPECT_TRUE(cc.size() == 2 && std::isupper(static_cast<unsigned char>(cc[0])) &&
                    std::isupper(static_cast<unsigned char>(cc[1])))
            << name << " country code " << cc;

        // A main-sequence picture; discoveries come in id order as the pictures are finished.
        const int mos = l["mos"].get<int>();
        EXPECT_GE(mos, 2) << name;
        EXPECT_LE(mos, GameModel::maxMosaics) << name;
        EXPECT_GT(mos, lastMos) << name << " is revealed before the landmark ahead of it";
        lastMos = mos;

        // The number of entries is the number of building stages that the limit below applies to:
        // 95 stages give 99 and pass, 96 give 100 and fail.
        const std::vector<int> stages = splitStages(l["stgs"].get<std::string>());
        ASSERT_FALSE(stages.empty()) << name;
        // The update card carries states in two digits: N + 4 must stay below 100.
        EXPECT_LE(stages.size() + 4, 99u) << name;
        // Unreadable parts arrive as -1 from splitStages and fail on the first check.
        for (int s : stages) {
            EXPECT_GT(s, 0) << name << " stages " << l["stgs"];
            EXPECT_LE(s, 99999) << name;
        }
        EXPECT_GE(l["srwd"].get<int>(), 0) << name;
        EXPECT_LE(l["srwd"].get<int>(), 9999) << name;

        // The level fields are gathered into arrays so that neighbouring levels can be compared in
        // a loop; index 0 is level one.
        const int bc[3] = {l["l1bc"].get<int>(), l["l2bc"].get<int>(), l["l3bc"].get<int>()};
        const int cpd[3] = {l["l1cpd"].get<int>(), l["l2cpd"].get<int>(), l["l3cpd"].get<int>()};
        const int cs[3] = {l["l1cs"].get<int>(), l["l2cs"].get<int>(), l["l3cs"].get<int>()};
        EXPECT_GE(bc[0], 0) << name;
        for (int k = 0; k < 3; ++k) {
            // Level one may cost nothing, and the first landmark must, so the test for a positive
            // cost starts with level two.
            if (k > 0) {
                EXPECT_GT(bc[k], 0) << name << ": the upgrade bar divides by the cost";
            }
            EXPECT_LE(bc[k], 99999) << name;
            EXPECT_GT(cpd[k], 0) << name << ": the collector divides by coins per day";
            EXPECT_GT(cs[k], 0) << name << ": the collector gauge divides by its size";
            // An upgrade the player pays for never earns or holds less.
            if (k > 0) {
                // Coins per day must rise with each level, while the size may stay the same: 10,
                // 20, 30 with sizes 50, 50, 80 passes.
                EXPECT_GT(cpd[k], cpd[k - 1]) << name;
                EXPECT_GE(cs[k], cs[k - 1]) << name;
            }
        }
    }
    // The first landmark unveils itself when built.
    EXPECT_EQ(list[0]["l1bc"], 0);
}

TEST(LandmarksSource, CardTextsAndPicturesAgreeWithTheTable) {
    const json doc = readSource("LandmarksDB.json");
    ASSERT_TRUE(doc.contains("landmarks"));
    const auto texts = textTable();
    const auto pictures = pictureDescriptions();
    for (const json& l : doc["landmarks"]) {
        char code[8];
        // The id is padded to two digits, so landmark 3 looks for "lm03_name", "lm03_loc",
        // "lm03_final" and "lm03_potential".
        std::snprintf(code, sizeof code, "lm%02d", l["id"].get<int>());
        const std::string c = code;
        const std::string name = l["name"].get<std::string>();
        auto at = [&](const std::string& key) { return texts.count(key) ? texts.at(key) : "(missing)"; };
        EXPECT_EQ(at(c + "_name"), name);
        EXPECT_EQ(at(c + "_loc"), l["loc"].get<std::string>());
        // Both texts must quote the level-three coins per day as bare digits. With 1200 in the
        // table, a text with "1,200" would not match, so changing l3cpd means changing both texts.
        EXPECT_NE(at(c + "_final").find(std::to_string(l["l3cpd"].get<int>())), std::string::npos) << c;
        EXPECT_NE(at(c + "_potential").find(std::to_string(l["l3cpd"].get<int>())), std::string::npos) << c;
        const std::string pic = fourDigits(l["mos"].get<int>());
        ASSERT_TRUE(pictures.count(pic)) << "picture " << pic << " of " << name << " has no description";
        // The name has to occur in the description exactly as the table spells it, including case,
        // so renaming a landmark also touches MosDescDB.json.
        EXPECT_NE(pictures.at(pic).find(name), std::string::npos) << pic << ": " << pictures.at(pic);
    }
}

// ---------------------------------------------------------------------------------------------
// Avatars

TEST(AvatarSource, OrdinaryAvatarsThenEverySpecialOneInOrder) {
    const json doc = readSource("AvatarDB.json");
    ASSERT_TRUE(doc.contains("avatars") && doc["avatars"].is_array());
    std::set<int> seen;
    // Filled in source order and not sorted, so the final loop tests the order of the entries as
    // well as their completeness: it wants 4201 through 4252 in sequence.
    std::vector<int> specials;
    for (const json& a : doc["avatars"]) {
        EXPECT_EQ(keysOf(a), sorted({"id", "reqFlag"}));
        ASSERT_TRUE(isInt(a["id"]) && isInt(a["reqFlag"]));
        const int id = a["id"].get<int>();
        EXPECT_TRUE(seen.insert(id).second) << id << " appears twice";
        EXPECT_GE(id, 4001) << "pictures are named by four digits";
        EXPECT_LE(id, 9999);
        // Ids from 4001 to 4200 are the ordinary avatars. They must be unique, but they may have
        // gaps and stand in any order.
        if (id >= 4201) specials.push_back(id);
    }
    EXPECT_TRUE(seen.count(4001)) << "the player record's default avatar";
    // Special avatars open one by one from 4201 as daily series are completed (at most 52 over the
    // months); a gap would keep an earned avatar locked.
    ASSERT_EQ(specials.size(), 52u);
    for (size_t i = 0; i < specials.size(); ++i) EXPECT_EQ(specials[i], 4201 + static_cast<int>(i));
}

// ---------------------------------------------------------------------------------------------
// Texts

std::vector<std::string> collectedCodes() {
    std::vector<std::string> codes;
    std::istringstream in(readText(sourcePath("textcodes.txt")));
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines and lines starting with "#" carry no code.
        if (line.empty() || line[0] == '#') continue;
        // The code ends at the first space or tab and the rest of the line is ignored. Without
        // either, find_first_of gives npos and substr takes the whole line. A carriage return
        // would stay on the code and fail codeShape.
        codes.push_back(line.substr(0, line.find_first_of(" \t")));
    }
    return codes;
}

// Accepts lower-case letters, digits and single inner underscores, starting with a letter:
// "lm03_name" passes, "3lm", "lm__x" and "lm_" do not.
bool codeShape(const std::string& c) {
    if (c.empty() || !std::islower(static_cast<unsigned char>(c[0])) || c.back() == '_') return false;
    for (size_t i = 0; i < c.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(c[i]);
        if (!(std::islower(ch) || std::isdigit(ch) || ch == '_')) return false;
        // Reading c[i - 1] is within bounds because the first character is already known to be a
        // letter, so an underscore cannot be at index 0.
        if (ch == '_' && c[i - 1] == '_') return false;
    }
    return true;
}

TEST(TextSource, EveryCollectedCodeHasExactlyOneText) {
    const json doc = readSource("GameTextDB.json");
    ASSERT_TRUE(doc.contains("gametext") && doc["gametext"].is_array());
    std::map<std::string, int> count;
    for (const json& e : doc["gametext"]) {
        EXPECT_EQ(keysOf(e), sorted({"code", "locs"}));
        ASSERT_TRUE(e["code"].is_string());
        const std::string code = e["code"].get<std::string>();
        ++count[code];
        ASSERT_TRUE(e["locs"].is_array() && !e["locs"].empty()) << code << " has no English text";
        // The rules hold for all languages present, not just the first, so an untranslated
        // language has to be left out instead of being entered as an empty string.
        for (const json& text : e["locs"]) {
            ASSERT_TRUE(text.is_string()) << code;
            EXPECT_FALSE(text.get<std::string>().empty()) << code;
            EXPECT_EQ(text.get<std::string>().find("!NOTXT!"), std::string::npos) << code;
        }
    }
    const std::vector<std::string> collected = collectedCodes();
    ASSERT_FALSE(collected.empty());
    std::set<std::string> listed;
    for (const std::string& code : collected) {
        EXPECT_TRUE(codeShape(code)) << "'" << code << "'";
        EXPECT_TRUE(listed.insert(code).second) << code << " is listed twice";
        // For a listed code without a text, operator[] adds an entry of 0, which fails here. That
        // added entry does not disturb the last loop, because the code is already in listed.
        EXPECT_EQ(count[code], 1) << code;
    }
    // A text nobody lists is either a typo of a listed code or a label the list forgot.
    for (const auto& [code, n] : count) EXPECT_TRUE(listed.count(code)) << code << " is not in textcodes.txt";
}

TEST(TextSource, TutorialPanesUseOnlyThePlaceholdersTheyFill) {
    // The tutorial fills "-NAME-", "-VALUE-" and "-WORD-"; any other dash-word would show as written.
    // Only the welcome gift passes a value, and the player's name may still be empty then.
    const auto texts = textTable();
    // Walks all texts in the table, not only tutorial ones, so a placeholder that strays into
    // another text is caught too.
    for (const auto& [code, text] : texts) {
        const bool value = text.find("-VALUE-") != std::string::npos;
        // Works in both directions: ob461 has to contain the placeholder, and no other text may.
        EXPECT_EQ(value, code == "ob461") << code;
        if (text.find("-WORD-") != std::string::npos) {
            // String order serves as a number range here because the codes share the same prefix
            // and number of digits.
            EXPECT_TRUE(code >= "ob401" && code <= "ob404") << code << ": -WORD- names the first game's word";
        }
        EXPECT_EQ(text.find("-NAME-"), std::string::npos) << code;
    }
}

// ---------------------------------------------------------------------------------------------
// Picture descriptions

TEST(PictureDescriptionSource, EveryPictureHasOneDescription) {
    const json doc = readSource("MosDescDB.json");
    ASSERT_TRUE(doc.contains("mosdesc") && doc["mosdesc"].is_array());
    std::set<std::string> ids;
    for (const json& e : doc["mosdesc"]) {
        EXPECT_EQ(keysOf(e), sorted({"id", "desc"}));
        ASSERT_TRUE(e["id"].is_string() && e["desc"].is_string());
        const std::string id = e["id"].get<std::string>();
        EXPECT_TRUE(ids.insert(id).second) << id << " appears twice";
        EXPECT_TRUE(id.size() == 4 && allDigits(id)) << "'" << id << "'";
        EXPECT_FALSE(e["desc"].get<std::string>().empty()) << id;
    }
    // The expected ids are derived from the limits in GameModel, so raising a limit there makes
    // this test ask for the new descriptions.
    std::set<std::string> want;
    for (int n = 1; n <= GameModel::maxMosaics; ++n) want.insert(fourDigits(n));
    // Each group p starts at 1000 + 200 * p, so group 2 with j = 5 wants "1405". A group of size 0
    // adds nothing.
    for (size_t p = 0; p < GameModel::mpMax.size(); ++p)
        for (int j = 0; j < GameModel::mpMax[p]; ++j)
            want.insert(fourDigits(1000 + 200 * static_cast<int>(p) + j));
    for (int n = 9001; n <= GameModel::maxTMosaic; ++n) want.insert(fourDigits(n));
    std::vector<std::string> missing, extra;
    // set_difference needs sorted ranges, which std::set provides. It is run both ways to tell
    // missing descriptions from surplus ones.
    std::set_difference(want.begin(), want.end(), ids.begin(), ids.end(), std::back_inserter(missing));
    std::set_difference(ids.begin(), ids.end(), want.begin(), want.end(), std::back_inserter(extra));
    // Keeps the failure message short when a whole range is missing; the test still fails on the
    // first one.
    if (missing.size() > 5) missing.resize(5);
    EXPECT_TRUE(missing.empty()) << "pictures without a description: " << ::testing::PrintToString(missing);
    EXPECT_TRUE(extra.empty()) << "descriptions of pictures that do not exist: "
                               << ::testing::PrintToString(extra);
}

// ---------------------------------------------------------------------------------------------
// Tournament schedule

// "yyyy-MM-dd HH:mm:ss" taken as UTC, or nothing.
std::optional<time_t> utcTime(const std::string& s) {
    // The length and separators are settled first, so the indexing and substr calls below stay
    // inside the string and std::stoi gets digits only.
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':')
        return {};
    for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u, 11u, 12u, 14u, 15u, 17u, 18u})
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return {};
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so 2026-07 is stored as 126 and 6.
    tm.tm_year = std::stoi(s.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(s.substr(5, 2)) - 1;
    tm.tm_mday = std::stoi(s.substr(8, 2));
    tm.tm_hour = std::stoi(s.substr(11, 2));
    tm.tm_min = std::stoi(s.substr(14, 2));
    tm.tm_sec = std::stoi(s.substr(17, 2));
    // timegm normalises its argument in place, so the requested fields are copied beforehand for
    // the comparison. It reads them as UTC, whatever the local time zone. The hour is compared
    // too, which catches minute 60: 10:60 comes back as 11:00.
    const std::tm asked = tm;
    const time_t t = timegm(&tm);
    // timegm rolls 31 April into 1 May; such a date is not a date.
    if (tm.tm_mday != asked.tm_mday || tm.tm_mon != asked.tm_mon || tm.tm_hour != asked.tm_hour) return {};
    return t;
}

// Border edges flat, every inner edge one of the two forms and its neighbour's the other.
std::vector<std::string> jigsawProblems(const std::string& cut, int n) {
    std::vector<std::string> out;
    // Each piece takes two hex digits, row by row, so a 3 by 3 cut has 18 characters. A wrong
    // length or a bad digit is returned alone, because the edge lookups below rely on a complete
    // list of pieces.
    if (cut.size() != static_cast<size_t>(2 * n * n)) return {"length " + std::to_string(cut.size())};
    std::vector<int> e;
    for (size_t i = 0; i < cut.size(); i += 2) {
        const std::string hex = cut.substr(i, 2);
        // Checked by hand because std::stoi in base 16 would also accept lower-case digits.
        if (!std::all_of(hex.begin(), hex.end(),
                         [](char c) { return std::isdigit(c) || (c >= 'A' && c <= 'F'); }))
            return {"not upper-case hex at " + std::to_string(i)};
        e.push_back(std::stoi(hex, nullptr, 16));
    }
    // Coordinates start at 1. One byte holds four edges of two bits, from the top: left, top,
    // right, bottom. For example 1A is 00 01 10 10, so left is 0, top 1, right 2 and bottom 2.
    auto edge = [&](int x, int y, int shift) { return (e[(y - 1) * n + (x - 1)] >> shift) & 3; };
    for (int y = 1; y <= n; ++y) {
        for (int x = 1; x <= n; ++x) {
            const std::string at = "(" + std::to_string(x) + "," + std::to_string(y) + ")";
            const int left = edge(x, y, 6), top = edge(x, y, 4), right = edge(x, y, 2),
                      bottom = edge(x, y, 0);
            // Comparing the two conditions with != reports both faults at once: a border edge that
            // is not flat and an inner edge that is.
            if ((x == 1) != (left == 0)) out.push_back(at + " left");
            if ((y == 1) != (top == 0)) out.push_back(at + " top");
            if ((x == n) != (right == 0)) out.push_back(at + " right");
            if ((y == n) != (bottom == 0)) out.push_back(at + " bottom");
            // Needed beside the sum test below, since 3 against a flat 0 would also add up to 3.
            if (left == 3 || top == 3 || right == 3 || bottom == 3) out.push_back(at + " uses form 3");
            // The two forms are 1 and 2, so a matching pair adds up to 3. Each seam is tested
            // once, from the piece to its left or above it.
            if (x < n && right + edge(x + 1, y, 6) != 3)
                out.push_back(at + " does not fit its right neighbour");
            if (y < n && bottom + edge(x, y + 1, 4) != 3) out.push_back(at + " does not fit the piece below");
        }
    }
    return out;
}

// Requires at least one tournament, because the tests loop over the list and would pass without
// checking anything if it were empty.
class TournamentSource : public ::testing::Test {
  protected:
    void SetUp() override {
        doc_ = readSource("tdat.json");
        ASSERT_TRUE(doc_.contains("tourns") && doc_["tourns"].is_array());
        ASSERT_FALSE(doc_["tourns"].empty());
    }
    json doc_;
};

TEST_F(TournamentSource, ScheduleDatesParseAndWindowsFollowOneAnother) {
    std::set<int> ids, pictures;
    // Empty until the first tournament has been read, so that one is not compared with a
    // predecessor.
    std::optional<time_t> lastShownUntil;
    for (const json& t : doc_["tourns"]) {
        EXPECT_EQ(keysOf(t), sorted({"id", "tstart", "tend", "pbrds", "midx", "msze", "mbrd", "mpce", "mlck",
                                     "lb", "lbv", "cr", "wps", "info0", "info1"}));
        const std::string name = "tournament " + t["id"].dump();
        EXPECT_TRUE(ids.insert(t["id"].get<int>()).second) << name << " appears twice";
        const auto start = utcTime(t["tstart"].get<std::string>());
        const auto end = utcTime(t["tend"].get<std::string>());
        ASSERT_TRUE(start && end) << name << ": " << t["tstart"] << " " << t["tend"];
        EXPECT_GT(*end, *start) << name;
        // A tournament is on show from 48 hours before its start to 36 hours after its end, and the
        // earlier one in the list wins: windows that touch would hide part of the later one.
        if (lastShownUntil) {
            // This also forces the list into time order. If one ends on 6 July at 06:00 it shows
            // until 7 July 18:00, so the next has to start after 9 July 18:00.
            EXPECT_GT(*start - 48 * 3600, *lastShownUntil) << name << " overlaps the one before";
        }
        lastShownUntil = *end + 36 * 3600;

        const int midx = t["midx"].get<int>();
        EXPECT_GE(midx, 9001) << name;
        EXPECT_LE(midx, GameModel::maxTMosaic)
            << name << ": the gallery shows tournament pictures up to there";
        EXPECT_TRUE(pictures.insert(midx).second) << name << " reuses picture " << midx;
        EXPECT_FALSE(t["lb"].get<std::string>().empty()) << name;
        EXPECT_GT(t["cr"].get<int>(), 0) << name;
        // Both texts need all three marks, in any order and position.
        for (const char* key : {"info0", "info1"})
            for (const char* hole : {"<hr>", "<nb>", "<cr>"})
                EXPECT_NE(t[key].get<std::string>().find(hole), std::string::npos)
                    << name << " " << key << " " << hole;
    }
}

TEST_F(TournamentSource, MosaicStartsEmptyWithAWholeJigsawCut) {
    for (const json& t : doc_["tourns"]) {
        const std::string name = "tournament " + t["id"].dump();
        const int n = t["msze"].get<int>();
        // The bounds are fatal because n sizes the strings built below and is passed on to
        // jigsawProblems.
        ASSERT_GE(n, 2) << name;
        ASSERT_LE(n, 10) << name;
        // The board has two characters per piece and the lock string one: for n = 5 they are 50
        // and 25 zeros.
        EXPECT_EQ(t["mbrd"].get<std::string>(), std::string(2 * n * n, '0')) << name;
        EXPECT_EQ(t["mlck"].get<std::string>(), std::string(n * n, '0')) << name;
        EXPECT_EQ(jigsawProblems(t["mpce"].get<std::string>(), n), std::vector<std::string>{}) << name;
        // One board per mosaic piece.
        EXPECT_EQ(t["pbrds"].size(), static_cast<size_t>(n * n)) << name;
    }
}

// Merges word packs 1 to 5 from the build output into one library. A pack that gives no importer
// result is skipped without a message, so the caller checks that the library is not empty, and
// words of a skipped pack show up there as not in the library.
std::shared_ptr<WordLibrary> generatedBaseLibrary() {
    auto lib = std::make_shared<WordLibrary>();
    for (int pack = 1; pack <= 5; ++pack) {
        const std::string text =
            readText(std::string(VANTORIL_BUILD_ASSETS) + "/Sources/Words" + std::to_string(pack) + ".json");
        if (auto src = WordLibraryImporter::fromJson(text)) lib->merge(src->buildLibrary());
    }
    return lib;
}

TEST_F(TournamentSource, BoardsArePlayableAndUseLibraryWordsOnce) {
    const auto lib = generatedBaseLibrary();
    ASSERT_FALSE(lib->words.empty()) << "the build's word sources are missing";
    for (const json& t : doc_["tourns"]) {
        const std::string name = "tournament " + t["id"].dump();
        // Declared outside the board loop, so a word may occur only once in the whole tournament,
        // while another tournament may use it again.
        std::set<int32_t> used;
        std::set<int32_t> packs;
        int boardNo = 0;
        for (const json& text : t["pbrds"]) {
            const std::string at = name + " board " + std::to_string(++boardNo);
            std::string error;
            // Read first for its error text, which tells why a board was refused; the board itself
            // is filled by the unBundlePlayboard call after it.
            ASSERT_TRUE(PlayboardBundle::read(text.get<std::string>(), &error)) << at << ": " << error;
            Playboard board;
            ASSERT_TRUE(board.unBundlePlayboard(text.get<std::string>())) << at;
            // Comparing with an empty list, instead of testing for emptiness, makes a failure
            // print the problems.
            EXPECT_EQ(BoardValidator::problems(board), std::vector<std::string>{}) << at;
            EXPECT_EQ(board.tWords, static_cast<int32_t>(board.playWords.size())) << at;
            EXPECT_FALSE(board.gameIsOver()) << at << " is already solved";
            for (const PlayWord& w : board.playWords) {
                EXPECT_EQ(w.f, 0) << at << " " << w.w << " is already found";
                EXPECT_TRUE(used.insert(w.id).second) << at << " repeats " << w.w;
                packs.insert(w.wp);
                auto it = lib->words.find(w.id);
                // Fatal because the iterator is dereferenced in the checks that follow.
                ASSERT_NE(it, lib->words.end())
                    << at << ": " << w.w << " (" << w.id << ") is not in the library";
                // The id found the entry; this makes sure the board spells the word as the library
                // does, so a renumbered library is noticed.
                EXPECT_EQ(it->second.word, w.w) << at;
                EXPECT_EQ(it->second.packFile(), w.wp) << at << " " << w.w;
                EXPECT_EQ(it->second.country, ALL_CLUE_LOCALES)
                    << at << " " << w.w << " lacks a clue somewhere";
            }
        }
        // The word packs the boards need are the ones listed, so loading them gives every clue.
        std::set<int32_t> listed;
        for (const json& p : t["wps"]) listed.insert(p.get<int32_t>());
        // Equality works both ways: a pack that a board needs but wps omits fails, and so does a
        // listed pack that no board uses.
        EXPECT_EQ(listed, packs) << name;
    }
}

}  // namespace
