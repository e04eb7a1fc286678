// The play bot's board reading: candidate words from the visible letters and the drags that spell one.
#include "bot/BoardSolver.h"

#include <algorithm>
#include <cctype>

namespace {

// The cast matters: std::toupper is undefined for negative values, which a plain char above 127
// can be.
char upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool movable(const Playboard& board, Coord c) {
    return board.controlCharAtXY(c.x, c.y) == '0';
}

}  // namespace

void BoardSolver::setLibrary(const WordLibrary* library) {
    // Unchanged means the same pointer and the same word count. Adding a pack to the same library
    // changes the count and so rebuilds; an edit that keeps the count does not.
    if (library == library_ && (!library || library->words.size() == indexedWords_)) return;
    library_ = library;
    // Cleared before the null check, so that without a library candidates() finds nothing rather
    // than words of the old one.
    byLength_.clear();
    indexedWords_ = library ? library->words.size() : 0;
    if (!library) return;
    for (const auto& [id, word] : library->words) {
        Entry e;
        e.text.reserve(word.word.size());
        for (char c : word.word) e.text.push_back(upper(c));
        for (const Clue& clue : word.clues) e.clueIds.push_back(clue.cid);
        byLength_[e.text.size()].push_back(std::move(e));
    }
}

char BoardSolver::visibleLetter(const Playboard& board, Coord cell) {
    const char cc = board.controlCharAtXY(cell.x, cell.y);
    if (cc == ' ' || cc == '\0') return ' ';
    // Returned before the board's letter is read, so what lies under a coin does not leak to the
    // solver.
    if (cc == 'H') return '?';
    return upper(board.charFromXY(cell.x, cell.y));
}

int32_t BoardSolver::wordLength(const Playboard& board, int32_t wordIdx) {
    if (wordIdx < 0 || static_cast<size_t>(wordIdx) >= board.playWords.size()) return 0;
    // The run of cells from the word's first letter, as the grid shows it.
    return board.playWords[static_cast<size_t>(wordIdx)].length();
}

std::vector<std::string> BoardSolver::candidates(const Playboard& board, int32_t wordIdx,
                                                 int32_t clueId) const {
    const int32_t n = wordLength(board, wordIdx);
    std::vector<std::string> first, rest;
    if (n <= 0) return first;
    std::string shown(static_cast<size_t>(n), ' ');
    std::vector<bool> moves(static_cast<size_t>(n), false);
    std::string loose;
    for (int32_t k = 0; k < n; ++k) {
        const Coord c = board.xyForWordCharIndex(wordIdx, k);
        shown[static_cast<size_t>(k)] = visibleLetter(board, c);
        moves[static_cast<size_t>(k)] = movable(board, c);
        if (moves[static_cast<size_t>(k)]) loose.push_back(shown[static_cast<size_t>(k)]);
    }
    // Sorted letters compare as a set with repeats. If C T A shows and the last two move, loose is
    // "AT": CAT gives "AT" and fits, COT gives "OT" and is dropped, BAT already fails on its fixed
    // first letter.
    std::sort(loose.begin(), loose.end());
    auto it = byLength_.find(static_cast<size_t>(n));
    if (it == byLength_.end()) return first;
    std::string letters;
    for (const Entry& e : it->second) {
        bool fits = true;
        letters.clear();
        // The entries here all have length n, so k stays inside shown and moves. A fixed '?'
        // accepts any letter.
        for (size_t k = 0; k < e.text.size() && fits; ++k) {
            if (moves[k])
                letters.push_back(e.text[k]);
            else if (shown[k] != '?' && shown[k] != e.text[k])
                fits = false;
        }
        if (!fits) continue;
        std::sort(letters.begin(), letters.end());
        if (letters != loose) continue;
        // A clueId of 0 stands for no clue, and then all words go to the second list.
        const bool clued =
            clueId != 0 && std::find(e.clueIds.begin(), e.clueIds.end(), clueId) != e.clueIds.end();
        auto& list = clued ? first : rest;
        // Library entries with different ids can share one text; the first keeps its place.
        if (std::find(list.begin(), list.end(), e.text) == list.end()) list.push_back(e.text);
    }
    for (auto& w : rest)
        if (std::find(first.begin(), first.end(), w) == first.end()) first.push_back(std::move(w));
    return first;
}

std::optional<std::vector<BotMove>> BoardSolver::movesFor(const Playboard& board, int32_t wordIdx,
                                                          const std::string& answer) {
    const int32_t n = wordLength(board, wordIdx);
    if (n <= 0 || static_cast<int32_t>(answer.size()) != n) return std::nullopt;
    std::vector<Coord> cells;
    std::string now;
    for (int32_t k = 0; k < n; ++k) {
        const Coord c = board.xyForWordCharIndex(wordIdx, k);
        cells.push_back(c);
        now.push_back(visibleLetter(board, c));
    }
    std::vector<BotMove> moves;
    // Works from left to right. A settled cell is not touched again, because letters are fetched
    // only from cells further right.
    for (int32_t k = 0; k < n; ++k) {
        const auto ks = static_cast<size_t>(k);
        const char want = upper(answer[ks]);
        // A letter under a coin is a crossing, which never moves: it is right already.
        if (now[ks] == want || now[ks] == '?') continue;
        if (!movable(board, cells[ks])) return std::nullopt;
        // The letter comes from a movable cell that still lacks its own; one that wants this cell's
        // letter in return settles two cells with one drag.
        int32_t from = -1;
        // Letters already at home are left alone, and a two-way trade wins over a plain fetch.
        // From BAAC to ACBA the first A comes from the third cell, which wants the B, and two
        // drags are enough; taking the second cell's A would need three.
        for (int32_t j = k + 1; j < n; ++j) {
            const auto js = static_cast<size_t>(j);
            if (!movable(board, cells[js]) || now[js] != want || now[js] == upper(answer[js])) continue;
            if (from < 0 || upper(answer[js]) == now[ks]) from = j;
        }
        if (from < 0) return std::nullopt;
        moves.push_back({cells[static_cast<size_t>(from)], cells[ks]});
        // Only this copy of the letters changes, not the board. Each later drag assumes the
        // earlier ones were made, so the list must be played in order.
        std::swap(now[ks], now[static_cast<size_t>(from)]);
    }
    return moves;
}
