// Typed access to one component's fields in a scene file, with deferred object references.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace engine {

class GameObject;

class ComponentFields {
  public:
    // `fields` is the component's JSON object; `objectPath` names the owner in error lines.
    ComponentFields(const nlohmann::json& fields, std::string objectPath, std::string componentType);

    bool has(std::string_view key) const;

    // Each getter leaves `out` alone when the key is absent and returns true; a value of the
    // wrong type records an error and returns false.
    bool get(std::string_view key, bool& out);
    bool get(std::string_view key, int& out);
    bool get(std::string_view key, float& out);
    bool get(std::string_view key, std::string& out);
    bool get(std::string_view key, Vec2& out);   // [x, y]
    bool get(std::string_view key, Vec3& out);   // [x, y] or [x, y, z]
    bool get(std::string_view key, Color& out);  // [r, g, b] or [r, g, b, a], or "#RRGGBB[AA]"
    bool get(std::string_view key, std::vector<std::string>& out);
    bool get(std::string_view key, std::vector<float>& out);
    // The raw JSON of a field, for component-specific shapes (clips, lists of records).
    const nlohmann::json* raw(std::string_view key) const;

    // An object reference by path ("Canvas/Pane/Button"), resolved once the whole scene is built:
    // absolute from a scene root, or relative to the owner when it starts with "./".
    bool ref(std::string_view key, GameObject** out);
    bool refList(std::string_view key, std::vector<GameObject*>* out);

    // Records an error in the owner's terms ("field 'x': ...").
    void fail(std::string message);
    bool ok() const { return errors_.empty(); }
    const std::vector<std::string>& errors() const { return errors_; }

    struct PendingRef {
        std::string path;
        GameObject** single = nullptr;
        std::vector<GameObject*>* list = nullptr;
        size_t listIndex = 0;
    };
    const std::vector<PendingRef>& pendingRefs() const { return refs_; }
    const std::string& objectPath() const { return objectPath_; }

  private:
    const nlohmann::json* find(std::string_view key) const;
    bool wrongType(std::string_view key, const char* expected);

    const nlohmann::json& fields_;
    std::string objectPath_;
    std::string componentType_;
    std::vector<std::string> errors_;
    std::vector<PendingRef> refs_;
};

}  // namespace engine
