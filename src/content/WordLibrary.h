// The word library: words with their clues, word-pack sizes, and the JSON authoring records they come from.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Clue locales 0 to 5 stand for the countries "US", "CA", "GB", "IE", "AU", "NZ"; a mask for all six is 63.
constexpr int32_t ALL_CLUE_LOCALES = 63;

// True when the locale mask covers locale `loc` (the locale number modulo 32 picks the bit).
bool localeMaskHas(int32_t mask, int32_t loc);

struct Clue {
    int32_t cid = 0;
    std::string clue;
    int32_t cpos = 0;     // 1 first clue, 2 second clue
    int32_t country = 0;  // locale mask

    bool operator==(const Clue&) const = default;
};

struct Word {
    int32_t id = 0;
    std::string word;
    int32_t tier = 0;
    int32_t country = 0;  // locale mask
    int32_t pack = 0;     // 1 base library, else the store pack number
    std::vector<Clue> clues;

    // The first clue for locale `wLoc` at position `cNum`, as (clue id, text); (0, "") when there is none.
    // The default locale (negative) reads as locale 0.
    std::pair<int32_t, std::string> getLocalizedClue(int32_t wLoc, int32_t cNum) const;
    bool hasSecondClue(int32_t wLoc) const;
    // The word-pack file the word is delivered in: its tier for the base library, else its pack.
    int32_t packFile() const { return pack == 1 ? tier : pack; }

    bool operator==(const Word&) const = default;
};

struct WordLibrary {
    std::map<int32_t, Word> words;

    // Adds the pack's words whose ids are not here yet; a word loaded earlier keeps its place.
    // Returns how many were added.
    int merge(const WordLibrary& pack);
};

// Size of one purchasable word pack, as the store prices it.
struct WPInfo {
    int32_t wpid = 0;
    int32_t totWords = 0;
};

// Authoring records: the keys of the developer JSON sources are exactly these member names.
struct ClueImporter {
    int32_t ci = 0;
    std::string cl;
    int32_t cp = 0;
    int32_t cy = 0;

    Clue Convert() const;
};

struct WordImporter {
    std::string wd;
    int32_t tr = 0;
    int32_t cy = 0;
    int32_t pk = 0;
    int32_t id = 0;
    std::vector<ClueImporter> cloc;

    // The word without its clues; the caller converts and appends those.
    Word Convert() const;
};

struct WordLibraryImporter {
    std::vector<WordImporter> wds;

    // Reads a word-pack source. Absent keys keep their defaults; a value of the wrong type or a
    // number outside int32 refuses the whole text, with the reason in `error`.
    static std::optional<WordLibraryImporter> fromJson(std::string_view text, std::string* error = nullptr);

    // The pack these words make: words in source order, their clues in source order, and the first
    // word with a given id wins.
    WordLibrary buildLibrary() const;
};

struct WPInfoImporter {
    int32_t wpid = 0;
    int32_t tw = 0;
};

struct WPListImporter {
    std::vector<WPInfoImporter> wps;

    static std::optional<WPListImporter> fromJson(std::string_view text, std::string* error = nullptr);
};
