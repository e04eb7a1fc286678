// Default answers of the backend client for requests a client does not provide.
#include "platform/services/Backend.h"

#include "platform/Log.h"
#include "platform/MainThread.h"

namespace engine {

// The shared ending of every request below: it logs at once and hands the failure to
// MainThread::post instead of calling it here. The task keeps the `request` pointer, not a copy of
// the text, so callers must pass a string that outlives it, as the literals below do.
void BackendService::refuse(const char* request, Failure onFailure) {
    Log::error(std::string("Backend request not available: ") + request);
    MainThread::post([request, onFailure = std::move(onFailure)] {
        // A caller may pass an empty Failure; calling one would throw std::bad_function_call. The
        // name goes into the JSON unescaped, so it must hold no quotes or backslashes. For
        // "reconnect" the body reads {"status":501,"message":"reconnect not available"}.
        if (onFailure)
            onFailure(
                {501, 0, std::string("{\"status\":501,\"message\":\"") + request + " not available\"}"});
    });
}

// The stored-identity getters answer directly, with no log entry and no failure callback, so
// asking for them is not treated as a refused request.
std::string BackendService::storedProfileId() const {
    return "";
}
std::string BackendService::storedAnonymousId() const {
    return "";
}
std::string BackendService::storedAuthenticationType() const {
    return "";
}
// These defaults keep no identity, so there is nothing to clear.
void BackendService::forgetStoredIdentity() {}

// The pattern for all requests that follow: the arguments and the Success callback are dropped
// unused, and only Failure is passed on. It is taken by value, so it can be moved into the posted
// task and outlive this call.
void BackendService::authenticateAnonymous(Success, Failure f) {
    refuse("authenticateAnonymous", std::move(f));
}
void BackendService::authenticateGoogleOpenId(const std::string&, const std::string&, bool, Success,
                                              Failure f) {
    refuse("authenticateGoogleOpenId", std::move(f));
}
void BackendService::authenticateApple(const std::string&, const std::string&, bool, Success, Failure f) {
    refuse("authenticateApple", std::move(f));
}
void BackendService::reconnect(Success, Failure f) {
    refuse("reconnect", std::move(f));
}
void BackendService::attachGoogleOpenIdIdentity(const std::string&, const std::string&, Success, Failure f) {
    refuse("attachGoogleOpenIdIdentity", std::move(f));
}
void BackendService::attachAppleIdentity(const std::string&, const std::string&, Success, Failure f) {
    refuse("attachAppleIdentity", std::move(f));
}
void BackendService::mergeGoogleOpenIdIdentity(const std::string&, const std::string&, Success, Failure f) {
    refuse("mergeGoogleOpenIdIdentity", std::move(f));
}
void BackendService::mergeAppleIdentity(const std::string&, const std::string&, Success, Failure f) {
    refuse("mergeAppleIdentity", std::move(f));
}
// Nothing is written or kept for later; the caller learns from the failure alone that its data was
// not taken.
void BackendService::updateEntitySingleton(const std::string&, const std::string&, const std::string&, int,
                                           Success, Failure f) {
    refuse("updateEntitySingleton", std::move(f));
}
void BackendService::getEntitySingleton(const std::string&, Success, Failure f) {
    refuse("getEntitySingleton", std::move(f));
}
void BackendService::updateUserPictureUrl(const std::string&, Success, Failure f) {
    refuse("updateUserPictureUrl", std::move(f));
}
// No user is removed, and the failure tells the caller so.
void BackendService::deleteUser(Success, Failure f) {
    refuse("deleteUser", std::move(f));
}
void BackendService::sendSimpleMessage(const std::vector<std::string>&, const std::string&, Success,
                                       Failure f) {
    refuse("sendSimpleMessage", std::move(f));
}
void BackendService::deleteMessages(const std::string&, const std::vector<std::string>&, Success, Failure f) {
    refuse("deleteMessages", std::move(f));
}
void BackendService::getMessagesPage(const std::string&, Success, Failure f) {
    refuse("getMessagesPage", std::move(f));
}
void BackendService::findUsersByUniversalIdStartingWith(const std::string&, int, Success, Failure f) {
    refuse("findUsersByUniversalIdStartingWith", std::move(f));
}
void BackendService::addFriends(const std::vector<std::string>&, Success, Failure f) {
    refuse("addFriends", std::move(f));
}
void BackendService::removeFriends(const std::vector<std::string>&, Success, Failure f) {
    refuse("removeFriends", std::move(f));
}
void BackendService::listFriends(const std::string&, bool, Success, Failure f) {
    refuse("listFriends", std::move(f));
}
void BackendService::uploadFileFromMemory(const std::string&, const std::string&, bool, bool,
                                          const std::string&, Success, Failure f) {
    refuse("uploadFileFromMemory", std::move(f));
}
// Ends in failure like the others, so a purchase is never reported as verified by this default.
void BackendService::verifyPurchase(const std::string&, const std::string&, Success, Failure f) {
    refuse("verifyPurchase", std::move(f));
}

}  // namespace engine
