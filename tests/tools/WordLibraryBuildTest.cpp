// The generated word library as the game and the pack encoder will read it: format, clues, locale masks,
// tiers, size, stable ids, pack sizes, and the builder's own determinism and failure reports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Loads the word packs that the build generated, once for the whole suite, and checks them as
// plain data: form of words and clues, locale masks, tiers, ids and pack counts. Loading goes file
// by file in the order of this list into lib_, which the tests then read without changing, through
// lib() and find(). The last two tests start the builder again through runBuilder, first to
// compare its output with the build's, then to see it refuse damaged inputs. The order here also
// has to match the order of entries in wpinfo.json.
const std::vector<int> kPackFiles = {1, 2, 3, 4, 5, 13, 14, 15, 21, 22, 31, 32, 33, 34, 35, 36, 37, 38, 39};
// Bit numbers inside a locale mask, not mask values. US and CA give 1 + 2 = 3, the other four give
// 4 + 8 + 16 + 32 = 60, and all six give 63.
constexpr int kUs = 0, kCa = 1, kGb = 2, kIe = 3, kAu = 4, kNz = 5;

// A file that cannot be opened comes back as an empty string; the JSON parse or text search that
// follows then fails the test.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string lower(std::string s) {
    // The cast to unsigned char matters for bytes above 127, such as parts of UTF-8 letters: a
    // negative value passed to tolower is undefined.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Splits at anything that is not a letter and lowercases the pieces, so "Bird's-eye view" gives
// bird, s, eye and view. Being a set, it loses order and repeats.
std::set<std::string> words(const std::string& text) {
    std::set<std::string> out;
    std::string cur;
    // The added space ends the last word, which would otherwise never be stored.
    for (char c : text + " ") {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            cur += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!cur.empty()) {
            out.insert(cur);
            cur.clear();
        }
    }
    return out;
}

struct Clue {
    int cid;
    std::string text;
    // Clue position: 1 is the first clue, which a word must have in each locale it suits; 2 is the
    // optional second clue.
    int cpos;
    // Locales that may show this clue, in the same bits as the word's mask and never reaching
    // beyond it.
    int mask;
};

struct Word {
    std::string word;
    // The first four come from the JSON; file is the number of the WordsN.json the entry was read
    // from, kept so that placement can be checked against tier and pack.
    int tier, mask, pack, id, file;
    std::vector<Clue> clues;
    // Moves the locale's bit to the bottom: mask 60 with locale 2 gives 60 >> 2 = 15, whose lowest
    // bit is 1, so GB is offered the word; with locale 0 the lowest bit is 0.
    bool suits(int locale) const { return (mask >> locale) & 1; }
    // Returns the first clue that has both the locale's bit and the position, or null when there
    // is none. The pointer leads into this word's own list and lasts no longer than that list.
    const Clue* clueFor(int locale, int cpos) const {
        for (const auto& c : clues)
            if (((c.mask >> locale) & 1) && c.cpos == cpos) return &c;
        return nullptr;
    }
};

// Runs the builder with the build's inputs; returns its exit status and what it printed.
int runBuilder(const std::string& sources, const fs::path& out, std::string& messages) {
    // The log lies next to the output folder and not in it, because one test counts the files
    // inside; it has to be deleted separately.
    fs::path log = out.string() + ".log";
    // The input paths are joined to the text around them at compile time, so those macros must
    // expand to string literals. Each path is quoted for the shell.
    std::string cmd = std::string("\"") + VANTORIL_WORDLIB_TOOL + "\" --sources \"" + sources +
                      "\" --out \"" + out.string() +
                      "\" --wordnet \"" VANTORIL_WORDNET_DIR "\" --us \"" VANTORIL_WORDLIB_US_LIST
                      "\" --gb \"" VANTORIL_WORDLIB_GB_LIST "\" --licence \"" VANTORIL_WORDNET_LICENCE
                      "\" 2>\"" +
                      log.string() + "\"";
    // This is the raw status from system(), not a decoded exit code, so callers should do no more
    // than compare it with zero.
    int status = std::system(cmd.c_str());
    messages = readFile(log);
    return status;
}

class WordLibraryBuildTest : public ::testing::Test {
  protected:
    // Runs once before the first test of the suite, since reading 19 packs for each test would be
    // slow. A file that is missing or not valid JSON stops the loading with its path.
    static void SetUpTestSuite() {
        lib_ = new std::vector<Word>;
        for (int file : kPackFiles) {
            fs::path path = sourcesDir() / ("Words" + std::to_string(file) + ".json");
            json root = json::parse(readFile(path), nullptr, false);
            ASSERT_FALSE(root.is_discarded()) << path;
            ASSERT_TRUE(root.contains("wds") && root["wds"].is_array()) << path;
            for (const auto& w : root["wds"]) {
                // Filled by position, so these values must stay in the order in which Word
                // declares its members; tier, mask, pack, id and file are all int, and a swap
                // would still compile.
                Word word{w.at("wd").get<std::string>(),
                          w.at("tr").get<int>(),
                          w.at("cy").get<int>(),
                          w.at("pk").get<int>(),
                          w.at("id").get<int>(),
                          file,
                          {}};
                for (const auto& c : w.at("cloc"))
                    word.clues.push_back({c.at("ci").get<int>(), c.at("cl").get<std::string>(),
                                          c.at("cp").get<int>(), c.at("cy").get<int>()});
                lib_->push_back(std::move(word));
            }
        }
    }
    static void TearDownTestSuite() {
        delete lib_;
        lib_ = nullptr;
    }
    static fs::path sourcesDir() { return fs::path(VANTORIL_BUILD_ASSETS) / "Sources"; }
    static const std::vector<Word>& lib() { return *lib_; }
    // Words are stored in capitals, so the search text must be too. It scans in load order and
    // returns the first match, or null; the pointer is valid until the suite is torn down.
    static const Word* find(const std::string& w) {
        for (const auto& word : *lib_)
            if (word.word == w) return &word;
        return nullptr;
    }
    // Returns a path that does not exist yet: leftovers are removed but the folder is not created,
    // so a caller that wants to write there creates it first. The process id keeps test runs side
    // by side from sharing it.
    static fs::path tempDir(const std::string& name) {
        fs::path dir =
            fs::temp_directory_path() / ("vantoril-wordlib-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir);
        return dir;
    }

    // A pointer so that the list is built in SetUpTestSuite and freed in TearDownTestSuite, not at
    // program start and exit.
    static std::vector<Word>* lib_;
};

std::vector<Word>* WordLibraryBuildTest::lib_ = nullptr;

TEST_F(WordLibraryBuildTest, EveryWordSitsInTheFileOfItsTierOrPackAndSuitsItsClues) {
    for (const auto& w : lib()) {
        SCOPED_TRACE(w.word);
        ASSERT_GE(w.word.size(), 3u);
        ASSERT_LE(w.word.size(), 11u);
        // Letters A to Z only: no accents, spaces, hyphens or apostrophes can reach a board.
        ASSERT_TRUE(std::all_of(w.word.begin(), w.word.end(), [](char c) { return c >= 'A' && c <= 'Z'; }));
        ASSERT_GE(w.tier, 1);
        ASSERT_LE(w.tier, 5);
        // Spelling splits the locales in two groups, so a word belongs to US/CA (3), to the other
        // four (60) or to both (63), and no other mix is valid.
        ASSERT_TRUE(w.mask == 3 || w.mask == 60 || w.mask == 63);
        // Pack 1 is the base library, spread over files by tier: a tier 3 word belongs in
        // Words3.json. Words of another pack stay in that pack's file whatever their tier, so pack
        // 22 means Words22.json.
        ASSERT_EQ(w.file, w.pack == 1 ? w.tier : w.pack);
        for (int locale = 0; locale < 6; ++locale) {
            if (!w.suits(locale)) continue;
            // Every locale the word is offered in gets a first clue, and exactly one per position.
            ASSERT_NE(w.clueFor(locale, 1), nullptr) << "locale " << locale;
            // Two clues for one position and locale would make clueFor depend on their order. The
            // second position may be empty, so this sets an upper limit only.
            for (int cpos : {1, 2})
                ASSERT_LE(
                    std::count_if(w.clues.begin(), w.clues.end(),
                                  [&](const Clue& c) { return c.cpos == cpos && ((c.mask >> locale) & 1); }),
                    1);
        }
        for (const auto& c : w.clues) {
            ASSERT_TRUE(c.cpos == 1 || c.cpos == 2);
            ASSERT_NE(c.mask, 0);
            // A clue may not claim a locale its word lacks: clue mask 63 on a word with mask 3
            // leaves 63 & ~3 = 60 and fails.
            ASSERT_EQ(c.mask & ~w.mask, 0) << c.text;
        }
    }
}

TEST_F(WordLibraryBuildTest, NoClueGivesAwayItsAnswerOrBreaksTheClueForm) {
    size_t checked = 0;
    for (const auto& w : lib()) {
        const std::string answer = lower(w.word);
        for (const auto& c : w.clues) {
            SCOPED_TRACE(w.word + ": " + c.text);
            ++checked;
            // A plain substring search, so the answer is also caught inside a longer word: ART is
            // not allowed a clue with "party".
            ASSERT_EQ(lower(c.text).find(answer), std::string::npos);
            ASSERT_LE(c.text.size(), 80u);
            ASSERT_GE(c.text.size(), 3u);
            ASSERT_TRUE(std::isupper(static_cast<unsigned char>(c.text[0])) ||
                        std::isdigit(static_cast<unsigned char>(c.text[0])));
            // These characters separate or mark parts of a WordNet gloss; one left in a clue means
            // the gloss was not fully shaped.
            ASSERT_EQ(c.text.find_first_of(";\"`()"), std::string::npos);
            ASSERT_NE(c.text.back(), ' ');
            ASSERT_NE(c.text.back(), ',');
        }
    }
    // Makes sure the loops above saw a full library, since an empty one would pass them without a
    // single check.
    EXPECT_GT(checked, 40000u);
}

// The measures a reviewer of the clues quoted: crossword form, no cut phrase, the answer's start kept out.
TEST_F(WordLibraryBuildTest, CluesReadAsCrosswordCluesAndKeepTheAnswersStartOut) {
    static const std::set<std::string> kPhraseEnds = {"of", "the", "and",  "a",  "an",
                                                      "or", "to",  "with", "for"};
    size_t clues = 0, sharesStart = 0;
    for (const auto& w : lib()) {
        const std::string answer = lower(w.word);
        for (const auto& c : w.clues) {
            SCOPED_TRACE(w.word + ": " + c.text);
            ++clues;
            // rfind with start 0 can match at the beginning alone, so this is a starts-with test.
            EXPECT_NE(c.text.rfind("Synonym of", 0), 0u);
            // A vector and not words(), because the order is needed to look at the last word.
            std::vector<std::string> ws;
            std::string cur;
            for (char ch : c.text + " ") {
                if (std::isalpha(static_cast<unsigned char>(ch))) {
                    cur += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                } else if (!cur.empty()) {
                    ws.push_back(cur);
                    cur.clear();
                }
            }
            // Must stop the test when a clue has no letters, since back() on an empty list is
            // undefined.
            ASSERT_FALSE(ws.empty());
            EXPECT_FALSE(kPhraseEnds.count(ws.back()));
            EXPECT_NE(c.text.back(), ',');
            // Compares the first five letters: "curiosity" counts against CURIOUSLY because both
            // begin with "curio". Answers under five letters are skipped, and a shorter clue word
            // can never match.
            if (answer.size() >= 5 && std::any_of(ws.begin(), ws.end(), [&](const std::string& x) {
                    return x.compare(0, 5, answer, 0, 5) == 0;
                }))
                ++sharesStart;
        }
    }
    // At most one clue in a hundred, in whole numbers to avoid rounding: 50,000 clues allow 500.
    // Some overlap is accepted, so this is a limit on the total and not a check on each clue.
    EXPECT_LE(sharesStart * 100, clues)
        << sharesStart << " of " << clues << " clues share the answer's start";
}

TEST_F(WordLibraryBuildTest, NoAdultWordOrSenseReachesTheLibrary) {
    // The block list's words and stems, and the plain words of adult senses.
    std::set<std::string> exact = {"sex",      "sexual",     "sexually", "intercourse", "prostitute",
                                   "brothel",  "whorehouse", "hooker",   "erotic",      "erotically",
                                   "genitals", "penis",      "vagina",   "orgasm"};
    std::vector<std::string> stems;
    std::ifstream block(std::string(VANTORIL_WORDLIB_SOURCES) + "/blocklist.txt");
    for (std::string line; std::getline(block, line);) {
        if (line.empty() || line[0] == '#') continue;
        // An entry between asterisks is a stem that matches anywhere in a word; other entries must
        // match the whole word. The length check keeps "**" from becoming an empty stem, which
        // would be found in every word.
        if (line.size() > 2 && line.front() == '*' && line.back() == '*')
            stems.push_back(lower(line.substr(1, line.size() - 2)));
        else
            exact.insert(lower(line));
    }
    // Fails if the block list was not read, because the loops below would then test little more
    // than the fixed words.
    ASSERT_GE(stems.size(), 5u);
    auto adult = [&](const std::string& word) {
        return exact.count(word) || std::any_of(stems.begin(), stems.end(), [&](const std::string& s) {
                   return word.find(s) != std::string::npos;
               });
    };
    for (const auto& w : lib()) {
        EXPECT_FALSE(adult(lower(w.word))) << w.word;
        // Clue text is split into words first, so whole-word entries match words: "sextant" does
        // not match the entry "sex".
        for (const auto& c : w.clues)
            for (const auto& x : words(c.text)) EXPECT_FALSE(adult(x)) << w.word << ": " << c.text;
    }
    // Words whose commonest sense is sexual are gone; words with a harmless commonest sense keep it.
    for (const char* absent : {"HOOKER", "BROTHEL", "BOOB", "SEX"})
        EXPECT_EQ(find(absent), nullptr) << absent;
    // The word itself has to stay in the library; what must be absent is a clue drawn from its
    // sexual sense.
    const Word* dishonor = find("DISHONOR");
    ASSERT_NE(dishonor, nullptr);
    for (const auto& c : dishonor->clues) EXPECT_EQ(c.text.find("sex"), std::string::npos) << c.text;
}

// The built-in first boards, the starter board and the starting word history name these words by id.
TEST_F(WordLibraryBuildTest, PinnedWordsKeepTheGamesIdsInTheFirstPackWithClues) {
    const std::pair<const char*, int> kPinned[] = {
        {"PLAY", 74849}, {"CLUE", 18368},  {"KEY", 54171},   {"EARN", 30829}, {"STAR", 94970},
        {"WIN", 111310}, {"JEWEL", 53387}, {"PRIZE", 77844}, {"GOAL", 42064}, {"TRY", 104243},
    };
    for (auto [word, id] : kPinned) {
        SCOPED_TRACE(word);
        const Word* w = find(word);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->id, id);
        EXPECT_EQ(w->file, 1);  // the pack the start-up loads first
        EXPECT_EQ(w->mask, 63);
        // Mask 63 offers the word in six locales, and a built-in board needs a first clue in
        // whichever of them is in use.
        for (int locale = 0; locale < 6; ++locale) EXPECT_NE(w->clueFor(locale, 1), nullptr) << locale;
    }
}

TEST_F(WordLibraryBuildTest, TheBuildWritesAClueSampleForReview) {
    // Reads the sample from the build tree, so the build must have run before this test.
    std::ifstream in(fs::path(VANTORIL_BUILD_ROOT) / "content-review" / "clue-sample.txt");
    ASSERT_TRUE(in) << "no clue sample in the build tree";
    int lines = 0;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') {
            ++lines;
            // The clue text follows "]: " on each sample line; a line without it is not a complete
            // entry.
            EXPECT_NE(line.find("]: "), std::string::npos) << line;
        }
    EXPECT_EQ(lines, 200);
}

TEST_F(WordLibraryBuildTest, LocaleMasksFollowTheSpellingLists) {
    // The US and GB forms of a word are separate entries with masks 3 and 60. THEATRE shows the
    // exception: it has 63, so it is offered in the US and Canada too, while THEATER stays at 3.
    const std::pair<const char*, int> kCases[] = {
        {"COLOR", 3},    {"COLOUR", 60}, {"CENTER", 3},   {"CENTRE", 60}, {"HARBOR", 3},
        {"HARBOUR", 60}, {"THEATER", 3}, {"THEATRE", 63}, {"DOG", 63},    {"HOUSE", 63},
    };
    for (auto [word, mask] : kCases) {
        const Word* w = find(word);
        ASSERT_NE(w, nullptr) << word;
        EXPECT_EQ(w->mask, mask) << word;
    }
    // The same clue in both spellings: US/CA read "center", GB/IE/AU/NZ "centre".
    const Word* poncho = find("PONCHO");
    ASSERT_NE(poncho, nullptr);
    // One word can carry two clues for position 1, with masks that do not overlap, and the locale
    // picks between them.
    EXPECT_NE(poncho->clueFor(kCa, 1)->text.find("center"), std::string::npos);
    for (int gb : {kGb, kIe, kAu, kNz})
        EXPECT_NE(poncho->clueFor(gb, 1)->text.find("centre"), std::string::npos);
}

TEST_F(WordLibraryBuildTest, CluesUseTheSpellingOfTheirLocale) {
    const std::set<std::string> usOnly = {"color", "colors", "center",   "centers",
                                          "favor", "honor",  "behavior", "labor"};
    const std::set<std::string> gbOnly = {"colour", "colours", "centre",    "centres",
                                          "favour", "honour",  "behaviour", "labour"};
    for (const auto& w : lib()) {
        for (const auto& c : w.clues) {
            SCOPED_TRACE(w.word + ": " + c.text);
            auto ws = words(c.text);
            // A clue counts for a side if it reaches any locale there, so one with mask 63 is on
            // both sides and may contain no word from either list.
            bool usReads = (c.mask & 3) != 0, gbReads = (c.mask & 60) != 0;
            for (const auto& s : usOnly) ASSERT_FALSE(gbReads && ws.count(s));
            for (const auto& s : gbOnly) ASSERT_FALSE(usReads && ws.count(s));
        }
    }
}

TEST_F(WordLibraryBuildTest, EveryTierHoldsWordsOfEveryLength) {
    // Missing combinations are created with 0 when the loops below look them up, so an empty cell
    // is reported rather than skipped.
    std::map<std::pair<int, int>, int> count;
    for (const auto& w : lib())
        if (w.pack == 1) ++count[{w.tier, static_cast<int>(w.word.size())}];
    // Five tiers by nine lengths makes 45 cells, each needing at least 20 words from the base
    // library; themed packs are left out because they may not be loaded.
    for (int tier = 1; tier <= 5; ++tier)
        for (int len = 3; len <= 11; ++len)
            EXPECT_GE((count[{tier, len}]), 20) << "tier " << tier << " length " << len;
}

TEST_F(WordLibraryBuildTest, LargeEnoughForFullBoardsOfEverySizeAndDifficulty) {
    size_t second = 0;
    for (const auto& w : lib())
        if (std::any_of(w.clues.begin(), w.clues.end(), [](const Clue& c) { return c.cpos == 2; })) ++second;
    EXPECT_GE(lib().size(), 20000u);
    // At least 60 percent of the words need a second clue; with 20,000 words that is 12,000.
    EXPECT_GE(second * 100, lib().size() * 60);

    // The hardest case for the board generator: a new player (second clue needed) at tier 1 with the base
    // library only. Its list still holds 200 words, and some that fill a whole row.
    for (int locale = 0; locale < 6; ++locale) {
        for (int size = 4; size <= 11; ++size) {
            // The shortest word allowed is diff + 2 letters, so a difficulty that would exceed the
            // board size is left out: size 4 has difficulties 1 and 2, as 3 would need five
            // letters.
            for (int diff = 1; diff <= 3 && diff + 2 <= size; ++diff) {
                int listed = 0, fullWidth = 0;
                for (const auto& w : lib()) {
                    int len = static_cast<int>(w.word.size());
                    // Keeps tier 1 base words between the shortest length and the board size that
                    // have a second clue here. The tightest case is size 4 at difficulty 2, where
                    // both limits are 4 and four-letter words alone must supply the 200.
                    if (w.pack != 1 || w.tier > 1 || len < diff + 2 || len > size || !w.suits(locale) ||
                        !w.clueFor(locale, 2))
                        continue;
                    ++listed;
                    if (len == size) ++fullWidth;
                }
                SCOPED_TRACE("locale " + std::to_string(locale) + " size " + std::to_string(size) + " diff " +
                             std::to_string(diff));
                EXPECT_GE(listed, 200);
                EXPECT_GE(fullWidth, 20);
            }
        }
    }
}

TEST_F(WordLibraryBuildTest, WordAndClueIdsAreUniqueAndStayPut) {
    // Word ids and clue ids are collected apart, so a word and a clue may share a number.
    std::set<int> ids, cids;
    for (const auto& w : lib()) {
        EXPECT_TRUE(ids.insert(w.id).second) << w.word;
        // Comes after the insert above, so pinned ids must be unique as well; they are let off the
        // lower limit that follows.
        if (w.id < 10000000 && w.tier == 1) continue;  // pinned by the game's built-in boards
        // Ids that are not pinned have exactly eight digits, which keeps them clear of the smaller
        // pinned numbers.
        EXPECT_GE(w.id, 10000000);
        EXPECT_LE(w.id, 99999999);
        for (const auto& c : w.clues) EXPECT_TRUE(cids.insert(c.cid).second) << w.word << ": " << c.text;
    }
    // Saved boards, word-use counts and histories refer to these; they must never change. NEUTRALISE is one
    // of the words moved off a hash collision by its committed salt.
    const std::pair<const char*, int> kKnown[] = {
        {"DOG", 21392471},    {"HOUSE", 54255184},     {"COLOR", 41537182},
        {"COLOUR", 71099073}, {"DORMITORY", 67981078}, {"NEUTRALISE", 42275837},
    };
    for (auto [word, id] : kKnown) {
        const Word* w = find(word);
        ASSERT_NE(w, nullptr) << word;
        EXPECT_EQ(w->id, id) << word;
    }
}

TEST_F(WordLibraryBuildTest, PackSizesCountWhatEachPackHolds) {
    json info = json::parse(readFile(sourcesDir() / "wpinfo.json"), nullptr, false);
    // A file that is missing or does not parse has no such member, so this also catches a failed
    // read.
    ASSERT_TRUE(info.contains("wps"));
    std::map<int, int> perFile;
    for (const auto& w : lib()) ++perFile[w.file];
    std::vector<int> listed;
    for (const auto& e : info["wps"]) {
        int pack = e.at("wpid").get<int>();
        listed.push_back(pack);
        // The count in the index must equal the number of words loaded from that file; a pack
        // number outside the list gives 0 and fails the next check.
        EXPECT_EQ(e.at("tw").get<int>(), perFile[pack]) << "pack " << pack;
        EXPECT_GT(perFile[pack], 0) << "pack " << pack;
    }
    // Compares order as well as content, so a pack that is missing, repeated or moved in the index
    // fails.
    EXPECT_EQ(listed, kPackFiles);
    // The seasonal packs of skins 905 and 901 are big enough to flavour a season's boards.
    EXPECT_GE(perFile[21], 40);
    EXPECT_GE(perFile[22], 40);
}

TEST_F(WordLibraryBuildTest, NamesBlockedWordsAndSlursStayOut) {
    std::ifstream block(std::string(VANTORIL_WORDLIB_SOURCES) + "/blocklist.txt");
    std::string line;
    int blocked = 0;
    while (std::getline(block, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::string upper = line;
        // The library stores words in capitals, so a block list entry is raised before it is
        // looked up.
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(find(upper), nullptr) << upper;
        ++blocked;
    }
    // Without this an unreadable block list would let the loop above pass with nothing checked.
    EXPECT_GT(blocked, 50);
    // Only ever capitalised in WordNet and the spelling lists; a slur WordNet labels; abbreviations.
    for (const char* absent : {"PARIS", "LONDON", "TEXAS", "MOZART", "HONKY", "WHITEY", "VARSITY", "NASA"})
        EXPECT_EQ(find(absent), nullptr) << absent;
    // Common words that are also names keep their common sense.
    for (const char* present : {"TURKEY", "CHINA", "JACK", "BILL"})
        EXPECT_NE(find(present), nullptr) << present;
}

TEST_F(WordLibraryBuildTest, TheWordNetLicenceShipsBesideThePacks) {
    std::string licence = readFile(sourcesDir() / "WordNet-LICENSE.txt");
    EXPECT_NE(licence.find("WordNet 3.0 Copyright 2006 by Princeton University"), std::string::npos);
}

TEST_F(WordLibraryBuildTest, BuilderGivesTheSameBytesEveryRun) {
    // The folder does not exist yet, so the builder has to create it.
    fs::path out = tempDir("again");
    std::string messages;
    ASSERT_EQ(runBuilder(VANTORIL_WORDLIB_SOURCES, out, messages), 0) << messages;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
        ++files;
        // Same inputs must give the files the build already made, byte for byte; saved games
        // depend on the ids in them staying put.
        EXPECT_EQ(readFile(entry.path()), readFile(sourcesDir() / entry.path().filename()))
            << entry.path().filename();
    }
    // The loop visits just what was written, so a file the builder left out would go unnoticed
    // without this count: 19 packs and two more make 21.
    EXPECT_EQ(files, static_cast<int>(kPackFiles.size()) + 2);
    fs::remove_all(out);
    // The log lies beside the folder, so remove_all does not take it away.
    fs::remove(out.string() + ".log");
}

TEST_F(WordLibraryBuildTest, BuilderRefusesSourcesThatWouldMoveOrLoseWords) {
    // A private copy of the builder's source files, so that spoiling one at a time leaves the real
    // ones alone.
    fs::path sources = tempDir("sources");
    fs::create_directories(sources);
    for (const char* name : {"blocklist.txt", "idsalts.txt", "pinnedids.txt", "packs.txt"})
        fs::copy_file(fs::path(VANTORIL_WORDLIB_SOURCES) / name, sources / name);
    fs::path out = tempDir("refused");
    std::string messages;

    // Without its salt, a word collides with another's id: the build stops instead of renumbering either.
    {
        // Leaves out the NEUTRALISE salt but keeps the one for UNIFORMED, so DORMITORY and
        // NEUTRALISE are the clash to be reported. The braces close the stream, which puts the
        // text on disk before the builder reads it.
        std::ofstream salts(sources / "idsalts.txt", std::ios::trunc);
        salts << "UNIFORMED 1\n";
    }
    EXPECT_NE(runBuilder(sources.string(), out, messages), 0);
    EXPECT_NE(messages.find("DORMITORY and NEUTRALISE"), std::string::npos) << messages;
    // The refusal has to come before any pack is written, so a failed run cannot leave a library
    // with wrong ids.
    EXPECT_FALSE(fs::exists(out / "Words1.json"));

    // A pack line naming a lexicographer file that does not exist is reported with its line.
    {
        std::ofstream packs(sources / "packs.txt", std::ios::trunc);
        packs << "# animals\n13 | Animals | noun.animals | | | 10\n";
    }
    EXPECT_NE(runBuilder(sources.string(), out, messages), 0);
    EXPECT_NE(messages.find("packs.txt:2:"), std::string::npos) << messages;
    EXPECT_NE(messages.find("noun.animals"), std::string::npos) << messages;

    // Pinned ids must stay below the hashed range, be pinned once, and name words that can ship.
    fs::copy_file(fs::path(VANTORIL_WORDLIB_SOURCES) / "packs.txt", sources / "packs.txt",
                  fs::copy_options::overwrite_existing);
    // In order: one id given to two words, an eight-digit id inside the hashed range that starts
    // at 10,000,000, a word on the block list, and a word that the sources do not know.
    const std::pair<const char*, const char*> kBadPins[] = {
        {"PLAY 74849\nCLUE 74849\n", "pinned twice"},
        {"PLAY 12345678\n", "pinnedids.txt:1:"},
        {"BROTHEL 5\n", "pinned word BROTHEL is on the block list"},
        {"QXZV 6\n", "pinned word QXZV is in neither"},
    };
    for (auto [pins, why] : kBadPins) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the builder starts.
        std::ofstream(sources / "pinnedids.txt", std::ios::trunc) << pins;
        // Puts back both salts, otherwise the clash from the first case could stop the builder
        // before it reports the bad pin.
        std::ofstream(sources / "idsalts.txt", std::ios::trunc) << "NEUTRALISE 1\nUNIFORMED 1\n";
        EXPECT_NE(runBuilder(sources.string(), out, messages), 0) << pins;
        EXPECT_NE(messages.find(why), std::string::npos) << messages;
    }

    fs::remove_all(sources);
    fs::remove_all(out);
    fs::remove(out.string() + ".log");
}

}  // namespace
