// Scene files: parsing, building object trees from JSON, templates and reference resolution.
#include "platform/SceneLoader.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/ComponentFields.h"
#include "platform/ComponentRegistry.h"

namespace engine {
namespace {

using nlohmann::json;

// Scene files are small; anything this large is not one.
constexpr std::streamoff kMaxSceneBytes = 32 * 1024 * 1024;
// Deeper nesting than this is a broken (or hostile) file, not a scene.
constexpr int kMaxDepth = 200;
// Templates that each hold copies of the next multiply: a file of a few lines could ask for millions
// of objects. No scene of the game comes near this.
constexpr size_t kMaxObjects = 50000;

// An entry with a key outside this set is refused, so a misspelt field stops the load instead of
// being ignored. A new object field needs its key here as well as the code that reads it.
const std::set<std::string> kObjectKeys = {"name", "active",     "position", "rotation", "scale",
                                           "rect", "components", "children", "template"};
const std::set<std::string> kRectKeys = {"anchorMin", "anchorMax", "pivot", "pos", "size"};

// Declared ahead because SceneLoader::read calls it before the definition further down.
std::optional<std::string> readSceneText(const std::string& file, std::string& error);

// A function-local static is built on first use, so other static initialisers may call this. The
// order is the priority: locate takes the first folder that has the file.
std::vector<std::string>& dirs() {
    static std::vector<std::string> d = {std::string(VANTORIL_SOURCE_ASSETS) + "/Scenes",
                                         std::string(VANTORIL_BUILD_ASSETS) + "/Scenes"};
    return d;
}

// The name becomes part of a file path, so separators and a leading dot are refused: "../Menu"
// fails on its first character and "a/b" on the slash, while "Level.1" passes. The explicit ranges
// keep the test independent of the locale.
bool plainName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.front() == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || c == ' ' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// Keeps an error on a single log line; "\r\n" becomes two spaces.
std::string oneLine(std::string s) {
    std::replace(s.begin(), s.end(), '\n', ' ');
    std::replace(s.begin(), s.end(), '\r', ' ');
    return s;
}

// One component's references, resolved once every object exists.
struct PendingRefs {
    // Not owned. The address holds while trees are being assembled, since moving a unique_ptr does
    // not move its object.
    GameObject* owner;
    std::string ownerLabel;  // "Canvas/Pane" or "template Tile: Tile/Label"
    std::string type;
    // These entries point into the component's own fields, so the component must stay alive until
    // resolve has run.
    std::vector<ComponentFields::PendingRef> refs;
    bool inTemplate;
};

// Works in two stages: every tree is built first, with references only noted in pending_, then the
// references are looked up. That lets a component name an object that comes later in the file.
// Holds state for one document, so use a new Builder for each.
class Builder {
  public:
    Builder(const json& doc, std::string& error) : doc_(doc), error_(error) {}

    bool build(SceneData& out) {
        if (!doc_.is_object()) return fail("", "the file must hold a JSON object");
        for (auto it = doc_.begin(); it != doc_.end(); ++it)
            if (it.key() != "objects" && it.key() != "templates")
                return fail("", "unknown key '" + it.key() + "'");
        // Set before any object is built, because an object may name a template. The templates are
        // checked in full only when something uses them or in the loop further down.
        if (auto it = doc_.find("templates"); it != doc_.end()) {
            if (!it->is_object()) return fail("", "'templates' must be an object of named objects");
            templates_ = &*it;
        }
        // A file without "objects" is accepted and gives a scene with no roots.
        if (auto it = doc_.find("objects"); it != doc_.end()) {
            if (!it->is_array()) return fail("", "'objects' must be a list of objects");
            for (const auto& j : *it) {
                auto go = buildObject(j, "", "GameObject", nullptr, 0, false);
                if (!go) return false;
                out.roots.push_back(std::move(go));
            }
        }
        if (templates_) {
            for (auto it = templates_->begin(); it != templates_->end(); ++it) {
                templateLabel_ = "template " + it.key() + ": ";
                // The template's own name goes on the stack, so a body that uses itself, directly
                // or through another template, is caught at the inner use.
                stack_.push_back(it.key());
                auto go = buildObject(it.value(), "", it.key(), nullptr, 0, true);
                stack_.pop_back();
                if (!go) return false;
                out.templates.emplace_back(it.key(), std::move(go));
            }
            templateLabel_.clear();
        }
        // References from templates are looked up here too, so an absolute path names an object in
        // the scene's roots, never one in a template tree.
        roots_ = &out.roots;
        for (auto& p : pending_)
            if (!resolve(p)) return false;
        return true;
    }

  private:
    // Only the first error is kept, so a caller further up can fail again without hiding the
    // cause. In template Tile, path "Tile/Label" gives "template Tile: Tile/Label: " and then the
    // message. Returns false so that callers can return the call itself.
    bool fail(const std::string& path, const std::string& message) {
        if (error_.empty()) error_ = (path.empty() ? templateLabel_ : templateLabel_ + path + ": ") + message;
        return false;
    }
    std::unique_ptr<GameObject> failed(const std::string& path, const std::string& message) {
        fail(path, message);
        return nullptr;
    }

    const json* findTemplate(const std::string& name) const {
        if (!templates_) return nullptr;
        auto it = templates_->find(name);
        return it == templates_->end() ? nullptr : &*it;
    }

    // Builds one entry and everything below it. The name is forcedName if given, else the entry's
    // "name", else defaultName. On failure the partial tree is freed on the way out; pending_ may
    // then hold dead owners, so build must stop before resolving, as it does.
    std::unique_ptr<GameObject> buildObject(const json& j, const std::string& parentPath,
                                            const std::string& defaultName, const std::string* forcedName,
                                            int depth, bool inTemplate) {
        // Errors found before the real name is known use the default one for their path.
        const std::string where = parentPath.empty() ? defaultName : parentPath + "/" + defaultName;
        // Stepping into a template adds a level just as a child does, so long template chains meet
        // this limit too.
        if (depth > kMaxDepth)
            return failed(where, "objects nested deeper than " + std::to_string(kMaxDepth));
        if (!j.is_object()) return failed(where, "an object must be a JSON object");
        // Counts entries over the whole document, not finished objects. Using a template with two
        // children adds 4: the entry, the template's body and the two children, though 3 objects
        // result.
        if (++built_ > kMaxObjects)
            return failed(where, "the file builds more than " + std::to_string(kMaxObjects) + " objects");

        std::string name = forcedName ? *forcedName : defaultName;
        if (auto it = j.find("name"); it != j.end() && !forcedName) {
            if (!it->is_string()) return failed(where, "'name' must be a string");
            name = it->get<std::string>();
        }
        // Reference paths are split at '/', so a name containing one could not be reached.
        if (name.empty() || name.find('/') != std::string::npos)
            return failed(where, "an object name must be non-empty and without '/'");
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!kObjectKeys.count(it.key())) return failed(path, "unknown key '" + it.key() + "'");

        std::unique_ptr<GameObject> go;
        if (auto it = j.find("template"); it != j.end()) {
            if (!it->is_string()) return failed(path, "'template' must be a template name");
            const std::string tname = it->get<std::string>();
            const json* tj = findTemplate(tname);
            if (!tj) return failed(path, "unknown template \"" + tname + "\"");
            // Only templates still being expanded are on the stack. A using B using A is refused,
            // while two uses of A side by side are fine because the first has been popped.
            if (std::find(stack_.begin(), stack_.end(), tname) != stack_.end())
                return failed(path, "template \"" + tname + "\" contains itself");
            stack_.push_back(tname);
            // The instance's own name wins over the template's.
            const bool named = j.contains("name");
            // The body is built in place of this entry, hence the same parentPath. If template
            // Tile has a body named "Cell", an entry named "T1" gives T1, and an entry without a
            // name gives Cell, since tname is passed only as the default.
            go = buildObject(*tj, parentPath, named ? name : tname, named ? &name : nullptr, depth + 1,
                             inTemplate);
            stack_.pop_back();
            if (!go) return nullptr;
            // The name may have come from the template's body, so the path is rebuilt before it is
            // used for errors and children.
            path = parentPath.empty() ? go->name() : parentPath + "/" + go->name();
        } else {
            go = std::make_unique<GameObject>(name);
        }
        // For a template instance this runs a second time on the same object, after the body's own
        // fields, so the entry's values override the template's.
        if (!readObjectFields(j, *go, path)) return nullptr;

        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array()) return failed(path, "'components' must be a list");
            // An instance's components and children are added after those its template has already
            // put on the object.
            for (const auto& cj : *it)
                if (!addComponent(cj, *go, path, inTemplate)) return nullptr;
        }
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) return failed(path, "'children' must be a list of objects");
            for (const auto& chj : *it) {
                auto child = buildObject(chj, path, "GameObject", nullptr, depth + 1, inTemplate);
                if (!child) return nullptr;
                go->addChild(std::move(child));
            }
        }
        return go;
    }

    bool readObjectFields(const json& j, GameObject& go, const std::string& path) {
        ComponentFields f(j, path, "object");
        // Starts from the current state, so an instance without "active" keeps what its template
        // set.
        bool active = go.activeSelf();
        Transform& t = go.transform();
        f.get("active", active);
        f.get("position", t.localPosition);
        f.get("rotation", t.localRotationZ);
        // The raw value is needed to see how many numbers were given: [2, 2] ends as (2, 2, 1),
        // while three numbers set the depth as well.
        if (const json* s = f.raw("scale")) {
            f.get("scale", t.localScale);
            if (s->is_array() && s->size() == 2) t.localScale.z = 1;  // a flat scale leaves depth alone
        }
        // Checked before "rect" is read, so the first error in the plain fields is the one
        // reported. Values already written do not matter, as the caller drops the object.
        if (!f.ok()) return fail(path, f.errors().front());
        go.setActive(active);

        if (const json* r = f.raw("rect")) {
            if (!r->is_object()) return fail(path, "'rect' must be an object");
            for (auto it = r->begin(); it != r->end(); ++it)
                if (!kRectKeys.count(it.key())) return fail(path, "rect: unknown key '" + it.key() + "'");
            ComponentFields rf(*r, path, "rect");
            RectTransform& rt = go.rect();
            rf.get("anchorMin", rt.anchorMin);
            rf.get("anchorMax", rt.anchorMax);
            rf.get("pivot", rt.pivot);
            rf.get("pos", rt.anchoredPosition);
            rf.get("size", rt.sizeDelta);
            if (!rf.ok()) return fail(path, rf.errors().front());
        }
        return true;
    }

    // Creates a component by its registered type name, lets it read its own fields, then hands it
    // to the object. Types must be registered before a scene is loaded: "Spinner" is unknown until
    // registerSampleComponents has run.
    bool addComponent(const json& cj, GameObject& go, const std::string& path, bool inTemplate) {
        if (!cj.is_object()) return fail(path, "a component must be a JSON object");
        auto t = cj.find("type");
        if (t == cj.end() || !t->is_string()) return fail(path, "a component needs a 'type' name");
        const std::string type = t->get<std::string>();
        auto c = ComponentRegistry::create(type);
        if (!c) return fail(path, "unknown component type \"" + type + "\"");
        bool enabled = true;
        if (auto e = cj.find("enabled"); e != cj.end()) {
            if (!e->is_boolean()) return fail(path, type + ": field 'enabled' must be a boolean");
            enabled = e->get<bool>();
        }
        ComponentFields fields(cj, path, type);
        const bool read = c->readFields(fields);
        // A recorded field error says more than a bare false from readFields, so it is tested
        // first; the general message covers a refusal that recorded nothing.
        if (!fields.ok()) return fail(path, fields.errors().front());
        if (!read) return fail(path, type + ": fields not accepted");
        // Set before the component is attached, so addComponent already sees the final state.
        c->setEnabled(enabled);
        go.addComponent(std::move(c));
        // The reader is local to this call, so its list is copied. The addresses in it stay good
        // after the move above, which passes on ownership without moving the component.
        if (!fields.pendingRefs().empty())
            pending_.push_back({&go, templateLabel_, type, fields.pendingRefs(), inTemplate});
        return true;
    }

    // Finds the object a reference names, or nullptr. Only "." and ".." starts are relative: from
    // Canvas/Pane, "../Title" is Canvas/Title and "./Title" is a child of Pane, but plain "Title"
    // is a root of that name.
    GameObject* lookup(GameObject* owner, std::string_view p) const {
        const bool relative = p == "." || p == ".." || p.starts_with("./") || p.starts_with("../");
        if (!relative) {
            while (!p.empty() && p.front() == '/') p.remove_prefix(1);
            const size_t slash = p.find('/');
            const std::string_view first = p.substr(0, slash);
            // Roots may share a name, so a miss below one goes on to the next. The relative walk
            // below does not do this: it takes the first child that matches each segment.
            for (auto& r : *roots_) {
                if (r->name() != first) continue;
                if (slash == std::string_view::npos) return r.get();
                if (GameObject* g = r->findQuiet(p.substr(slash + 1))) return g;
            }
            return nullptr;
        }
        GameObject* cur = owner;
        while (!p.empty() && cur) {
            const size_t slash = p.find('/');
            const std::string_view seg = p.substr(0, slash);
            if (seg == "..") {
                // A root has no parent, so climbing past it ends the walk with nullptr. For a
                // template this means a relative path cannot leave its own tree.
                cur = cur->parent();
            } else if (!seg.empty() && seg != ".") {
                GameObject* next = nullptr;
                for (auto& ch : cur->children()) {
                    if (ch->name() == seg) {
                        next = ch.get();
                        break;
                    }
                }
                // Still null if no child matched, which ends the loop and reports a miss.
                cur = next;
            }
            if (slash == std::string_view::npos) break;
            p.remove_prefix(slash + 1);
        }
        return cur;
    }

    bool resolve(PendingRefs& p) {
        for (auto& r : p.refs) {
            GameObject* target = lookup(p.owner, r.path);
            if (!target) {
                // The label was cleared once the templates were built, so the one saved with the
                // reference is put back for the message.
                templateLabel_ = p.ownerLabel;
                return fail(p.owner->path(), p.type + ": reference \"" + r.path + "\" names no object");
            }
            if (r.single) *r.single = target;
            // List slots are kept as list and index, not as element addresses, so the list may
            // reallocate after the reference was noted. The bound check skips a slot that no
            // longer exists.
            if (r.list && r.listIndex < r.list->size()) (*r.list)[r.listIndex] = target;
        }
        return true;
    }

    const json& doc_;
    std::string& error_;
    const json* templates_ = nullptr;
    // Names of the templates being expanded, outermost first.
    std::vector<std::string> stack_;
    size_t built_ = 0;
    // Prefix for error paths, empty while the scene's own objects are built.
    std::string templateLabel_;
    std::vector<PendingRefs> pending_;
    const std::vector<std::unique_ptr<GameObject>>* roots_ = nullptr;
};

}  // namespace

void SceneData::moveInto(Scene& scene) {
    // Templates go in before roots, because addRoot activates objects and their code may
    // instantiate a template at once.
    for (auto& t : templates) scene.addTemplate(t.first, std::move(t.second));
    templates.clear();
    for (auto& r : roots) scene.addRoot(std::move(r));
    // The moved-from entries are null; clearing them makes a second call do nothing.
    roots.clear();
}

const std::vector<std::string>& SceneLoader::searchDirs() {
    return dirs();
}

void SceneLoader::setSearchDirs(std::vector<std::string> d) {
    // Replaces the whole list; with an empty one, locate finds nothing.
    dirs() = std::move(d);
}

void SceneLoader::resetSearchDirs() {
    // Must stay the same as the initial list in dirs().
    dirs() = {std::string(VANTORIL_SOURCE_ASSETS) + "/Scenes",
              std::string(VANTORIL_BUILD_ASSETS) + "/Scenes"};
}

// The name check is repeated here because names in include entries arrive without passing through
// read. The returned path also serves as the file's identity when includes are checked for
// repeats.
std::optional<std::string> SceneLoader::locate(std::string_view name) {
    if (!plainName(name)) return std::nullopt;
    for (const auto& d : dirs()) {
        std::string file = d + "/" + std::string(name) + ".json";
        std::ifstream probe(file, std::ios::binary);
        if (probe) return file;
    }
    return std::nullopt;
}

// Finds, reads and builds a scene by name. Each failure returns nullopt with an error that starts
// with the scene's name, so the helpers' messages need only say what went wrong.
std::optional<SceneData> SceneLoader::read(std::string_view name, std::string& error) {
    error.clear();
    const std::string label = "Scene \"" + std::string(name) + "\" not loaded: ";
    // locate returns nullopt for a bad name and for a missing file alike; testing the name first
    // keeps the two messages apart.
    if (!plainName(name)) {
        error = label + "not a scene name";
        return std::nullopt;
    }
    auto file = locate(name);
    if (!file) {
        error = label + "no file " + std::string(name) + ".json in " +
                (dirs().empty() ? std::string("(no folders)") : dirs().front());
        for (size_t i = 1; i < dirs().size(); ++i) error += " or " + dirs()[i];
        return std::nullopt;
    }
    auto text = readSceneText(*file, error);
    if (!text) {
        error = label + error;
        return std::nullopt;
    }
    auto data = parse(*text, *file, error);
    if (!data) {
        error = label + error;
        return std::nullopt;
    }
    // parse is given only the file path, so the scene name is filled in here.
    data->name = std::string(name);
    return data;
}

namespace {

// Turns the parser's exceptions into nullopt and a message, so callers need no try block.
std::optional<json> parseJson(std::string_view text, const std::string& file, std::string& error) {
    try {
        return json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        // The parser's text says where ("at line 2, column 43: ..."); the byte offset is the fallback.
        const std::string what = e.what();
        // Cuts the library's own prefix, so the message starts at the position in the text.
        const size_t at = what.find("at line");
        error = oneLine(file + ": malformed JSON " +
                        (at != std::string::npos ? what.substr(at) : "at byte " + std::to_string(e.byte)));
    } catch (const std::exception& e) {
        // Catches errors that are not parse errors, such as a number too large for a double, which
        // the library reports as out of range.
        error = oneLine(file + ": malformed JSON (" + e.what() + ")");
    }
    return std::nullopt;
}

std::optional<std::string> readSceneText(const std::string& file, std::string& error) {
    // Opened at the end so that tellg gives the size before any memory is reserved. A size of -1
    // stands for a file that could not be opened or measured.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size < 0 || size > kMaxSceneBytes) {
        error = file + ": " + (size < 0 ? "cannot be read" : "too large for a scene file");
        return std::nullopt;
    }
    std::string text(static_cast<size_t>(size), '\0');
    in.seekg(0);
    in.read(text.data(), size);
    // A read that comes up short sets the fail bit, so a file that shrank after being measured is
    // refused rather than padded with zeros.
    if (!in) {
        error = file + ": cannot be read";
        return std::nullopt;
    }
    return text;
}

// A big scene is kept as several files: an entry {"include": "Name"} in an object list (the roots or
// any "children") stands for the objects of Name.json, found like a scene, and that file's templates
// join the scene's. Included files may include others; a file included twice or in a cycle is refused.
class Includes {
  public:
    explicit Includes(std::string& error) : error_(error) {}

    // Rewrites the document in place, so Builder sees one plain file and needs no knowledge of
    // includes. Must run before the build.
    bool expand(json& doc, const std::string& file) {
        if (!doc.is_object()) return true;  // the builder reports it
        // The starting file counts as seen, so an included file cannot include it again.
        seen_.insert(file);
        if (auto it = doc.find("templates"); it != doc.end() && it->is_object()) templates_ = &*it;
        if (auto it = doc.find("objects"); it != doc.end() && it->is_array())
            if (!expandList(*it, file, 0)) return false;
        // Merged once every list has been expanded, so templates from files at any include depth
        // are in.
        if (!extra_.empty()) {
            if (!templates_) templates_ = &(doc["templates"] = json::object());
            for (auto& [name, t] : extra_) {
                if (templates_->contains(name)) return fail(file, "template '" + name + "' defined twice");
                (*templates_)[name] = std::move(t);
            }
        }
        return true;
    }

  private:
    bool fail(const std::string& file, const std::string& message) {
        if (error_.empty()) error_ = oneLine(file + ": " + message);
        return false;
    }

    // Builds a new list in which an include entry gives way to the objects it stands for, in
    // order: [A, include X, B] with X holding X1 and X2 becomes [A, X1, X2, B]. A failure leaves
    // the old list partly moved out, so the document must then be dropped.
    bool expandList(json& list, const std::string& file, int depth) {
        if (depth > kMaxDepth) return fail(file, "objects nested deeper than " + std::to_string(kMaxDepth));
        json out = json::array();
        for (auto& entry : list) {
            if (entry.is_object() && entry.contains("include")) {
                // Other keys, such as a position, would have no single object to apply to.
                if (entry.size() != 1 || !entry["include"].is_string())
                    return fail(file, "an include entry holds only \"include\": \"SceneFileName\"");
                json objects;
                if (!load(entry["include"].get<std::string>(), file, depth, objects)) return false;
                // load has already expanded these, so they are not searched for includes again.
                for (auto& o : objects) out.push_back(std::move(o));
                continue;
            }
            if (entry.is_object())
                if (auto c = entry.find("children"); c != entry.end() && c->is_array())
                    if (!expandList(*c, file, depth + 1)) return false;
            // Entries that are not objects are passed on unchanged for Builder to report with
            // their path.
            out.push_back(std::move(entry));
        }
        list = std::move(out);
        return true;
    }

    // Reads one included file, hands back its expanded objects and collects its templates in
    // extra_. Errors about finding the file name the including file; errors in its content name
    // the file itself.
    bool load(const std::string& name, const std::string& from, int depth, json& objects) {
        auto file = SceneLoader::locate(name);
        if (!file) return fail(from, "included scene file '" + name + "' not found");
        // Names are never taken out of seen_, unlike Builder's template stack, so a second include
        // is refused even when the two are side by side.
        if (seen_.count(*file)) return fail(from, "scene file '" + name + "' included twice or in a cycle");
        seen_.insert(*file);
        auto text = readSceneText(*file, error_);
        if (!text) return false;
        auto doc = parseJson(*text, *file, error_);
        if (!doc) return false;
        if (!doc->is_object()) return fail(*file, "the file must hold a JSON object");
        // Builder never sees this document, only the parts taken from it, so the top-level keys
        // are checked here.
        for (auto it = doc->begin(); it != doc->end(); ++it)
            if (it.key() != "objects" && it.key() != "templates")
                return fail(*file, "unknown key '" + it.key() + "'");
        // A file holding only templates is fine and adds no objects.
        objects = doc->value("objects", json::array());
        if (!objects.is_array()) return fail(*file, "'objects' must be a list of objects");
        // Goes one level deeper, so chains of includes count towards the depth limit. Nested files
        // add their templates first, so a clash with one of them is reported against this file.
        if (!expandList(objects, *file, depth + 1)) return false;
        if (auto t = doc->find("templates"); t != doc->end()) {
            if (!t->is_object()) return fail(*file, "'templates' must be an object of named objects");
            for (auto it = t->begin(); it != t->end(); ++it) {
                // Compares with the main file's templates and with those gathered from earlier
                // includes, so no definition silently replaces another.
                if (extra_.count(it.key()) || (templates_ && templates_->contains(it.key())))
                    return fail(*file, "template '" + it.key() + "' defined twice");
                extra_[it.key()] = std::move(it.value());
            }
        }
        return true;
    }

    std::string& error_;
    std::set<std::string> seen_;
    // Points into the document given to expand; null when that has no template object.
    json* templates_ = nullptr;
    std::map<std::string, json> extra_;
};

// Runs Builder with an error string of its own, then puts the file in front of the message. Trees
// built before a failure are freed with data.
std::optional<SceneData> buildDoc(const json& doc, const std::string& file, std::string& error) {
    SceneData data;
    data.file = file;
    std::string problem;
    Builder b(doc, problem);
    if (!b.build(data)) {
        error = oneLine(file + ": " + problem);
        return std::nullopt;
    }
    return data;
}

}  // namespace

// Text becomes JSON, includes are expanded in it, then the trees are built. The file argument
// labels errors and is the starting file's identity for the include check, so it should be the
// path locate gives.
std::optional<SceneData> SceneLoader::parse(std::string_view text, const std::string& file,
                                            std::string& error) {
    // Must start empty, because Includes writes a message only when none is there yet.
    error.clear();
    auto doc = parseJson(text, file, error);
    if (!doc) return std::nullopt;
    Includes includes(error);
    if (!includes.expand(*doc, file)) return std::nullopt;
    return buildDoc(*doc, file, error);
}

}  // namespace engine
