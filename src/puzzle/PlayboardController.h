// The crossword board view: cell layout, the tile pool, letter input and word checks, tile animations.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Animation.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Random.h"
#include "platform/Routine.h"
#include "puzzle/Playboard.h"

namespace engine {
class ComponentFields;
class GameObject;
}  // namespace engine

class CrosswordController;

// One instance lives in the crossword pane of the device's layout. Its object holds the child "Letters",
// under which the letter tiles stand; the play screen binds itself as `solveController`.
class PlayboardController : public engine::Behaviour<PlayboardController> {
  public:
    // Every letter cell of the largest board (11 x 11) gets a tile, and every word of it a counter.
    static constexpr int32_t kPoolSize = Playboard::kCells;
    static constexpr int32_t kWordSlots = Playboard::kCells;

    const char* typeName() const override { return "PlayboardController"; }
    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;
    void awake() override;
    void onEnable() override;
    void start() override;
    void update(float dt) override;

    // --- board view state ---
    float lastRC = 0;  // seconds towards the next left-behind word check
    engine::Vec3 playboardLL;
    engine::Vec3 playboardUR;
    float worldCellSize = 0;  // world units between neighbouring cells
    float cellSize = 0;       // interface units between neighbouring cells (the tutorial pointer reads it)
    float pbScale = 1;        // base scale of a tile
    bool touchDown = false;   // a touch began on a cell and is not yet handled
    bool touchUp = false;     // the active touch ended and the release is not yet handled
    engine::Vec3 curTouchPoint;
    int32_t actTouchID = -1;         // finger of the active touch; -1 none
    bool hlInDrag = false;           // a tile is held
    int32_t startX = 0, startY = 0;  // where the held letter now stands
    int32_t swapX = 0, swapY = 0;    // tile being swapped this frame; 0 none
    int32_t startW = -1;             // word in which the drag runs
    engine::GameObject* dragTile = nullptr;
    engine::GameObject* swapTile = nullptr;
    engine::Vec3 dragTileOPos;  // world x, y of the grabbed cell; z the tile's depth when grabbed
    engine::Vec3 swapTileOPos;
    int32_t endX = 0, endY = 0;  // last swapped cell of the drag; 0 none
    CrosswordController* solveController = nullptr;
    const engine::GameObject* tileTemplate = nullptr;
    std::vector<int32_t> wcTest = std::vector<int32_t>(kWordSlots, 0);  // left-behind counters by word
    std::string preWord, postWord;  // the active word at touch and at release (tournament moves)
    engine::Color blackColor{0, 0, 0, 1};
    engine::Color clearColor{0, 0, 0, 0};
    std::vector<engine::GameObject*> pooledTiles;
    std::array<engine::Keyframe, 2> tileKeys2{};
    std::array<engine::Keyframe, 3> tileKeys3{};
    std::array<engine::Keyframe, 4> tileKeys4{};
    std::array<engine::Keyframe, 9> tileKeys9{};
    engine::Random rnd;
    engine::Animation* shakeBoardAnimation = nullptr;

    // --- board view and layout ---
    // Applies the device's layout for the current board, leaves pick mode, drops any held tile and
    // returns every tile to the pool.
    void initPlayboardControllerVars();
    void drawPlayboard();
    // Fixed look (found) or movable look of one tile, by tile name ("char0307"); uncovering a coin pays it.
    void setTileFound(const std::string& tileName, bool found);
    // Cell position relative to the board root (`local`) or in world units (unzoomed); z 0.
    engine::Vec3 tilePositionFromXY(int32_t x, int32_t y, bool local) const;
    // The cell under a world point, or (0, 0).
    Coord worldCoordToXY(engine::Vec3 world) const;
    // World position of a cell with the pane's zoom applied; z 40.
    engine::Vec3 xyToWorldCoordinate(int32_t x, int32_t y) const;
    float getWorldCellSize() const { return worldCellSize; }
    // The first tile not in use, or nullptr when every tile is on the board.
    engine::GameObject* GetPooledTile();
    // Scale of every tile of a board of `size` cells a side.
    float tileScale() const;
    static std::string tileName(int32_t x, int32_t y);

    // --- letter input and word checks ---
    void updateTouchInput();
    void inputHandling();
    // Ends a drag under way as a release at the next input step.
    void stopCurrentInput();
    // The timed word check of word `wordIdx`; a right word is locked at once and reported after `delay`.
    engine::Routine checkWord(float delay, int32_t wordIdx);
    void checkWordExternal(float delay, int32_t wordIdx);
    void wordFoundOnPlayboard(int32_t wordIdx);
    // Opens board input after `delay` seconds, unless the store tutorial step is in progress.
    engine::Routine inputAllowedAfterDelay(float delay);
    // Letter exchange of a hint reveal: the right letter, standing on the swap cell, goes to the start
    // cell. Mode 0 slides both tiles (bulb, zap); any other mode is the glass move and board shake.
    void swapChars(int32_t mode, int32_t sX, int32_t sY, int32_t wX, int32_t wY);
    // The per-frame left-behind check of words that read right without a check of their own.
    void leftBehindCheck(float dt);

    // --- board animations ---
    void defineConstants();
    // "ShowTile": the pop-in of the tile of cell (x, y) when a board is drawn.
    void showTile(engine::GameObject* tile, int32_t x, int32_t y);
    // "TileReturn" slide over 0.15 s between two local positions, after `delay` seconds.
    void animateTile(float delay, engine::GameObject* tile, engine::Vec3 from, engine::Vec3 to);
    // "TileReturn" glass move: lift, grow, wiggle and drop into the new cell (0.75 s), after `delay`.
    void glassAnimateTile(float delay, engine::GameObject* tile, engine::Vec3 from, engine::Vec3 to);
    engine::Routine shakeBoard(float delay);
    // The found-word burst over the word's tiles; `lastWord` keeps the full frame rate for the finale.
    void boardWordBurst(int32_t wordIdx, bool lastWord);
    engine::Routine flashTileAfterDelay(float delay, std::string tileName);
    engine::Routine setTileFoundAfterDelay(float delay, std::string tileName, bool found);
    // "ReposTile": puts a tile back on its cell when an animation left it off by more than 0.01.
    engine::Routine validateTilePosition(float delay, engine::GameObject* tile);

    // The tile standing on cell (x, y), or nullptr.
    engine::GameObject* tileAt(int32_t x, int32_t y) const;
    engine::GameObject* letters() const { return letters_; }

  private:
    void bindScene();
    void fullFrameRate();
    void idleFrameRateAfter(float delay);
    engine::Routine delayed(float delay, std::function<void()> action);
    void playClip(engine::GameObject* tile, engine::AnimationClip clip);
    engine::Vec3 mouseWorld() const;
    bool screenToWorld(engine::Vec2 screen, engine::Vec3& out) const;
    void releaseHeldTile();
    void touchDownOnBoard(Playboard& pb);
    void dragHeldTile(Playboard& pb);

    engine::GameObject* solveObject_ = nullptr;
    engine::GameObject* letters_ = nullptr;
    engine::GameObject* shakeRoot_ = nullptr;
    std::string tileTemplateName_ = "LetterTile";
    bool pickReported_ = false;  // the glass pick already took the current touch-down
};
