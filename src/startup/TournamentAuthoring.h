// The tournament authoring mode: builds each scheduled tournament's boards with the game's own generator
// and writes the schedule to "tdat.json" in the data folder, for copying into the shipped content.
#pragma once

#include <cstdint>
#include <string>

#include "content/Tournaments.h"
#include "platform/Random.h"

// How one tournament board is built: its size, the highest word tier and the difficulty (shortest
// word length - 2), by board number from 1 on a mosaic of msze x msze pieces.
struct TournamentBoardPlan {
    int32_t size = 6;
    int32_t maxTier = 1;
    int32_t diff = 1;
    bool operator==(const TournamentBoardPlan&) const = default;
};
TournamentBoardPlan tournamentBoardPlan(int32_t tbIdx, int32_t msze);

// A random jigsaw cut for a size x size mosaic: two upper-case hex digits per cell (bits 7-6 left,
// 5-4 top, 3-2 right, 1-0 bottom; 0 a flat border, 1 and 2 the complementary forms).
std::string tournamentJigsawCut(int32_t size, engine::Random& rnd);

// The program mode: reads a schedule ({"tourns": [...]}), skips (with a log line) every tournament
// whose dates do not read or whose mosaic size is not 1 to 10, loads the word packs, builds the rest
// through the game-flow controller's tool (GameSetupController::buildTournamentBoards) and writes
// "tdat.json". False when nothing could be written.
bool runTournamentAuthoring(const std::string& schedulePath);
