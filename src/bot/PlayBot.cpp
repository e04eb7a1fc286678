// The play bot: watches the screen the game shows, solves the board in play with drags, presses through
// the reward sequence and asks for the next level.
#include "bot/PlayBot.h"

#include <cctype>
#include <cstdio>

#include "bot/BotErrand.h"
#include "flow/GameSetupController.h"
#include "model/GameModel.h"
#include "platform/Animation.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/InputSystem.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "puzzle/CrosswordController.h"
#include "puzzle/ItemController.h"
#include "puzzle/PlayboardController.h"
#include "ui/UIController.h"

namespace {

// Frames the bot leaves the game after a release before it looks again: the word check waits 0.25 s.
constexpr int kSettleFrames = 30;
// Frames a finger stays on an item button when presses must be held: past the second's hold at 60
// frames a second.
constexpr int kHoldFrames = 70;

bool rewardState(int32_t s) {
    return s == UIController::UI_IN_WORDSCOUNT || s == UIController::UI_IN_PROGRESSUPDATE ||
           s == UIController::UI_IN_REWARDCHEST || s == UIController::UI_IN_LANDMARK_UPDATE;
}

}  // namespace

void TouchHand::press(engine::Vec2 screen) {
    engine::Input::injectTouch(1, screen, engine::TouchPhase::Began);
}

void TouchHand::move(engine::Vec2 screen) {
    engine::Input::injectTouch(1, screen, engine::TouchPhase::Moved);
}

void TouchHand::release(engine::Vec2 screen) {
    engine::Input::injectTouch(1, screen, engine::TouchPhase::Ended);
}

PlayBot::PlayBot(PlayBotOptions options, BotHand& hand)
    : options_(std::move(options)), hand_(hand), rnd_(options_.seed) {
    landmarks_.options = options_.landmarks;
}

void PlayBot::say(const std::string& line) const {
    if (options_.print) {
        options_.print(line);
        return;
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void PlayBot::fail(const std::string& why) {
    status_ = Status::Failed;
    failure_ = why;
    say("Play bot stopped: " + why);
}

engine::Vec2 PlayBot::cellScreenPoint(const PlayboardController& view, Coord cell) {
    const engine::Vec3 w = view.xyToWorldCoordinate(cell.x, cell.y);
    const engine::Camera* cam = engine::Camera::main();
    if (!cam) return {};
    const engine::Vec3 s = cam->worldToScreen({w.x, w.y, 0});
    return {s.x, s.y};
}

std::vector<std::pair<Coord, engine::Vec2>> PlayBot::cellScreenPoints(const PlayboardController& view) {
    std::vector<std::pair<Coord, engine::Vec2>> out;
    const Playboard* pb = GameModel::playboard.get();
    if (!pb || !engine::Camera::main()) return out;
    for (int32_t y = 1; y <= pb->sY; ++y)
        for (int32_t x = 1; x <= pb->sX; ++x)
            if (pb->letterPresentAtXY(x, y)) out.emplace_back(Coord{x, y}, cellScreenPoint(view, {x, y}));
    return out;
}

int32_t PlayBot::wordsFoundNow() const {
    const Playboard* pb = GameModel::playboard.get();
    if (!pb) return 0;
    int32_t n = 0;
    for (const PlayWord& w : pb->playWords) n += w.f != 0;
    return n;
}

std::string PlayBot::summary(double wallSeconds) const {
    char line[256];
    const double rate = wallSeconds > 0 ? now_ / wallSeconds : 0;
    std::snprintf(line, sizeof line,
                  "Played %zu level%s with %d swaps in %.1f simulated seconds (%.2f s wall, %.0f simulated "
                  "seconds per wall second); gold %d; %d button presses no touch reached.",
                  results_.size(), results_.size() == 1 ? "" : "s", totalSwaps_, now_, wallSeconds, rate,
                  GameModel::myGold, unreachedPresses_);
    return line;
}

void PlayBot::bind(engine::Engine& engine) {
    engine_ = &engine;
    const void* scene = &engine.activeScene();
    if (scene == boundScene_ && game_) return;
    boundScene_ = scene;
    game_ = nullptr;
    ui_ = nullptr;
    crossword_ = nullptr;
    view_ = nullptr;
    if (engine.activeScene().name() != "Setup_Main") return;
    engine::GameObject* setup = engine.findGlobal("GameSetup");
    game_ = setup ? setup->getComponent<GameSetupController>() : nullptr;
    if (!game_) return;
    ui_ = game_->theUIController;
    if (game_->crosswordSolverPane) {
        crossword_ = game_->crosswordSolverPane->getComponentInChildren<CrosswordController>(true);
        view_ = game_->crosswordSolverPane->getComponentInChildren<PlayboardController>(true);
    }
    if (crossword_ && crossword_->playboardController) view_ = crossword_->playboardController;
}

PlayBot::Status PlayBot::frame(engine::Engine& engine, float dt) {
    if (status_ != Status::Running) return status_;
    now_ += dt;
    bind(engine);
    if (game_ && gamesAtStart_ < 0) {
        gamesAtStart_ = gamesSeen_ = GameModel::localGamesPlayed();
    }
    if (game_) noteLevelEnd();
    if (status_ != Status::Running) return status_;
    if (!game_ && steps_.empty()) passStartupNotices();
    if (now_ - levelStart_ > options_.levelBudget) {
        fail("level " + std::to_string(std::max(gamesSeen_, 0) + 1) + " made no progress in " +
             std::to_string(static_cast<int>(options_.levelBudget)) + " simulated seconds (" + stuckState() +
             ")");
        return status_;
    }
    if (!steps_.empty()) {
        const Step s = steps_.front();
        steps_.pop_front();
        switch (s.kind) {
            case Step::Press:
                hand_.press(s.point);
                break;
            case Step::Move:
                hand_.move(s.point);
                break;
            case Step::FirstDrag:
                // A tutorial step may have taken the tile out of the hand: the next drag tries again.
                if (view_ && view_->hlInDrag && options_.whileFirstDrag) {
                    if (options_.firstDragReady && !options_.firstDragReady()) {
                        if (waitEnd_ < 0) waitEnd_ = now_ + options_.firstDragWaitMax;
                        if (now_ < waitEnd_) {
                            steps_.push_front(s);
                            break;
                        }
                    }
                    waitEnd_ = -1;
                    options_.whileFirstDrag();
                } else {
                    waitEnd_ = -1;
                    firstDragNoted_ = false;
                }
                break;
            case Step::Release:
                hand_.release(s.point);
                break;
            case Step::Wait:
                break;
            case Step::WaitSeconds:
                if (waitEnd_ < 0) waitEnd_ = now_ + s.seconds;
                if (now_ < waitEnd_)
                    steps_.push_front(s);
                else
                    waitEnd_ = -1;
                break;
            case Step::NoteItemPress:
                noteItemPress(s.item);
                break;
        }
        return status_;
    }
    decide();
    return status_;
}

void PlayBot::noteLevelEnd() {
    const int32_t games = GameModel::localGamesPlayed();
    if (games <= gamesSeen_) return;
    gamesSeen_ = games;
    LevelResult r;
    r.level = games;
    if (const Playboard* pb = GameModel::playboard.get()) {
        r.size = pb->sX;
        r.words = static_cast<int32_t>(pb->playWords.size());
    }
    r.swaps = levelSwaps_;
    r.seconds = now_ - levelStart_;
    results_.push_back(r);
    char line[160];
    std::snprintf(line, sizeof line, "Level %d: %dx%d, %d words, %d swaps, %.1f simulated seconds", r.level,
                  r.size, r.size, r.words, r.swaps, r.seconds);
    say(line);
    levelStart_ = now_;
    levelSwaps_ = 0;
    firstDragNoted_ = false;
    boardReady_ = false;
    // Items asked for on the finished board are not spent on the next one.
    pendingItems_.clear();
}

std::string PlayBot::stuckState() const {
    std::string s = "scene " + (engine_ ? engine_->activeScene().name() : std::string("none"));
    s += ", screen " + UIController::stateName(GameModel::theUIState);
    if (crossword_) s += ", play screen state " + std::to_string(crossword_->state);
    s += ", game state " + std::to_string(static_cast<int>(GameModel::gameState));
    s += GameModel::pbInputAllowed ? ", board input open" : ", board input closed";
    if (GameModel::runningOB) s += ", tutorial step " + std::to_string(GameModel::inOBState);
    if (!pendingItems_.empty()) s += ", waiting to touch item " + std::to_string(pendingItems_.front());
    return s;
}

void PlayBot::decide() {
    if (!game_) {
        if (progression_.active()) progression_.firstScene();
        return;
    }
    const int32_t ui = GameModel::theUIState;
    const int32_t done = static_cast<int32_t>(results_.size());
    if (ui == UIController::UI_IN_CROSSWORD && crossword_ &&
        crossword_->state == CrosswordController::kStatePlaying) {
        playBoard();
        return;
    }
    boardReady_ = false;
    if (landmarks_.onCard()) return;
    if (rewardState(ui)) {
        leaveRewards();
        return;
    }
    if (GameModel::inUIStateChange) return;
    // An errand takes its own screens and the main screen; any other screen is left as below.
    if (progression_.active() && progression_.decide(ui)) return;
    if (landmarks_.tourPending() && done >= options_.levels && landmarks_.tourStep()) return;
    // With an errand, no levels means the errand begins as soon as the main screen is up.
    const bool levelsDone = options_.levels > 0 ? done >= options_.levels : errand_ != nullptr;
    if (errand_ && levelsDone && (ui == UIController::UI_IN_MAIN || errand_->started())) {
        // The errand ends the run where it leaves the screen.
        if (!errand_->finished()) errand_->step(*this);
        if (errand_->failed())
            fail(errand_->failure());
        else if (errand_->finished() && !landmarks_.tourPending())
            status_ = Status::Done;
        return;
    }
    if (ui == UIController::UI_IN_MAIN) {
        if (options_.levels > 0 && done >= options_.levels) {
            if (landmarks_.tourPending()) return;
            status_ = Status::Done;
            return;
        }
        askForLevel();
        return;
    }
    // Any other screen after a level (the mosaic, a landmark card): on to the next level when the
    // interface offers it, else back.
    if (ui == UIController::UI_IN_CROSSWORD || !ui_ || now_ - lastPlayAsk_ < 1.0) return;
    if (tapIfShown(ui_->playNextLevelButton) || tapIfShown(ui_->backButton)) lastPlayAsk_ = now_;
}

void PlayBot::passStartupNotices() {
    if (!engine_ || engine_->activeScene().name() != "Startup" || now_ - lastPlayAsk_ < 1.0) return;
    engine::GameObject* pane = engine_->findGlobal("LostProfilePane");
    if (!pane || !pane->activeInHierarchy()) return;
    if (tapIfShown(pane->findQuiet("ContinueButton"))) lastPlayAsk_ = now_;
}

bool PlayBot::tapIfShown(engine::GameObject* button) {
    if (!button || !button->activeInHierarchy() || !engine_) return false;
    if (auto* anim = button->getComponent<engine::Animator>(); anim && !anim->getBool("Show")) return false;
    auto* b = button->getComponent<engine::Button>();
    if (!b || !b->interactable) return false;
    const auto point = engine::InputSystem::screenPointOf(*button);
    // A finger goes where it reaches the button with nothing over it.
    bool reached = false;
    if (point) {
        const engine::RaycastHit hit = engine::InputSystem::raycast(engine_->activeScene(), *point);
        for (engine::GameObject* o = hit.object; o && !reached; o = o->parent()) reached = o == button;
    }
    if (reached) {
        queueTap(*point);
    } else {
        // Shown but not where a touch finds it: pressed the way a click would press it.
        ++unreachedPresses_;
        say("Play bot: no touch reaches " + button->name() + "; pressed it directly");
        b->press();
    }
    queueWait(10);
    return true;
}

bool PlayBot::cellAllowed(Coord c) const {
    if (!GameModel::runningOB || GameModel::demoABP.x == 0) return true;
    const auto at = [&](engine::Vec2 p) {
        return static_cast<int32_t>(p.x) == c.x && static_cast<int32_t>(p.y) == c.y;
    };
    return at(GameModel::demoABP) || at(GameModel::demoAltABP);
}

void PlayBot::playBoard() {
    Playboard* pb = GameModel::playboard.get();
    if (!pb || !view_ || !engine::Camera::main()) return;
    if (GameModel::gameState != GameModel::GS_IN_GAME || !GameModel::pbInputAllowed || GameModel::haveTile ||
        view_->hlInDrag)
        return;
    boardReady_ = true;
    const bool errand = progression_.active();
    if (options_.levels <= 0 && !errand && !announcedBoard_) {
        announcedBoard_ = true;
        // Window pixels from the top-left corner, as a screenshot has them.
        std::string line = "Board on screen: " + std::to_string(pb->sX) + "x" + std::to_string(pb->sY);
        const float height = static_cast<float>(engine::Screen::height());
        for (const auto& [cell, p] : cellScreenPoints(*view_)) {
            char buf[64];
            std::snprintf(buf, sizeof buf, " %d,%d@%.1f,%.1f", cell.x, cell.y, p.x, height - p.y);
            line += buf;
        }
        say(line);
    }
    if (options_.levels <= 0 && !errand) {
        status_ = Status::Done;
        return;
    }
    if (!errand && static_cast<int32_t>(results_.size()) >= options_.levels) return;
    // An item asked for goes first, and no letter moves until it was touched: the item acts on the
    // board as it was asked for.
    if (pressPendingItem() || !pendingItems_.empty() || boardHeld_) return;

    std::string key = std::to_string(GameModel::localGamesPlayed()) + "/" + std::to_string(pb->sX);
    for (const PlayWord& w : pb->playWords)
        key += "/" + std::to_string(w.sX) + "." + std::to_string(w.sY) + "." + std::to_string(w.d);
    if (key != boardKey_) {
        boardKey_ = key;
        tried_.clear();
        clueOf_.clear();
        checked_.clear();
    }
    solver_.setLibrary(GameModel::theWordLibrary.get());

    bool anyOpen = false;
    std::string unknown;
    std::vector<int32_t> order;
    for (size_t i = 0; i < pb->playWords.size(); ++i)
        if (pb->playWords[i].f == 0) order.push_back(static_cast<int32_t>(i));
    for (const int32_t i : order) {
        anyOpen = true;
        // A cell of this word only it owns: touching it selects the word and shows its clue.
        Coord own{};
        Coord movableCell{};
        for (int32_t k = 0; k < BoardSolver::wordLength(*pb, i); ++k) {
            const Coord c = pb->xyForWordCharIndex(i, k);
            if (!pb->crosspointFromXY(c.x, c.y) && cellAllowed(c) && own.x == 0) own = c;
            if (pb->controlCharAtXY(c.x, c.y) == '0' && cellAllowed(c) && movableCell.x == 0) movableCell = c;
        }
        std::vector<std::string> options = solver_.candidates(*pb, i, clueOf_.count(i) ? clueOf_[i] : 0);
        std::erase_if(options, [&](const std::string& w) { return tried_[i].count(w) > 0; });
        if (options.empty()) {
            if (unknown.empty()) {
                // The word as the player sees it: fixed letters in upper case, movable ones in lower.
                for (int32_t k = 0; k < BoardSolver::wordLength(*pb, i); ++k) {
                    const Coord c = pb->xyForWordCharIndex(i, k);
                    const char l = BoardSolver::visibleLetter(*pb, c);
                    unknown.push_back(pb->controlCharAtXY(c.x, c.y) == '0'
                                          ? static_cast<char>(std::tolower(static_cast<unsigned char>(l)))
                                          : l);
                }
            }
            continue;
        }
        if (options.size() > 1 && !clueOf_.count(i) && own.x != 0) {
            // Several words fit the letters: the clue tells which one is meant.
            clueOf_[i] = -1;
            queueTap(cellScreenPoint(*view_, own));
            queueWait(3);
            return;
        }
        if (clueOf_.count(i) && clueOf_[i] == -1 && crossword_ && GameModel::activeWord == i) {
            clueOf_[i] = crossword_->curClueID;
            return;
        }
        const std::string& answer = options.front();
        const auto moves = BoardSolver::movesFor(*pb, i, answer);
        if (!moves) {
            tried_[i].insert(answer);
            return;
        }
        if (moves->empty()) {
            if (checked_[i] == answer) {
                tried_[i].insert(answer);
                return;
            }
            // The word reads like an answer but nobody checked it: a tap on it checks it.
            checked_[i] = answer;
            if (movableCell.x == 0 && own.x == 0) continue;
            queueTap(cellScreenPoint(*view_, movableCell.x ? movableCell : own));
            queueWait(kSettleFrames);
            return;
        }
        const BotMove* move = nullptr;
        for (const BotMove& m : *moves)
            if (cellAllowed(m.from)) {
                move = &m;
                break;
            }
        if (!move) continue;
        if (moves->size() == 1) checked_[i] = answer;
        queueDrag(move->from, move->to);
        queueWait(moves->size() == 1 ? kSettleFrames : 2);
        return;
    }
    if (anyOpen && GameModel::runningOB && GameModel::demoABP.x != 0) {
        // The tutorial lets only its own cell act: touch it and let the step move on.
        const Coord c{static_cast<int32_t>(GameModel::demoABP.x), static_cast<int32_t>(GameModel::demoABP.y)};
        queueTap(cellScreenPoint(*view_, c));
        queueWait(kSettleFrames);
        return;
    }
    if (anyOpen) fail("no word the bot knows fits the letters of \"" + unknown + "\" (" + stuckState() + ")");
}

void PlayBot::leaveRewards() {
    if (!ui_ || !ui_->enableDismiss) return;
    // A tap anywhere dismisses the card on show.
    queueTap(
        {static_cast<float>(engine::Screen::width()) / 2, static_cast<float>(engine::Screen::height()) / 2});
    queueWait(20);
}

void PlayBot::askForLevel() {
    if (GameModel::goingToPlay || GameModel::startingGame || GameModel::runningOB ||
        now_ - lastPlayAsk_ < 1.0)
        return;
    lastPlayAsk_ = now_;
    if (ui_ && tapIfShown(ui_->playGameButton)) return;
    // No play button on screen to touch (a new player's first game starts by itself): the play
    // request the button would make.
    if (ui_ && ui_->pgVisible) return;
    if (!saidNoPlayButton_) {
        saidNoPlayButton_ = true;
        say("Play bot: no play button on the main screen; asking the game flow to play");
    }
    game_->playGame(0);
}

bool PlayBot::useItem(int32_t itemNum) {
    if (!crossword_ || !crossword_->itemButton(itemNum)) return false;
    pendingItems_.push_back(itemNum);
    return true;
}

int32_t PlayBot::itemPresses(int32_t itemNum) const {
    const auto it = itemPresses_.find(itemNum);
    return it == itemPresses_.end() ? 0 : it->second;
}

bool PlayBot::pressPendingItem() {
    if (pendingItems_.empty() || !crossword_) return false;
    const int32_t n = pendingItems_.front();
    ItemController* item = crossword_->itemButton(n);
    engine::GameObject* go = item ? item->gameObject() : nullptr;
    if (!go || !go->activeInHierarchy()) return false;
    // A button takes a press only when offered, grown to its full size, past its re-arm time, with no
    // target being picked for the glass and the board open to touches (checked by the caller).
    if (item->state != ItemController::kOffered && item->state != ItemController::kOfferedFree) return false;
    if (item->stateSet != item->state || item->blanking || item->pressedState != 0) return false;
    if (n >= 0 && n < static_cast<int32_t>(GameModel::itemShowing.size()) &&
        !GameModel::itemShowing[static_cast<size_t>(n)])
        return false;
    if (auto* anim = go->getComponent<engine::Animation>(); anim && anim->isPlaying("ItemScale"))
        return false;
    if (go->transform().localScale.x < item->scale * 0.99f || GameModel::pbInputType != 0) return false;
    const auto point = engine::InputSystem::screenPointOf(*go);
    if (!point) return false;
    steps_.push_back({Step::Press, *point});
    // With hold-for-hints on, a press counts only after a second's hold (the definition button
    // excepted); a quick tap would count towards the hold-for-hints notice instead.
    if (GameModel::gamePrefs && GameModel::gamePrefs->hFH && n != ItemController::kDefinition)
        queueWait(kHoldFrames);
    steps_.push_back({Step::NoteItemPress, *point, n});
    steps_.push_back({Step::Release, *point});
    // Long enough for the item's whole effect (the Zap's three strikes and the word checks after
    // them) before the next letter moves.
    queueWait(60);
    return true;
}

void PlayBot::noteItemPress(int32_t itemNum) {
    ItemController* item = crossword_ ? crossword_->itemButton(itemNum) : nullptr;
    if (pendingItems_.empty() || pendingItems_.front() != itemNum) return;
    if (item && item->pressedState != 0) {
        pendingItems_.pop_front();
        itemMisses_[itemNum] = 0;
        ++itemPresses_[itemNum];
        say("Play bot: touched item " + std::to_string(itemNum));
        return;
    }
    // The press went unnoticed; the request stays and the button is touched again when it takes one.
    if (++itemMisses_[itemNum] >= 5) fail("item " + std::to_string(itemNum) + " took none of five presses");
}

void PlayBot::queueDrag(Coord from, Coord to) {
    const engine::Vec2 a = cellScreenPoint(*view_, from);
    const engine::Vec2 b = cellScreenPoint(*view_, to);
    steps_.push_back({Step::Press, a});
    if (options_.whileFirstDrag && !firstDragNoted_) {
        firstDragNoted_ = true;
        // Held in game time, as the tutorial's pointers are timed: a slow window has fewer frames.
        Step hold{Step::WaitSeconds, a};
        hold.seconds = options_.firstDragHold;
        steps_.push_back(hold);
        steps_.push_back({Step::FirstDrag, a});
    }
    steps_.push_back({Step::Move, b});
    steps_.push_back({Step::Release, b});
    ++levelSwaps_;
    ++totalSwaps_;
}

void PlayBot::queueTap(engine::Vec2 point) {
    steps_.push_back({Step::Press, point});
    steps_.push_back({Step::Release, point});
}

void PlayBot::queueTapAt(engine::Vec2 point, int holdFrames) {
    steps_.push_back({Step::Press, point});
    queueWait(holdFrames);
    steps_.push_back({Step::Release, point});
}

void PlayBot::queueSwipe(engine::Vec2 from, engine::Vec2 to, int moves) {
    steps_.push_back({Step::Press, from});
    for (int i = 1; i <= moves; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(moves);
        steps_.push_back({Step::Move, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}});
    }
    steps_.push_back({Step::Release, to});
}

void PlayBot::queueWait(int frames) {
    for (int i = 0; i < frames; ++i) steps_.push_back({Step::Wait, {}});
}
