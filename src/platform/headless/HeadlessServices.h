// Headless stand-ins for the outside services: they record what the game asks and let a test answer.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/headless/HeadlessAccounts.h"
#include "platform/headless/HeadlessCommerce.h"
#include "platform/headless/HeadlessDevice.h"
#include "platform/headless/HeadlessHttp.h"
#include "platform/services/Analytics.h"
#include "platform/services/Backend.h"

namespace engine {

class HeadlessAnalytics : public AnalyticsService {
  public:
    using Service = AnalyticsService;
    struct Event {
        std::string name;
        std::vector<AnalyticsParam> params;
        // The text of a parameter, or "" when absent or not text.
        std::string text(const std::string& param) const;
    };

    void checkDependencies(std::function<void(int)> done) override { pendingCheck_ = std::move(done); }
    void logEvent(const std::string& name, const std::vector<AnalyticsParam>& params) override {
        events_.push_back({name, params});
    }

    // Finishes a started readiness check with the given status; false when none was started.
    bool completeCheck(int status);
    bool checkStarted() const { return static_cast<bool>(pendingCheck_); }
    const std::vector<Event>& events() const { return events_; }
    std::vector<Event> eventsNamed(const std::string& name) const;
    void clear() { events_.clear(); }

  private:
    std::function<void(int)> pendingCheck_;
    std::vector<Event> events_;
};

class HeadlessBackend : public BackendService {
  public:
    using Service = BackendService;
    struct Call {
        std::string script;  // the script, entity type, mailbox, store or file name
        std::string body;    // the JSON (or bytes) sent
        Success onSuccess;
        Failure onFailure;
        bool answered = false;
        std::string operation = "runCloudScript";  // the request's name on BackendService
        std::vector<std::string> args;             // its other arguments, in call order
    };
    using Reply = std::variant<std::string, BackendError>;
    // Decides the answer of each new call; nothing leaves the call for the test to answer.
    using AutoReply = std::function<std::optional<Reply>(const Call&)>;

    void runCloudScript(const std::string& script, const std::string& bodyJson, Success onSuccess,
                        Failure onFailure) override {
        record({script, bodyJson, std::move(onSuccess), std::move(onFailure), false, "runCloudScript", {}});
    }

    std::string storedProfileId() const override { return profileId_; }
    std::string storedAnonymousId() const override { return anonymousId_; }
    std::string storedAuthenticationType() const override { return authType_; }
    void forgetStoredIdentity() override { setStoredIdentity("", "", ""); }
    void authenticateAnonymous(Success onSuccess, Failure onFailure) override;
    void authenticateGoogleOpenId(const std::string& email, const std::string& idToken, bool forceCreate,
                                  Success onSuccess, Failure onFailure) override;
    void authenticateApple(const std::string& userId, const std::string& identityToken, bool forceCreate,
                           Success onSuccess, Failure onFailure) override;
    void reconnect(Success onSuccess, Failure onFailure) override;
    void attachGoogleOpenIdIdentity(const std::string& email, const std::string& idToken, Success onSuccess,
                                    Failure onFailure) override;
    void attachAppleIdentity(const std::string& userId, const std::string& identityToken, Success onSuccess,
                             Failure onFailure) override;
    void mergeGoogleOpenIdIdentity(const std::string& email, const std::string& idToken, Success onSuccess,
                                   Failure onFailure) override;
    void mergeAppleIdentity(const std::string& userId, const std::string& identityToken, Success onSuccess,
                            Failure onFailure) override;
    void updateEntitySingleton(const std::string& entityType, const std::string& dataJson,
                               const std::string& aclJson, int version, Success onSuccess,
                               Failure onFailure) override;
    void getEntitySingleton(const std::string& entityType, Success onSuccess, Failure onFailure) override;
    void updateUserPictureUrl(const std::string& url, Success onSuccess, Failure onFailure) override;
    void deleteUser(Success onSuccess, Failure onFailure) override;
    void sendSimpleMessage(const std::vector<std::string>& toProfileIds, const std::string& contentJson,
                           Success onSuccess, Failure onFailure) override;
    void deleteMessages(const std::string& msgbox, const std::vector<std::string>& messageIds,
                        Success onSuccess, Failure onFailure) override;
    void getMessagesPage(const std::string& contextJson, Success onSuccess, Failure onFailure) override;
    void findUsersByUniversalIdStartingWith(const std::string& prefix, int maxResults, Success onSuccess,
                                            Failure onFailure) override;
    void addFriends(const std::vector<std::string>& profileIds, Success onSuccess,
                    Failure onFailure) override;
    void removeFriends(const std::vector<std::string>& profileIds, Success onSuccess,
                       Failure onFailure) override;
    void listFriends(const std::string& platform, bool includeSummaryData, Success onSuccess,
                     Failure onFailure) override;
    void uploadFileFromMemory(const std::string& cloudPath, const std::string& fileName, bool shareable,
                              bool replaceIfExists, const std::string& bytes, Success onSuccess,
                              Failure onFailure) override;
    void verifyPurchase(const std::string& storeId, const std::string& receiptJson, Success onSuccess,
                        Failure onFailure) override;

    const std::vector<Call>& calls() const { return calls_; }
    // Answers call `index` now (as the main thread would in a later frame); false if already answered.
    // A successful login or reconnect stores the reply's "data"."profileId" (and "anonymousId") as the
    // client's identity, as the real client does.
    bool succeed(size_t index, const std::string& replyJson);
    bool fail(size_t index, const BackendError& error);
    void clear() { calls_.clear(); }

    // Indexes of the calls of one request, oldest first.
    std::vector<size_t> callsOf(const std::string& operation) const;
    std::optional<size_t> lastCall(const std::string& operation) const;
    // The identity the client has "stored from an earlier run".
    void setStoredIdentity(std::string profileId, std::string anonymousId, std::string authType);
    // From now on, new calls that the function answers get that answer on the main thread in a later frame.
    void setAutoReply(AutoReply reply) { autoReply_ = std::move(reply); }

  private:
    void record(Call call);
    void adoptLogin(const Call& call, const std::string& replyJson);

    std::vector<Call> calls_;
    std::string profileId_, anonymousId_, authType_;
    AutoReply autoReply_;
};

}  // namespace engine
