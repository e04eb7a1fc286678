// The settings file shipped with the game: named texts and numbers, each with a built-in default.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// The file is one flat JSON object ("name": text or integer). Every caller passes the built-in
// default, which equals the shipped value, so a missing or damaged file leaves the game working;
// the failure is kept as a clear error that names the file, for the start-up screen to show.
class Settings {
  public:
    // The shipped file, Assets/Settings/settings.json.
    static std::string shippedPath();

    // Replaces the loaded values with the file's; on failure no value is loaded and error() says why.
    static bool load(const std::string& path);
    static bool loadShipped() { return load(shippedPath()); }

    // Empty while the last load succeeded (or none was tried).
    static std::string error();

    static std::string getString(std::string_view key, std::string_view fallback);
    static int64_t getInt(std::string_view key, int64_t fallback);
    // A service's base address, without trailing slashes; empty (the default) when the game runs its own.
    static std::string getServiceAddress(std::string_view key);

    // Puts a text value in place of the file's (a command-line choice).
    static void set(std::string_view key, const std::string& value);

    // Forgets the loaded values and the error; every getter answers its default again.
    static void reset();
};

}  // namespace engine
