// The game model's defaults step, game clock and shared queries.
#include "model/GameModel.h"

#include <chrono>
#include <cmath>

#include "platform/Camera.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SystemInfo.h"
#include "platform/WallClock.h"
#include "storage/CustCrypto.h"

namespace {

// The project's own key material; equal to the value shipped in the settings file.
constexpr const char* kBuiltInModelKey =
    "le@I8|UOugV_k%g$Srd;gH};5)b[@48@=1,u%R*La_416>07_Gd%!amFZGiTBM{dKEQzgTmq!=(+bo2{lY86qEXBEBYRdn+";

}  // namespace

std::string GameModel::key() {
    return CustCrypto::keyMaterial("GameModel.key", kBuiltInModelKey, kKeyTextLength);
}

GameModel& GameModel::Instance() {
    static GameModel instance;
    return instance;
}

std::string GameModel::dataPath(const char* name) {
    return engine::DataFolder::pathOf(name);
}

uint64_t GameModel::timeSeed() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

void GameModel::ResetForTests() {
#define VANTORIL_RESET_FIELD(type, name, init) name = init;
    VANTORIL_GAMEMODEL_FIELDS(VANTORIL_RESET_FIELD)
#undef VANTORIL_RESET_FIELD
    // Tests need repeatable draws.
    rnd.seed(20210101u);
    resetContent();
    engine::Resources::setDefaultAtlas(nullptr);
    GMReloadSkin.clear();
    GMWordPackLoaded.clear();
    GMSkinAtlasLoaded.clear();
    GMSkinChestAtlasLoaded.clear();
    GMSkinSoundtrackLoaded.clear();
    GMMosaicSpriteLoaded.clear();
    GMLandmarkSpriteLoaded.clear();
    GMGotCloudUpdate.clear();
}

uint32_t GameModel::timestamp() {
    const double seconds = engine::WallClock::current().utcNow() - static_cast<double>(kClockStartUtc);
    if (!std::isfinite(seconds) || std::fabs(seconds) > 9.0e18) return 0;
    // Truncated toward zero; a clock before 2021 keeps the two's-complement bits of the
    // negative count, so it reads as a second near 2^32.
    return static_cast<uint32_t>(static_cast<int64_t>(seconds));
}

int32_t GameModel::localDayNumber() {
    const int64_t local = engine::WallClock::current().localSeconds();
    return static_cast<int32_t>((local - kClockStartUtc) / 86400);
}

int32_t GameModel::utcDayNumber() {
    const int64_t utc = engine::WallClock::current().utcSeconds();
    return static_cast<int32_t>((utc - kUtcDayStartUtc) / 86400);
}

void GameModel::determineDeviceType() {
    // The platform knows the device: its model name and the screen (the window, or the headless screen).
    deviceModel = engine::SystemInfo::deviceModel();
    screenWidth = engine::Screen::width();
    screenHeight = engine::Screen::height();
    determineDeviceType(deviceModel, screenWidth, screenHeight);
}

void GameModel::determineDeviceType(std::string_view model, int32_t screenW, int32_t screenH) {
    if (model.find("iPhone") != std::string_view::npos) {
        deviceType = 0;
        deviceID = 0;
    } else if (model.find("iPad") != std::string_view::npos) {
        deviceType = 1;
        deviceID = 1;
    } else {
        const int32_t longer = std::max(screenW, screenH);
        const int32_t shorter = std::min(screenW, screenH);
        const int32_t q = shorter <= 0 ? 0 : longer / shorter;
        deviceType = q < 2 ? 1 : 0;
        if (model.find("Mac") != std::string_view::npos)
            deviceID = 2;
        else
            deviceID = q < 2 ? 4 : 3;
    }
    engine::Log::info("DeviceType = " + std::to_string(deviceType) +
                      " DeviceID = " + std::to_string(deviceID));
}

void GameModel::determineGraphicsClass() {
    // What the platform cannot tell counts as enough.
    const int memory = engine::SystemInfo::graphicsMemorySize();
    const int shaders = engine::SystemInfo::graphicsShaderLevel();
    if (memory >= 0 && memory < 1024) poorGPU = 1;
    if (shaders >= 0 && shaders <= 50) poorGPU = 2;
}

int16_t GameModel::gameUnlockLevel() {
    if (!gamePrefs) return 0;
    // The day without ads ends once its last second has passed.
    if (gamePrefs->gke != 0 && gamePrefs->gke < timestamp()) {
        gamePrefs->gke = 0;
        SavePrefs(true, true);
    }
    if (gamePrefs->gke != 0) return 2;
    return gamePrefs->gul ? 1 : 0;
}

bool GameModel::nGamesIn(int32_t numGames) {
    return gameScores && gameScores->local.tgp >= numGames;
}

int32_t GameModel::localGamesPlayed() {
    return gameScores ? gameScores->local.tgp : 0;
}

bool GameModel::obFlagIsSet(int32_t step) {
    if (!gamePrefs) return false;
    const int32_t bit = ((step % 32) + 32) % 32;
    return (static_cast<uint32_t>(gamePrefs->obFlag) >> bit) & 1u;
}

void GameModel::setScreenEdges() {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    const engine::Vec3 corner = camera->screenToWorld({0, 0, 0});
    worldLeft = corner.x;
    worldBottom = corner.y;
}
