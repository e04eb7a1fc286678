// The built art: every name of the manifest is in the build tree, and removed or damaged art is reported.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../platform/AsyncTestSupport.h"
#include "content/ArtCatalog.h"
#include "platform/AssetDelivery.h"
#include "platform/MainThread.h"
#include "platform/Resources.h"

namespace {
namespace fs = std::filesystem;

// Checks art on disk against the manifest in two ways. The BuiltArtTest cases read the finished
// build: a scan must hold the whole manifest without problems, and the engine's stores must load
// sample names from it. ArtCatalogTest has the art tool make a five-entry subset once per suite,
// copies it into a folder of its own for each test, then removes or damages files there and
// compares missingArt's report with the entries of subset(). The engine stores are global, so the
// test that points them at the build resets them afterwards.
const ArtManifest& manifest() {
    // Loaded on first use and kept. A load failure is recorded in the test that asked first, and
    // since ADD_FAILURE does not return, an empty manifest is handed back.
    static const ArtManifest m = [] {
        std::string error;
        auto loaded = ArtManifest::load(VANTORIL_ART_MANIFEST, &error);
        if (!loaded) ADD_FAILURE() << error;
        return loaded.value_or(ArtManifest{});
    }();
    return m;
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(BuiltArtTest, TheBuildHoldsEveryNameOfTheManifestAndNothingDamaged) {
    const fs::path build = VANTORIL_BUILD_ROOT;
    const ArtCatalog catalog = ArtCatalog::scan((build / "Assets" / "Resources").string(), build.string());
    const auto missing = missingArt(manifest().entries, catalog);
    // The streamed text is evaluated on failure alone, so front() is not called on an empty list.
    EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first: " << missing.front();
    EXPECT_TRUE(catalog.problems.empty()) << catalog.problems.front();
    // A floor of 1131 + 75 = 1206 pictures that does not depend on the manifest: many entries
    // dropped from both manifest and build would still show here.
    EXPECT_GE(catalog.pictures.size(), 1131u + 15 * 5);
}

TEST(BuiltArtTest, TheEngineStoresFindTheBuiltArtByTheGamesNames) {
    const fs::path build = VANTORIL_BUILD_ROOT;
    engine::Resources::clear();
    engine::Resources::setRoot((build / "Assets" / "Resources").string());
    const auto star = engine::Resources::sprite("Atlases/FixedAtlas", "Star1");
    ASSERT_TRUE(star);
    EXPECT_EQ(star->rect.width, 64);
    const auto placeholder = engine::Resources::loadSprite("Sprites/0000");
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->rect.width, 512);
    EXPECT_TRUE(engine::Resources::loadSprite("PuzzlePieces/06"));
    engine::Resources::clear();
    engine::Resources::setRoot("");

    engine::MainThread::clear();
    engine::AssetDelivery::reset();
    engine::AssetDelivery::setRoot(build.string());
    for (const char* key : {"Assets/Mosaics/0007.png", "Assets/Landmarks/Landmark03/0305.png",
                            "Assets/Landmarks/Undiscovered/0300.png", "Assets/Skins/Atlases/Theme905",
                            "Assets/Skins/Atlases/ChestTheme0", "Assets/Skins/Soundtracks/Theme12"}) {
        // Declared per key, so an earlier answer cannot pass for this one while drainUntil waits
        // for the callback.
        std::optional<engine::AssetLoadResult> result;
        engine::AssetDelivery::loadAsync(key, [&](const engine::AssetLoadResult& r) { result = r; });
        ASSERT_TRUE(testsupport::drainUntil([&] { return result.has_value(); })) << key;
        EXPECT_TRUE(result->ok()) << key << ": " << result->error;
        // EXPECT_TRUE does not stop the test, so success is asked again before the asset is
        // touched. Chest and theme atlases are probed with different sprite names.
        if (result->ok() && result->asset->kind == engine::AssetKind::Atlas) {
            const bool chest = std::string(key).find("Chest") != std::string::npos;
            EXPECT_TRUE(result->asset->atlas->sprite(chest ? "ChestJump1" : "GoldCoin")) << key;
        }
    }
    engine::AssetDelivery::waitForReads();
    engine::AssetDelivery::reset();
    engine::AssetDelivery::setRoot("");
    engine::MainThread::clear();
}

// A small build of its own, made by the art tool, that a test may break.
class ArtCatalogTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Tests run side by side in processes of their own; each makes its own subset.
        made_ = fs::temp_directory_path() / ("vantoril-art-catalog-subset-" + std::to_string(::getpid()));
        // Process ids are reused, so a folder of the same name may remain from an earlier run.
        fs::remove_all(made_);
        // Paths are quoted to survive spaces in the shell. The --only keys must match the list in
        // subset(): a key left out here would be reported missing in tests that expect it to be
        // there.
        const std::string cmd =
            std::string("\"") + VANTORIL_ART_TOOL + "\" --manifest \"" + VANTORIL_ART_MANIFEST +
            "\" --out \"" + made_.string() +
            "\" --only Atlases/FixedAtlas --only SFX/Click --only Sprites/0000 " +
            "--only Assets/Mosaics/0007.png --only Assets/Skins/Soundtracks/Theme3 > /dev/null 2>&1";
        // The tool's output is discarded, so the failure message gives the command to run by hand.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(made_, ec);
    }

    void SetUp() override {
        // Overwriting lets a test call this again in the same folder to restore files it damaged.
        // Files a test added would stay.
        fs::copy(made_, dir_.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }

    fs::path resources() const { return dir_.path() / "Assets" / "Resources"; }
    ArtCatalog scan() const { return ArtCatalog::scan(resources().string(), dir_.path().string()); }
    // The manifest entries this small build holds.
    static std::vector<ArtEntry> subset() {
        std::vector<ArtEntry> out;
        // Comparing with the full manifest instead would report everything the small build leaves
        // out.
        for (const char* key : {"Atlases/FixedAtlas", "SFX/Click", "Sprites/0000", "Assets/Mosaics/0007.png",
                                "Assets/Skins/Soundtracks/Theme3"})
            out.push_back(*manifest().find(key));
        return out;
    }

    static fs::path made_;
    testsupport::TempFolder dir_;
};

fs::path ArtCatalogTest::made_;

TEST_F(ArtCatalogTest, ListsAtlasesWithTheirSpritesPicturesByTheirKeyAndSounds) {
    const ArtCatalog c = scan();
    EXPECT_TRUE(missingArt(subset(), c).empty());
    EXPECT_TRUE(c.problems.empty());
    ASSERT_EQ(c.atlases.count("Atlases/FixedAtlas"), 1u);
    EXPECT_EQ(c.atlases.at("Atlases/FixedAtlas").size(),
              manifest().find("Atlases/FixedAtlas")->sprites.size());
    EXPECT_EQ(c.sprites, (std::set<std::string>{"Sprites/0000"}))
        << "an atlas texture is not a sprite of its own";
    // Keyed by the manifest's .png name, although the file on disk is 0007.jpg.
    EXPECT_EQ(c.pictures, (std::set<std::string>{"Assets/Mosaics/0007.png"}));
    EXPECT_EQ(c.sounds, (std::set<std::string>{"SFX/Click", "Assets/Skins/Soundtracks/Theme3"}));
}

TEST_F(ArtCatalogTest, ARemovedSpritePictureOrSoundIsReportedMissing) {
    // Star1 taken out of the fixed atlas description.
    const fs::path atlas = resources() / "Atlases" / "FixedAtlas.atlas.json";
    auto doc = nlohmann::json::parse(readAll(atlas));
    auto& sprites = doc["sprites"];
    sprites.erase(
        std::remove_if(sprites.begin(), sprites.end(), [](const auto& s) { return s["name"] == "Star1"; }),
        sprites.end());
    // The temporary stream closes at the end of this statement, so the new description is written
    // out before the scan reads it.
    std::ofstream(atlas, std::ios::trunc) << doc.dump();
    fs::remove(resources() / "SFX" / "Click.wav");
    fs::remove(dir_.path() / "Assets" / "Mosaics" / "0007.jpg");

    const auto missing = missingArt(subset(), scan());
    // Three removals give three lines and no more: the atlas itself still counts as present
    // without Star1.
    EXPECT_EQ(missing.size(), 3u);
    EXPECT_TRUE(contains(missing, "missing sprite Star1 in atlas Atlases/FixedAtlas"));
    EXPECT_TRUE(contains(missing, "missing sound SFX/Click"));
    EXPECT_TRUE(contains(missing, "missing picture Assets/Mosaics/0007.png"));
}

TEST_F(ArtCatalogTest, DamagedFilesAreProblemsAndDoNotCountAsThere) {
    struct Case {
        const char* what;
        fs::path file;
        std::string bytes;
        std::string missing;
    };
    // Called at once, so the description is read while still intact, as is the WAV below; the loop
    // later overwrites both. The third rect value, 99999, takes the sprite beyond its texture.
    const auto jsonWithBigRect = [&] {
        auto doc = nlohmann::json::parse(readAll(resources() / "Atlases" / "FixedAtlas.atlas.json"));
        doc["sprites"][0]["rect"] = {0, 0, 99999, 10};
        return doc.dump();
    }();
    const std::string wav = readAll(resources() / "SFX" / "Click.wav");
    const std::vector<Case> cases = {
        {"atlas texture that is not a PNG", resources() / "Atlases" / "FixedAtlas.png", "not a picture",
         "missing atlas Atlases/FixedAtlas"},
        {"sprite outside its texture", resources() / "Atlases" / "FixedAtlas.atlas.json", jsonWithBigRect,
         "missing atlas Atlases/FixedAtlas"},
        {"sound cut short", resources() / "SFX" / "Click.wav", wav.substr(0, wav.size() / 2),
         "missing sound SFX/Click"},
        {"sound that is not WAV", resources() / "SFX" / "Click.wav", "OggS", "missing sound SFX/Click"},
        {"picture that is not a JPEG", dir_.path() / "Assets" / "Mosaics" / "0007.jpg", "JFIF",
         "missing picture Assets/Mosaics/0007.png"},
    };
    for (const auto& c : cases) {
        SetUp();  // a fresh copy for each case
        std::ofstream(c.file, std::ios::binary | std::ios::trunc) << c.bytes;
        const ArtCatalog catalog = scan();
        // One bad file must give one problem and one missing entry. A single bad sprite costs the
        // whole atlas, so the report names the atlas rather than the sprite.
        EXPECT_EQ(catalog.problems.size(), 1u) << c.what;
        EXPECT_EQ(missingArt(subset(), catalog), std::vector<std::string>{c.missing}) << c.what;
    }
}

}  // namespace
