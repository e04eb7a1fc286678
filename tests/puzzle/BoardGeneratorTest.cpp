// Board generator: candidate list rules, placement rules, coins, seeded boards of every size, and repair.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "platform/Log.h"
#include "platform/MainThread.h"
#include "puzzle/BoardGenerator.h"
#include "puzzle/BoardValidator.h"
#include "support/SyntheticLibrary.h"

namespace {

// The defaults give a base-pack word of the lowest tier used here. A second clue mask of 0 leaves
// the second clue out altogether, and clue ids derive from the word id: word 8 gets 80 and 81.
Word makeWord(int32_t id, std::string letters, int32_t pack = 1, int32_t tier = 1,
              int32_t secondClueMask = 63) {
    Word w;
    w.id = id;
    w.word = std::move(letters);
    w.tier = tier;
    w.country = ALL_CLUE_LOCALES;
    w.pack = pack;
    w.clues.push_back(Clue{id * 10, "First", 1, ALL_CLUE_LOCALES});
    if (secondClueMask) w.clues.push_back(Clue{id * 10 + 1, "Second", 2, secondClueMask});
    return w;
}

// Words are keyed by id, and emplace keeps the first of two with the same id, so ids in a test
// must differ. Ten games played puts the player past the second-clue rule for new players.
BoardBuildInput inputWith(std::vector<Word> words) {
    auto lib = std::make_shared<WordLibrary>();
    for (Word& w : words) lib->words.emplace(w.id, std::move(w));
    BoardBuildInput in;
    in.library = lib;
    in.gamesPlayed = 10;
    return in;
}

// Sorted by id, so comparisons do not depend on the order of the list.
std::vector<int32_t> idsOf(const std::vector<Word>& words) {
    std::vector<int32_t> ids;
    for (const Word& w : words) ids.push_back(w.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A board of `size` ready for a placement step, with `words` as its working list.
Playboard stepBoard(int32_t size, const std::vector<Word>& words) {
    engine::Random seeds(1);
    Playboard b(seeds);
    b.sX = b.sY = size;
    b.clearCharacterArrays();
    b.useWords.clear();
    // The board keeps pointers into the caller's vector, which must outlive the board and must not
    // be resized while it is in use.
    for (const Word& w : words) b.useWords.push_back(&w);
    return b;
}

// Writes letters alone, without a play word or blocking bits, and does not check the range: x and
// y count from 1 and the word must end on the board.
void putAcross(Playboard& b, int32_t x, int32_t y, const std::string& letters) {
    for (size_t n = 0; n < letters.size(); ++n)
        b.charArr[static_cast<size_t>(b.boardIndexFromXY(x + static_cast<int32_t>(n), y))] = letters[n];
}

// ---------------------------------------------------------------------------------------------
// Candidate list

TEST(WordList, KeepsOnlyWordsTheBoardAndPlayerAllow) {
    std::vector<Word> words = {
        makeWord(1, "CAT"),        // kept
        makeWord(2, "GO"),         // shorter than difficulty + 2
        makeWord(3, "ELEPHANTS"),  // longer than the board
        makeWord(4, "DOG", 1, 3),  // tier above the highest allowed
        makeWord(5, "EMU", 21),    // pack 21 is enabled
        makeWord(6, "GNU", 31),    // pack 31 is not
        makeWord(7, "OWL"),        // in the recent-word history
        makeWord(8, "YAK"),        // played too often
        makeWord(9, "RAT"),        // played, but less than wfHigh
        makeWord(10, "B AT"),      // cannot be laid on cells
        makeWord(11, "HOG"),       // locale mask without locale 0
        makeWord(70, "APE"),       // its id only shows inside another history entry
    };
    // Index 10 is HOG, id 11. Mask 4 has just bit 2 set, so locale 0 is not in it.
    words[10].country = 4;
    BoardBuildInput in = inputWith(words);
    in.aWPs = {21, 22};
    // An id counts as recent when it stands between dashes: 7 does, whereas 70 appears merely as
    // part of 170.
    in.whst = "-74849-7-170-";
    // Word 8 with 50 uses stays out even after the limit rises, word 9 with 4 is below 5, and a
    // key that is no number must do no harm.
    in.wordFreq = {{"8", 50}, {"9", 4}, {"x", 9}};
    in.wfHigh = 5;
    engine::LogCapture log;
    // Size 7, difficulty 1 and highest tier 2 give a shortest length of 1 + 2 = 3, which drops GO.
    const WordListBuild wl = rebuildWordList(in, 7, 1, 2);
    EXPECT_EQ(idsOf(*wl.words), (std::vector<int32_t>{1, 5, 9, 70}));
    // The reject counts stay at 1 although the list is built twice, so they describe one pass and
    // not the sum.
    EXPECT_EQ(wl.histRejects, 1);
    EXPECT_EQ(wl.freqRejects, 1);
    EXPECT_EQ(wl.wfHigh, 7);  // a short list raises the limit after each of its two passes
    EXPECT_TRUE(log.contains("Constructing WordList with wfHigh = 5 minLen = 3 size = 7 maxTier = 2"));
    EXPECT_TRUE(
        log.contains("Working with 4 Words of which 0 are MaxWords and 4 are LongWords. 1 Hist Words "
                     "Rejected and 1 List Words excluded."));
}

// With limit 1 DOG, used once, is out; with limit 2 it is in, while EMU, used twice, is still not
// below the limit. The final 3 would admit EMU, but no third pass is made.
TEST(WordList, ShortListRaisesUseLimitAndRetries) {
    BoardBuildInput in = inputWith({makeWord(1, "CAT"), makeWord(2, "DOG"), makeWord(3, "EMU")});
    in.wordFreq = {{"2", 1}, {"3", 2}};
    in.wfHigh = 1;
    engine::LogCapture log;
    const WordListBuild wl = rebuildWordList(in, 5, 1, 1);
    // Too few words after each of the two passes: the limit rises twice, and the second pass lets in
    // the word used once.
    EXPECT_EQ(wl.wfHigh, 3);
    EXPECT_EQ(idsOf(*wl.words), (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(log.contains("Constructing WordList with wfHigh = 2 "));
}

// 250 words are enough for the list not to count as short, so a raised limit here comes from the
// missing long words alone.
TEST(WordList, NoLongWordRaisesUseLimit) {
    std::vector<Word> words;
    for (int32_t i = 0; i < 250; ++i) {
        std::string w = "AB";
        w += static_cast<char>('A' + i % 26);
        // The two last letters count i in base 26, which keeps the 250 words distinct.
        w += static_cast<char>('A' + i / 26);
        words.push_back(makeWord(100 + i, w));
    }
    BoardBuildInput in = inputWith(words);
    in.wfHigh = 4;
    EXPECT_EQ(rebuildWordList(in, 9, 1, 1).wfHigh, 5);  // 4-letter words are not long on a 9 x 9 board
    // Gets 4 again from the same input: a raised limit comes back in the result and leaves the
    // input as it was.
    EXPECT_EQ(rebuildWordList(in, 8, 1, 1).wfHigh, 4);  // but every word counts as long up to 8 x 8
}

// One new-player setting and the ids that should survive; games is the number already played, so 2
// means the third game.
struct SecondClueCase {
    const char* name;
    int32_t games;
    int32_t cLoc;
    std::vector<int32_t> want;
};

class NewPlayerWords : public ::testing::TestWithParam<SecondClueCase> {};

// The second clues carry mask 1, mask 4 and none at all. Locale -1 falls back to bit 0 and picks
// word 1, locale 2 tests bit 2 and picks word 2, and after three games the rule no longer applies.
TEST_P(NewPlayerWords, NeedSecondClueInTheirLocale) {
    const SecondClueCase& c = GetParam();
    BoardBuildInput in =
        inputWith({makeWord(1, "CAT", 1, 1, 1), makeWord(2, "DOG", 1, 1, 4), makeWord(3, "EMU", 1, 1, 0)});
    in.gamesPlayed = c.games;
    in.cLoc = c.cLoc;
    EXPECT_EQ(idsOf(*rebuildWordList(in, 5, 1, 1).words), c.want);
}

// The generator puts the case name into the test name, so the names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, NewPlayerWords,
                         ::testing::Values(SecondClueCase{"FirstGameDefaultLocale", 0, -1, {1}},
                                           SecondClueCase{"ThirdGameLocaleTwo", 2, 2, {2}},
                                           SecondClueCase{"FourthGameAnyClues", 3, -1, {1, 2, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without full-width words the base list stops at 10000; with the two five-letter words it stops
// at 8000, those two included. The pack-21 word comes on top in both runs, giving 10001 and 8001.
TEST(WordList, BaseWordsStopAtTheCapsButBoughtPacksDoNot) {
    // 12,000 four-letter base words, then a pack-21 word; optionally two five-letter words first.
    auto build = [](bool twoFullWidth) {
        std::vector<Word> words;
        if (twoFullWidth) {
            words.push_back(makeWord(1, "ABCDE"));
            words.push_back(makeWord(2, "EDCBA"));
        }
        for (int32_t i = 0; i < 12000; ++i) {
            std::string w(4, 'A');
            // Writes i in base 26, lowest digit first: 27 becomes BBAA. 12000 is far below 26 to
            // the fourth power, so no word repeats.
            for (int k = 0, v = i; k < 4; ++k, v /= 26)
                w[static_cast<size_t>(k)] = static_cast<char>('A' + v % 26);
            words.push_back(makeWord(10 + i, w));
        }
        words.push_back(makeWord(50000, "ZZYX", 21));
        BoardBuildInput in = inputWith(words);
        in.aWPs = {21};
        return rebuildWordList(in, 5, 1, 1);
    };
    const WordListBuild open = build(false);
    EXPECT_EQ(open.words->size(), 10001u);
    EXPECT_EQ(open.words->back().id, 50000);
    const WordListBuild capped = build(true);
    EXPECT_EQ(capped.words->size(), 8001u);
    EXPECT_EQ(capped.maxWords, 2);
    // Shortest first; the five-letter words close the list.
    EXPECT_EQ(capped.words->back().word.size(), 5u);
}

// ---------------------------------------------------------------------------------------------
// Placement

TEST(Placement, FourByFourAsksFullWidthFirstThenOneLess) {
    struct Case {
        const char* name;
        std::vector<Word> words;
        std::string firstAcross;
    };
    const std::vector<Case> cases = {
        {"full width available", {makeWord(1, "ABCD"), makeWord(2, "ABC")}, "ABCD"},
        {"only three letters", {makeWord(2, "ABC")}, "ABC"},
    };
    for (const Case& c : cases) {
        // Twenty seeds show that the choice follows from the rule and not from one lucky draw.
        for (uint64_t seed = 1; seed <= 20; ++seed) {
            BoardBuildInput in = inputWith(c.words);
            engine::Random seeds(seed);
            Playboard b(seeds);
            b.buildNewPlayboard(false, 4, 1, 1, true, in);
            ASSERT_FALSE(b.playWords.empty()) << c.name;
            // Play words are listed longest first, so the first across entry is the longest across
            // word.
            const auto across = std::find_if(b.playWords.begin(), b.playWords.end(),
                                             [](const PlayWord& w) { return w.d == DIR_ACROSS; });
            ASSERT_NE(across, b.playWords.end()) << c.name;
            EXPECT_EQ(across->w, c.firstAcross) << c.name;
            EXPECT_TRUE(BoardValidator::isPlayable(b)) << c.name;
        }
    }
}

// From (1,1) downwards both words meet HAT at (1,3). OOH would add O and O, OXH adds O and X, and
// the letters that are new on the board must not be the same.
TEST(Placement, NewLettersMustDiffer) {
    const std::vector<Word> words = {makeWord(1, "OOH"), makeWord(2, "OXH")};
    Playboard b = stepBoard(5, words);
    putAcross(b, 1, 3, "HAT");
    b.curDir = 1;
    // Both would end on the H of HAT; only the one bringing two different letters fits.
    EXPECT_FALSE(b.wordFits(0, 1, 1, DIR_DOWN));
    EXPECT_TRUE(b.wordFits(1, 1, 1, DIR_DOWN));
}

TEST(Placement, OnlyTheOpeningAcrossWordStandsAlone) {
    const std::vector<Word> words = {makeWord(1, "CAT"), makeWord(2, "AAA")};
    struct Case {
        int32_t round, curDir, word, d;
        bool fits;
    };
    // The board is empty in each row, so the word has nothing to cross; that is allowed in round 0
    // with curDir 0 alone.
    const Case cases[] = {
        {0, 0, 0, DIR_ACROSS, true},
        {0, 1, 0, DIR_DOWN, false},
        {1, 0, 0, DIR_ACROSS, false},
        {0, 0, 1, DIR_ACROSS, false},  // even the first word brings two different letters
    };
    for (const Case& c : cases) {
        Playboard b = stepBoard(5, words);
        b.round = c.round;
        b.curDir = c.curDir;
        EXPECT_EQ(b.wordFits(c.word, 2, 2, c.d), c.fits) << c.round << "/" << c.curDir << "/" << c.word;
    }
}

// A word has four places on the empty board, so 75 words make 300 candidates and close the list.
// The two pack words stand at indexes 100 and 101, behind the cap, and get in when the skin lifts
// it for their pack: 300 + 4 = 304.
TEST(Placement, SkinPackWordsPassTheCandidateCap) {
    std::vector<Word> words;
    for (int32_t i = 0; i < 100; ++i) {
        std::string w = "AB";
        // The third letter runs over 20 values and the fourth over 5, which gives 100 different
        // words.
        w += static_cast<char>('C' + i % 20);
        w += static_cast<char>('A' + i / 20);
        words.push_back(makeWord(10 + i, w));
    }
    words.push_back(makeWord(7, "WXYZ", 21));
    words.push_back(makeWord(8, "QRST", 22));
    struct Case {
        int32_t skin;
        size_t candidates;
        int32_t liftedWord;  // index in the list, -1 none
    };
    const Case cases[] = {{905, 304, 100}, {901, 304, 101}, {-1, 300, -1}, {12, 300, -1}};
    for (const Case& c : cases) {
        Playboard b = stepBoard(4, words);
        b.buildSkin = c.skin;
        b.constructSolution(0, 4);
        // Each word fits the empty 4 x 4 board in its four rows; 75 words fill the cap.
        EXPECT_EQ(b.solArr.size(), c.candidates) << c.skin;
        // solM is the word's index in the working list. With -1 as the lifted word nothing
        // matches, which is what the rows without a lifted pack expect.
        const bool hasLifted = std::any_of(b.solArr.begin(), b.solArr.end(),
                                           [&](const WordSolution& s) { return s.solM == c.liftedWord; });
        EXPECT_EQ(hasLifted, c.liftedWord >= 0) << c.skin;
    }
}

// The candidates of one step as the fit rules list them, word by word and cell by cell.
std::vector<std::tuple<int, int, int, int>> candidatesByRules(Playboard& b, int32_t dir, int32_t minLen) {
    std::vector<std::tuple<int, int, int, int>> out;
    // Must run first: the loops below read waArr, which this call fills for the given direction
    // and shortest length.
    b.rebuildWAArray(dir, minLen);
    const int32_t d = dir == 0 ? DIR_ACROSS : DIR_DOWN;
    for (size_t i = 0; i < b.useWords.size(); ++i) {
        const Word& w = *b.useWords[i];
        // Pack 21 goes with skin 905 and pack 22 with skin 901; words of a lifted pack are tried
        // even when the list is full.
        const bool lifted = (w.pack == 21 && b.buildSkin == 905) || (w.pack == 22 && b.buildSkin == 901);
        // The cap is tested before a word and not within it, so the last word may carry the list
        // past 300. The loop goes on instead of breaking, because a lifted word may still follow.
        if (out.size() >= 300 && !lifted) continue;
        const int32_t len = static_cast<int32_t>(w.word.size());
        if (len < minLen) continue;
        // The order of the loops matters, x outside and y inside, since the caller compares the
        // two lists element by element.
        for (int32_t x = 1; x <= b.sX; ++x)
            for (int32_t y = 1; y <= b.sY; ++y)
                if (b.waArr[static_cast<size_t>(x - 1)][static_cast<size_t>(y - 1)] >= len &&
                    b.wordFits(static_cast<int32_t>(i), x, y, d))
                    out.emplace_back(x, y, d, static_cast<int>(i));
    }
    return out;
}

// Holds the board's own candidate search against the plain rule-by-rule listing above, on boards
// stopped at different stages of building.
TEST(Placement, CandidateSearchMatchesFitRules) {
    const WordLibrary& lib = testlib::syntheticLibrary();
    ASSERT_FALSE(lib.words.empty()) << "install wamerican (scripts/setup.sh)";
    BoardBuildInput in;
    in.library = std::make_shared<WordLibrary>(lib);
    in.gamesPlayed = 10;
    for (int32_t size : {5, 8, 11}) {
        // Kept in a variable for the whole seed loop, because the boards hold pointers into this
        // list.
        const auto list = rebuildWordList(in, size, 1, 3).words;
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            Playboard b = stepBoard(size, *list);
            // stepBoard seeds with the same value each time; without a new seed here the six
            // boards would draw alike.
            b.rnd.seed(seed);
            // Part-built boards: stop placing after a few words, then compare every kind of step.
            const int32_t stopAfter = static_cast<int32_t>(seed);
            b.boArr = b.iArr;
            for (int32_t placed = 0; placed < stopAfter; ++placed) {
                b.constructSolution(b.curDir, 3);
                // A board may run out of candidates early; the comparison then uses the words laid
                // so far.
                if (b.solArr.empty()) break;
                // Lay the chosen word; both searches below read the same letters and blocking bits.
                const Word& w = *b.useWords[static_cast<size_t>(b.solW)];
                PlayWord pw(w.id, w.word, b.solX, b.solY, b.solD, 0, 0, 1);
                // Goes before the letters are written, since xyForWordCharIndex finds the word by
                // its index in playWords.
                b.playWords.push_back(pw);
                for (int32_t n = 0; n < pw.length(); ++n) {
                    const Coord c = b.xyForWordCharIndex(static_cast<int32_t>(b.playWords.size()) - 1, n);
                    b.charArr[static_cast<size_t>(b.boardIndexFromXY(c.x, c.y))] =
                        w.word[static_cast<size_t>(n)];
                    // Sets the bit of the current direction and keeps the other one, so a crossing
                    // cell ends up blocked for both. Coordinates count from 1, the array from 0.
                    b.boArr[static_cast<size_t>(c.x - 1)][static_cast<size_t>(c.y - 1)] |= 1 << b.curDir;
                }
                // Removes just the pointer, so a word is laid at most once per board and the
                // library stays whole.
                b.useWords.erase(b.useWords.begin() + b.solW);
                b.curDir = 1 - b.curDir;
                // A round is one across step and one down step, so the number rises when the
                // direction is back at 0.
                if (b.curDir == 0) ++b.round;
            }
            for (int32_t dir : {0, 1}) {
                // For size 8 these are 3, 5 and 8: the shortest allowed, just over half the board
                // and full width. On size 5 the first two are the same.
                for (int32_t minLen : {3, size / 2 + 1, size}) {
                    const auto want = candidatesByRules(b, dir, minLen);
                    b.constructSolution(dir, minLen);
                    std::vector<std::tuple<int, int, int, int>> got;
                    for (const WordSolution& s : b.solArr) got.emplace_back(s.solX, s.solY, s.solD, s.solM);
                    // The vectors are compared whole, so order and repeats count as well as
                    // content.
                    EXPECT_EQ(got, want)
                        << "size " << size << " seed " << seed << " dir " << dir << " min " << minLen;
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Scramble and coins

TEST(Scramble, UnluckyDrawsNeverLoseALetter) {
    // crossings has one bit per letter position, and alwaysDraw is the position the draw returns
    // on each call.
    struct Case {
        int32_t length;
        uint32_t crossings;
        int32_t alwaysDraw;
        std::vector<int32_t> want;
    };
    // Entry i of want tells which letter lands on position i. In the last row position 0 takes
    // letter 4, positions 1 to 3 find it gone and keep their own, and position 4, whose own letter
    // is gone, takes the free 0.
    const Case cases[] = {
        {4, 0, 1, {1, 0, 2, 3}},       // position 1's own letter is gone, so it takes the first free one
        {4, 0b0001, 2, {0, 2, 1, 3}},  // a crossing keeps its letter and is never drawn
        {3, 0, 0, {0, 1, 2}},          // nothing else drawn: every letter stays
        {5, 0, 4, {4, 1, 2, 3, 0}},
    };
    for (const Case& c : cases) {
        const auto src = scrambleSources(c.length, c.crossings, [&] { return c.alwaysDraw; });
        EXPECT_EQ(src, c.want) << c.length << "/" << c.alwaysDraw;
        // Sorted, the sources must read 0, 1, 2 and so on: no letter is lost and none is used
        // twice.
        std::vector<int32_t> sorted = src;
        std::sort(sorted.begin(), sorted.end());
        for (int32_t i = 0; i < c.length; ++i) EXPECT_EQ(sorted[static_cast<size_t>(i)], i);
    }
}

// H marks a crossing with a coin and X one without. Difficulty 1 gives none of the three a coin, 2
// gives two, 3 gives three, and a daily board gives three whatever its difficulty.
TEST(Scramble, CoinsFollowDifficulty) {
    struct Case {
        bool daily;
        int32_t diff;
        std::string marks;  // at cells 5, 9 and 14
        int32_t extraC;
    };
    const Case cases[] = {
        {false, 1, "XXX", 0}, {false, 2, "HXH", 2}, {false, 3, "HHH", 3}, {true, 1, "HHH", 3}};
    for (const Case& c : cases) {
        Playboard b = stepBoard(4, {});
        // A build count of 2 makes these cells crossings without any words being laid.
        for (size_t i : {5, 9, 14}) b.cpBld[i] = 2;
        b.buildDaily = c.daily;
        b.buildDiff = c.diff;
        b.extraC = 0;
        b.scrambleBoard();
        // Begins with an empty string so that the characters are joined; adding two chars directly
        // would add their codes.
        EXPECT_EQ(std::string() + b.conArr[5] + b.conArr[9] + b.conArr[14], c.marks) << c.diff << c.daily;
        EXPECT_EQ(b.extraC, c.extraC);
    }
}

// ---------------------------------------------------------------------------------------------
// Whole jobs

class SyntheticBoards : public ::testing::Test {
  protected:
    void SetUp() override {
        // The library comes from an installed system word list; without it the tests stop here
        // with the hint how to get one.
        ASSERT_FALSE(testlib::syntheticLibrary().words.empty()) << "install wamerican (scripts/setup.sh)";
        // Static, so the library is copied once for the whole run, and const, so tests sharing it
        // cannot change it.
        static const auto lib = std::make_shared<const WordLibrary>(testlib::syntheticLibrary());
        input.library = lib;
        input.gamesPlayed = 10;
        input.whst = "-74849-18368-";
    }
    // Made anew for each test, so a test may keep its candidate list in it without affecting
    // others.
    BoardBuildInput input;
    engine::LogCapture quiet;  // keeps the list logs of thousands of jobs off the console
};

int32_t countMarks(const Playboard& b, char mark) {
    return static_cast<int32_t>(std::count(b.conArr.begin(), b.conArr.end(), mark));
}

// Builds the candidate list once per size and then runs 1000 jobs on the same board object, so
// leftovers from one job would show in the next.
TEST_F(SyntheticBoards, ThousandSeededBoardsOfEverySizeArePlayable) {
    for (int32_t size = Playboard::kMinSize; size <= Playboard::kMaxSize; ++size) {
        engine::Random seeds(static_cast<uint64_t>(size));
        Playboard b(seeds);
        const BoardBuildResult first = b.buildNewPlayboard(false, size, 1, 3, true, input);
        ASSERT_TRUE(first.rebuilt);
        // Handing the list back through the input is what lets the following jobs run without a
        // rebuild.
        input.useWordsMaster = first.useWordsMaster;
        for (int job = 0; job < 1000; ++job) {
            const int32_t diff = 1 + job % 3;
            // Daily boards come every seventh job and the difficulty runs through 1, 2, 3, so all
            // their combinations occur within 21 jobs.
            const BoardBuildResult r = b.buildNewPlayboard(job % 7 == 0, size, diff, 3, false, input);
            ASSERT_FALSE(r.rebuilt);
            // Compares the shared pointers, so the job must return the very list it was given and
            // not an equal copy.
            ASSERT_EQ(r.useWordsMaster, input.useWordsMaster);
            const std::string where = "size " + std::to_string(size) + " job " + std::to_string(job);
            const auto problems = BoardValidator::problems(b);
            ASSERT_TRUE(problems.empty()) << where << ": " << problems.front() << "\n" << b.bundlePlayboard();
            ASSERT_EQ(b.sX, size);
            ASSERT_EQ(b.tWords, static_cast<int32_t>(b.playWords.size())) << where;
            // The opening word spans the board and the list is longest first.
            ASSERT_EQ(b.playWords.front().length(), size) << where;
            ASSERT_TRUE(
                std::is_sorted(b.playWords.begin(), b.playWords.end(),
                               [](const PlayWord& a, const PlayWord& c) { return a.length() > c.length(); }));
            const int32_t crossings = countMarks(b, 'X') + countMarks(b, 'H');
            // The fit is two points per crossing, with or without a coin: ten crossings give 20.
            ASSERT_EQ(b.bFit, 2.0f * static_cast<float>(crossings)) << where;
            ASSERT_EQ(b.extraC, countMarks(b, 'H')) << where;
            // The working lists must be empty when a job ends; useWords holds pointers into the
            // candidate list.
            ASSERT_TRUE(b.useWords.empty() && b.solArr.empty());

            const std::string text = b.bundlePlayboard();
            Playboard loaded;
            ASSERT_TRUE(loaded.unBundlePlayboard(text)) << where;
            loaded.repairPlayboard();
            // Equal text after a repair proves that the repair changed nothing on a sound board
            // and that the text form survives a round trip.
            ASSERT_EQ(loaded.bundlePlayboard(), text) << where << ": a new board needed repair";
            ASSERT_TRUE(BoardValidator::isPlayable(loaded)) << where;
        }
    }
}

TEST_F(SyntheticBoards, SameSeedSameBoard) {
    // A new generator and a new board for each call, so the seed is the sole difference between
    // two results.
    auto boardFor = [&](uint64_t seed) {
        engine::Random seeds(seed);
        Playboard b(seeds);
        b.buildNewPlayboard(false, 9, 2, 3, true, input);
        return b.bundlePlayboard();
    };
    EXPECT_EQ(boardFor(42), boardFor(42));
    std::set<std::string> boards;
    for (uint64_t seed = 1; seed <= 10; ++seed) boards.insert(boardFor(seed));
    // Asks for at least 9 different boards out of 10 and so tolerates one coincidence.
    EXPECT_GT(boards.size(), 8u);
}

TEST_F(SyntheticBoards, JobOnWorkerReadsOnlyItsSnapshot) {
    // The live state the main thread keeps changing while the job runs.
    auto liveLibrary = std::make_shared<WordLibrary>(testlib::syntheticLibrary());
    std::string liveHistory = input.whst;

    BoardBuildInput snapshot = input;
    // A deep copy: the job reads this one while the loop below erases words from the live library.
    snapshot.library = std::make_shared<const WordLibrary>(*liveLibrary);
    snapshot.whst = liveHistory;

    engine::Random seeds(77);
    Playboard onWorker(seeds);
    // Copied before the worker starts, so it carries the same random state and can repeat the job
    // later.
    Playboard reference = onWorker;
    BoardBuildResult result;
    bool complete = false;
    // Empties the queue first, so that drain() below runs just the completion posted here.
    engine::MainThread::clear();
    std::thread worker([&] {
        BoardBuildResult r = onWorker.buildNewPlayboard(false, 10, 1, 3, true, snapshot);
        // The result is captured by value because r ends with the worker's function. The variables
        // of the test are written when the main thread drains the queue, so they need no lock.
        engine::MainThread::post([&complete, &result, r] {
            result = r;
            complete = true;
        });
    });
    for (int i = 0; i < 2000; ++i) {
        // Needs a library of at least 2000 words, as erasing from an empty one is undefined.
        liveLibrary->words.erase(liveLibrary->words.begin());
        liveHistory += std::to_string(i) + "-";
    }
    // Joined before the check, so complete being false cannot mean that the job is still running.
    worker.join();
    EXPECT_FALSE(complete);  // completion waits for the main thread's frame
    engine::MainThread::drain();
    ASSERT_TRUE(complete);
    EXPECT_TRUE(result.rebuilt);
    ASSERT_TRUE(result.useWordsMaster);

    reference.buildNewPlayboard(false, 10, 1, 3, true, snapshot);
    EXPECT_EQ(onWorker.bundlePlayboard(), reference.bundlePlayboard());
}

TEST_F(SyntheticBoards, WordsCarryClueStateAndPackFile) {
    std::vector<Word> words;
    for (const auto& [id, w] : testlib::syntheticLibrary().words) {
        // Longer words could not be laid on the 6 x 6 board built below.
        if (w.word.size() > 6) continue;
        words.push_back(w);
        // Every third word becomes a pack-21 word. Tier 2 differs from the 21 expected for it
        // below, so a mix-up of tier and pack would be noticed.
        if (words.size() % 3 == 0) {
            words.back().pack = 21;
            words.back().tier = 2;
        }
        if (words.size() > 3000) break;
    }
    BoardBuildInput in = inputWith(words);
    in.aWPs = {21};
    // Switched off here, so the words laid must start with their clues hidden.
    in.sCl = false;
    engine::Random seeds(5);
    Playboard b(seeds);
    b.buildNewPlayboard(false, 6, 1, 3, true, in);
    ASSERT_FALSE(b.playWords.empty());
    for (const PlayWord& pw : b.playWords) {
        const Word& src = in.library->words.at(pw.id);
        EXPECT_EQ(pw.w, src.word);
        EXPECT_EQ(pw.c, CLUE_HIDDEN);
        // A base word is expected to give its tier and a bought one its pack number.
        EXPECT_EQ(pw.wp, src.pack == 1 ? src.tier : 21);
        EXPECT_EQ(pw.f, 0);
    }
}

TEST_F(SyntheticBoards, RequestOutsideBoardSizesIsBroughtInside) {
    engine::Random seeds(3);
    Playboard b(seeds);
    struct Case {
        int32_t size, diff, wantSize;
    };
    // 12 is cut to 11, while 2 and -5 are raised to 4. In the last row size 7 is kept and the
    // difficulty of 9 is what raises the error.
    for (const Case& c : {Case{12, 1, 11}, Case{2, 0, 4}, Case{-5, 2, 4}, Case{7, 9, 7}}) {
        // A new capture per row, so an error from an earlier row cannot satisfy the check.
        engine::LogCapture log;
        b.buildNewPlayboard(true, c.size, c.diff, 3, true, input);
        EXPECT_TRUE(log.containsError("Board build request out of range"));
        EXPECT_EQ(b.sX, c.wantSize);
        EXPECT_GT(b.tWords, 0);
        EXPECT_TRUE(BoardValidator::isPlayable(b));
    }
}

// With no library, no list and no rebuild asked for, the job leaves a 6 x 6 board of 36 blanks,
// which still passes the validator.
TEST(BoardJob, NoCandidateListGivesEmptyBoard) {
    engine::Random seeds(3);
    Playboard b(seeds);
    BoardBuildInput in;
    b.buildNewPlayboard(false, 6, 1, 3, false, in);
    EXPECT_EQ(b.tWords, 0);
    EXPECT_EQ(b.bFit, 0.0f);
    EXPECT_EQ(b.charArr, std::string(36, ' '));
    EXPECT_TRUE(BoardValidator::isPlayable(b));
}

// ---------------------------------------------------------------------------------------------
// Repair of damaged generated boards

std::vector<size_t> movableCells(const Playboard& b) {
    std::vector<size_t> out;
    // '0' marks a tile the player can move; crossings and locked tiles carry other marks.
    for (size_t i = 0; i < b.conArr.size(); ++i)
        if (b.conArr[i] == '0') out.push_back(i);
    return out;
}

// Repair must give a playable board whatever the random damage was; fixed seeds make a failing
// round repeatable.
TEST_F(SyntheticBoards, DamagedBoardsAreRepairedToPlayable) {
    engine::Random damage(99);
    for (int32_t size = 4; size <= 11; ++size) {
        engine::Random seeds(static_cast<uint64_t>(100 + size));
        Playboard gen(seeds);
        input.useWordsMaster = gen.buildNewPlayboard(false, size, 1, 3, true, input).useWordsMaster;
        for (int round = 0; round < 40; ++round) {
            gen.buildNewPlayboard(false, size, 2, 3, false, input);
            Playboard b;
            // The damage is done to a copy made through the text form, so the generator's own
            // board is left alone.
            ASSERT_TRUE(b.unBundlePlayboard(gen.bundlePlayboard()));
            std::vector<size_t> cells = movableCells(b);
            // Shuffle the movable cells, then damage letters and lock a few cells on whatever they show.
            for (size_t i = cells.size(); i > 1; --i)
                std::swap(cells[i - 1], cells[static_cast<size_t>(damage.range(0, static_cast<int>(i)))]);
            // The upper bound is exclusive, so 1 to 50 letters are hit, within the fifty that one
            // repair call replaces. The minimum also covers boards with fewer movable cells.
            const size_t letters = std::min<size_t>(cells.size(), static_cast<size_t>(damage.range(1, 51)));
            // The drawn letter can happen to be the one already there, so the real damage may be
            // smaller.
            for (size_t k = 0; k < letters; ++k)
                b.charArr[cells[k]] = static_cast<char>('A' + damage.range(0, 26));
            // Starts at the first cell, which is among the damaged ones, so at least one locked
            // tile may show a wrong letter.
            for (size_t k = 0; k < cells.size(); k += 5) b.conArr[cells[k]] = 'I';
            b.repairPlayboard();
            const auto problems = BoardValidator::problems(b);
            ASSERT_TRUE(problems.empty())
                << "size " << size << " round " << round << ": " << problems.front();
            for (size_t k = 0; k < b.playWords.size(); ++k) {
                // After a repair a word may be flagged as found only if its letters are right; an
                // unflagged word passes here.
                ASSERT_TRUE(b.playWords[k].f == 0 || b.wordIsCorrect(static_cast<int32_t>(k)));
            }
        }
    }
}

TEST_F(SyntheticBoards, RepairStopsAfterFiftyLetters) {
    engine::Random seeds(8);
    Playboard gen(seeds);
    std::vector<size_t> cells;
    // Tries until a board has at least 52 movable cells, up to 50 times, and builds the candidate
    // list on the first try alone.
    for (int tries = 0; tries < 50 && cells.size() <= 51; ++tries) {
        input.useWordsMaster = gen.buildNewPlayboard(false, 11, 1, 3, tries == 0, input).useWordsMaster;
        cells = movableCells(gen);
    }
    ASSERT_GT(cells.size(), 51u);
    // A letter no word has: every damaged cell needs its own repair.
    for (size_t k = 0; k < 51; ++k) gen.charArr[cells[k]] = '#';
    gen.repairPlayboard();
    // 51 damaged cells less the 50 repaired in one call leave one.
    EXPECT_EQ(std::count(gen.charArr.begin(), gen.charArr.end(), '#'), 1);
    // The single step mends the remaining letter and returns true because it found something to
    // do.
    EXPECT_TRUE(gen.repairWordLetter());
    EXPECT_TRUE(BoardValidator::isPlayable(gen));
}

// Rearranges word 0 by hand into its solution without touching the found flag, which the repair
// then has to set.
TEST_F(SyntheticBoards, SolvedWordLeftUnfoundIsMarkedFound) {
    engine::Random seeds(21);
    Playboard b(seeds);
    b.buildNewPlayboard(false, 8, 1, 3, true, input);
    // Put word 0 right and lock its tiles, as hints would, without the found flag.
    for (int32_t n = 0; n < b.playWords[0].length(); ++n) {
        const Coord c = b.xyForWordCharIndex(0, n);
        const size_t i = static_cast<size_t>(b.boardIndexFromXY(c.x, c.y));
        // Crossings keep their right letter from the scramble, so they are neither moved nor
        // locked here.
        if (b.conArr[i] != '0') continue;
        // Swap the right letter in from wherever it stands in the word, keeping the word's letters whole.
        for (int32_t m = n + 1; m < b.playWords[0].length(); ++m) {
            // Looks to the right of n alone, since the positions before it are settled. A word
            // showing TAC for CAT finds its C at index 2 and swaps it with the T.
            const Coord o = b.xyForWordCharIndex(0, m);
            const size_t j = static_cast<size_t>(b.boardIndexFromXY(o.x, o.y));
            if (b.conArr[j] == '0' && b.charArr[j] == b.playWords[0].w[static_cast<size_t>(n)]) {
                std::swap(b.charArr[i], b.charArr[j]);
                break;
            }
        }
        // Locked after the swap, so later positions cannot take this letter away again.
        b.conArr[i] = 'I';
    }
    // Makes sure the setup worked; otherwise the flag check below would say nothing about the
    // repair.
    ASSERT_TRUE(b.wordIsCorrect(0));
    b.repairPlayboard();
    EXPECT_EQ(b.playWords[0].f, 1);
    EXPECT_TRUE(BoardValidator::isPlayable(b));
}

}  // namespace
