// Scenes as data: Assets/Scenes/<name>.json read into object trees, components and templates.
//
// {"objects": [ {"name": "Canvas", "active": true, "position": [0, 0, 0], "rotation": 0,
//                "scale": [1, 1], "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1],
//                "pivot": [0.5, 0.5], "pos": [0, 0], "size": [0, 0]},
//                "components": [{"type": "Spinner", "enabled": true, "speed": 90, "target": "./Logo"}],
//                "children": [ ... ]},
//               {"template": "Tile", "name": "Tile1", "position": [1, 0]} ],
//  "templates": {"Tile": { ...an object... }}}
//
// A big scene is kept as several files: {"include": "Setup_Main.Hud"} in a list of objects stands for
// the objects of Setup_Main.Hud.json (found like a scene), whose templates join the scene's.
//
// A reference field holds an object path: absolute from a root ("Canvas/Pane/Button") or, when it
// starts with "./" or "../", relative to the object that owns the component. References resolve
// once the whole file is built, so they may point forward.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace engine {

// A scene read from its file but not yet live: nothing has woken.
struct SceneData {
    std::string name;
    std::string file;
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<std::pair<std::string, std::unique_ptr<GameObject>>> templates;

    // Moves templates and roots into `scene`; the roots wake and enable in file order.
    void moveInto(Scene& scene);
};

class SceneLoader {
  public:
    // Folders searched in order for <name>.json: the authored scenes, then the generated ones.
    static const std::vector<std::string>& searchDirs();
    static void setSearchDirs(std::vector<std::string> dirs);
    static void resetSearchDirs();

    // The file of a scene, or nothing when no folder holds it or the name is not a plain name.
    static std::optional<std::string> locate(std::string_view name);
    // Reads and builds a scene; on failure `error` holds one line naming the file and the object.
    static std::optional<SceneData> read(std::string_view name, std::string& error);
    // Builds a scene from JSON text; `file` names it in error lines.
    static std::optional<SceneData> parse(std::string_view text, const std::string& file, std::string& error);
};

}  // namespace engine
