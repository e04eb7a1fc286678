// Checks that a board is playable: its words fit, cross cleanly and can still be put right.
#pragma once

#include <string>
#include <vector>

#include "puzzle/Playboard.h"

class BoardValidator {
  public:
    // Every broken rule, in words; empty for a playable board.
    static std::vector<std::string> problems(const Playboard& board);
    static bool isPlayable(const Playboard& board) { return problems(board).empty(); }
};
