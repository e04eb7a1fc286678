// Work handed to the main thread from elsewhere (worker completions, asset loads, service replies).
#pragma once

#include <functional>

namespace engine {

class MainThread {
  public:
    // Thread-safe; the function runs on the main thread during a later frame.
    static void post(std::function<void()> fn);
    // Runs everything posted before this call; the frame loop calls it once a frame.
    static int drain();
    static size_t pending();
    static void clear();
};

}  // namespace engine
