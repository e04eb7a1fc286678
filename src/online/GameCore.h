// The online services' hub: the backend client, the login and its payload merge, cloud save and
// currency bookkeeping, sign-in and identities, the local notification plan, and the result events.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "platform/Event.h"
#include "platform/services/AppleSignIn.h"
#include "platform/services/Backend.h"
#include "platform/services/GoogleSignIn.h"
#include "platform/services/Purchases.h"
#include "storage/Scores.h"

class GameCore {
  public:
    static constexpr size_t kKeyTextLength = 91;

    // ---- sign-in profile and the identity flows ----
    // An identity attach was started; while set, the login merge leaves the score acknowledgement
    // and the cloud player record alone.
    static inline bool attachingAccount = false;
    // Sign-in profile of the next login: 0 anonymous, 1 Apple, 3 Google.
    static inline int32_t authProfile = 0;
    static constexpr int32_t kProfileAnonymous = 0;
    static constexpr int32_t kProfileApple = 1;
    static constexpr int32_t kProfileGoogle = 3;
    // The running Google sign-in attaches the identity to the current profile.
    static inline bool autoAttachProfile = false;
    // The player accepted to switch to the profile owning the identity; the next login takes the
    // cloud player record.
    static inline bool switchingAccount = false;

    // ---- events ----
    using SignedInWithAccount = engine::Event<>;
    using AskToMergeProfiles = engine::Event<>;
    using AccountFailure = engine::Event<std::string>;
    using StoredScoresSucess = engine::Event<std::string>;
    using StoredScoresFail = engine::Event<std::string>;
    using GotFriendsList = engine::Event<std::string>;
    using GotFindFriendsList = engine::Event<std::string>;
    using FriendRequestSent = engine::Event<std::string>;
    using GotFriendRequestList = engine::Event<std::string>;
    using GotLeaderboardList = engine::Event<std::string>;
    using GotCloudUpdate = engine::Event<std::string, int32_t>;
    using ConsumeVCResult = engine::Event<std::string>;
    using GameUnlockPurchased = engine::Event<>;
    using GameConsumablePurchased = engine::Event<int32_t>;
    using ConsumeIAPResult = engine::Event<engine::Order>;
    using PurchaseFailed = engine::Event<std::string>;
    using ChangeNameResult = engine::Event<std::string>;
    using ShowMessage = engine::Event<std::string>;
    using UpdateSkin = engine::Event<>;
    // A login succeeded while the player record holds an Apple or Google identity (raised before
    // the payload is merged), or the merge after an accepted profile switch ended.
    static inline SignedInWithAccount GCSignedInWithAccount;
    // The identity being attached belongs to another profile; the interface asks to switch.
    static inline AskToMergeProfiles GCAskToMergeProfiles;
    // A sign-in or identity action failed.
    static inline AccountFailure GCAccountFailure;
    // Outcome of a score upload: the reply text, or the error text.
    static inline StoredScoresSucess GCStoredScoresSucess;
    static inline StoredScoresFail GCStoredScoresFail;
    static inline GotFriendsList GCGotFriendsList;
    static inline GotFindFriendsList GCGotFindFriendsList;
    // Declared; nothing raises it.
    static inline FriendRequestSent GCFriendRequestSent;
    // A page of inbox messages arrived.
    static inline GotFriendRequestList GCGotFriendRequestList;
    // A leaderboard page was stored in GameModel::leaderboards (its id).
    static inline GotLeaderboardList GCGotLeaderboardList;
    // ("", -99): the balances were replaced by the backend's and nothing waits to go up.
    static inline GotCloudUpdate GCGotCloudUpdate;
    // The reply of "ConsumeVC", empty on failure.
    static inline ConsumeVCResult GCConsumeVCResult;
    // The ad removal was granted.
    static inline GameUnlockPurchased GCUnlockPurchased;
    // A real-money consumable was granted (its consumable code).
    static inline GameConsumablePurchased GCConsumablePurchased;
    // The order may be confirmed with the store.
    static inline ConsumeIAPResult GCConsumeIAPResult;
    // The backend could not verify a receipt.
    static inline PurchaseFailed GCPurchaseFailed;
    // The reply of "ChangeName", or an empty text when the request failed.
    static inline ChangeNameResult GCChangeNameResult;
    // Declared; nothing raises it.
    static inline ShowMessage GCShowMessage;
    // The skin must be applied again.
    static inline UpdateSkin GCUpdateSkin;

    // ---- local-data key ----
    // Key material the local-data key is built from; it comes from the shipped settings.
    static std::string key();
    // The 16-character text whose UTF-8 bytes are the local-data key. Built afresh on every call
    // from nine short pieces of the three stored texts; never stored, written or logged.
    static std::string ek();

    // ---- backend client, login and reconnect ----
    // Puts the backend client's object "Backend" under "/GameCore" (created when missing, kept across
    // scene loads) and takes the client's stored profile id into GameModel::myProfileID.
    static void InitBackendWrapper();
    // Starts the social-network SDK, or tells it the app is active (not in demo mode).
    static void checkSocialStartup();
    // Takes the stored identities into GameModel and picks the profile of the next login.
    static void setAuthProfile();
    // The login: offline, the offline path; otherwise, unless forced, none within 90 s of the last
    // successful reply (an unsigned difference, so a clock that went back lets it through).
    static void AuthenticateBackend(bool forceLogin);
    static constexpr uint32_t kLoginSkipSeconds = 90;
    // The reconnect with the identity the client stored; none within 1140 s of the last successful
    // reply.
    static void ReconnectBackend();
    static constexpr uint32_t kReconnectSkipSeconds = 1140;
    // Success of both the login and the reconnect: signed in, the payload merged, the plan redone.
    static void AuthenticateSuccess(const std::string& responseData);
    static void AuthenticateFailed(int32_t statusCode, int32_t reasonCode, const std::string& statusMessage);
    // A reconnect failure the reason codes do not handle is followed by a forced login.
    static void ReconnectFailed(int32_t statusCode, int32_t reasonCode, const std::string& statusMessage);
    // Reacts to the "reason_code" of a login or reconnect failure text; true when it was handled.
    // Whatever the code, the balances come back from the device's score record.
    static bool processAuthFailure(const std::string& response);
    // Logins forced by failure replies (40207, 40208, an unhandled reconnect failure): at most this
    // many within kForcedLoginWindow seconds, then none until the next reconnect is sent.
    static constexpr int32_t kForcedLoginLimit = 3;
    static constexpr uint32_t kForcedLoginWindow = 60;
    // The offline bypass: balances from the local score record, signed out, arrays grown.
    static void noBackEnd();
    // The failure handlers of uploads, leaderboards, messages and purchases call this with the
    // failure's reason code: 40303 to 40306 mean the session is gone, so the player is marked signed
    // out and a reconnect is asked for. True when it fired.
    static bool applyLoginLoss(int32_t reasonCode);
    // The store page offered when the backend asks for a newer app.
    static std::string storePageURL();

    // ---- login payload merge ----
    // Merges a login reply into the records: balances, acknowledgement check, cloud player record,
    // cloud scores, notes, clue locale, waiting changes, then an upload or a display refresh.
    static void DigestAuthData(const std::string& response);
    // Referral acknowledgements ("RACK") of the payload's "mess" become "01" notes once.
    static void digestMessageList(const nlohmann::json& messages);
    // Grows the player record's item and mosaic-path arrays to the game's lengths.
    static void resizeArrayPrefs();

    // ---- cloud save and currency ----
    // Uploads the player record to the backend entity "settings" unless one upload already runs,
    // the player is signed out or the device is offline.
    static void savePrefsToBackend();
    // Sends the live player record and `theScores` to the backend script "UpdateUser"; the reply
    // goes to GameModel::DigestUpdateScoreResponse.
    static void saveCloudGameScoresToBackend(Scores theScores);
    // Spends gold at once. During a score upload the spend is cached in the player record for a
    // later replay; otherwise it is booked in the pending score copy and the score file saved.
    // Callers check the balance before they spend.
    static void consumeVirtualCurrencyImmediate(int32_t amount, int32_t pType, int32_t pItemID);
    // Spends one mosaic token on mosaic path `pItemID`, the same way.
    static void consumeMosaicTokenImmediate(int32_t pItemID);
    // Asks the backend to withdraw gold ("ConsumeVC"); the reply goes to GCConsumeVCResult.
    static void consumeVirtualCurrency(int32_t amount);

    // ---- local notifications ----
    // Replaces the whole plan of local notifications: the come-back reminder, the tutorial reminder
    // and the daily-puzzle reminders at 19:00 local time.
    static void setComeBackNotification();

    // ---- messages ----
    // Tells the inviter that the referred player has played ("RACK"); success marks Prefs::rby with
    // a leading "*" so that it is sent only once.
    static void sendReferralAck(const std::string& inviterId);
    // Removes one message from the backend mailbox "inbox".
    static void deleteMessageID(const std::string& messageId);

    // ---- sign-in, identities and account ----
    // Google sign-in; attaches the identity to the current profile when `autoAttach`.
    static void SignInWithGoogle(bool autoAttach);
    // Apple sign-in is not offered on this platform.
    static void DoAppleSignIn(bool autoAttach);
    // Sets the backend user's picture to the four-digit avatar id; failures are only logged.
    static void setUserAvatar(const std::string& avatar);
    // The player refused the profile switch: the identity being attached is forgotten.
    static void switchCancelled();
    // The player accepted the profile switch: logs in with the identity's own profile.
    static void switchAccepted();
    // Deletes the backend user and, on success, every local trace of the player.
    static void deleteUserAccount();

    // ---- names, leaderboards, messages and friends (events above) ----
    // Asks the backend's name script to rename the player to `name`.
    static void setUserName(const std::string& name);
    // Fetches a leaderboard page around `playerID` ("GetLeaderboardMM" for "LMT", else "GetLeaderboard").
    static void getLeaderboardComp(const std::string& leaderboardID, const std::string& playerID);
    // Stores the page of a leaderboard reply and raises GCGotLeaderboardList; false (nothing stored)
    // for a reply that is not a page or whose top list repeats a rank.
    static bool parseLeaderboardComp(const std::string& reply);
    // Ranks an unranked row list by score and stores it as the page "<id>S".
    static bool parseSocialLeaderboard(const std::string& reply);
    static void getMessagesList();
    static void findUsersWithCode(const std::string& searchCode);
    static void addFriend(const std::string& pID);
    static void removeFriend(const std::string& pID);
    static void getFriendsList();
    // Uploads the word-use counts as "/wf.txt".
    static void uploadWordFreqFile();
    static void testPurchase(int32_t item);
    // A UTC instant as a file time: 100 ns units since 1601-01-01 UTC.
    static int64_t fileTimeOfUtc(double utcSeconds);

    // ---- purchases ----
    // Sends a store receipt ("Payload" text of the platform store) to the backend for verification; the
    // reply grants what the backend did not credit itself, then lets the order be confirmed.
    static void processStorePurchaseReceipt(const std::string& productID, const std::string& receipt,
                                            const std::string& transactionID, const engine::Order& order);
    // A test-store receipt: nothing is granted and the order stays unconfirmed.
    static void processFakeStorePurchase(const std::string& pID);
    // The platform store's purchase inside a receipt payload: {"json": "{productId, orderId,
    // purchaseToken}"}. Nothing, with `problem` saying why, when it does not read.
    struct StoreReceipt {
        std::string productId, orderId, purchaseToken;
    };
    static std::optional<StoreReceipt> readStoreReceipt(const std::string& payload, std::string* problem);
    // The two verification replies.
    static void verifyPurchaseSuccess(const std::string& productID, const engine::Order& order,
                                      const std::string& reply);
    static void verifyPurchaseFailed(const engine::Order& order, const engine::BackendError& error);

    // ---- Google sign-in, identity attach and merge ----
    // The backend refused the identity's token; the identity belongs to another profile.
    static constexpr int32_t kIdentityRefused = 40211;
    static constexpr int32_t kIdentityHeldByAnother = 40212;
    // The game's web client id (the setting "googleWebClientId"); the id tokens are issued for it.
    static inline std::string gsiWebClientId;
    // The sign-in configuration, built on the first sign-in.
    static inline std::optional<engine::GoogleSignInConfig> gsiConfig;
    // The completion of a Google sign-in, on the main thread.
    static void OnGSIAuthenticationFinished(const engine::GoogleSignInResult& result);
    static void AttachAuthAccount();
    static void AttachAccountSuccess(const std::string& reply, void* caller);
    static void AttachAccountFailed(int32_t status, int32_t reasonCode, const std::string& error,
                                    void* caller);
    static void mergeAccepted();
    static void mergeCancelled();
    static void OnAppleLogin(const engine::AppleSignInResult& result);
    // The dialog text of a sign-in or attach failure: a backend failure's "message", else the text itself.
    static std::string accountFailureMessage(const std::string& failure);

    static void ResetForTests();
};
