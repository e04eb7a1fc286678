// The play bot: plays levels of the game through its own input, the way a player's hand would.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bot/BoardSolver.h"
#include "bot/LandmarkBot.h"
#include "bot/ProgressionBot.h"
#include "platform/Math.h"
#include "platform/Random.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine
class CrosswordController;
class GameSetupController;
class PlayboardController;
class UIController;
class BotErrand;

// Where the bot's touches go: one finger headless, the mouse in a window. Points are screen pixels from
// the lower-left corner.
class BotHand {
  public:
    virtual ~BotHand() = default;
    virtual void press(engine::Vec2 screen) = 0;
    virtual void move(engine::Vec2 screen) = 0;
    virtual void release(engine::Vec2 screen) = 0;
};

// A finger through the engine's touch input (headless runs and tests).
class TouchHand : public BotHand {
  public:
    void press(engine::Vec2 screen) override;
    void move(engine::Vec2 screen) override;
    void release(engine::Vec2 screen) override;
};

struct PlayBotOptions {
    // Levels to finish; 0 only waits until a board is on screen.
    int32_t levels = 1;
    uint64_t seed = 1;
    // Simulated seconds a level may take, start-up included for the first one, before the bot gives up.
    double levelBudget = 300;
    // An errand instead of levels: "daily" (solve the daily puzzle, watch the calendar, leave it) or
    // "wheel" (spin the reward wheel and collect its prize).
    std::string visit;
    // The landmark card and pane work.
    LandmarkBotOptions landmarks;
    // Where progress lines go (stdout when empty).
    std::function<void(const std::string&)> print;
    // Called once a level, while the finger holds the first letter it drags, after a pause there of
    // two thirds of a second (a word has been touched, so its clue shows).
    std::function<void()> whileFirstDrag;
    // Seconds the first letter is held before `whileFirstDrag` is called.
    double firstDragHold = 40.0 / 60.0;
    // When set, the letter is held on past that pause (at most `firstDragWaitMax` seconds more) until
    // this answers true, so a picture can wait for something on screen rather than guess its timing.
    std::function<bool()> firstDragReady;
    double firstDragWaitMax = 5.0;
};

struct LevelResult {
    int32_t level = 0;  // games played once it was solved
    int32_t size = 0;
    int32_t words = 0;
    int32_t swaps = 0;
    double seconds = 0;  // simulated seconds from the end of the level before
};

class PlayBot {
  public:
    enum class Status { Running, Done, Failed };

    PlayBot(PlayBotOptions options, BotHand& hand);

    // Once a frame, before the engine steps it; `dt` is the frame's simulated length.
    Status frame(engine::Engine& engine, float dt);

    Status status() const { return status_; }
    const std::string& failure() const { return failure_; }
    const std::vector<LevelResult>& results() const { return results_; }
    double simulatedSeconds() const { return now_; }
    int32_t totalSwaps() const { return totalSwaps_; }
    // Buttons the bot pressed directly because no touch reached them where they showed.
    int32_t unreachedPresses() const { return unreachedPresses_; }
    // Asks the bot to touch the play screen's hint-item button `itemNum` (0 Bulb, 1 Zap, ...): it does so
    // before its next move, once the board is open to touches and the button takes a press, and touches
    // it again when a press went unnoticed. False when the play screen has no such button.
    bool useItem(int32_t itemNum);
    // Presses of `itemNum`'s button the button took.
    int32_t itemPresses(int32_t itemNum) const;
    // Item touches asked for and not yet taken.
    bool itemPending() const { return !pendingItems_.empty(); }
    // While held the bot moves no letter; it still touches item buttons and goes through the screens.
    void holdBoard(bool hold) { boardHeld_ = hold; }
    // Nothing queued for the hand: the last touch and the wait after it are over.
    bool handIdle() const { return steps_.empty(); }
    // The play screen of the main scene the bot plays on; null before it is up.
    CrosswordController* playScreen() const { return crossword_; }
    // The board view of the play screen; null before it is up.
    const PlayboardController* boardView() const { return view_; }
    // A board is in play and open to touches.
    bool boardReady() const { return boardReady_; }
    // The words found on the board in play, as the board records them.
    int32_t wordsFoundNow() const;
    // The bot's work on landmark cards and in the landmarks pane.
    LandmarkBot& landmarks() { return landmarks_; }
    // The summary line of the run so far.
    std::string summary(double wallSeconds) const;

    // Work the bot does around the screens once its levels are played (the errand stays the caller's).
    void setErrand(BotErrand* errand) { errand_ = errand; }
    // Taps a button when it is on screen, can be pressed and nothing covers it; false when it is not.
    bool tapIfShown(engine::GameObject* button);
    void queueWait(int frames);
    // A finger down at `point`, held `holdFrames` frames, and up again.
    void queueTapAt(engine::Vec2 point, int holdFrames = 0);
    // A finger dragged from `from` to `to` in `moves` even steps (a scroll).
    void queueSwipe(engine::Vec2 from, engine::Vec2 to, int moves);
    void say(const std::string& line) const;
    // The interface of the main scene the bot plays on; null before it is up.
    UIController* interface() const { return ui_; }
    engine::Engine* engine() const { return engine_; }

    // The screen point (pixels from the lower-left) of every letter cell of the board in play, as the
    // board view maps cells; empty when no board is on screen.
    static std::vector<std::pair<Coord, engine::Vec2>> cellScreenPoints(const PlayboardController& view);
    static engine::Vec2 cellScreenPoint(const PlayboardController& view, Coord cell);

    // The errand on the calendar or the wheel, when one was asked for.
    const ProgressionBot& errand() const { return progression_; }

  private:
    friend class ProgressionBot;
    friend class LandmarkBot;
    struct Step {
        // NoteItemPress looks whether the item button `item` took the press just made.
        // FirstDrag calls `whileFirstDrag`. WaitSeconds holds the queue for `seconds` of game time.
        enum Kind { Press, Move, Release, Wait, NoteItemPress, FirstDrag, WaitSeconds } kind = Wait;
        engine::Vec2 point;
        int32_t item = -1;
        double seconds = 0;
    };
    // When the WaitSeconds step at the front lets the queue go on; below zero while none runs.
    double waitEnd_ = -1;
    void bind(engine::Engine& engine);
    void fail(const std::string& why);
    void decide();
    void playBoard();
    void leaveRewards();
    void askForLevel();
    void queueDrag(Coord from, Coord to);
    void queueTap(engine::Vec2 point);
    void noteLevelEnd();
    // On the first scene: past the lost-profile notice, which a returning player with no login meets.
    void passStartupNotices();
    std::string stuckState() const;
    bool cellAllowed(Coord c) const;
    // Touches the first asked-for item button when it takes a press now; true when a touch was queued.
    bool pressPendingItem();
    void noteItemPress(int32_t itemNum);

    PlayBotOptions options_;
    BotHand& hand_;
    engine::Random rnd_;
    BoardSolver solver_;
    Status status_ = Status::Running;
    std::string failure_;
    std::deque<Step> steps_;

    engine::Engine* engine_ = nullptr;
    const void* boundScene_ = nullptr;
    GameSetupController* game_ = nullptr;
    UIController* ui_ = nullptr;
    CrosswordController* crossword_ = nullptr;
    PlayboardController* view_ = nullptr;

    double now_ = 0;
    double levelStart_ = 0;
    double lastPlayAsk_ = -10;
    int32_t gamesAtStart_ = -1;
    int32_t gamesSeen_ = -1;
    int32_t levelSwaps_ = 0;
    int32_t totalSwaps_ = 0;
    bool boardReady_ = false;
    bool announcedBoard_ = false;
    bool firstDragNoted_ = false;
    bool saidNoPlayButton_ = false;
    int32_t unreachedPresses_ = 0;
    std::vector<LevelResult> results_;
    bool boardHeld_ = false;
    BotErrand* errand_ = nullptr;
    std::deque<int32_t> pendingItems_;
    std::map<int32_t, int32_t> itemPresses_;
    std::map<int32_t, int32_t> itemMisses_;  // presses of the item at the head of the queue not taken

    // Per word of the board in play: answers that failed, the clue seen, the answer last checked.
    std::string boardKey_;
    std::map<int32_t, std::set<std::string>> tried_;
    std::map<int32_t, int32_t> clueOf_;
    std::map<int32_t, std::string> checked_;
    ProgressionBot progression_{*this, ProgressionBot::parse(options_.visit)};
    LandmarkBot landmarks_{*this};
};
