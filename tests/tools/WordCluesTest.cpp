// The word-library builder's clue rules case by case: shaping a WordNet gloss into a clue, keeping the
// answer out of it, and the US/GB spelling masks and respelling.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "wordlib/Clues.h"
#include "wordlib/Spelling.h"
#include "wordlib/WordNet.h"

namespace {

namespace fs = std::filesystem;
using namespace wordlib;

TEST(WordCluesTest, GlossesBecomeCrosswordClues) {
    struct Case {
        const char* gloss;
        char pos;
        std::optional<std::string> clue;
    };
    const Case kCases[] = {
        // Asides and examples go, a noun's article goes, the first letter is raised.
        {"a member of the genus Canis (probably descended from the common wolf) that has been domesticated "
         "by "
         "man since prehistoric times; occurs in many breeds; \"the dog barked all night\"",
         'n', "Member of the genus Canis"},
        // Too long: cut at the last clause boundary that fits.
        {"feline mammal usually having thick soft fur and no ability to roar: domestic cats; wildcats", 'n',
         "Feline mammal usually having thick soft fur and no ability to roar"},
        // Verbs keep their wording; a "one's" apostrophe is not a quote.
        {"move fast by using one's feet, with one foot off the ground at any given time; \"Don't run--you'll "
         "be "
         "out of breath\"",
         'v', "Move fast by using one's feet, with one foot off the ground at any given time"},
        {"(of a person) having a great deal of money", 'a', "Having a great deal of money"},
        {"abbreviation for `dead on arrival' at the emergency room", 'a',
         "Abbreviation for dead on arrival at the emergency room"},
        // A cut never ends on a word that needs what followed.
        {"a small rodent usually having a long tail and living in burrows under the ground in many parts of "
         "the world",
         'n', "Small rodent"},
        // Nothing usable: only an example, or no place to cut.
        {"\"only an example\"", 'n', std::nullopt},
        {"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghij", 'n',
         std::nullopt},
        // Over-long with no clause boundary: cutting before a preposition would end mid-phrase.
        {"a localized collection of pus surrounded by inflamed tissue somewhere in the soft tissues of the "
         "body",
         'n', std::nullopt},
        // A whole gloss that still needs its object is no clue either.
        {"prevent the occurrence of", 'v', std::nullopt},
        {"a metal device shaped in such a way that when it is inserted into the appropriate lock the lock's "
         "mechanism can be rotated",
         'n', std::nullopt},
    };
    for (const auto& c : kCases) EXPECT_EQ(shapeGloss(c.gloss, c.pos), c.clue) << c.gloss;
}

TEST(WordCluesTest, SynonymCluesReadLikeACrossword) {
    EXPECT_EQ(synonymClue({"court"}), "Court");
    EXPECT_EQ(synonymClue({"derelict", "deserted"}), "Derelict, deserted");
    EXPECT_EQ(synonymClue({"puma", "catamount", "mountain lion", "painter"}),
              "Puma, catamount, mountain lion");
    EXPECT_EQ(synonymClue({std::string(81, 'x'), "pooch"}), "Pooch");
    EXPECT_EQ(synonymClue({"cm", "centimetre"}), "Centimetre");
    // A synonym that stops on its preposition is left out.
    EXPECT_EQ(synonymClue({"come up to", "address"}), "Address");
    EXPECT_EQ(synonymClue({"chip at"}), std::nullopt);
    EXPECT_EQ(synonymClue({}), std::nullopt);
}

TEST(WordCluesTest, CluesThatStopMidPhraseAreRecognised) {
    const std::pair<const char*, bool> kCases[] = {
        {"Collection of pus surrounded by", true},
        {"Attach to", true},
        {"Black, white,", true},
        {"Bread and", true},
        {"Metal device shaped in such a way", true},
        {"Collection of pus", false},
        {"Court", false},
        {"Move fast by using one's feet", false},
        {"A long way", false},
    };
    for (auto [clue, cut] : kCases) EXPECT_EQ(endsMidPhrase(clue), cut) << clue;
}

TEST(WordCluesTest, GlossLabelsMarkOffensiveAndAbbreviatedSenses) {
    EXPECT_TRUE(glossMarksOffensive("(ethnic slur) offensive term for a person"));
    EXPECT_TRUE(glossMarksOffensive("a derogatory term for a white person"));
    EXPECT_FALSE(glossMarksOffensive("a domesticated carnivorous mammal"));
    EXPECT_TRUE(glossMarksAdult("force to have sex against their will"));
    EXPECT_TRUE(glossMarksAdult("a building where prostitutes are available"));
    EXPECT_FALSE(glossMarksAdult("the sextant of a ship"));
    EXPECT_TRUE(glossMarksAbbreviation("an abbreviation of pantomime"));
    EXPECT_TRUE(glossMarksAbbreviation("British abbreviation of university"));
    EXPECT_FALSE(glossMarksAbbreviation("the act of shortening something"));
}

class AnswerGuardTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        db_ = new WordNetDb;
        ASSERT_EQ(db_->load(VANTORIL_WORDNET_DIR), std::nullopt);
    }
    static void TearDownTestSuite() {
        delete db_;
        db_ = nullptr;
    }
    static WordNetDb* db_;
};

WordNetDb* AnswerGuardTest::db_ = nullptr;

TEST_F(AnswerGuardTest, KeepsTheAnswerAndItsFormsOutOfTheClue) {
    struct Case {
        const char* answer;
        const char* clue;
        bool allowed;
    };
    const Case kCases[] = {
        {"run", "Move fast by using one's feet", true},
        {"run", "Someone who is running", false},                // regular inflection
        {"run", "What the horse ran", false},                    // irregular form from the database
        {"goose", "One of several geese", false},                // irregular plural
        {"happy", "The happiest of feelings", false},            // y -> i
        {"make", "Making things by hand", false},                // e dropped before -ing
        {"sunflower", "Tall plant with yellow flowers", false},  // a piece of the answer
        {"eligibility", "Quality of being eligible", false},     // the same root
        {"curiously", "With curiosity", false},                  // the answer's first five letters
        {"appetite", "Appetency", false},
        {"art", "A party game", false},     // inside a longer word
        {"handle", "Grip and turn", true},  // "and" inside HANDLE gives nothing away
        {"dog", "Member of the genus Canis", true},
    };
    for (const auto& c : kCases) {
        AnswerGuard guard(c.answer, *db_);
        EXPECT_EQ(guard.allows(c.clue), c.allowed) << c.answer << ": " << c.clue;
    }
    AnswerGuard colour("colour", *db_);
    EXPECT_TRUE(colour.allows("A shade of red"));
    colour.alsoForbid("color");
    EXPECT_FALSE(colour.allows("A color of the rainbow"));
}

class SpellingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("vantoril-spellings-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        write("us", "color\ncolors\ncenter\ndog\nParis\nParis's\n");
        write("gb", "colour\ncolours\ncentre\ncentred\ndog\ncaf\xC3\xA9\n");
        ASSERT_EQ(us_.load((dir_ / "us").string()), std::nullopt);
        ASSERT_EQ(gb_.load((dir_ / "gb").string()), std::nullopt);
    }
    void TearDown() override { fs::remove_all(dir_); }
    void write(const char* name, const std::string& text) { std::ofstream(dir_ / name) << text; }

    fs::path dir_;
    SpellingList us_, gb_;
};

TEST_F(SpellingsTest, MasksFollowWhichListsSpellTheWord) {
    Spellings s(us_, gb_);
    EXPECT_EQ(s.localeMask("color"), 3);
    EXPECT_EQ(s.localeMask("colour"), 60);
    EXPECT_EQ(s.localeMask("dog"), 63);
    EXPECT_EQ(s.localeMask("cafe"), 60);  // diacritics folded
    EXPECT_EQ(s.localeMask("paris"), 0);  // listed only as a name
    EXPECT_EQ(s.localeMask("zebra"), 0);
    EXPECT_NE(SpellingList().load((dir_ / "missing").string()), std::nullopt);
}

TEST_F(SpellingsTest, ClueTextIsRespeltForTheOtherSide) {
    Spellings s(us_, gb_);
    s.addPair("color", "colour");
    s.addPair("center", "centre");
    EXPECT_EQ(s.toGb("Color of the center"), "Colour of the centre");
    EXPECT_EQ(s.toGb("Bright colors"), "Bright colours");
    EXPECT_EQ(s.toUs("Bright colours, a dog"), "Bright colors, a dog");
    // A form neither list holds is left as it is rather than guessed.
    EXPECT_EQ(s.toUs("Centred"), "Centred");
    EXPECT_EQ(s.toGb("COLOR"), "COLOR");
}

}  // namespace
