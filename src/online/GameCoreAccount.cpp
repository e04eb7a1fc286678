// Login outcome and the login payload's records, Google sign-in, identity switch, the backend
// picture and the account's deletion.
#include <cstdio>
#include <exception>
#include <nlohmann/json.hpp>

#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "storage/Prefs.h"
#include "storage/RecordJson.h"
#include "storage/Scores.h"

namespace {

using Json = nlohmann::json;

// Reason codes of the backend that the login outcome acts on.
constexpr int32_t kLostProfile = 40206;
constexpr int32_t kUpdateRequired = 40322;
// The app's own player-record version: a newer cloud record needs a newer app.
constexpr int32_t kRecordVersion = GameModel::kPrefsVersion;

std::string digits(long long value, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, value);
    return buf;
}

int64_t intOr(const Json& obj, const char* key, int64_t fallback) {
    if (!obj.is_object()) return fallback;
    const auto it = obj.find(key);
    return it != obj.end() && it->is_number_integer() ? it->get<int64_t>() : fallback;
}

const Json* objectAt(const Json& obj, std::initializer_list<const char*> path) {
    const Json* at = &obj;
    for (const char* key : path) {
        if (!at->is_object()) return nullptr;
        const auto it = at->find(key);
        if (it == at->end()) return nullptr;
        at = &*it;
    }
    return at;
}

bool hasNote(const Prefs& p, const std::string& note) {
    for (const auto& n : p.gNotes)
        if (n == note) return true;
    return false;
}

// Adds the held record of a merged account into the one taken from the cloud.
void addHeldRecord(Prefs& into, const Prefs& held) {
    into.obFlag |= held.obFlag;
    into.gul = into.gul || held.gul;
    for (size_t i = 0; i < into.nItems.size() && i < held.nItems.size(); ++i)
        into.nItems[i] = static_cast<int16_t>(into.nItems[i] + held.nItems[i]);
    for (size_t i = 0; i < into.uItems.size() && i < held.uItems.size(); ++i)
        into.uItems[i] += held.uItems[i];
    for (size_t i = 0; i < into.cItems.size() && i < held.cItems.size(); ++i)
        into.cItems[i] += held.cItems[i];
}

void takeCloudRecord(const Json& cloud) {
    std::string why;
    // Read strictly: a record with a damaged field would otherwise replace the device's with defaults.
    auto record = recordjson::fromJsonText<Prefs>(cloud.dump(), why, nullptr, true);
    if (!record) {
        // A cloud record that does not read leaves the device's record in place.
        engine::Log::error("Cloud player record unreadable " + why);
        return;
    }
    record->repairAfterLoad(GameModel::itemInvInit);
    if (GameModel::mergingAccounts && GameModel::mergePrefs) {
        addHeldRecord(*record, *GameModel::mergePrefs);
        GameModel::mergePrefs.reset();
    }
    GameModel::gamePrefs = std::make_shared<Prefs>(std::move(*record));
    GameModel::prefsChanged = true;
}

void appendTournamentNotes(const Json& data, Prefs& p) {
    const Json* list = objectAt(data, {"rewards", "rewardDetails", "tournaments"});
    if (!list || !list->is_array()) return;
    for (const Json& t : *list) {
        if (!t.is_object()) continue;
        const auto board = t.find("leaderboardId");
        if (board == t.end() || !board->is_string()) continue;
        const Json* gold = objectAt(t, {"rewards", "currency"});
        const std::string note = "02" + digits(intOr(t, "score", 0), 8) + digits(intOr(t, "tRank", 0), 2) +
                                 digits(gold ? intOr(*gold, "GP", 0) : 0, 5) + board->get<std::string>();
        if (!hasNote(p, note)) p.gNotes.push_back(note);
    }
}

}  // namespace

std::string GameCore::storePageURL() {
    return engine::Settings::getString("storePageURL", "");
}

bool GameCore::processAuthFailure(int32_t reasonCode, const std::string& reply) {
    if (reasonCode == kLostProfile) GameModel::authIssue = true;
    if (reasonCode == kUpdateRequired) {
        engine::Log::info("UPDATE REQUIRED");
        try {
            const Json j = Json::parse(reply);
            const Json* id = objectAt(j, {"upgradeAppId"});
            if (id && id->is_string()) GameModel::updateURL = id->get<std::string>();
        } catch (const std::exception&) {
            // A reply that is not JSON carries no address; the update is still required.
        }
        GameModel::updateRequired = true;
    }
    // Whatever the reason, the balances come back from the device's score record: left at 0 they
    // would be written over the saved gold by the next award.
    if (GameModel::gameScores) {
        GameModel::myGold = GameModel::gameScores->local.gps;
        GameModel::myMTokens = GameModel::gameScores->local.mts;
    }
    return reasonCode == kLostProfile || reasonCode == kUpdateRequired;
}

void GameCore::DigestAuthData(const std::string& reply) {
    Json j;
    try {
        j = Json::parse(reply);
    } catch (const std::exception& e) {
        engine::Log::error(std::string("Login reply unreadable ") + e.what());
        return;
    }
    const Json* data = objectAt(j, {"data"});
    if (!data || !data->is_object()) return;
    const Json* cloud = objectAt(*data, {"prefs"});
    if (cloud && cloud->is_object()) {
        const auto gul = cloud->find("gul");
        if (gul != cloud->end() && gul->is_boolean() && gul->get<bool>()) GameModel::gulCheck = true;
        if (intOr(*cloud, "prV", 0) > kRecordVersion) {
            // A record written by a newer app is not read; that app is needed first.
            GameModel::updateRequired = true;
            GameModel::updateURL = storePageURL();
        } else {
            const int64_t cloudTime = intOr(*cloud, "timestamp", 0);
            const int64_t localTime = GameModel::gamePrefs ? GameModel::gamePrefs->timestamp : 0;
            if (!GameModel::gamePrefs || cloudTime > localTime || GameModel::newAccount ||
                GameModel::mergingAccounts || switchingProfile)
                takeCloudRecord(*cloud);
        }
    }
    switchingProfile = false;
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return;
    appendTournamentNotes(*data, *p);
    const Json* mess = objectAt(*data, {"mess"});
    if (mess && mess->is_array()) {
        for (const Json& m : *mess) {
            const Json* id = objectAt(m, {"msgId"});
            const Json* text = objectAt(m, {"message", "content", "text"});
            const Json* from = objectAt(m, {"message", "from", "id"});
            if (!id || !text || !from || !id->is_string() || !text->is_string() || !from->is_string())
                continue;
            if (text->get<std::string>() != "RACK") continue;
            const std::string note = "01" + from->get<std::string>() + "^" + id->get<std::string>();
            if (!hasNote(*p, note)) p->gNotes.push_back(note);
        }
    }
    p->repairAfterLoad(GameModel::itemInvInit);
}

void GameCore::AuthenticateSuccess(const std::string& reply) {
    GameModel::authenticating = false;
    GameModel::authenticated = true;
    GameModel::lastAuthenticate = GameModel::timestamp();
    GameModel::myProfileID = engine::Services::backend().storedProfileId();
    DigestAuthData(reply);
    GameModel::setAdParams();
    GameModel::preloadOfflineMosaics();
    if (authProfile == kProfileGoogle || authProfile == kProfileApple) GCSignedInWithAccount.raise();
}

void GameCore::AuthenticateFailed(int32_t status, int32_t reasonCode, const std::string& error) {
    GameModel::authenticating = false;
    engine::Log::error("Failed | " + std::to_string(status) + "  " + std::to_string(reasonCode) + "  " +
                       error);
    processAuthFailure(reasonCode, error);
    GameModel::setAdParams();
}

void GameCore::SignInWithGoogle(bool autoAttach) {
    if (!GameModel::hasNetworkConnection()) {
        GCAccountFailure.raise("No network connection");
        return;
    }
    authProfile = kProfileGoogle;
    attachingIdentity = autoAttach;
    // Changes still waiting go up first, so that a switch to another profile loses nothing.
    if (!GameModel::myProfileID.empty()) GameModel::updateCloudGameScores(false);
    auto& google = engine::Services::googleSignIn();
    if (!google.configured())
        google.configure({engine::Settings::getString("googleWebClientId", ""), true, true, false});
    google.signIn([](const engine::GoogleSignInResult& r) {
        if (r.outcome != engine::GoogleSignInResult::Outcome::Success) {
            std::string message = r.outcome == engine::GoogleSignInResult::Outcome::Cancelled
                                      ? "Sign-in cancelled"
                                      : "Sign-in failed";
            if (!r.errors.empty()) message += ": " + r.errors.front().message;
            attachingIdentity = false;
            GCAccountFailure.raise(message);
            return;
        }
        GameModel::googleUID = r.email;
        GameModel::googleAT = r.idToken;
        auto& backend = engine::Services::backend();
        if (!attachingIdentity || GameModel::myProfileID.empty()) {
            backend.authenticateGoogleOpenId(
                r.email, r.idToken, true,
                [email = r.email](const std::string& reply) {
                    if (GameModel::gamePrefs) GameModel::gamePrefs->googleUID = email;
                    AuthenticateSuccess(reply);
                },
                [](const engine::BackendError& e) {
                    AuthenticateFailed(e.status, e.reasonCode, e.error);
                    GCAccountFailure.raise(e.error);
                });
            return;
        }
        backend.attachGoogleOpenIdIdentity(
            r.email, r.idToken,
            [email = r.email](const std::string&) {
                attachingIdentity = false;
                GameModel::lastAuthenticate = GameModel::timestamp();
                if (GameModel::gamePrefs) {
                    GameModel::gamePrefs->googleUID = email;
                    GameModel::SavePrefs(true, true);
                }
                GCSignedInWithAccount.raise();
            },
            [email = r.email](const engine::BackendError& e) {
                attachingIdentity = false;
                // The identity belongs to another profile: the player chooses whether to switch.
                if (e.reasonCode == kIdentityInUse) {
                    if (GameModel::gamePrefs) GameModel::gamePrefs->googleUID = email;
                    GCAskToMergeProfiles.raise();
                    return;
                }
                GCAccountFailure.raise(e.error);
            });
    });
}

void GameCore::DoAppleSignIn(bool) {}

void GameCore::setUserAvatar(const std::string& avatar) {
    engine::Services::backend().updateUserPictureUrl(
        avatar, [](const std::string&) { GameModel::lastAuthenticate = GameModel::timestamp(); },
        [](const engine::BackendError& e) {
            engine::Log::error("Failed | " + std::to_string(e.status) + "  " + std::to_string(e.reasonCode) +
                               "  " + e.error);
        });
}

void GameCore::switchCancelled() {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return;
    if (authProfile == kProfileApple)
        p->appleUID.clear();
    else
        p->googleUID.clear();
    GameModel::prefsChanged = true;
    GameModel::SavePrefs(true, true);
}

void GameCore::switchAccepted() {
    auto& backend = engine::Services::backend();
    backend.forgetStoredIdentity();
    switchingProfile = true;
    GameModel::authenticating = true;
    GameModel::authenticated = false;
    backend.authenticateGoogleOpenId(
        GameModel::googleUID, GameModel::googleAT, false,
        [](const std::string& reply) {
            AuthenticateSuccess(reply);
            // A Google login raises the sign-in itself; any other profile still counts as switched.
            if (authProfile != kProfileGoogle && authProfile != kProfileApple) GCSignedInWithAccount.raise();
        },
        [](const engine::BackendError& e) {
            switchingProfile = false;
            AuthenticateFailed(e.status, e.reasonCode, e.error);
            GCAccountFailure.raise(e.error);
        });
}

void GameCore::deleteUserAccount() {
    engine::Services::backend().deleteUser(
        [](const std::string&) {
            const int32_t played = GameModel::localGamesPlayed();
            GameModel::DeleteLocalFiles();
            engine::Services::backend().forgetStoredIdentity();
            GameModel::myProfileID.clear();
            if (GameModel::gameScores) {
                // Changes made while signed out stay with the device.
                const Scores offline = GameModel::gameScores->offline;
                *GameModel::gameScores = GameScores{};
                GameModel::gameScores->offline = offline;
            }
            auto fresh = std::make_shared<Prefs>();
            fresh->wni = GameModel::whatsNewIndex;
            GameModel::gamePrefs = fresh;
            GCUpdateSkin.raise();
            GCGotCloudUpdate.raise("", -99);
            GameModel::lastAuthenticate = 0;
            ReconnectBackend();
            if (GameModel::analyticsReady)
                engine::Services::analytics().logEvent("delete_account",
                                                       {{"plevel", static_cast<long long>(played / 10)}});
        },
        [](const engine::BackendError& e) {
            engine::Log::info("Failed | " + std::to_string(e.status) + "  " + std::to_string(e.reasonCode) +
                              "  " + e.error);
        });
}
