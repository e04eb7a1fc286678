// Reader for the WordNet 3.0 database files: synsets, lemma senses in frequency order, tag counts and
// irregular inflections.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wordlib {

// One member word of a synset, spelt as the database spells it (case kept, underscores for spaces).
struct SynsetWord {
    std::string text;
    int lexId = 0;
};

struct Pointer {
    std::string symbol;  // "@" hypernym, "@i" instance hypernym, ";u" usage domain, ...
    char pos = 'n';
    uint32_t offset = 0;
};

struct Synset {
    char pos = 'n';     // 'n', 'v', 'a', 'r'; adjective satellites are stored as 'a'
    char ssType = 'n';  // as in the file: 'n', 'v', 'a', 's', 'r'
    uint32_t offset = 0;
    int lexFile = 0;
    std::vector<SynsetWord> words;
    std::vector<Pointer> pointers;
    std::string gloss;
};

// A key that names one synset across the four part-of-speech files.
struct SynsetKey {
    char pos = 'n';
    uint32_t offset = 0;
    auto operator<=>(const SynsetKey&) const = default;
};

class WordNetDb {
  public:
    // Reads data.*, index.*, cntlist.rev and *.exc from dir; on failure returns an error text.
    std::optional<std::string> load(const std::string& dir);

    const Synset* synset(SynsetKey key) const;
    // The synsets of a lower-case lemma for one part of speech, commonest sense first (index order).
    const std::vector<uint32_t>* senses(const std::string& lemma, char pos) const;
    // Every lemma of the index files, lower case, in sorted order.
    const std::map<std::string, std::map<char, std::vector<uint32_t>>>& lemmas() const { return index_; }
    // How often the sense (lemma, synset) was seen in the tagged corpus; 0 when never.
    int tagCount(const std::string& lemma, const Synset& synset) const;
    // Base forms of an irregular inflection ("geese" -> "goose") and the reverse.
    const std::vector<std::string>* basesOf(const std::string& inflected) const;
    const std::vector<std::string>* inflectionsOf(const std::string& base) const;

    static const char* lexFileName(int lexFile);
    static int lexFileNumber(const std::string& name);  // -1 when unknown

  private:
    std::optional<std::string> loadData(const std::string& path, char pos);
    std::optional<std::string> loadIndex(const std::string& path, char pos);
    std::optional<std::string> loadCounts(const std::string& path);
    std::optional<std::string> loadExceptions(const std::string& path);

    std::map<SynsetKey, Synset> synsets_;
    std::map<std::string, std::map<char, std::vector<uint32_t>>> index_;
    // Key: the sense key, lemma in lower case.
    std::map<std::string, int> tagCounts_;
    std::map<std::string, std::vector<std::string>> bases_;
    std::map<std::string, std::vector<std::string>> inflections_;
};

// One synset line of a data file (pos 'n', 'v', 'a' or 'r'); nothing when the line is malformed.
std::optional<Synset> parseSynsetLine(std::string_view line, char pos);

// One lemma line of an index file: the lemma (lower case, underscores for spaces) and its synsets, commonest
// sense first.
struct IndexLine {
    std::string lemma;
    std::vector<uint32_t> offsets;
};
// Nothing when the line is malformed.
std::optional<IndexLine> parseIndexLine(std::string_view line);

// The lemma as a game word would use it: a synset word with an adjective marker ("(a)") removed.
std::string plainLemma(const std::string& synsetWord);

}  // namespace wordlib
