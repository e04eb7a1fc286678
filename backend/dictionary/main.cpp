// vantoril-dictionary: the game's dictionary service on its own, until interrupted.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dictionary/DictionaryIndex.h"
#include "dictionary/DictionaryService.h"

namespace {

// Parses the command line, opens the WordNet files, serves lookups from them and then waits in the
// main thread for a signal. Requests reach the index through a lambda run on the service's
// threads. Bad arguments exit with 2, a database that cannot be opened or a service that cannot
// start with 1, and --help or a signalled shutdown with 0.
const char* const kUsage =
    "usage: vantoril-dictionary [--port N] [--wordnet DIR]\n"
    "  --port N       the loopback port to serve on (default 0: any free port)\n"
    "  --wordnet DIR  the WordNet database folder (default /usr/share/wordnet)\n"
    "Serves GET /api/v1/entries/en/<word> on 127.0.0.1 until SIGINT or SIGTERM.\n";

int usageError(const std::string& message) {
    std::fprintf(stderr, "vantoril-dictionary: %s\n%s", message.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string wordnet = backend::DictionaryIndex::defaultWordNetDir();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg != "--port" && arg != "--wordnet") return usageError("unknown argument " + arg);
        if (i + 1 >= argc) return usageError(arg + " needs a value");
        // The next argument is the value whatever it looks like: "--port --help" reports a bad
        // port instead of printing the usage.
        const std::string value = argv[++i];
        if (arg == "--wordnet") {
            wordnet = value;
            continue;
        }
        char* end = nullptr;
        const long n = std::strtol(value.c_str(), &end, 10);
        // An empty value needs its own test, since strtol would leave end on the terminator and
        // yield port 0. "80x" stops at the x, and an overflowing number is clamped to a limit of
        // long, outside the range.
        if (value.empty() || *end != '\0' || n < 0 || n > 65535)
            return usageError("--port needs a number from 0 to 65535");
        port = static_cast<int>(n);
    }

    // The signals are taken by sigwait below; blocked before any thread starts so that every thread
    // inherits the mask and none is interrupted.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // Declared before the service, which holds a reference to it through the lambda, so it is
    // destroyed after the service's threads have ended.
    backend::DictionaryIndex index;
    if (auto error = index.open(wordnet)) {
        std::fprintf(stderr, "vantoril-dictionary: %s\n", error->c_str());
        return 1;
    }
    backend::DictionaryService service(
        [&index](const std::string& word) { return index.lookup(word); },
        [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    if (auto error = service.start(port)) {
        std::fprintf(stderr, "vantoril-dictionary: %s\n", error->c_str());
        return 1;
    }
    std::printf("Dictionary serving on %s%s<word>\n", service.address().c_str(),
                std::string(backend::DictionaryService::kEntriesPath).c_str());
    // Output to a pipe is normally block-buffered, so without the flush a reader waiting for the
    // chosen port would see nothing until exit.
    std::fflush(stdout);

    int received = 0;
    // Taking the signal here lets stop() run as ordinary code; joining threads is not allowed in a
    // signal handler.
    sigwait(&signals, &received);
    service.stop();
    return 0;
}
