// vantoril-backend: the game's backend service on its own, on SQLite or PostgreSQL, until interrupted.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "service/GameService.h"
#include "service/Storage.h"

namespace {

// Runs the service as a process: options are read in name and value pairs, the storage is opened
// and migrated, the service is started on it, and the main thread then sleeps until a stop signal.
// Signals are blocked ahead of the storage and the service, so that order must stay. The exit
// status is 2 for a bad command line, 1 when storage or service cannot start, and 0 after a stop
// or --help.
const char* const kUsage =
    "usage: vantoril-backend --db sqlite:PATH|postgresql://... [--port N] [--min-app-version V]\n"
    "                        [--store-page-url URL] [--receipt-key BASE64] [--google-key BASE64]\n"
    "                        [--google-issuer ISS] [--google-client-id ID]\n"
    "  --db ADDRESS          where players are kept: a SQLite file, or a PostgreSQL connection address\n"
    "  --port N              the loopback port to serve on (default 0: any free port, printed at start)\n"
    "  --min-app-version V   refuse logins of older clients with 40322 (default: none refused)\n"
    "  --store-page-url URL  the \"upgradeAppId\" of that refusal\n"
    "  --receipt-key BASE64  the store's Ed25519 public key that purchase tokens are checked against\n"
    "                        (default: the local store's)\n"
    "  --google-key BASE64   the identity provider's Ed25519 public key that id tokens are checked against\n"
    "                        (default: the desktop identity stand-in's)\n"
    "  --google-issuer ISS   the \"iss\" every id token must carry\n"
    "  --google-client-id ID the game's web client id, the \"aud\" every id token must carry\n"
    "Serves the requests of backend/README.md on 127.0.0.1 until SIGINT or SIGTERM.\n";

int usageError(const std::string& message) {
    std::fprintf(stderr, "vantoril-backend: %s\n%s", message.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string db;
    backend::GameServiceOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The one option without a value; it ends the run even when --db is absent.
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Names are tested before the value is fetched, so an unknown last argument is reported as
        // unknown and not as lacking a value.
        if (arg != "--port" && arg != "--db" && arg != "--min-app-version" && arg != "--store-page-url" &&
            arg != "--receipt-key" && arg != "--google-key" && arg != "--google-issuer" &&
            arg != "--google-client-id")
            return usageError("unknown argument " + arg);
        if (i + 1 >= argc) return usageError(arg + " needs a value");
        // Steps past the value: in "--port 8080 --db sqlite:a.db" the names are at 1 and 3. A
        // repeated option keeps its last value.
        const std::string value = argv[++i];
        if (arg == "--db") {
            db = value;
        } else if (arg == "--min-app-version") {
            options.minAppVersion = value;
        } else if (arg == "--store-page-url") {
            options.storePageURL = value;
        } else if (arg == "--receipt-key") {
            options.receiptPublicKey = value;
        } else if (arg == "--google-key") {
            options.google.publicKey = value;
        } else if (arg == "--google-issuer") {
            options.google.issuer = value;
        } else if (arg == "--google-client-id") {
            options.google.audience = value;
        } else {
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            // An empty text would leave `end` at its terminator and pass as 0, hence its own test;
            // "80x" stops at "x".
            if (value.empty() || *end != '\0' || n < 0 || n > 65535)
                return usageError("--port needs a number from 0 to 65535");
            port = static_cast<int>(n);
        }
    }
    if (db.empty()) return usageError("--db is needed");

    // The signals are taken by sigwait below; blocked before any thread starts so that every thread
    // inherits the mask and none is interrupted.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    std::string error;
    // Declared before the service, so it is destroyed after the service that uses it.
    auto storage = backend::openStorage(db, error);
    if (!storage) {
        // The address may carry a password: only the error, which libpq words without it, is shown.
        std::fprintf(stderr, "vantoril-backend: %s\n", error.c_str());
        return 1;
    }
    options.errorLog = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    backend::GameService service(*storage, options);
    if (auto failed = service.start(port)) {
        std::fprintf(stderr, "vantoril-backend: %s\n", failed->c_str());
        return 1;
    }
    std::printf("Backend serving on %s (%s)\n", service.address().c_str(), storage->kind().c_str());
    // Output to a pipe or file is buffered, and without the flush a reader would not learn the
    // chosen port while the service runs.
    std::fflush(stdout);

    int received = 0;
    // A signal that came during the start is still pending and ends this wait at once.
    sigwait(&signals, &received);
    service.stop();
    return 0;
}
