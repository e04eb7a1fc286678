// The mosaic strings of the slot in use (main, replay or tournament) and the cell arithmetic on them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Prefs;

namespace mosaic {

// Views into the player record's strings of one slot.
struct Slot {
    int32_t* img = nullptr;
    std::string* brd = nullptr;
    std::string* pce = nullptr;
    std::string* lck = nullptr;
    std::string* hld = nullptr;
};

// The tournament slot while a tournament is played, else the replay slot while it is on show,
// else the main slot.
Slot currentSlot(Prefs& p);
Slot mainSlot(Prefs& p);

// The side of a board string (its length is 2 N x N), 0 when it is not a square board.
int32_t boardSide(const std::string& brd);
// A piece name: column then row, "1"-"9" then "A" for 10 onward.
std::string pieceName(int32_t col, int32_t row);
// Index of cell (col, row) in a board string.
size_t cellIndex(int32_t side, int32_t col, int32_t row);
// The piece names of the pieces never issued (neither on the board nor in the tray), row by row.
std::vector<std::string> unissuedPieces(const std::string& brd, const std::string& hld);
// Every cell holds its own piece.
bool boardComplete(const std::string& brd);
// A fresh, empty board and lock string of `side`, with a new outline string.
void freshMosaic(Slot& slot, int32_t side);
// Brings a damaged slot back to a consistent board of its own side (or `fallbackSide`).
void repair(Slot& slot, int32_t fallbackSide);

}  // namespace mosaic
