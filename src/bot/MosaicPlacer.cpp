// The play bot on the mosaic: a piece not at home, on the board or in the visible tray, is dragged to
// the cell its picture shows; with the tray's window short of the rest, the end slot scrolls it.
#include "bot/MosaicPlacer.h"

#include <string>

#include "bot/PlayBot.h"
#include "model/GameModel.h"
#include "mosaic/MosaicController.h"
#include "mosaic/MosaicSlot.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/InputSystem.h"
#include "storage/Prefs.h"
#include "ui/UIController.h"

namespace {

// A board point (board units, the board's own frame) on screen.
engine::Vec2 screenOf(const MosaicController& mosaic, float bx, float by) {
    const engine::Camera* cam = engine::Camera::main();
    if (!cam) return {};
    const float s = mosaic.boardScale;
    const engine::Vec3 sp =
        cam->worldToScreen({mosaic.boardOrigin.x + bx * s, mosaic.boardOrigin.y + by * s, 0});
    return {sp.x, sp.y};
}

engine::Vec2 cellPoint(const MosaicController& mosaic, int32_t x, int32_t y) {
    const engine::Vec3 c = mosaic.piecePosForXY(x, y, false);
    return screenOf(mosaic, c.x, c.y);
}

engine::Vec2 slotPoint(const MosaicController& mosaic, int32_t o) {
    return screenOf(mosaic, static_cast<float>(o - 1) - 2.5f, MosaicController::kTrayRowY);
}

}  // namespace

bool MosaicPlacer::step(PlayBot& bot, int32_t uiState) {
    if (uiState == UIController::UI_IN_MOSAICRATING) return rate(bot);
    if (uiState != UIController::UI_IN_MOSAIC) return false;
    UIController* ui = bot.interface();
    MosaicController* mosaic =
        ui && ui->mosaicSolver ? ui->mosaicSolver->getComponent<MosaicController>() : nullptr;
    if (!mosaic) return false;
    // New pieces flying in: wait for them.
    if (mosaic->presenting()) return true;
    if (!mosaic->boardShowing) return false;
    if (GameModel::mosaicCompleted) {
        if (!sawComplete_) {
            sawComplete_ = true;
            ++completed;
        }
        // The celebration and the rating pane come first.
        return GameModel::presentingMosaicRating;
    }
    sawComplete_ = false;
    // The board still being drawn: wait for its first check.
    if (mosaic->firstCheck) return true;
    if (!GameModel::mosInputAllowed) return false;
    return place(bot, *mosaic);
}

bool MosaicPlacer::place(PlayBot& bot, MosaicController& mosaic) {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return false;
    const mosaic::Slot slot = mosaic::currentSlot(*p);
    const int32_t n = mosaic.bSize;
    // A wrong piece on the board, unlocked, goes home.
    for (int32_t y = 1; y <= n; ++y)
        for (int32_t x = 1; x <= n; ++x) {
            const std::string name = GameModel::mosaicPieceNameForXY(x, y);
            if (name == "00" || name == mosaic::pieceName(x, y) || GameModel::mosaicPieceLockForXY(x, y))
                continue;
            const int32_t hx = GameModel::hexToNum(name[0]), hy = GameModel::hexToNum(name[1]);
            if (GameModel::mosaicPieceLockForXY(hx, hy)) continue;
            bot.say("Play bot: mosaic piece " + name + " from its cell to its home");
            bot.queueSwipe(cellPoint(mosaic, x, y), cellPoint(mosaic, hx, hy), 3);
            bot.queueWait(24);
            ++placed;
            return true;
        }
    // A tray piece in the window goes home.
    const int32_t held = static_cast<int32_t>(slot.hld->size() / 2);
    for (int32_t o = 1; o <= MosaicController::kTraySlots; ++o) {
        const int32_t k = mosaic.holderStartIdx + o - 1;
        if (k > held) break;
        const std::string name = slot.hld->substr(static_cast<size_t>(k - 1) * 2, 2);
        const int32_t hx = GameModel::hexToNum(name[0]), hy = GameModel::hexToNum(name[1]);
        if (GameModel::mosaicPieceLockForXY(hx, hy)) continue;
        bot.say("Play bot: mosaic piece " + name + " from the tray to its home");
        bot.queueSwipe(slotPoint(mosaic, o), cellPoint(mosaic, hx, hy), 3);
        bot.queueWait(24);
        ++placed;
        return true;
    }
    // The rest lie beyond the window: the end slot scrolls (lift and put back).
    if (held > 0 && mosaic.holderExpandBlanking <= 0) {
        const int32_t end = mosaic.holderStartIdx > 1 ? 1 : MosaicController::kTraySlots;
        const engine::Vec2 at = slotPoint(mosaic, end);
        bot.queueSwipe(at, at, 1);
        bot.queueWait(24);
        ++scrolls;
        return true;
    }
    return false;
}

bool MosaicPlacer::rate(PlayBot& bot) {
    UIController* ui = bot.interface();
    engine::GameObject* pane = ui ? ui->rateMosaicPane : nullptr;
    if (!pane || !pane->activeInHierarchy()) return true;
    engine::GameObject* star = pane->findQuiet("Star4");
    engine::GameObject* button = pane->findQuiet("Rate");
    auto* b = button ? button->getComponent<engine::Button>() : nullptr;
    if (b && b->interactable) {
        if (bot.tapIfShown(button)) ++ratings;
        return true;
    }
    bot.tapIfShown(star);
    return true;
}
