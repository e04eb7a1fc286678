// The internet reachability check: each check raises a result with a connected flag to every listener.
#pragma once

#include <functional>

namespace engine {

enum class ReachabilityKind { NotReachable, ViaCarrier, ViaLocalNetwork };

struct ReachabilityResult {
    bool connected = false;
    ReachabilityKind kind = ReachabilityKind::NotReachable;
};

class ReachabilityService {
  public:
    using Listener = std::function<void(const ReachabilityResult&)>;
    virtual ~ReachabilityService() = default;

    // Returns an id for removeListener; listeners are called on the main thread.
    virtual int addListener(Listener listener) = 0;
    virtual void removeListener(int id) = 0;
    // Starts a check; its result reaches the listeners in a later frame.
    virtual void check() = 0;
};

}  // namespace engine
