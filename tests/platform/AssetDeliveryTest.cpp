// The delivered-asset store: later-frame completion on the main thread, kinds, failures, release, download
// size.
#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

#include "AsyncTestSupport.h"
#include "platform/AssetDelivery.h"
#include "platform/Log.h"
#include "platform/MainThread.h"

namespace {

using engine::AssetDelivery;
using engine::AssetHandle;
using engine::AssetKind;
using engine::AssetLoadResult;
using testsupport::drainUntil;

constexpr const char* kMosaic = "Assets/Mosaics/0007.png";
// An atlas key has no extension; it stands for the .atlas.json description written in SetUp, which
// in turn names its texture.
constexpr const char* kAtlas = "Assets/Skins/Atlases/Theme3";
constexpr const char* kWords = "Assets/Words/wrd5.bytes";

// The store and the main-thread queue are static and so shared by all tests. Each test therefore
// starts and ends by clearing both, and works on files in its own temporary folder.
class AssetDeliveryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::MainThread::clear();
        AssetDelivery::reset();
        // A header is enough for these pictures, because the tests look at no more than their type
        // and size.
        folder_.write(kMosaic, testsupport::pngHeader(512, 256));
        folder_.write("Assets/Skins/Atlases/Theme3.atlas.json",
                      R"({"texture": "Theme3.png", "sprites": [{"name": "Tile", "rect": [0, 0, 64, 64]}]})");
        folder_.write("Assets/Skins/Atlases/Theme3.png", testsupport::pngHeader(64, 64));
        // The length is given because of the zero byte: without it the string would end after
        // three of the eight characters.
        folder_.write(kWords, std::string("wrd\0pack", 8));
        folder_.write("Assets/Mosaics/0008.png", "not a picture at all, just text");
        AssetDelivery::setRoot(folder_.path().string());
    }
    void TearDown() override {
        // Reads still running in the background have to finish before the store is reset and the
        // folder goes away.
        AssetDelivery::waitForReads();
        AssetDelivery::reset();
        engine::MainThread::clear();
    }

    // Loads and runs frames until the answer is in.
    AssetLoadResult load(const std::string& path) {
        std::optional<AssetLoadResult> result;
        AssetDelivery::loadAsync(path, [&](const AssetLoadResult& r) { result = r; });
        EXPECT_TRUE(drainUntil([&] { return result.has_value(); }));
        // If no answer came in time, the check above has already failed; the default result avoids
        // reading an empty optional.
        return result.value_or(AssetLoadResult{});
    }

    testsupport::TempFolder folder_;
};

TEST_F(AssetDeliveryTest, LoadCompletesOnTheMainThreadInALaterFrame) {
    std::optional<AssetLoadResult> result;
    std::thread::id completionThread;
    const AssetHandle handle = AssetDelivery::loadAsync(kMosaic, [&](const AssetLoadResult& r) {
        completionThread = std::this_thread::get_id();
        result = r;
    });
    // The three stages are checked apart: nothing inside the call, nothing once the read is
    // finished, and the answer only when the main thread drains its queue.
    EXPECT_FALSE(result) << "never inside loadAsync";
    EXPECT_TRUE(handle.valid());
    EXPECT_FALSE(handle.isDone());

    AssetDelivery::waitForReads();
    EXPECT_FALSE(result) << "the read is done, but the answer waits for the main thread's frame";
    engine::MainThread::drain();
    ASSERT_TRUE(result);
    // The test thread is the one that drains, so the completion must have run here and not on the
    // reading thread.
    EXPECT_EQ(completionThread, std::this_thread::get_id());
    ASSERT_TRUE(result->ok());
    EXPECT_EQ(result->handle, handle);
    EXPECT_TRUE(handle.isDone());
    EXPECT_EQ(handle.asset(), result->asset);
}

TEST_F(AssetDeliveryTest, APathBecomesAPictureAnAtlasOrBytesByItsFile) {
    const AssetLoadResult picture = load(kMosaic);
    ASSERT_TRUE(picture.ok());
    EXPECT_EQ(picture.asset->kind, AssetKind::Sprite);
    ASSERT_TRUE(picture.asset->sprite);
    // A single picture is named after its file without the extension, and its rectangle covers the
    // whole image.
    EXPECT_EQ(picture.asset->sprite->name, "0007");
    EXPECT_EQ(picture.asset->sprite->rect, (engine::Rect{0, 0, 512, 256}));

    const AssetLoadResult atlas = load(kAtlas);
    ASSERT_TRUE(atlas.ok());
    EXPECT_EQ(atlas.asset->kind, AssetKind::Atlas);
    ASSERT_TRUE(atlas.asset->atlas);
    ASSERT_TRUE(atlas.asset->atlas->sprite("Tile"));
    // The description gives just "Theme3.png"; the texture path is resolved against the folder the
    // description lies in.
    EXPECT_EQ(atlas.asset->atlas->sprite("Tile")->texture,
              (folder_.path() / "Assets/Skins/Atlases/Theme3.png").string());

    const AssetLoadResult words = load(kWords);
    ASSERT_TRUE(words.ok());
    EXPECT_EQ(words.asset->kind, AssetKind::Bytes);
    // All eight bytes come back, so the zero byte does not cut the data short.
    EXPECT_EQ(words.asset->bytes, std::string("wrd\0pack", 8));
}

TEST_F(AssetDeliveryTest, MissingDamagedAndOutsidePathsFailAndLeaveNoHandle) {
    // The paths cover a missing file, text under a picture's name, a climb out of the root, an
    // absolute path, a climb hidden behind a valid first folder, and an empty path.
    for (const std::string path : {"Assets/Mosaics/9999.png", "Assets/Mosaics/0008.png", "../outside.png",
                                   "/etc/hostname", "Assets/../../outside.png", ""}) {
        SCOPED_TRACE(path);
        engine::LogCapture log;
        const AssetLoadResult r = load(path);
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.error.empty());
        EXPECT_FALSE(r.handle.valid());
        EXPECT_TRUE(log.containsError(path));
    }
    // Failed requests give up their hold by themselves, so callers have nothing to release.
    EXPECT_EQ(AssetDelivery::liveHandles(), 0u);
}

TEST_F(AssetDeliveryTest, APngKeyFindsTheJpegBesideItAndAPngOfThatNameWins) {
    folder_.write("Assets/Mosaics/0009.jpg", testsupport::jpegHeader(512, 512));
    folder_.write("Assets/Landmarks/Landmark03/0305.jpg", "JFIF but not really");
    folder_.write("Assets/Mosaics/0007.jpg", testsupport::jpegHeader(64, 64));

    const AssetLoadResult jpeg = load("Assets/Mosaics/0009.png");
    ASSERT_TRUE(jpeg.ok()) << jpeg.error;
    EXPECT_EQ(jpeg.asset->kind, AssetKind::Sprite);
    EXPECT_EQ(jpeg.asset->sprite->name, "0009");
    EXPECT_EQ(jpeg.asset->sprite->rect.width, 512);
    // The fallback counts for the size as well: the .png key is on the device although only a .jpg
    // exists.
    EXPECT_EQ(AssetDelivery::downloadSize("Assets/Mosaics/0009.png"), 0);

    const AssetLoadResult png = load(kMosaic);
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.asset->sprite->rect.width, 512) << "the PNG, not the 64-pixel JPEG of the same name";

    engine::LogCapture log;
    const AssetLoadResult damaged = load("Assets/Landmarks/Landmark03/0305.png");
    EXPECT_FALSE(damaged.ok());
    // The message speaks of a JPEG although a PNG was asked for, which shows that the file beside
    // it was the one examined.
    EXPECT_NE(damaged.error.find("not a JPEG"), std::string::npos) << damaged.error;
}

TEST_F(AssetDeliveryTest, ReleasingBeforeTheAnswerMeansTheAnswerNeverComes) {
    // A skin change releases the previous skin's request: its late atlas must not land afterwards.
    bool called = false;
    const AssetHandle handle =
        AssetDelivery::loadAsync(kAtlas, [&](const AssetLoadResult&) { called = true; });
    EXPECT_TRUE(AssetDelivery::release(handle));
    AssetDelivery::waitForReads();
    // Drained twice, so that an answer put off by one more frame would also be caught.
    engine::MainThread::drain();
    engine::MainThread::drain();
    EXPECT_FALSE(called);
    EXPECT_FALSE(handle.valid());
    EXPECT_EQ(AssetDelivery::liveHandles(), 0u);
}

TEST_F(AssetDeliveryTest, TwoRequestsShareOneAssetAndEachReleaseDropsOneHold) {
    const AssetLoadResult first = load(kMosaic);
    std::optional<AssetLoadResult> shared;
    AssetDelivery::loadAsync(kMosaic, [&](const AssetLoadResult& r) { shared = r; });
    EXPECT_FALSE(shared) << "an asset already in memory still answers in a later frame";
    // One drain without waiting is enough, because the asset is already in memory and nothing has
    // to be read.
    engine::MainThread::drain();
    ASSERT_TRUE(shared);
    const AssetLoadResult second = *shared;
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_EQ(first.asset, second.asset);
    EXPECT_EQ(AssetDelivery::references(kMosaic), 2);

    // Holds are counted per handle. Dropping the first takes the count from 2 to 1 and ends that
    // handle alone; repeating it must not take away the second request's hold.
    EXPECT_TRUE(AssetDelivery::release(first.handle));
    EXPECT_FALSE(AssetDelivery::release(first.handle)) << "a second release of the same handle does nothing";
    EXPECT_FALSE(first.handle.valid());
    EXPECT_EQ(first.handle.asset(), nullptr);
    EXPECT_TRUE(second.handle.valid());
    EXPECT_EQ(AssetDelivery::references(kMosaic), 1);
    // A handle that came from no request has nothing to give up, so releasing it reports false.
    EXPECT_FALSE(AssetDelivery::release(AssetHandle{}));
}

TEST_F(AssetDeliveryTest, DownloadSizeIsZeroOnTheDeviceAndTheRemoteSizeUntilTheFirstLoad) {
    EXPECT_EQ(AssetDelivery::downloadSize(kMosaic), 0);
    EXPECT_EQ(AssetDelivery::downloadSize(kAtlas), 0);

    // The remote mark outweighs the file already in the folder until a load succeeds, after which
    // the size is 0 again.
    AssetDelivery::markRemote(kMosaic, 48213);
    EXPECT_EQ(AssetDelivery::downloadSize(kMosaic), 48213);
    ASSERT_TRUE(load(kMosaic).ok());
    EXPECT_EQ(AssetDelivery::downloadSize(kMosaic), 0);

    engine::LogCapture log;
    AssetDelivery::markRemote("Assets/Mosaics/0100.png", 900);
    EXPECT_FALSE(load("Assets/Mosaics/0100.png").ok());
    EXPECT_EQ(AssetDelivery::downloadSize("Assets/Mosaics/0100.png"), 900)
        << "a failed download is still owed";

    // Neither on the device nor marked remote: the answer is no value plus a logged error, so that
    // it cannot be taken for 0, which means nothing left to download.
    EXPECT_EQ(AssetDelivery::downloadSize("Assets/Mosaics/9999.png"), std::nullopt);
    EXPECT_TRUE(log.containsError("Assets/Mosaics/9999.png"));
}

}  // namespace
