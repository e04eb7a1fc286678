// The privacy-consent service: information update, consent form, whether ads may be requested, privacy
// options.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace engine {

struct ConsentRequest {
    bool underAgeOfConsent = false;
};

class ConsentService {
  public:
    // Empty when the step went well, else the error's text.
    using Done = std::function<void(const std::optional<std::string>& error)>;
    virtual ~ConsentService() = default;

    virtual void requestInfoUpdate(const ConsentRequest& request, Done done) = 0;
    virtual bool formRequired() const = 0;
    // Shows the consent form when one is required; `dismissed` runs when it closes (at once when none is
    // due).
    virtual void loadAndShowFormIfRequired(Done dismissed) = 0;
    virtual bool canRequestAds() const = 0;
    virtual void showPrivacyOptionsForm(Done dismissed) = 0;
    // Whether the game must offer an entry point to the privacy options form.
    enum PrivacyOptionsRequirement { kRequirementUnknown = 0, kNotRequired = 1, kRequired = 2 };
    virtual int privacyOptionsRequirementStatus() const = 0;
};

}  // namespace engine
