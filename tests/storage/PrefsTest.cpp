// The player record: defaults, JSON form with its key order, lenient reading and the load repairs.
#include <gtest/gtest.h>

#include "model/GameModel.h"
#include "storage/Prefs.h"

namespace {

// Checks the player record on its own, without files: its default values, the JSON text written
// from it and read back, and repairAfterLoad. The list below is the exact order in which the keys
// are written, so a new field needs its key here at the matching place. busyRecord supplies values
// at the edges of their types for the round trip. Reading is lenient towards single values, which
// fall back to their defaults, but refuses text that is no JSON object.
const char* const kKeyOrder[] = {
    "timestamp",
    "nickname",
    "avatar",
    "musOn",
    "sfxOn",
    "gpST",
    "iLoc",
    "appleUID",
    "gameCenterUID",
    "googleUID",
    "obFlag",
    "gul",
    "gke",
    "phst",
    "nItems",
    "uItems",
    "cItems",
    "wni",
    "dyki",
    "ddDay",
    "ddItem",
    "ddQuant",
    "ddAddS",
    "lrt",
    "lpt",
    "whst",
    "levd",
    "pbrd",
    "pDone",
    "selLB",
    "lbResetDate",
    "lbDayResetDate",
    "dpDay",
    "dpMon",
    "dpFlg",
    "dpBrd",
    "dpSlv",
    "dpAvS",
    "dpAvR",
    "mMax",
    "mImg",
    "mbrd",
    "mpce",
    "mlck",
    "mhld",
    "mHard",
    "mSus",
    "skill",
    "dW",
    "dH",
    "dL",
    "dWrds",
    "dHnts",
    "archT",
    "atHst",
    "utcDay",
    "oSkin",
    "cSkin",
    "lrr",
    "sst",
    "rby",
    "rCred",
    "estf",
    "spart",
    "rpImg",
    "rpSze",
    "rpBrd",
    "rpPce",
    "rpLck",
    "rpHld",
    "mShow",
    "cLoc",
    "mBG",
    "sCl",
    "vcC",
    "vcS",
    "skTry",
    "prV",
    "cDP",
    "dSkin",
    "sPick",
    "oWPs",
    "aWPs",
    "lsSkin",
    "vWPs",
    "vSkn",
    "lmSt",
    "lmLev",
    "lmAC",
    "lmLCT",
    "celebOn",
    "lmksOn",
    "pac",
    "wcr",
    "wcrMd",
    "tID",
    "tBIdx",
    "tcBrd",
    "tmImg",
    "tmSze",
    "tmBrd",
    "tmPce",
    "tmLck",
    "tmHld",
    "tmSlv",
    "tMvs",
    "sMBG",
    "gNotes",
    "sMR",
    "cMP",
    "nMP",
    "mpIdx",
    "mpSze",
    "hFH",
    "mZm",
    "mHist",
    "ecb",
};

// Fills fields with awkward values: the largest uint32, the smallest int16, times above the int32
// range, quotes, a non-ASCII letter and an empty string in a list. A narrower or wrongly signed
// type on the way to JSON and back would change at least one of them.
Prefs busyRecord() {
    Prefs p;
    p.timestamp = 4294967295u;
    p.nickname = "Zoë \"the\" Player";
    p.avatar = -32768;
    p.obFlag = -1;
    p.gul = true;
    p.phst = {{12, 1, 2, 300}, {4000000000u, -1, 0, 0}};
    p.nItems = {3, 0, 2, 9, 1, 1, 0, 5};
    p.lbResetDate = 133500000000000000;
    p.lbDayResetDate = -1;
    p.oSkin = {1, 5, 903};
    p.rCred = {"ABC^1", ""};
    p.vcS = {"-GP201001000050"};
    // Index 14 is the last of the 15 entries a default record holds; with a shorter default list
    // this would write out of bounds.
    p.lmLCT[14] = 4000000000u;
    p.mpIdx[3] = 7;
    p.gNotes = {"02000012340100200TWF"};
    p.mHist = "-1-2-3-";
    return p;
}

TEST(PrefsTest, DefaultsAreThoseOfANewPlayer) {
    const Prefs p;
    EXPECT_EQ(p.avatar, 4001);
    EXPECT_EQ(p.nItems, (std::vector<int16_t>{1, 1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(p.uItems.size(), 8u);
    EXPECT_EQ(p.ddItem, -1);
    EXPECT_EQ(p.estf, 0xFFFE);
    EXPECT_EQ(p.lmLCT.size(), 15u);
    EXPECT_EQ(p.mpIdx.size(), 15u);
    EXPECT_EQ(p.mZm, 20);
    EXPECT_EQ(p.mHist, "-");
    EXPECT_EQ(p.tID, -1);
    EXPECT_EQ(p.whst.rfind("-74849-18368-54171-", 0), 0u);
    // The starter board is valid JSON with the three starter words.
    const auto board = nlohmann::json::parse(p.pbrd);
    EXPECT_EQ(board["playWords"].size(), 3u);
    // This text and conArr are both 16 characters long with blanks at the same positions, so each
    // letter has its entry in the other; a change to the layout touches both.
    EXPECT_EQ(board["charArr"], " U  ALPY C  YEK ");
    EXPECT_EQ(board["conArr"], " 0  0X0I 0  0X0 ");
}

TEST(PrefsTest, JsonKeysFollowDeclarationOrderAndRoundTrip) {
    const Prefs p = busyRecord();
    const std::string text = recordjson::toJsonText(p);
    // ordered_json keeps the keys as they stand in the text, whereas plain nlohmann::json sorts
    // them and would hide a wrong order.
    const auto ordered = nlohmann::ordered_json::parse(text);
    std::vector<std::string> keys;
    for (auto it = ordered.begin(); it != ordered.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, std::vector<std::string>(std::begin(kKeyOrder), std::end(kKeyOrder)));
    EXPECT_EQ(ordered["phst"][1].dump(), R"({"ts":4000000000,"type":-1,"item":0,"cost":0})");

    std::string why;
    recordjson::ReadReport report;
    const auto back = recordjson::fromJsonText<Prefs>(text, why, &report);
    ASSERT_TRUE(back) << why;
    EXPECT_TRUE(report.rejected.empty());
    EXPECT_EQ(*back, p);
    // Writing the record read back must give the same text again, which does not depend on what
    // operator== compares.
    EXPECT_EQ(recordjson::toJsonText(*back), text);
}

TEST(PrefsTest, MissingKeysKeepDefaultsAndIllTypedValuesAreRejectedOneByOne) {
    const std::string text = R"({
        "nickname": 42,
        "avatar": 40000,
        "musOn": 0,
        "gke": -1,
        "obFlag": 2147483648,
        "lbResetDate": 9223372036854775807,
        "lbDayResetDate": 9223372036854775808,
        "lrt": 4294967296,
        "lpt": 4294967295,
        "gul": 1,
        "nItems": [1, 2, "three"],
        "oSkin": [4, 5],
        "rCred": "not a list",
        "phst": [{"ts": 5, "cost": "x", "item": 3}],
        "mZm": 15.5,
        "cLoc": 2,
        "unknownKey": {"deep": [1]}
    })";
    std::string why;
    recordjson::ReadReport report;
    const auto p = recordjson::fromJsonText<Prefs>(text, why, &report);
    ASSERT_TRUE(p) << why;
    const Prefs d;
    EXPECT_EQ(p->nickname, d.nickname);
    EXPECT_EQ(p->avatar, d.avatar);  // beyond int16
    EXPECT_EQ(p->musOn, 0);
    EXPECT_EQ(p->gke, d.gke);        // negative for uint32
    EXPECT_EQ(p->obFlag, d.obFlag);  // beyond int32
    // The largest int64 is accepted, while one more, given for lbDayResetDate, is rejected instead
    // of wrapping round.
    EXPECT_EQ(p->lbResetDate, INT64_MAX);
    EXPECT_EQ(p->lbDayResetDate, d.lbDayResetDate);  // beyond int64
    EXPECT_EQ(p->lrt, d.lrt);                        // beyond uint32
    EXPECT_EQ(p->lpt, 4294967295u);
    EXPECT_EQ(p->gul, d.gul);
    // One bad element rejects a list of plain values as a whole: 1 and 2 are not kept either. The
    // list of records in phst is treated more gently.
    EXPECT_EQ(p->nItems, d.nItems);
    EXPECT_EQ(p->oSkin, (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(p->rCred, d.rCred);
    // Inside a list of records an ill-typed member keeps its default; the rest is read.
    ASSERT_EQ(p->phst.size(), 1u);
    EXPECT_EQ(p->phst[0], (PurchaseHistElement{5, 0, 3, 0}));
    EXPECT_EQ(p->mZm, 20);
    EXPECT_EQ(p->cLoc, 2);
    // Ten top-level keys fell back: nickname, avatar, gke, obFlag, lbDayResetDate, lrt, gul,
    // nItems, rCred and mZm. The bad cost inside phst and the unknown key add nothing to the
    // report.
    EXPECT_EQ(report.rejected.size(), 10u);
    EXPECT_NE(report.rejected[1].find("avatar"), std::string::npos);

    for (const char* notARecord : {"null", "[]", "17", "\"text\"", "{\"nickname\":", "", "\xFF"}) {
        EXPECT_FALSE(recordjson::fromJsonText<Prefs>(notARecord, why)) << notARecord;
        EXPECT_FALSE(why.empty());
    }
    // Deserialize is stricter than fromJsonText: a value of the wrong type makes it return nothing
    // instead of a record with a default in that place.
    EXPECT_FALSE(GameModel::Deserialize<Prefs>(R"({"avatar": "x"})").has_value());
    EXPECT_TRUE(GameModel::Deserialize<Prefs>(R"({"avatar": 7})").has_value());
}

TEST(PrefsTest, LoadRepairsFixItemsSeasonsAndCachedMoveSigns) {
    const std::array<int16_t, 8> init{1, 1, 1, 1, 0, 0, 0, 1};
    // The pairs fit two groups of bits, 0xFE00 and 0x01FE, each filled when none of its bits is
    // set. So 0x0002 gains the upper group and becomes 0xFE02, 0xFE00 gains the lower and becomes
    // 0xFFFE, 0 gains both, and 0x8002 has a bit in each and stays.
    struct Case {
        int32_t estfIn, estfOut;
    } seasons[] = {{0, 0xFFFE},      {0x00FE, 0xFEFE}, {0x8002, 0x8002},
                   {0xFE00, 0xFFFE}, {0xFFFE, 0xFFFE}, {0x0002, 0xFE02}};
    for (const auto& c : seasons) {
        Prefs p;
        p.estf = c.estfIn;
        // The result is false even where estf was changed, so callers cannot learn of this repair
        // from the return value.
        EXPECT_FALSE(p.repairAfterLoad(init));
        EXPECT_EQ(p.estf, c.estfOut) << std::hex << c.estfIn;
    }

    Prefs old;
    // The missing eighth entry is taken from init[7], here 1, while uItems and the empty cItems
    // are padded with zeros.
    old.nItems = {2, 0, 4, 1, 0, 0, 3};
    old.uItems = {5, 6, 7, 8, 9, 10, 11};
    old.cItems = {};
    old.lmSt = {1, 2};
    // Entries without a leading sign get a plus in vcC and a minus in vcS. Those that have one are
    // left alone, and an empty string becomes the bare sign.
    old.vcC = {"GP00100010", "+MT00100001", ""};
    old.vcS = {"MT001204000001", "-GP201001000050"};
    EXPECT_TRUE(old.repairAfterLoad(init));
    // The record from before the eighth item gets one of it.
    EXPECT_EQ(old.nItems, (std::vector<int16_t>{2, 0, 4, 1, 0, 0, 3, 1}));
    EXPECT_EQ(old.uItems, (std::vector<int32_t>{5, 6, 7, 8, 9, 10, 11, 0}));
    EXPECT_EQ(old.cItems, std::vector<int32_t>(8, 0));
    EXPECT_EQ(old.lmSt.size(), 15u);
    EXPECT_EQ(old.lmSt[1], 2);
    EXPECT_EQ(old.vcC, (std::vector<std::string>{"+GP00100010", "+MT00100001", "+"}));
    EXPECT_EQ(old.vcS, (std::vector<std::string>{"-MT001204000001", "-GP201001000050"}));

    Prefs fresh;
    // The repair goes by the length of the list: all eight entries exist here, so the eighth stays
    // 0 although init holds 1.
    EXPECT_FALSE(fresh.repairAfterLoad(init));
    EXPECT_EQ(fresh.nItems[7], 0);  // a brand-new record has no wand
}

}  // namespace
