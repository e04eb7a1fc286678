// Field tables that drive the JSON writer and reader of the game's plain records (Prefs, Scores, ...).
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace recordjson {

// Written with keys in the order of the record's table, which is the order saved files and the
// backend see; read through the plain map form, where the order does not matter.
using OrderedJson = nlohmann::ordered_json;
using Json = nlohmann::json;

// What a lenient read left out: one line per field whose value had the wrong type or range.
struct ReadReport {
    std::vector<std::string> rejected;
};

namespace detail {
inline thread_local bool strictReads = false;
}

// While alive on this thread, a record inside a list, map or other record fails as a whole when one
// of its fields does not fit, instead of keeping that field's default; content sources and shipped
// containers are read this way so that an authoring slip is refused rather than half read.
class StrictReads {
  public:
    StrictReads() : previous_(detail::strictReads) { detail::strictReads = true; }
    ~StrictReads() { detail::strictReads = previous_; }
    StrictReads(const StrictReads&) = delete;
    StrictReads& operator=(const StrictReads&) = delete;

  private:
    bool previous_;
};

template <class R>
struct Field {
    const char* name;
    std::function<void(const R&, OrderedJson&)> write;
    // False (with a reason) when the value does not fit the field; the field is then untouched.
    std::function<bool(const Json&, R&, std::string&)> read;
};

// A record type publishes its table as `static const std::vector<recordjson::Field<R>>& jsonFields()`.
template <class R>
concept Record = requires {
    R::jsonFields();
};

template <class R>
requires Record<R>
void writeRecord(const R& record, OrderedJson& out);
template <class R>
requires Record<R>
bool readRecordInto(const Json& in, R& record, ReadReport& report, std::string& why);

// ---- one value of each field type ----
// Declared first so that lists and maps of records find the record overloads.

template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) void toJson(OrderedJson& j, I v);
template <class E>
void toJson(OrderedJson& j, const std::vector<E>& v);
template <class E>
void toJson(OrderedJson& j, const std::map<std::string, E>& v);
template <class R>
requires Record<R>
void toJson(OrderedJson& j, const R& v);
template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) bool fromJson(const Json& j, I& out,
                                                                          std::string& why);
template <class E>
bool fromJson(const Json& j, std::vector<E>& out, std::string& why);
template <class E>
bool fromJson(const Json& j, std::map<std::string, E>& out, std::string& why);
template <class R>
requires Record<R>
bool fromJson(const Json& j, R& out, std::string& why);

inline void toJson(OrderedJson& j, bool v) {
    j = v;
}
inline void toJson(OrderedJson& j, const std::string& v) {
    j = v;
}
inline void toJson(OrderedJson& j, float v) {
    j = v;
}
template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) void toJson(OrderedJson& j, I v) {
    j = v;
}
template <class E>
void toJson(OrderedJson& j, const std::vector<E>& v) {
    j = OrderedJson::array();
    for (const auto& e : v) {
        OrderedJson item;
        toJson(item, e);
        j.push_back(std::move(item));
    }
}
template <class E>
void toJson(OrderedJson& j, const std::map<std::string, E>& v) {
    j = OrderedJson::object();
    for (const auto& [k, e] : v) toJson(j[k], e);
}
template <class R>
requires Record<R>
void toJson(OrderedJson& j, const R& v) {
    writeRecord(v, j);
}

inline bool fromJson(const Json& j, bool& out, std::string& why) {
    if (!j.is_boolean()) return (why = "expected true or false", false);
    out = j.get<bool>();
    return true;
}
inline bool fromJson(const Json& j, std::string& out, std::string& why) {
    if (!j.is_string()) return (why = "expected text", false);
    out = j.get<std::string>();
    return true;
}
inline bool fromJson(const Json& j, float& out, std::string& why) {
    if (!j.is_number()) return (why = "expected a number", false);
    out = j.get<float>();
    return true;
}
template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) bool fromJson(const Json& j, I& out,
                                                                          std::string& why) {
    if (!j.is_number_integer()) return (why = "expected a whole number", false);
    if (j.is_number_unsigned()) {
        const uint64_t u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<I>::max()))
            return (why = "number out of range", false);
        out = static_cast<I>(u);
        return true;
    }
    const int64_t s = j.get<int64_t>();
    if constexpr (std::is_unsigned_v<I>) {
        if (s < 0 || static_cast<uint64_t>(s) > std::numeric_limits<I>::max())
            return (why = "number out of range", false);
    } else {
        if (s < std::numeric_limits<I>::min() || s > std::numeric_limits<I>::max())
            return (why = "number out of range", false);
    }
    out = static_cast<I>(s);
    return true;
}
template <class E>
bool fromJson(const Json& j, std::vector<E>& out, std::string& why) {
    if (!j.is_array()) return (why = "expected a list", false);
    std::vector<E> items;
    items.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        E e{};
        if (!fromJson(j[i], e, why)) return (why = "element " + std::to_string(i) + ": " + why, false);
        items.push_back(std::move(e));
    }
    out = std::move(items);
    return true;
}
template <class E>
bool fromJson(const Json& j, std::map<std::string, E>& out, std::string& why) {
    if (!j.is_object()) return (why = "expected an object", false);
    std::map<std::string, E> items;
    for (auto it = j.begin(); it != j.end(); ++it) {
        E e{};
        if (!fromJson(it.value(), e, why)) return (why = "entry \"" + it.key() + "\": " + why, false);
        items.emplace(it.key(), std::move(e));
    }
    out = std::move(items);
    return true;
}
template <class R>
requires Record<R>
bool fromJson(const Json& j, R& out, std::string& why) {
    R fresh{};
    ReadReport inner;
    if (!readRecordInto(j, fresh, inner, why)) return false;
    if (detail::strictReads && !inner.rejected.empty()) return (why = inner.rejected.front(), false);
    out = std::move(fresh);
    return true;
}

// ---- tables ----

template <class R, class V>
Field<R> field(const char* name, V R::*member) {
    return Field<R>{name, [member](const R& r, OrderedJson& j) { toJson(j, r.*member); },
                    [member](const Json& j, R& r, std::string& why) {
                        V value{};
                        if (!fromJson(j, value, why)) return false;
                        r.*member = std::move(value);
                        return true;
                    }};
}

template <class R>
requires Record<R>
void writeRecord(const R& record, OrderedJson& out) {
    out = OrderedJson::object();
    for (const auto& f : R::jsonFields()) {
        OrderedJson value;
        f.write(record, value);
        out.emplace(f.name, std::move(value));
    }
}

// Sets every key present in `in` on `record`; a missing key keeps the record's value and a value
// that does not fit is listed in the report. False only when `in` is not an object at all.
template <class R>
requires Record<R>
bool readRecordInto(const Json& in, R& record, ReadReport& report, std::string& why) {
    if (!in.is_object()) return (why = "expected an object", false);
    for (const auto& f : R::jsonFields()) {
        auto it = in.find(f.name);
        if (it == in.end()) continue;
        std::string fieldWhy;
        if (!f.read(*it, record, fieldWhy)) report.rejected.push_back(std::string(f.name) + ": " + fieldWhy);
    }
    return true;
}

template <class R>
requires Record<R> std::string toJsonText(const R& record) {
    OrderedJson j;
    writeRecord(record, j);
    return j.dump();
}

// Reads a fresh record from JSON text. Fails (with `why`) on text that is not JSON, on null and on
// anything but an object; with `strict` also on any field that does not fit, at any depth.
template <class R>
requires Record<R> std::optional<R> fromJsonText(const std::string& text, std::string& why,
                                                 ReadReport* reportOut = nullptr, bool strict = false) {
    Json parsed;
    try {
        parsed = Json::parse(text);
    } catch (const std::exception& e) {
        why = e.what();
        return std::nullopt;
    }
    if (parsed.is_null()) {
        why = "JsonError: the text holds no record (null)";
        return std::nullopt;
    }
    R record{};
    ReadReport report;
    std::optional<StrictReads> strictScope;
    if (strict) strictScope.emplace();
    if (!readRecordInto(parsed, record, report, why)) {
        why = "JsonError: " + why;
        return std::nullopt;
    }
    if (strict && !report.rejected.empty()) {
        why = "JsonError: " + report.rejected.front();
        return std::nullopt;
    }
    if (reportOut) *reportOut = std::move(report);
    return record;
}

}  // namespace recordjson
