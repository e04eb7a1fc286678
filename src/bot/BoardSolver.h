// The play bot's reading of a board: which words could stand in each word's cells, and the drags that
// put one of them there.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "content/WordLibrary.h"
#include "puzzle/Playboard.h"

// One drag of a letter along its word: grab the tile on `from` and let go over `to`, so the two cells
// trade letters.
struct BotMove {
    Coord from;
    Coord to;
    bool operator==(const BotMove&) const = default;
};

// Works only from what a player sees: the letters on the tiles (not those hidden under coins), which
// tiles still move, where each word lies, the clue on show and the words a player knows (the library).
// It never reads a board word's own answer.
class BoardSolver {
  public:
    explicit BoardSolver(const WordLibrary* library = nullptr) { setLibrary(library); }
    // Rebuilds the index by length when the library changed (a word pack was added).
    void setLibrary(const WordLibrary* library);

    // Words that fit word `wordIdx` as shown: its length, the letters that can no longer move and the
    // letters of its movable tiles in any order. Words with the clue `clueId` come first; the rest
    // follow in library order.
    std::vector<std::string> candidates(const Playboard& board, int32_t wordIdx, int32_t clueId) const;

    // The drags that make word `wordIdx` read `answer`, one letter home per drag; empty when it reads so
    // already; nullopt when the movable letters cannot spell it.
    static std::optional<std::vector<BotMove>> movesFor(const Playboard& board, int32_t wordIdx,
                                                        const std::string& answer);

    // The letter a player sees on a cell: '?' under a coin, ' ' for no cell, else upper case.
    static char visibleLetter(const Playboard& board, Coord cell);
    static int32_t wordLength(const Playboard& board, int32_t wordIdx);

  private:
    const WordLibrary* library_ = nullptr;
    size_t indexedWords_ = 0;
    // Upper-case text and clue ids of the library's words by length.
    struct Entry {
        std::string text;
        std::vector<int32_t> clueIds;
    };
    std::map<size_t, std::vector<Entry>> byLength_;
};
