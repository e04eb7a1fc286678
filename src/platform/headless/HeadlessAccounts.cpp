// Headless stand-ins for sign-in, the social SDK, consent and the online-services layer.
#include "platform/headless/HeadlessAccounts.h"

#include "platform/MainThread.h"

namespace engine {

// Scripted answers for account services, with no screen and no network. Setters choose the
// outcome; each request records that it was made, takes the outcome as it stands at that moment
// and posts the callback through MainThread. Changing the script afterwards therefore does not
// alter an answer already on its way. Callbacks may be empty.
void HeadlessGoogleSignIn::configure(const GoogleSignInConfig& config) {
    config_ = config;
    ++configureCount_;
}

GoogleSignInResult HeadlessGoogleSignIn::success(std::string email, std::string idToken) {
    GoogleSignInResult r;
    r.outcome = GoogleSignInResult::Outcome::Success;
    r.email = std::move(email);
    r.idToken = std::move(idToken);
    return r;
}

void HeadlessGoogleSignIn::signIn(std::function<void(const GoogleSignInResult&)> done) {
    ++signInCount_;
    // Copied, not consumed: the same result answers later sign-ins until another is set.
    GoogleSignInResult result = next_;
    if (!config_) {
        // The real client refuses to sign in before it was configured.
        result = {};
        result.outcome = GoogleSignInResult::Outcome::Faulted;
        result.errors.push_back({"DeveloperError", "Sign-in was not configured"});
    }
    MainThread::post([done = std::move(done), result] {
        if (done) done(result);
    });
}

void HeadlessAppleSignIn::signIn(std::function<void(const AppleSignInResult&)> done) {
    ++signInCount_;
    MainThread::post([done = std::move(done)] {
        if (done) done({"Apple sign-in is not available on this platform", "", ""});
    });
}

void HeadlessSocial::initialize(std::function<void()> onInitialized, std::function<void(bool)>) {
    ++state_->initializeCalls;
    // The callback is dropped here, so lifting the hold later does not finish this call;
    // initialize() has to be called again.
    if (hold_) return;
    // The task shares state_ instead of holding `this`, so it can still run after the service is
    // gone.
    MainThread::post([state = state_, done = std::move(onInitialized)] {
        state->initialized = true;
        if (done) done();
    });
}

void HeadlessConsent::requestInfoUpdate(const ConsentRequest& request, Done done) {
    infoRequests_.push_back(request);
    MainThread::post([done = std::move(done), error = infoError_] {
        if (done) done(error);
    });
}

void HeadlessConsent::loadAndShowFormIfRequired(Done dismissed) {
    const bool show = formRequired_;
    if (show) {
        ++formsShown_;
        // A form that fails leaves the consent unchanged and stays due, so the next call shows it
        // again.
        if (!formError_) {
            canRequestAds_ = answerAllowsAds_;
            formRequired_ = false;
        }
    }
    // With no form due, a scripted form error is not reported.
    MainThread::post([dismissed = std::move(dismissed), error = show ? formError_ : std::nullopt] {
        if (dismissed) dismissed(error);
    });
}

// Shown whether or not a form is due, and leaves formRequired_ alone.
void HeadlessConsent::showPrivacyOptionsForm(Done dismissed) {
    ++privacyFormsShown_;
    if (!formError_) canRequestAds_ = answerAllowsAds_;
    MainThread::post([dismissed = std::move(dismissed), error = formError_] {
        if (dismissed) dismissed(error);
    });
}

void HeadlessOnlineServices::initialize(const std::string& environment,
                                        std::function<void(const std::optional<std::string>&)> done) {
    environments_.push_back(environment);
    MainThread::post([done = std::move(done), error = failure_] {
        if (done) done(error);
    });
}

}  // namespace engine
