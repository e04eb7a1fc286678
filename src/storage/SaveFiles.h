// Helpers shared by the player-record and score-record files: failure texts and keeping damaged files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

}  // namespace savefiles
