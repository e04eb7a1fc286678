// The online services' hub, so far: the local-data key, the backend client object and reconnect, immediate
// currency spends and the score upload.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Event.h"
#include "platform/services/Backend.h"
#include "platform/services/Purchases.h"
#include "storage/Scores.h"

class GameCore {
  public:
    static constexpr size_t kKeyTextLength = 91;

    // Key material the local-data key is built from; it comes from the shipped settings.
    static std::string key();

    // The 16-character text whose UTF-8 bytes are the local-data key. Built afresh on every call
    // from the three stored texts; never stored, written or logged.
    static std::string ek();

    // Puts the backend client's object "Backend" under "/GameCore" (created when missing, kept across
    // scene loads) and takes the client's stored profile id into GameModel::myProfileID.
    static void InitBackendWrapper();
    // Offline: the local records stand in for the backend (noBackEnd). Online: logs in again unless
    // the last backend reply is recent; GameModel::authenticating is set until the reply is in.
    static void ReconnectBackend();
    // The offline path of a reconnect: balances from the local score record, no login running.
    static void noBackEnd();
    // The login: offline, the offline path; otherwise, unless forced, none within 90 s of the last
    // successful reply; then anonymous, or with the Google identity of GameModel when it has one.
    static void AuthenticateBackend(bool forceLogin);
    static constexpr uint32_t kLoginSkipSeconds = 90;
    // A reconnect the reason codes do not handle (no stored identity, a token the service refused) is
    // followed by a forced login, which makes the profile on a first run.
    static void ReconnectFailed(int32_t status, int32_t reasonCode, const std::string& error);
    // Seconds of game clock within which a successful backend reply makes a reconnect needless.
    static constexpr uint32_t kReconnectSkipSeconds = 1140;
    // The failure handlers of uploads, leaderboards, messages and purchases call this with the
    // failure's reason code: 40303 to 40306 mean the session is gone, so the player is marked signed
    // out and a reconnect is asked for. True when it fired.
    static bool applyLoginLoss(int32_t reasonCode);

    // Spends gold at once. During a score upload the spend is cached in the player record for a
    // later replay; otherwise it is booked in the pending score copy and the score file saved.
    // Callers check the balance before they spend.
    static void consumeVirtualCurrencyImmediate(int32_t amount, int32_t pType, int32_t pItemID);
    // The same for mosaic tokens.
    static void consumeMosaicTokenImmediate(int32_t amount, int32_t pType, int32_t pItemID);

    // Sends the live player record and `theScores` to the backend script "UpdateUser"; the reply
    // goes to GameModel::DigestUpdateScoreResponse.
    static void saveCloudGameScoresToBackend(Scores theScores);

    using StoredScoresSucess = engine::Event<std::string>;
    using StoredScoresFail = engine::Event<std::string>;
    // Outcome of a score upload: the reply text, or the error text.
    static inline StoredScoresSucess GCStoredScoresSucess;
    static inline StoredScoresFail GCStoredScoresFail;

    // Uploads the player record to the backend entity "settings" unless one upload already runs,
    // the player is signed out or the device is offline.
    static void savePrefsToBackend();
    // Tells the inviter that the referred player has played ("RACK"); success marks Prefs::rby with
    // a leading "*" so that it is sent only once.
    static void sendReferralAck(const std::string& inviterId);
    // Removes one message from the backend mailbox "inbox".
    static void deleteMessageID(const std::string& messageId);

    // ---- login outcome ----
    // Sign-in profile of the next login: 0 anonymous, 1 Apple, 3 Google.
    static inline int32_t authProfile = 0;
    static constexpr int32_t kProfileAnonymous = 0;
    static constexpr int32_t kProfileApple = 1;
    static constexpr int32_t kProfileGoogle = 3;
    // A successful login: merges the reply into the records, then refreshes the ad pacing and the
    // offline pictures.
    static void AuthenticateSuccess(const std::string& reply);
    static void AuthenticateFailed(int32_t status, int32_t reasonCode, const std::string& error);
    // Takes the cloud player record when it is newer (or the account is new, merged or switched);
    // a held record of an account merge is added into it.
    static void DigestAuthData(const std::string& reply);
    // Reason 40206: the profile is lost; 40322: the app must be updated. True when the code was handled.
    static bool processAuthFailure(int32_t reasonCode, const std::string& reply);
    // The store page offered when the backend asks for a newer app.
    static std::string storePageURL();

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
    // The identity flow in progress attaches to the current profile.
    static inline bool attachingIdentity = false;
    // An accepted profile switch is logging in; its cloud record replaces the device's.
    static inline bool switchingProfile = false;
    // The backend's answer when an identity already belongs to another profile.
    static constexpr int32_t kIdentityInUse = 40211;

    using SignedInWithAccount = engine::Event<>;
    using AccountFailure = engine::Event<std::string>;
    using GotCloudUpdate = engine::Event<std::string, int32_t>;
    using ShowMessage = engine::Event<std::string>;
    // A login stored a Google or Apple identity, or an account switch was accepted.
    static inline SignedInWithAccount GCSignedInWithAccount;
    // A sign-in or identity action failed.
    static inline AccountFailure GCAccountFailure;
    // The balances were replaced by the backend's ("", -99).
    static inline GotCloudUpdate GCGotCloudUpdate;
    // Declared; nothing raises it.
    static inline ShowMessage GCShowMessage;
    using AskToMergeProfiles = engine::Event<>;
    using UpdateSkin = engine::Event<>;
    // The identity being attached belongs to another profile; the interface asks to switch.
    static inline AskToMergeProfiles GCAskToMergeProfiles;
    // The skin must be applied again.
    static inline UpdateSkin GCUpdateSkin;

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

    using GameConsumablePurchased = engine::Event<int32_t>;
    using GameUnlockPurchased = engine::Event<>;
    using ConsumeIAPResult = engine::Event<engine::Order>;
    using PurchaseFailed = engine::Event<std::string>;
    // A real-money consumable was granted (its consumable code).
    static inline GameConsumablePurchased GCConsumablePurchased;
    // The ad removal was granted.
    static inline GameUnlockPurchased GCUnlockPurchased;
    // The order may be confirmed with the store.
    static inline ConsumeIAPResult GCConsumeIAPResult;
    // The backend could not verify a receipt.
    static inline PurchaseFailed GCPurchaseFailed;

    static void ResetForTests();
};
