// Opening web pages and mail on a desktop.
#include "platform/desktop/DesktopUrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>
#include <thread>

#include "platform/Log.h"

extern char** environ;

namespace engine {

namespace {

bool startsWithNoCase(const std::string& s, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

bool DesktopUrlOpener::allowed(const std::string& url) {
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F) return false;
    return (startsWithNoCase(url, "http://") && url.size() > 7) ||
           (startsWithNoCase(url, "https://") && url.size() > 8) ||
           (startsWithNoCase(url, "mailto:") && url.size() > 7);
}

bool DesktopUrlOpener::open(const std::string& url) {
    if (!allowed(url)) {
        Log::error("Not opening an address that is not a web page or a mail: " + url.substr(0, 40));
        return false;
    }
    std::string program = program_;
    std::string arg = url;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::error("Cannot start " + program_ + " to open an address: " + std::strerror(rc));
        return false;
    }
    // The opener usually hands over to a browser and ends at once; its exit is collected apart so
    // that the game never waits for it.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace engine
