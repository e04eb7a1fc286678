// The game backend's client: login, cloud scripts, entity singletons, messages and player state.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

// A failed backend call: HTTP-like status, the backend's reason code and its error text.
struct BackendError {
    int status = 0;
    int reasonCode = 0;
    std::string error;
};

class BackendService {
  public:
    using Success = std::function<void(const std::string& replyJson)>;
    using Failure = std::function<void(const BackendError&)>;
    virtual ~BackendService() = default;

    // Runs a named cloud script with a JSON body; exactly one of the handlers is called, on the
    // main thread, in a later frame.
    virtual void runCloudScript(const std::string& script, const std::string& bodyJson, Success onSuccess,
                                Failure onFailure) = 0;

    // Every request below answers the same way as runCloudScript: one handler, main thread, later frame.
    // A client that lacks one answers it with a failure (status 501) instead of leaving the caller waiting.

    // The identity the client keeps between runs ("" when it has none).
    virtual std::string storedProfileId() const;
    virtual std::string storedAnonymousId() const;
    virtual std::string storedAuthenticationType() const;
    // Forgets the stored anonymous id, profile id and authentication type, so that the next login
    // starts from the identity it is given (account switch, account deletion).
    virtual void forgetStoredIdentity();

    // Logs in with the stored anonymous identity, creating a profile when there is none.
    virtual void authenticateAnonymous(Success onSuccess, Failure onFailure);
    // Logs in with a Google account; `forceCreate` false refuses to make a new profile for it.
    virtual void authenticateGoogleOpenId(const std::string& email, const std::string& idToken,
                                          bool forceCreate, Success onSuccess, Failure onFailure);
    virtual void authenticateApple(const std::string& userId, const std::string& identityToken,
                                   bool forceCreate, Success onSuccess, Failure onFailure);
    // Logs in again with whatever identity the last login stored.
    virtual void reconnect(Success onSuccess, Failure onFailure);

    // Adds an identity to the signed-in profile, or merges the profile that owns it into this one.
    virtual void attachGoogleOpenIdIdentity(const std::string& email, const std::string& idToken,
                                            Success onSuccess, Failure onFailure);
    virtual void attachAppleIdentity(const std::string& userId, const std::string& identityToken,
                                     Success onSuccess, Failure onFailure);
    virtual void mergeGoogleOpenIdIdentity(const std::string& email, const std::string& idToken,
                                           Success onSuccess, Failure onFailure);
    virtual void mergeAppleIdentity(const std::string& userId, const std::string& identityToken,
                                    Success onSuccess, Failure onFailure);

    // The profile's one stored entity of a type ("settings" holds the player record). A version of -1
    // overwrites whatever version the backend holds.
    virtual void updateEntitySingleton(const std::string& entityType, const std::string& dataJson,
                                       const std::string& aclJson, int version, Success onSuccess,
                                       Failure onFailure);
    virtual void getEntitySingleton(const std::string& entityType, Success onSuccess, Failure onFailure);

    // Player state: the picture address shown on leaderboards, and deleting the whole user.
    virtual void updateUserPictureUrl(const std::string& url, Success onSuccess, Failure onFailure);
    virtual void deleteUser(Success onSuccess, Failure onFailure);

    // Messaging between profiles ("RACK" referral acknowledgements, the "inbox" mailbox).
    virtual void sendSimpleMessage(const std::vector<std::string>& toProfileIds,
                                   const std::string& contentJson, Success onSuccess, Failure onFailure);
    virtual void deleteMessages(const std::string& msgbox, const std::vector<std::string>& messageIds,
                                Success onSuccess, Failure onFailure);
    virtual void getMessagesPage(const std::string& contextJson, Success onSuccess, Failure onFailure);

    // Friends and user search.
    virtual void findUsersByUniversalIdStartingWith(const std::string& prefix, int maxResults,
                                                    Success onSuccess, Failure onFailure);
    virtual void addFriends(const std::vector<std::string>& profileIds, Success onSuccess, Failure onFailure);
    virtual void removeFriends(const std::vector<std::string>& profileIds, Success onSuccess,
                               Failure onFailure);
    virtual void listFriends(const std::string& platform, bool includeSummaryData, Success onSuccess,
                             Failure onFailure);

    // Blocks until every request sent so far has been answered (its answer posted to the main thread);
    // a headless run waits here each frame so that its simulated time never outruns the service.
    virtual void waitIdle() {}

    // Stores bytes as a cloud file of the user.
    virtual void uploadFileFromMemory(const std::string& cloudPath, const std::string& fileName,
                                      bool shareable, bool replaceIfExists, const std::string& bytes,
                                      Success onSuccess, Failure onFailure);

    // Hands a store receipt to the backend, which checks it and credits the product ("googlePlay").
    virtual void verifyPurchase(const std::string& storeId, const std::string& receiptJson, Success onSuccess,
                                Failure onFailure);

  protected:
    // Answers a request this client cannot make with a failure, in a later frame on the main thread.
    static void refuse(const char* request, Failure onFailure);
};

}  // namespace engine
