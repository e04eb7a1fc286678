// The backend messages of the events loop: referral acknowledgement and mailbox clean-up.
#include <nlohmann/json.hpp>

#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "storage/Prefs.h"

// Both requests here return at once and finish in a callback: success stamps lastAuthenticate,
// while failure hands the backend's reason code to applyLoginLoss. The acknowledgement also holds
// inRefACK true from before the send until either reply arrives, so both of its callbacks must
// clear it.
void GameCore::sendReferralAck(const std::string& inviterId) {
    GameModel::inRefACK = true;
    engine::Services::backend().sendSimpleMessage(
        // The login payload hands inbox messages over by their "text".
        {inviterId}, nlohmann::json{{"text", "RACK"}}.dump(),
        [](const std::string&) {
            GameModel::inRefACK = false;
            GameModel::lastAuthenticate = GameModel::timestamp();
            if (GameModel::gamePrefs) {
                // Each successful reply puts one star in front, so "abc" becomes "*abc"; without
                // loaded prefs nothing is marked or saved.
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
