// One crossword-scramble board: cells, words, the board text, queries, load repair and the generator steps.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/WordLibrary.h"
#include "platform/Random.h"

struct BoardBuildInput;
struct BoardBuildResult;

// A cell (1-based column and row on a board); the mosaic uses it too.
struct Coord {
    int32_t x = 0;
    int32_t y = 0;

    bool operator==(const Coord&) const = default;
};

// Word directions as boards store them.
constexpr int32_t DIR_ACROSS = 3;
constexpr int32_t DIR_DOWN = 5;

// Clue-state bits of a board word.
constexpr int32_t CLUE_SECOND_SHOWING = 1;
constexpr int32_t CLUE_SECOND_BOUGHT = 2;
constexpr int32_t CLUE_HIDDEN = 4;

struct PlayWord {
    std::string w;
    int32_t id = 0;
    int32_t sX = 0;  // column of the first letter
    int32_t sY = 0;  // row of the first letter
    int32_t d = 0;   // DIR_ACROSS or DIR_DOWN
    int32_t f = 0;   // 1 when found
    int32_t c = 0;   // clue-state bits
    int32_t wp = 0;  // word-pack file of the word

    PlayWord() = default;
    // The sixth argument is kept for callers that still pass it; it means nothing.
    PlayWord(int32_t id, std::string word, int32_t startX, int32_t startY, int32_t dir, int32_t unused,
             int32_t found, int32_t part);

    int32_t length() const { return static_cast<int32_t>(w.size()); }
    bool operator==(const PlayWord&) const = default;
};

// One candidate placement while a board is generated.
struct WordSolution {
    int32_t solX = 0;
    int32_t solY = 0;
    int32_t solD = 0;
    int32_t solM = 0;  // index into the generator's working list
};

// The eight persisted fields of a board, as its text carries them.
struct PlayboardBundle {
    int32_t sX = 0;
    int32_t sY = 0;
    std::vector<PlayWord> playWords;
    std::string charArr;
    std::string conArr;
    int32_t tWords = 0;
    float bFit = 0;
    int32_t extraC = 0;

    // The compact JSON text, keys in their fixed order.
    std::string write() const;
    // Reads a board text. Refuses (nullopt, reason in `error`) anything that is not a whole board:
    // a missing key, a wrong type, a size outside 4..11 or unequal sides, cell strings of the wrong
    // length, an unknown control character, or a word that does not lie inside the board.
    static std::optional<PlayboardBundle> read(std::string_view text, std::string* error = nullptr);

    // What tells one board from another whatever its play state: its size and its words with their
    // ids and places (not the letters' positions or the found flags). 16 hex digits.
    std::string key() const;
    // The key of a board text; empty when the text does not read.
    static std::string keyOf(std::string_view text);
};

class Playboard {
  public:
    static constexpr int32_t kMinSize = 4;
    static constexpr int32_t kMaxSize = 11;
    static constexpr int32_t kGrid = 12;
    static constexpr int32_t kCells = kMaxSize * kMaxSize;
    static constexpr uint8_t kNoCrossing = 99;
    static constexpr size_t kCandidateCap = 300;

    using IntGrid = std::array<std::array<int32_t, kGrid>, kGrid>;

    // The board's own generator is seeded with a number 0..65534 drawn from `seedSource`.
    Playboard();
    explicit Playboard(engine::Random& seedSource);

    // Persisted state.
    int32_t sX = 0;
    int32_t sY = 0;
    std::vector<PlayWord> playWords;
    std::string charArr;
    std::string conArr;
    int32_t tWords = 0;
    float bFit = 0;
    int32_t extraC = 0;

    // Generator working state; no text carries it.
    std::vector<WordSolution> solArr;
    IntGrid boArr{};
    IntGrid waArr{};
    IntGrid iArr{};
    std::array<uint8_t, kCells> cpBld{};
    std::array<uint8_t, kGrid> cpTest{};
    int32_t solX = 0;
    int32_t solY = 0;
    int32_t solD = 0;
    int32_t solW = 0;
    int32_t curDir = 0;
    int32_t round = 0;
    int32_t maxWords = 0;
    bool buildDaily = false;
    int32_t buildDiff = 1;
    // What the current job read from the player: new words start with their clue shown, and the skin
    // that lifts the candidate cap for its own word pack.
    bool buildClues = true;
    int32_t buildSkin = -1;
    // The working list: the candidate words of this job, shortest first. The words belong to the
    // job's snapshot and outlive the job's use of them.
    std::vector<const Word*> useWords;
    engine::Random rnd;

    // Per cell [x][y] (1-based): the letter shown is the right one for its word. Kept by the board view.
    std::array<std::array<bool, kGrid>, kGrid> cplaceArr{};

    // Board text.
    std::string bundlePlayboard() const;
    PlayboardBundle bundle() const;
    // Overwrites the persisted fields from a board text; a refused text leaves the board as it was.
    bool unBundlePlayboard(std::string_view text);
    void applyBundle(PlayboardBundle b);

    // Load repair.
    void repairPlayboard();
    bool repairWordLetter();

    // Queries; x, y 1-based, wordIdx into playWords. Cells off the board and bad word indexes answer
    // as if empty.
    int32_t boardIndexFromXY(int32_t x, int32_t y) const { return (y - 1) * sY + x - 1; }
    Coord xyFromBoardIndex(int32_t i) const;
    char charFromXY(int32_t x, int32_t y) const;
    bool letterPresentAtXY(int32_t x, int32_t y) const;
    char controlCharAtXY(int32_t x, int32_t y) const;
    bool crosspointFromXY(int32_t x, int32_t y) const;
    bool xyIsInWord(int32_t wordIdx, int32_t x, int32_t y) const;
    bool boardIndexIsInWord(int32_t wordIdx, int32_t i) const;
    int32_t wordCharIndexFromXY(int32_t wordIdx, int32_t x, int32_t y) const;
    Coord xyForWordCharIndex(int32_t wordIdx, int32_t n) const;
    int32_t wordEndX(int32_t wordIdx) const;
    int32_t wordEndY(int32_t wordIdx) const;
    std::string boardWordSpelling(int32_t wordIdx) const;
    bool wordIsCorrect(int32_t wordIdx) const;
    bool wordHasMovableTiles(int32_t wordIdx) const;
    void markWordFound(int32_t wordIdx);
    int32_t wordsRemaining() const;
    bool gameIsOver() const;
    int32_t availableTiles() const;
    // Movable tiles for a hint; `inGameState` is whether the game is in GS_IN_GAME.
    std::vector<Coord> getHintableTiles(bool inGameState) const;
    int32_t numRemainingWordsStaringOrEnding(int32_t x, int32_t y) const;
    void setPlayerPlaceArr(int32_t x, int32_t y, bool value);
    bool getPlayerPlaceArr(int32_t x, int32_t y) const;
    void updatePlayerPlaceArr(int32_t wordIdx, int32_t x, int32_t y);

    // Generator (BoardGenerator.cpp). A job reads only `input`, a snapshot taken on the main thread,
    // and writes only this board and the result it returns.
    BoardBuildResult buildNewPlayboard(bool daily, int32_t size, int32_t diff, int32_t maxTier,
                                       bool rebuildWL, const BoardBuildInput& input);
    bool buildBoard();
    void constructSolution(int32_t dir, int32_t minLen);
    void rebuildWAArray(int32_t dir, int32_t minLen);
    bool wordFits(int32_t word, int32_t x, int32_t y, int32_t d) const;
    void clearCharacterArrays();
    void scrambleBoard();

  private:
    bool inBoard(int32_t x, int32_t y) const { return x >= 1 && y >= 1 && x <= sX && y <= sY; }
    int32_t cellIndex(int32_t x, int32_t y) const;  // -1 off the board or beyond the strings
    const PlayWord* wordAt(int32_t wordIdx) const;
    void placeWord(const Word& word);
};
