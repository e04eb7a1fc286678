// The local-data key, the backend client object, the login and reconnect with their gates, the
// reactions to failure reason codes and the offline bypass.
#include "online/GameCore.h"

#include <deque>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>

#include "model/GameModel.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "storage/CustCrypto.h"
#include "storage/Prefs.h"

namespace {

using Json = nlohmann::json;

// The project's own key material; equal to the value shipped in the settings file.
constexpr const char* kBuiltInCoreKey =
    "Z5YOQ1UZ9h4:U:qRA#vd]]M7_[GxpRduP%pKN&Yq5X0b~=!CoyEgLdX~VbIiG<m_vT|2.z96,?QYN]j]bB1%inf~yyL";

// The game's store page; equal to the value shipped in the settings file.
constexpr const char* kStorePage = "https://play.google.com/store/apps/details?id=com.kestrelvale.vantoril";

// Reason codes of the backend that the login acts on.
constexpr int32_t kLostProfile = 40206;
constexpr int32_t kLoginAgain = 40207;
constexpr int32_t kLoginAgainToo = 40208;
constexpr int32_t kUpdateRequired = 40322;
// Answered with ReconnectBackend, whose own time gate may hold the request back.
constexpr int32_t kReconnectAgain = 40356;

// Game-clock seconds of the logins that failure replies forced since the last reconnect was sent; once
// the limit is reached within the window, no further one until a reconnect goes out.
std::deque<uint32_t> forcedLogins;
// Once set, it stays set however much time passes; only resetForcedLogins clears it, when a
// reconnect is sent or a login succeeds.
bool forcedLoginsBlocked = false;

// With a clock at 1000 and an earlier mark of 1010, the result is 4294967286, which is beyond each
// limit it is compared with.
uint32_t secondsSince(uint32_t then) {
    // Unsigned on purpose: a clock set back makes the difference huge, and the gate opens.
    return GameModel::timestamp() - then;
}

void resetForcedLogins() {
    forcedLogins.clear();
    forcedLoginsBlocked = false;
}

// A login asked for by a failure reply, unless the backend has already refused that often: a service
// answering the same code for ever would otherwise be asked again every few milliseconds.
void forcedLoginAfterFailure() {
    // Tested before the window is trimmed, so old entries running out do not lift the block.
    if (forcedLoginsBlocked) return;
    const uint32_t now = GameModel::timestamp();
    // Times are added in call order, so the oldest is at the front. After forced logins at 100,
    // 110 and 120, a failure at 130 finds three entries and sets the block; had the next failure
    // come at 165 instead, the entry of 100 would be dropped and a fourth login allowed.
    while (!forcedLogins.empty() && now - forcedLogins.front() >= GameCore::kForcedLoginWindow)
        forcedLogins.pop_front();
    if (static_cast<int32_t>(forcedLogins.size()) >= GameCore::kForcedLoginLimit) {
        forcedLoginsBlocked = true;
        engine::Log::error("Login refused again and again; no further login until the next reconnect");
        return;
    }
    // Noted before the login starts, so that a failure reported from inside the call would already
    // find it counted.
    forcedLogins.push_back(now);
    GameCore::AuthenticateBackend(true);
}

// Gives nothing for text that did not parse, for JSON that is not an object, and for a code that
// is absent or not an integer, such as one sent as a string.
std::optional<int64_t> reasonCodeOf(const Json& failure) {
    if (!failure.is_object()) return std::nullopt;
    const auto code = failure.find("reason_code");
    if (code == failure.end() || !code->is_number_integer()) return std::nullopt;
    return code->get<int64_t>();
}

// The scheme must stand at the very start and in lower case, and spaces or control characters rule
// the text out. The unsigned type matters: bytes from 0x80 up would be negative as signed
// characters and fail the first comparison.
bool isWebAddress(const std::string& text) {
    if (text.rfind("https://", 0) != 0 && text.rfind("http://", 0) != 0) return false;
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

// With no score record loaded, the balances in memory stay as they are.
void restoreDeviceBalances() {
    if (!GameModel::gameScores) return;
    GameModel::myGold = GameModel::gameScores->local.gps;
    GameModel::myMTokens = GameModel::gameScores->local.mts;
}

}  // namespace

std::string GameCore::key() {
    return CustCrypto::keyMaterial("GameCore.key", kBuiltInCoreKey, kKeyTextLength);
}

std::string GameCore::ek() {
    const std::string model = GameModel::key();
    const std::string crypto = CustCrypto::storedText();
    const std::string core = key();
    struct Piece {
        const std::string* from;
        size_t at, length;
    };
    // The lengths add up to 16. Order, offsets and lengths together define the key, so changing
    // one of them makes data written under the present key unreadable. The full pieces need at
    // least 22 characters from the model text, 46 from the crypto text and 68 from the core text;
    // substr throws when an offset lies past the end.
    const Piece pieces[] = {{&model, 17, 2},  {&crypto, 22, 1}, {&model, 20, 2},
                            {&crypto, 40, 2}, {&crypto, 42, 2}, {&crypto, 44, 2},
                            {&core, 63, 2},   {&crypto, 37, 1}, {&core, 66, 2}};
    std::string k;
    k.reserve(CustCrypto::kKeyBytes);
    for (const Piece& p : pieces) k += p.from->substr(p.at, p.length);
    return k;
}

std::string GameCore::storePageURL() {
    return engine::Settings::getString("storePageURL", kStorePage);
}

// Both ends belong to the range: 40303 and 40306 fire, 40307 does not. True means the code
// matched, not that a reconnect went out, since ReconnectBackend applies its own gate.
bool GameCore::applyLoginLoss(int32_t reasonCode) {
    if (reasonCode < 40303 || reasonCode > 40306) return false;
    GameModel::authenticated = false;
    ReconnectBackend();
    return true;
}

void GameCore::InitBackendWrapper() {
    engine::Engine* eng = engine::Engine::current();
    if (eng) {
        // Looks before it creates, so repeated calls do not add second objects. With no engine
        // running, only the stored profile id is taken.
        engine::GameObject* core = eng->findQuiet("GameCore");
        if (!core) {
            core = eng->activeScene().createRoot("GameCore");
            eng->dontDestroyOnLoad(core);
        }
        if (!core->findQuiet("Backend")) core->createChild("Backend");
    }
    GameModel::myProfileID = engine::Services::backend().storedProfileId();
}

void GameCore::checkSocialStartup() {
    if (GameModel::inDemoMode) return;
    auto& social = engine::Services::social();
    if (social.initialized()) {
        social.activateApp();
        return;
    }
    // On the first call activation waits for the SDK's initialization callback; later calls take
    // the direct path above.
    social.initialize([] { engine::Services::social().activateApp(); }, [](bool) {});
}

void GameCore::setAuthProfile() {
    if (const Prefs* p = GameModel::gamePrefs.get()) {
        // Only non-empty saved ids are copied, so an id already held in memory is not wiped by an
        // empty one in the record.
        if (!p->appleUID.empty()) GameModel::appleUID = p->appleUID;
        if (!p->googleUID.empty()) GameModel::googleUID = p->googleUID;
    }
    // Google is chosen only when both the user id and googleAT are present. A saved id alone is
    // not enough, and the login then goes out as anonymous.
    authProfile =
        !GameModel::googleUID.empty() && !GameModel::googleAT.empty() ? kProfileGoogle : kProfileAnonymous;
    engine::Log::info("Auth Profile set to " + std::to_string(authProfile));
}

// The stored profile id is still taken, so the game knows its player while offline. Clearing the
// authenticating flag keeps the game from appearing to wait for a reply.
void GameCore::noBackEnd() {
    GameModel::myProfileID = engine::Services::backend().storedProfileId();
    GameModel::authenticating = false;
    GameModel::authenticated = false;
    restoreDeviceBalances();
    GameModel::setAdParams();
    resizeArrayPrefs();
    engine::Log::info("No network. Bypassing auth for Profile " + GameModel::myProfileID);
}

void GameCore::AuthenticateBackend(bool forceLogin) {
    // Comes before the time gate and applies to forced logins too, so being offline leads to the
    // bypass even right after a successful login.
    if (!GameModel::hasNetworkConnection()) {
        noBackEnd();
        return;
    }
    // With the last success at 1000, a login at 1090 is skipped and one at 1091 goes out.
    if (!forceLogin && secondsSince(GameModel::lastAuthenticate) <= kLoginSkipSeconds) return;
    GameModel::authenticating = true;
    checkSocialStartup();
    // Must run before the branches below, which choose the backend call by authProfile.
    setAuthProfile();
    auto& backend = engine::Services::backend();
    const auto success = [](const std::string& reply) { AuthenticateSuccess(reply); };
    const auto failure = [](const engine::BackendError& e) {
        AuthenticateFailed(e.status, e.reasonCode, e.error);
    };
    if (authProfile == kProfileGoogle) {
        backend.authenticateGoogleOpenId(GameModel::googleUID, GameModel::googleAT, false, success, failure);
    } else if (authProfile == kProfileApple) {
        backend.authenticateApple(GameModel::appleUID, GameModel::appleIDT, false, success, failure);
    } else {
        backend.authenticateAnonymous(success, failure);
    }
}

void GameCore::ReconnectBackend() {
    if (!GameModel::hasNetworkConnection()) {
        noBackEnd();
        return;
    }
    // Adding 1 makes the limit itself part of the skipped time: after a success at 1000, a
    // reconnect at 2140 is skipped and one at 2141 is sent.
    if (secondsSince(GameModel::lastAuthenticate) < kReconnectSkipSeconds + 1) return;
    engine::Log::info("Reconnecting to the backend with the stored identity");
    // Done only past the gate, so a reconnect that was held back does not lift the block on forced
    // logins.
    resetForcedLogins();
    GameModel::authenticating = true;
    // A reconnect marks the player signed out until its reply arrives, whereas AuthenticateBackend
    // leaves this flag alone while it waits.
    GameModel::authenticated = false;
    checkSocialStartup();
    setAuthProfile();
    engine::Services::backend().reconnect(
        [](const std::string& reply) { AuthenticateSuccess(reply); },
        [](const engine::BackendError& e) { ReconnectFailed(e.status, e.reasonCode, e.error); });
}

void GameCore::AuthenticateSuccess(const std::string& responseData) {
    engine::Log::info("Authenticate successful... Profile = " + std::to_string(authProfile));
    GameModel::authenticating = false;
    GameModel::authenticated = true;
    // Written only on success, so failed attempts do not push back the next login or reconnect.
    GameModel::lastAuthenticate = GameModel::timestamp();
    resetForcedLogins();
    auto& backend = engine::Services::backend();
    GameModel::myProfileID = backend.storedProfileId();
    GameModel::myAnonID = backend.storedAnonymousId();
    if (const Prefs* p = GameModel::gamePrefs.get(); p && (!p->appleUID.empty() || !p->googleUID.empty()))
        GCSignedInWithAccount.raise();
    DigestAuthData(responseData);
    GameModel::setAdParams();
    GameModel::preloadOfflineMosaics();
    setComeBackNotification();
}

void GameCore::AuthenticateFailed(int32_t statusCode, int32_t reasonCode, const std::string& statusMessage) {
    // Cleared before the failure is processed, because that step may start a new login which sets
    // the flag again; clearing it afterwards would hide the new attempt.
    GameModel::authenticating = false;
    engine::Log::info("Authenticate failed, statusCode: " + std::to_string(statusCode) +
                      " reasonCode: " + std::to_string(reasonCode) + " statusMessage: " + statusMessage);
    // The result is ignored: an unknown code ends the attempt here, while ReconnectFailed answers
    // it with a forced login.
    processAuthFailure(statusMessage);
    setComeBackNotification();
    GameModel::setAdParams();
    switchingAccount = false;
}

void GameCore::ReconnectFailed(int32_t statusCode, int32_t reasonCode, const std::string& statusMessage) {
    GameModel::authenticating = false;
    engine::Log::info("Reconnect failed, statusCode: " + std::to_string(statusCode) +
                      " reasonCode: " + std::to_string(reasonCode) + " statusMessage: " + statusMessage);
    if (!processAuthFailure(statusMessage)) forcedLoginAfterFailure();
}

bool GameCore::processAuthFailure(const std::string& response) {
    engine::Log::info("Auth Failure " + response);
    // Parsing runs with exceptions off, so plain error text yields a discarded value; reasonCodeOf
    // finds no code in it, 0 is used, and the default case reports it as unhandled.
    const Json failure = Json::parse(response, nullptr, false);
    bool handled = true;
    switch (reasonCodeOf(failure).value_or(0)) {
        case kLostProfile:
            GameModel::authIssue = true;
            break;
        case kLoginAgain:
        case kLoginAgainToo:
            // Counts as handled even when the limit holds the login back, so ReconnectFailed does
            // not ask a second time.
            forcedLoginAfterFailure();
            break;
        case kUpdateRequired: {
            engine::Log::info("UPDATE REQUIRED");
            const auto id = failure.find("upgradeAppId");
            // Without a text address updateURL keeps its earlier value, but the update is still
            // marked as required below.
            if (id != failure.end() && id->is_string()) {
                // Only a web address is ever opened; anything else sends the player to our store page.
                const std::string address = id->get<std::string>();
                GameModel::updateURL = isWebAddress(address) ? address : storePageURL();
                engine::Log::info("UPDATE URL = " + GameModel::updateURL);
            }
            GameModel::updateRequired = true;
            break;
        }
        case kReconnectAgain:
            ReconnectBackend();
            break;
        default:
            handled = false;
            break;
    }
    // Left at what the failed login found, the balances would be written over the saved gold by the
    // next award.
    restoreDeviceBalances();
    return handled;
}

// Resets this class's own static state and the forced-login record. The GameModel fields that the
// login writes, such as authenticated and lastAuthenticate, are left alone, so a test that depends
// on them must set them itself.
void GameCore::ResetForTests() {
    GCSignedInWithAccount.clear();
    GCAskToMergeProfiles.clear();
    GCAccountFailure.clear();
    GCStoredScoresSucess.clear();
    GCStoredScoresFail.clear();
    GCGotFriendsList.clear();
    GCGotFindFriendsList.clear();
    GCFriendRequestSent.clear();
    GCGotFriendRequestList.clear();
    GCGotLeaderboardList.clear();
    GCGotCloudUpdate.clear();
    GCConsumeVCResult.clear();
    GCUnlockPurchased.clear();
    GCConsumablePurchased.clear();
    GCConsumeIAPResult.clear();
    GCPurchaseFailed.clear();
    GCChangeNameResult.clear();
    GCShowMessage.clear();
    GCUpdateSkin.clear();
    GCChangeNameResult.clear();
    GCGotLeaderboardList.clear();
    GCGotFriendRequestList.clear();
    GCGotFindFriendsList.clear();
    GCGotFriendsList.clear();
    GCConsumablePurchased.clear();
    GCUnlockPurchased.clear();
    GCConsumeIAPResult.clear();
    GCPurchaseFailed.clear();
    authProfile = kProfileAnonymous;
    attachingAccount = false;
    autoAttachProfile = false;
    switchingAccount = false;
    gsiConfig.reset();
    gsiWebClientId.clear();
    resetForcedLogins();
}
