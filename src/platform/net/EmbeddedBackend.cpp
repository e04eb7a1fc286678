// Starting and stopping the in-process backend service.
#include "platform/net/EmbeddedBackend.h"

#include <memory>
#include <mutex>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "service/GameService.h"
#include "service/Storage.h"

namespace engine {
namespace {

// Runs one backend service inside the process, with its storage, and hands out its address.
// serviceAddress() prefers the configured address, else starts the service on first use; stop()
// ends it so that a later call can start it anew. Both work on this shared state under its mutex.
struct Embedded {
    std::mutex mutex;
    // Declared before the service that uses it, so it is destroyed after it.
    std::unique_ptr<backend::Storage> storage;
    std::unique_ptr<backend::GameService> service;
};

Embedded& embedded() {
    static Embedded e;
    return e;
}

}  // namespace

std::string EmbeddedBackend::serviceAddress() {
    // A configured address returns before the lock and starts nothing.
    if (std::string base = Settings::getServiceAddress(kBaseUrlSetting); !base.empty()) return base;
    auto& e = embedded();
    std::lock_guard lock(e.mutex);
    if (e.service) return e.service->address();
    std::string error;
    auto storage = backend::openStorage("sqlite:" + DataFolder::pathOf(kDatabaseFile), error);
    if (!storage) {
        Log::error("The backend service cannot start: " + error);
        return "";
    }
    backend::GameServiceOptions options;
    options.minAppVersion = Settings::getString("minAppVersion", "");
    options.storePageURL = Settings::getString("storePageURL", "");
    options.receiptPublicKey =
        Settings::getString("storeReceiptKey", backend::receipts::kLocalStorePublicKey);
    options.google.publicKey = Settings::getString("googleTokenKey", options.google.publicKey);
    options.google.issuer = Settings::getString("googleTokenIssuer", options.google.issuer);
    options.google.audience = Settings::getString("googleWebClientId", options.google.audience);
    options.errorLog = [](const std::string& line) { Log::error(line); };
    auto service = std::make_unique<backend::GameService>(*storage, options);
    // Port 0 asks for a free port, so the address is known only after the start.
    if (auto failed = service->start(0)) {
        Log::error("The backend service cannot start: " + *failed);
        return "";
    }
    // Stored only after a successful start: a failed one leaves both empty and the next call tries
    // again.
    e.storage = std::move(storage);
    e.service = std::move(service);
    return e.service->address();
}

void EmbeddedBackend::stop() {
    auto& e = embedded();
    std::lock_guard lock(e.mutex);
    // The service goes first because it works on the storage.
    e.service.reset();
    e.storage.reset();
}

}  // namespace engine
