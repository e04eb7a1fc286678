// What a board-generator job reads and hands back, and the candidate word list it builds from the library.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/WordLibrary.h"
#include "puzzle/Playboard.h"

// Everything a generator job reads, taken on the main thread when the job starts. The job runs on the
// worker while the main thread goes on recording word use and merging word packs, so it must never
// reach the live model. The shared parts are immutable: the main thread replaces them, never edits them.
struct BoardBuildInput {
    // Read only when the job rebuilds the candidate list.
    std::shared_ptr<const WordLibrary> library;
    // The candidate list of the last rebuild, reused by jobs that do not rebuild.
    std::shared_ptr<const std::vector<Word>> useWordsMaster;
    // Word-use counts by word id in decimal, and the count at which a word is left out.
    std::map<std::string, int32_t> wordFreq;
    int32_t wfHigh = 1;
    // Player record: clue locale (-1 default), enabled word packs, recent word ids ("-12-40-"), clues shown.
    int32_t cLoc = -1;
    std::vector<int32_t> aWPs;
    std::string whst;
    bool sCl = true;
    // Local games played and the skin on the screens.
    int32_t gamesPlayed = 0;
    int32_t lastSkin = -1;
};

// What a job hands back to the main thread along with the board it filled.
struct BoardBuildResult {
    // The candidate list the job worked from; a new one when the job rebuilt it.
    std::shared_ptr<const std::vector<Word>> useWordsMaster;
    bool rebuilt = false;
    // Raised when a rebuild found too few words; the model keeps it for the rest of the run.
    int32_t wfHigh = 1;
};

struct WordListBuild {
    std::shared_ptr<const std::vector<Word>> words;  // shortest first
    int32_t wfHigh = 1;
    int32_t accepted = 0;
    int32_t longWords = 0;
    int32_t maxWords = 0;
    int32_t histRejects = 0;
    int32_t freqRejects = 0;
};

// Builds the candidate word list for boards of `size` and difficulty `diff` from the input's library.
WordListBuild rebuildWordList(const BoardBuildInput& input, int32_t size, int32_t diff, int32_t maxTier);

// For each letter position of a word, the position whose letter the scrambled word shows there.
// Crossings (bits of `crossingMask`) keep their own letter; every other position takes the first of up
// to 100 draws that names another free non-crossing position. `draw` answers a position 0..length-1.
std::vector<int32_t> scrambleSources(int32_t length, uint32_t crossingMask,
                                     const std::function<int32_t()>& draw);
