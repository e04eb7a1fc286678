// Whole-file reads and contained names.
#include "platform/FileUtil.h"

#include <fstream>
#include <sstream>

namespace engine {

// Reads a regular file whole as raw bytes, and judges names by their text alone, without touching
// the disk.
std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    // An empty file still succeeds with an empty string: inserting no characters fails ss, not in.
    if (in.bad()) return std::nullopt;
    return ss.str();
}

bool isContainedName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    // Whole parts are compared, so "a/../b" is refused while "a..b" passes.
    for (const auto& part : std::filesystem::path(name))
        if (part == "..") return false;
    return true;
}

}  // namespace engine
