// Global properties and the global file list as the backend returns them; no flow of the game reads them.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class GConfigManager {
  public:
    using Value = nlohmann::json;
    using ValueMap = std::map<std::string, Value>;

    // The process-wide store, created at first use.
    static GConfigManager& Instance();

    ValueMap m_objectConfig;                  // property name -> bool, number or text
    std::vector<ValueMap> m_fileListDetails;  // one map per file: "shortName", "absoluteUrl", ...

    // Backend reply readers; a reply that is not JSON is logged and changes nothing.
    static void OnReadBackendProperties(const std::string& json, void* context = nullptr);
    static void OnReadGlobalFileList(const std::string& json, void* context = nullptr);

    // Typed reads of a property: false, "", -1 and -1 when it is absent or does not read as that type.
    static bool GetBoolValue(const std::string& key);
    static std::string GetStringValue(const std::string& key);
    static int32_t GetIntValue(const std::string& key);
    static float GetFloatValue(const std::string& key);

    // The absolute address of a file by its short name; the short name itself when no file has it.
    static std::string GetAbsoluteFileListURLFromShortName(const std::string& shortName);

    // Loose reads that never fail: 0 or false when the key is absent or the value does not read.
    static float ReadFloatSafely(const ValueMap& map, const std::string& key);
    static float ReadFloatSafely(const Value& value);
    static int32_t ReadIntSafely(const ValueMap& map, const std::string& key);
    static int32_t ReadIntSafely(const Value& value);
    static bool ReadBoolSafely(const ValueMap& map, const std::string& key);
    static bool ReadBoolSafely(const Value& value);

    static void ResetForTests();
};
