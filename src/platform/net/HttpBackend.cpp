// The HTTP backend client: one request thread in call order over a kept-alive connection, the login
// tokens kept out of the game's sight, the identity kept in the data folder under the local-data cipher.
#include "platform/net/HttpBackend.h"

#include <httplib.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>

#include "common/HttpTuning.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/net/HttplibClient.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// A failure in the service's own shape, for answers that never reached it.
BackendError localFailure(int status, const std::string& message) {
    Json j;
    j["status"] = status;
    // Reason 0 is also what failureOf() gives when a body names no reason.
    j["reason_code"] = 0;
    j["message"] = message;
    return {status, 0, j.dump()};
}

// Turns an answer with a status other than 200 into a failure. A JSON object is passed on
// unchanged along with its reason: status 403 with {"reason_code":7} gives status 403, reason 7
// and that same text. A reason that is absent or not an integer counts as 0.
BackendError failureOf(int status, const std::string& body) {
    const Json j = Json::parse(body, nullptr, false);
    int reason = 0;
    if (j.is_object()) {
        const auto it = j.find("reason_code");
        if (it != j.end() && it->is_number_integer()) reason = it->get<int>();
    }
    // A body that is not the service's JSON (a proxy's page) is replaced, so the failure text stays JSON.
    if (!j.is_object()) return localFailure(status, "The backend answered status " + std::to_string(status));
    return {status, reason, body};
}

// An absent key and a value that is not text both give "", so callers need to test for empty only.
std::string textOf(const Json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

// The identity is loaded before the thread starts, so the first job cannot build its body from an
// empty one. The thread starts in the body, when all members exist, because runJobs() uses them at
// once.
HttpBackend::HttpBackend(Options options) : options_(std::move(options)) {
    loadIdentity();
    thread_ = std::thread([this] { runJobs(); });
}

// Ends the request thread without sending what still waits. Queued jobs are dropped with neither
// callback run, and answers already posted are silenced through alive_. A request under way is not
// cut short, so the join can last until it ends or times out.
HttpBackend::~HttpBackend() {
    *alive_ = false;
    {
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
        queue_.clear();
    }
    queueChanged_.notify_all();
    if (thread_.joinable()) thread_.join();
}

// ---- the stored identity ----

void HttpBackend::loadIdentity() {
    const auto sealed = DataFolder::read(options_.identityFile);
    // No file, or an empty one, is the normal first run: the identity stays empty and nothing is
    // logged.
    if (!sealed || sealed->empty()) return;
    // Without an open function the file is read as plain text, which mirrors what saveIdentity()
    // writes without a seal function. The two options must be set as a pair.
    const std::string plain = options_.open ? options_.open(*sealed) : *sealed;
    const Json j = Json::parse(plain, nullptr, false);
    if (!j.is_object()) {
        // Without it the next login makes a new profile; the old one is kept aside, not lost.
        Log::error("The stored backend identity cannot be read; kept aside as " + options_.identityFile +
                   ".damaged");
        DataFolder::rename(options_.identityFile, options_.identityFile + ".damaged");
        return;
    }
    std::lock_guard lock(mutex_);
    // A key the file lacks becomes "", so an incomplete file still loads. The order is that of the
    // Identity fields.
    identity_ = {textOf(j, "profileId"), textOf(j, "anonymousId"), textOf(j, "authType"),
                 textOf(j, "reconnectToken")};
}

// Works on the caller's copy rather than on identity_, so neither the sealing nor the file write
// happens under mutex_.
void HttpBackend::saveIdentity(const Identity& id) {
    Json j;
    j["profileId"] = id.profileId;
    j["anonymousId"] = id.anonymousId;
    j["authType"] = id.authType;
    j["reconnectToken"] = id.reconnectToken;
    const std::string plain = j.dump();
    const std::string sealed = options_.seal ? options_.seal(plain) : plain;
    // An empty sealed text counts as a failed seal and is not written, which leaves the previous
    // file in place. A failure is only logged: the identity in memory stays in use for this run.
    if (sealed.empty() || !DataFolder::write(options_.identityFile, sealed))
        Log::error("The backend identity could not be saved");
}

// This getter and the next two return copies made under the lock, since the request thread may be
// replacing the identity in adoptLogin().
std::string HttpBackend::storedProfileId() const {
    std::lock_guard lock(mutex_);
    return identity_.profileId;
}
std::string HttpBackend::storedAnonymousId() const {
    std::lock_guard lock(mutex_);
    return identity_.anonymousId;
}
std::string HttpBackend::storedAuthenticationType() const {
    std::lock_guard lock(mutex_);
    return identity_.authType;
}

// Clears the login token as well, so requests sent afterwards carry no Authorization header. The
// file is removed once the lock is released.
void HttpBackend::forgetStoredIdentity() {
    {
        std::lock_guard lock(mutex_);
        identity_ = {};
        loginToken_.clear();
    }
    DataFolder::remove(options_.identityFile);
}

// Takes the identity and tokens out of a login reply, saves them, and returns the reply for the
// game without the tokens. It gives nothing when the reply lacks a profile id or a login token. It
// runs on the request thread before the answer is posted, so the next job already uses the new
// token.
std::optional<std::string> HttpBackend::adoptLogin(const std::string& body, const std::string& path) {
    Json j = Json::parse(body, nullptr, false);
    if (!j.is_object() || !j.contains("data") || !j["data"].is_object()) return std::nullopt;
    Json& d = j["data"];
    const std::string profile = textOf(d, "profileId"), login = textOf(d, "loginToken"),
                      reconnect = textOf(d, "reconnectToken");
    // Nothing has been changed up to here, so a refused reply leaves the earlier identity and
    // token in force.
    if (profile.empty() || login.empty()) return std::nullopt;
    Identity kept;
    {
        std::lock_guard lock(mutex_);
        // A reconnect's reply has no anonymous id: the one kept from the login stays.
        const std::string anonymous = textOf(d, "anonymousId");
        // With "a1" kept for profile "p1", a reply for "p1" without an anonymous id keeps "a1".
        // The same reply for "p2" clears it, because "a1" belongs to the other profile. That empty
        // id is what later sends authenticateAnonymous() through reconnect().
        if (!anonymous.empty() || identity_.profileId != profile) identity_.anonymousId = anonymous;
        identity_.profileId = profile;
        // A reconnect stays with the identity it renews.
        if (path == "/authenticateGoogleOpenId")
            identity_.authType = "GoogleOpenId";
        else if (path != "/reconnect" || identity_.authType.empty())
            identity_.authType = "Anonymous";
        // Replaced each time, unlike the anonymous id: a reply without a reconnect token leaves it
        // empty.
        identity_.reconnectToken = reconnect;
        loginToken_ = login;
        kept = identity_;
    }
    // The file is written from the copy after the lock is released, so the getters never wait for
    // the disk.
    saveIdentity(kept);
    d.erase("loginToken");
    d.erase("reconnectToken");
    d.erase("loginTokenSeconds");
    // The kept id is put back into the reply, so the game sees it after a reconnect too.
    if (!kept.anonymousId.empty()) d["anonymousId"] = kept.anonymousId;
    // The replace handler swaps invalid UTF-8 for a replacement character, where the default would
    // throw on this thread.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// ---- requests ----

std::string HttpBackend::localeFields() const {
    // Builds the fields that the login bodies start from. An unknown country or time zone is sent
    // as null, so the key is present either way.
    Json j = Json::object();
    j["appVersion"] = options_.appVersion;
    j["countryCode"] = options_.countryCode.empty() ? Json(nullptr) : Json(options_.countryCode);
    j["timeZoneOffset"] = options_.timeZoneOffset ? Json(*options_.timeZoneOffset) : Json(nullptr);
    return j.dump();
}

// Logs in with the stored ids, or through reconnect() when only a Google login can reach the
// stored profile. That choice is made now, while the ids in the body are read when the job is
// sent.
void HttpBackend::authenticateAnonymous(Success onSuccess, Failure onFailure) {
    bool throughGoogle = false;
    {
        // A profile reached through a Google account has no anonymous id on this device: its stored
        // reconnect token logs in to it again.
        std::lock_guard lock(mutex_);
        throughGoogle = identity_.anonymousId.empty() && identity_.authType == "GoogleOpenId" &&
                        !identity_.reconnectToken.empty();
    }
    if (throughGoogle) return reconnect(std::move(onSuccess), std::move(onFailure));
    enqueue({"/authenticateAnonymous",
             [this] {
                 // Runs on the request thread when the job's turn comes, so it sees the identity
                 // left by a login queued before it.
                 Json j = Json::parse(localeFields());
                 std::lock_guard lock(mutex_);
                 j["anonymousId"] = identity_.anonymousId;
                 j["profileId"] = identity_.profileId;
                 return j.dump();
             },
             Kind::Login, std::move(onSuccess), std::move(onFailure)});
}

namespace {
// The body of a request that brings a Google id token.
std::string googleBody(const std::string& base, const std::string& email, const std::string& idToken,
                       std::optional<bool> forceCreate) {
    // The logins pass the locale fields as a base, while attaching and merging pass none and start
    // from an empty object.
    Json j = base.empty() ? Json::object() : Json::parse(base);
    j["email"] = email;
    j["idToken"] = idToken;
    // Left out of the body altogether for attaching and merging, which have no such choice.
    if (forceCreate) j["forceCreate"] = *forceCreate;
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}
}  // namespace

void HttpBackend::authenticateGoogleOpenId(const std::string& email, const std::string& idToken,
                                           bool forceCreate, Success onSuccess, Failure onFailure) {
    enqueue({"/authenticateGoogleOpenId",
             [this, email, idToken, forceCreate] {
                 return googleBody(localeFields(), email, idToken, forceCreate);
             },
             Kind::Login, std::move(onSuccess), std::move(onFailure)});
}

void HttpBackend::attachGoogleOpenIdIdentity(const std::string& email, const std::string& idToken,
                                             Success onSuccess, Failure onFailure) {
    // The body does not depend on the stored identity, so it is built at once. The job is a plain
    // one: its reply goes to the game unchanged and adoptLogin() is not called.
    enqueueJson("/attachGoogleOpenIdIdentity", googleBody("", email, idToken, std::nullopt),
                std::move(onSuccess), std::move(onFailure));
}

void HttpBackend::mergeGoogleOpenIdIdentity(const std::string& email, const std::string& idToken,
                                            Success onSuccess, Failure onFailure) {
    enqueueJson("/mergeGoogleOpenIdIdentity", googleBody("", email, idToken, std::nullopt),
                std::move(onSuccess), std::move(onFailure));
}

// Renews the login with the stored reconnect token. Profile and token are read together under the
// lock when the job is sent, so they belong to the same identity.
void HttpBackend::reconnect(Success onSuccess, Failure onFailure) {
    enqueue({"/reconnect",
             [this] {
                 Json j = Json::parse(localeFields());
                 std::lock_guard lock(mutex_);
                 j["profileId"] = identity_.profileId;
                 j["reconnectToken"] = identity_.reconnectToken;
                 return j.dump();
             },
             Kind::Login, std::move(onSuccess), std::move(onFailure)});
}

void HttpBackend::runCloudScript(const std::string& script, const std::string& bodyJson, Success onSuccess,
                                 Failure onFailure) {
    // The script name becomes part of the path, and the body is sent exactly as given, without
    // being parsed.
    enqueue({"/script/" + script, [bodyJson] { return bodyJson; }, Kind::Plain, std::move(onSuccess),
             std::move(onFailure)});
}

void HttpBackend::updateEntitySingleton(const std::string& entityType, const std::string& dataJson,
                                        const std::string& aclJson, int version, Success onSuccess,
                                        Failure onFailure) {
    enqueue({"/updateEntitySingleton",
             [entityType, dataJson, aclJson, version] {
                 Json j;
                 j["entityType"] = entityType;
                 // Handed over as parsed JSON; text that is not JSON is refused by the service as it stands.
                 const Json data = Json::parse(dataJson, nullptr, false);
                 j["data"] = data.is_discarded() ? Json(dataJson) : data;
                 const Json acl = Json::parse(aclJson, nullptr, false);
                 // Unlike the data above, access text that does not parse is sent as null and not
                 // as text.
                 j["acl"] = acl.is_discarded() ? Json(nullptr) : acl;
                 j["version"] = version;
                 return j.dump(-1, ' ', false, Json::error_handler_t::replace);
             },
             Kind::Plain, std::move(onSuccess), std::move(onFailure)});
}

void HttpBackend::getEntitySingleton(const std::string& entityType, Success onSuccess, Failure onFailure) {
    enqueue({"/getEntitySingleton",
             [entityType] {
                 // A list of pairs that each begin with a text becomes a JSON object, here
                 // {"entityType": ...}, not an array.
                 return Json{{"entityType", entityType}}.dump();
             },
             Kind::Plain, std::move(onSuccess), std::move(onFailure)});
}

void HttpBackend::deleteUser(Success onSuccess, Failure onFailure) {
    enqueue({"/deleteUser", [] { return std::string("{}"); }, Kind::Plain, std::move(onSuccess),
             std::move(onFailure)});
}

// For requests whose body is ready at the time of the call. The text moves into the job, so the
// caller's arguments need not outlive the call.
void HttpBackend::enqueueJson(const char* path, std::string body, Success onSuccess, Failure onFailure) {
    enqueue({path, [body = std::move(body)] { return body; }, Kind::Plain, std::move(onSuccess),
             std::move(onFailure)});
}

namespace {
std::string dumpJson(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}
// Content handed over as JSON; text that is not JSON goes as a text, which the service refuses.
Json parsedOrText(const std::string& text) {
    // The text {"a":1} becomes an object with a number in it, while hello becomes the JSON text
    // "hello". Parsing first keeps JSON content from being sent as one quoted text.
    const Json j = Json::parse(text, nullptr, false);
    return j.is_discarded() ? Json(text) : j;
}
}  // namespace

void HttpBackend::updateUserPictureUrl(const std::string& url, Success onSuccess, Failure onFailure) {
    enqueueJson("/updateUserPictureUrl", dumpJson(Json{{"playerPictureUrl", url}}), std::move(onSuccess),
                std::move(onFailure));
}

void HttpBackend::sendSimpleMessage(const std::vector<std::string>& toProfileIds,
                                    const std::string& contentJson, Success onSuccess, Failure onFailure) {
    Json j;
    j["toProfileIds"] = toProfileIds;
    // The content is nested as JSON under its key, not as a text with escaped quotes.
    j["contentJson"] = parsedOrText(contentJson);
    enqueueJson("/sendSimpleMessage", dumpJson(j), std::move(onSuccess), std::move(onFailure));
}

void HttpBackend::deleteMessages(const std::string& msgbox, const std::vector<std::string>& messageIds,
                                 Success onSuccess, Failure onFailure) {
    Json j;
    j["msgbox"] = msgbox;
    j["msgIds"] = messageIds;
    enqueueJson("/deleteMessages", dumpJson(j), std::move(onSuccess), std::move(onFailure));
}

void HttpBackend::getMessagesPage(const std::string& contextJson, Success onSuccess, Failure onFailure) {
    enqueueJson("/getMessagesPage", dumpJson(Json{{"context", parsedOrText(contextJson)}}),
                std::move(onSuccess), std::move(onFailure));
}

void HttpBackend::findUsersByUniversalIdStartingWith(const std::string& prefix, int maxResults,
                                                     Success onSuccess, Failure onFailure) {
    Json j;
    // The names on the wire differ from those of the method: the prefix goes as searchText, to the
    // path /findUsers.
    j["searchText"] = prefix;
    j["maxResults"] = maxResults;
    enqueueJson("/findUsers", dumpJson(j), std::move(onSuccess), std::move(onFailure));
}

void HttpBackend::addFriends(const std::vector<std::string>& profileIds, Success onSuccess,
                             Failure onFailure) {
    enqueueJson("/addFriends", dumpJson(Json{{"profileIds", profileIds}}), std::move(onSuccess),
                std::move(onFailure));
}

void HttpBackend::removeFriends(const std::vector<std::string>& profileIds, Success onSuccess,
                                Failure onFailure) {
    enqueueJson("/removeFriends", dumpJson(Json{{"profileIds", profileIds}}), std::move(onSuccess),
                std::move(onFailure));
}

void HttpBackend::listFriends(const std::string& platform, bool includeSummaryData, Success onSuccess,
                              Failure onFailure) {
    Json j;
    j["platform"] = platform;
    j["includeSummaryData"] = includeSummaryData;
    enqueueJson("/listFriends", dumpJson(j), std::move(onSuccess), std::move(onFailure));
}

void HttpBackend::uploadFileFromMemory(const std::string& cloudPath, const std::string& fileName,
                                       bool shareable, bool replaceIfExists, const std::string& bytes,
                                       Success onSuccess, Failure onFailure) {
    Json j;
    j["cloudPath"] = cloudPath;
    j["fileName"] = fileName;
    j["shareable"] = shareable;
    j["replaceIfExists"] = replaceIfExists;
    j["bytes"] = bytes;
    enqueueJson("/uploadFile", dumpJson(j), std::move(onSuccess), std::move(onFailure));
}

void HttpBackend::verifyPurchase(const std::string& storeId, const std::string& receiptJson,
                                 Success onSuccess, Failure onFailure) {
    enqueue({"/verifyPurchase",
             [storeId, receiptJson] {
                 Json j;
                 j["storeId"] = storeId;
                 // Text that is not JSON goes as it stands, for the service to refuse.
                 const Json receipt = Json::parse(receiptJson, nullptr, false);
                 j["receipt"] = receipt.is_discarded() ? Json(receiptJson) : receipt;
                 return j.dump(-1, ' ', false, Json::error_handler_t::replace);
             },
             Kind::Plain, std::move(onSuccess), std::move(onFailure)});
}

// Adds a job at the end of the queue; the one request thread takes them from the front, which
// keeps the order of the calls. Once stopping has begun a job is dropped and neither of its
// callbacks runs.
void HttpBackend::enqueue(Job job) {
    {
        std::lock_guard lock(queueMutex_);
        if (stopping_) return;
        queue_.push_back(std::move(job));
        // Counted under the same lock as the push, so waitIdle() cannot see a queued job that is
        // not counted.
        ++unfinished_;
    }
    // Wakes everyone because the request thread and waitIdle() wait on the same condition for
    // different things: waking only one could pick the wrong one.
    queueChanged_.notify_all();
}

// Waits until no job is queued or under way. Their answers have been posted by then, but the
// callbacks still need the main thread to run them. Stopping also ends the wait, since jobs
// dropped from the queue stay in the count.
void HttpBackend::waitIdle() {
    std::unique_lock lock(queueMutex_);
    queueChanged_.wait(lock, [this] { return unfinished_ == 0 || stopping_; });
}

void HttpBackend::runJobs() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(queueMutex_);
            // The condition is tested again after each wake-up, so a wake-up meant for waitIdle()
            // or one without cause does no harm.
            queueChanged_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs without the queue lock, so the game can add requests while this one waits for the
        // network.
        perform(job);
        {
            std::lock_guard lock(queueMutex_);
            // Lowered only after perform() has posted the answer; lowering it when the job is
            // taken would let waitIdle() return during the request.
            --unfinished_;
        }
        queueChanged_.notify_all();
    }
}

// Sends one job and posts exactly one answer. The connection is made if there is none, the body is
// built, and a login reply passes through adoptLogin() before the game gets it. Failures that do
// not come from the service are given its shape by localFailure().
void HttpBackend::perform(Job& job) {
    // Moves the callbacks out of the job, so it may be called only once for each job; that is why
    // each use below ends the method.
    const auto answer = [this, &job](std::optional<std::string> reply, BackendError error) {
        MainThread::post([alive = alive_, reply = std::move(reply), error = std::move(error),
                          onSuccess = std::move(job.onSuccess), onFailure = std::move(job.onFailure)] {
            // The posted function shares the flag and may outlive the client, so it must not touch
            // the client itself. An answer that arrives after destruction is dropped.
            if (!*alive) return;
            if (reply) {
                if (onSuccess) onSuccess(*reply);
            } else if (onFailure) {
                onFailure(error);
            }
        });
    };
    // Made on the first request and again after a lost connection; otherwise the open one is used
    // again. The address is looked up here, on the request thread, so starting an embedded service
    // does not hold up the caller.
    if (!client_) {
        std::string base = options_.baseUrl;
        if (base.empty() && options_.resolveBaseUrl) base = options_.resolveBaseUrl();
        const auto address = HttplibClient::split(base);
        // No client is stored in this case, so the next job looks for the address again.
        if (!address) return answer(std::nullopt, localFailure(503, "No backend service address"));
        client_ = std::make_unique<httplib::Client>(address->base);
        backend::tuneClient(*client_);
        client_->set_keep_alive(true);
        // Splits the seconds into whole seconds and microseconds: 2.5 gives 2 and 500000. Each of
        // the three limits below gets the full time, so one request can take longer than
        // timeoutSeconds.
        const auto whole = static_cast<time_t>(options_.timeoutSeconds);
        const auto micro = static_cast<time_t>((options_.timeoutSeconds - static_cast<double>(whole)) * 1e6);
        client_->set_connection_timeout(whole, micro);
        client_->set_read_timeout(whole, micro);
        client_->set_write_timeout(whole, micro);
    }
    httplib::Headers headers;
    {
        std::lock_guard lock(mutex_);
        // Read for each request, so a token from the job just before is used. Without a login the
        // header is left out.
        if (!loginToken_.empty()) headers.emplace("Authorization", "Bearer " + loginToken_);
    }
    // Called with mutex_ free, because the login bodies lock it themselves and a second lock by
    // the same thread would hang.
    const std::string body = job.body();
    httplib::Result result = client_->Post(job.path.c_str(), headers, body, "application/json");
    if (!result) {
        // The connection is made again for the next request. The error names neither the address nor the
        // body.
        client_.reset();
        // Both cases give status 503 and only the text differs. The job is not sent again here:
        // when a reply is lost, the service may already have done the work.
        const bool refused = result.error() == httplib::Error::Connection;
        return answer(std::nullopt, localFailure(503, refused ? "Could not connect to the backend service"
                                                              : "The backend service did not answer: " +
                                                                    httplib::to_string(result.error())));
    }
    // Only 200 counts as success; any other status, even another in the 200 range, goes to
    // onFailure.
    if (result->status != 200) return answer(std::nullopt, failureOf(result->status, result->body));
    if (job.kind == Kind::Plain) return answer(result->body, {});
    auto reply = adoptLogin(result->body, job.path);
    // The service did answer, but adoptLogin() found no usable login. The game gets a failure with
    // status 502, and the stored identity is unchanged.
    if (!reply) return answer(std::nullopt, localFailure(502, "The login reply carries no profile"));
    answer(std::move(*reply), {});
}

// ---- the device's locale ----

std::string HttpBackend::deviceCountryCode() {
    // The first of these that is set and not empty decides, in the order in which the C library
    // ranks them for messages; the later ones are then not looked at.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (!v || !*v) continue;
        // "en_US.UTF-8" and "en_US@euro" give "US"; "C" and "POSIX" give nothing.
        const std::string s(v);
        const size_t under = s.find('_');
        // This ends the whole search: with LC_ALL set to "C" the result is empty even if LANG is
        // "en_US".
        if (under == std::string::npos) return "";
        std::string country;
        // Takes the letters after the underscore up to the first other character: "fr_ch.UTF-8"
        // gives "CH". The cast to unsigned char is needed because the character functions are
        // undefined for negative values.
        for (size_t i = under + 1; i < s.size() && std::isalpha(static_cast<unsigned char>(s[i])); ++i)
            country += static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
        // Only two-letter codes pass: the region in "es_419" starts with a digit, so no letters
        // are taken and the result is empty.
        return country.size() == 2 ? country : "";
    }
    return "";
}

// Gives the hours east of UTC, negative to the west, with daylight saving included if it applies
// now. It is a fraction where needed: 19800 seconds give 5.5.
double HttpBackend::deviceUtcOffsetHours() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // This form fills the caller's own struct, where std::localtime would use one shared by all
    // threads.
    localtime_r(&now, &local);
    return static_cast<double>(local.tm_gmtoff) / 3600.0;
}

}  // namespace engine
