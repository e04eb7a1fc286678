// The engine's online-services layer, initialised once at start-up with an environment name ("production").
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace engine {

class OnlineServices {
  public:
    virtual ~OnlineServices() = default;
    // `done` gets the failure's text, or nothing when the layer is up; main thread, later frame.
    virtual void initialize(const std::string& environment,
                            std::function<void(const std::optional<std::string>& error)> done) = 0;
};

}  // namespace engine
