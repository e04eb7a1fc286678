// The app's persistent data folder: whole-file read, atomic write, exists and delete.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class DataFolder {
  public:
    // The folder every name is relative to; created on first write.
    static void setRoot(std::string root);
    static const std::string& root();

    // Names are the game's own ("/prefsV2.dat"); a leading slash is allowed.
    static std::string pathOf(std::string_view name);

    static bool exists(std::string_view name);
    static std::optional<std::string> read(std::string_view name);

    // Writes to a temporary file, flushes it to disk and renames it over the old one,
    // so the old file stays whole if anything fails on the way.
    static bool write(std::string_view name, std::string_view bytes);
    static bool remove(std::string_view name);
    // Renames a file inside the folder, replacing any file of the new name.
    static bool rename(std::string_view from, std::string_view to);

    // Test hook: called after the temporary file is written and before the rename;
    // returning false makes the write fail there, as if the process had died.
    static void setBeforeRenameHook(std::function<bool(const std::string& tempPath)> hook);
};

}  // namespace engine
