// The whole game as the bot plays it in the benchmarks: shipped settings, content and scenes, headless
// services and a backend that never answers, so the game runs on its local records.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "model/GameModel.h"
#include "platform/AssetDelivery.h"
#include "platform/Resources.h"
#include "platform/SceneLoader.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/headless/HeadlessServices.h"
#include "startup/GameComponents.h"

namespace bench {

inline void useShippedGameOffline() {
    GameModel::ResetForTests();
    engine::Settings::reset();
    engine::Settings::loadShipped();
    engine::Services::installHeadless();
    engine::Services::headless<engine::HeadlessBackend>().setAutoReply(
        [](const engine::HeadlessBackend::Call&) {
            return std::optional<engine::HeadlessBackend::Reply>(engine::BackendError{503, 0, "offline"});
        });
    engine::Resources::setRoot(std::string(VANTORIL_BUILD_ASSETS) + "/Resources");
    engine::AssetDelivery::setRoot(std::filesystem::path(VANTORIL_BUILD_ASSETS).parent_path().string());
    engine::SceneLoader::resetSearchDirs();
    registerGameComponents();
}

}  // namespace bench
