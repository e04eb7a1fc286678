// Word library: clue lookup by locale and position, the authoring-source import and the pack merge.
#include <gtest/gtest.h>

#include "content/WordLibrary.h"

namespace {

// The list is taken by value and moved in, so a test can pass a braced list straight in. Tier,
// country and pack stay at the defaults of Word, which leaves the clues as the one thing that
// differs between cases.
Word wordWithClues(std::vector<Clue> clues) {
    Word w;
    w.id = 30829;
    w.word = "EARN";
    w.clues = std::move(clues);
    return w;
}

// A Clue is written as id, text, position and locale mask. A case that expects no match wants id 0
// with an empty text, so a miss is told apart from a real clue by both values.
struct ClueCase {
    const char* name;
    std::vector<Clue> clues;
    int32_t loc;
    int32_t pos;
    int32_t wantId;
    const char* wantText;
};

class LocalizedClue : public ::testing::TestWithParam<ClueCase> {};

TEST_P(LocalizedClue, PicksFirstClueOfLocaleAndPosition) {
    const ClueCase& c = GetParam();
    const Word w = wordWithClues(c.clues);
    const auto [id, text] = w.getLocalizedClue(c.loc, c.pos);
    EXPECT_EQ(id, c.wantId);
    EXPECT_EQ(text, c.wantText);
}

// Bit n of the mask stands for locale n: mask 4 is bit 2, so it suits locale 2 but not 1, and 63
// sets bits 0 to 5, so it suits locale 5. Locale 34 is taken as 34 mod 32 = 2 and finds the mask 4
// clue. The clue at position 3 has mask 0, so no locale bit can match it. Case names become part
// of the test names and must stay unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalizedClue,
    ::testing::Values(
        ClueCase{"EarlierOfTwoFirstClues", {{1, "Gain", 1, 63}, {2, "Deserve", 1, 63}}, 0, 1, 1, "Gain"},
        ClueCase{"SkipsOtherPosition", {{1, "Gain", 2, 63}, {2, "Deserve", 1, 63}}, 0, 1, 2, "Deserve"},
        ClueCase{"SecondPosition", {{1, "Gain", 1, 63}, {2, "Deserve", 2, 63}}, 3, 2, 2, "Deserve"},
        ClueCase{"NoClueForLocale", {{1, "Gain", 1, 1}}, 2, 1, 0, ""},
        ClueCase{
            "MaskFourOnlyLocaleTwo", {{1, "Gain (US)", 1, 1}, {7, "Gain (GB)", 1, 4}}, 2, 1, 7, "Gain (GB)"},
        ClueCase{"MaskFourNotLocaleOne", {{7, "Gain (GB)", 1, 4}}, 1, 1, 0, ""},
        ClueCase{"MaskSixtyThreeSuitsLocaleFive", {{9, "Gain", 1, 63}}, 5, 1, 9, "Gain"},
        ClueCase{"LocaleTakenModulo32", {{7, "Gain (GB)", 1, 4}}, 34, 1, 7, "Gain (GB)"},
        ClueCase{"DefaultLocaleReadsAsLocaleZero",
                 {{7, "Gain (GB)", 1, 4}, {8, "Gain (US)", 1, 1}},
                 -1,
                 1,
                 8,
                 "Gain (US)"},
        ClueCase{"DefaultLocaleFindsAllLocaleClue", {{9, "Gain", 1, 63}}, -1, 1, 9, "Gain"},
        ClueCase{"PositionThreeNeverFound",
                 {{1, "Gain", 1, 63}, {2, "Deserve", 2, 63}, {3, "Odd", 3, 0}},
                 0,
                 3,
                 0,
                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Word, HasSecondClueOnlyForItsLocale) {
    const Word w = wordWithClues({{1, "Gain", 1, 63}, {2, "Deserve", 2, 4}});
    EXPECT_TRUE(w.hasSecondClue(2));
    EXPECT_FALSE(w.hasSecondClue(0));
    EXPECT_FALSE(wordWithClues({{1, "Gain", 1, 63}}).hasSecondClue(2));
    // A player without a chosen locale gets locale 0's second clues.
    EXPECT_TRUE(wordWithClues({{1, "Gain", 1, 63}, {2, "Deserve", 2, 1}}).hasSecondClue(-1));
    // Locale -1 reads as locale 0, whose bit is not in mask 4.
    EXPECT_FALSE(w.hasSecondClue(-1));
}

// Both words share tier 3, so the different results come from the pack alone: pack 1 is filed
// under its tier, while pack 21 is filed under its own number.
TEST(Word, PackFileIsTierForBaseLibrary) {
    Word base;
    base.tier = 3;
    base.pack = 1;
    Word bought;
    bought.tier = 3;
    bought.pack = 21;
    EXPECT_EQ(base.packFile(), 3);
    EXPECT_EQ(bought.packFile(), 21);
}

// The third record repeats id 30829 with another word, tier and clue, so a later copy that won
// would show up in each of them. The last record leaves out every key except the word and the id.
constexpr const char* kSource = R"({"wds":[
  {"wd":"EARN","tr":1,"cy":63,"pk":1,"id":30829,"cloc":[
     {"ci":11,"cl":"Gain by work","cp":1,"cy":63},{"ci":12,"cl":"Deserve","cp":2,"cy":4}]},
  {"wd":"STAR","tr":2,"cy":3,"pk":21,"id":94970,"cloc":[]},
  {"wd":"EARNED","tr":5,"cy":63,"pk":1,"id":30829,"cloc":[{"ci":99,"cl":"Later copy","cp":1,"cy":63}]},
  {"wd":"WIN","id":111310}
]})";

TEST(WordLibraryImporter, BuildsPackInSourceOrderAndFirstIdWins) {
    std::string error;
    auto src = WordLibraryImporter::fromJson(kSource, &error);
    ASSERT_TRUE(src) << error;
    const WordLibrary pack = src->buildLibrary();
    // Four records give three words, because the two that share id 30829 fall together.
    ASSERT_EQ(pack.words.size(), 3u);

    const Word& earn = pack.words.at(30829);
    EXPECT_EQ(earn.word, "EARN");
    EXPECT_EQ(earn.tier, 1);
    EXPECT_EQ(earn.country, 63);
    EXPECT_EQ(earn.pack, 1);
    ASSERT_EQ(earn.clues.size(), 2u);
    EXPECT_EQ(earn.clues[0], (Clue{11, "Gain by work", 1, 63}));
    EXPECT_EQ(earn.clues[1], (Clue{12, "Deserve", 2, 4}));

    const Word& star = pack.words.at(94970);
    EXPECT_EQ(star.tier, 2);
    EXPECT_EQ(star.country, 3);
    EXPECT_EQ(star.pack, 21);
    EXPECT_TRUE(star.clues.empty());

    // Keys the author left out keep the record's defaults.
    const Word& win = pack.words.at(111310);
    EXPECT_EQ(win.word, "WIN");
    EXPECT_EQ(win.tier, 0);
    EXPECT_EQ(win.country, 0);
    EXPECT_TRUE(win.clues.empty());
}

// Convert fills the word without its clues even when the record has some. The clues seen in the
// built library above are therefore added outside Convert, and code that calls it directly has to
// add them itself.
TEST(WordLibraryImporter, ConvertLeavesCluesToCaller) {
    WordImporter wi;
    wi.wd = "EARN";
    wi.id = 5;
    wi.cloc.push_back(ClueImporter{1, "Gain", 1, 63});
    EXPECT_TRUE(wi.Convert().clues.empty());
}

TEST(WordLibraryImporter, RefusesMalformedSources) {
    // The entries go from unparsable text through a wrong root or container to single fields of
    // the wrong type. Two probe the 32-bit range: 4294967296 is 2^32, which would wrap to 0 if it
    // were cut down, and -2147483649 is one below the smallest int32.
    const char* bad[] = {
        "",
        "not json",
        "[1,2]",
        R"({"wds":{"wd":"EARN"}})",
        R"({"wds":[{"wd":7}]})",
        R"({"wds":[{"wd":"EARN","id":"30829"}]})",
        R"({"wds":[{"wd":"EARN","id":1.5}]})",
        R"({"wds":[{"wd":"EARN","id":4294967296}]})",
        R"({"wds":[{"wd":"EARN","tr":-2147483649}]})",
        R"({"wds":[{"wd":"EARN","cloc":[{"cl":5}]}]})",
        R"({"wds":[{"wd":"EARN","cloc":["Gain"]}]})",
        R"({"wds":["EARN"]})",
    };
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(WordLibraryImporter::fromJson(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // An object without the list is valid and gives an empty one, unlike the empty string above.
    // The error argument may be left out.
    auto empty = WordLibraryImporter::fromJson("{}");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->wds.empty());
}

TEST(WordLibrary, MergeKeepsWordsLoadedFirst) {
    WordLibrary lib;
    WordLibrary first;
    first.words[1] = Word{1, "EARN", 1, 63, 1, {}};
    first.words[2] = Word{2, "STAR", 1, 63, 1, {}};
    WordLibrary second;
    second.words[2] = Word{2, "STARS", 4, 63, 21, {}};
    second.words[3] = Word{3, "WIN", 1, 63, 21, {}};

    EXPECT_EQ(lib.merge(first), 2);
    // The return value counts words added, not words offered: the second library brings ids 2 and
    // 3, but 2 is already there, so the result is 1 and the stored STAR keeps its pack.
    EXPECT_EQ(lib.merge(second), 1);
    ASSERT_EQ(lib.words.size(), 3u);
    EXPECT_EQ(lib.words.at(2).word, "STAR");
    EXPECT_EQ(lib.words.at(2).pack, 1);
    EXPECT_EQ(lib.words.at(3).word, "WIN");
}

TEST(WPListImporter, ReadsPackSizesWithDefaults) {
    auto list = WPListImporter::fromJson(R"({"wps":[{"wpid":13,"tw":1001},{"wpid":14}]})");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->wps.size(), 2u);
    EXPECT_EQ(list->wps[0].wpid, 13);
    EXPECT_EQ(list->wps[0].tw, 1001);
    EXPECT_EQ(list->wps[1].tw, 0);
    EXPECT_TRUE(WPListImporter::fromJson("{}")->wps.empty());
    // A number in quotes is refused, not converted, just as for word ids.
    EXPECT_FALSE(WPListImporter::fromJson(R"({"wps":[{"wpid":"13"}]})"));
}

}  // namespace
