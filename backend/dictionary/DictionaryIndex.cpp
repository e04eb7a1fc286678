// The dictionary's word meanings, read from the WordNet database files one word at a time.
#include "dictionary/DictionaryIndex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "wordlib/WordNet.h"

namespace backend {
namespace {

// No line of the database comes near this; a longer one means a damaged file, not a word to serve.
constexpr size_t kMaxLine = 64 * 1024;
constexpr size_t kChunk = 4096;
// Longer than any lemma of the database; anything longer cannot be found and is not searched for.
constexpr size_t kMaxLemma = 128;

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view s, std::string_view junk = " \t\r\n") {
    const size_t first = s.find_first_not_of(junk);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(junk) - first + 1);
}

// Reads up to `want` bytes at `offset`, retrying short and interrupted reads; false on a read error.
bool readAt(int fd, int64_t offset, size_t want, std::string& out) {
    out.resize(want);
    size_t got = 0;
    while (got < want) {
        const ssize_t n = ::pread(fd, out.data() + got, want - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    return true;
}

// The line that starts at `offset`, without its newline; nothing on a read error or an endless line.
std::optional<std::string> lineAt(int fd, int64_t offset) {
    std::string line, chunk;
    for (;;) {
        if (!readAt(fd, offset + static_cast<int64_t>(line.size()), kChunk, chunk)) return std::nullopt;
        const size_t nl = chunk.find('\n');
        line.append(chunk, 0, nl);
        if (nl != std::string::npos || chunk.size() < kChunk) return line;
        if (line.size() > kMaxLine) return std::nullopt;
    }
}

// Where the first line starting at or after `pos` begins (the file's size when none does).
std::optional<int64_t> lineStartFrom(int fd, int64_t pos, int64_t size) {
    if (pos <= 0) return 0;
    std::string chunk;
    for (int64_t at = pos - 1; at < size; at += static_cast<int64_t>(chunk.size())) {
        if (!readAt(fd, at, kChunk, chunk)) return std::nullopt;
        if (chunk.empty()) break;
        if (const size_t nl = chunk.find('\n'); nl != std::string::npos)
            return at + static_cast<int64_t>(nl) + 1;
        if (at - pos > static_cast<int64_t>(kMaxLine)) return std::nullopt;
    }
    return size;
}

// The lemma a line of an index file is for; the licence lines at the top (indented) sort before all.
std::string_view lemmaOf(std::string_view line) {
    if (line.empty() || line[0] == ' ') return {};
    return line.substr(0, line.find(' '));
}

enum class Search { Found, Absent, ReadError };

// Binary search of a sorted index file, the way WordNet's own tools look words up: halve the byte range,
// step to the next line start, compare its lemma. Every probe moves a bound past a whole line, so the loop
// ends even on a damaged file.
Search findLine(int fd, int64_t size, std::string_view lemma, std::string& found) {
    int64_t lo = 0, hi = size;  // the line sought, if any, starts in [lo, hi); lo is always a line start
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        const auto start = lineStartFrom(fd, mid, size);
        if (!start) return Search::ReadError;
        if (*start >= hi) {
            hi = mid;
            continue;
        }
        auto line = lineAt(fd, *start);
        if (!line) return Search::ReadError;
        const std::string_view key = lemmaOf(*line);
        if (key == lemma) {
            found = std::move(*line);
            return Search::Found;
        }
        if (key < lemma)
            lo = *start + static_cast<int64_t>(line->size()) + 1;
        else
            hi = mid;
    }
    return Search::Absent;
}

// The words of a synset that are not the word looked up: "glow", "lambency" for a sense of "gleam".
std::vector<std::string> synonymsOf(const wordlib::Synset& s, const std::string& lemma) {
    std::vector<std::string> out;
    for (const auto& w : s.words) {
        std::string text = wordlib::plainLemma(w.text);
        if (lower(text) == lemma) continue;
        std::replace(text.begin(), text.end(), '_', ' ');
        if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(std::move(text));
    }
    return out;
}

bool storable(std::string_view word) {
    if (word.empty() || word.size() > kMaxLemma) return false;
    return std::none_of(word.begin(), word.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

LookupResult unreadable(std::string error) {
    LookupResult r;
    r.status = LookupStatus::Unreadable;
    r.error = std::move(error);
    return r;
}

}  // namespace

Gloss splitGloss(std::string_view gloss) {
    Gloss g;
    size_t quote = gloss.find('"');
    g.definition = std::string(trim(gloss.substr(0, quote), " \t\r\n;:,"));
    while (quote != std::string_view::npos) {
        const size_t close = gloss.find('"', quote + 1);
        const std::string_view example =
            trim(gloss.substr(quote + 1, close == std::string_view::npos ? close : close - quote - 1));
        if (!example.empty()) g.examples.emplace_back(example);
        if (close == std::string_view::npos) break;
        quote = gloss.find('"', close + 1);
    }
    return g;
}

DictionaryIndex::~DictionaryIndex() {
    closeAll();
}

std::string DictionaryIndex::defaultWordNetDir() {
    return VANTORIL_DICTIONARY_WORDNET;
}

void DictionaryIndex::closeAll() {
    for (auto& p : parts_) {
        if (p.indexFd >= 0) ::close(p.indexFd);
        if (p.dataFd >= 0) ::close(p.dataFd);
    }
    parts_.clear();
}

std::optional<std::string> DictionaryIndex::open(const std::string& dir) {
    closeAll();
    static const std::pair<char, const char*> kParts[] = {
        {'n', "noun"}, {'v', "verb"}, {'a', "adj"}, {'r', "adv"}};
    std::vector<Part> parts;
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        parts_ = std::move(parts);
        closeAll();
        return why;
    };
    for (const auto& [pos, file] : kParts) {
        Part p;
        p.pos = pos;
        p.indexPath = dir + "/index." + file;
        p.dataPath = dir + "/data." + file;
        p.indexFd = ::open(p.indexPath.c_str(), O_RDONLY | O_CLOEXEC);
        p.dataFd = p.indexFd < 0 ? -1 : ::open(p.dataPath.c_str(), O_RDONLY | O_CLOEXEC);
        const int openError = errno;
        parts.push_back(p);
        if (p.indexFd < 0) return fail("cannot read " + p.indexPath + ": " + std::strerror(openError));
        if (p.dataFd < 0) return fail("cannot read " + p.dataPath + ": " + std::strerror(openError));
        struct stat st {};
        if (::fstat(p.indexFd, &st) != 0) return fail("cannot read " + p.indexPath);
        parts.back().indexSize = st.st_size;
    }
    parts_ = std::move(parts);
    return std::nullopt;
}

LookupResult DictionaryIndex::lookup(std::string_view word) const {
    static const std::pair<char, const char*> kNames[] = {
        {'n', "noun"}, {'v', "verb"}, {'a', "adjective"}, {'r', "adverb"}};
    LookupResult result;
    if (!storable(word)) return result;
    const std::string lemma = lower(word);
    result.word.word = lemma;
    for (const Part& p : parts_) {
        std::string line;
        const Search search = findLine(p.indexFd, p.indexSize, lemma, line);
        if (search == Search::ReadError) return unreadable("cannot read " + p.indexPath);
        if (search == Search::Absent) continue;
        const auto index = wordlib::parseIndexLine(line);
        if (!index) return unreadable(p.indexPath + ": damaged line for \"" + lemma + "\"");

        DictionaryEntry entry;
        for (const auto& [pos, name] : kNames)
            if (pos == p.pos) entry.partOfSpeech = name;
        for (const uint32_t offset : index->offsets) {
            const auto data = lineAt(p.dataFd, offset);
            const auto synset = data ? wordlib::parseSynsetLine(*data, p.pos) : std::nullopt;
            // The offset is the line's own first field: a mismatch means the files do not belong together.
            if (!synset || synset->offset != offset)
                return unreadable(p.dataPath + ": no synset at " + std::to_string(offset));
            Gloss gloss = splitGloss(synset->gloss);
            entry.senses.push_back(
                {std::move(gloss.definition), std::move(gloss.examples), synonymsOf(*synset, lemma)});
        }
        if (!entry.senses.empty()) result.word.entries.push_back(std::move(entry));
    }
    if (!result.word.entries.empty()) result.status = LookupStatus::Found;
    return result;
}

}  // namespace backend
