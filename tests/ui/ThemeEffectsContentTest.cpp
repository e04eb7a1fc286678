// The shipped scenes carry the theme effects the skins place, with the parts the skin code drives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/SceneLoader.h"
#include "startup/GameComponents.h"

namespace {

// Reads both scenes from their shipped data and looks among their templates for each effect, then
// for the named parts anywhere beneath it. Component types are registered before the first scene
// is read. A missing effect ends the test, while missing parts are reported one by one.
TEST(ThemeEffectsContent, BothScenesHoldEveryThemeEffectWithItsParts) {
    registerGameComponents();
    const struct {
        const char* name;
        // An empty list means that only the effect itself has to exist.
        std::vector<std::string> parts;
    } effects[] = {
        {"PFX/Theme0", {}},
        {"PFX/Theme905", {"Theme905-2", "Theme905-3"}},
        {"PFX/Theme11", {"Theme11-1", "Theme11-2", "Theme11-3", "Theme11-4", "Theme11-5"}},
        {"PFX/Theme12", {"Theme12-1", "Theme12-2", "Theme12-3", "Theme12-4", "Theme12-5"}},
    };
    for (const char* sceneName : {"Startup", "Setup_Main"}) {
        SCOPED_TRACE(sceneName);
        std::string error;
        auto scene = engine::SceneLoader::read(sceneName, error);
        ASSERT_TRUE(scene) << error;
        for (const auto& e : effects) {
            SCOPED_TRACE(e.name);
            const engine::GameObject* effect = nullptr;
            // The pointer found here belongs to scene and is valid only within this pass of the
            // outer loop.
            for (const auto& [name, tree] : scene->templates)
                if (name == e.name) effect = tree.get();
            ASSERT_NE(effect, nullptr);
            for (const auto& part : e.parts) EXPECT_NE(effect->findRecursive(part), nullptr) << part;
        }
    }
}

}  // namespace
