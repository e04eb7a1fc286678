// The board model: board text, cell and word queries, and the repair every loaded board gets.
#include "puzzle/Playboard.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/Log.h"

namespace {

using nlohmann::ordered_json;

// The double whose shortest text reads back as this float: 0.1f is written "0.1", not
// "0.10000000149011612", and whole scores keep their ".0".
double shortestDouble(float v) {
    // The text form carries only as many digits as the float needs, and reading those digits as a
    // double gives the nearest double to that short decimal.
    char buf[32];
    const auto written = std::to_chars(buf, buf + sizeof buf, v);
    // Plain widening is the fallback, so a failed conversion still returns the right value, only
    // with a longer text.
    double out = static_cast<double>(v);
    if (written.ec == std::errc()) std::from_chars(buf, written.ptr, out);
    return out;
}

// A blank is an empty cell, '0' a tile that can move, 'X' and 'H' crossings of two words, and 'I'
// a tile fixed in a found word. markWordFound turns 'H' into 'X' and every other mark of the word
// into 'I'.
bool isControlChar(char c) {
    return c == ' ' || c == '0' || c == 'X' || c == 'H' || c == 'I';
}
bool isBoardLetter(char c) {
    return c >= 'A' && c <= 'Z';
}
bool isCrossingControl(char c) {
    return c == 'X' || c == 'H';
}

// Strict field access for the board text: every key must be there with its own type.
struct BoardTextReader {
    // Holds the first failure only, so the reason reported is the one that stopped the reading and
    // a later one cannot overwrite it.
    std::string problem;

    // Returns false so that a reader can record the reason and give up in one statement.
    bool fail(const std::string& what) {
        if (problem.empty()) problem = what;
        return false;
    }

    // The result points into `obj` and is good only while that JSON value lives and stays
    // unchanged.
    const ordered_json* member(const ordered_json& obj, const char* key, const std::string& where) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            fail(where + "missing \"" + key + "\"");
            return nullptr;
        }
        return &*it;
    }

    bool readInt(const ordered_json& obj, const char* key, int32_t& out, const std::string& where = "") {
        const ordered_json* v = member(obj, key, where);
        if (!v) return false;
        if (!v->is_number_integer()) return fail(where + "\"" + key + "\" is not a whole number");
        // The parser stores non-negative whole numbers as unsigned, so ordinary sizes and ids take
        // this branch. Testing the range before narrowing matters: 4294967297 would otherwise turn
        // into 1.
        if (v->is_number_unsigned()) {
            auto u = v->get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
                return fail(where + "\"" + key + "\" is out of range");
            out = static_cast<int32_t>(u);
            return true;
        }
        auto s = v->get<int64_t>();
        if (s < std::numeric_limits<int32_t>::min() || s > std::numeric_limits<int32_t>::max())
            return fail(where + "\"" + key + "\" is out of range");
        out = static_cast<int32_t>(s);
        return true;
    }

    // A whole number is accepted here too, so both 3 and 3.0 read as 3. The range test has to
    // precede the cast, because converting a double beyond float's range is undefined.
    bool readFloat(const ordered_json& obj, const char* key, float& out) {
        const ordered_json* v = member(obj, key, "");
        if (!v) return false;
        if (!v->is_number()) return fail(std::string("\"") + key + "\" is not a number");
        const double d = v->get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
            return fail(std::string("\"") + key + "\" is out of range");
        out = static_cast<float>(d);
        return true;
    }

    bool readString(const ordered_json& obj, const char* key, std::string& out,
                    const std::string& where = "") {
        const ordered_json* v = member(obj, key, where);
        if (!v) return false;
        if (!v->is_string()) return fail(where + "\"" + key + "\" is not a text");
        out = v->get<std::string>();
        return true;
    }
};

}  // namespace

// The clue-state bits are not a parameter and start at 0.
PlayWord::PlayWord(int32_t id, std::string word, int32_t startX, int32_t startY, int32_t dir,
                   int32_t /*unused*/, int32_t found, int32_t part)
    : w(std::move(word)), id(id), sX(startX), sY(startY), d(dir), f(found), c(0), wp(part) {}

// Takes the seed from the shared generator, so creating a board this way also advances that
// generator.
Playboard::Playboard() : Playboard(engine::Random::shared()) {}

// Both crossing arrays start zeroed by their declarations, and 0 is not the kNoCrossing marker
// (99), so the marker has to be filled in here.
Playboard::Playboard(engine::Random& seedSource) : rnd(static_cast<uint64_t>(seedSource.range(0, 65535))) {
    cpBld.fill(kNoCrossing);
    cpTest.fill(kNoCrossing);
}

// ---------------------------------------------------------------------------------------------
// Board text

std::string PlayboardBundle::write() const {
    // ordered_json keeps keys in the order they are first assigned, so the order of these
    // assignments, here and for the root below, is the key order of the text.
    ordered_json words = ordered_json::array();
    for (const PlayWord& w : playWords) {
        ordered_json o;
        o["w"] = w.w;
        o["id"] = w.id;
        o["sX"] = w.sX;
        o["sY"] = w.sY;
        o["d"] = w.d;
        o["f"] = w.f;
        o["c"] = w.c;
        o["wp"] = w.wp;
        words.push_back(std::move(o));
    }
    ordered_json j;
    j["sX"] = sX;
    j["sY"] = sY;
    j["playWords"] = std::move(words);
    j["charArr"] = charArr;
    j["conArr"] = conArr;
    j["tWords"] = tWords;
    // Storing the float directly would widen it and write out its rounding digits.
    j["bFit"] = shortestDouble(bFit);
    j["extraC"] = extraC;
    // A damaged byte in a stored letter must not stop the board from being written.
    return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

// Stops at the first problem and returns nothing half-read. `error` is written only on refusal and
// keeps its old content on success.
std::optional<PlayboardBundle> PlayboardBundle::read(std::string_view text, std::string* error) {
    auto refuse = [&](const std::string& why) -> std::optional<PlayboardBundle> {
        if (error) *error = why;
        return std::nullopt;
    };
    // The last argument turns off exceptions: malformed text comes back as a discarded value,
    // which the next line tests.
    ordered_json root = ordered_json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) return refuse("not valid JSON");
    if (!root.is_object()) return refuse("not a JSON object");

    BoardTextReader r;
    PlayboardBundle b;
    // Points into `root`, which must therefore outlive the word loop below.
    const ordered_json* words = nullptr;
    // The chain stops at the first field that fails, so r.problem names exactly that field.
    if (!r.readInt(root, "sX", b.sX) || !r.readInt(root, "sY", b.sY) ||
        !(words = r.member(root, "playWords", "")) || !r.readString(root, "charArr", b.charArr) ||
        !r.readString(root, "conArr", b.conArr) || !r.readInt(root, "tWords", b.tWords) ||
        !r.readFloat(root, "bFit", b.bFit) || !r.readInt(root, "extraC", b.extraC))
        return refuse(r.problem);

    // Cell indexes step by sY per row while columns are bounded by sX; with unequal sides, cells
    // would overlap or fall outside the strings.
    if (b.sX != b.sY) return refuse("the board is not square");
    // Checked before the multiplication, so no negative or huge side reaches it and `cells` is
    // between 16 and 121. The upper limit also keeps 1-based coordinates inside the 12 by 12
    // grids.
    if (b.sX < Playboard::kMinSize || b.sX > Playboard::kMaxSize) return refuse("board size out of range");
    const size_t cells = static_cast<size_t>(b.sX) * static_cast<size_t>(b.sY);
    if (b.charArr.size() != cells) return refuse("\"charArr\" has the wrong length");
    if (b.conArr.size() != cells) return refuse("\"conArr\" has the wrong length");
    for (char c : b.conArr) {
        if (!isControlChar(c)) return refuse("\"conArr\" holds an unknown control character");
    }
    // One byte is one cell: a byte of a longer UTF-8 letter in a cell would be written back as a
    // replacement character and the board would no longer read.
    for (char c : b.charArr) {
        if (c != ' ' && !isBoardLetter(c))
            return refuse("\"charArr\" holds a character that is no letter A to Z");
    }

    if (!words->is_array()) return refuse("\"playWords\" is not a list");
    b.playWords.reserve(words->size());
    for (size_t i = 0; i < words->size(); ++i) {
        const ordered_json& e = (*words)[i];
        // Prefixes each reason with the entry it concerns, such as playWords[3], counted from 0.
        const std::string where = "playWords[" + std::to_string(i) + "] ";
        if (!e.is_object()) return refuse(where + "is not an object");
        PlayWord w;
        if (!r.readString(e, "w", w.w, where) || !r.readInt(e, "id", w.id, where) ||
            !r.readInt(e, "sX", w.sX, where) || !r.readInt(e, "sY", w.sY, where) ||
            !r.readInt(e, "d", w.d, where) || !r.readInt(e, "f", w.f, where) ||
            !r.readInt(e, "c", w.c, where) || !r.readInt(e, "wp", w.wp, where))
            return refuse(r.problem);
        if (w.d != DIR_ACROSS && w.d != DIR_DOWN) return refuse(where + "has an unknown direction");
        if (w.w.empty()) return refuse(where + "has no letters");
        for (char c : w.w)
            if (!isBoardLetter(c)) return refuse(where + "holds a character that is no letter A to Z");
        // The end is computed in 64 bits, so a start near the int32 limit cannot wrap round and
        // pass. On a board of side 7, an across word starting in column 4 may have four letters
        // (end 7), but five end at 8 and are refused.
        const int64_t len = static_cast<int64_t>(w.w.size());
        const int64_t endX = w.sX + (w.d == DIR_ACROSS ? len - 1 : 0);
        const int64_t endY = w.sY + (w.d == DIR_DOWN ? len - 1 : 0);
        if (w.sX < 1 || w.sY < 1 || endX > b.sX || endY > b.sY)
            return refuse(where + "lies outside the board");
        b.playWords.push_back(std::move(w));
    }
    return b;
}

// Words are mixed in list order, so the same words listed in another order give another key.
// Changing what is mixed, or how, changes the key of every board, and keys kept from before would
// no longer match.
std::string PlayboardBundle::key() const {
    // FNV-1a over the fields that stay the same while the board is played.
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](std::string_view bytes) {
        for (const char c : bytes) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
        // Closes each piece with a byte that neither letters nor digits contain, so "AB" then "C"
        // does not hash like "A" then "BC".
        h ^= 0xff;
        h *= 1099511628211ull;
    };
    mix(std::to_string(sX));
    for (const PlayWord& w : playWords) {
        mix(w.w);
        // The commas keep the numbers apart: without them, 1 and 12 would read the same as 11 and
        // 2.
        mix(std::to_string(w.id) + "," + std::to_string(w.sX) + "," + std::to_string(w.sY) + "," +
            std::to_string(w.d));
    }
    // Sixteen hex digits and the terminating zero; leading zeros are kept, so the length is fixed.
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

std::string PlayboardBundle::keyOf(std::string_view text) {
    const auto b = read(text);
    return b ? b->key() : std::string();
}

// Copies the persisted fields only. The generator's working arrays and cplaceArr are left out.
PlayboardBundle Playboard::bundle() const {
    PlayboardBundle b;
    b.sX = sX;
    b.sY = sY;
    b.playWords = playWords;
    b.charArr = charArr;
    b.conArr = conArr;
    b.tWords = tWords;
    b.bFit = bFit;
    b.extraC = extraC;
    return b;
}

std::string Playboard::bundlePlayboard() const {
    return bundle().write();
}

// Copies without checking, so the bundle should come from PlayboardBundle::read or from another
// board. cplaceArr and the generator state keep what they held before.
void Playboard::applyBundle(PlayboardBundle b) {
    sX = b.sX;
    sY = b.sY;
    playWords = std::move(b.playWords);
    charArr = std::move(b.charArr);
    conArr = std::move(b.conArr);
    tWords = b.tWords;
    bFit = b.bFit;
    extraC = b.extraC;
}

// The text is read into a separate bundle first, and the board is touched only once that has
// succeeded. No repair happens here; repairPlayboard is a separate call.
bool Playboard::unBundlePlayboard(std::string_view text) {
    std::string why;
    auto b = PlayboardBundle::read(text, &why);
    if (!b) {
        engine::Log::error("Board text refused - " + why);
        return false;
    }
    applyBundle(std::move(*b));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Queries

int32_t Playboard::cellIndex(int32_t x, int32_t y) const {
    // Coordinates pass through here before they index the strings. On a board of side 7, column 3
    // of row 2 gives (2 - 1) * 7 + 3 - 1 = 9. The length test covers a board whose sides are set
    // but whose strings are shorter.
    if (!inBoard(x, y)) return -1;
    const int32_t i = boardIndexFromXY(x, y);
    if (i < 0 || static_cast<size_t>(i) >= charArr.size() || static_cast<size_t>(i) >= conArr.size())
        return -1;
    return i;
}

const PlayWord* Playboard::wordAt(int32_t wordIdx) const {
    // The pointer refers to an element of playWords and is lost when that list grows or is
    // replaced.
    if (wordIdx < 0 || static_cast<size_t>(wordIdx) >= playWords.size()) return nullptr;
    return &playWords[static_cast<size_t>(wordIdx)];
}

Coord Playboard::xyFromBoardIndex(int32_t i) const {
    // A board without a size would divide by zero. The answer (0, 0) is no cell, since cells count
    // from 1.
    if (sY <= 0) return Coord{};
    // The inverse of boardIndexFromXY: on side 7, index 9 gives column 9 % 7 + 1 = 3 and row 9 / 7
    // + 1 = 2. The index itself is not range-checked.
    return Coord{i % sY + 1, i / sY + 1};
}

char Playboard::charFromXY(int32_t x, int32_t y) const {
    // A blank answer can mean an empty cell or a place off the board; callers that must tell them
    // apart need cellIndex.
    const int32_t i = cellIndex(x, y);
    return i < 0 ? ' ' : charArr[static_cast<size_t>(i)];
}

bool Playboard::letterPresentAtXY(int32_t x, int32_t y) const {
    return charFromXY(x, y) != ' ';
}

char Playboard::controlCharAtXY(int32_t x, int32_t y) const {
    const int32_t i = cellIndex(x, y);
    return i < 0 ? ' ' : conArr[static_cast<size_t>(i)];
}

bool Playboard::crosspointFromXY(int32_t x, int32_t y) const {
    return isCrossingControl(controlCharAtXY(x, y));
}

int32_t Playboard::wordCharIndexFromXY(int32_t wordIdx, int32_t x, int32_t y) const {
    const PlayWord* w = wordAt(wordIdx);
    if (!w) return -1;
    // Stays -1 when the cell is not on the word's line. For a five-letter across word starting at
    // (2, 3), cell (5, 3) gives letter 3, while (7, 3) gives 5, which is past the end and answers
    // -1.
    int32_t n = -1;
    if (w->d == DIR_ACROSS && y == w->sY) n = x - w->sX;
    if (w->d == DIR_DOWN && x == w->sX) n = y - w->sY;
    return (n >= 0 && n < w->length()) ? n : -1;
}

bool Playboard::xyIsInWord(int32_t wordIdx, int32_t x, int32_t y) const {
    return wordCharIndexFromXY(wordIdx, x, y) >= 0;
}

bool Playboard::boardIndexIsInWord(int32_t wordIdx, int32_t i) const {
    const Coord c = xyFromBoardIndex(i);
    return xyIsInWord(wordIdx, c.x, c.y);
}

Coord Playboard::xyForWordCharIndex(int32_t wordIdx, int32_t n) const {
    const PlayWord* w = wordAt(wordIdx);
    if (!w) return Coord{};
    // Clamps to the word's last and first letter. The lower clamp comes second so that an empty
    // word, whose last index is -1, still yields its start cell.
    if (n > w->length() - 1) n = w->length() - 1;
    if (n < 0) n = 0;
    return w->d == DIR_ACROSS ? Coord{w->sX + n, w->sY} : Coord{w->sX, w->sY + n};
}

int32_t Playboard::wordEndX(int32_t wordIdx) const {
    // Any index beyond the longest word is clamped to the last letter, which makes this the end
    // cell.
    return xyForWordCharIndex(wordIdx, 1 << 20).x;
}
int32_t Playboard::wordEndY(int32_t wordIdx) const {
    return xyForWordCharIndex(wordIdx, 1 << 20).y;
}

std::string Playboard::boardWordSpelling(int32_t wordIdx) const {
    const PlayWord* w = wordAt(wordIdx);
    std::string out;
    if (!w) return out;
    // Reads what the cells show now, not the stored word. Empty cells come out as spaces, so the
    // result has the word's length and an incomplete word cannot equal it.
    for (int32_t n = 0; n < w->length(); ++n) {
        const Coord c = xyForWordCharIndex(wordIdx, n);
        out.push_back(charFromXY(c.x, c.y));
    }
    return out;
}

bool Playboard::wordIsCorrect(int32_t wordIdx) const {
    const PlayWord* w = wordAt(wordIdx);
    return w && boardWordSpelling(wordIdx) == w->w;
}

bool Playboard::wordHasMovableTiles(int32_t wordIdx) const {
    const PlayWord* w = wordAt(wordIdx);
    if (!w) return false;
    for (int32_t n = 0; n < w->length(); ++n) {
        const Coord c = xyForWordCharIndex(wordIdx, n);
        // Only '0' counts as movable; crossings and fixed tiles do not.
        if (controlCharAtXY(c.x, c.y) == '0') return true;
    }
    return false;
}

// Changes only the control marks; setting the word's `f` is up to the caller. Marking a word twice
// does no harm.
void Playboard::markWordFound(int32_t wordIdx) {
    const PlayWord* w = wordAt(wordIdx);
    if (!w) return;
    for (int32_t n = 0; n < w->length(); ++n) {
        const Coord c = xyForWordCharIndex(wordIdx, n);
        const int32_t i = cellIndex(c.x, c.y);
        if (i < 0) continue;
        char& cc = conArr[static_cast<size_t>(i)];
        // A crossing has to stay a crossing, because the other word through it still relies on
        // that mark; only the remaining cells become 'I'.
        cc = isCrossingControl(cc) ? 'X' : 'I';
    }
}

int32_t Playboard::wordsRemaining() const {
    int32_t n = 0;
    for (const PlayWord& w : playWords) n += (w.f == 0) ? 1 : 0;
    return n;
}

bool Playboard::gameIsOver() const {
    // A board without words therefore counts as over.
    return wordsRemaining() == 0;
}

int32_t Playboard::availableTiles() const {
    int32_t n = 0;
    for (char c : conArr) n += (c == '0') ? 1 : 0;
    return n;
}

std::vector<Coord> Playboard::getHintableTiles(bool inGameState) const {
    std::vector<Coord> out;
    if (!inGameState) return out;
    for (int32_t y = 1; y <= sY; ++y) {
        for (int32_t x = 1; x <= sX; ++x) {
            // Prefers tiles that sit wrong. This trusts cplaceArr, so its flags must be current
            // for the tiles now shown.
            if (controlCharAtXY(x, y) == '0' && !getPlayerPlaceArr(x, y)) out.push_back(Coord{x, y});
        }
    }
    if (!out.empty()) return out;
    // Every movable tile already sits right: any of them may still take the hint.
    for (size_t i = 0; i < conArr.size(); ++i) {
        if (conArr[i] == '0') out.push_back(xyFromBoardIndex(static_cast<int32_t>(i)));
    }
    return out;
}

int32_t Playboard::numRemainingWordsStaringOrEnding(int32_t x, int32_t y) const {
    int32_t n = 0;
    for (size_t k = 0; k < playWords.size(); ++k) {
        const PlayWord& w = playWords[k];
        // Only words not yet found count. A cell that starts one word and ends another counts 2.
        if (w.f != 0) continue;
        const int32_t idx = static_cast<int32_t>(k);
        if (w.sX == x && w.sY == y) ++n;
        if (wordEndX(idx) == x && wordEndY(idx) == y) ++n;
    }
    return n;
}

void Playboard::setPlayerPlaceArr(int32_t x, int32_t y, bool value) {
    // The limit is the largest board, not this one, which keeps the index inside the grid whatever
    // the current size. Row and column 0 stay unused.
    if (x < 1 || y < 1 || x > kMaxSize || y > kMaxSize) return;
    cplaceArr[static_cast<size_t>(x)][static_cast<size_t>(y)] = value;
}

bool Playboard::getPlayerPlaceArr(int32_t x, int32_t y) const {
    if (x < 1 || y < 1 || x > kMaxSize || y > kMaxSize) return false;
    return cplaceArr[static_cast<size_t>(x)][static_cast<size_t>(y)];
}

void Playboard::updatePlayerPlaceArr(int32_t wordIdx, int32_t x, int32_t y) {
    // A result of 0 or more also proves that wordIdx is valid, which the direct indexing below
    // depends on. A cell outside the word leaves its flag alone.
    const int32_t n = wordCharIndexFromXY(wordIdx, x, y);
    if (n < 0) return;
    setPlayerPlaceArr(x, y,
                      charFromXY(x, y) == playWords[static_cast<size_t>(wordIdx)].w[static_cast<size_t>(n)]);
}

// ---------------------------------------------------------------------------------------------
// Repair

bool Playboard::repairWordLetter() {
    // A word's own cells must hold its letters in some order. This finds the first word that
    // breaks the rule, replaces one letter and returns true, so the caller repeats it. False means
    // either that nothing is damaged or that a repair was not possible.
    for (size_t k = 0; k < playWords.size(); ++k) {
        const PlayWord& w = playWords[k];
        const int32_t idx = static_cast<int32_t>(k);
        const int32_t len = w.length();
        if (len > kMaxSize) continue;  // cannot lie on a board; the reader never lets one in
        uint32_t present = 0;          // bit n: letter n of the word is on the board
        uint32_t used = 0;             // bit m: cell m shows one of the word's letters
        std::string shown(static_cast<size_t>(len), ' ');
        std::vector<bool> crossing(static_cast<size_t>(len), false);
        for (int32_t n = 0; n < len; ++n) {
            const Coord c = xyForWordCharIndex(idx, n);
            shown[static_cast<size_t>(n)] = charFromXY(c.x, c.y);
            crossing[static_cast<size_t>(n)] = crosspointFromXY(c.x, c.y);
            // Crossings are taken as right without comparing letters, since repairPlayboard has
            // already corrected those it could.
            if (crossing[static_cast<size_t>(n)]) {
                present |= 1u << n;
                used |= 1u << n;
            }
        }
        // Gives each remaining letter a cell of its own that shows it; the `used` bit stops one
        // tile from standing for two equal letters. For LEVEL shown as LXEEV without crossings,
        // letters 0 to 3 take cells 0, 2, 4 and 3, and the last L finds none: present is 15, used
        // is 29.
        for (int32_t n = 0; n < len; ++n) {
            if (crossing[static_cast<size_t>(n)]) continue;
            for (int32_t m = 0; m < len; ++m) {
                if (crossing[static_cast<size_t>(m)] || (used >> m & 1u)) continue;
                if (shown[static_cast<size_t>(m)] != w.w[static_cast<size_t>(n)]) continue;
                present |= 1u << n;
                used |= 1u << m;
                break;
            }
        }
        // One bit per letter, 31 for five letters. Shifting a 32-bit value by 32 is undefined,
        // hence the separate case.
        const uint32_t all = (len >= 32) ? ~0u : ((1u << len) - 1u);
        if (present == all) continue;

        engine::Log::info("Damaged Word Found " + w.w + " " + std::to_string(present) + "-" +
                          std::to_string(used));
        // Takes the last letter without a tile and the first cell without a use. Which pair is
        // chosen does not matter, as the tile can be moved afterwards. In the LEVEL example,
        // letter 4 goes to cell 1 and the board shows LLEEV.
        int32_t missing = -1;
        for (int32_t n = len - 1; n >= 0; --n) {
            if (!(present >> n & 1u)) {
                missing = n;
                break;
            }
        }
        int32_t target = -1;
        for (int32_t m = 0; m < len; ++m) {
            if (!(used >> m & 1u)) {
                target = m;
                break;
            }
        }
        // Both masks gain their bits in pairs, so a missing letter implies a free cell; this is
        // only a guard.
        if (missing < 0 || target < 0) {
            engine::Log::error("Problem attempting word repair.");
            return false;
        }
        const Coord c = xyForWordCharIndex(idx, target);
        const int32_t i = cellIndex(c.x, c.y);
        // Reached when the word runs off the board or past the strings. Returning false also ends
        // the caller's loop, so later words are not looked at.
        if (i < 0) {
            engine::Log::error("Problem attempting word repair.");
            return false;
        }
        const char letter = w.w[static_cast<size_t>(missing)];
        engine::Log::info(std::string("Replacing ") + letter + " at index " + std::to_string(target));
        charArr[static_cast<size_t>(i)] = letter;
        // The letter may be in the wrong place within the word, so its tile has to be movable for
        // the player to finish the word.
        conArr[static_cast<size_t>(i)] = '0';
        return true;
    }
    return false;
}

// The order of the passes matters. Wrong locks are opened first, crossings are corrected before
// repairWordLetter takes them at face value, and found flags come last because they are judged on
// the final letters.
void Playboard::repairPlayboard() {
    // Falsely locked tiles go back into play, and their word is no longer found.
    for (size_t k = 0; k < playWords.size(); ++k) {
        PlayWord& w = playWords[k];
        const int32_t idx = static_cast<int32_t>(k);
        for (int32_t n = 0; n < w.length(); ++n) {
            const Coord c = xyForWordCharIndex(idx, n);
            const int32_t i = cellIndex(c.x, c.y);
            // Only 'I' cells are handled here; a wrong letter on a crossing is left to the next
            // pass.
            if (i < 0 || conArr[static_cast<size_t>(i)] != 'I') continue;
            if (charArr[static_cast<size_t>(i)] == w.w[static_cast<size_t>(n)]) continue;
            conArr[static_cast<size_t>(i)] = '0';
            w.f = 0;
            engine::Log::error("False Locked Char Word " + std::to_string(idx) + " Reset char " +
                               std::to_string(n));
        }
    }

    // A crossing tile never moves, so a wrong letter there would make both its words unsolvable: put
    // back the letter its words agree on.
    for (size_t k = 0; k < playWords.size(); ++k) {
        const PlayWord& w = playWords[k];
        const int32_t idx = static_cast<int32_t>(k);
        for (int32_t n = 0; n < w.length(); ++n) {
            const Coord c = xyForWordCharIndex(idx, n);
            const int32_t i = cellIndex(c.x, c.y);
            if (i < 0 || !isCrossingControl(conArr[static_cast<size_t>(i)])) continue;
            const char want = w.w[static_cast<size_t>(n)];
            if (charArr[static_cast<size_t>(i)] == want) continue;
            // The letter is restored only if every other word through the cell wants the same one.
            // If the across word needs A and the down word needs E, no letter suits both and the
            // cell stays as it is.
            bool agreed = true;
            for (size_t o = 0; o < playWords.size(); ++o) {
                if (o == k) continue;
                const int32_t m = wordCharIndexFromXY(static_cast<int32_t>(o), c.x, c.y);
                if (m >= 0 && playWords[o].w[static_cast<size_t>(m)] != want) agreed = false;
            }
            if (!agreed) continue;
            charArr[static_cast<size_t>(i)] = want;
            engine::Log::error("Crossing Char Reset at index " + std::to_string(i));
        }
    }

    // Each successful call replaces one letter, and the loop ends at the first call that returns
    // false. The limit of 50 guarantees an end even if the repairs never settle.
    for (int tries = 0; tries < 50 && repairWordLetter(); ++tries) {
    }

    // A complete word with nothing left to move is found. A found word is fixed in place, as finding it
    // in play would have done, so no tile of it stays movable and no coin under it stays hidden; one that
    // no longer reads right is not found.
    for (size_t k = 0; k < playWords.size(); ++k) {
        PlayWord& w = playWords[k];
        const int32_t idx = static_cast<int32_t>(k);
        // A word that reads right but still has a '0' cell is not marked found here.
        if (w.f == 0 && !wordHasMovableTiles(idx) && wordIsCorrect(idx)) w.f = 1;
        if (w.f == 0) continue;
        // Tested for words that were already flagged as well, so a stored flag survives only if
        // the letters bear it out.
        if (wordIsCorrect(idx))
            markWordFound(idx);
        else
            w.f = 0;
    }
}
