// The dictionary's word meanings, read from the WordNet database files one word at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace backend {

struct DictionarySense {
    std::string definition;             // empty when the gloss holds only examples
    std::vector<std::string> examples;  // the gloss's quoted uses, in order
    std::vector<std::string> synonyms;  // the other words of the sense, spaces for underscores
};

struct DictionaryEntry {
    std::string partOfSpeech;             // "noun", "verb", "adjective" or "adverb"
    std::vector<DictionarySense> senses;  // commonest first
};

struct DictionaryWord {
    std::string word;                      // lower case, as looked up
    std::vector<DictionaryEntry> entries;  // noun, verb, adjective, adverb: those the word has
};

enum class LookupStatus { Found, NotFound, Unreadable };

struct LookupResult {
    LookupStatus status = LookupStatus::NotFound;
    DictionaryWord word;  // filled when Found
    std::string error;    // why the database could not be read, when Unreadable
};

// A WordNet gloss split into the definition and its examples.
struct Gloss {
    std::string definition;
    std::vector<std::string> examples;
};
// The definition is the text before the first quoted example; every quoted run after it is an example
// (an author's name after an example is dropped).
Gloss splitGloss(std::string_view gloss);

// Nothing is read up front: a lookup binary-searches the sorted index files and then reads only the
// word's synset lines from the data files, so opening is instant and memory stays at a few file handles.
// Lookups may run on several threads at once.
class DictionaryIndex {
  public:
    DictionaryIndex() = default;
    ~DictionaryIndex();
    DictionaryIndex(const DictionaryIndex&) = delete;
    DictionaryIndex& operator=(const DictionaryIndex&) = delete;

    // Where the system's WordNet package keeps its database.
    static std::string defaultWordNetDir();

    // Opens index.* and data.* for the four parts of speech in dir; an error text naming the file on
    // failure (and nothing stays open).
    std::optional<std::string> open(const std::string& dir);
    bool isOpen() const { return !parts_.empty(); }

    // The word's meanings, any case. Words the database cannot hold (empty, blanks, control characters)
    // are simply not found.
    LookupResult lookup(std::string_view word) const;

  private:
    struct Part {
        char pos = 'n';
        const char* name = "";
        std::string indexPath, dataPath;
        int indexFd = -1, dataFd = -1;
        int64_t indexSize = 0;
    };
    void closeAll();

    std::vector<Part> parts_;
};

}  // namespace backend
