// Headless stand-ins for sign-in, the social SDK, consent and the online-services layer.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/AppleSignIn.h"
#include "platform/services/Consent.h"
#include "platform/services/GoogleSignIn.h"
#include "platform/services/OnlineServices.h"
#include "platform/services/Social.h"

namespace engine {

// Answers every sign-in with the scripted result (a success for "player@example.com" unless told otherwise).
class HeadlessGoogleSignIn : public GoogleSignInService {
  public:
    using Service = GoogleSignInService;
    void configure(const GoogleSignInConfig& config) override;
    bool configured() const override { return config_.has_value(); }
    void signIn(std::function<void(const GoogleSignInResult&)> done) override;

    void setNextResult(GoogleSignInResult result) { next_ = std::move(result); }
    static GoogleSignInResult success(std::string email, std::string idToken);
    const std::optional<GoogleSignInConfig>& config() const { return config_; }
    int configureCount() const { return configureCount_; }
    int signInCount() const { return signInCount_; }

  private:
    std::optional<GoogleSignInConfig> config_;
    GoogleSignInResult next_ = success("player@example.com", "headless-id-token");
    int configureCount_ = 0;
    int signInCount_ = 0;
};

// This platform has no Apple sign-in: every attempt ends with an error.
class HeadlessAppleSignIn : public AppleSignInService {
  public:
    using Service = AppleSignInService;
    bool supported() const override { return false; }
    void signIn(std::function<void(const AppleSignInResult&)> done) override;
    int signInCount() const { return signInCount_; }

  private:
    int signInCount_ = 0;
};

// Comes up one frame after initialize() unless held back; counts activations.
class HeadlessSocial : public SocialService {
  public:
    using Service = SocialService;
    bool initialized() const override { return state_->initialized; }
    void initialize(std::function<void()> onInitialized, std::function<void(bool)> onHideGame) override;
    void activateApp() override { ++state_->activations; }

    int initializeCount() const { return state_->initializeCalls; }
    int activations() const { return state_->activations; }
    // While held, initialize() records the call and never finishes.
    void holdInitialization(bool hold) { hold_ = hold; }

  private:
    struct State {
        bool initialized = false;
        int initializeCalls = 0;
        int activations = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    bool hold_ = false;
};

// Scripted consent: whether a form is due, its outcome, and whether ads may then be requested.
class HeadlessConsent : public ConsentService {
  public:
    using Service = ConsentService;
    void requestInfoUpdate(const ConsentRequest& request, Done done) override;
    bool formRequired() const override { return formRequired_; }
    void loadAndShowFormIfRequired(Done dismissed) override;
    bool canRequestAds() const override { return canRequestAds_; }
    void showPrivacyOptionsForm(Done dismissed) override;
    int privacyOptionsRequirementStatus() const override { return privacyStatus_; }

    void setInfoUpdateError(std::optional<std::string> error) { infoError_ = std::move(error); }
    void setFormRequired(bool required) { formRequired_ = required; }
    void setFormError(std::optional<std::string> error) { formError_ = std::move(error); }
    // What the player's answer allows once a form was shown (and what holds before any form).
    void setCanRequestAds(bool allowed) { canRequestAds_ = allowed; }
    void setAnswerAllowsAds(bool allowed) { answerAllowsAds_ = allowed; }
    // Where the player is asked to offer the privacy options (required unless told otherwise).
    void setPrivacyOptionsRequirement(int status) { privacyStatus_ = status; }

    const std::vector<ConsentRequest>& infoRequests() const { return infoRequests_; }
    int formsShown() const { return formsShown_; }
    int privacyFormsShown() const { return privacyFormsShown_; }

  private:
    std::optional<std::string> infoError_;
    std::optional<std::string> formError_;
    bool formRequired_ = false;
    bool canRequestAds_ = true;
    bool answerAllowsAds_ = true;
    int privacyStatus_ = kRequired;
    std::vector<ConsentRequest> infoRequests_;
    int formsShown_ = 0;
    int privacyFormsShown_ = 0;
};

class HeadlessOnlineServices : public OnlineServices {
  public:
    using Service = OnlineServices;
    void initialize(const std::string& environment,
                    std::function<void(const std::optional<std::string>&)> done) override;
    void setFailure(std::optional<std::string> error) { failure_ = std::move(error); }
    const std::vector<std::string>& environments() const { return environments_; }

  private:
    std::optional<std::string> failure_;
    std::vector<std::string> environments_;
};

}  // namespace engine
