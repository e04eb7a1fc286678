// The localised text table behind every label with a text code, and its authoring records.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "storage/RecordJson.h"

class GameTextDB {
  public:
    // What a label shows for a code or language the table does not have.
    static constexpr const char* kMissingText = "!NOTXT!";

    // Text code -> one text per interface language.
    std::map<std::string, std::vector<std::string>> locText;

    // The text of `code` in language `lang`, upper-cased when `forceUC` is 1; the missing-text marker
    // when either is not in the table.
    std::string getLocText(const std::string& code, int32_t lang, int32_t forceUC) const;

    static const std::vector<recordjson::Field<GameTextDB>>& jsonFields();
    bool operator==(const GameTextDB&) const = default;
};

struct GameTextElement {
    std::string code;
    std::vector<std::string> locs;

    static const std::vector<recordjson::Field<GameTextElement>>& jsonFields();
};

struct GameTextDBImporter {
    std::vector<GameTextElement> gametext;

    static const std::vector<recordjson::Field<GameTextDBImporter>>& jsonFields();
    // The table; nothing (with `why`) when a code appears twice.
    std::optional<GameTextDB> build(std::string* why = nullptr) const;
};

// An older name-and-description pair of the text tools; nothing in the game creates or reads it.
struct LocalizationElement {
    std::string name;
    std::string desc;

    static const std::vector<recordjson::Field<LocalizationElement>>& jsonFields();
};

// Upper case of UTF-8 text, letter by letter.
std::string upperCaseText(const std::string& text);
