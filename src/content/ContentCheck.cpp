// The content check.
#include "content/ContentCheck.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "content/GameTextDB.h"
#include "content/GetLocalText.h"
#include "model/GameModel.h"
#include "platform/AssetDelivery.h"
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

}  // namespace

Roots defaultRoots() {
    const std::filesystem::path built = VANTORIL_BUILD_ASSETS;
    return {(built / "Resources").string(), built.parent_path().string(),
            (std::filesystem::path(VANTORIL_SOURCE_ASSETS) / "Sources").string()};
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

void checkTextCodes(const GameTextDB* texts, const std::vector<std::string>& codes, std::vector<std::string>& missing) {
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
    std::set<std::string> seen;
    for (const auto& dir : engine::SceneLoader::searchDirs()) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            if (entry.path().extension() != ".json") continue;
            const std::string name = entry.path().stem().string();
            if (!seen.insert(name).second) continue;
            std::string error;
            auto scene = engine::SceneLoader::read(name, error);
            if (!scene) {
                missing.push_back("scene " + name + ": " + error);
                continue;
            }
            std::vector<std::string> codes;
            auto collect = [&codes](const engine::GameObject& go) {
                if (auto* label = go.getComponent<GetLocalText>()) codes.push_back(label->code);
            };
            for (const auto& root : scene->roots) visit(*root, collect);
            for (const auto& [tname, tmpl] : scene->templates) visit(*tmpl, collect);
            std::vector<std::string> lines;
            checkTextCodes(texts, codes, lines);
            for (auto& l : lines) missing.push_back("scene " + name + ": " + l);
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
    return missing;
}

}  // namespace contentcheck
