// Reader for the WordNet 3.0 database files.
#include "WordNet.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>

namespace wordlib {

namespace {

// Parses the WordNet text files into in-memory maps and answers lookups on them. WordNetDb::load
// reads the data, index and exception files for each part of speech and then the tag counts,
// stopping at the first error, so a database whose load failed may be partly filled. The index
// maps a lemma to synset offsets, and an offset together with its part of speech finds the synset.
// tagCount joins the two sources by rebuilding the sense key under which the count was stored. The
// position of a name in this table is its lexicographer file number, so the order must not change.
const char* const kLexFiles[] = {
    "adj.all",          "adj.pert",           "adv.all",
    "noun.Tops",        "noun.act",           "noun.animal",
    "noun.artifact",    "noun.attribute",     "noun.body",
    "noun.cognition",   "noun.communication", "noun.event",
    "noun.feeling",     "noun.food",          "noun.group",
    "noun.location",    "noun.motive",        "noun.object",
    "noun.person",      "noun.phenomenon",    "noun.plant",
    "noun.possession",  "noun.process",       "noun.quantity",
    "noun.relation",    "noun.shape",         "noun.state",
    "noun.substance",   "noun.time",          "verb.body",
    "verb.change",      "verb.cognition",     "verb.communication",
    "verb.competition", "verb.consumption",   "verb.contact",
    "verb.creation",    "verb.emotion",       "verb.motion",
    "verb.perception",  "verb.possession",    "verb.social",
    "verb.stative",     "verb.weather",       "adj.ppl",
};
constexpr int kLexFileCount = sizeof(kLexFiles) / sizeof(kLexFiles[0]);

// The parts are views into the given line, so they must not outlive its buffer. Runs of spaces
// yield no empty parts, and a carriage return counts as a space, which lets files with CRLF
// endings parse.
std::vector<std::string_view> splitSpaces(std::string_view line) {
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\r')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\r') ++i;
        if (i > start) parts.push_back(line.substr(start, i - start));
    }
    return parts;
}

// Succeeds only if the whole text is a number that fits T: "12a", an empty text and an overflowing
// value all fail. Leading zeros are fine, so "00001740" reads as 1740.
template <typename T>
bool parseNumber(std::string_view text, T& out, int base = 10) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    return ec == std::errc() && end == text.data() + text.size();
}

// The licence header of every database file is indented by two spaces.
bool isHeader(const std::string& line) {
    return line.size() >= 2 && line[0] == ' ' && line[1] == ' ';
}

// The digits are those that sense keys use for the synset type. Satellites get their own digit, 5,
// although they are stored with the other adjectives.
char ssTypeDigit(char ssType) {
    switch (ssType) {
        case 'n':
            return '1';
        case 'v':
            return '2';
        case 'a':
            return '3';
        case 'r':
            return '4';
        case 's':
            return '5';
    }
    return '0';
}

// The sense key of cntlist.rev: lemma%ss_type:lex_filenum:lex_id:head_word:head_id, the head part only for
// adjective satellites.
std::string senseKey(std::string_view lemma, char digit, int lexFile, int lexId, const std::string& head,
                     int headId) {
    // A noun in file 5 with lex id 0 ends in "%1:05:00::", both colons staying although the head
    // is empty. The two-digit padding must match the count file exactly, because the key is looked
    // up as plain text.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%%%c:%02d:%02d:", digit, lexFile, lexId);
    std::string key = std::string(lemma) + buf + head + ":";
    if (!head.empty()) {
        std::snprintf(buf, sizeof buf, "%02d", headId);
        key += buf;
    }
    return key;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// Data files attach the marker directly to the word, so "galore(ip)" becomes "galore". Underscores
// and case are kept.
std::string plainLemma(const std::string& synsetWord) {
    auto paren = synsetWord.find('(');
    return paren == std::string::npos ? synsetWord : synsetWord.substr(0, paren);
}

const char* WordNetDb::lexFileName(int lexFile) {
    return lexFile >= 0 && lexFile < kLexFileCount ? kLexFiles[lexFile] : "";
}

int WordNetDb::lexFileNumber(const std::string& name) {
    for (int i = 0; i < kLexFileCount; ++i)
        if (name == kLexFiles[i]) return i;
    return -1;
}

std::optional<std::string> WordNetDb::load(const std::string& dir) {
    static const std::pair<const char*, char> kParts[] = {
        {"noun", 'n'}, {"verb", 'v'}, {"adj", 'a'}, {"adv", 'r'}};
    for (auto [name, pos] : kParts) {
        if (auto err = loadData(dir + "/data." + name, pos)) return err;
        if (auto err = loadIndex(dir + "/index." + name, pos)) return err;
        if (auto err = loadExceptions(dir + "/" + name + ".exc")) return err;
    }
    return loadCounts(dir + "/cntlist.rev");
}

std::optional<Synset> parseSynsetLine(std::string_view line, char pos) {
    // The gloss is split off first so that its words are not taken for fields. Without a bar, the
    // whole line is the head and the gloss stays empty.
    auto bar = line.find(" | ");
    std::string_view head = line.substr(0, bar);
    auto parts = splitSpaces(head);
    if (parts.size() < 6) return std::nullopt;
    Synset s;
    s.pos = pos;
    int wordCount = 0;
    // The word count is hexadecimal, unlike the pointer count further on: "0b" means 11 words,
    // which puts the pointer count at part 4 + 2 * 11 = 26.
    if (!parseNumber(parts[0], s.offset) || !parseNumber(parts[1], s.lexFile) || parts[2].size() != 1 ||
        !parseNumber(parts[3], wordCount, 16))
        return std::nullopt;
    s.ssType = parts[2][0];
    size_t i = 4;
    for (int w = 0; w < wordCount; ++w, i += 2) {
        if (i + 1 >= parts.size()) return std::nullopt;
        SynsetWord sw{std::string(parts[i]), 0};
        if (!parseNumber(parts[i + 1], sw.lexId, 16)) return std::nullopt;
        s.words.push_back(std::move(sw));
    }
    int pointerCount = 0;
    if (i >= parts.size() || !parseNumber(parts[i], pointerCount)) return std::nullopt;
    ++i;
    // A pointer takes four parts: symbol, offset, part of speech and a source/target field, which
    // is checked for presence but not stored. Parts after the last pointer, such as verb frames,
    // are ignored.
    for (int p = 0; p < pointerCount; ++p, i += 4) {
        if (i + 3 >= parts.size() || parts[i + 2].size() != 1) return std::nullopt;
        Pointer ptr{std::string(parts[i]), parts[i + 2][0], 0};
        // Satellites are keyed under 'a' in the synset map, so a pointer left as 's' would find
        // nothing.
        if (ptr.pos == 's') ptr.pos = 'a';
        if (!parseNumber(parts[i + 1], ptr.offset)) return std::nullopt;
        s.pointers.push_back(std::move(ptr));
    }
    if (bar != std::string_view::npos) {
        s.gloss = std::string(line.substr(bar + 3));
        while (!s.gloss.empty() && (s.gloss.back() == ' ' || s.gloss.back() == '\r')) s.gloss.pop_back();
    }
    return s;
}

std::optional<IndexLine> parseIndexLine(std::string_view line) {
    auto parts = splitSpaces(line);
    int synsetCount = 0, pointerCount = 0;
    if (parts.size() < 4 || !parseNumber(parts[2], synsetCount) || !parseNumber(parts[3], pointerCount))
        return std::nullopt;
    // A negative count would turn into a huge size in the casts below.
    if (synsetCount < 0 || pointerCount < 0) return std::nullopt;
    // Four leading parts, one symbol per pointer type and two sense counts come before the
    // offsets. With 2 pointer symbols the offsets start at part 8, and with 3 synsets the line
    // must have exactly 11 parts.
    size_t first = 4 + static_cast<size_t>(pointerCount) + 2;
    if (parts.size() != first + static_cast<size_t>(synsetCount)) return std::nullopt;
    IndexLine out{std::string(parts[0]), {}};
    for (size_t i = first; i < parts.size(); ++i) {
        uint32_t off = 0;
        if (!parseNumber(parts[i], off)) return std::nullopt;
        out.offsets.push_back(off);
    }
    return out;
}

std::optional<std::string> WordNetDb::loadData(const std::string& path, char pos) {
    std::ifstream in(path);
    if (!in) return "cannot read " + path;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || isHeader(line)) continue;
        auto s = parseSynsetLine(line, pos);
        if (!s) return path + ":" + std::to_string(lineNo) + ": malformed synset line";
        SynsetKey key{pos, s->offset};
        synsets_[key] = std::move(*s);
    }
    return std::nullopt;
}

std::optional<std::string> WordNetDb::loadIndex(const std::string& path, char pos) {
    std::ifstream in(path);
    if (!in) return "cannot read " + path;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty() || isHeader(line)) continue;
        auto parsed = parseIndexLine(line);
        if (!parsed) return path + ":" + std::to_string(lineNo) + ": malformed index line";
        // Appending keeps the order of the file, which callers of senses() rely on for commonest
        // sense first.
        auto& offsets = index_[parsed->lemma][pos];
        offsets.insert(offsets.end(), parsed->offsets.begin(), parsed->offsets.end());
    }
    return std::nullopt;
}

std::optional<std::string> WordNetDb::loadCounts(const std::string& path) {
    std::ifstream in(path);
    if (!in) return "cannot read " + path;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        auto parts = splitSpaces(line);
        if (parts.empty()) continue;
        auto bad = [&] { return path + ":" + std::to_string(lineNo) + ": malformed count line"; };
        // sense key: lemma%ss_type:lex_filenum:lex_id:head_word:head_id
        std::string_view key = parts[0];
        auto pct = key.find('%');
        int count = 0;
        if (parts.size() != 3 || !parseNumber(parts[2], count)) return bad();
        if (parts.size() != 3 || pct == std::string_view::npos) return bad();
        // Only the lemma is lowered, to match the lower-case lemma that tagCount looks up. Keys
        // that become equal this way have their counts added together.
        tagCounts_[lower(key.substr(0, pct)) + std::string(key.substr(pct))] += count;
    }
    return std::nullopt;
}

std::optional<std::string> WordNetDb::loadExceptions(const std::string& path) {
    std::ifstream in(path);
    if (!in) return "cannot read " + path;
    std::string line;
    while (std::getline(in, line)) {
        auto parts = splitSpaces(line);
        if (parts.size() < 2) continue;
        std::string inflected(parts[0]);
        for (size_t i = 1; i < parts.size(); ++i) {
            std::string base(parts[i]);
            if (base == inflected) continue;
            // The exception files of all parts of speech share these two maps, so the same pair
            // can turn up more than once; the searches keep each list free of duplicates and in
            // order of first appearance.
            auto& b = bases_[inflected];
            if (std::find(b.begin(), b.end(), base) == b.end()) b.push_back(base);
            auto& f = inflections_[base];
            if (std::find(f.begin(), f.end(), inflected) == f.end()) f.push_back(inflected);
        }
    }
    return std::nullopt;
}

// The pointer refers to the stored synset and stays valid while the database lives and is not
// loaded again; it is null for an unknown key.
const Synset* WordNetDb::synset(SynsetKey key) const {
    auto it = synsets_.find(key);
    return it == synsets_.end() ? nullptr : &it->second;
}

// Null covers both an unknown lemma and a known one without senses in this part of speech.
const std::vector<uint32_t>* WordNetDb::senses(const std::string& lemma, char pos) const {
    auto it = index_.find(lemma);
    if (it == index_.end()) return nullptr;
    auto p = it->second.find(pos);
    return p == it->second.end() ? nullptr : &p->second;
}

int WordNetDb::tagCount(const std::string& lemma, const Synset& s) const {
    // A satellite's key names the head adjective of its cluster.
    std::string head;
    int headId = 0;
    if (s.ssType == 's') {
        for (const auto& p : s.pointers) {
            const Synset* h = p.symbol == "&" ? synset({'a', p.offset}) : nullptr;
            // Requiring type 'a' makes sure the "&" link leads to a head and not to another
            // satellite. The head's first word and its lex id complete the key.
            if (h && h->ssType == 'a' && !h->words.empty()) {
                head = lower(plainLemma(h->words.front().text));
                headId = h->words.front().lexId;
                break;
            }
        }
    }
    int total = 0;
    // One synset can list the same lemma in several casings, each with its own lex id, so the
    // counts of all matches are summed. The lemma must be passed in lower case or nothing matches.
    for (const auto& w : s.words) {
        if (lower(plainLemma(w.text)) != lemma) continue;
        auto it = tagCounts_.find(senseKey(lemma, ssTypeDigit(s.ssType), s.lexFile, w.lexId, head, headId));
        if (it != tagCounts_.end()) total += it->second;
    }
    return total;
}

const std::vector<std::string>* WordNetDb::basesOf(const std::string& inflected) const {
    auto it = bases_.find(inflected);
    return it == bases_.end() ? nullptr : &it->second;
}

const std::vector<std::string>* WordNetDb::inflectionsOf(const std::string& base) const {
    auto it = inflections_.find(base);
    return it == inflections_.end() ? nullptr : &it->second;
}

}  // namespace wordlib
