// The built-in resource store: text assets, sprites and atlases from the folder or registered, and misses.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

#include "AsyncTestSupport.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace {

using engine::Resources;
using engine::SpriteAtlas;

// Loads text, pictures and atlases from a temporary folder through the static Resources store and
// checks both what is found and how a miss is reported. The load calls and sprite() log what they
// cannot find, while findSprite() stays silent. Registered entries survive setRoot(), so the
// fixture needs clear() as well as a new root to keep tests apart. Atlas parsing and the JPEG size
// reader are also tested directly, without the store.
class ResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_.write("Atlases/FixedAtlas.atlas.json", R"({
            "texture": "FixedAtlas.png", "pixelsPerUnit": 50,
            "sprites": [
                {"name": "AdBanner0", "rect": [0, 0, 300, 50]},
                {"name": "AdBanner1", "rect": [0, 50, 300, 50], "pivot": [0.5, 0]},
                {"name": "Check1", "rect": [300, 0, 32, 32], "border": [4, 5, 6, 7]}
            ]})");
        // Only a header is written, which is enough because the store needs just the picture's
        // size.
        folder_.write("Sprites/0000.png", testsupport::pngHeader(200, 100));
        // A GIF signature under a .png name: the file exists but is no PNG, which is a different
        // miss from an absent file.
        folder_.write("Sprites/Broken.png", "GIF89a");
        // The length is given because the data has a zero byte in the middle; without it the
        // string would end after two bytes.
        folder_.write("Data/skinsDB.bytes", std::string("\x01\x02\0\x03", 4));
        Resources::clear();
        Resources::setRoot(folder_.path().string());
    }
    void TearDown() override {
        Resources::clear();
        Resources::setRoot("");
    }
    testsupport::TempFolder folder_;
};

TEST_F(ResourcesTest, AtlasSpritesAreFoundByNameWithTheirRectPivotAndSize) {
    const auto atlas = Resources::loadAtlas("Atlases/FixedAtlas");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->spriteNames(), (std::vector<std::string>{"AdBanner0", "AdBanner1", "Check1"}));

    const auto banner = Resources::sprite("Atlases/FixedAtlas", "AdBanner1");
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->atlas, "Atlases/FixedAtlas");
    EXPECT_EQ(banner->rect, (engine::Rect{0, 50, 300, 50}));
    EXPECT_EQ(banner->pivot, (engine::Vec2{0.5f, 0}));
    // Pixels divided by the atlas's pixelsPerUnit of 50: 300 / 50 = 6 wide and 50 / 50 = 1 high.
    EXPECT_EQ(banner->size, (engine::Vec2{6, 1}));
    EXPECT_EQ(banner->texture, (folder_.path() / "Atlases/FixedAtlas.png").string());
    // AdBanner0 gives no pivot, so it gets the centre.
    EXPECT_EQ(Resources::sprite("Atlases/FixedAtlas", "AdBanner0")->pivot, (engine::Vec2{0.5f, 0.5f}));
    EXPECT_FALSE(banner->hasBorder());
    EXPECT_EQ(Resources::sprite("Atlases/FixedAtlas", "Check1")->border, (std::array<float, 4>{4, 5, 6, 7}));
}

TEST_F(ResourcesTest, TextAssetsAndPicturesComeFromTheFolder) {
    EXPECT_EQ(Resources::loadText("Data/skinsDB"), std::string("\x01\x02\0\x03", 4));
    const auto placeholder = Resources::loadSprite("Sprites/0000");
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->rect, (engine::Rect{0, 0, 200, 100}));
    // A single picture has no description to set its scale and uses 100 pixels per unit: 200 x 100
    // pixels become 2 x 1.
    EXPECT_EQ(placeholder->size, (engine::Vec2{2, 1}));
}

TEST_F(ResourcesTest, EveryMissReturnsNothingAndNamesWhatWasAsked) {
    engine::LogCapture log;
    EXPECT_FALSE(Resources::loadText("Data/noSuchDB"));
    EXPECT_FALSE(Resources::loadSprite("Sprites/LandmarkLoading"));
    EXPECT_FALSE(Resources::loadSprite("Sprites/Broken"));
    EXPECT_FALSE(Resources::loadAtlas("Atlases/AvatarAtlas"));
    // The atlas exists but the sprite does not, so the log names both, joined as
    // "Atlases/FixedAtlas/AdBanner7".
    EXPECT_FALSE(Resources::sprite("Atlases/FixedAtlas", "AdBanner7"));
    // A path that climbs out of the root is refused like any other miss.
    EXPECT_FALSE(Resources::loadText("../outside"));
    for (const char* name : {"Data/noSuchDB", "Sprites/LandmarkLoading", "Sprites/Broken",
                             "Atlases/AvatarAtlas", "Atlases/FixedAtlas/AdBanner7", "../outside"})
        EXPECT_TRUE(log.containsError(name)) << name;
}

TEST_F(ResourcesTest, ImagesFindTheirSpriteByPictureNameOrAtlasPathWithoutLogging) {
    engine::LogCapture log;
    const auto picture = Resources::findSprite("Sprites/0000");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->rect, (engine::Rect{0, 0, 200, 100}));
    const auto banner = Resources::findSprite("Atlases/FixedAtlas/AdBanner1");
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->atlas, "Atlases/FixedAtlas");
    EXPECT_EQ(banner->rect, (engine::Rect{0, 50, 300, 50}));
    // These cover an unknown sprite, an atlas path without a sprite, an unknown atlas, a name with
    // no slash, an empty sprite part, an empty atlas part, and a path leaving the root.
    for (const char* missing : {"Atlases/FixedAtlas/AdBanner7", "Atlases/FixedAtlas", "Atlases/NoAtlas/X",
                                "NoSlash", "Atlases/FixedAtlas/", "/AdBanner0", "../Sprites/0000"})
        EXPECT_FALSE(Resources::findSprite(missing)) << missing;
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
}

TEST_F(ResourcesTest, RegisteredResourcesWinOverFilesAndOutliveAFolderChange) {
    Resources::registerText("Data/skinsDB", "generated");
    // The folder has a file of the same name, so this shows which of the two is preferred.
    Resources::registerAtlas(std::make_shared<SpriteAtlas>(
        "Atlases/AvatarAtlas", "avatars.png",
        std::vector<engine::Sprite>{{"4001", "", "", {0, 0, 64, 64}, {0.64f, 0.64f}, {0.5f, 0.5f}}}));
    // Points at a folder that was never created, so whatever loads from here on can only come from
    // the registered entries.
    Resources::setRoot((folder_.path() / "elsewhere").string());

    EXPECT_EQ(Resources::loadText("Data/skinsDB"), "generated");
    const auto avatar = Resources::sprite("Atlases/AvatarAtlas", "4001");
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->atlas, "Atlases/AvatarAtlas");
    // The picture name comes back just as it was registered, not joined to the root folder.
    EXPECT_EQ(avatar->texture, "avatars.png");
}

TEST_F(ResourcesTest, DamagedAtlasDescriptionsAreRefusedWhole) {
    // Each of these spoils the description as a whole: no JSON object, no texture, no sprite
    // array, or a scale of 0, by which sizes could not be divided.
    for (const char* json : {"not json", "[]", R"({"sprites": []})", R"({"texture": "a.png"})",
                             R"({"texture": "a.png", "sprites": {}})",
                             R"({"texture": "a.png", "pixelsPerUnit": 0, "sprites": []})"}) {
        std::string error;
        EXPECT_FALSE(SpriteAtlas::parse("Atlases/Bad", json, "/tmp", &error)) << json;
        EXPECT_FALSE(error.empty()) << json;
    }
}

TEST_F(ResourcesTest, DamagedAtlasEntriesAreLeftOutAndTheRestKept) {
    engine::LogCapture log;
    // Entries without a usable name or rect are dropped, while a bad pivot or border costs only
    // that property. Crossed fails because 6 + 5 = 11 exceeds its side of 10, and Upside because
    // of the -1.
    const auto atlas = SpriteAtlas::parse("Atlases/Mixed", R"({"texture": "m.png", "sprites": [
        {"name": "Good", "rect": [0, 0, 10, 10]},
        {"rect": [0, 0, 10, 10]},
        {"name": "NoRect"},
        {"name": "Negative", "rect": [0, 0, -1, 10]},
        {"name": "Short", "rect": [0, 0, 10]},
        {"name": "Text", "rect": ["0", 0, 10, 10]},
        {"name": "Good", "rect": [5, 5, 1, 1]},
        "not an object",
        {"name": "Last", "rect": [10, 0, 10, 10], "pivot": "middle"},
        {"name": "Crossed", "rect": [0, 0, 10, 10], "border": [6, 0, 5, 0]},
        {"name": "Upside", "rect": [0, 0, 10, 10], "border": [0, -1, 0, 2]}
    ]})",
                                          "/tmp");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->spriteNames(), (std::vector<std::string>{"Good", "Last", "Crossed", "Upside"}));
    // A border that does not fit its sprite is dropped and the sprite drawn whole.
    EXPECT_FALSE(atlas->sprite("Crossed")->hasBorder());
    EXPECT_FALSE(atlas->sprite("Upside")->hasBorder());
    EXPECT_EQ(atlas->sprite("Good")->rect, (engine::Rect{0, 0, 10, 10}))
        << "the first of a repeated name stays";
    // The pivot "middle" is not a pair of numbers, so the default centre is used and the sprite
    // stays.
    EXPECT_EQ(atlas->sprite("Last")->pivot, (engine::Vec2{0.5f, 0.5f}));
    // An entry without a name is reported by its position counted from 0: #1 is the second entry,
    // #7 the plain string. Sprites that are kept but lost a pivot or border are reported too.
    for (const char* named : {"#1", "NoRect", "Negative", "Short", "Text", "repeats the name Good", "#7",
                              "Last", "Crossed", "Upside"})
        EXPECT_TRUE(log.containsError(named)) << named;
}

}  // namespace

TEST(PictureHeaderTest, JpegSizeComesFromTheFrameHeaderAndDamageGivesNothing) {
    using testsupport::jpegHeader;
    // Also the source of the cut case below, which drops its last 14 bytes so that the frame
    // header is incomplete.
    const std::string baseline = jpegHeader(512, 384);
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<std::pair<int, int>> size;
    };
    // Sizes are found for both baseline and progressive frames. The last case claims a segment of
    // 0xffff bytes with nothing after it, so the reader must check the length against the data
    // before skipping ahead.
    const std::vector<Case> cases = {
        {"baseline, after other segments", baseline, std::make_pair(512, 384)},
        {"progressive", jpegHeader(640, 480, 0xc2), std::make_pair(640, 480)},
        {"cut inside the frame header", baseline.substr(0, baseline.size() - 14), std::nullopt},
        {"zero width", jpegHeader(0, 384), std::nullopt},
        {"scan data before any frame", std::string("\xff\xd8\xff\xda\x00\x08", 6) + std::string(8, '\0'),
         std::nullopt},
        {"a PNG", testsupport::pngHeader(512, 384), std::nullopt},
        {"a segment length running past the end", std::string("\xff\xd8\xff\xe0\xff\xff", 6), std::nullopt},
    };
    // Compares optionals, so damage must give no size at all, not a size of 0 x 0.
    for (const auto& c : cases) EXPECT_EQ(engine::jpegSize(c.bytes), c.size) << c.what;
}
