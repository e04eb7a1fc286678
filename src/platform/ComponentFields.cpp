// Typed access to scene-file fields.
#include "platform/ComponentFields.h"

#include <cctype>
#include <cstdlib>

namespace engine {
namespace {

// Reads typed values out of a component's JSON fields and collects error messages instead of
// stopping at the first. Each typed reader looks its key up through find(); a missing key counts
// as success and leaves the target alone, so the component's defaults survive. A value of the
// wrong type adds an error, returns false and also leaves the target alone. Object references are
// not looked up here: their paths are queued in refs_ together with the place each object belongs.
bool isNumber(const nlohmann::json& j) {
    return j.is_number();
}

// Accepts "#RRGGBB" and "#RRGGBBAA" and scales each pair of digits to 0..1: "#FF8000" gives 1,
// 128/255 (about 0.5), 0 and alpha 1.
std::optional<Color> parseHexColor(const std::string& s) {
    if (s.size() != 7 && s.size() != 9) return std::nullopt;
    if (s[0] != '#') return std::nullopt;
    // Checked up front because strtol reports no error here: it would quietly read "G0" as 0. The
    // cast matters since isxdigit is undefined for negative char values.
    for (size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
    auto byte = [&](size_t i) {
        return static_cast<float>(std::strtol(s.substr(i, 2).c_str(), nullptr, 16)) / 255.0f;
    };
    Color c{byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
    return c;
}

}  // namespace

ComponentFields::ComponentFields(const nlohmann::json& fields, std::string objectPath,
                                 std::string componentType)
    : fields_(fields), objectPath_(std::move(objectPath)), componentType_(std::move(componentType)) {}

const nlohmann::json* ComponentFields::find(std::string_view key) const {
    // Fields that are not a JSON object act as if they had no keys. A key whose value is null is
    // still found, so the typed getters reject it; only ref() accepts null.
    if (!fields_.is_object()) return nullptr;
    auto it = fields_.find(std::string(key));
    return it == fields_.end() ? nullptr : &*it;
}

bool ComponentFields::has(std::string_view key) const {
    return find(key) != nullptr;
}
const nlohmann::json* ComponentFields::raw(std::string_view key) const {
    return find(key);
}

void ComponentFields::fail(std::string message) {
    // The component type leads each message, so errors from different components can be told
    // apart.
    errors_.push_back(componentType_ + ": " + std::move(message));
}

// The result is false in every case, so a getter can record the error and return in one statement.
bool ComponentFields::wrongType(std::string_view key, const char* expected) {
    fail("field '" + std::string(key) + "' must be " + expected);
    return false;
}

bool ComponentFields::get(std::string_view key, bool& out) {
    const auto* j = find(key);
    if (!j) return true;
    if (!j->is_boolean()) return wrongType(key, "a boolean");
    out = j->get<bool>();
    return true;
}

bool ComponentFields::get(std::string_view key, int& out) {
    const auto* j = find(key);
    if (!j) return true;
    // A number written with a fraction, even 3.0, is not an integer to the JSON library and is
    // refused.
    if (!j->is_number_integer()) return wrongType(key, "an integer");
    // Read as 64 bits first, so that 3000000000 is reported as out of range rather than wrapped
    // into a negative int.
    const auto v = j->get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) return wrongType(key, "a 32-bit integer");
    out = static_cast<int>(v);
    return true;
}

bool ComponentFields::get(std::string_view key, float& out) {
    const auto* j = find(key);
    if (!j) return true;
    // Integers pass too, so 2 and 2.0 both work for a float field.
    if (!isNumber(*j)) return wrongType(key, "a number");
    out = j->get<float>();
    return true;
}

bool ComponentFields::get(std::string_view key, std::string& out) {
    const auto* j = find(key);
    if (!j) return true;
    if (!j->is_string()) return wrongType(key, "a string");
    out = j->get<std::string>();
    return true;
}

bool ComponentFields::get(std::string_view key, Vec2& out) {
    const auto* j = find(key);
    if (!j) return true;
    // The size test must come first: indexing a const JSON array past its end is undefined.
    if (!j->is_array() || j->size() != 2 || !isNumber((*j)[0]) || !isNumber((*j)[1]))
        return wrongType(key, "[x, y]");
    out = {(*j)[0].get<float>(), (*j)[1].get<float>()};
    return true;
}

bool ComponentFields::get(std::string_view key, Vec3& out) {
    const auto* j = find(key);
    if (!j) return true;
    if (!j->is_array() || j->size() < 2 || j->size() > 3) return wrongType(key, "[x, y] or [x, y, z]");
    for (const auto& v : *j)
        if (!isNumber(v)) return wrongType(key, "[x, y] or [x, y, z]");
    // Two elements set z to 0, replacing any default z the target held.
    out = {(*j)[0].get<float>(), (*j)[1].get<float>(), j->size() == 3 ? (*j)[2].get<float>() : 0.0f};
    return true;
}

bool ComponentFields::get(std::string_view key, Color& out) {
    const auto* j = find(key);
    if (!j) return true;
    if (j->is_string()) {
        auto c = parseHexColor(j->get<std::string>());
        if (!c) return wrongType(key, "a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        out = *c;
        return true;
    }
    if (!j->is_array() || j->size() < 3 || j->size() > 4) return wrongType(key, "[r, g, b] or [r, g, b, a]");
    for (const auto& v : *j)
        if (!isNumber(v)) return wrongType(key, "[r, g, b] or [r, g, b, a]");
    // Array components are taken unscaled, so [1, 0.5, 0] uses the same 0..1 scale as the hex
    // form. A missing alpha means opaque.
    out = {(*j)[0].get<float>(), (*j)[1].get<float>(), (*j)[2].get<float>(),
           j->size() == 4 ? (*j)[3].get<float>() : 1.0f};
    return true;
}

bool ComponentFields::get(std::string_view key, std::vector<std::string>& out) {
    const auto* j = find(key);
    if (!j) return true;
    if (!j->is_array()) return wrongType(key, "a list of strings");
    // Collected aside, so a bad element halfway leaves the caller's list whole. An empty array is
    // valid and empties it.
    std::vector<std::string> v;
    for (const auto& e : *j) {
        if (!e.is_string()) return wrongType(key, "a list of strings");
        v.push_back(e.get<std::string>());
    }
    out = std::move(v);
    return true;
}

bool ComponentFields::get(std::string_view key, std::vector<float>& out) {
    const auto* j = find(key);
    if (!j) return true;
    if (!j->is_array()) return wrongType(key, "a list of numbers");
    // As with strings, [1, 2, "x"] fails without touching the caller's list.
    std::vector<float> v;
    for (const auto& e : *j) {
        if (!isNumber(e)) return wrongType(key, "a list of numbers");
        v.push_back(e.get<float>());
    }
    out = std::move(v);
    return true;
}

bool ComponentFields::ref(std::string_view key, GameObject** out) {
    const auto* j = find(key);
    if (!j) return true;
    // Null clears the reference at once, with nothing queued.
    if (j->is_null()) {
        *out = nullptr;
        return true;
    }
    if (!j->is_string()) return wrongType(key, "an object path");
    // Keeps the address of the caller's pointer, which must stay valid for as long as the entry is
    // used. The pointer itself is not changed here.
    refs_.push_back({j->get<std::string>(), out, nullptr, 0});
    return true;
}

bool ComponentFields::refList(std::string_view key, std::vector<GameObject*>* out) {
    const auto* j = find(key);
    if (!j) return true;
    if (!j->is_array()) return wrongType(key, "a list of object paths");
    // Every element is checked before the list is resized or anything is queued, so a failure
    // leaves no partial entries.
    for (const auto& e : *j)
        if (!e.is_string()) return wrongType(key, "a list of object paths");
    // Sized in full with null slots, so each path has its place: ["A", "B"] gives two nulls and
    // entries for slots 0 and 1. Entries hold the list and an index, so the list itself must stay
    // in place and keep its size.
    out->assign(j->size(), nullptr);
    for (size_t i = 0; i < j->size(); ++i) refs_.push_back({(*j)[i].get<std::string>(), nullptr, out, i});
    return true;
}

}  // namespace engine
