// The mosaic rules the interface and the item buttons ask: cell queries, outlines, wrong and missing
// pieces, the repairs of damaged strings, the wand's price and the slot arithmetic the mosaic screen
// shares.
#include <algorithm>
#include <cmath>
#include <set>

#include "model/GameModel.h"
#include "mosaic/MosaicSlot.h"

namespace {
// The wand's price when only placing is left, and its step otherwise.
constexpr int32_t kWandPlacingOnly = 50;
// Every price other than the placing-only one is a whole multiple of this.
constexpr int32_t kWandStep = 75;
// Numbering of the pictures counted as done.
constexpr int32_t kPathBase = 1000;
// Path 3 starts at 1000 + 3 * 200 = 1600 and owns the numbers up to 1799.
constexpr int32_t kPathStride = 200;
constexpr int32_t kFirstTournamentPicture = 9001;
// The last path therefore ends at 3999, well below the tournament numbers.
constexpr int32_t kPathCount = 15;

// A cell's outline byte holds four edges of two bits each: bits 0-1 towards the next row, 2-3
// towards the next column, 4-5 towards the previous row and 6-7 towards the previous column. An
// edge of 0 lies on the picture's border.
int32_t edgeOf(int32_t byte, int32_t shift) {
    return (byte >> shift) & 3;
}

size_t cells(int32_t side) {
    return static_cast<size_t>(side) * static_cast<size_t>(side);
}

// The cell of a piece name on a side x side picture, or false when the name is not one of its pieces.
bool homeOf(const std::string& name, int32_t side, int32_t& x, int32_t& y) {
    // "3A" is column 3, row 10: a piece at side 10 but foreign at side 9. "00" fails because
    // columns start at 1, and unreadable characters fail because hexToNum turns them into 15,
    // above the largest side.
    if (name.size() != 2) return false;
    x = GameModel::hexToNum(name[0]);
    y = GameModel::hexToNum(name[1]);
    return x >= 1 && x <= side && y >= 1 && y <= side;
}
}  // namespace

namespace mosaic {

// A slot holds pointers into the record, so writes through it change the record, and it must not
// outlive it. The null side pointer makes slotSide derive the side from the board.
Slot mainSlot(Prefs& p) {
    return {SlotKind::Main, &p.mImg, &p.mbrd, &p.mpce, &p.mlck, &p.mhld, nullptr};
}

Slot replaySlot(Prefs& p) {
    return {SlotKind::Replay, &p.rpImg, &p.rpBrd, &p.rpPce, &p.rpLck, &p.rpHld, &p.rpSze};
}

Slot currentSlot(Prefs& p) {
    if (GameModel::inTournament)
        return {SlotKind::Tournament, &p.tmImg, &p.tmBrd, &p.tmPce, &p.tmLck, &p.tmHld, &p.tmSze};
    if (p.mShow == 1) return replaySlot(p);
    return mainSlot(p);
}

// Each cell takes two characters: 72 give side 6, and 100 give 7, which needs 98. Lengths under 8
// still give 2, and lengths over 200 give 10.
int32_t sideForLength(size_t length) {
    int32_t n = kMaxSide;
    while (n > kMinSide && 2 * cells(n) > length) --n;
    return n;
}

int32_t slotSide(const Slot& slot) {
    if (!slot.sze) return sideForLength(slot.brd->size());
    // A valid stored side wins even over a board of another length; repairBoard then fits the
    // board to it.
    if (*slot.sze >= kMinSide && *slot.sze <= kMaxSide) return *slot.sze;
    // A stored side out of range: the board's own square side where it has one, else the nearest.
    const int32_t own = boardSide(*slot.brd);
    // With a stored side of 0, a board of 128 characters gives 8. One of 130 characters is not
    // square, so the stored value is clamped to 2.
    if (own >= kMinSide && own <= kMaxSide) return own;
    return std::clamp(*slot.sze, kMinSide, kMaxSide);
}

// Finds the smallest square that holds the cells and accepts it only on an exact match. The result
// is not limited to 2-10, so slotSide tests the range itself.
int32_t boardSide(const std::string& brd) {
    if (brd.empty() || brd.size() % 2 != 0) return 0;
    const size_t count = brd.size() / 2;
    int32_t n = 1;
    while (cells(n) < count) ++n;
    return cells(n) == count ? n : 0;
}

std::string pieceName(int32_t col, int32_t row) {
    return std::string{GameModel::numToHex(col), GameModel::numToHex(row)};
}

// Columns and rows count from 1: at side 6, column 3 of row 2 is 2 * (6 + 2) = 16. Nothing is
// checked here, and a 0 would wrap around in the unsigned arithmetic.
size_t cellIndex(int32_t side, int32_t col, int32_t row) {
    return 2 * (static_cast<size_t>(row - 1) * static_cast<size_t>(side) + static_cast<size_t>(col - 1));
}

// Collects the names already handed out, then walks the picture row by row and keeps the rest.
// Empty "00" cells in the set do no harm, since real names start at "11".
std::vector<std::string> unissuedPieces(int32_t side, const std::string& brd, const std::string& hld) {
    std::set<std::string> issued;
    for (size_t i = 0; i + 1 < brd.size(); i += 2) issued.insert(brd.substr(i, 2));
    for (size_t i = 0; i + 1 < hld.size(); i += 2) issued.insert(hld.substr(i, 2));
    std::vector<std::string> out;
    for (int32_t y = 1; y <= side; ++y)
        for (int32_t x = 1; x <= side; ++x)
            if (!issued.count(pieceName(x, y))) out.push_back(pieceName(x, y));
    return out;
}

bool boardComplete(const std::string& brd, int32_t side) {
    // The length is tested first because compare throws when its start lies past the end of the
    // string. A longer board passes, and only its first side x side cells are read.
    if (side <= 0 || brd.size() < 2 * cells(side)) return false;
    for (int32_t y = 1; y <= side; ++y)
        for (int32_t x = 1; x <= side; ++x)
            if (brd.compare(cellIndex(side, x, y), 2, pieceName(x, y)) != 0) return false;
    return true;
}

// The board and outline strings take two characters per cell, the lock string one. The main slot
// stores no side, so there the new board's length carries it. The picture number is left alone.
void freshMosaic(Slot& slot, int32_t side) {
    side = std::clamp(side, kMinSide, kMaxSide);
    if (slot.sze) *slot.sze = side;
    *slot.brd = std::string(2 * cells(side), '0');
    *slot.pce = GameModel::jigsawCutPuzzle(side);
    *slot.lck = std::string(cells(side), '0');
    slot.hld->clear();
}

std::vector<std::string> repairBoard(Slot& slot) {
    // The side must be read before the resize, since the main slot derives it from the board's
    // length. A main board of 75 characters gives side 6, is cut to 72, and still reads as 6
    // afterwards.
    const int32_t n = slotSide(slot);
    if (slot.sze) *slot.sze = n;
    // A board of another length is padded with empty cells or cut to its side.
    slot.brd->resize(2 * cells(n), '0');
    // A lock string with fewer characters than cells is left untouched, and mosaicPieceLockForXY
    // treats such a string as nothing locked.
    const bool fullLocks = slot.lck->size() >= cells(n);
    std::vector<std::string> onBoard;
    std::set<std::string> seen;
    // Cells are visited in string order, so the first copy of a duplicated piece stays and later
    // ones are emptied.
    for (size_t cell = 0; cell < cells(n); ++cell) {
        const std::string name = slot.brd->substr(2 * cell, 2);
        int32_t x = 0, y = 0;
        const bool empty = name == "00";
        // A second copy, or a name that is no piece of this picture, leaves the board.
        if (!empty && (!homeOf(name, n, x, y) || !seen.insert(name).second)) {
            slot.brd->replace(2 * cell, 2, "00");
            if (fullLocks) (*slot.lck)[cell] = '0';
            continue;
        }
        if (empty) {
            if (fullLocks && (*slot.lck)[cell] != '0') (*slot.lck)[cell] = '0';
            continue;
        }
        onBoard.push_back(name);
    }
    return onBoard;
}

void repair(Slot& slot) {
    std::string& hld = *slot.hld;
    // Stray empties leave the tray first, so the names behind them stay aligned.
    std::string tray;
    for (size_t i = 0; i + 1 < hld.size(); i += 2)
        if (hld.compare(i, 2, "00") != 0) tray += hld.substr(i, 2);
    // The board is repaired before the tray because its pieces take precedence. With "23" on the
    // board, a tray of "230041" first becomes "2341" and then keeps only "41".
    const std::vector<std::string> onBoard = repairBoard(slot);
    const int32_t n = slotSide(slot);
    std::set<std::string> seen(onBoard.begin(), onBoard.end());
    hld.clear();
    for (size_t i = 0; i + 1 < tray.size(); i += 2) {
        const std::string name = tray.substr(i, 2);
        int32_t x = 0, y = 0;
        if (homeOf(name, n, x, y) && seen.insert(name).second) hld += name;
    }
    // Outlines of another size cannot be drawn; new ones keep the pieces where they are.
    if (slot.pce->size() != 2 * cells(n)) *slot.pce = GameModel::jigsawCutPuzzle(n);
}

}  // namespace mosaic

// Any other character, lower case included, gives 15, just as 'F' does. That lies beyond the
// largest side, so homeOf rejects it.
int32_t GameModel::hexToNum(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 15;
}

// Runs on past 'F' up to 'Z' for 35 and above. hexToNum cannot read those letters back.
char GameModel::numToHex(int32_t v) {
    if (v < 0) return '0';
    if (v < 10) return static_cast<char>('0' + v);
    return static_cast<char>('A' + std::min(v - 10, 25));
}

int32_t GameModel::doubleHexToNum(char high, char low) {
    return hexToNum(high) * 16 + hexToNum(low);
}

// Only the low eight bits are written: 47 gives "2F" and 300 gives "2C".
std::string GameModel::numToDoubleHex(int32_t v) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const uint32_t b = static_cast<uint32_t>(v) & 0xFFu;
    return std::string{kDigits[b >> 4], kDigits[b & 15u]};
}

// Edges 1 and 2 are each other's counterpart across a shared border; anything else becomes 0.
int32_t GameModel::invFace(int32_t face) {
    return face == 1 ? 2 : face == 2 ? 1 : 0;
}

bool GameModel::compareCharArrs(const std::string& a, const std::string& b) {
    return a == b;
}

// Each shared edge is drawn at random once, by the cell that comes first, and mirrored by its
// neighbour, so the two outlines fit. The row-by-row order matters: the previous column and
// previous row must be filled in before they are read. If the first cell draws 1 towards the next
// column and 2 towards the next row, its byte is 4 + 2, "06", and the next cell starts with 2 <<
// 6.
std::string GameModel::jigsawCutPuzzle(int32_t size) {
    if (size < 1) return {};
    const size_t n = static_cast<size_t>(size);
    std::vector<int32_t> bytes(n * n, 0);
    for (size_t y = 0; y < n; ++y) {
        for (size_t x = 0; x < n; ++x) {
            int32_t& b = bytes[y * n + x];
            if (x + 1 < n) b |= (rnd.range(0, 2) + 1) << 2;
            if (x > 0) b |= invFace(edgeOf(bytes[y * n + x - 1], 2)) << 6;
            if (y + 1 < n) b |= rnd.range(0, 2) + 1;
            if (y > 0) b |= invFace(edgeOf(bytes[(y - 1) * n + x], 0)) << 4;
        }
    }
    std::string out;
    out.reserve(2 * n * n);
    for (int32_t b : bytes) out += numToDoubleHex(b);
    return out;
}

int32_t GameModel::mosaicBoardIndexForXY(int32_t x, int32_t y) {
    return mosaicBoardIndexForXY(x, y, mosaicBoardSize);
}

// The column must lie within 1 to boardSize: at side 6, column 0 of row 2 would give 10, the last
// cell of row 1.
int32_t GameModel::mosaicBoardIndexForXY(int32_t x, int32_t y, int32_t boardSize) {
    return 2 * ((y - 1) * boardSize + x - 1);
}

int32_t GameModel::mosaicLockIndexForXY(int32_t x, int32_t y) {
    return (y - 1) * mosaicBoardSize + x - 1;
}

namespace {
// The two characters at `index` of `text`, "00" where the string is too short.
std::string pairAt(const std::string& text, int32_t index) {
    // Both characters have to fit, so a string ending halfway through a pair also reads as empty.
    if (index < 0 || static_cast<size_t>(index) + 2 > text.size()) return "00";
    return text.substr(static_cast<size_t>(index), 2);
}
}  // namespace

// The string comes from the slot in use but the index from mosaicBoardSize, so that must be set to
// the same slot's side before the cell queries are used.
std::string GameModel::mosaicPieceNameForXY(int32_t x, int32_t y) {
    if (!gamePrefs) return "00";
    return pairAt(*mosaic::currentSlot(*gamePrefs).brd, mosaicBoardIndexForXY(x, y));
}

std::pair<char, char> GameModel::mosaicPieceCharsForXY(int32_t x, int32_t y) {
    const std::string name = mosaicPieceNameForXY(x, y);
    return {name[0], name[1]};
}

std::string GameModel::pieceShapeForXY(int32_t x, int32_t y) {
    if (!gamePrefs) return "00";
    return pairAt(*mosaic::currentSlot(*gamePrefs).pce, mosaicBoardIndexForXY(x, y));
}

bool GameModel::mosaicPieceLockForXY(int32_t x, int32_t y) {
    if (!gamePrefs) return false;
    const std::string& lck = *mosaic::currentSlot(*gamePrefs).lck;
    const int32_t n = mosaicBoardSize;
    if (n <= 0 || lck.size() < static_cast<size_t>(n) * static_cast<size_t>(n)) return false;
    const int32_t at = mosaicLockIndexForXY(x, y);
    if (at < 0 || static_cast<size_t>(at) >= lck.size()) return false;
    return lck[static_cast<size_t>(at)] != '0';
}

// 0 is an empty cell, 1 a cell with a wrong piece and 2 a cell with its own. Cell (3, 2) gives 2
// when it holds "32" and 1 when it holds "23".
int32_t GameModel::mosaicPieceStateForXY(int32_t x, int32_t y) {
    const std::string name = mosaicPieceNameForXY(x, y);
    if (name[0] == '0' && name[1] == '0') return 0;
    return name[0] == numToHex(x) && name[1] == numToHex(y) ? 2 : 1;
}

bool GameModel::mosaicComplete() {
    const int32_t n = mosaicBoardSize;
    // Without this an unset side would skip both loops and report a finished picture.
    if (n <= 0) return false;
    for (int32_t y = 1; y <= n; ++y)
        for (int32_t x = 1; x <= n; ++x)
            if (mosaicPieceStateForXY(x, y) != 2) return false;
    return true;
}

// Lists the cells that hold a wrong piece, under the name of the piece that belongs there: with
// "41" lying in cell (2, 3) the list gets "23".
gamemodel::TextList GameModel::incorrectMosaicPieces() {
    gamemodel::TextList out;
    const int32_t n = mosaicBoardSize;
    for (int32_t y = 1; y <= n; ++y)
        for (int32_t x = 1; x <= n; ++x)
            if (mosaicPieceStateForXY(x, y) == 1) out.push_back(mosaic::pieceName(x, y));
    return out;
}

// Lists the piece belonging to each empty cell, whether or not it waits in the tray;
// mosaic::unissuedPieces leaves tray pieces out.
gamemodel::TextList GameModel::missingMosaicPieces() {
    gamemodel::TextList out;
    const int32_t n = mosaicBoardSize;
    for (int32_t y = 1; y <= n; ++y)
        for (int32_t x = 1; x <= n; ++x)
            if (mosaicPieceStateForXY(x, y) == 0) out.push_back(mosaic::pieceName(x, y));
    return out;
}

int32_t GameModel::numHolderPieces() {
    if (!gamePrefs) return 0;
    return static_cast<int32_t>(mosaic::currentSlot(*gamePrefs).hld->size() / 2);
}

// Prices the wand from two counts: pieces not yet issued, and cells that are empty or wrong. Both
// come from the slot in use.
int32_t GameModel::costToCompleteMosaic() {
    const int32_t n = mosaicBoardSize;
    int32_t empty = 0, notCorrect = 0;
    for (int32_t y = 1; y <= n; ++y) {
        for (int32_t x = 1; x <= n; ++x) {
            const int32_t state = mosaicPieceStateForXY(x, y);
            if (state == 0) ++empty;
            if (state != 2) ++notCorrect;
        }
    }
    const int32_t held = numHolderPieces();
    // There are as many pieces as cells, so once the pieces on the board and in the tray are taken
    // away, the empty cells beyond the tray's count stand for pieces not yet issued.
    const int32_t unissued = empty - held;
    if (unissued == 0 && notCorrect < 3) return kWandPlacingOnly;
    const float u = static_cast<float>(unissued);
    const float j = static_cast<float>(notCorrect);
    // Price per unissued piece: 150 for the first, falling by 3.3 with each further one to a floor
    // of 50, reached at 32 pieces.
    const float b = std::max(50.0f, 150.0f - 3.3f * (u - 1.0f));
    // Divides the share for placing: close to 2 when little is left, down to 1 once the two counts
    // sum to 42.
    const float c = std::clamp(2.0f - 0.025f * (j + u - 2.0f), 1.0f, 2.0f);
    // Scales the placing share from 0 at one cell not correct to its full size at six.
    const float d = std::min(1.0f, 0.2f * (j - 1.0f));
    const float f = std::max(15.0f, 50.0f - 1.1f * j);
    // With 10 unissued and 20 not correct, b is 120.3, c 1.3, d 1 and f 28, so v is about 21.8,
    // rounds to 22 and costs 1650.
    const float v = (b * u + f * d * (j / c)) / 75.0f;
    // Halves go to the even neighbour (the default rounding mode).
    const float whole = std::nearbyint(v);
    // A value that rounds to 0 still costs one step: with none unissued and 4 cells not correct, v
    // is about 0.75 and the price 75, but anything under 0.5 would otherwise be free.
    if (!std::isfinite(whole) || whole < 1.0f) return kWandStep;
    return kWandStep * static_cast<int32_t>(whole);
}

std::vector<int32_t> GameModel::completedMosaicsList(int32_t excludeID) {
    std::vector<int32_t> out;
    if (!gamePrefs) return out;
    const Prefs& p = *gamePrefs;
    const auto add = [&](int32_t id) {
        if (id != excludeID) out.push_back(id);
    };
    // mMax is the next picture to play and so is left out. With 50 pictures and an mMax of 51 the
    // list runs from 1 to 50.
    for (int32_t m = 1; m < std::min(p.mMax, maxMosaics + 1); ++m) add(m);
    for (int32_t path = 0; path < kPathCount; ++path) {
        const int32_t done =
            static_cast<size_t>(path) < p.mpIdx.size() ? p.mpIdx[static_cast<size_t>(path)] : 0;
        // Capping at the stride keeps one path's numbers out of the next: path 0 ends at 1199 and
        // path 1 starts at 1200.
        for (int32_t j = 0; j < std::min(done, kPathStride); ++j) add(kPathBase + kPathStride * path + j);
    }
    // Tournament pictures are listed up to maxTMosaic without consulting the player's record.
    for (int32_t t = kFirstTournamentPicture; t <= maxTMosaic; ++t) add(t);
    return out;
}

// With -1 this also changes the record: mMax is held to one past the last picture and raised to
// the main slot's picture if it lags behind, and then gives the number to size. Without a record
// -1 falls through to side 2.
int32_t GameModel::mBoardSize(int32_t mNum) {
    if (mNum == -1 && gamePrefs) {
        Prefs& p = *gamePrefs;
        if (p.mMax > maxMosaics) p.mMax = maxMosaics + 1;
        if (p.mMax < p.mImg && p.mImg <= maxMosaics) p.mMax = p.mImg;
        mNum = p.mMax;
    }
    if (mNum < 2) return 2;
    if (mNum == 2) return 3;
    if (mNum <= 5) return 4;
    if (mNum <= 16) return 5;
    if (mNum <= 49) return 6;
    if (mNum <= 99) return 7;
    return 8;
}

// Measures the main slot's board even while a replay or tournament is in use.
int32_t GameModel::curMosaicSize() {
    if (!gamePrefs) return mosaic::kMinSide;
    return mosaic::sideForLength(gamePrefs->mbrd.size());
}

// The slot points into the record, so the stored board itself is repaired, and the list receives
// the pieces left on it. The tray is not checked here; mosaic::repair does that. Without a record
// the list ends up empty.
void GameModel::repairBoardAndUpdateMosaicPieceList() {
    mosPiecesList.clear();
    if (!gamePrefs) return;
    mosaic::Slot slot = mosaic::currentSlot(*gamePrefs);
    for (const std::string& name : mosaic::repairBoard(slot)) mosPiecesList.push_back(name);
}

// Months count from 1; any number outside 1 to 12 gives an empty string.
std::string GameModel::monthName(int32_t month) {
    static const char* names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};
    return month >= 1 && month <= 12 ? names[month - 1] : "";
}
