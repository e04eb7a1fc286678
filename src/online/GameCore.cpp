// The local-data key, the backend client object and reconnect, immediate currency spends and the score
// upload.
#include "online/GameCore.h"

#include <cstdio>

#include "model/GameModel.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "storage/CustCrypto.h"
#include "storage/Prefs.h"

namespace {

// The project's own key material; equal to the value shipped in the settings file.
constexpr const char* kBuiltInCoreKey =
    "Z5YOQ1UZ9h4:U:qRA#vd]]M7_[GxpRduP%pKN&Yq5X0b~=!CoyEgLdX~VbIiG<m_vT|2.z96,?QYN]j]bB1%inf~yyL";
std::string digits(int32_t value, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", width, value);
    return buf;
}

// The analytics and log text of a spend that had to be cached.
std::string cachedSpendText(int32_t pType, int32_t pItemID) {
    return "ADU-" + std::to_string(pType) + "-" + std::to_string(pItemID);
}

enum class Currency { Gold, MosaicTokens };

void consumeImmediate(Currency currency, int32_t amount, int32_t pType, int32_t pItemID) {
    const bool gold = currency == Currency::Gold;
    (gold ? GameModel::myGold : GameModel::myMTokens) -= amount;
    if (!GameModel::inCloudUpdate) {
        if (!GameModel::bookCurrencyMove(gold, gold ? &Scores::gpc : &Scores::mtc, amount)) {
            engine::Log::error("Currency consumed before the score record was loaded; not booked");
            return;
        }
        GameModel::SaveScores();
        return;
    }
    // An upload is in flight: the spend waits in the player record and is replayed after it.
    // Token spends are always of type 1; the amount is kept so a replay takes the right count.
    const std::string code = gold ? "GP" + digits(pType, 3) + digits(pItemID, 3) + digits(amount, 5)
                                  : "MT" + digits(1, 3) + digits(pItemID, 3) + digits(amount, 5);
    if (GameModel::gamePrefs) GameModel::gamePrefs->vcS.push_back(code);
    const std::string adu = cachedSpendText(pType, pItemID);
    engine::Log::info("Currency consumed during Cloud Update... " + adu);
    GameModel::reportFailure(gold ? "fail_consumecur" : "fail_consumemtok", adu);
    GameModel::SavePrefs(true, true);
}

}  // namespace

std::string GameCore::key() {
    return CustCrypto::keyMaterial("GameCore.key", kBuiltInCoreKey, kKeyTextLength);
}

std::string GameCore::ek() {
    const std::string model = GameModel::key();
    const std::string crypto = CustCrypto::storedText();
    const std::string core = key();
    std::string k;
    k.reserve(CustCrypto::kKeyBytes);
    k += model.substr(17, 5);
    k += crypto.substr(40, 6);
    k += core.substr(63, 5);
    return k;
}

void GameCore::consumeVirtualCurrencyImmediate(int32_t amount, int32_t pType, int32_t pItemID) {
    consumeImmediate(Currency::Gold, amount, pType, pItemID);
    // Booked or cached, the spend happened.
    GameModel::analyticsConsumeVC(amount, pType, pItemID);
}

void GameCore::consumeMosaicTokenImmediate(int32_t amount, int32_t pType, int32_t pItemID) {
    consumeImmediate(Currency::MosaicTokens, amount, pType, pItemID);
    GameModel::analyticsConsumeMT(pItemID);
}

void GameCore::saveCloudGameScoresToBackend(Scores theScores) {
    std::string prefsJson, scoresJson;
    if (!GameModel::gamePrefs) {
        engine::Log::error("Error encoding Prefs to JSON no player record is loaded");
        GameModel::inCloudUpdate = false;
        GameModel::uploadedDiff.reset();
        return;
    }
    try {
        prefsJson = recordjson::toJsonText(*GameModel::gamePrefs);
    } catch (const std::exception& e) {
        engine::Log::error(std::string("Error encoding Prefs to JSON ") + e.what());
        GameModel::inCloudUpdate = false;
        GameModel::uploadedDiff.reset();
        return;
    }
    try {
        scoresJson = recordjson::toJsonText(theScores);
    } catch (const std::exception& e) {
        engine::Log::error(std::string("Error encoding Scores to JSON ") + e.what());
        GameModel::inCloudUpdate = false;
        GameModel::uploadedDiff.reset();
        return;
    }
    const std::string body = "{\"prefs\":" + prefsJson + ",\"scores\":" + scoresJson + "}";
    engine::Services::backend().runCloudScript(
        "UpdateUser", body,
        [](const std::string& reply) {
            if (GameModel::hasNetworkConnection()) GameModel::lastAuthenticate = GameModel::timestamp();
            GameModel::DigestUpdateScoreResponse(reply);
            GCStoredScoresSucess.raise(reply);
        },
        [](const engine::BackendError& err) {
            engine::Log::info("Failed | " + std::to_string(err.status) + "  " +
                              std::to_string(err.reasonCode) + "  " + err.error);
            GameModel::inCloudUpdate = false;
            GameModel::uploadedDiff.reset();
            applyLoginLoss(err.reasonCode);
            GCStoredScoresFail.raise(err.error);
        });
}

bool GameCore::applyLoginLoss(int32_t reasonCode) {
    if (reasonCode < 40303 || reasonCode > 40306) return false;
    GameModel::authenticated = false;
    ReconnectBackend();
    return true;
}

void GameCore::InitBackendWrapper() {
    engine::Engine* eng = engine::Engine::current();
    if (eng) {
        engine::GameObject* core = eng->findQuiet("GameCore");
        if (!core) {
            core = eng->activeScene().createRoot("GameCore");
            eng->dontDestroyOnLoad(core);
        }
        if (!core->findQuiet("Backend")) core->createChild("Backend");
    }
    GameModel::myProfileID = engine::Services::backend().storedProfileId();
}

void GameCore::noBackEnd() {
    GameModel::myProfileID = engine::Services::backend().storedProfileId();
    GameModel::authenticating = false;
    GameModel::authenticated = false;
    if (GameModel::gameScores) {
        GameModel::myGold = GameModel::gameScores->local.gps;
        GameModel::myMTokens = GameModel::gameScores->local.mts;
    }
    GameModel::setAdParams();
    if (GameModel::gamePrefs && GameModel::gamePrefs->repairAfterLoad(GameModel::itemInvInit))
        GameModel::prefsChanged = true;
    engine::Log::info("No network. Bypassing auth for Profile " + GameModel::myProfileID);
}

void GameCore::ReconnectBackend() {
    if (!GameModel::hasNetworkConnection()) {
        noBackEnd();
        return;
    }
    const uint32_t now = GameModel::timestamp();
    if (GameModel::lastAuthenticate != 0 && now >= GameModel::lastAuthenticate &&
        now - GameModel::lastAuthenticate <= kReconnectSkipSeconds)
        return;
    GameModel::authenticating = true;
    GameModel::authenticated = false;
    auto& backend = engine::Services::backend();
    // The stored identity decides the sign-in profile of this login.
    const std::string type = backend.storedAuthenticationType();
    authProfile = type == "Google" || type == "GoogleOpenId" ? kProfileGoogle
                  : type == "Apple"                          ? kProfileApple
                                                             : kProfileAnonymous;
    backend.reconnect(
        [](const std::string& reply) { AuthenticateSuccess(reply); },
        [](const engine::BackendError& e) { ReconnectFailed(e.status, e.reasonCode, e.error); });
}

void GameCore::ReconnectFailed(int32_t status, int32_t reasonCode, const std::string& error) {
    GameModel::authenticating = false;
    engine::Log::info("Reconnect failed, statusCode: " + std::to_string(status) +
                      " reasonCode: " + std::to_string(reasonCode) + " statusMessage: " + error);
    if (!processAuthFailure(reasonCode, error)) AuthenticateBackend(true);
}

void GameCore::AuthenticateBackend(bool forceLogin) {
    if (!GameModel::hasNetworkConnection()) {
        noBackEnd();
        return;
    }
    const uint32_t now = GameModel::timestamp();
    if (!forceLogin && GameModel::lastAuthenticate != 0 && now >= GameModel::lastAuthenticate &&
        now - GameModel::lastAuthenticate <= kLoginSkipSeconds)
        return;
    GameModel::authenticating = true;
    auto& backend = engine::Services::backend();
    const auto success = [](const std::string& reply) { AuthenticateSuccess(reply); };
    const auto failure = [](const engine::BackendError& e) {
        AuthenticateFailed(e.status, e.reasonCode, e.error);
    };
    if (!GameModel::googleUID.empty() && !GameModel::googleAT.empty()) {
        authProfile = kProfileGoogle;
        backend.authenticateGoogleOpenId(GameModel::googleUID, GameModel::googleAT, false, success, failure);
        return;
    }
    authProfile = kProfileAnonymous;
    backend.authenticateAnonymous(success, failure);
}

void GameCore::ResetForTests() {
    GCStoredScoresSucess.clear();
    GCStoredScoresFail.clear();
    GCSignedInWithAccount.clear();
    GCAccountFailure.clear();
    GCGotCloudUpdate.clear();
    GCShowMessage.clear();
    GCAskToMergeProfiles.clear();
    GCUpdateSkin.clear();
    GCConsumablePurchased.clear();
    GCUnlockPurchased.clear();
    GCConsumeIAPResult.clear();
    GCPurchaseFailed.clear();
    authProfile = kProfileAnonymous;
    attachingIdentity = false;
    switchingProfile = false;
}
