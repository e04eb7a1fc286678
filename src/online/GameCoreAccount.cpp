// Google sign-in, identity attach, switch and merge, the backend picture and the account's deletion.

#include <nlohmann/json.hpp>

#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "storage/Prefs.h"
#include "storage/Scores.h"

namespace {

// When passed to deleteUser, this is all that happens on failure, so a refused deletion leaves the
// local files, records and login as they were.
void logFailure(const engine::BackendError& e) {
    engine::Log::info("Failed | " + std::to_string(e.status) + "  " + std::to_string(e.reasonCode) + "  " +
                      e.error);
}

}  // namespace

// Starts the Google sign-in; OnGSIAuthenticationFinished handles the result and reads autoAttach
// back from autoAttachProfile to choose between a plain login and attaching the identity to the
// current profile.
void GameCore::SignInWithGoogle(bool autoAttach) {
    if (!GameModel::hasNetworkConnection()) {
        GCAccountFailure.raise("No network connection");
        return;
    }
    // Set before the request because the attach, merge and cancel steps read authProfile to decide
    // which identity they work on.
    authProfile = kProfileGoogle;
    autoAttachProfile = autoAttach;
    // Changes still waiting go up first, so that a switch to another profile loses nothing.
    if (!GameModel::newAccount && !GameModel::myProfileID.empty()) GameModel::updateCloudGameScores(false);
    auto& google = engine::Services::googleSignIn();
    // The plugin is configured once. Later sign-ins find gsiConfig filled and reuse it, and a
    // client id that is already set wins over the one in the settings.
    if (!gsiConfig) {
        if (gsiWebClientId.empty())
            gsiWebClientId =
                engine::Settings::getString("googleWebClientId", "vantoril-desktop.apps.vantoril.local");
        gsiConfig = engine::GoogleSignInConfig{gsiWebClientId, true, true, false};
        google.configure(*gsiConfig);
    }
    google.signIn([](const engine::GoogleSignInResult& r) { OnGSIAuthenticationFinished(r); });
}

void GameCore::OnGSIAuthenticationFinished(const engine::GoogleSignInResult& r) {
    using Outcome = engine::GoogleSignInResult::Outcome;
    // A fault and a cancellation both end here with GCAccountFailure raised and no uid or token
    // stored. Only the first error of a fault is reported; a fault without details gets a fixed
    // text.
    if (r.outcome == Outcome::Faulted) {
        if (!r.errors.empty()) {
            const auto& e = r.errors.front();
            engine::Log::info("GSI Exception Error = " + e.statusName + " " + e.message);
            GCAccountFailure.raise(e.statusName + " " + e.message);
        } else {
            engine::Log::info("GSI Fault");
            GCAccountFailure.raise("Google Sign-In Fault");
        }
        return;
    }
    if (r.outcome == Outcome::Cancelled) {
        engine::Log::info("GSI Cancelled");
        GCAccountFailure.raise("Google Sign-In Cancelled");
        return;
    }
    // The e-mail serves as the uid and the token goes with it to the backend. Both stay in
    // GameModel because mergeAccepted sends them again after the player has been asked.
    GameModel::googleUID = r.email;
    GameModel::googleAT = r.idToken;
    const Prefs* p = GameModel::gamePrefs.get();
    // A record that already carries this identity only needs a login. Without a loaded record
    // nothing can match, so autoAttachProfile alone decides.
    if ((p && p->googleUID == r.email) || !autoAttachProfile)
        AuthenticateBackend(true);
    else
        AttachAuthAccount();
}

void GameCore::AttachAuthAccount() {
    // DigestAuthData skips the score acknowledgement check and the cloud player record while this
    // flag is up, and lowers it once a login payload has been merged.
    attachingAccount = true;
    // Cleared so that AttachAccountSuccess takes its plain attach branch even if an earlier merge
    // left the flag up.
    GameModel::mergingAccounts = false;
    const auto success = [](const std::string& reply) { AttachAccountSuccess(reply, nullptr); };
    const auto failure = [](const engine::BackendError& e) {
        AttachAccountFailed(e.status, e.reasonCode, e.error, nullptr);
    };
    auto& backend = engine::Services::backend();
    if (authProfile == kProfileGoogle)
        backend.attachGoogleOpenIdIdentity(GameModel::googleUID, GameModel::googleAT, success, failure);
    else if (authProfile == kProfileApple)
        backend.attachAppleIdentity(GameModel::appleUID, GameModel::appleIDT, success, failure);
}

// Completes both AttachAuthAccount and mergeAccepted; mergingAccounts tells them apart. Either way
// a new login follows, and its payload is merged by DigestAuthData.
void GameCore::AttachAccountSuccess(const std::string&, void*) {
    Prefs* p = GameModel::gamePrefs.get();
    // With the uid in the player record, the next sign-in with the same identity matches and logs
    // in without another attach.
    if (p && authProfile == kProfileGoogle) p->googleUID = GameModel::googleUID;
    if (p && authProfile == kProfileApple) p->appleUID = GameModel::appleUID;
    if (GameModel::mergingAccounts) {
        // The record is folded into the identity's profile by the login merge.
        GameModel::mergePrefs = p ? std::make_shared<Prefs>(*p) : nullptr;
        // DigestAuthData adds the diff to the cloud balances and uploads it when it holds changes,
        // so the device's scores must be in it before the login below.
        if (GameModel::gameScores) GameModel::gameScores->copyLocalToDiff();
        GameModel::SaveScores();
    } else {
        // A plain attach keeps the current profile, so its record, now naming the identity, is
        // saved locally and also sent to the backend.
        GameModel::prefsChanged = true;
        GameModel::SavePrefs(true, true);
        savePrefsToBackend();
    }
    AuthenticateBackend(true);
}

void GameCore::AttachAccountFailed(int32_t, int32_t reasonCode, const std::string& error, void*) {
    // The uid stays in GameModel on this path, unlike the general failure at the end, which clears
    // it.
    if (reasonCode == kIdentityRefused) {
        GCAccountFailure.raise(error);
        return;
    }
    if (reasonCode == kIdentityHeldByAnother) {
        // The next login belongs to the other profile. With the flag still up, DigestAuthData
        // would ignore that profile's player record.
        attachingAccount = false;
        if (GameModel::newAccount) {
            // Nothing of this new profile is worth keeping: log in to the identity's own.
            engine::Services::backend().forgetStoredIdentity();
            AuthenticateBackend(true);
            return;
        }
        GCAskToMergeProfiles.raise();
        return;
    }
    GCAccountFailure.raise(error);
    if (authProfile == kProfileGoogle) GameModel::googleUID.clear();
    if (authProfile == kProfileApple) GameModel::appleUID.clear();
}

// Accepts either plain text or a JSON error: {"message":"Expired"} gives Expired, while "Google
// Sign-In Cancelled" comes back unchanged. Parsing with exceptions off yields a value that is not
// an object for plain text, and a missing, empty or non-text message also falls back to the whole
// input.
std::string GameCore::accountFailureMessage(const std::string& failure) {
    const auto j = nlohmann::json::parse(failure, nullptr, false);
    if (j.is_object()) {
        const auto m = j.find("message");
        if (m != j.end() && m->is_string() && !m->get<std::string>().empty()) return m->get<std::string>();
    }
    return failure;
}

void GameCore::DoAppleSignIn(bool) {}

void GameCore::OnAppleLogin(const engine::AppleSignInResult& result) {
    if (!result.error.empty()) return;
    GameModel::appleUID = result.userId;
    GameModel::appleIDT = result.identityToken;
    const Prefs* p = GameModel::gamePrefs.get();
    // The same choice as after a Google sign-in, made with the Apple id and the shared
    // autoAttachProfile.
    if ((p && p->appleUID == result.userId) || !autoAttachProfile)
        AuthenticateBackend(true);
    else
        AttachAuthAccount();
}

void GameCore::setUserAvatar(const std::string& avatar) {
    engine::Services::backend().updateUserPictureUrl(
        avatar, [](const std::string&) { GameModel::lastAuthenticate = GameModel::timestamp(); },
        [](const engine::BackendError& e) {
            engine::Log::error("Failed | " + std::to_string(e.status) + "  " + std::to_string(e.reasonCode) +
                               "  " + e.error);
        });
}

// Takes the declined identity out of the player record, so a later sign-in with it does not match
// and goes through the attach again. Any profile other than Apple is treated as Google.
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
    engine::Services::backend().forgetStoredIdentity();
    // Must be up before the login: it makes mergeCloudPrefs take the cloud record even when the
    // device's timestamp is newer. DigestAuthData lowers it after the switch is announced.
    switchingAccount = true;
    // The merge of this login takes the cloud player record and announces the switch.
    AuthenticateBackend(true);
}

void GameCore::mergeAccepted() {
    // Makes AttachAccountSuccess hold a copy of the device's record in mergePrefs, which the login
    // merge then adds to the cloud record.
    GameModel::mergingAccounts = true;
    const auto success = [](const std::string& reply) { AttachAccountSuccess(reply, nullptr); };
    const auto failure = [](const engine::BackendError& e) {
        AttachAccountFailed(e.status, e.reasonCode, e.error, nullptr);
    };
    auto& backend = engine::Services::backend();
    if (authProfile == kProfileGoogle)
        backend.mergeGoogleOpenIdIdentity(GameModel::googleUID, GameModel::googleAT, success, failure);
    else if (authProfile == kProfileApple)
        backend.mergeAppleIdentity(GameModel::appleUID, GameModel::appleIDT, success, failure);
}

void GameCore::mergeCancelled() {
    switchCancelled();
}

// All the clearing waits for the backend's confirmation.
void GameCore::deleteUserAccount() {
    engine::Services::backend().deleteUser(
        [](const std::string&) {
            // Read before the files and scores are reset, for the event at the end; 57 games are
            // logged as plevel 5.
            const int32_t played = GameModel::localGamesPlayed();
            GameModel::DeleteLocalFiles();
            engine::Services::backend().forgetStoredIdentity();
            if (GameModel::gameScores) {
                // Changes made while signed out stay with the device.
                const Scores offline = GameModel::gameScores->offline;
                *GameModel::gameScores = GameScores{};
                GameModel::gameScores->offline = offline;
            }
            auto fresh = std::make_shared<Prefs>();
            fresh->wni = GameModel::whatsNewIndex;
            GameModel::gamePrefs = fresh;
            // Signed out at once: nothing may show or spend the deleted profile's balances, and the
            // reconnect below is not held back by the deleted profile's last reply.
            GameModel::authenticated = false;
            GameModel::myProfileID.clear();
            // These are the balances of the fresh local copy. The kept offline changes are added
            // when DigestAuthData merges the next login.
            GameModel::myGold = GameModel::gameScores ? GameModel::gameScores->local.gps : 0;
            GameModel::myMTokens = GameModel::gameScores ? GameModel::gameScores->local.mts : 0;
            GameModel::lastAuthenticate = 0;
            GCUpdateSkin.raise();
            GCGotCloudUpdate.raise("", -99);
            ReconnectBackend();
            if (GameModel::analyticsReady)
                engine::Services::analytics().logEvent("delete_account",
                                                       {{"plevel", static_cast<long long>(played / 10)}});
        },
        logFailure);
}
