// The app's persistent data folder: whole-file read, atomic write, exists and delete.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class DataFolder {
  public:
    // The folder every name is relative to; created on first write.
    static void setRoot(std::string root);
    static const std::string& root();

    // Names are the game's own ("/prefsV2.dat"); a leading slash is allowed.
    static std::string pathOf(std::string_view name);

    // A regular file of that name.
    static bool exists(std::string_view name);
    // Anything of that name, a folder or a link included.
    static bool present(std::string_view name);
    // The names of the entries directly in the folder.
    static std::vector<std::string> list();
    static std::optional<std::string> read(std::string_view name);

    // Writes to a temporary file, flushes it to disk and renames it over the old one,
    // so the old file stays whole if anything fails on the way.
    // With `previous`, the file being replaced is first kept under that name (the last generation but
    // one), and the current file is whole at every moment.
    static bool write(std::string_view name, std::string_view bytes, std::string_view previous = {});
    static bool remove(std::string_view name);
    // Removes a file or a folder with everything in it.
    static bool removeAll(std::string_view name);
    // Renames a file inside the folder, replacing any file of the new name.
    static bool rename(std::string_view from, std::string_view to);

    // Test hook: called after the temporary file is written and before the rename;
    // returning false makes the write fail there, as if the process had died.
    static void setBeforeRenameHook(std::function<bool(const std::string& tempPath)> hook);
    // Fault hook for tests: called before every atomic replace a write makes (the previous generation's
    // and the file's own), with its number counted from 1 since the hook was set; false makes that
    // replace fail. A test stops the process inside it to stand for a kill at that moment.
    static void setReplaceHook(std::function<bool(int replaceNumber)> hook);
};

}  // namespace engine
