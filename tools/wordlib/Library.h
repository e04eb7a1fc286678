// Building the shipped word library from WordNet, the spelling lists and the committed word sources, and
// writing it out as the "Words" + pack sources and the "wpinfo" pack sizes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace wordlib {

class WordNetDb;
class Spellings;

// The base library's pack files, then the store packs, in the order the pack encoder walks them.
inline const std::vector<int> kPackFiles = {1,  2,  3,  4,  5,  13, 14, 15, 21, 22,
                                            31, 32, 33, 34, 35, 36, 37, 38, 39};
constexpr int kTiers = 5;
constexpr int kMinLength = 3;
constexpr int kMaxLength = 11;

// One store pack's theme: words whose main sense comes from one of the lexicographer files and, when
// narrowed further, descends from one of the hypernyms or has one of the key words in its definition.
struct PackTheme {
    int pack = 0;
    std::string name;
    std::set<int> lexFiles;
    std::set<std::string> hypernyms;    // lemmas, underscores for spaces
    std::vector<std::string> keywords;  // a trailing "*" matches any ending
    int cap = 0;                        // most words the pack takes
};

// The committed sources under tools/wordlib.
struct WordSources {
    std::set<std::string> blocked;          // upper case
    std::vector<std::string> blockedStems;  // upper case: a word holding one anywhere is blocked too
    // The word (upper case) is on the block list or holds a blocked stem.
    bool blocks(const std::string& upperWord) const;
    std::map<std::string, int> idSalts;  // upper-case word -> salt that moves its id off a collision
    // Upper-case word -> the id the game's built-in boards and starting word history give it. Pinned ids
    // lie below the hashed range, so they can never meet a hashed one.
    std::map<std::string, int> pinnedIds;
    std::vector<PackTheme> themes;  // in the order packs pick their words
    // Reads blocklist.txt, idsalts.txt, pinnedids.txt and packs.txt from dir; an error text on failure.
    std::optional<std::string> load(const std::string& dir);
};

struct LibClue {
    int cid = 0;
    std::string text;
    int cpos = 1;
    int mask = 0;
};

struct LibWord {
    std::string word;  // A-Z
    int tier = 0;
    int mask = 0;
    int pack = 1;
    int id = 0;
    std::vector<LibClue> clues;
};

struct Library {
    std::vector<LibWord> words;  // sorted by word
    // The pack file a word is delivered in: its tier for the base library, else its store pack.
    static int packFile(const LibWord& w) { return w.pack == 1 ? w.tier : w.pack; }
};

// The stable id of a word: a hash of its spelling (and its committed salt, if any) into 10000000-99999999.
int wordId(const std::string& upperWord, int salt);

// Builds the library; an error text when the sources cannot give a sound one (an unlisted id collision).
std::optional<std::string> buildLibrary(const WordNetDb& db, Spellings& spellings, const WordSources& sources,
                                        Library& out);

// The shipping rules a board generator relies on; one line per rule that fails.
std::vector<std::string> checkLibrary(const Library& lib);

// Writes Words<N>.json for every pack file and wpinfo.json into dir; an error text on failure.
std::optional<std::string> writeLibrary(const Library& lib, const std::string& dir);

// Writes `count` clues picked at random (the same ones for the same library) as "WORD: clue" lines, so that
// a person can read a sample of what players will see.
std::optional<std::string> writeClueSample(const Library& lib, const std::string& file, size_t count);

}  // namespace wordlib
