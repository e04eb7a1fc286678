// The game's own backend service started in-process: loopback, a free port, backend.db in the data folder.
#pragma once

#include <string>

namespace engine {

class EmbeddedBackend {
  public:
    // The setting naming a standalone service; empty runs the embedded one.
    static constexpr const char* kBaseUrlSetting = "backendBaseUrl";
    static constexpr const char* kDatabaseFile = "backend.db";

    // The base address requests go to: the setting when set, else the embedded service's (started on
    // first use, on the data folder's backend.db); empty when it cannot start (logged).
    static std::string serviceAddress();
    // Stops the embedded service (program end, tests); the next call starts it again.
    static void stop();
};

}  // namespace engine
