// A large made-up word library from the system's US spelling list, for generator tests and benchmarks.
#pragma once

#include <algorithm>
#include <cctype>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "content/WordLibrary.h"

namespace testlib {

inline const char* kSpellingList = "/usr/share/dict/american-english";

// Every lower-case a-z word of 3 to 11 letters, upper-cased, with made-up ids, tiers 1 to 3 and clues
// (a first clue for all locales, a second clue on every other word). Ids are shuffled with a fixed seed
// so that the library's id order mixes lengths and initials as a real library's does. Empty when the
// spelling list is not installed.
inline const WordLibrary& syntheticLibrary() {
    static const WordLibrary lib = [] {
        WordLibrary out;
        std::ifstream in(kSpellingList);
        std::set<std::string> seen;
        std::vector<std::string> words;
        std::string line;
        while (std::getline(in, line)) {
            if (line.size() < 3 || line.size() > 11) continue;
            bool plain = true;
            for (char c : line) plain = plain && c >= 'a' && c <= 'z';
            if (!plain) continue;
            for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (seen.insert(line).second) words.push_back(line);
        }
        std::vector<int32_t> ids(words.size());
        for (size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<int32_t>(1000 + i);
        std::mt19937 gen(7);
        for (size_t i = ids.size(); i > 1; --i) std::swap(ids[i - 1], ids[gen() % i]);
        // Inserted in id order, as a word pack's merge adds its words.
        std::vector<size_t> byId(words.size());
        for (size_t i = 0; i < byId.size(); ++i) byId[i] = i;
        std::sort(byId.begin(), byId.end(), [&](size_t a, size_t b) { return ids[a] < ids[b]; });
        for (size_t i : byId) {
            Word w;
            w.id = ids[i];
            w.word = words[i];
            w.tier = 1 + static_cast<int32_t>(i % 3);
            w.country = ALL_CLUE_LOCALES;
            w.pack = 1;
            w.clues.push_back(Clue{w.id * 2, "Clue for " + words[i], 1, ALL_CLUE_LOCALES});
            if (i % 2 == 0)
                w.clues.push_back(Clue{w.id * 2 + 1, "Second clue for " + words[i], 2, ALL_CLUE_LOCALES});
            out.words.emplace(w.id, std::move(w));
        }
        return out;
    }();
    return lib;
}

}  // namespace testlib
