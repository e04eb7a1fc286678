// The arithmetic of handing out mosaic pieces: how many a solved board earns, the edge-first draw and
// the flight of each new piece from the progress bar.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mosaic {

// Draws a whole number in [0, n); the game uses GameModel::rnd, tests script it.
using PickFn = std::function<int32_t(int32_t n)>;

// Pieces a presentation issues with `remaining` pieces not yet issued: one in a tournament and for the
// first picture of the main sequence, else up to 2 (3 when exactly 3 are left) while the second
// picture is played, else up to 3 (4 or 5 when exactly that many are left).
int32_t piecesToIssue(int32_t remaining, bool tournament, bool firstPicture, int32_t mMax);

// Index into `candidates` (piece names, column then row) of the next piece: an edge piece is taken on
// any draw, an inner one only on the `tries`-th. -1 when there is no candidate.
int32_t edgeFirstDraw(const std::vector<std::string>& candidates, int32_t side, int32_t tries,
                      const PickFn& pick);

// Where the i-th of m new pieces ends its flight, relative to the progress bar's height: x, the
// height reached halfway (up) and the final height (y).
struct Flight {
    float x = 0;
    float up = 0;
    float y = 0;
};
Flight flightFor(int32_t m, int32_t i);
// The size a new piece grows to while it flies, by the number flying.
float flightScale(int32_t m);

}  // namespace mosaic
