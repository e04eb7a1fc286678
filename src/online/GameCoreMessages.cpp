// The backend messages of the events loop: referral acknowledgement and mailbox clean-up.

#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "storage/Prefs.h"

namespace {

std::string jsonQuoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out += c;
    }
    return out + "\"";
}

}  // namespace

void GameCore::sendReferralAck(const std::string& inviterId) {
    GameModel::inRefACK = true;
    engine::Services::backend().sendSimpleMessage(
        {inviterId}, "{\"msg\":" + jsonQuoted("RACK") + "}",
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
