// Component types by the names scene files use.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Component.h"

namespace engine {

// Keeps one shared table from type name to factory, so that a component can be built from a
// string; a name must be added before create can find it.
class ComponentRegistry {
  public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    static void add(std::string typeName, Factory factory) {
        // Registering a name again replaces its earlier factory.
        table()[std::move(typeName)] = std::move(factory);
    }
    template <class T>
    static void add(std::string typeName) {
        add(std::move(typeName), [] { return std::make_unique<T>(); });
    }
    // nullptr for a name nothing registered.
    static std::unique_ptr<Component> create(std::string_view typeName) {
        // The map compares std::string keys only, so the view is copied for the lookup.
        auto it = table().find(std::string(typeName));
        return it == table().end() ? nullptr : it->second();
    }
    static bool known(std::string_view typeName) { return table().count(std::string(typeName)) > 0; }

  private:
    static std::map<std::string, Factory>& table() {
        // Built on first use, so add works even during static initialisation in another source
        // file.
        static std::map<std::string, Factory> t;
        return t;
    }
};

}  // namespace engine
