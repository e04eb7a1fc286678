// Skins table: value-string decoders and their fallbacks, seasonal windows over the year end, the day read
// from the wall clock, and the authoring import that leaves undecodable element strings out.
#include <gtest/gtest.h>

#include "content/ContentPack.h"
#include "content/SkinsDB.h"
#include "model/GameModel.h"
#include "platform/Log.h"
#include "platform/WallClock.h"
#include "support/GameTestFixture.h"

namespace {

// Checks how skins turn fixed-width strings into colours, angles and pitches, and how a skin is
// picked by date. Decoder tests build tables in memory and read them through the SkinsDB getters,
// which answer with a fallback when the skin, the code or enough characters are missing. Season
// tests pass the day, region, switch bits and default skin directly, while the clock tests take
// day and default from GameModel and the wall clock. The import tests start from JSON, where a bad
// element string costs only that element but a wrong type or a repeated id refuses the table.
constexpr engine::Color kWhite{1, 1, 1, 1};

// The "0000" dates keep such a skin out of season, so a test that needs a window must set its own.
SkinElement skinWith(int32_t id, std::map<std::string, std::string> colors) {
    SkinElement s;
    s.id = id;
    s.name = "Skin " + std::to_string(id);
    s.actStart = "0000";
    s.actEnd = "0000";
    s.region = 99;
    s.colors = std::move(colors);
    return s;
}

// Skins go in by list order, which matters when several are in season at once.
SkinsDB tableOf(std::vector<SkinElement> skins) {
    SkinsDB db;
    for (auto& s : skins) db.skins.insert(s.id, std::move(s));
    return db;
}

TEST(SkinsDB, ColourListDecodesByPositionAndFallsBackToWhite) {
    // Each colour takes nine digits, three per channel, and positions count from 1. Position 2 of
    // stfg is therefore the second nine, 010020030, and each channel is divided by 255.
    const SkinsDB db = tableOf({skinWith(20, {{"stbg", "255000128"}, {"stfg", "000255000010020030"}})});
    engine::LogCapture log;

    EXPECT_EQ(db.elementColor(20, "stbg", 1), (engine::Color{1.0f, 0.0f, 128 / 255.0f, 1}));
    EXPECT_EQ(db.elementColor(20, "stfg", 2), (engine::Color{10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1}));
    EXPECT_FALSE(log.contains("Missing element"));

    // Position 2 would need eighteen characters and stbg has nine.
    EXPECT_EQ(db.elementColor(20, "stbg", 2), kWhite);
    EXPECT_TRUE(log.contains("Missing element for color stbg 2"));
    // Cleared so that the line logged just above cannot fail the check that follows.
    log.clear();
    EXPECT_EQ(db.elementColor(20, "dpbg", 1), kWhite) << "a code the skin lacks";
    EXPECT_EQ(db.elementColor(21, "stbg", 1), kWhite) << "a skin the table lacks";
    EXPECT_FALSE(log.contains("Missing element")) << "only a short string is worth a line";
}

TEST(SkinsDB, HdrColoursAllowChannelsAboveOne) {
    // An HDR colour takes twelve digits, four per channel, in tenths: 0010, 0080 and 0200 give 1,
    // 8 and 20. Nothing is divided by 255, so channels may exceed 1.
    const SkinsDB db = tableOf({skinWith(20, {{"gept",
                                               "001000800200"
                                               "002500000010"}})});
    EXPECT_EQ(db.elementHDRColor(20, "gept", 1), (engine::Color{1.0f, 8.0f, 20.0f, 1}));
    EXPECT_EQ(db.elementHDRColor(20, "gept", 2), (engine::Color{2.5f, 0.0f, 1.0f, 1}));
    EXPECT_EQ(db.elementHDRColor(20, "gept", 3), kWhite);
}

TEST(SkinsDB, ParameterBlockPitchAndWheelRingsKeepTheirOwnGuards) {
    // pbhl is nine colour digits followed by an eight-character block, seventeen in all; lcp is a
    // pitch in thousandths, so 1250 gives 1.25. In a wheel ring the first character is the spin
    // flag, characters 3 to 7 the start angle, 8 to 12 the end angle, then three digits of radius
    // in hundredths and nine of colour.
    const SkinsDB db = tableOf({skinWith(20, {{"pbhl", "1002003004.0082.5"},
                                              {"lcp", "1250"},
                                              {"rwl1", "1099999  180291255215000"},
                                              {"rwl2", "00   -4  135"},
                                              {"rwl3", "1"}}),
                                skinWith(21, {{"pbhl", "1002003004.0082."}})});
    EXPECT_EQ(db.pbParams(20, "pbhl"), "4.0082.5");
    EXPECT_EQ(db.pbParams(21, "pbhl"), SkinsDB::kDefaultPbBlock) << "16 characters hold no block";
    EXPECT_EQ(db.pbParams(22, "pbhl"), "2.0161.0");
    EXPECT_FLOAT_EQ(db.elementPitch(20, "lcp"), 1.25f);
    EXPECT_FLOAT_EQ(db.elementPitch(22, "lcp"), 1.0f);

    EXPECT_TRUE(db.rewardWheelDoesSpin(20, 1));
    // Angles are plain numbers and are not wrapped into a circle, so 99999 comes back as it is.
    EXPECT_FLOAT_EQ(db.rewardWheelStartAngle(20, 1), 99999);
    EXPECT_FLOAT_EQ(db.rewardWheelEndAngle(20, 1), 180);
    EXPECT_FLOAT_EQ(db.rewardWheelPartRad(20, 1), 2.91f);
    EXPECT_EQ(db.rewardWheelPartColor(20, 1), (engine::Color{1.0f, 215 / 255.0f, 0.0f, 1}));

    // Twelve characters: both angles, but the radius and colour fall back.
    EXPECT_FALSE(db.rewardWheelDoesSpin(20, 2));
    // The five-character angle fields are padded with spaces on the left, and a sign is allowed.
    EXPECT_FLOAT_EQ(db.rewardWheelStartAngle(20, 2), -4);
    EXPECT_FLOAT_EQ(db.rewardWheelEndAngle(20, 2), 135);
    EXPECT_FLOAT_EQ(db.rewardWheelPartRad(20, 2), 2.91f);
    EXPECT_EQ(db.rewardWheelPartColor(20, 2), kWhite);

    // One character is enough for the flag; the angle it lacks reads as 0.
    EXPECT_TRUE(db.rewardWheelDoesSpin(20, 3));
    EXPECT_FLOAT_EQ(db.rewardWheelEndAngle(20, 3), 0);
    EXPECT_FALSE(db.rewardWheelDoesSpin(99, 1));
    EXPECT_FLOAT_EQ(db.rewardWheelPartRad(99, 1), 2.91f);
}

TEST(SkinsDB, NamesAndPrices) {
    SkinElement shop = skinWith(12, {});
    shop.cost = 750;
    shop.name = "Autumn";
    SkinElement five = skinWith(5, {});
    // A stored name that must not come back, so the check below shows the record is bypassed for
    // this id.
    five.name = "Not shown";
    const SkinsDB db = tableOf({shop, five});
    EXPECT_EQ(db.skinCost(12), 750);
    EXPECT_EQ(db.skinCost(13), 0);
    EXPECT_EQ(db.skinName(12), "Autumn");
    EXPECT_EQ(db.skinName(5), "Default") << "the built-in backgrounds are always named Default";
    EXPECT_EQ(db.skinName(13), "Unknown");
}

// Dates are month and day as four digits, so "0105" is 5 January.
SkinElement seasonal(int32_t id, const char* start, const char* end, int32_t region = 99) {
    SkinElement s = skinWith(id, {});
    s.actStart = start;
    s.actEnd = end;
    s.region = region;
    return s;
}

// The day is the same month and day as a number, which drops the leading zero: 105 is 5 January. A
// want of 2 is the default skin passed in, meaning that nothing is in season.
struct SeasonCase {
    int32_t today;
    int32_t want;
};

class SeasonOverYearEnd : public ::testing::TestWithParam<SeasonCase> {};

TEST_P(SeasonOverYearEnd, WindowWrapsPastDecember) {
    const SkinsDB db = tableOf({seasonal(903, "1220", "0105")});
    // The start, 1220, is greater than the end, 105, so a day counts if it is on or after the
    // start or on or before the end. Bit 3 of the mask switches skin 903; 0xFFFE has bits 1 to 15
    // set.
    EXPECT_EQ(db.currentDefaultSkin(GetParam().today, -1, 0xFFFE, 2), GetParam().want);
}

// Both ends belong to the season: 1220 and 105 are in, while their neighbours 1219 and 106 are
// out.
INSTANTIATE_TEST_SUITE_P(Days, SeasonOverYearEnd,
                         ::testing::Values(SeasonCase{1220, 903}, SeasonCase{1231, 903}, SeasonCase{101, 903},
                                           SeasonCase{105, 903}, SeasonCase{106, 2}, SeasonCase{1219, 2},
                                           SeasonCase{701, 2}));

TEST(SkinsDB, SeasonRulesBitsRegionsAndOrder) {
    // A window whose end equals its start wraps and is in season every day.
    EXPECT_EQ(tableOf({seasonal(904, "0301", "0301")}).currentDefaultSkin(815, -1, 0xFFFE, 0), 904);

    // Order matters here, as 906 and 907 are both in season on 615. Skin 20 has an open window
    // too, but it is never the answer, even when the 9xx skins are ruled out.
    const SkinsDB db = tableOf({seasonal(906, "0601", "0630"), seasonal(907, "0610", "0620"),
                                seasonal(908, "0601", "0630", 2), seasonal(20, "0601", "0630"),
                                seasonal(909, "0000", "1231")});
    EXPECT_EQ(db.currentDefaultSkin(615, -1, 0xFFFE, 0), 906) << "the earlier of two in season";
    EXPECT_EQ(db.currentDefaultSkin(615, -1, 0xFFFE & ~(1 << 6), 0), 907) << "906 switched off";
    EXPECT_EQ(db.currentDefaultSkin(615, 2, (1 << 8), 0), 908) << "a regional skin for its region";
    EXPECT_EQ(db.currentDefaultSkin(615, 1, (1 << 8), 3), 3) << "not for another region";
    // As plain numbers 615 would lie between 0 and 1231, so the "0000" start has to be treated as
    // a special case.
    EXPECT_EQ(db.currentDefaultSkin(615, -1, 1 << 9, 3), 3) << "\"0000\" is never in season";
}

class SkinsDBClock : public GameTest {};

TEST_F(SkinsDBClock, TodayIsTheLocalDateOfTheWallClock) {
    GameModel::theSkinsDB = std::make_shared<SkinsDB>(tableOf({seasonal(903, "0101", "0131")}));
    GameModel::gamePrefs = std::make_shared<Prefs>();
    // The overload without arguments falls back to this skin when no season applies.
    GameModel::gamePrefs->dSkin = 2;
    // 2024-12-31 23:30 UTC.
    clock().set(1735687800.0);
    // At offset 0 the day is still 1231, and the window opens on 0101.
    EXPECT_EQ(GameModel::theSkinsDB->currentDefaultSkin(), 2);
    clock().setOffset(3600);  // already 1 January where the player is
    EXPECT_EQ(GameModel::theSkinsDB->currentDefaultSkin(), 903);
    clock().setOffset(0);
    // The half hour brings UTC itself to midnight, so the date changes without help from the
    // offset.
    clock().advance(30 * 60);
    EXPECT_EQ(GameModel::theSkinsDB->currentDefaultSkin(), 903);
}

TEST_F(SkinsDBClock, CurrentSkinShowsANewSeasonOnceOverTheChosenSkin) {
    GameModel::theSkinsDB = std::make_shared<SkinsDB>(tableOf({seasonal(903, "1220", "0105")}));
    GameModel::gamePrefs = std::make_shared<Prefs>();
    // The player's chosen skin, which a season not yet shown overrides.
    GameModel::gamePrefs->cSkin = 5;
    clock().set(1735689600.0);  // 2025-01-01
    EXPECT_EQ(GameModel::currentSkin(), 903);
    // Once lsSkin holds the season's id, the chosen skin wins again although the window is still
    // open.
    GameModel::gamePrefs->lsSkin = 903;
    EXPECT_EQ(GameModel::currentSkin(), 5);
    clock().set(1735689600.0 + 10 * 86400.0);  // 11 January: out of season
    // With cSkin at 0 and no season open, the answer comes from dSkin.
    GameModel::gamePrefs->cSkin = 0;
    GameModel::gamePrefs->dSkin = 1;
    EXPECT_EQ(GameModel::currentSkin(), 1);
}

TEST(SkinElementStrings, DecodeCheckFollowsEachLayout) {
    struct Case {
        const char* code;
        const char* value;
        bool decodes;
    };
    // Length, digits and range all count. Twelve digits are one stbg colour and part of another,
    // and a channel of 256 is above 255. pbhl passes with nine characters or seventeen, but not
    // fourteen; rwl1 passes with twelve or twenty-four, but not seven or twenty-three, and its
    // flag cannot be 2. An unknown code never decodes.
    const Case cases[] = {
        {"stbg", "052101164121176224", true},
        {"stbg", "05210116", false},
        {"stbg", "052101164121", false},
        {"pric", "256000000", false},
        {"ctxt", "02003004x", false},
        {"pbhl", "0521011642.0161.0", true},
        {"pbhl", "052101164", true},
        {"pbhl", "0521011642.016", false},
        {"pbhl", "052101164a.b161.0", false},
        {"gept", "001000800200", true},
        {"gept", "00100080020", false},
        {"lcp", "1000", true},
        {"lcp", "1,5", false},
        {"rwl1", "1099999  180291255215000", true},
        {"rwl1", "00   -4  135", true},
        {"rwl1", "10abcde", false},
        {"rwl1", "1099999  18029125521500", false},
        {"rwl1", "2", false},
        {"zzzz", "000000000", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(skinElementDecodes(c.code, c.value), c.decodes) << c.code << " " << c.value;
}

TEST(SkinsDBImport, UndecodableElementIsLeftOutWithALogLineAndTheRestKept) {
    // pric has the right length but a letter among its digits, and the second skin has no element
    // map at all.
    const std::string source = R"({"skins": [
        {"skinid": 901, "skinnm": "Winter", "skintp": 2, "skinco": 0, "skinds": "1201", "skinde": "0105",
         "skinrg": 99, "skincs": {"stbg": "052101164121176224", "pric": "9x9000000", "lcp": "1100"}},
        {"skinid": 0, "skinnm": "Default", "skinds": "0000", "skinde": "0000", "skinrg": 99}]})";
    engine::LogCapture log;
    const auto db = contentpack::buildSkinsDB(source);
    ASSERT_TRUE(db);
    ASSERT_EQ(db->skins.size(), 2u);
    // Sorting by id would put skin 0 first.
    EXPECT_EQ(db->skins.begin()->first, 901) << "source order is kept";
    const SkinElement& winter = *db->skins.find(901);
    EXPECT_EQ(winter.actStart, "1201");
    EXPECT_EQ(winter.colors.count("stbg"), 1u);
    EXPECT_EQ(winter.colors.count("pric"), 0u);
    EXPECT_EQ(winter.colors.count("stfg"), 0u) << "an element not authored is simply missing";
    EXPECT_TRUE(log.containsError("Skin 901 element pric does not decode"));
    // An element left out reads like one never authored, through the usual white fallback.
    EXPECT_EQ(db->elementColor(901, "pric", 1), kWhite);
    EXPECT_FLOAT_EQ(db->elementPitch(901, "lcp"), 1.1f);
}

TEST(SkinsDBImport, RefusesRepeatedIdsAndIllTypedValuesAtAnyDepth) {
    std::string why;
    EXPECT_FALSE(contentpack::buildSkinsDB(R"({"skins": [{"skinid": 3}, {"skinid": 3}]})", &why));
    EXPECT_NE(why.find("appears twice"), std::string::npos) << why;
    EXPECT_FALSE(contentpack::buildSkinsDB(R"({"skins": [{"skinid": "3"}]})", &why)) << "a text id";
    // The type check reaches into the element map: a number where a string belongs refuses the
    // table, whereas a string that fails to decode is merely left out.
    EXPECT_FALSE(contentpack::buildSkinsDB(R"({"skins": [{"skinid": 3, "skincs": {"stbg": 52}}]})", &why));
    // Text that breaks off in the middle of the list is refused too, with no partial table
    // returned.
    EXPECT_FALSE(contentpack::buildSkinsDB(R"({"skins": [)", &why));
}

}  // namespace
