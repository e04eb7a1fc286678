// Headless stand-ins for analytics and the backend client, and the registry's headless set-up.
#include "platform/headless/HeadlessServices.h"

#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Services.h"

namespace engine {

std::string HeadlessAnalytics::Event::text(const std::string& param) const {
    // A parameter of the right name that holds a number does not end the search: a later one of
    // the same name with a text value is still found.
    for (const auto& p : params)
        if (p.name == param)
            if (const auto* s = std::get_if<std::string>(&p.value)) return *s;
    return "";
}

bool HeadlessAnalytics::completeCheck(int status) {
    if (!pendingCheck_) return false;
    // The slot is emptied before the call, so a callback that starts another check keeps it:
    // clearing afterwards would drop the new one. It is set to null by hand because a moved-from
    // std::function is left in an unspecified state.
    auto done = std::move(pendingCheck_);
    pendingCheck_ = nullptr;
    done(status);
    return true;
}

// Gives copies in the order they were logged, so the result stays valid after clear() or further
// events.
std::vector<HeadlessAnalytics::Event> HeadlessAnalytics::eventsNamed(const std::string& name) const {
    std::vector<Event> out;
    for (const auto& e : events_)
        if (e.name == name) out.push_back(e);
    return out;
}

namespace {

// These names must match the operation texts the request methods record. Attaching and merging are
// not logins, so their replies leave the stored identity alone.
bool isLogin(const std::string& operation) {
    return operation == "authenticateAnonymous" || operation == "authenticateGoogleOpenId" ||
           operation == "authenticateApple" || operation == "reconnect";
}

// Puts commas between the ids only: {"a", "b"} gives "a,b", {"a"} gives "a", and no ids give "".
std::string joined(const std::vector<std::string>& ids) {
    std::string out;
    for (const auto& id : ids) out += (out.empty() ? "" : ",") + id;
    return out;
}

}  // namespace

void HeadlessBackend::record(Call call) {
    // Stored before the auto-reply function is asked, so a call it leaves open is already there
    // for succeed() or fail().
    calls_.push_back(std::move(call));
    if (!autoReply_) return;
    auto reply = autoReply_(calls_.back());
    if (!reply) return;
    Call& c = calls_.back();
    // Marked now although the callback runs later, so that succeed() and fail() refuse this call
    // in the meantime.
    c.answered = true;
    // The type held by the reply picks the outcome: a text is a success, a BackendError a failure.
    if (const auto* text = std::get_if<std::string>(&*reply)) {
        // The identity changes here, not in the posted function, so storedProfileId() gives the
        // new id even before the callback has run.
        adoptLogin(c, *text);
        // The posted function owns copies of the callback and the text, so clear() or new calls
        // before the later frame cannot take them away.
        MainThread::post([done = c.onSuccess, text = *text] {
            if (done) done(text);
        });
    } else {
        MainThread::post([done = c.onFailure, error = std::get<BackendError>(*reply)] {
            if (done) done(error);
        });
    }
}

// Takes the identity from a successful login. A reply of {"data":{"profileId":"p1"}} to
// authenticateAnonymous sets the type to "Anonymous" and the profile to "p1", and keeps the
// anonymous id as it was. A reconnect matches none of the three type lines, so the type stays that
// of the login it renews.
void HeadlessBackend::adoptLogin(const Call& call, const std::string& replyJson) {
    if (!isLogin(call.operation)) return;
    if (call.operation == "authenticateAnonymous") authType_ = "Anonymous";
    if (call.operation == "authenticateGoogleOpenId") authType_ = "GoogleOpenId";
    if (call.operation == "authenticateApple") authType_ = "Apple";
    // The last argument turns exceptions off: text that is not JSON gives a discarded value, which
    // fails the object test below. The authentication type has been set by then.
    const auto reply = nlohmann::json::parse(replyJson, nullptr, false);
    if (!reply.is_object() || !reply.contains("data") || !reply["data"].is_object()) return;
    const auto& data = reply["data"];
    // The type is tested first because converting a JSON number or null to a string would throw.
    if (data.contains("profileId") && data["profileId"].is_string()) profileId_ = data["profileId"];
    if (data.contains("anonymousId") && data["anonymousId"].is_string()) anonymousId_ = data["anonymousId"];
}

bool HeadlessBackend::succeed(size_t index, const std::string& replyJson) {
    if (index >= calls_.size() || calls_[index].answered) return false;
    // Marked before the callback runs, so a callback that tries to answer the same call again gets
    // false.
    calls_[index].answered = true;
    adoptLogin(calls_[index], replyJson);
    if (calls_[index].onSuccess) calls_[index].onSuccess(replyJson);
    return true;
}

// Works like succeed() but leaves the stored identity untouched, even when the failed call is a
// login.
bool HeadlessBackend::fail(size_t index, const BackendError& error) {
    if (index >= calls_.size() || calls_[index].answered) return false;
    calls_[index].answered = true;
    if (calls_[index].onFailure) calls_[index].onFailure(error);
    return true;
}

// The results are positions in calls_, ready for succeed() and fail(). They lose their meaning
// after clear(), when numbering starts again at 0.
std::vector<size_t> HeadlessBackend::callsOf(const std::string& operation) const {
    std::vector<size_t> out;
    for (size_t i = 0; i < calls_.size(); ++i)
        if (calls_[i].operation == operation) out.push_back(i);
    return out;
}

std::optional<size_t> HeadlessBackend::lastCall(const std::string& operation) const {
    // Counts down without passing below zero, as size_t has no negative values: three calls are
    // visited as 2, 1, 0, and with no calls the body never runs.
    for (size_t i = calls_.size(); i-- > 0;)
        if (calls_[i].operation == operation) return i;
    return std::nullopt;
}

// Replaces all three values together; forgetStoredIdentity() uses it with empty texts.
void HeadlessBackend::setStoredIdentity(std::string profileId, std::string anonymousId,
                                        std::string authType) {
    profileId_ = std::move(profileId);
    anonymousId_ = std::move(anonymousId);
    authType_ = std::move(authType);
}

void HeadlessBackend::authenticateAnonymous(Success s, Failure f) {
    // The values follow the field order of Call: script, body, the two callbacks, answered,
    // operation, args. The ids are those stored at the time of the call, so a later login does not
    // change what was recorded.
    record({"", "", std::move(s), std::move(f), false, "authenticateAnonymous", {anonymousId_, profileId_}});
}
void HeadlessBackend::authenticateGoogleOpenId(const std::string& email, const std::string& idToken,
                                               bool forceCreate, Success s, Failure f) {
    // The arguments are kept as texts, so a flag is recorded as "true" or "false", here as
    // args[2].
    record({"",
            "",
            std::move(s),
            std::move(f),
            false,
            "authenticateGoogleOpenId",
            {email, idToken, forceCreate ? "true" : "false"}});
}
void HeadlessBackend::authenticateApple(const std::string& userId, const std::string& identityToken,
                                        bool forceCreate, Success s, Failure f) {
    record({"",
            "",
            std::move(s),
            std::move(f),
            false,
            "authenticateApple",
            {userId, identityToken, forceCreate ? "true" : "false"}});
}
void HeadlessBackend::reconnect(Success s, Failure f) {
    record({"", "", std::move(s), std::move(f), false, "reconnect", {authType_, profileId_}});
}
void HeadlessBackend::attachGoogleOpenIdIdentity(const std::string& email, const std::string& idToken,
                                                 Success s, Failure f) {
    // The operation is not one isLogin() knows, so a successful answer leaves the stored identity
    // as it is.
    record({"", "", std::move(s), std::move(f), false, "attachGoogleOpenIdIdentity", {email, idToken}});
}
void HeadlessBackend::attachAppleIdentity(const std::string& userId, const std::string& identityToken,
                                          Success s, Failure f) {
    record({"", "", std::move(s), std::move(f), false, "attachAppleIdentity", {userId, identityToken}});
}
void HeadlessBackend::mergeGoogleOpenIdIdentity(const std::string& email, const std::string& idToken,
                                                Success s, Failure f) {
    record({"", "", std::move(s), std::move(f), false, "mergeGoogleOpenIdIdentity", {email, idToken}});
}
void HeadlessBackend::mergeAppleIdentity(const std::string& userId, const std::string& identityToken,
                                         Success s, Failure f) {
    record({"", "", std::move(s), std::move(f), false, "mergeAppleIdentity", {userId, identityToken}});
}
void HeadlessBackend::updateEntitySingleton(const std::string& entityType, const std::string& dataJson,
                                            const std::string& aclJson, int version, Success s, Failure f) {
    // The entity type and data have fields of their own; the rest goes to args, so version 3 is
    // found as the text "3" in args[1].
    record({entityType,
            dataJson,
            std::move(s),
            std::move(f),
            false,
            "updateEntitySingleton",
            {aclJson, std::to_string(version)}});
}
void HeadlessBackend::getEntitySingleton(const std::string& entityType, Success s, Failure f) {
    record({entityType, "", std::move(s), std::move(f), false, "getEntitySingleton", {}});
}
void HeadlessBackend::updateUserPictureUrl(const std::string& url, Success s, Failure f) {
    record({"", url, std::move(s), std::move(f), false, "updateUserPictureUrl", {}});
}
void HeadlessBackend::deleteUser(Success s, Failure f) {
    record({"", "", std::move(s), std::move(f), false, "deleteUser", {}});
}
void HeadlessBackend::sendSimpleMessage(const std::vector<std::string>& toProfileIds,
                                        const std::string& contentJson, Success s, Failure f) {
    // The recipients become args as they are, one entry for each id, so args.size() is the number
    // of recipients.
    record({"", contentJson, std::move(s), std::move(f), false, "sendSimpleMessage", toProfileIds});
}
void HeadlessBackend::deleteMessages(const std::string& msgbox, const std::vector<std::string>& messageIds,
                                     Success s, Failure f) {
    record({msgbox, "", std::move(s), std::move(f), false, "deleteMessages", messageIds});
}
void HeadlessBackend::getMessagesPage(const std::string& contextJson, Success s, Failure f) {
    record({"", contextJson, std::move(s), std::move(f), false, "getMessagesPage", {}});
}
void HeadlessBackend::findUsersByUniversalIdStartingWith(const std::string& prefix, int maxResults, Success s,
                                                         Failure f) {
    record({"",
            "",
            std::move(s),
            std::move(f),
            false,
            "findUsersByUniversalIdStartingWith",
            {prefix, std::to_string(maxResults)}});
}
void HeadlessBackend::addFriends(const std::vector<std::string>& profileIds, Success s, Failure f) {
    // The ids are recorded twice: {"a", "b"} gives the body "a,b" and two entries in args.
    record({"", joined(profileIds), std::move(s), std::move(f), false, "addFriends", profileIds});
}
void HeadlessBackend::removeFriends(const std::vector<std::string>& profileIds, Success s, Failure f) {
    record({"", joined(profileIds), std::move(s), std::move(f), false, "removeFriends", profileIds});
}
void HeadlessBackend::listFriends(const std::string& platform, bool includeSummaryData, Success s,
                                  Failure f) {
    record({"",
            "",
            std::move(s),
            std::move(f),
            false,
            "listFriends",
            {platform, includeSummaryData ? "true" : "false"}});
}
void HeadlessBackend::uploadFileFromMemory(const std::string& cloudPath, const std::string& fileName,
                                           bool shareable, bool replaceIfExists, const std::string& bytes,
                                           Success s, Failure f) {
    // The file name and bytes take the script and body fields, so args skips them: args[0] is the
    // cloud path, args[1] shareable and args[2] replaceIfExists.
    record({fileName,
            bytes,
            std::move(s),
            std::move(f),
            false,
            "uploadFileFromMemory",
            {cloudPath, shareable ? "true" : "false", replaceIfExists ? "true" : "false"}});
}
void HeadlessBackend::verifyPurchase(const std::string& storeId, const std::string& receiptJson, Success s,
                                     Failure f) {
    record({storeId, receiptJson, std::move(s), std::move(f), false, "verifyPurchase", {}});
}

void Services::installHeadless() {
    installStandIns(false);
}

// Fills only the empty slots and logs an error for each, since a service was needed before the
// program installed its own.
void Services::installMissing() {
    installStandIns(true);
}

void Services::installStandIns(bool onlyMissing) {
    auto provide = [onlyMissing](auto& slot, auto make, const char* name) {
        if (onlyMissing) {
            if (slot) return;
            Log::error(std::string(
                           "Outside service used before the program installed it, using the headless one: ") +
                       name);
        }
        // Reached in both modes: for any slot when replacing, and for an empty one when filling
        // gaps.
        slot = make();
    };
    provide(
        slot<AnalyticsService>(), [] { return std::make_shared<HeadlessAnalytics>(); }, "analytics");
    provide(
        slot<BackendService>(), [] { return std::make_shared<HeadlessBackend>(); }, "backend");
    provide(
        slot<PurchasesService>(), [] { return std::make_shared<HeadlessPurchases>(); }, "purchases");
    provide(
        slot<AdsService>(), [] { return std::make_shared<HeadlessAds>(); }, "ads");
    provide(
        slot<ConsentService>(), [] { return std::make_shared<HeadlessConsent>(); }, "consent");
    provide(
        slot<AttributionService>(), [] { return std::make_shared<HeadlessAttribution>(); }, "attribution");
    provide(
        slot<GoogleSignInService>(), [] { return std::make_shared<HeadlessGoogleSignIn>(); },
        "Google sign-in");
    provide(
        slot<AppleSignInService>(), [] { return std::make_shared<HeadlessAppleSignIn>(); }, "Apple sign-in");
    provide(
        slot<SocialService>(), [] { return std::make_shared<HeadlessSocial>(); }, "social");
    provide(
        slot<ReachabilityService>(), [] { return std::make_shared<HeadlessReachability>(); }, "reachability");
    provide(
        slot<ReviewService>(), [] { return std::make_shared<HeadlessReview>(); }, "review");
    provide(
        slot<NotificationService>(), [] { return std::make_shared<HeadlessNotifications>(); },
        "notifications");
    provide(
        slot<LightningService>(), [] { return std::make_shared<HeadlessLightning>(); }, "lightning");
    provide(
        slot<CrashReportService>(), [] { return std::make_shared<HeadlessCrashReport>(); }, "crash report");
    provide(
        slot<UrlOpener>(), [] { return std::make_shared<HeadlessUrlOpener>(); }, "URL opener");
    // This client starts without a responder, so its requests wait for respond() until a test sets
    // one.
    provide(
        slot<HttpClient>(), [] { return std::make_shared<HeadlessHttpClient>(); }, "HTTP client");
    provide(
        slot<OnlineServices>(), [] { return std::make_shared<HeadlessOnlineServices>(); }, "online services");
}

}  // namespace engine
