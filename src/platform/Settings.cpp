// The settings file shipped with the game.
#include "platform/Settings.h"

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/Log.h"

namespace engine {
namespace {

// Reads one JSON object into a process-wide table that the getters look up by name. load parses
// without the lock and swaps the result in under it, so a reader sees the old table or the new
// one, not a mix. A load replaces the whole table, so set has to come after it to last. The mutex
// is not recursive: code that holds it must not call a method that locks it.
struct State {
    std::mutex mutex;
    nlohmann::json values = nlohmann::json::object();
    std::string error;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

std::string Settings::shippedPath() {
    return std::string(VANTORIL_SOURCE_ASSETS) + "/Settings/settings.json";
}

bool Settings::load(const std::string& path) {
    // Has to run before load takes the lock itself, since it locks the same mutex. It also empties
    // the table, so values of an earlier load do not outlive a failed one.
    auto fail = [&](const std::string& why) {
        std::lock_guard lock(state().mutex);
        state().values = nlohmann::json::object();
        state().error = "Settings file " + path + " " + why;
        Log::error(state().error);
        return false;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("is missing or cannot be opened");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return fail("cannot be read");
    // The false turns exceptions off: broken text, an empty file included, gives a discarded value
    // instead of a throw.
    nlohmann::json parsed = nlohmann::json::parse(text.str(), nullptr, false);
    if (parsed.is_discarded()) return fail("is damaged: it is not valid JSON");
    if (!parsed.is_object()) return fail("is damaged: it does not hold one JSON object");
    std::lock_guard lock(state().mutex);
    state().values = std::move(parsed);
    state().error.clear();
    return true;
}

std::string Settings::error() {
    std::lock_guard lock(state().mutex);
    return state().error;
}

std::string Settings::getString(std::string_view key, std::string_view fallback) {
    std::lock_guard lock(state().mutex);
    auto it = state().values.find(key);
    if (it == state().values.end() || !it->is_string()) return std::string(fallback);
    return it->get<std::string>();
}

int64_t Settings::getInt(std::string_view key, int64_t fallback) {
    std::lock_guard lock(state().mutex);
    auto it = state().values.find(key);
    if (it == state().values.end() || !it->is_number_integer()) return fallback;
    // A number above INT64_MAX does not fit the result, so it counts as missing.
    if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return fallback;
    return it->get<int64_t>();
}

std::string Settings::getServiceAddress(std::string_view key) {
    std::string base = getString(key, "");
    // "http://host/" and "http://host" name the same service.
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base;
}

// The value is stored as text, so getInt answers its fallback for this key.
void Settings::set(std::string_view key, const std::string& value) {
    std::lock_guard lock(state().mutex);
    state().values[std::string(key)] = value;
}

void Settings::reset() {
    std::lock_guard lock(state().mutex);
    state().values = nlohmann::json::object();
    state().error.clear();
}

}  // namespace engine
