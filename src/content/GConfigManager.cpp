// Global properties and file list: the reply readers and the typed and loose value reads.
#include "content/GConfigManager.h"

#include <cctype>
#include <charconv>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/Log.h"

namespace {

using Value = GConfigManager::Value;

// Keeps the backend's global properties and file list in one shared instance and converts their
// loosely typed values on request. A property reply is merged into the stored properties, while a
// file-list reply replaces the stored list. The Get methods look a property up by key; the Safely
// methods convert a value or map entry the caller already holds. Both groups share the text and
// whole-number helpers but differ in their fallback: an unreadable number is -1 from Get and 0
// from Safely. Before a reply arrives, lookups simply give their fallbacks.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Accepts only the two words, in any letter case and with spaces or tabs around them. "1" and
// "yes" give nothing, which leaves the fallback to the caller.
std::optional<bool> textBool(std::string_view s) {
    s = trimmed(s);
    auto same = [&](std::string_view word) {
        if (s.size() != word.size()) return false;
        // Only the input is lowered, so the word compared with must be lower case. The cast
        // matters because tolower is undefined for negative char values.
        for (size_t i = 0; i < s.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(s[i])) != word[i]) return false;
        return true;
    };
    if (same("true")) return true;
    if (same("false")) return false;
    return std::nullopt;
}

// The whole text has to be one number in range: " 42 " gives 42, while "42px", "3.5" and
// "3000000000" give nothing.
std::optional<int32_t> textInt(std::string_view s) {
    s = trimmed(s);
    // from_chars does not accept a leading plus sign, so it is removed first.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// from_chars ignores the device's locale, so the decimal separator is always a point. Exponents
// work too: "1e3" gives 1000.
std::optional<double> textNumber(std::string_view s) {
    s = trimmed(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Floating-point JSON numbers are refused even when they are whole, so 5.0 is not read as 5.
std::optional<int32_t> wholeInt32(const Value& v) {
    if (!v.is_number_integer()) return std::nullopt;
    // Tested first because a huge unsigned value read as int64_t could turn negative and slip
    // through the range check.
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
        return static_cast<int32_t>(u);
    }
    const int64_t s = v.get<int64_t>();
    if (s < std::numeric_limits<int32_t>::min() || s > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(s);
}

// Uses find so that asking for an unknown key does not add it. The pointer leads into the store
// and must not be kept past a clear.
const Value* property(const std::string& key) {
    const auto& config = GConfigManager::Instance().m_objectConfig;
    const auto it = config.find(key);
    return it == config.end() ? nullptr : &it->second;
}

std::optional<Value> parseReply(const std::string& json, const char* what) {
    // With exceptions off, malformed text yields a discarded value instead of a throw.
    Value doc = Value::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        engine::Log::error(std::string("The backend's ") + what + " reply is not a JSON object");
        return std::nullopt;
    }
    return doc;
}

}  // namespace

GConfigManager& GConfigManager::Instance() {
    static GConfigManager instance;
    return instance;
}

// Expects entries of the form {"data": {"key": {"value": 5}}} and stores the inner value with its
// JSON type unchanged. A key missing from a later reply keeps its earlier value.
void GConfigManager::OnReadBackendProperties(const std::string& json, void*) {
    const auto doc = parseReply(json, "global properties");
    if (!doc) return;
    const auto data = doc->find("data");
    if (data == doc->end() || !data->is_object()) return;
    for (auto it = data->begin(); it != data->end(); ++it) {
        if (!it->is_object() || !it->contains("value")) continue;
        Instance().m_objectConfig[it.key()] = (*it)["value"];
    }
}

void GConfigManager::OnReadGlobalFileList(const std::string& json, void*) {
    const auto doc = parseReply(json, "global file list");
    if (!doc) return;
    auto& list = Instance().m_fileListDetails;
    // Cleared only once the reply has parsed, so a malformed reply leaves the old list in place. A
    // valid object without file details empties it.
    list.clear();
    const auto data = doc->find("data");
    if (data == doc->end() || !data->is_object()) return;
    const auto files = data->find("fileDetails");
    if (files == data->end() || !files->is_array()) return;
    for (const Value& f : *files) {
        if (!f.is_object()) continue;
        ValueMap entry;
        for (auto it = f.begin(); it != f.end(); ++it) entry[it.key()] = it.value();
        list.push_back(std::move(entry));
    }
}

// Numbers are not treated as truth values: a property holding 1 reads as false, just like a
// missing one.
bool GConfigManager::GetBoolValue(const std::string& key) {
    const Value* v = property(key);
    if (!v) return false;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_string()) return textBool(v->get<std::string>()).value_or(false);
    return false;
}

std::string GConfigManager::GetStringValue(const std::string& key) {
    const Value* v = property(key);
    if (!v) return "";
    if (v->is_string()) return v->get<std::string>();
    // Other kinds come back as their JSON text, for example 5 as "5" and null as "null".
    return v->dump();
}

int32_t GConfigManager::GetIntValue(const std::string& key) {
    const Value* v = property(key);
    if (!v) return -1;
    if (const auto i = wholeInt32(*v)) return *i;
    if (v->is_string()) return textInt(v->get<std::string>()).value_or(-1);
    return -1;
}

float GConfigManager::GetFloatValue(const std::string& key) {
    const Value* v = property(key);
    if (!v) return -1;
    if (v->is_number()) return v->get<float>();
    // Parsed as a double and then narrowed, so long decimals lose precision.
    if (v->is_string()) return static_cast<float>(textNumber(v->get<std::string>()).value_or(-1));
    return -1;
}

std::string GConfigManager::GetAbsoluteFileListURLFromShortName(const std::string& shortName) {
    for (const ValueMap& file : Instance().m_fileListDetails) {
        const auto name = file.find("shortName");
        if (name == file.end() || !name->second.is_string() || name->second.get<std::string>() != shortName)
            continue;
        const auto url = file.find("absoluteUrl");
        // A matching entry without a text URL does not end the search; a later one with the same
        // short name can still answer.
        if (url != file.end() && url->second.is_string()) return url->second.get<std::string>();
    }
    // An unknown name is handed back unchanged, so callers can recognise a miss by comparing the
    // result with what they passed.
    return shortName;
}

// A missing key and an unreadable value both give 0, so the result alone does not tell them apart.
float GConfigManager::ReadFloatSafely(const ValueMap& map, const std::string& key) {
    const auto it = map.find(key);
    return it == map.end() ? 0.0f : ReadFloatSafely(it->second);
}

float GConfigManager::ReadFloatSafely(const Value& v) {
    if (v.is_number()) return static_cast<float>(v.get<double>());
    if (v.is_string()) return static_cast<float>(textNumber(v.get<std::string>()).value_or(0));
    return 0;
}

int32_t GConfigManager::ReadIntSafely(const ValueMap& map, const std::string& key) {
    const auto it = map.find(key);
    return it == map.end() ? 0 : ReadIntSafely(it->second);
}

// Follows the same rules as GetIntValue: "12" gives 12, while 12.5 and "12.5" both give 0.
int32_t GConfigManager::ReadIntSafely(const Value& v) {
    if (const auto i = wholeInt32(v)) return *i;
    if (v.is_string()) return textInt(v.get<std::string>()).value_or(0);
    return 0;
}

bool GConfigManager::ReadBoolSafely(const ValueMap& map, const std::string& key) {
    const auto it = map.find(key);
    return it == map.end() ? false : ReadBoolSafely(it->second);
}

// Only JSON booleans and the words true and false count; everything else, including 1 and null, is
// false.
bool GConfigManager::ReadBoolSafely(const Value& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_string()) return textBool(v.get<std::string>()).value_or(false);
    return false;
}

// Empties both stores but keeps the instance, so references to it stay valid.
void GConfigManager::ResetForTests() {
    Instance().m_objectConfig.clear();
    Instance().m_fileListDetails.clear();
}
