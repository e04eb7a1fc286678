// The mosaic strings of the slot in use (main, replay or tournament) and the cell arithmetic on them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Prefs;

namespace mosaic {

enum class SlotKind { Main, Replay, Tournament };

// Views into the player record's strings of one slot.
struct Slot {
    SlotKind kind = SlotKind::Main;
    int32_t* img = nullptr;
    std::string* brd = nullptr;
    std::string* pce = nullptr;
    std::string* lck = nullptr;
    std::string* hld = nullptr;
    // The stored side of the replay and tournament slots; the main slot's side is its board's length.
    int32_t* sze = nullptr;
};

// The smallest and largest side a mosaic has.
constexpr int32_t kMinSide = 2;
constexpr int32_t kMaxSide = 10;

// The tournament slot while a tournament is played, else the replay slot while it is on show,
// else the main slot.
Slot currentSlot(Prefs& p);
Slot mainSlot(Prefs& p);
Slot replaySlot(Prefs& p);

// The side of the main slot from its board string's length: the largest N from 2 to 10 that fits.
int32_t sideForLength(size_t length);
// The side the slot has: main from its board's length, the others their stored side kept to 2-10.
int32_t slotSide(const Slot& slot);
// The side of a board string (its length is 2 N x N), 0 when it is not a square board.
int32_t boardSide(const std::string& brd);
// A piece name: column then row, "1"-"9" then "A" for 10 onward.
std::string pieceName(int32_t col, int32_t row);
// Index of cell (col, row) in a board string.
size_t cellIndex(int32_t side, int32_t col, int32_t row);
// The piece names of a side x side picture never issued (neither on the board nor in the tray).
std::vector<std::string> unissuedPieces(int32_t side, const std::string& brd, const std::string& hld);
// Every cell of a side x side board holds its own piece.
bool boardComplete(const std::string& brd, int32_t side);
// A fresh, empty board and lock string of `side`, with a new outline string and an empty tray.
void freshMosaic(Slot& slot, int32_t side);
// Fits the board to 2 N x N characters (padding with empty cells or cutting), empties duplicate and
// foreign pieces and frees locks on empty cells. Returns the pieces left on the board.
std::vector<std::string> repairBoard(Slot& slot);
// The board repair, then the tray: stray empties, duplicates and pieces on the board leave it; an
// outline string of the wrong length is cut anew.
void repair(Slot& slot);

}  // namespace mosaic
