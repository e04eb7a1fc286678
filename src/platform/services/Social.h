// The social-network SDK: initialised once, then told the app is active at each login.
#pragma once

#include <functional>

namespace engine {

class SocialService {
  public:
    virtual ~SocialService() = default;
    virtual bool initialized() const = 0;
    // `onInitialized` runs on the main thread once the SDK is up; `onHideGame` when it covers the game.
    virtual void initialize(std::function<void()> onInitialized,
                            std::function<void(bool gameShown)> onHideGame) = 0;
    virtual void activateApp() = 0;
};

}  // namespace engine
