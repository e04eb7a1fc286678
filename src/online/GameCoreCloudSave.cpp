// Cloud save of the two records and the offline-first currency bookkeeping of spends.
#include <cstdio>
#include <exception>

#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "storage/Prefs.h"
#include "storage/RecordJson.h"

namespace {

// The width is a minimum, not a limit: digits(7, 3) gives "007" but digits(1234, 3) gives "1234".
std::string digits(int32_t value, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", width, value);
    return buf;
}

void logFailure(const engine::BackendError& err) {
    engine::Log::info("Failed | " + std::to_string(err.status) + "  " + std::to_string(err.reasonCode) +
                      "  " + err.error);
}

// A spend made while a score upload is in flight waits in the player record as `code` for the
// events loop's replay; the score copies are not touched until then.
void cacheSpend(const std::string& code, const std::string& condition, bool gold) {
    // The queue outlives a login merge: takeCloudRecord carries vcS over into the record it
    // installs.
    if (GameModel::gamePrefs) GameModel::gamePrefs->vcS.push_back(code);
    engine::Log::info(std::string(gold ? "Currency consumed during Cloud Update... "
                                       : "Mosaic Token consumed during Cloud Update... ") +
                      condition);
    GameModel::reportFailure(gold ? "fail_consumecur" : "fail_consumemtok", condition);
    GameModel::SavePrefs(true, true);
}

// Books a spend in the pending score copy and saves the score file.
void bookSpend(bool gold, int32_t amount) {
    // The spend goes to a counter of its own, gpc for gold or mtc for tokens, which DigestAuthData
    // subtracts from the cloud balance. When booking is refused nothing changed, so there is
    // nothing to save.
    if (!GameModel::bookCurrencyMove(gold, gold ? &Scores::gpc : &Scores::mtc, amount)) {
        engine::Log::error("Currency consumed before the score record was loaded; not booked");
        return;
    }
    GameModel::SaveScores();
}

}  // namespace

// Sends the player record alone. Only one such upload runs at a time; a call during it returns
// without queueing, and prefsChanged keeps its value.
void GameCore::savePrefsToBackend() {
    if (GameModel::inDemoMode || GameModel::inCloudPrefsUpdate || !GameModel::authenticated ||
        !GameModel::hasNetworkConnection())
        return;
    if (!GameModel::gamePrefs) return;
    // From here on each way out must lower this flag, or later calls would return at the guard
    // above.
    GameModel::inCloudPrefsUpdate = true;
    std::string json;
    try {
        json = recordjson::toJsonText(*GameModel::gamePrefs);
    } catch (const std::exception& e) {
        engine::Log::error(std::string("Error encoding Prefs to JSON ") + e.what());
        GameModel::inCloudPrefsUpdate = false;
        return;
    }
    engine::Services::backend().updateEntitySingleton(
        "settings", json, "", -1,
        [](const std::string&) {
            if (GameModel::hasNetworkConnection()) GameModel::lastAuthenticate = GameModel::timestamp();
            // Lowered only on the backend's confirmation, so a failed upload leaves the mark as it
            // was.
            GameModel::prefsChanged = false;
            GameModel::inCloudPrefsUpdate = false;
            setComeBackNotification();
        },
        [](const engine::BackendError& err) {
            logFailure(err);
            GameModel::inCloudPrefsUpdate = false;
            applyLoginLoss(err.reasonCode);
            setComeBackNotification();
        });
}

void GameCore::saveCloudGameScoresToBackend(Scores theScores) {
    if (GameModel::inDemoMode) return;
    // Ends a failed upload. With inCloudUpdate down, spends are booked in the score copy again
    // instead of being queued.
    const auto abandon = [] {
        GameModel::inCloudUpdate = false;
        GameModel::uploadedDiff.reset();
    };
    if (!GameModel::gamePrefs) {
        engine::Log::error("Error encoding Prefs to JSON no player record is loaded");
        abandon();
        return;
    }
    std::string prefsJson, scoresJson;
    // Both records are tried even if the first fails, so the log names each one that cannot be
    // encoded.
    bool encoded = true;
    try {
        prefsJson = recordjson::toJsonText(*GameModel::gamePrefs);
    } catch (const std::exception& e) {
        engine::Log::error(std::string("Error encoding Prefs to JSON ") + e.what());
        encoded = false;
    }
    try {
        scoresJson = recordjson::toJsonText(theScores);
    } catch (const std::exception& e) {
        engine::Log::error(std::string("Error encoding Scores to JSON ") + e.what());
        encoded = false;
    }
    if (!encoded) {
        abandon();
        return;
    }
    // Both parts are already JSON text and are joined as they are; parsing them again is not
    // needed.
    const std::string body = "{\"prefs\":" + prefsJson + ",\"scores\":" + scoresJson + "}";
    engine::Services::backend().runCloudScript(
        "UpdateUser", body,
        [](const std::string& reply) {
            if (GameModel::hasNetworkConnection()) GameModel::lastAuthenticate = GameModel::timestamp();
            // Runs before the event, so listeners see the state after the reply has been digested.
            GameModel::DigestUpdateScoreResponse(reply);
            GCStoredScoresSucess.raise(reply);
            setComeBackNotification();
        },
        [abandon](const engine::BackendError& err) {
            logFailure(err);
            // Comes before the login check and the event, so neither finds the failed upload still
            // marked as running.
            abandon();
            applyLoginLoss(err.reasonCode);
            GCStoredScoresFail.raise(err.error);
            setComeBackNotification();
        });
}

void GameCore::consumeVirtualCurrencyImmediate(int32_t amount, int32_t pType, int32_t pItemID) {
    // The shown balance drops at once, without waiting for the backend. The amount is widened
    // before negation because the lowest 32-bit value has no positive counterpart.
    GameModel::myGold = addClamped(GameModel::myGold, -static_cast<int64_t>(amount));
    if (GameModel::inCloudUpdate) {
        // Type 2, item 15 and amount 300 become "GP00201500300". The fields keep their positions
        // only while type and item stay below 1000 and the amount below 100000.
        cacheSpend("GP" + digits(pType, 3) + digits(pItemID, 3) + digits(amount, 5),
                   "ADU-" + std::to_string(pType) + "-" + std::to_string(pItemID), true);
    } else {
        bookSpend(true, amount);
    }
    // Booked or cached, the spend happened.
    GameModel::analyticsConsumeVC(amount, pType, pItemID);
}

// Spends exactly one token. Its code has the same layout as a gold spend with the type and amount
// fixed, so item 15 gives "MT00101500001".
void GameCore::consumeMosaicTokenImmediate(int32_t pItemID) {
    GameModel::myMTokens = addClamped(GameModel::myMTokens, -1);
    if (GameModel::inCloudUpdate) {
        cacheSpend("MT001" + digits(pItemID, 3) + "00001", "ADU-001-" + std::to_string(pItemID), false);
    } else {
        bookSpend(false, 1);
    }
    GameModel::analyticsConsumeMT(pItemID);
}

// Unlike the immediate spends, this changes neither myGold nor the score copies; the backend's
// reply goes to the listeners of GCConsumeVCResult, and an empty text tells them that the request
// failed.
void GameCore::consumeVirtualCurrency(int32_t amount) {
    engine::Services::backend().runCloudScript(
        "ConsumeVC", "{\"withdraw\":" + std::to_string(amount) + "}",
        [](const std::string& reply) {
            if (GameModel::hasNetworkConnection()) GameModel::lastAuthenticate = GameModel::timestamp();
            GCConsumeVCResult.raise(reply);
        },
        [](const engine::BackendError& err) {
            logFailure(err);
            applyLoginLoss(err.reasonCode);
            GCConsumeVCResult.raise("");
        });
}
