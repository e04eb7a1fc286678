// The art manifest: the names the game asks for are all there, cutter masks cover every piece, bad manifests
// fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "content/ArtManifest.h"

namespace {

// Checks the manifest as data, without looking at built files. The fixture loads the shipped
// manifest once per suite and shares it through a static pointer, which the tests only read: they
// look up keys and sprites, then check that piece masks, landmark states and skins are complete.
// The ArtManifestParseTest cases need no fixture, since they hand small JSON texts to parse() and
// check either the reason for a refusal or the keys that the patterns expand to.
class ArtManifestTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        auto m = ArtManifest::load(VANTORIL_ART_MANIFEST, &error);
        ASSERT_TRUE(m) << error;
        manifest_ = new ArtManifest(std::move(*m));
    }
    static void TearDownTestSuite() {
        delete manifest_;
        manifest_ = nullptr;
    }
    static bool hasSprite(const std::string& atlas, const std::string& sprite) {
        const ArtEntry* e = manifest_->find(atlas);
        // A missing key and a key of another kind both count as having no sprite.
        if (!e || e->kind != ArtKind::Atlas) return false;
        return std::any_of(e->sprites.begin(), e->sprites.end(),
                           [&](const auto& s) { return s.name == sprite; });
    }
    static ArtManifest* manifest_;
};

ArtManifest* ArtManifestTest::manifest_ = nullptr;

TEST_F(ArtManifestTest, NamesBuiltTheWayTheGameBuildsThemAreListed) {
    // Names whose making is easy to get wrong: number formats, last entries of ranges, per-skin keys.
    const std::vector<std::pair<std::string, std::string>> sprites = {
        {"Assets/Skins/Atlases/Theme0", "SetupBackground"},
        {"Assets/Skins/Atlases/Theme905", "MosaicSel1"},
        {"Assets/Skins/Atlases/Theme12", "Item10Act"},
        {"Assets/Skins/Atlases/Theme3", "Item9Prs"},
        {"Assets/Skins/Atlases/Theme915", "MBGTog2"},
        {"Assets/Skins/Atlases/ChestTheme0", "ChestJump0"},
        {"Assets/Skins/Atlases/ChestTheme11", "ChestOpen9"},
        {"Assets/Skins/Atlases/ChestTheme901", "ChestClose9"},
        {"Atlases/FixedAtlas", "Item6Real"},
        {"Atlases/FixedAtlas", "LMCGlobe00"},
        {"Atlases/FixedAtlas", "LMCGlobe10"},
        {"Atlases/FixedAtlas", "AdBanner1"},
        {"Atlases/AvatarAtlas", "4001"},
        {"Atlases/AvatarAtlas", "4252D"},
        {"Atlases/ThemeBanners", "ThemeBanner0"},
        {"Atlases/ThemeBanners", "ThemeBanner915"},
    };
    for (const auto& [atlas, sprite] : sprites)
        EXPECT_TRUE(hasSprite(atlas, sprite)) << atlas << " / " << sprite;
    // Several of these close a range and pair with the absent keys below: 0750 with 0751, 1079
    // with 1080, 9021 with 9022.
    for (const char* key : {"Sprites/0000", "Sprites/LandmarkLoading", "ProgressFills/ProgressFill905",
                            "PuzzlePieces/00", "Assets/Mosaics/0001.png", "Assets/Mosaics/0750.png",
                            "Assets/Mosaics/1000.png", "Assets/Mosaics/1079.png", "Assets/Mosaics/3619.png",
                            "Assets/Mosaics/9001.png", "Assets/Mosaics/9021.png",
                            "Assets/Landmarks/Undiscovered/0300.png", "Assets/Landmarks/Landmark03/0305.png",
                            "Assets/Skins/Soundtracks/Theme0", "SFX/ChestOut", "SFX/ChestClose"})
        EXPECT_TRUE(manifest_->find(key)) << key;
    // Past the end of a path, a path without pictures and the sides of the tournament range.
    for (const char* key : {"Assets/Mosaics/0751.png", "Assets/Mosaics/1080.png", "Assets/Mosaics/2800.png",
                            "Assets/Mosaics/9022.png", "Assets/Mosaics/0000.png"})
        EXPECT_FALSE(manifest_->find(key)) << key;
}

TEST_F(ArtManifestTest, EveryPieceOutlineFindsAMaskInOneOfItsQuarterTurns) {
    // The board view tries the outline's byte and its three quarter turns before falling back to the square.
    for (int v = 0; v < 256; ++v) {
        bool valid = true;
        // An outline is four 2-bit edges, none of which may be 3. From the low end 0x1A holds 2,
        // 2, 1, 0 and stays, while 0x03 is skipped; 3 * 3 * 3 * 3 = 81 bytes remain.
        for (int shift = 0; shift < 8; shift += 2) valid = valid && ((v >> shift) & 3) != 3;
        if (!valid) continue;
        // A set, because a symmetric outline meets the same name more than once: 0x00 turns into
        // itself each time and still counts as one mask.
        std::set<std::string> found;
        for (int turn = 0, r = v; turn < 4; ++turn, r = rotateEdgeByte(r)) {
            char key[32];
            std::snprintf(key, sizeof key, "PuzzlePieces/%02X", r);
            if (manifest_->find(key)) found.insert(key);
        }
        EXPECT_EQ(found.size(), 1u) << "outline " << v << ": one mask per family of quarter turns";
    }
    // A quarter turn shifts the byte right by two bits and brings the low pair round to the top:
    // 0x06 leaves 0x01 and carries 2 to the top, giving 0x81, which in turn gives 0x60.
    EXPECT_EQ(rotateEdgeByte(0x06), 0x81);
    EXPECT_EQ(rotateEdgeByte(0x81), 0x60);
}

TEST_F(ArtManifestTest, EveryLandmarkHasAPictureForEachStateFromHiddenToFullyUpgraded) {
    std::map<int, std::set<int>> states;
    std::map<int, int> stages;
    for (const auto& e : manifest_->entries)
        if (e.landmark > 0) {
            states[e.landmark].insert(e.state);
            stages[e.landmark] = e.stages;
        }
    ASSERT_EQ(states.size(), 15u);
    for (int id = 1; id <= 15; ++id) {
        // Fatal, because a landmark without entries has 0 stages here and an empty set of states,
        // on which rbegin() below could not be read.
        ASSERT_GE(stages[id], 1) << id;
        // With 3 stages there are 8 distinct states and the largest is 7. Count and largest are
        // checked together, since a gap could slip past the largest alone.
        EXPECT_EQ(states[id].size(), static_cast<size_t>(stages[id] + 5))
            << "states 0 to N + 4 of landmark " << id;
        EXPECT_EQ(*states[id].rbegin(), stages[id] + 4);
    }
}

TEST_F(ArtManifestTest, SkinsCoverTheDefaultsTheSeasonsAndTheStore) {
    const std::set<int> skins(manifest_->skins.begin(), manifest_->skins.end());
    for (int s = 0; s <= 7; ++s) EXPECT_TRUE(skins.count(s)) << s;
    for (int s = 901; s <= 915; ++s) EXPECT_TRUE(skins.count(s)) << s;
    for (int s : {11, 12}) EXPECT_TRUE(skins.count(s)) << s;
    // Goes through the manifest's own list, so a skin added there without all four of its per-skin
    // keys fails here.
    for (int s : manifest_->skins)
        for (const char* k : {"Assets/Skins/Atlases/Theme", "Assets/Skins/Atlases/ChestTheme",
                              "Assets/Skins/Soundtracks/Theme", "ProgressFills/ProgressFill"})
            EXPECT_TRUE(manifest_->find(k + std::to_string(s))) << k << s;
}

TEST(ArtManifestParseTest, MalformedManifestsAreRefusedWithTheReason) {
    // Left without outer braces so that a case can wrap it and append a section holding its one
    // defect.
    const std::string skins = R"("seed": 1, "skins": {"defaults": [0], "store": [], "seasonal": []})";
    struct Case {
        std::string json;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"not json", "not JSON"},
        {"{" + skins + R"(, "sounds": [{"key": "SFX/A", "look": "click"}, {"key": "SFX/A", "look": "pop"}]})",
         "listed twice"},
        {"{" + skins + R"(, "sprites": [{"key": "Sprites/{nope}", "size": [8, 8], "look": "white"}]})",
         "unknown field"},
        {"{" + skins + R"(, "sprites": [{"key": "Sprites/A", "size": [0, 8], "look": "white"}]})", "size"},
        {"{" + skins +
             R"(, "atlases": [{"key": "Atlases/A", "sprites": [{"name": "x", "size": [8, 8]}, {"name": "x", "size": [8, 8]}]}]})",
         "twice"},
        {"{" + skins +
             R"(, "pictures": [{"key": "Assets/Mosaics/{n:04}.png", "from": 5, "to": 1, "size": [8, 8]}]})",
         "range"},
        {R"({"seed": 1, "skins": {"defaults": [0, 0], "store": [], "seasonal": []}})", "twice"},
        {R"({"seed": 1})", "no skins"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ArtManifest::parse(c.json, &error)) << c.json;
        // A fragment of the reason is enough, so messages can be reworded around it.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << " gave: " << error;
    }
}

TEST(ArtManifestParseTest, PatternsFillNumbersWithTheirWidthAndHexDigits) {
    const auto m =
        ArtManifest::parse(R"({"seed": 7, "skins": {"defaults": [0], "store": [], "seasonal": [905]},
        "skinSounds": [{"key": "Assets/Skins/Soundtracks/Theme{skin}", "look": "music"}],
        "sprites": [{"key": "PuzzlePieces/{edge:X2}", "forEachEdgeFamily": true, "size": [8, 8], "look": "pieceMask"}],
        "sounds": [{"names": "SFX/Item{n:02}", "values": [3, 12], "look": "chime"}]})");
    ASSERT_TRUE(m);
    // 905 comes from the seasonal list, so {skin} is not limited to the defaults.
    EXPECT_TRUE(m->find("Assets/Skins/Soundtracks/Theme905"));
    // One mask stands for its family of turns: 0x1A turns into 0x86, 0xA1 and 0x68, and 1A is the
    // smallest of the four.
    EXPECT_TRUE(m->find("PuzzlePieces/1A"));
    // {n:02} pads to two digits, so 3 gives Item03 while 12 stays Item12.
    EXPECT_TRUE(m->find("SFX/Item03"));
    EXPECT_TRUE(m->find("SFX/Item12"));
    EXPECT_EQ(artFileOf(*m->find("SFX/Item03")), "SFX/Item03.wav");
    EXPECT_EQ(m->find("SFX/Item12")->number, 12);
}

}  // namespace
