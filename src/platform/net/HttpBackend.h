// The game backend's client over HTTP: requests go to vantoril-backend (standalone, or started
// in-process), replies come back on the main thread. backend/README.md gives the wire form.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/services/Backend.h"

namespace httplib {
class Client;
}

namespace engine {

class HttpBackend : public BackendService {
  public:
    // The cipher the stored identity is kept under (the local-data cipher): sealed text, and back.
    using Seal = std::function<std::string(const std::string& plain)>;
    using Open = std::function<std::string(const std::string& sealed)>;  // "" when it does not open

    struct Options {
        // "http://127.0.0.1:PORT"; or empty with `resolveBaseUrl`, asked on the request thread before the
        // first request (the in-process service starts there, off the main thread).
        std::string baseUrl;
        std::function<std::string()> resolveBaseUrl;
        // The data-folder file holding the profile id, anonymous id, authentication type and reconnect
        // token between runs.
        std::string identityFile = "/backend.dat";
        Seal seal;
        Open open;
        // What every login tells the service: the app's version and the device's locale.
        std::string appVersion;
        std::string countryCode;               // "" when unknown
        std::optional<double> timeZoneOffset;  // hours east of UTC
        double timeoutSeconds = 10;
    };

    explicit HttpBackend(Options options);
    // Stops the request thread after the request under way; answers not yet delivered are dropped.
    ~HttpBackend() override;
    HttpBackend(const HttpBackend&) = delete;
    HttpBackend& operator=(const HttpBackend&) = delete;

    void runCloudScript(const std::string& script, const std::string& bodyJson, Success onSuccess,
                        Failure onFailure) override;
    std::string storedProfileId() const override;
    std::string storedAnonymousId() const override;
    std::string storedAuthenticationType() const override;
    void forgetStoredIdentity() override;
    void authenticateAnonymous(Success onSuccess, Failure onFailure) override;
    void authenticateGoogleOpenId(const std::string& email, const std::string& idToken, bool forceCreate,
                                  Success onSuccess, Failure onFailure) override;
    void attachGoogleOpenIdIdentity(const std::string& email, const std::string& idToken, Success onSuccess,
                                    Failure onFailure) override;
    void mergeGoogleOpenIdIdentity(const std::string& email, const std::string& idToken, Success onSuccess,
                                   Failure onFailure) override;
    void reconnect(Success onSuccess, Failure onFailure) override;
    void updateEntitySingleton(const std::string& entityType, const std::string& dataJson,
                               const std::string& aclJson, int version, Success onSuccess,
                               Failure onFailure) override;
    void getEntitySingleton(const std::string& entityType, Success onSuccess, Failure onFailure) override;
    void deleteUser(Success onSuccess, Failure onFailure) override;
    void updateUserPictureUrl(const std::string& url, Success onSuccess, Failure onFailure) override;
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

    void waitIdle() override;

    // The device's country ("US" from LANG=en_US.UTF-8; "" when unknown) and UTC offset in hours.
    static std::string deviceCountryCode();
    static double deviceUtcOffsetHours();

  private:
    enum class Kind { Login, Plain };
    struct Job {
        std::string path;
        std::function<std::string()> body;  // built on the request thread, from the identity of that moment
        Kind kind = Kind::Plain;
        Success onSuccess;
        Failure onFailure;
    };
    struct Identity {
        std::string profileId, anonymousId, authType, reconnectToken;
    };

    void enqueue(Job job);
    // A plain request whose body is the JSON text `body`, ready made.
    void enqueueJson(const char* path, std::string body, Success onSuccess, Failure onFailure);
    void runJobs();
    void perform(Job& job);
    // Takes the tokens out of a login reply, keeps the identity, and gives the reply the game may see.
    std::optional<std::string> adoptLogin(const std::string& body, const std::string& path);
    std::string localeFields() const;
    void loadIdentity();
    void saveIdentity(const Identity& id);

    Options options_;
    mutable std::mutex mutex_;  // the identity and the login token
    Identity identity_;
    std::string loginToken_;  // memory only: a new run reconnects for a new one

    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::deque<Job> queue_;
    size_t unfinished_ = 0;
    bool stopping_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<httplib::Client> client_;  // request thread only; kept alive between requests
    std::thread thread_;
};

}  // namespace engine
