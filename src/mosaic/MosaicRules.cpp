// The mosaic rules the interface and the item buttons ask: outlines, wrong pieces, the wand's price,
// and the slot arithmetic the mosaic screen shares.
#include <algorithm>
#include <cstdio>
#include <set>

#include "model/GameModel.h"
#include "mosaic/MosaicSlot.h"

namespace {
// The wand's price per wrong or missing piece, and its floor.
constexpr int32_t kWandPerPiece = 10;
constexpr int32_t kWandMinimum = 50;

char digitChar(int32_t v) {
    return v < 10 ? static_cast<char>('0' + v) : static_cast<char>('A' + (v - 10));
}

int32_t complementEdge(int32_t edge) {
    return edge == 1 ? 2 : edge == 2 ? 1 : 0;
}

int32_t edgeOf(int32_t byte, int32_t shift) {
    return (byte >> shift) & 3;
}
}  // namespace

namespace mosaic {

Slot mainSlot(Prefs& p) {
    return {&p.mImg, &p.mbrd, &p.mpce, &p.mlck, &p.mhld};
}

Slot currentSlot(Prefs& p) {
    if (GameModel::inTournament) return {&p.tmImg, &p.tmBrd, &p.tmPce, &p.tmLck, &p.tmHld};
    if (p.mShow == 1) return {&p.rpImg, &p.rpBrd, &p.rpPce, &p.rpLck, &p.rpHld};
    return mainSlot(p);
}

int32_t boardSide(const std::string& brd) {
    if (brd.empty() || brd.size() % 2 != 0) return 0;
    const size_t cells = brd.size() / 2;
    int32_t n = 1;
    while (static_cast<size_t>(n) * static_cast<size_t>(n) < cells) ++n;
    return static_cast<size_t>(n) * static_cast<size_t>(n) == cells ? n : 0;
}

std::string pieceName(int32_t col, int32_t row) {
    return std::string{digitChar(col), digitChar(row)};
}

size_t cellIndex(int32_t side, int32_t col, int32_t row) {
    return 2 * (static_cast<size_t>(row - 1) * static_cast<size_t>(side) + static_cast<size_t>(col - 1));
}

std::vector<std::string> unissuedPieces(const std::string& brd, const std::string& hld) {
    const int32_t n = boardSide(brd);
    std::set<std::string> issued;
    for (size_t i = 0; i + 1 < brd.size(); i += 2) issued.insert(brd.substr(i, 2));
    for (size_t i = 0; i + 1 < hld.size(); i += 2) issued.insert(hld.substr(i, 2));
    std::vector<std::string> out;
    for (int32_t y = 1; y <= n; ++y)
        for (int32_t x = 1; x <= n; ++x)
            if (!issued.count(pieceName(x, y))) out.push_back(pieceName(x, y));
    return out;
}

bool boardComplete(const std::string& brd) {
    const int32_t n = boardSide(brd);
    if (n == 0) return false;
    for (int32_t y = 1; y <= n; ++y)
        for (int32_t x = 1; x <= n; ++x)
            if (brd.compare(cellIndex(n, x, y), 2, pieceName(x, y)) != 0) return false;
    return true;
}

void freshMosaic(Slot& slot, int32_t side) {
    side = std::clamp(side, 1, 15);
    const size_t cells = static_cast<size_t>(side) * static_cast<size_t>(side);
    *slot.brd = std::string(2 * cells, '0');
    *slot.pce = GameModel::jigsawCutPuzzle(side);
    *slot.lck = std::string(cells, '0');
    slot.hld->clear();
}

void repair(Slot& slot, int32_t fallbackSide) {
    const int32_t n = boardSide(*slot.brd);
    if (n == 0) {
        freshMosaic(slot, fallbackSide);
        return;
    }
    const size_t cells = static_cast<size_t>(n) * static_cast<size_t>(n);
    // Outlines of another size cannot be drawn; new ones keep the pieces where they are.
    if (slot.pce->size() != 2 * cells) *slot.pce = GameModel::jigsawCutPuzzle(n);
    if (slot.lck->size() > cells) slot.lck->resize(cells);
    if (slot.hld->size() % 2 != 0) slot.hld->pop_back();
    // A piece may appear once: later copies on the board or in the tray are dropped.
    std::set<std::string> seen;
    for (size_t i = 0; i + 1 < slot.brd->size(); i += 2) {
        const std::string name = slot.brd->substr(i, 2);
        if (name == "00") continue;
        if (!seen.insert(name).second) slot.brd->replace(i, 2, "00");
    }
    std::string tray;
    for (size_t i = 0; i + 1 < slot.hld->size(); i += 2) {
        const std::string name = slot.hld->substr(i, 2);
        if (name != "00" && seen.insert(name).second) tray += name;
    }
    *slot.hld = tray;
}

}  // namespace mosaic

std::string GameModel::jigsawCutPuzzle(int32_t size) {
    if (size < 1) return {};
    const size_t n = static_cast<size_t>(size);
    std::vector<int32_t> bytes(n * n, 0);
    for (size_t y = 0; y < n; ++y) {
        for (size_t x = 0; x < n; ++x) {
            const int32_t left = x == 0 ? 0 : complementEdge(edgeOf(bytes[y * n + x - 1], 2));
            const int32_t top = y == 0 ? 0 : complementEdge(edgeOf(bytes[(y - 1) * n + x], 0));
            const int32_t right = x + 1 == n ? 0 : rnd.range(1, 3);
            const int32_t bottom = y + 1 == n ? 0 : rnd.range(1, 3);
            bytes[y * n + x] = (left << 6) | (top << 4) | (right << 2) | bottom;
        }
    }
    std::string out;
    out.reserve(2 * n * n);
    char hex[4];
    for (int32_t b : bytes) {
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(b));
        out += hex;
    }
    return out;
}

gamemodel::TextList GameModel::incorrectMosaicPieces() {
    gamemodel::TextList out;
    if (!gamePrefs) return out;
    const mosaic::Slot slot = mosaic::currentSlot(*gamePrefs);
    const std::string& brd = *slot.brd;
    const int32_t n = mosaic::boardSide(brd);
    // The board on show is the one drawn; a record that disagrees is read as it stands.
    const int32_t side = n;
    for (int32_t y = 1; y <= side; ++y) {
        for (int32_t x = 1; x <= side; ++x) {
            const std::string piece = brd.substr(mosaic::cellIndex(side, x, y), 2);
            if (piece != "00" && piece != mosaic::pieceName(x, y)) out.push_back(mosaic::pieceName(x, y));
        }
    }
    return out;
}

int32_t GameModel::costToCompleteMosaic() {
    if (!gamePrefs) return kWandMinimum;
    const mosaic::Slot slot = mosaic::currentSlot(*gamePrefs);
    const std::string& brd = *slot.brd;
    const int32_t n = mosaic::boardSide(brd);
    int32_t wrongOrEmpty = 0;
    for (int32_t y = 1; y <= n; ++y)
        for (int32_t x = 1; x <= n; ++x)
            if (brd.compare(mosaic::cellIndex(n, x, y), 2, mosaic::pieceName(x, y)) != 0) ++wrongOrEmpty;
    // Held pieces are already the player's; they cost half.
    const int32_t held = static_cast<int32_t>(slot.hld->size() / 2);
    return std::max(kWandMinimum, wrongOrEmpty * kWandPerPiece - held * (kWandPerPiece / 2));
}

std::string GameModel::monthName(int32_t month) {
    static const char* names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};
    return month >= 1 && month <= 12 ? names[month - 1] : "";
}
