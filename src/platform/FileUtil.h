// Whole-file reads and the rule that keeps names of content inside their folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// The bytes of a regular file; nothing when it is missing, not a file or cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// A relative name that cannot leave the folder it is looked up in: not empty, not absolute, no "..",
// no backslash and no NUL.
bool isContainedName(const std::string& name);

}  // namespace engine
