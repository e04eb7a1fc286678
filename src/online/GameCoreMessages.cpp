// The player record's upload and the backend messages of the events loop: referral acknowledgement
// and mailbox clean-up.
#include <exception>
#include <nlohmann/json.hpp>

#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "storage/Prefs.h"

void GameCore::savePrefsToBackend() {
    if (GameModel::inCloudPrefsUpdate || !GameModel::authenticated || !GameModel::hasNetworkConnection())
        return;
    if (!GameModel::gamePrefs) return;
    std::string json;
    try {
        json = recordjson::toJsonText(*GameModel::gamePrefs);
    } catch (const std::exception& e) {
        engine::Log::error(std::string("Error encoding Prefs to JSON ") + e.what());
        return;
    }
    GameModel::inCloudPrefsUpdate = true;
    engine::Services::backend().updateEntitySingleton(
        "settings", json, "{\"other\":0}", -1,
        [](const std::string&) { GameModel::inCloudPrefsUpdate = false; },
        [](const engine::BackendError& err) {
            GameModel::inCloudPrefsUpdate = false;
            engine::Log::error("Failed | " + std::to_string(err.status) + "  " +
                               std::to_string(err.reasonCode) + "  " + err.error);
        });
}

void GameCore::sendReferralAck(const std::string& inviterId) {
    GameModel::inRefACK = true;
    engine::Services::backend().sendSimpleMessage(
        // The login payload hands inbox messages over by their "text".
        {inviterId}, nlohmann::json{{"text", "RACK"}}.dump(),
        [](const std::string&) {
            GameModel::inRefACK = false;
            GameModel::lastAuthenticate = GameModel::timestamp();
            if (GameModel::gamePrefs) {
                GameModel::gamePrefs->rby = "*" + GameModel::gamePrefs->rby;
                GameModel::SavePrefs(true, true);
            }
        },
        [](const engine::BackendError& err) {
            GameModel::inRefACK = false;
            GameCore::applyLoginLoss(err.reasonCode);
        });
}

void GameCore::deleteMessageID(const std::string& messageId) {
    engine::Services::backend().deleteMessages(
        "inbox", {messageId},
        [](const std::string&) { GameModel::lastAuthenticate = GameModel::timestamp(); },
        [](const engine::BackendError& err) { GameCore::applyLoginLoss(err.reasonCode); });
}
