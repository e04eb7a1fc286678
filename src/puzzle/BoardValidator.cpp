// The rules a playable board keeps, checked cell by cell and word by word.
#include "puzzle/BoardValidator.h"

#include <algorithm>
#include <cstdint>

// Checks in stages, each relying on the one before: board size and cell strings, word placement,
// cells, then words. A bad size, wrong string lengths or any placement fault ends the check early,
// because the later stages index cells through those values. Past that point the faults pile up,
// so one board can return several.
std::vector<std::string> BoardValidator::problems(const Playboard& b) {
    std::vector<std::string> out;
    if (b.sX != b.sY || b.sX < Playboard::kMinSize || b.sX > Playboard::kMaxSize) {
        out.push_back("board size " + std::to_string(b.sX) + "x" + std::to_string(b.sY) + " out of range");
        return out;
    }
    const size_t cells = static_cast<size_t>(b.sX * b.sY);
    if (b.charArr.size() != cells || b.conArr.size() != cells) {
        out.push_back("cell strings do not match the board size");
        return out;
    }

    // Which word runs through each cell in each direction (-1 none).
    std::vector<int> acrossAt(cells, -1), downAt(cells, -1);
    for (size_t k = 0; k < b.playWords.size(); ++k) {
        const PlayWord& w = b.playWords[k];
        const std::string name = "word " + std::to_string(k) + " " + w.w;
        if (w.d != DIR_ACROSS && w.d != DIR_DOWN) {
            out.push_back(name + " has no direction");
            continue;
        }
        const int idx = static_cast<int>(k);
        // Widened to 64 bits so that a huge start coordinate plus the length cannot overflow and
        // slip past the bounds test. Coordinates count from 1: a four-letter across word at sX 2
        // ends at 2 + 3 = 5 and needs a board at least 5 wide.
        const int64_t endX = int64_t{w.sX} + (w.d == DIR_ACROSS ? w.length() - 1 : 0);
        const int64_t endY = int64_t{w.sY} + (w.d == DIR_DOWN ? w.length() - 1 : 0);
        if (w.w.empty() || w.sX < 1 || w.sY < 1 || endX > b.sX || endY > b.sY) {
            out.push_back(name + " lies outside the board");
            continue;
        }
        auto& owner = (w.d == DIR_ACROSS) ? acrossAt : downAt;
        for (int n = 0; n < w.length(); ++n) {
            const Coord c = b.xyForWordCharIndex(idx, n);
            const size_t i = static_cast<size_t>(b.boardIndexFromXY(c.x, c.y));
            // The first word to claim a cell keeps it. Across and down have separate owner tables,
            // so a crossing is no overlap.
            if (owner[i] >= 0) {
                out.push_back(name + " overlaps word " + std::to_string(owner[i]) + " in the same direction");
                continue;
            }
            owner[i] = idx;
        }
    }
    if (!out.empty()) return out;

    // Needs a word that really runs through the cell; the early return above ensures that for the
    // owner tables.
    auto letterOf = [&](int wordIdx, size_t cell) {
        const Coord c = b.xyFromBoardIndex(static_cast<int32_t>(cell));
        const int n = b.wordCharIndexFromXY(wordIdx, c.x, c.y);
        return b.playWords[static_cast<size_t>(wordIdx)].w[static_cast<size_t>(n)];
    };
    for (size_t i = 0; i < cells; ++i) {
        const char shown = b.charArr[i];
        const char con = b.conArr[i];
        const std::string at = "cell " + std::to_string(i);
        const int a = acrossAt[i], d = downAt[i];
        if (a < 0 && d < 0) {
            if (shown != ' ' || con != ' ') out.push_back(at + " lies in no word but is not empty");
        } else if (a >= 0 && d >= 0) {
            const char want = letterOf(a, i);
            if (letterOf(d, i) != want) out.push_back(at + " is a crossing whose words disagree");
            if (con != 'X' && con != 'H') out.push_back(at + " is a crossing without a crossing mark");
            if (shown != want) out.push_back(at + " is a crossing that shows the wrong letter");
        } else {
            const int w = a >= 0 ? a : d;
            // A '0' tile may show any letter here, since the player has yet to move it; the word
            // pass below checks that the letters add up.
            if (con != '0' && con != 'I') out.push_back(at + " is a word cell without a tile mark");
            if (con == 'I' && shown != letterOf(w, i)) out.push_back(at + " is locked on the wrong letter");
        }
    }

    for (size_t k = 0; k < b.playWords.size(); ++k) {
        const PlayWord& w = b.playWords[k];
        const int idx = static_cast<int>(k);
        std::string want, have;
        bool foundLooksFixed = true;
        for (int n = 0; n < w.length(); ++n) {
            const Coord c = b.xyForWordCharIndex(idx, n);
            const size_t i = static_cast<size_t>(b.boardIndexFromXY(c.x, c.y));
            const bool crossing = acrossAt[i] >= 0 && downAt[i] >= 0;
            // Crossings are left out because the cell pass has checked their letters. PLAY crossed
            // at its L and shown as ALPY wants P, A, Y and has A, P, Y: equal once sorted, so it
            // can be solved by swapping.
            if (!crossing) {
                want.push_back(w.w[static_cast<size_t>(n)]);
                have.push_back(b.charArr[i]);
            }
            // A '0' tile or an 'H' crossing anywhere in the word means it is not settled, which
            // contradicts a found flag. The reverse, a settled word not yet marked found, is not
            // reported.
            if (b.conArr[i] != 'X' && b.conArr[i] != 'I') foundLooksFixed = false;
        }
        std::sort(want.begin(), want.end());
        std::sort(have.begin(), have.end());
        const std::string name = "word " + std::to_string(k) + " " + w.w;
        if (want != have) out.push_back(name + " does not hold its own letters");
        if (w.f != 0 && !foundLooksFixed) out.push_back(name + " is found but not fixed in place");
    }
    return out;
}
