// Running the game's program from a test: its exit status and everything it printed.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct ProgramRun {
    int code = -1;
    std::string output;
};

// Runs a shell command with its error output joined to its output.
inline ProgramRun run(const std::string& command) {
    ProgramRun r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Colours of points of a screenshot, in the order asked, read by the program's own --pixels.
inline std::vector<std::array<int, 3>> screenshotPixels(const std::string& binary, const std::string& shot,
                                                        const std::vector<std::pair<int, int>>& points) {
    std::string args;
    for (auto [x, y] : points) args += " " + std::to_string(x) + "," + std::to_string(y);
    const ProgramRun probe = run("'" + binary + "' --pixels '" + shot + "'" + args);
    std::vector<std::array<int, 3>> out;
    std::istringstream seen(probe.output);
    for (std::string p, hex; seen >> p >> hex;)
        if (hex.size() == 7 && hex[0] == '#')
            out.push_back({std::stoi(hex.substr(1, 2), nullptr, 16), std::stoi(hex.substr(3, 2), nullptr, 16),
                           std::stoi(hex.substr(5, 2), nullptr, 16)});
    return out;
}

inline bool haveXvfb() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

}  // namespace testing_support
