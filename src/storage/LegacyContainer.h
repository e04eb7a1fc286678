// Reader of the legacy save files' container: one text value in the old run time's binary object format.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct LegacyText {
    bool ok = false;
    std::optional<std::string> text;  // absent when the container holds no text value
    std::string description;          // "Kind: what is wrong", when not ok
};

// Layout: header record (type 0, then root id, header id, major 1 and minor 0 as little-endian
// int32), a text record (type 6, object id as int32, UTF-8 length as a 7-bit variable-length
// integer, the bytes) and the end record (type 11). A null record (type 10) in place of the text
// record means no text. Every size is checked against the bytes actually there.
LegacyText unpackLegacyText(std::string_view bytes);
