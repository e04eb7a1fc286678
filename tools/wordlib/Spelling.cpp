// The US and GB spelling lists and the locale masks drawn from them.
#include "Spelling.h"

#include <utf8proc.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace wordlib {

namespace {

// Loads the US and GB word lists and answers, for a lower-case spelling, which side uses it and
// what the other side writes instead. SpellingList::load fills one set per list; localeMask turns
// membership in the two sets into a clue-locale mask, and respell uses that mask both to admit a
// word and to accept a rebuilt inflection. toGb and toUs pass clue text word by word through
// gbSpelling and usSpelling. The lists must be loaded and the pairs recorded with addPair first,
// or text comes back unchanged.
bool allLowerAscii(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Levenshtein distance kept in a single row: until it is updated, row[j] is the cost for the
// previous letter of a, and diag is what row[j - 1] held before its own update. center/centre
// gives 2 (two substitutions), and so does airplane/aeroplane (one substitution, one insertion).
int editDistance(const std::string& a, const std::string& b) {
    std::vector<int> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        int diag = row[0];
        row[0] = static_cast<int>(i);
        for (size_t j = 1; j <= b.size(); ++j) {
            int up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

}  // namespace

std::optional<std::string> foldDiacritics(const std::string& utf8) {
    utf8proc_uint8_t* out = nullptr;
    // Decomposing splits an accented letter into its base and a combining mark, which the strip
    // option drops. utf8proc allocates the result, so it has to be released with std::free once
    // copied.
    auto len = utf8proc_map(
        reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()), static_cast<utf8proc_ssize_t>(utf8.size()),
        &out, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_DECOMPOSE | UTF8PROC_STRIPMARK));
    if (len < 0) return std::nullopt;
    std::string folded(reinterpret_cast<char*>(out), static_cast<size_t>(len));
    std::free(out);
    return folded;
}

std::optional<std::string> SpellingList::load(const std::string& path) {
    std::ifstream in(path);
    if (!in) return "cannot read " + path;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find('\'') != std::string::npos) continue;
        auto folded = foldDiacritics(line);
        // Entries with capitals, hyphens or letters that do not fold to ASCII are dropped without
        // an error, as are empty lines and invalid UTF-8.
        if (folded && allLowerAscii(*folded)) lower_.insert(*folded);
    }
    return std::nullopt;
}

int Spellings::localeMask(const std::string& w) const {
    bool us = us_.hasLower(w), gb = gb_.hasLower(w);
    if (us && gb) return kMaskAll;
    if (us) return kMaskUs;
    if (gb) return kMaskGb;
    return 0;
}

bool Spellings::looksLikePair(const std::string& a, const std::string& b) const {
    // color/colour, center/centre, gray/grey, airplane/aeroplane: same start, a letter or two apart.
    if (a.size() < 4 || b.size() < 4 || a[0] != b[0]) return false;
    return editDistance(a, b) <= 2;
}

std::optional<std::string> Spellings::respell(const std::string& w,
                                              const std::map<std::string, std::string>& pairs, int fromMask,
                                              int toMask) const {
    // A word that both sides use, or neither, has a different mask and is left alone even when a
    // pair for it exists.
    if (localeMask(w) != fromMask) return std::nullopt;
    if (auto it = pairs.find(w); it != pairs.end()) return it->second;
    static const char* const kSuffixes[] = {"s", "es", "ed", "d", "ing", "er", "ers", "ist", "ists", "ly"};
    for (const char* suffix : kSuffixes) {
        std::string suf(suffix);
        // The stem must keep at least four letters, so "colors" can lose its s but a four-letter
        // word cannot.
        if (w.size() <= suf.size() + 3 || w.compare(w.size() - suf.size(), suf.size(), suf) != 0) continue;
        std::string stem = w.substr(0, w.size() - suf.size());
        auto it = pairs.find(stem);
        // centred -> centre + d: a base ending in e lost it before a suffix starting with e or i.
        if (it == pairs.end() && (suf[0] == 'e' || suf[0] == 'i')) it = pairs.find(stem + "e");
        if (it == pairs.end()) continue;
        const std::string& base = it->second;
        std::string plain = base + suf;
        // For "centered" the stem "center" gives the base "centre": plain is "centreed" and
        // dropped is "centred". The mask test below picks whichever is a real spelling of the
        // target side only.
        std::string dropped = base.back() == 'e' && (suf[0] == 'e' || suf[0] == 'i')
                                  ? base.substr(0, base.size() - 1) + suf
                                  : std::string();
        for (const auto& candidate : {plain, dropped})
            if (!candidate.empty() && localeMask(candidate) == toMask) return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> Spellings::gbSpelling(const std::string& w) const {
    return respell(w, usToGb_, kMaskUs, kMaskGb);
}

std::optional<std::string> Spellings::usSpelling(const std::string& w) const {
    return respell(w, gbToUs_, kMaskGb, kMaskUs);
}

std::string Spellings::toGb(const std::string& text) const {
    return respellText(text, true);
}
std::string Spellings::toUs(const std::string& text) const {
    return respellText(text, false);
}

std::string Spellings::respellText(const std::string& text, bool gb) const {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (!std::isalpha(static_cast<unsigned char>(text[i]))) {
            out += text[i++];
            continue;
        }
        size_t start = i;
        while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
        std::string word = text.substr(start, i - start);
        std::string low = word;
        for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        bool capital = word[0] != low[0];
        // Words with a capital after the first letter, such as acronyms, are copied as they stand,
        // since only an initial capital can be restored.
        bool restLower = word.compare(1, std::string::npos, low, 1, std::string::npos) == 0;
        auto other = restLower ? (gb ? gbSpelling(low) : usSpelling(low)) : std::nullopt;
        if (!other) {
            out += word;
            continue;
        }
        std::string respelt = *other;
        if (capital) respelt[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(respelt[0])));
        out += respelt;
    }
    return out;
}

}  // namespace wordlib
