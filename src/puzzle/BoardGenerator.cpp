// The board generator: candidate word list, word placement, crossing score, scramble and hidden coins.
#include "puzzle/BoardGenerator.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/Log.h"

namespace {

// Letters a cell can show: anything printable but the space that marks an empty cell. A word with
// other bytes (a space, a multi-byte letter) would break the one-letter-per-cell board, so it is left out.
bool isBoardSpelling(const std::string& w) {
    for (unsigned char c : w) {
        if (c <= 0x20 || c >= 0x7f) return false;
    }
    return !w.empty();
}

// A word id written the way the game writes one: plain decimal, no leading zero or plus sign.
std::optional<int32_t> canonicalId(const std::string& text) {
    // Eleven characters hold the longest 32-bit value, "-2147483648", so longer text is turned
    // away before parsing and strtoll cannot overflow on what remains.
    if (text.empty() || text.size() > 11) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size()) return std::nullopt;
    // Writing the number back and comparing is what enforces the plain form: "007" parses to 7 but
    // comes back as "7", and "+5", " 5" and "-0" fail the same way.
    if (v < INT32_MIN || v > INT32_MAX || std::to_string(v) != text) return std::nullopt;
    return static_cast<int32_t>(v);
}

// The ids of the recent-word history "-12-40-": the entries that stand between two dashes, the only ones
// a search for "-" + id + "-" can find.
std::unordered_set<int32_t> historyIds(const std::string& whst) {
    // The dash that closes one entry also opens the next. In "-12-40-" the dashes stand at 0, 3
    // and 6, giving "12" and then "40"; the last dash has no partner and ends the loop. An entry
    // without a closing dash is dropped, and two dashes in a row give an empty entry that
    // canonicalId refuses.
    std::unordered_set<int32_t> out;
    size_t dash = whst.find('-');
    while (dash != std::string::npos) {
        const size_t next = whst.find('-', dash + 1);
        if (next == std::string::npos) break;
        const std::string entry = whst.substr(dash + 1, next - dash - 1);
        if (auto id = canonicalId(entry)) out.insert(*id);
        dash = next;
    }
    return out;
}

}  // namespace

// Returns, for each position t of a word, the index of the letter to show there. The result is a
// permutation: crossing positions map to themselves and are never handed to another position, and
// each other letter is used once. The masks are 32 bits wide, so length must not exceed 32; a
// length of zero or less gives an empty list.
std::vector<int32_t> scrambleSources(int32_t length, uint32_t crossingMask,
                                     const std::function<int32_t()>& draw) {
    std::vector<int32_t> src(static_cast<size_t>(std::max(length, 0)));
    uint32_t usedMask = 0;
    auto crossing = [&](int32_t p) { return (crossingMask >> p) & 1u; };
    for (int32_t t = 0; t < length; ++t) {
        int32_t s = t;
        if (!crossing(t)) {
            bool found = false;
            for (int tries = 0; tries < 100 && !found; ++tries) {
                const int32_t d = draw();
                // The range test has to come first, because d is used as a shift count afterwards.
                // Refusing d == t makes a letter move whenever a draw allows it. With length 3 and
                // positions 0 and 2 crossing, no draw can suit position 1, so all 100 tries are
                // spent and it keeps its own letter.
                if (d >= 0 && d < length && d != t && !(usedMask >> d & 1u) && !crossing(d)) {
                    s = d;
                    found = true;
                }
            }
            // Out of luck: keep the own letter, or, when that one is already shown elsewhere, the first
            // letter not yet shown, so the word never loses a letter.
            if (!found && (usedMask >> t & 1u)) {
                // A free letter is certain to exist here, since there are as many non-crossing
                // letters as non-crossing positions and each earlier position took one. For length
                // 2, if position 0 took letter 1 and every draw for position 1 missed, this search
                // gives it letter 0.
                for (int32_t p = 0; p < length; ++p) {
                    if (!crossing(p) && !(usedMask >> p & 1u)) {
                        s = p;
                        break;
                    }
                }
            }
        }
        src[static_cast<size_t>(t)] = s;
        usedMask |= 1u << s;
    }
    return src;
}

// Filters the library into the words a board of this size may use and returns them as copies,
// shortest first, together with the use limit to carry on with. A null library gives an empty
// list, not a null one.
WordListBuild rebuildWordList(const BoardBuildInput& input, int32_t size, int32_t diff, int32_t maxTier) {
    WordListBuild out;
    out.wfHigh = input.wfHigh;
    // Difficulty 1 admits words from 3 letters, 2 from 4 and 3 from 5.
    const int32_t minLen = diff + 2;
    const int32_t loc = std::max(input.cLoc, 0);
    const int32_t games = input.gamesPlayed;
    const std::unordered_set<int32_t> history = historyIds(input.whst);
    // Counts are kept by the id in decimal; a key that is not one matches no word.
    std::unordered_map<int32_t, int32_t> useCounts;
    for (const auto& [key, count] : input.wordFreq) {
        if (auto id = canonicalId(key)) useCounts[*id] = count;
    }
    const std::unordered_set<int32_t> packs(input.aWPs.begin(), input.aWPs.end());

    std::vector<const Word*> list;
    int passes = 0;
    // A second pass runs only when the first found fewer than 200 words, and it uses a limit one
    // higher so that words played more often come back in. The counters are reset with the list,
    // so they describe the last pass alone.
    while (passes < 2 && list.size() < 200) {
        engine::Log::info("Constructing WordList with wfHigh = " + std::to_string(out.wfHigh) +
                          " minLen = " + std::to_string(minLen) + " size = " + std::to_string(size) +
                          " maxTier = " + std::to_string(maxTier));
        list.clear();
        out.accepted = out.longWords = out.maxWords = out.histRejects = out.freqRejects = 0;
        if (input.library) {
            for (const auto& [id, word] : input.library->words) {
                const int32_t len = static_cast<int32_t>(word.word.size());
                if (len < minLen || len > size || word.tier > maxTier || !localeMaskHas(word.country, loc))
                    continue;
                if (!isBoardSpelling(word.word)) continue;
                // Pack 1 is open to every player; words of other packs need their pack number in
                // aWPs.
                if (word.pack != 1 && !packs.count(word.pack)) continue;
                if (history.count(id)) {
                    ++out.histRejects;
                    continue;
                }
                // During the first games (gamesPlayed up to 2) only words with a second clue in
                // the player's locale are admitted.
                if (games <= 2 && !word.hasSecondClue(loc)) continue;
                auto used = useCounts.find(id);
                if (used != useCounts.end() && used->second >= out.wfHigh) {
                    ++out.freqRejects;
                    continue;
                }
                // Enough base words for any board: keep the rest of the room for bought packs.
                if (out.accepted >= 8000 && (out.accepted >= 10000 || out.maxWords >= 2) && word.pack == 1)
                    continue;
                list.push_back(&word);
                // On boards up to size 8 every accepted word counts as long, so there longWords is
                // zero only when the list is empty.
                if (size <= 8 || len >= 8) ++out.longWords;
                if (len == size) ++out.maxWords;
                ++out.accepted;
            }
        }
        ++passes;
        // The limit also rises after the last pass, so the returned value can be higher than the
        // one the list was built with. Starting at 3 with 150 words found, the second pass uses 4;
        // if that gives 180 words, 5 is returned. A list of 200 or more without a long word raises
        // the limit but does not trigger another pass.
        if (list.size() < 200 || out.longWords == 0) ++out.wfHigh;
    }
    // constructSolution relies on this order: it skips the words that are too short as one block
    // at the front. The stable sort keeps the library's order among words of equal length.
    std::stable_sort(list.begin(), list.end(),
                     [](const Word* a, const Word* b) { return a->word.size() < b->word.size(); });
    auto words = std::make_shared<std::vector<Word>>();
    words->reserve(list.size());
    for (const Word* w : list) words->push_back(*w);
    engine::Log::info("Working with " + std::to_string(words->size()) + " Words of which " +
                      std::to_string(out.maxWords) + " are MaxWords and " + std::to_string(out.longWords) +
                      " are LongWords. " + std::to_string(out.histRejects) + " Hist Words Rejected and " +
                      std::to_string(out.freqRejects) + " List Words excluded.");
    out.words = std::move(words);
    return out;
}

// Builds a complete board in a fixed order: word list, placement, crossing score, scramble. Each
// step reads what the one before left in the members. The list used is handed back in the result,
// so a caller can pass it in again and skip the rebuild.
BoardBuildResult Playboard::buildNewPlayboard(bool daily, int32_t size, int32_t diff, int32_t maxTier,
                                              bool rebuildWL, const BoardBuildInput& input) {
    BoardBuildResult result;
    // The list passed in stays in use unless a rebuild replaces it below. If neither supplies one,
    // useWords stays empty and the board ends up without words.
    result.useWordsMaster = input.useWordsMaster;
    result.wfHigh = input.wfHigh;

    // The grids hold at most 11 x 11 cells; a request outside the sizes and difficulties a board can
    // have is brought back inside rather than written past them.
    if (size < kMinSize || size > kMaxSize || diff < 1 || diff > 3) {
        engine::Log::error("Board build request out of range: size " + std::to_string(size) + " diff " +
                           std::to_string(diff));
        size = std::clamp(size, kMinSize, kMaxSize);
        diff = std::clamp(diff, 1, 3);
    }
    sX = sY = size;
    buildDaily = daily;
    buildDiff = diff;
    buildClues = input.sCl;
    buildSkin = input.lastSkin;

    if (rebuildWL) {
        WordListBuild wl = rebuildWordList(input, size, diff, maxTier);
        result.useWordsMaster = wl.words;
        result.wfHigh = wl.wfHigh;
        result.rebuilt = true;
        maxWords = wl.maxWords;
    }

    playWords.clear();
    solArr.clear();
    useWords.clear();
    if (result.useWordsMaster) {
        useWords.reserve(result.useWordsMaster->size());
        // useWords holds pointers into the master list, not copies. The result keeps that list
        // alive during the build, and the pointers are cleared before returning so that none
        // outlives it.
        for (const Word& w : *result.useWordsMaster) useWords.push_back(&w);
    }
    buildBoard();

    // Crossing score: every cell in two words adds the number of words through it.
    std::array<uint8_t, kCells> through{};
    for (size_t k = 0; k < playWords.size(); ++k) {
        for (int32_t n = 0; n < playWords[k].length(); ++n) {
            const Coord c = xyForWordCharIndex(static_cast<int32_t>(k), n);
            if (inBoard(c.x, c.y)) ++through[static_cast<size_t>(boardIndexFromXY(c.x, c.y))];
        }
    }
    bFit = 0;
    for (int32_t i = 0; i < sX * sY; ++i) {
        if (through[static_cast<size_t>(i)] >= 2) {
            bFit += static_cast<float>(through[static_cast<size_t>(i)]);
            cpBld[static_cast<size_t>(i)] = through[static_cast<size_t>(i)];
        }
    }

    tWords = static_cast<int32_t>(playWords.size());
    // scrambleBoard only adds to this counter, so it has to start from zero here.
    extraC = 0;
    scrambleBoard();

    solArr.clear();
    useWords.clear();
    return result;
}

// Sizes the letter and coin grids from sX and sY, which must already be set, and forgets the
// crossings of the previous board.
void Playboard::clearCharacterArrays() {
    const size_t cells = static_cast<size_t>(std::max(sX, 0)) * static_cast<size_t>(std::max(sY, 0));
    charArr.assign(cells, ' ');
    conArr.assign(cells, ' ');
    cpBld.fill(kNoCrossing);
}

// Places words alternately across and down until sX / 2 searches have failed. The direction
// changes only after a success, so a failed search is repeated in the same direction with a
// shorter minimum length.
bool Playboard::buildBoard() {
    clearCharacterArrays();
    boArr = iArr;
    curDir = 0;
    round = 0;
    int32_t failures = 0;
    // Failures add up over the whole build and are not reset by a success: size 11 stops at the
    // fifth. Without failures the minimum lengths there run 11, 10, 9, 8 and so on, never below 3.
    while (failures < sX / 2) {
        // The first across word is asked for at the full width and the first down word at one less;
        // each completed round lowers the demand by two and each failure by one.
        const int32_t minLen = std::max(3, sX - curDir - failures - 2 * round);
        constructSolution(curDir, minLen);
        // This test must come before solW is used, because a failed search leaves the index of an
        // earlier pick in it.
        if (solArr.empty()) {
            ++failures;
            continue;
        }
        placeWord(*useWords[static_cast<size_t>(solW)]);
        // Removing the word keeps it from being placed twice. Erasing in place, rather than
        // swapping with the last entry, preserves the shortest-first order. From here on solW no
        // longer refers to the placed word.
        useWords.erase(useWords.begin() + solW);
        if (curDir == 0) {
            curDir = 1;
        } else {
            curDir = 0;
            ++round;
        }
    }
    // Longest words come first in the finished board. The sort must precede the crossing score and
    // the scramble, which address words by their index in playWords.
    std::stable_sort(playWords.begin(), playWords.end(),
                     [](const PlayWord& a, const PlayWord& b) { return a.w.size() > b.w.size(); });
    return true;
}

// Writes the word chosen by constructSolution at solX, solY, solD and marks in boArr where later
// words may not run. Bit 1 blocks across words and bit 2 blocks down words, so a cell marked for
// one direction can still be crossed in the other. An across word of 5 letters at (2,3) blocks
// across on x 2 to 6 of rows 2, 3 and 4, and blocks (1,3) and (7,3) both ways.
void Playboard::placeWord(const Word& word) {
    PlayWord pw(word.id, word.word, solX, solY, solD, 0, 0, word.packFile());
    pw.c = buildClues ? 0 : CLUE_HIDDEN;
    const bool across = solD == DIR_ACROSS;
    const int32_t dx = across ? 1 : 0;
    const int32_t dy = across ? 0 : 1;
    // Gives 1 for across and 2 for down, the same bits rebuildWAArray tests.
    const int32_t bit = 1 << curDir;
    const int32_t len = pw.length();
    for (int32_t n = 0; n < len; ++n) {
        const int32_t x = solX + dx * n;
        const int32_t y = solY + dy * n;
        const size_t i = static_cast<size_t>(boardIndexFromXY(x, y));
        charArr[i] = pw.w[static_cast<size_t>(n)];
        conArr[i] = '0';
        // Coordinates count from 1 and the array from 0. Below, index y - 2 is therefore the row
        // above and index y the row below.
        boArr[static_cast<size_t>(x - 1)][static_cast<size_t>(y - 1)] |= bit;
        // No word in the same direction may run alongside.
        if (across) {
            if (y > 1) boArr[static_cast<size_t>(x - 1)][static_cast<size_t>(y - 2)] |= 1;
            if (y < sY) boArr[static_cast<size_t>(x - 1)][static_cast<size_t>(y)] |= 1;
        } else {
            if (x > 1) boArr[static_cast<size_t>(x - 2)][static_cast<size_t>(y - 1)] |= 2;
            if (x < sX) boArr[static_cast<size_t>(x)][static_cast<size_t>(y - 1)] |= 2;
        }
    }
    // Nothing may continue the word at either end.
    const int32_t afterX = solX + dx * len;
    const int32_t afterY = solY + dy * len;
    if (inBoard(afterX, afterY)) boArr[static_cast<size_t>(afterX - 1)][static_cast<size_t>(afterY - 1)] = 3;
    const int32_t beforeX = solX - dx;
    const int32_t beforeY = solY - dy;
    if (inBoard(beforeX, beforeY))
        boArr[static_cast<size_t>(beforeX - 1)][static_cast<size_t>(beforeY - 1)] = 3;
    playWords.push_back(std::move(pw));
}

// Stores for each start cell how many cells in a row, from there to the right or downwards, are
// free of the direction's block bit. Starts too close to the edge for minLen are left as in iArr:
// at size 11 with minLen 9, only x 1 to 3 are measured for across.
void Playboard::rebuildWAArray(int32_t dir, int32_t minLen) {
    waArr = iArr;
    const int32_t bit = dir == 0 ? 1 : 2;
    for (int32_t x = 1; x <= sX; ++x) {
        for (int32_t y = 1; y <= sY; ++y) {
            if (dir == 0 && x > sX - minLen + 1) continue;
            if (dir != 0 && y > sY - minLen + 1) continue;
            int32_t run = 0;
            int32_t cx = x;
            int32_t cy = y;
            while (cx <= sX && cy <= sY &&
                   !(boArr[static_cast<size_t>(cx - 1)][static_cast<size_t>(cy - 1)] & bit)) {
                ++run;
                if (dir == 0)
                    ++cx;
                else
                    ++cy;
            }
            waArr[static_cast<size_t>(x - 1)][static_cast<size_t>(y - 1)] = run;
        }
    }
}

// Collects the word and position pairs that fit in the given direction and picks one at random
// into solX, solY, solD and solW. An empty solArr afterwards means nothing fitted. The checks
// repeat the rules of wordFits in another form, so a rule changed in one must be changed in the
// other.
void Playboard::constructSolution(int32_t dir, int32_t minLen) {
    solArr.clear();
    rebuildWAArray(dir, minLen);
    const int32_t d = dir == 0 ? DIR_ACROSS : DIR_DOWN;
    const bool across = d == DIR_ACROSS;
    const int32_t dx = across ? 1 : 0;
    const int32_t dy = across ? 0 : 1;
    const bool mayStandAlone = round == 0 && curDir == 0;
    auto empty = [&](int32_t cx, int32_t cy) {
        return charArr[static_cast<size_t>(boardIndexFromXY(cx, cy))] == ' ';
    };

    // Everything the fit rules ask of the board, worked out once per start cell and length: whether the
    // surroundings allow a word there, and which letters already stand along it. A word then only has
    // to match those letters and bring two different new ones, which is what wordFits decides for it.
    struct Span {
        int32_t x, y;
        uint32_t fixedMask;
        std::array<char, kGrid> letters;
    };
    // Indexed by word length, so each word is compared only with places of exactly its own length.
    std::array<std::vector<Span>, kGrid> spans;
    for (int32_t x = 1; x <= sX; ++x) {
        for (int32_t y = 1; y <= sY; ++y) {
            const int32_t run = waArr[static_cast<size_t>(x - 1)][static_cast<size_t>(y - 1)];
            for (int32_t len = std::max(minLen, 1); len <= run && len < kGrid; ++len) {
                Span sp{x, y, 0, {}};
                int32_t fixed = 0;
                for (int32_t n = 0; n < len; ++n) {
                    const char c = charArr[static_cast<size_t>(boardIndexFromXY(x + dx * n, y + dy * n))];
                    sp.letters[static_cast<size_t>(n)] = c;
                    if (c != ' ') {
                        sp.fixedMask |= 1u << n;
                        ++fixed;
                    }
                }
                // Two different new letters need at least two blank cells.
                if (len - fixed < 2) continue;
                // After the opening word, a place that touches no standing letter would leave the
                // word unconnected to the rest.
                if (fixed == 0 && !mayStandAlone) continue;
                const int32_t afterX = x + dx * len;
                const int32_t afterY = y + dy * len;
                if (inBoard(afterX, afterY) && !empty(afterX, afterY)) continue;
                const int32_t lead = across ? x : y;
                bool ok = true;
                if (lead > 1) ok = empty(x - dx, y - dy);
                // The sides are checked at the start cell only. They are skipped when the word
                // starts at the board's edge on a standing letter, because the crossing word's own
                // letters may stand beside that cell and would refuse every such start.
                if (ok && !(lead == 1 && !empty(x, y))) {
                    if (across) {
                        ok = (y <= 1 || empty(x, y - 1)) && (y >= sY || empty(x, y + 1));
                    } else {
                        ok = (x <= 1 || empty(x - 1, y)) && (x >= sX || empty(x + 1, y));
                    }
                }
                if (ok) spans[static_cast<size_t>(len)].push_back(sp);
            }
        }
    }

    const bool capLifted = buildSkin == 905 || buildSkin == 901;
    const int32_t liftedPack = buildSkin == 905 ? 21 : 22;
    // The list is shortest first, so the words below the demanded length come first.
    size_t first = 0;
    while (first < useWords.size() && static_cast<int32_t>(useWords[first]->word.size()) < minLen) ++first;
    for (size_t i = first; i < useWords.size(); ++i) {
        const Word& w = *useWords[i];
        // Tested once per word, so the places of the last word can carry the list past the cap. As
        // words come shortest first, the ones cut off are the longer ones.
        if (solArr.size() >= kCandidateCap) {
            // The skin's own word pack always gets its chance.
            if (!capLifted) break;
            if (w.pack != liftedPack) continue;
        }
        const int32_t len = static_cast<int32_t>(w.word.size());
        if (len < minLen || len >= kGrid) continue;
        // Each matching place becomes a candidate of its own, so a word that fits in several
        // places has more entries in the draw.
        for (const Span& sp : spans[static_cast<size_t>(len)]) {
            bool fits = true;
            char firstNew = 0;
            // With B and K already standing, BOOK would add only O twice and is refused; with just
            // B standing, BOOT adds O and T and passes.
            bool twoDifferentNew = false;
            for (int32_t n = 0; n < len && fits; ++n) {
                const char want = w.word[static_cast<size_t>(n)];
                if (sp.fixedMask >> n & 1u) {
                    fits = sp.letters[static_cast<size_t>(n)] == want;
                } else if (firstNew == 0) {
                    firstNew = want;
                } else if (want != firstNew) {
                    twoDifferentNew = true;
                }
            }
            if (fits && twoDifferentNew)
                solArr.push_back(WordSolution{sp.x, sp.y, d, static_cast<int32_t>(i)});
        }
    }

    if (solArr.empty()) {
        solX = solY = solD = 0;
        return;
    }
    const WordSolution& pick = solArr[static_cast<size_t>(rnd.range(0, static_cast<int>(solArr.size())))];
    solX = pick.solX;
    solY = pick.solY;
    solD = pick.solD;
    solW = pick.solM;
}

// Tests a single word at a single place against the letters on the board. It does not consult the
// block marks in boArr, and its answer on words standing alone depends on the current round and
// curDir.
bool Playboard::wordFits(int32_t word, int32_t x, int32_t y, int32_t d) const {
    if (word < 0 || static_cast<size_t>(word) >= useWords.size()) return false;
    const std::string& w = useWords[static_cast<size_t>(word)]->word;
    const int32_t len = static_cast<int32_t>(w.size());
    const bool across = d == DIR_ACROSS;
    const int32_t dx = across ? 1 : 0;
    const int32_t dy = across ? 0 : 1;
    // A word runs in a straight line, so having both ends on the board puts every cell between
    // them there too.
    if (len == 0 || !inBoard(x, y) || !inBoard(x + dx * (len - 1), y + dy * (len - 1))) return false;

    int32_t crossings = 0;
    char firstNew = 0;
    bool twoDifferentNew = false;
    for (int32_t n = 0; n < len; ++n) {
        const char c = charArr[static_cast<size_t>(boardIndexFromXY(x + dx * n, y + dy * n))];
        const char want = w[static_cast<size_t>(n)];
        if (c != ' ') {
            if (c != want) return false;
            ++crossings;
        } else if (firstNew == 0) {
            firstNew = want;
        } else if (want != firstNew) {
            twoDifferentNew = true;
        }
    }
    // Only the opening across word may stand alone; every word brings at least two different new letters.
    if (!twoDifferentNew) return false;
    if (crossings == 0 && !(round == 0 && curDir == 0)) return false;

    auto empty = [&](int32_t cx, int32_t cy) {
        return charArr[static_cast<size_t>(boardIndexFromXY(cx, cy))] == ' ';
    };
    const int32_t afterX = x + dx * len;
    const int32_t afterY = y + dy * len;
    if (inBoard(afterX, afterY) && !empty(afterX, afterY)) return false;
    if (across) {
        if (x > 1) {
            if (!empty(x - 1, y)) return false;
        } else if (!empty(x, y)) {
            // The start is at the edge on a letter of a crossing word, whose other letters may
            // occupy the cells beside it, so the side checks below do not apply.
            return true;
        }
        if (y > 1 && !empty(x, y - 1)) return false;
        if (y < sY && !empty(x, y + 1)) return false;
    } else {
        if (y > 1) {
            if (!empty(x, y - 1)) return false;
        } else if (!empty(x, y)) {
            return true;
        }
        if (x > 1 && !empty(x - 1, y)) return false;
        if (x < sX && !empty(x + 1, y)) return false;
    }
    return true;
}

// Replaces the solution letters in charArr by a shuffled arrangement, word by word, and then
// assigns the hidden coins. It needs cpBld filled for the current board.
void Playboard::scrambleBoard() {
    for (size_t k = 0; k < playWords.size(); ++k) {
        const PlayWord& w = playWords[k];
        const int32_t idx = static_cast<int32_t>(k);
        const int32_t len = std::min<int32_t>(w.length(), kGrid);
        if (!inBoard(w.sX, w.sY) || !inBoard(wordEndX(idx), wordEndY(idx))) continue;
        // Crossing cells keep their solution letter. Moving one for the first word would also
        // change what the second word shows.
        uint32_t crossingMask = 0;
        for (int32_t n = 0; n < len; ++n) {
            const Coord c = xyForWordCharIndex(idx, n);
            cpTest[static_cast<size_t>(n)] = cpBld[static_cast<size_t>(boardIndexFromXY(c.x, c.y))];
            if (cpTest[static_cast<size_t>(n)] != kNoCrossing) crossingMask |= 1u << n;
        }
        const std::vector<int32_t> src =
            scrambleSources(len, crossingMask, [&] { return rnd.range(0, len); });
        for (int32_t t = 0; t < len; ++t) {
            const Coord c = xyForWordCharIndex(idx, t);
            // Letters are read from the word itself, not from the board, so overwriting cells
            // along the way loses nothing.
            charArr[static_cast<size_t>(boardIndexFromXY(c.x, c.y))] =
                w.w[static_cast<size_t>(src[static_cast<size_t>(t)])];
        }
    }

    // Hidden coins: none at difficulty 1, every other crossing from the first at 2, all at 3 and daily.
    bool previousShown = true;
    for (int32_t i = 0; i < sX * sY && static_cast<size_t>(i) < conArr.size(); ++i) {
        if (cpBld[static_cast<size_t>(i)] == kNoCrossing) continue;
        const bool hide = buildDaily || buildDiff == 3 || (buildDiff == 2 && previousShown);
        conArr[static_cast<size_t>(i)] = hide ? 'H' : 'X';
        if (hide) ++extraC;
        previousShown = !hide;
    }
}
