// Helpers shared by the player-record and score-record files: failure texts and keeping damaged files.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "storage/RecordJson.h"

namespace savefiles {

// The short form of a failure's description ("Kind: what happened" becomes "what happened"):
// everything up to the first ':' and the one character after it goes, unless nothing would remain.
std::string failureMessage(std::string_view description);

// Moves a save file that could not be read out of the way, to its name + ".damaged" (or
// ".damaged-2", ... so an earlier one is never overwritten), before the defaults replace it.
// Returns the new name, or nothing when the rename failed.
std::optional<std::string> keepAside(const std::string& name);

// The outcome of reading one save file: code 0 read, 2 no data, 3 decryption failed, 4 JSON reading
// failed, with the short message for the failure reports.
struct ReadOutcome {
    bool exists = false;
    int code = 0;
    std::string message;
    std::string text;
};

// Reads, decrypts (legacy container when `legacy`) and returns the JSON text of a save file.
ReadOutcome readSaveFile(const std::string& name, bool legacy);

// The save file's previous generation, kept beside it by every save: what a start falls back on when
// the current file does not read.
std::string previousOf(const std::string& name);

// Encrypts and writes a save file, keeping the file it replaces as the previous generation.
// Returns 0 written, the cipher's code when it failed (nothing written), or -1 when the write failed.
int writeSaveFile(const std::string& name, const std::string& text);

// Something that is not a file in a save file's place (a folder) would make every save fail: it is
// moved aside like a damaged file.
void clearObstacle(const std::string& name);

// Every save file carries the kind of record it holds under this key, so that a valid record of one
// kind put in the other's place is told apart from its own kind (older builds ignore the key).
inline constexpr const char* kKindKey = "rkind";

template <class R>
std::string textWithKind(const R& record, const char* kind) {
    recordjson::OrderedJson j;
    recordjson::writeRecord(record, j);
    j[kKindKey] = kind;
    return j.dump();
}

// Whether the JSON text holds a record of this kind. A file written before kinds were saved has no
// kind key; it counts as its own kind when it holds at least one of the record's keys (a record of
// the other kind holds none of them).
template <class R>
bool ofKind(const std::string& text, const char* kind, std::string& why) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return true;  // the record reader reports it
    if (auto it = j.find(kKindKey); it != j.end()) {
        if (it->is_string() && it->get<std::string>() == kind) return true;
        why = std::string("JsonError: the file holds a ") +
              (it->is_string() ? it->get<std::string>() : "foreign") + " record, not " + kind;
        return false;
    }
    for (const auto& f : R::jsonFields())
        if (j.contains(f.name)) return true;
    why = std::string("JsonError: the file holds no ") + kind + " record";
    return false;
}

}  // namespace savefiles
