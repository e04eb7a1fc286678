// Google sign-in, identity attach and switch, the backend picture and the account's deletion.

#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "storage/Prefs.h"
#include "storage/Scores.h"

void GameCore::SignInWithGoogle(bool autoAttach) {
    if (!GameModel::hasNetworkConnection()) {
        GCAccountFailure.raise("No network connection");
        return;
    }
    authProfile = kProfileGoogle;
    autoAttachProfile = autoAttach;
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
            autoAttachProfile = false;
            GCAccountFailure.raise(message);
            return;
        }
        GameModel::googleUID = r.email;
        GameModel::googleAT = r.idToken;
        auto& backend = engine::Services::backend();
        if (!autoAttachProfile || GameModel::myProfileID.empty()) {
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
        // From here the run's later logins leave the score acknowledgement and the cloud player record
        // alone, unless the identity turns out to be another profile's.
        attachingAccount = true;
        backend.attachGoogleOpenIdIdentity(
            r.email, r.idToken,
            [email = r.email](const std::string&) {
                autoAttachProfile = false;
                GameModel::lastAuthenticate = GameModel::timestamp();
                if (GameModel::gamePrefs) {
                    GameModel::gamePrefs->googleUID = email;
                    GameModel::SavePrefs(true, true);
                }
                GCSignedInWithAccount.raise();
            },
            [email = r.email](const engine::BackendError& e) {
                autoAttachProfile = false;
                // The identity belongs to another profile: the player chooses whether to switch.
                if (e.reasonCode == kIdentityInUse) {
                    attachingAccount = false;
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
    switchingAccount = true;
    GameModel::authenticating = true;
    GameModel::authenticated = false;
    backend.authenticateGoogleOpenId(
        GameModel::googleUID, GameModel::googleAT, false,
        // The merge of this login takes the cloud player record and announces the switch.
        [](const std::string& reply) { AuthenticateSuccess(reply); },
        [](const engine::BackendError& e) {
            switchingAccount = false;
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
