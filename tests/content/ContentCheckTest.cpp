// The content check over the built content: clean as built, and naming what is taken away.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "content/ContentCheck.h"
#include "content/GameTextDB.h"
#include "model/GameModel.h"
#include "platform/Log.h"
#include "platform/SceneLoader.h"
#include "startup/GameComponents.h"

namespace {

bool names(const std::vector<std::string>& lines, const std::string& fragment) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

TEST(ContentCheckTest, BuiltContentResolvesEveryName) {
    engine::LogCapture quiet;
    GameModel::ResetForTests();
    registerGameComponents();
    const auto missing = contentcheck::run(contentcheck::defaultRoots());
    std::string all;
    for (const auto& l : missing) all += l + "\n";
    EXPECT_TRUE(missing.empty()) << all;
}

TEST(ContentCheckTest, RemovedTextCodeAndMissingPackAreNamed) {
    engine::LogCapture quiet;
    GameModel::ResetForTests();
    const auto roots = contentcheck::defaultRoots();
    contentcheck::run(roots);
    ASSERT_TRUE(GameModel::theGameTextDB);
    GameTextDB texts = *GameModel::theGameTextDB;
    const auto codes = contentcheck::usedTextCodes(roots.sources + "/textcodes.txt");
    ASSERT_FALSE(codes.empty());
    texts.locText.erase(codes.front());

    std::vector<std::string> missing;
    contentcheck::checkTextCodes(&texts, codes, missing);
    EXPECT_EQ(missing, std::vector<std::string>{"text code: " + codes.front()});

    missing.clear();
    contentcheck::checkTextCodes(nullptr, codes, missing);
    EXPECT_TRUE(names(missing, "gtxtex"));

    missing.clear();
    contentcheck::checkWordPacks("/nonexistent", missing);
    EXPECT_TRUE(names(missing, "Assets/Words/wrd39.bytes"));
}

TEST(ContentCheckTest, ArtTheDatabasesNeedIsNamedWhenTheDeliveredArtIsGone) {
    engine::LogCapture quiet;
    GameModel::ResetForTests();
    registerGameComponents();
    auto roots = contentcheck::defaultRoots();
    contentcheck::run(roots);  // loads the databases
    roots.delivered = ::testing::TempDir() + "/no-delivered-art";
    std::vector<std::string> missing;
    contentcheck::checkArt(roots, missing);
    EXPECT_TRUE(names(missing, "Assets/Skins/Atlases/Theme905"));
    EXPECT_TRUE(names(missing, "Assets/Landmarks/Landmark15/"));
    EXPECT_TRUE(names(missing, "Assets/Mosaics/0750.png"));
}

// A scene naming a sprite nobody builds fails the check, one line per name; what the scenes may name
// passes: a skin sprite bare, a sprite of a built-in atlas by its atlas.
TEST(ContentCheckTest, SceneNamingAnUnknownSpriteFails) {
    engine::LogCapture quiet;
    GameModel::ResetForTests();
    registerGameComponents();
    const std::filesystem::path dir = ::testing::TempDir() + "/content-check-scenes";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "Odd.json") << R"({"objects": [
      {"name": "Button", "components": [{"type": "Image", "sprite": "Item0Nor"}],
       "children": [{"name": "Badge", "components": [{"type": "Image", "sprite": "QuantCircle"}]},
                    {"name": "Lock", "components": [{"type": "Image", "sprite": "Atlases/FixedAtlas/ButMPathLock"}]},
                    {"name": "Gone", "components": [{"type": "Image", "sprite": "ItemXNor"}]},
                    {"name": "NotFixed", "components": [{"type": "Image", "sprite": "Atlases/FixedAtlas/GoldCoin"}]},
                    {"name": "Again", "components": [{"type": "Image", "sprite": "ItemXNor"}]}]}],
     "templates": {"Tile": {"name": "Tile", "components": [{"type": "SpriteRenderer", "sprite": "NoTile"}]}}})";
    engine::SceneLoader::setSearchDirs({dir.string()});
    std::vector<std::string> missing;
    contentcheck::checkSceneArt(contentcheck::defaultRoots(), missing);
    engine::SceneLoader::resetSearchDirs();
    std::string all;
    for (const auto& l : missing) all += l + "\n";
    EXPECT_EQ(missing.size(), 3u) << all;
    EXPECT_TRUE(names(missing, "scene Odd: sprite ItemXNor (Gone) is in no skin's main atlas")) << all;
    EXPECT_TRUE(names(missing, "sprite Atlases/FixedAtlas/GoldCoin (NotFixed)")) << all;
    EXPECT_TRUE(names(missing, "sprite NoTile (Tile)")) << all;
}

}  // namespace
