// The play bot's visit of the mosaic screen: open, look, swap when a replay exists, leave.
#include "bot/MosaicVisit.h"

#include <cstdio>

#include "bot/PlayBot.h"
#include "model/GameModel.h"
#include "mosaic/MosaicController.h"
#include "platform/Animation.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/InputSystem.h"
#include "platform/Time.h"
#include "storage/Prefs.h"
#include "ui/UIController.h"

namespace {

// Frames the visit waits for a screen or a board before it gives up (30 s at 60 frames a second).
constexpr int32_t kPatience = 1800;
constexpr int32_t kMosaicState = UIController::UI_IN_MOSAIC;
// Frames the bot looks at a drawn board before it swaps, and waits for a swap to begin.
constexpr int32_t kLookFrames = 60;
constexpr int32_t kRetryFrames = 120;
// Frames the bot waits for the swap button before it takes the board as one without a swap.
constexpr int32_t kSwapPatience = 300;

MosaicController* mosaicOf(PlayBot& bot) {
    UIController* ui = bot.interface();
    return ui && ui->mosaicSolver ? ui->mosaicSolver->getComponent<MosaicController>() : nullptr;
}

// Pieces shown under a parent, fully popped in.
int32_t shownPieces(const engine::GameObject* parent, bool* allIn) {
    int32_t count = 0;
    if (!parent) return 0;
    for (const auto& child : parent->children()) {
        if (!child->activeSelf()) continue;
        ++count;
        const auto* sr = child->getComponent<engine::SpriteRenderer>();
        const auto* anim = child->getComponent<engine::Animation>();
        if (!sr || sr->color.a < 1 || (anim && anim->isPlaying())) *allIn = false;
    }
    return count;
}

}  // namespace

void MosaicVisit::next(Stage s) {
    stage_ = s;
    frames_ = 0;
}

void MosaicVisit::expectNewBoard(const MosaicController& mosaic) {
    drawnBefore_ = mosaic.boardsDrawn;
}

bool MosaicVisit::waitedTooLong(PlayBot& bot) {
    if (++frames_ < kPatience) return false;
    failure_ = "the mosaic visit found no way on from " + UIController::stateName(GameModel::theUIState);
    bot.say("Play bot: " + failure_);
    stage_ = Stage::Done;
    return true;
}

bool MosaicVisit::boardDrawn(const MosaicController& mosaic) const {
    if (!mosaic.boardShowing || mosaic.puzzleCleared || mosaic.boardsDrawn <= drawnBefore_) return false;
    bool allIn = true;
    shownPieces(mosaic.piecesRoot, &allIn);
    shownPieces(mosaic.holderPieces, &allIn);
    return allIn;
}

std::string MosaicVisit::describe(const MosaicController& mosaic) {
    bool allIn = true;
    const int32_t board = shownPieces(mosaic.piecesRoot, &allIn);
    const int32_t tray = shownPieces(mosaic.holderPieces, &allIn);
    std::string title;
    if (mosaic.mosaicLabel)
        if (const auto* t = mosaic.mosaicLabel->getComponent<engine::Text>()) title = t->text;
    char line[200];
    std::snprintf(line, sizeof line,
                  "Mosaic on screen: picture %d, %d x %d, %d on the board, %d in the tray, \"%s\"",
                  mosaic.mosaicIdx, mosaic.bSize, mosaic.bSize, board, tray, title.c_str());
    std::string out = line;
    // Where each piece's home cell shows, in pixels from the top-left corner as screenshots count.
    const engine::Camera* camera = engine::Camera::main();
    if (!camera || mosaic.bSize <= 0) return out;
    const float cell = MosaicController::kBoardWidth / static_cast<float>(mosaic.bSize);
    auto points = [&](const engine::GameObject* parent, const char* title, float side) {
        if (!parent) return;
        const float px = side * parent->worldScale().x * camera->pixelsPerUnit();
        std::snprintf(line, sizeof line, "\n%s cell %.1f px:", title, px);
        out += line;
        for (const auto& child : parent->children()) {
            if (!child->activeSelf()) continue;
            const engine::Vec3 at = camera->worldToScreen(child->worldPosition());
            std::snprintf(line, sizeof line, " %s@%.1f,%.1f", child->name().c_str(), at.x,
                          static_cast<float>(engine::Screen::height()) - at.y);
            out += line;
        }
    };
    points(mosaic.piecesRoot, "Board", cell);
    points(mosaic.holderPieces, "Tray",
           MosaicController::kTrayScale * MosaicController::kBoardWidth / MosaicController::kPieceWindow);
    return out;
}

void MosaicVisit::step(PlayBot& bot) {
    UIController* ui = bot.interface();
    MosaicController* mosaic = mosaicOf(bot);
    if (!ui || !mosaic) return;
    const int32_t state = GameModel::theUIState;
    const Prefs* p = GameModel::gamePrefs.get();
    switch (stage_) {
        case Stage::Open:
            // A press the interface did not take (a card or a tutorial step in the way) is tried again
            // a second later.
            if (state == kMosaicState) {
                next(Stage::Look);
                return;
            }
            if (waitedTooLong(bot)) return;
            if (state == UIController::UI_IN_MAIN && !GameModel::inUIStateChange && frames_ % 60 == 1 &&
                bot.tapIfShown(ui->mosaicMainButton)) {
                pressed_ = true;
                expectNewBoard(*mosaic);
            }
            return;
        case Stage::Look:
        case Stage::LookAgain:
        case Stage::LookLast: {
            if (state != kMosaicState || !boardDrawn(*mosaic)) {
                // A swap the game did not take (its tutorial step still coming up) is pressed again.
                if (stage_ != Stage::Look && mosaic->boardShowing && frames_ > kRetryFrames &&
                    mosaic->boardsDrawn == drawnBefore_) {
                    next(stage_ == Stage::LookAgain ? Stage::Swap : Stage::SwapBack);
                    return;
                }
                waitedTooLong(bot);
                return;
            }
            ++picturesSeen;
            bot.say(describe(*mosaic));
            {
                char when[64];
                std::snprintf(when, sizeof when, "Mosaic drawn at %.2f s",
                              engine::Time::realtimeSinceStartup());
                bot.say(when);
            }
            const bool replay = p && p->rpImg != 0;
            if (stage_ == Stage::Look && replay)
                next(Stage::Swap);
            else if (stage_ == Stage::LookAgain)
                next(Stage::SwapBack);
            else
                next(stay_ ? Stage::Stay : Stage::Leave);
            return;
        }
        case Stage::Swap:
        case Stage::SwapBack:
            // The swap button shows a moment after the board; a player looks a moment first.
            if (++frames_ > kLookFrames && bot.tapIfShown(ui->swapMosaicButton)) {
                swapped = true;
                expectNewBoard(*mosaic);
                next(stage_ == Stage::Swap ? Stage::LookAgain : Stage::LookLast);
            } else if (stage_ == Stage::Swap && frames_ > kSwapPatience) {
                // A finished board offers no swap.
                next(stay_ ? Stage::Stay : Stage::Leave);
            } else {
                waitedTooLong(bot);
            }
            return;
        case Stage::Leave:
            if (state == UIController::UI_IN_MAIN) {
                char line[120];
                std::snprintf(line, sizeof line, "Mosaic visit: %d boards seen, %s, back on the main screen",
                              picturesSeen,
                              swapped ? "swapped to the replay and back" : "no replay to swap to");
                bot.say(line);
                next(Stage::Done);
            } else if (!GameModel::inUIStateChange && bot.tapIfShown(ui->backButton)) {
                frames_ = 0;
            } else {
                waitedTooLong(bot);
            }
            return;
        case Stage::Stay:
        case Stage::Done:
            return;
    }
}
