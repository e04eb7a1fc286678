// Asset cache against a delivered-asset folder: placeholders and one load per picture, events, failed loads,
// purge, the landmark folders, pre-fetch selection, skin loads that keep the old art until the new is in,
// the avatar lookup and the nickname clean-up.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "model/GameModel.h"
#include "platform/AssetDelivery.h"
#include "platform/AsyncTestSupport.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Resources.h"
#include "support/GameTestFixture.h"

namespace {

using engine::AssetDelivery;

// SetUp writes this same text into four atlas files, the main and chest atlas of skins 3 and 4, so
// they share the one Theme.png placed in their folder. The tests therefore tell atlases apart by
// name and not by content.
const char* kAtlasJson = R"({"texture": "Theme.png", "sprites": [{"name": "Tile", "rect": [0, 0, 64, 64]}]})";

// The cache under test lives in static members of GameModel, and delivery, main-thread queue and
// resources are global too. Each test therefore starts from cleared state and a temporary delivery
// folder of its own, requests pictures or skins, calls settle() and then looks at the cache, the
// events and the number of handles still held.
class AssetCacheTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::MainThread::clear();
        AssetDelivery::reset();
        engine::Resources::clear();
        // These two built-in sprites are what a request returns until the delivered picture
        // arrives. They have to be registered before any request, since the tests recognise a
        // pending or failed load by getting exactly this sprite back.
        engine::Resources::registerSprite("Sprites/0000", engine::pictureSprite("0000", "0000.png", 8, 8));
        engine::Resources::registerSprite("Sprites/LandmarkLoading",
                                          engine::pictureSprite("LandmarkLoading", "l.png", 8, 8));
        // Number 8 is left out on purpose, because the failed-load test needs a picture that
        // cannot be found at first. 0305 and 0300 lie in different landmark folders so that the
        // folder choice can be checked.
        for (const char* pic :
             {"Assets/Mosaics/0007.png", "Assets/Mosaics/0030.png", "Assets/Mosaics/0040.png",
              "Assets/Mosaics/1010.png", "Assets/Mosaics/1020.png", "Assets/Landmarks/Landmark03/0305.png",
              "Assets/Landmarks/Undiscovered/0300.png"})
            folder_.write(pic, testsupport::pngHeader(64, 64));
        // Only skins 3 and 4 get atlases, so a request for skin 8 is bound to fail.
        for (int skin : {3, 4}) {
            folder_.write("Assets/Skins/Atlases/Theme" + std::to_string(skin) + ".atlas.json", kAtlasJson);
            folder_.write("Assets/Skins/Atlases/ChestTheme" + std::to_string(skin) + ".atlas.json",
                          kAtlasJson);
        }
        folder_.write("Assets/Skins/Atlases/Theme.png", testsupport::pngHeader(64, 64));
        folder_.write("Assets/Skins/Soundtracks/Theme3.ogg", "OggS music");
        // Soundtrack 9 exists only as a .bytes file. Delivery finds something under that name, but
        // it is not audio, which is a different failure from finding nothing.
        folder_.write("Assets/Skins/Soundtracks/Theme9.bytes", "not music");
        AssetDelivery::setRoot(folder_.path().string());
    }
    void TearDown() override {
        // Reads may still be running when a test ends. They are waited for first, because the
        // state behind them is cleared next and the temporary folder they read from goes when the
        // fixture is destroyed.
        AssetDelivery::waitForReads();
        AssetDelivery::reset();
        engine::MainThread::clear();
        engine::Resources::clear();
        GameTest::TearDown();
    }
    // Runs frames until nothing the cache asked for is still on its way.
    void settle() {
        // A failed load also has to leave these loading lists and handles, or the wait would run
        // out. The ASSERT ends only settle() itself, so after a timeout the calling test carries
        // on with its remaining checks.
        ASSERT_TRUE(testsupport::drainUntil([] {
            return GameModel::mosaicLoading.empty() && GameModel::landmarkLoading.empty() &&
                   !GameModel::skinMainAtlasLoading.valid() && !GameModel::skinChestAtlasLoading.valid() &&
                   !GameModel::skinSoundtrackLoading.valid();
        }));
    }
    // Gives back the registered sprite object itself, so comparing pointers is enough to tell a
    // placeholder from a delivered picture.
    std::shared_ptr<const engine::Sprite> placeholder() {
        return engine::Resources::loadSprite("Sprites/0000");
    }

    testsupport::TempFolder folder_;
};

// The first request caches the placeholder and starts the load. The second is answered from the
// cache, so one handle is live and the loaded event comes once for number 7.
TEST_F(AssetCacheTest, TwoRequestsBeforeArrivalShareOneLoadAndThePlaceholder) {
    std::vector<int32_t> loaded;
    GameModel::GMMosaicSpriteLoaded.subscribe([&](int32_t n) { loaded.push_back(n); });
    EXPECT_EQ(GameModel::mosaicSprite(7), placeholder());
    EXPECT_EQ(GameModel::mosaicSprite(7), placeholder());
    EXPECT_TRUE(GameModel::mosaicSpriteLoaded(7)) << "a placeholder counts as cached";
    EXPECT_EQ(AssetDelivery::liveHandles(), 1u);
    settle();
    EXPECT_EQ(loaded, std::vector<int32_t>{7});
    const auto picture = GameModel::mosaicSprite(7);
    ASSERT_TRUE(picture);
    EXPECT_NE(picture, placeholder());
    EXPECT_EQ(picture->name, "0007");
    // By now the picture has been asked for three times, yet it is held by a single reference: the
    // cache owns the reference, not the callers.
    EXPECT_EQ(AssetDelivery::references("Assets/Mosaics/0007.png"), 1);
}

TEST_F(AssetCacheTest, AFailedPictureKeepsItsPlaceholderUntilPurged) {
    engine::LogCapture log;
    GameModel::mosaicSprite(8);
    settle();
    EXPECT_TRUE(log.containsError("Couldn't load mosaic sprite 8"));
    // The failed load leaves the placeholder in the cache, so this request is answered from there
    // and starts no new read. That is why no handle is live afterwards.
    EXPECT_EQ(GameModel::mosaicSprite(8), placeholder());
    EXPECT_EQ(AssetDelivery::liveHandles(), 0u) << "not asked for again";

    // Delivering the file is not enough by itself, as the cached placeholder would go on
    // answering. Only the purge makes the next request a first one again.
    folder_.write("Assets/Mosaics/0008.png", testsupport::pngHeader(32, 32));
    GameModel::purgeMosaicSprite(8);
    EXPECT_FALSE(GameModel::mosaicSpriteLoaded(8));
    GameModel::mosaicSprite(8);
    settle();
    EXPECT_NE(GameModel::mosaicSprite(8), placeholder());
}

TEST_F(AssetCacheTest, PurgeReleasesPicturesAndCancelsLoadsOnTheirWay) {
    GameModel::mosaicSprite(7);
    GameModel::mosaicSprite(30);
    settle();
    GameModel::purgeMosaicSprite(7);
    EXPECT_EQ(AssetDelivery::references("Assets/Mosaics/0007.png"), 0);
    EXPECT_EQ(AssetDelivery::references("Assets/Mosaics/0030.png"), 1);
    GameModel::purgeMosaicSprite(7);  // nothing cached: nothing happens

    // The purge comes while the picture is still on its way. Reads are then finished and the main
    // thread drained by hand, so a late result has had every chance to put the picture back before
    // the check.
    GameModel::mosaicSprite(40);
    GameModel::purgeMosaicSprite(40);
    AssetDelivery::waitForReads();
    engine::MainThread::drain();
    EXPECT_FALSE(GameModel::mosaicSpriteLoaded(40)) << "a purged request does not come back";

    // The full purge meets both states at once: picture 30 is loaded and held, while 7 has just
    // been requested again. No handle may survive either way.
    GameModel::mosaicSprite(7);
    GameModel::purgeMosaicSprites();
    EXPECT_TRUE(GameModel::mosaicSprites.empty());
    EXPECT_EQ(AssetDelivery::liveHandles(), 0u);
}

// The second argument is a code handed on to the loaded event. 305 is requested with 0 and arrives
// silently, 300 with 2 and is announced as {300, 2}. The pictures come from Landmark03 and
// Undiscovered respectively.
TEST_F(AssetCacheTest, LandmarkPicturesComeFromTheirLandmarksFolderAndAnnounceOnlyWithACode) {
    std::vector<std::pair<int32_t, int32_t>> loaded;
    GameModel::GMLandmarkSpriteLoaded.subscribe([&](int32_t n, int32_t c) { loaded.emplace_back(n, c); });
    EXPECT_EQ(GameModel::landmarkSprite(305, 0), engine::Resources::loadSprite("Sprites/LandmarkLoading"));
    GameModel::landmarkSprite(300, 2);
    settle();
    EXPECT_EQ(loaded, (std::vector<std::pair<int32_t, int32_t>>{{300, 2}}));
    EXPECT_EQ(GameModel::landmarkSprite(305, 0)->name, "0305");
    EXPECT_EQ(GameModel::landmarkSprite(300, 0)->name, "0300");
    EXPECT_EQ(AssetDelivery::references("Assets/Landmarks/Landmark03/0305.png"), 1);
    EXPECT_EQ(AssetDelivery::references("Assets/Landmarks/Undiscovered/0300.png"), 1);
    GameModel::purgeLandmarkSprite(305);
    EXPECT_FALSE(GameModel::landmarkSpriteLoaded(305));
    EXPECT_TRUE(GameModel::landmarkSpriteLoaded(300));
}

// Shorter numbers are padded with zeros and longer ones are never cut, so 12345 keeps five digits.
// A minus sign comes on top of the four digits: -7 gives -0007.
TEST_F(AssetCacheTest, PictureKeysHaveAtLeastFourDigits) {
    EXPECT_EQ(GameModel::pictureKey(7), "0007");
    EXPECT_EQ(GameModel::pictureKey(305), "0305");
    EXPECT_EQ(GameModel::pictureKey(9001), "9001");
    EXPECT_EQ(GameModel::pictureKey(12345), "12345");
    EXPECT_EQ(GameModel::pictureKey(-7), "-0007");
}

TEST_F(AssetCacheTest, OfflinePrefetchTakesOnlyReachedPicturesNotYetOnTheDevice) {
    // The files are in the folder, but marking them remote makes them count as not yet on the
    // device. 0007 is not marked, and so does not appear among the pictures asked for.
    for (const char* p : {"Assets/Mosaics/0030.png", "Assets/Mosaics/0040.png", "Assets/Mosaics/1010.png",
                          "Assets/Mosaics/1020.png"})
        AssetDelivery::markRemote(p, 4096);
    GameModel::gamePrefs = std::make_shared<Prefs>();
    // With mMax at 36 the pre-fetch asks for 0030 and 0040, and with mpIdx[0] at 16 for 1010 and
    // 1020.
    GameModel::gamePrefs->mMax = 36;
    GameModel::gamePrefs->mpIdx[0] = 16;  // path 0: pictures 10 and 20 reached

    engine::LogCapture log;
    GameModel::preloadOfflineMosaics();
    // Collecting the keys in a std::set makes the comparison independent of the order in which the
    // cache holds them.
    std::set<std::string> asked;
    for (const auto& [key, sprite] : GameModel::mosaicSprites) asked.insert(key);
    EXPECT_EQ(asked, (std::set<std::string>{"0030", "0040", "1010", "1020"}));
    EXPECT_TRUE(log.contains("Grabbing offline bundle for mosaic 40"));
    settle();

    // Once on the device a picture is not fetched again.
    GameModel::purgeMosaicSprites();
    // A request would cache a placeholder at once, so an uncached picture 30 right after this call
    // proves that none was made.
    GameModel::preloadMosaicSprite(30);
    EXPECT_FALSE(GameModel::mosaicSpriteLoaded(30));
}

// Each part sets its own bit in skinLoadFlag when it finishes: 1 for the main atlas, 2 for the
// chest atlas, 4 for the soundtrack, 7 together. A failed part sets its bit there as well and
// again in skinExceptionFlag.
TEST_F(AssetCacheTest, SkinLoadsReportTheirBitsAndKeepTheOldArtUntilTheNewIsIn) {
    std::vector<int32_t> atlasEvents;
    GameModel::GMSkinAtlasLoaded.subscribe([&](int32_t s) { atlasEvents.push_back(s); });
    GameModel::loadSkinMainAtlas(3);
    GameModel::loadSkinChestAtlas(3);
    GameModel::loadSkinSoundtrack(3);
    settle();
    EXPECT_EQ(GameModel::skinLoadFlag, 7);
    EXPECT_EQ(GameModel::skinExceptionFlag, 0);
    ASSERT_TRUE(GameModel::skinMainAtlas);
    ASSERT_TRUE(GameModel::skinSoundtrack);
    EXPECT_EQ(GameModel::skinMainAtlas->name(), "Assets/Skins/Atlases/Theme3");
    const auto theme3 = GameModel::skinMainAtlas;
    // This copy of the handle does not keep the atlas loaded. It turns invalid when the model
    // releases the asset, which lets the test see the moment of release.
    const auto theme3Handle = GameModel::skinMainAtlasARef;

    // A skin whose art is missing: the screens keep drawing skin 3, which is still held.
    engine::LogCapture log;
    // Cleared so that the bits read after the next load belong to skin 8 alone and not to the
    // three loads before.
    GameModel::skinLoadFlag = 0;
    GameModel::loadSkinMainAtlas(8);
    EXPECT_TRUE(theme3Handle.valid()) << "not let go before its successor is in";
    settle();
    EXPECT_EQ(GameModel::skinLoadFlag, 1);
    EXPECT_EQ(GameModel::skinExceptionFlag, 1);
    EXPECT_TRUE(GameModel::skinException);
    EXPECT_TRUE(log.containsError("Couldn't load main sprite atlas 8 "));
    EXPECT_EQ(GameModel::skinMainAtlas, theme3);
    EXPECT_TRUE(theme3Handle.valid());

    GameModel::loadSkinMainAtlas(4);
    settle();
    EXPECT_EQ(GameModel::skinMainAtlas->name(), "Assets/Skins/Atlases/Theme4");
    EXPECT_FALSE(theme3Handle.valid()) << "released once skin 4 is in place";
    // The event also comes for skin 8, whose load failed, so a listener cannot take it as proof
    // that new art is in place.
    EXPECT_EQ(atlasEvents, (std::vector<int32_t>{3, 8, 4}));
}

TEST_F(AssetCacheTest, AnAssetOfTheWrongKindIsAFailedLoad) {
    engine::LogCapture log;
    // Both flags end at 4, the soundtrack's bit: the load finished, and finished in failure. The
    // handle is let go although a file was found.
    GameModel::loadSkinSoundtrack(9);
    settle();
    EXPECT_EQ(GameModel::skinLoadFlag, 4);
    EXPECT_EQ(GameModel::skinExceptionFlag, 4);
    EXPECT_FALSE(GameModel::skinSoundtrack);
    EXPECT_TRUE(log.containsError("Couldn't load skin soundtrack 9"));
    EXPECT_EQ(AssetDelivery::liveHandles(), 0u);
}

// The second request takes over before the first has reported. Skin 3 sends no event and its
// handle is released, leaving one live handle for skin 4.
TEST_F(AssetCacheTest, ANewerSkinRequestReplacesOneStillOnItsWay) {
    std::vector<int32_t> events;
    GameModel::GMSkinChestAtlasLoaded.subscribe([&](int32_t s) { events.push_back(s); });
    GameModel::loadSkinChestAtlas(3);
    GameModel::loadSkinChestAtlas(4);
    settle();
    EXPECT_EQ(events, std::vector<int32_t>{4});
    EXPECT_EQ(GameModel::skinChestAtlas->name(), "Assets/Skins/Atlases/ChestTheme4");
    EXPECT_EQ(AssetDelivery::liveHandles(), 1u);
}

TEST_F(AssetCacheTest, AvatarSpriteFallsBackToTheDefaultAvatar) {
    std::vector<engine::Sprite> sprites(2);
    sprites[0].name = "4001";
    sprites[1].name = "4002";
    engine::Resources::registerAtlas(
        std::make_shared<engine::SpriteAtlas>("Atlases/AvatarAtlas", "avatars.png", sprites));
    EXPECT_EQ(GameModel::getAvatarSprite("4002")->name, "4002");
    EXPECT_EQ(GameModel::getAvatarSprite("9999")->name, "4001");
}

// The order of the two steps matters. removeDiacritics turns "Jörg" into "Jorg" first;
// removeUnicode alone would drop the ö and leave "Jrg". Characters without a plain counterpart
// pass the first step unchanged and fall to the second, so "日本語" ends up empty.
TEST(NicknameCleanUp, AccentsGoThenEverythingOutsideAscii) {
    struct Case {
        const char* typed;
        const char* diacritics;
        const char* ascii;
    };
    const Case cases[] = {
        {"Jörg", "Jorg", "Jorg"},    {"Café Noël", "Cafe Noel", "Cafe Noel"},
        {"日本語", "日本語", ""},    {"Zoë★", "Zoe★", "Zoe"},
        {"plain", "plain", "plain"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameModel::removeDiacritics(c.typed), c.diacritics) << c.typed;
        EXPECT_EQ(GameModel::removeUnicode(GameModel::removeDiacritics(c.typed)), c.ascii) << c.typed;
    }
}

}  // namespace
