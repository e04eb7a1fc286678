// The content check.
#include "content/ContentCheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "content/ArtCatalog.h"
#include "content/ArtManifest.h"
#include "content/GameTextDB.h"
#include "content/GetLocalText.h"
#include "content/LandmarksDB.h"
#include "content/MosDescDB.h"
#include "content/SkinsDB.h"
#include "model/GameModel.h"
#include "platform/AssetDelivery.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SceneLoader.h"

namespace contentcheck {
namespace {

// The named resources the loaders of the start-up chain open.
const char* const kNamedResources[] = {"skntex", "lmktex", "tdatex", "avttex", "gtxtex", "modtex", "wpinfo"};

void visit(const engine::GameObject& go, const std::function<void(const engine::GameObject&)>& fn) {
    fn(go);
    for (const auto& ch : go.children()) visit(*ch, fn);
}

// Each whole scene the scene loader finds (its part files come with it), loaded; a scene that does not
// load is one line of `missing`.
void forEachScene(std::vector<std::string>& missing,
                  const std::function<void(const std::string&, const engine::SceneData&)>& fn) {
    std::set<std::string> seen;
    for (const auto& dir : engine::SceneLoader::searchDirs()) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            if (entry.path().extension() != ".json") continue;
            const std::string name = entry.path().stem().string();
            // "Setup_Main.Hud" is a part of the scene Setup_Main, checked with it.
            if (name.find('.') != std::string::npos) continue;
            if (!seen.insert(name).second) continue;
            std::string error;
            auto scene = engine::SceneLoader::read(name, error);
            if (!scene) {
                missing.push_back("scene " + name + ": " + error);
                continue;
            }
            fn(name, *scene);
        }
    }
}

// The art manifest, or one line of `missing` saying why it did not load.
std::optional<ArtManifest> loadManifest(const Roots& roots, std::vector<std::string>& missing) {
    std::string error;
    auto manifest = ArtManifest::load(roots.artManifest, &error);
    if (!manifest) missing.push_back("art manifest " + roots.artManifest + ": " + error);
    return manifest;
}

void visitScene(const engine::SceneData& scene, const std::function<void(const engine::GameObject&)>& fn) {
    for (const auto& root : scene.roots) visit(*root, fn);
    for (const auto& [tname, tmpl] : scene.templates) visit(*tmpl, fn);
}

}  // namespace

Roots defaultRoots() {
    const std::filesystem::path built = VANTORIL_BUILD_ASSETS;
    const std::filesystem::path source = VANTORIL_SOURCE_ASSETS;
    return {(built / "Resources").string(), built.parent_path().string(), (source / "Sources").string(),
            (source.parent_path() / "tools" / "art" / "manifest.json").string()};
}

std::vector<std::string> usedTextCodes(const std::string& listFile) {
    std::vector<std::string> codes;
    std::ifstream in(listFile);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string code;
        if (words >> code) codes.push_back(code);
    }
    return codes;
}

void checkTextCodes(const GameTextDB* texts, const std::vector<std::string>& codes,
                    std::vector<std::string>& missing) {
    if (!texts) {
        missing.push_back("text table: gtxtex did not load");
        return;
    }
    for (const auto& code : codes)
        if (!texts->locText.count(code)) missing.push_back("text code: " + code);
}

void checkNamedResources(std::vector<std::string>& missing) {
    for (const char* name : kNamedResources)
        if (!engine::Resources::loadText(name)) missing.push_back(std::string("named resource: ") + name);
}

void checkWordPacks(const std::string& deliveredRoot, std::vector<std::string>& missing) {
    for (int32_t pack : GameModel::wordPackFiles()) {
        const std::string key = "Assets/Words/wrd" + std::to_string(pack) + ".bytes";
        if (!std::filesystem::is_regular_file(std::filesystem::path(deliveredRoot) / key))
            missing.push_back("delivered asset: " + key);
    }
}

void checkScenes(const GameTextDB* texts, std::vector<std::string>& missing) {
    forEachScene(missing, [&](const std::string& name, const engine::SceneData& scene) {
        std::vector<std::string> codes;
        visitScene(scene, [&codes](const engine::GameObject& go) {
            if (auto* label = go.getComponent<GetLocalText>()) codes.push_back(label->code);
        });
        std::vector<std::string> lines;
        checkTextCodes(texts, codes, lines);
        for (auto& l : lines) missing.push_back("scene " + name + ": " + l);
    });
}

void checkSceneArt(const Roots& roots, std::vector<std::string>& missing) {
    const auto manifest = loadManifest(roots, missing);
    if (!manifest) return;
    // What every skin's main atlas holds, by the manifest (checkArt makes sure each built atlas has it).
    std::set<std::string> skinSprites;
    bool firstSkin = true;
    for (const ArtEntry& e : manifest->entries) {
        if (e.kind != ArtKind::Atlas || e.skin < 0 || e.key.rfind("Assets/Skins/Atlases/Theme", 0) != 0)
            continue;
        std::set<std::string> names;
        for (const ArtSprite& sp : e.sprites) names.insert(sp.name);
        if (firstSkin) {
            skinSprites = names;
        } else {
            std::set<std::string> both;
            for (const auto& n : skinSprites)
                if (names.count(n)) both.insert(n);
            skinSprites = both;
        }
        firstSkin = false;
    }
    const ArtCatalog catalog = ArtCatalog::scan(roots.resources, roots.delivered);
    auto builtIn = [&catalog](const std::string& name) {
        if (catalog.sprites.count(name)) return true;
        const size_t slash = name.rfind('/');
        if (slash == std::string::npos) return false;
        const auto atlas = catalog.atlases.find(name.substr(0, slash));
        if (atlas == catalog.atlases.end()) return false;
        const auto& names = atlas->second;
        return std::find(names.begin(), names.end(), name.substr(slash + 1)) != names.end();
    };
    forEachScene(missing, [&](const std::string& scene, const engine::SceneData& data) {
        // One line per name, naming the first object that shows it.
        std::set<std::string> reported;
        auto sprite = [&](const engine::GameObject& go, const std::string& name) {
            if (name.empty()) return;
            const bool bare = name.find('/') == std::string::npos;
            if (bare ? skinSprites.count(name) > 0 : builtIn(name)) return;
            if (!reported.insert(name).second) return;
            missing.push_back("scene " + scene + ": sprite " + name + " (" + go.name() + ") is in " +
                              (bare ? "no skin's main atlas" : "no built-in atlas or picture"));
        };
        visitScene(data, [&](const engine::GameObject& go) {
            if (auto* image = go.getComponent<engine::Image>()) sprite(go, image->sprite);
            if (auto* renderer = go.getComponent<engine::SpriteRenderer>()) sprite(go, renderer->sprite);
        });
    });
}

void checkArt(const Roots& roots, std::vector<std::string>& missing) {
    const auto manifest = loadManifest(roots, missing);
    if (!manifest) return;
    const ArtCatalog catalog = ArtCatalog::scan(roots.resources, roots.delivered);
    for (auto& line : missingArt(manifest->entries, catalog)) missing.push_back("art: " + line);
    for (const auto& line : catalog.problems) missing.push_back("art: " + line);

    auto need = [&missing](bool present, const std::string& what) {
        if (!present) missing.push_back("art: missing " + what);
    };
    if (const auto& skins = GameModel::theSkinsDB) {
        for (const auto& [id, skin] : skins->skins) {
            const std::string n = std::to_string(id);
            need(catalog.atlases.count("Assets/Skins/Atlases/Theme" + n) > 0,
                 "atlas Assets/Skins/Atlases/Theme" + n);
            need(catalog.atlases.count("Assets/Skins/Atlases/ChestTheme" + n) > 0,
                 "atlas Assets/Skins/Atlases/ChestTheme" + n);
            need(catalog.sounds.count("Assets/Skins/Soundtracks/Theme" + n) > 0,
                 "sound Assets/Skins/Soundtracks/Theme" + n);
            need(catalog.sprites.count("ProgressFills/ProgressFill" + n) > 0,
                 "sprite ProgressFills/ProgressFill" + n);
        }
    }
    if (const auto& landmarks = GameModel::theLandmarksDB) {
        for (const auto& [id, lm] : landmarks->landmarks) {
            // States: 0 undiscovered, 1..N stages, N + 1 built, N + 2..N + 4 the production levels.
            const int32_t states = static_cast<int32_t>(lm.stgLevels.size()) + 4;
            for (int32_t state = 0; state <= states; ++state) {
                const std::string path = GameModel::landmarkPicturePath(id * 100 + state);
                need(catalog.pictures.count(path) > 0, "picture " + path);
            }
        }
    }
    if (const auto& pictures = GameModel::theMosDescDB) {
        for (const auto& [key, desc] : pictures->mosdesc) {
            const std::string path = "Assets/Mosaics/" + key + ".png";
            need(catalog.pictures.count(path) > 0, "picture " + path);
        }
    }
}

std::vector<std::string> run(const Roots& roots) {
    engine::Resources::setRoot(roots.resources);
    engine::AssetDelivery::setRoot(roots.delivered);

    std::vector<std::string> missing;
    checkNamedResources(missing);
    checkWordPacks(roots.delivered, missing);
    GameModel::loadGameTextDB();
    const GameTextDB* texts = GameModel::theGameTextDB.get();
    checkTextCodes(texts, usedTextCodes(roots.sources + "/textcodes.txt"), missing);
    checkScenes(texts, missing);
    checkSceneArt(roots, missing);
    GameModel::loadSkinsDB();
    GameModel::loadLandmarksDB();
    GameModel::loadMosDescDB();
    checkArt(roots, missing);
    return missing;
}

}  // namespace contentcheck
