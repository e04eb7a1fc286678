// The dictionary's word meanings read from WordNet: glosses split into definitions and examples, words
// found anywhere in the sorted index files, and missing or damaged database files.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dictionary/DictionaryIndex.h"
#include "platform/AsyncTestSupport.h"

namespace {

using backend::DictionaryIndex;
using backend::LookupStatus;

// Each row pairs a raw gloss with the definition and examples expected from it. Only double quotes
// open an example, so the `slain' row keeps its backquoted word in the definition. Separators
// before the first quote (semicolon, colon, space) are dropped, as is text trailing a quote, such
// as the attribution to an author. An unclosed quote runs to the end, an empty pair yields no
// example, and a gloss that starts with a quote has an empty definition.
TEST(DictionaryGlossTest, SplitsDefinitionFromQuotedExamples) {
    struct Case {
        std::string gloss, definition;
        std::vector<std::string> examples;
    };
    for (const Case& c : std::vector<Case>{
             {"an appearance of reflected light", "an appearance of reflected light", {}},
             {R"(be shiny, as if wet; "His eyes were glistening")",
              "be shiny, as if wet",
              {"His eyes were glistening"}},
             {R"(killed; `slain' is formal; "slain warriors"; "the slain dragon")",
              "killed; `slain' is formal",
              {"slain warriors", "the slain dragon"}},
             {R"(more than necessary:"long on brains"; "in long supply")",
              "more than necessary",
              {"long on brains", "in long supply"}},
             {R"(reductive; "their views were reductive" - R.H.Rovere)",
              "reductive",
              {"their views were reductive"}},
             {R"((of a ball) "a ball out of play is dead")", "(of a ball)", {"a ball out of play is dead"}},
             {R"("only an example")", "", {"only an example"}},
             {R"(unclosed; "an example that never ends)", "unclosed", {"an example that never ends"}},
             {R"(empty quotes; ""; "kept")", "empty quotes", {"kept"}},
         }) {
        const auto g = backend::splitGloss(c.gloss);
        EXPECT_EQ(g.definition, c.definition) << c.gloss;
        EXPECT_EQ(g.examples, c.examples) << c.gloss;
    }
}

// One index is opened for the whole suite and shared by its tests, which only call lookup() on it,
// so their order does not matter.
class DictionaryIndexTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        index_ = new DictionaryIndex;
        // open() returns an empty optional on success and an error text otherwise.
        ASSERT_EQ(index_->open(VANTORIL_WORDNET_DIR), std::nullopt);
    }
    static void TearDownTestSuite() {
        delete index_;
        index_ = nullptr;
    }
    static DictionaryIndex* index_;
};

DictionaryIndex* DictionaryIndexTest::index_ = nullptr;

TEST_F(DictionaryIndexTest, AWordHasItsPartsOfSpeechAndSensesCommonestFirst) {
    const auto r = index_->lookup("gleam");
    ASSERT_EQ(r.status, LookupStatus::Found);
    EXPECT_EQ(r.word.word, "gleam");
    // The sizes are asserted, not just expected, because the lines below index straight into the
    // vectors.
    ASSERT_EQ(r.word.entries.size(), 2u);
    EXPECT_EQ(r.word.entries[0].partOfSpeech, "noun");
    EXPECT_EQ(r.word.entries[1].partOfSpeech, "verb");
    ASSERT_EQ(r.word.entries[0].senses.size(), 2u);
    ASSERT_EQ(r.word.entries[1].senses.size(), 3u);
    const auto& verb = r.word.entries[1].senses[0];
    EXPECT_EQ(verb.definition, "be shiny, as if wet");
    EXPECT_EQ(verb.examples, std::vector<std::string>{"His eyes were glistening"});
    // The word itself is not its own synonym; the others keep their spelling.
    EXPECT_EQ(verb.synonyms, (std::vector<std::string>{"glitter", "glisten", "glint", "shine"}));

    const auto lucid = index_->lookup("LuCiD");
    ASSERT_EQ(lucid.status, LookupStatus::Found) << "any case";
    EXPECT_EQ(lucid.word.entries.at(0).partOfSpeech, "adjective");
}

TEST_F(DictionaryIndexTest, WordsThatCannotBeInTheDatabaseAreNotFound) {
    // "gleam " with its trailing space is byte for byte how that word's index line begins, so a
    // plain prefix comparison would wrongly match it. The last word needs its explicit length of
    // 6: built from the literal alone it would stop at the NUL and become "gle".
    for (const std::string& word : std::vector<std::string>{"", "zzzxq", "gleam ", "gle\nam", "a\tb",
                                                            std::string(200, 'a'), std::string("gle\0am", 6)})
        EXPECT_EQ(index_->lookup(word).status, LookupStatus::NotFound) << word;
}

// Every index file, walked in full: its first and last lemmas and a spread in between are all found, with
// as many senses as the file lists. A search that mishandles the licence lines or the file's ends fails.
TEST_F(DictionaryIndexTest, EveryPartOfTheSortedIndexIsReachable) {
    // Keys are the suffixes of the index files, values the names lookup() reports for them; the
    // two differ for adjectives and adverbs.
    const std::map<std::string, std::string> parts = {
        {"noun", "noun"}, {"verb", "verb"}, {"adj", "adjective"}, {"adv", "adverb"}};
    for (const auto& [file, name] : parts) {
        std::ifstream in(std::string(VANTORIL_WORDNET_DIR) + "/index." + file);
        std::vector<std::pair<std::string, size_t>> lemmas;  // lemma, sense count
        std::string line;
        while (std::getline(in, line)) {
            // Licence lines start with a space and lemma lines do not.
            if (line.empty() || line[0] == ' ') continue;
            std::istringstream fields(line);
            std::string lemma, pos;
            size_t senses = 0;
            // Only the first three fields matter here: "apple n 1 0 1 0 00000017" gives the lemma
            // apple, the tag n and 1 sense.
            fields >> lemma >> pos >> senses;
            lemmas.emplace_back(lemma, senses);
        }
        // Also stops a file that could not be opened: with no lemmas, the unsigned size() - 2
        // below would wrap to a huge index.
        ASSERT_GT(lemmas.size(), 1000u) << file;
        std::vector<size_t> picks = {0, 1, lemmas.size() - 2, lemmas.size() - 1};
        // Adds positions 0, 211, 422 and so on; looking up 0 a second time does no harm.
        for (size_t i = 0; i < lemmas.size(); i += 211) picks.push_back(i);
        for (const size_t i : picks) {
            const auto& [lemma, senses] = lemmas[i];
            const auto r = index_->lookup(lemma);
            ASSERT_EQ(r.status, LookupStatus::Found) << file << " " << lemma;
            // A lemma may also be listed under other parts of speech, whose entries are skipped.
            // Without this flag, a result lacking the wanted part would pass with no count
            // compared.
            bool seen = false;
            for (const auto& e : r.word.entries) {
                if (e.partOfSpeech != name) continue;
                seen = true;
                EXPECT_EQ(e.senses.size(), senses) << file << " " << lemma;
            }
            EXPECT_TRUE(seen) << file << " " << lemma;
        }
    }
}

// A tiny database of the same layout: licence lines, then sorted lemma lines; data lines at the offsets
// the index names.
class SmallDatabase {
  public:
    // Gives all four parts an index and a data file holding licence lines alone; nouns() then
    // rewrites just the noun pair.
    explicit SmallDatabase(const testsupport::TempFolder& dir) : dir_(dir) {
        for (const char* part : {"noun", "verb", "adj", "adv"}) {
            dir_.write(std::string("index.") + part, "  1 licence text\n  2 more licence\n");
            dir_.write(std::string("data.") + part, "  1 licence text\n");
        }
    }
    // Adds a noun synset per gloss at the offset its line lands on; `offsetShift` makes the index name a
    // wrong one.
    void nouns(const std::vector<std::pair<std::string, std::string>>& lemmaGloss, int offsetShift = 0) {
        // Lines are written in the order given, so callers must pass lemmas already sorted. The
        // data starts with its 17-byte licence line, which puts the first synset at offset
        // 00000017.
        std::string data = "  1 licence text\n", index = "  1 licence text\n  2 more licence\n";
        for (const auto& [lemma, gloss] : lemmaGloss) {
            char at[16], named[16];
            // Taken before the line is appended, so it is the offset where that line starts. The
            // data line carries this true offset, while the index gets the possibly shifted one.
            std::snprintf(at, sizeof at, "%08zu", data.size());
            std::snprintf(named, sizeof named, "%08zu", data.size() + offsetShift);
            data += std::string(at) + " 05 n 01 " + lemma + " 0 000 | " + gloss + "  \n";
            index += lemma + " n 1 0 1 0 " + named + "  \n";
        }
        dir_.write("data.noun", data);
        dir_.write("index.noun", index);
    }
    std::string path() const { return dir_.path().string(); }

  private:
    // Held by reference, so the folder must outlive this object; the tests declare it first.
    const testsupport::TempFolder& dir_;
};

TEST(DictionarySmallDatabaseTest, FindsEveryLemmaOfASmallFileAndNothingBetween) {
    testsupport::TempFolder dir;
    SmallDatabase db(dir);
    db.nouns({{"apple", "a fruit"}, {"bee", "an insect"}, {"cat", "a pet"}, {"dog", "another pet"}});
    DictionaryIndex index;
    ASSERT_EQ(index.open(db.path()), std::nullopt);
    for (const auto& [word, definition] : std::map<std::string, std::string>{
             {"apple", "a fruit"}, {"bee", "an insect"}, {"cat", "a pet"}, {"dog", "another pet"}}) {
        const auto r = index.lookup(word);
        ASSERT_EQ(r.status, LookupStatus::Found) << word;
        EXPECT_EQ(r.word.entries.at(0).senses.at(0).definition, definition);
    }
    // Covers words before the first lemma, between neighbours (bear, cow) and after the last, plus
    // words that occur only in the licence lines.
    for (const std::string& word :
         std::vector<std::string>{"aardvark", "ant", "bear", "cow", "zebra", "licence", "1", "2"})
        EXPECT_EQ(index.lookup(word).status, LookupStatus::NotFound) << word;
}

TEST(DictionarySmallDatabaseTest, MissingOrMismatchedFilesAreErrorsNotCrashes) {
    testsupport::TempFolder dir;
    DictionaryIndex index;
    const auto missing = index.open((dir.path() / "nowhere").string());
    ASSERT_TRUE(missing.has_value());
    EXPECT_NE(missing->find("index.noun"), std::string::npos) << *missing;
    // A failed open leaves the index closed, and a lookup then reports NotFound, not Unreadable.
    EXPECT_FALSE(index.isOpen());
    EXPECT_EQ(index.lookup("apple").status, LookupStatus::NotFound);

    // Data that does not belong to its index: the offset points into the middle of another line.
    SmallDatabase db(dir);
    // The line for bee starts at 17 + 41 = 58, but the index names 61, three bytes into it.
    db.nouns({{"apple", "a fruit"}, {"bee", "an insect"}}, 3);
    // Opening succeeds despite the wrong offsets; the mismatch shows only when a lookup follows
    // one. The same object is reused after its failed open.
    ASSERT_EQ(index.open(db.path()), std::nullopt);
    const auto damaged = index.lookup("bee");
    EXPECT_EQ(damaged.status, LookupStatus::Unreadable);
    EXPECT_NE(damaged.error.find("data.noun"), std::string::npos) << damaged.error;

    // An index line that is not one.
    dir.write("index.noun", "  1 licence\nbee n many senses\n");
    // The line has a word where the sense count belongs. Again open() accepts the file and the
    // lookup reports the damage, here before any data line can be located.
    ASSERT_EQ(index.open(db.path()), std::nullopt);
    EXPECT_EQ(index.lookup("bee").status, LookupStatus::Unreadable);
}

}  // namespace
