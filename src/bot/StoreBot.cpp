// The play bot's store visit, step by step through the store's own controls and the purchase sheet.
#include "bot/StoreBot.h"

#include "bot/PlayBot.h"
#include "commerce/StoreController.h"
#include "content/SkinsDB.h"
#include "model/GameModel.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/UiLayout.h"
#include "platform/Widgets.h"
#include "storage/Prefs.h"
#include "ui/UIController.h"

namespace {

// Frames the visit waits for a screen or an answer before it gives up (30 s at 60 frames a second).
constexpr int32_t kPatience = 1800;
// Everything in the store's scrolling list is looked up below this path.
const std::string kContent = "Canvas/StorePane/Scroll View/Viewport/Content/";

engine::GameObject* find(const std::string& path) {
    engine::Engine* eng = engine::Engine::current();
    return eng ? eng->findQuiet(path) : nullptr;
}

}  // namespace

StoreBot::StoreBot(std::string holdAt) : holdAt_(std::move(holdAt)) {}

bool StoreBot::knownHold(const std::string& hold) {
    // The names must match those step() passes to hold(); "" runs the visit to its end.
    return hold.empty() || hold == "pane" || hold == "sheet" || hold == "confirm";
}

engine::GameObject* StoreBot::content(const std::string& path) const {
    return find(kContent + path);
}

// Restarting the count gives each stage its full patience. BuyGold also reads a count of 0 as its
// beginning.
void StoreBot::next(Stage s) {
    stage_ = s;
    frames_ = 0;
}

bool StoreBot::patienceOver(PlayBot& bot, const char* waitingFor) {
    // Called on steps that made no progress. The 1800th such call in one stage records the failure
    // and ends the visit.
    if (++frames_ < kPatience) return false;
    failure_ = std::string("the store visit waited in vain for ") + waitingFor + " on " +
               UIController::stateName(GameModel::theUIState);
    bot.say("Play bot: " + failure_);
    stage_ = Stage::Done;
    return true;
}

bool StoreBot::hold(PlayBot& bot, const char* at) {
    // When the name matches, holding_ is set and step() returns early from then on. The visit
    // stays on this screen and finished() remains false.
    if (holdAt_ != at) return false;
    if (!holding_) bot.say(std::string("Store visit: holding on the ") + at);
    holding_ = true;
    return true;
}

// False can mean absent, hidden or only scrolled so far. Callers then count the step against their
// patience and try again on the next one.
bool StoreBot::tapInList(PlayBot& bot, engine::GameObject* control) {
    if (!control || !control->activeInHierarchy()) return false;
    // Scrolled so the control sits near the top of the list, as a finger would bring it there.
    engine::GameObject* view = find("Canvas/StorePane/Scroll View");
    engine::GameObject* viewport = find("Canvas/StorePane/Scroll View/Viewport");
    auto* scroll = view ? view->getComponent<engine::ScrollView>() : nullptr;
    // A control or viewport without a screen rectangle becomes an empty one; the height test below
    // then prevents scrolling by a viewport that is not there.
    const engine::Rect at = engine::UiLayout::screenRect(*control).value_or(engine::Rect{});
    const engine::Rect top =
        viewport ? engine::UiLayout::screenRect(*viewport).value_or(engine::Rect{}) : engine::Rect{};
    // Screen y grows upwards, so the first test finds a control past the lower edge and the second
    // one past the upper edge. Being partly cut off is enough to scroll.
    if (scroll && top.height > 0 && (at.y < top.y || at.y + at.height > top.y + top.height)) {
        // Screen pixels per layout unit, with the layout 768 units wide: a screen of 1536 gives 2.
        const float unit = static_cast<float>(engine::Screen::width()) / 768.0f;
        // How far the control's top edge lies below the viewport's, in pixels; negative when it is
        // above.
        const float below = (top.y + top.height) - (at.y + at.height);
        // Leaves the control 40 units under the viewport's top. With unit 2 and below 800, the
        // offset grows by (800 - 80) / 2 = 360. It never goes under 0, the start of the list.
        scroll->setContentOffset({0, std::max(0.0f, scroll->contentOffset().y + (below - 40 * unit) / unit)});
        bot.queueWait(2);
        return false;  // tapped on a later step, once the list has moved
    }
    if (!bot.tapIfShown(control)) return false;
    bot.queueWait(20);
    return true;
}

// The sheet is looked up outside the store pane, so its buttons need no scrolling. False when the
// sheet is not open.
bool StoreBot::tapSheet(PlayBot& bot, const char* button) {
    engine::GameObject* b = find(std::string("PurchaseSheet/Sheet/") + button);
    if (!b || !bot.tapIfShown(b)) return false;
    bot.queueWait(20);
    return true;
}

void StoreBot::step(PlayBot& bot) {
    UIController* ui = bot.interface();
    // After a hold nothing more is tapped or counted, so waiting for the screenshot cannot run out
    // of patience.
    if (!ui || stage_ == Stage::Done || holding_) return;
    const int32_t s = GameModel::theUIState;
    // False while the screen is still changing, so no stage taps in a store that is only coming in
    // or going out.
    const bool inStore = s == UIController::UI_IN_STORE && !GameModel::inUIStateChange;
    switch (stage_) {
        case Stage::OpenStore:
        case Stage::ReopenStore:
            if (inStore) {
                // Both openings work alike and differ only in what follows: the first visit waits
                // for the goods, the second goes on to pay for the background that was tried.
                next(stage_ == Stage::OpenStore ? Stage::WaitForGoods : Stage::TopUp);
                return;
            }
            if (s == UIController::UI_IN_MAIN && !GameModel::inUIStateChange &&
                bot.tapIfShown(ui->goldIndicator)) {
                tappedStore_ = true;
                bot.queueWait(30);
                return;
            }
            patienceOver(bot, "the store");
            return;
        case Stage::WaitForGoods:
            // Being open is not enough: the store must be able to sell and the first gold pack
            // must be showing before its price is reported.
            if (inStore && StoreController::canSell() && content("GoldRow1/Gold1") &&
                content("GoldRow1/Gold1")->activeInHierarchy()) {
                bot.say("Store visit: the store sells, gold pack 1 at " + GameModel::goldPrices[0]);
                if (hold(bot, "pane")) return;
                next(Stage::BuyGold);
                return;
            }
            patienceOver(bot, "the goods (network, prices and a profile)");
            return;
        case Stage::BuyGold:
            // The sheet is looked for first. The step that taps the pack leaves the stage
            // unchanged, and a later one finds the sheet here.
            if (find("PurchaseSheet/Sheet/Buy")) {
                if (hold(bot, "sheet")) return;
                if (tapSheet(bot, "Buy")) next(Stage::WaitForGold);
                return;
            }
            // Noted before any purchase starts, so that WaitForGold has something to compare with.
            if (frames_ == 0) goldBefore_ = GameModel::myGold;
            // No second tap while a purchase is running; such steps count as waiting for the
            // sheet.
            if (!GameModel::inPurchase && tapInList(bot, content("GoldRow1/Gold1"))) return;
            patienceOver(bot, "the purchase sheet");
            return;
        case Stage::WaitForGold:
            // Both are needed: the end of the purchase alone does not show that the gold has
            // arrived.
            if (!GameModel::inPurchase && GameModel::myGold > goldBefore_) {
                bot.say("Store visit: gold pack 1 bought, +" +
                        std::to_string(GameModel::myGold - goldBefore_) + " gold (" +
                        std::to_string(GameModel::myGold) + ")");
                next(Stage::CancelOne);
                return;
            }
            patienceOver(bot, "the verified gold");
            return;
        case Stage::CancelOne:
            if (find("PurchaseSheet/Sheet/Cancel")) {
                // Taken anew because the first purchase has raised the gold; the check after
                // cancelling compares with this amount.
                goldBefore_ = GameModel::myGold;
                if (tapSheet(bot, "Cancel")) next(Stage::WaitForCancel);
                return;
            }
            if (!GameModel::inPurchase && tapInList(bot, content("GoldRow1/Gold2"))) return;
            patienceOver(bot, "the purchase sheet");
            return;
        case Stage::WaitForCancel:
            // The sheet must be gone too, otherwise the next stage could start beneath it.
            if (!GameModel::inPurchase && !find("PurchaseSheet/Sheet")) {
                // Changed gold is only reported in this message; the visit goes on and records no
                // failure.
                bot.say(std::string("Store visit: a purchase cancelled on the sheet, gold ") +
                        (GameModel::myGold == goldBefore_ ? "unchanged" : "CHANGED"));
                next(Stage::TrySkin);
                return;
            }
            patienceOver(bot, "the cancellation");
            return;
        case Stage::TrySkin: {
            // The try has worked once the main screen shows with this background. skin_ is 0 until
            // a row is picked, so nothing can match before that.
            if (s == UIController::UI_IN_MAIN && skin_ != 0 && GameModel::trySkin == skin_) {
                bot.say("Store visit: trying background " + std::to_string(skin_));
                next(Stage::ReopenStore);
                return;
            }
            engine::GameObject* frame = content("SkinsFrame");
            if (inStore && frame)
                for (const auto& row : frame->children()) {
                    engine::GameObject* tryButton = row->findQuiet("TryButton");
                    if (row->activeSelf() && tryButton && tryButton->activeSelf()) {
                        // The row's name is its background's number, and BuySkin later finds the
                        // row by the same number. A name that is not a number would make stoi
                        // throw.
                        skin_ = std::stoi(row->name());
                        if (tapInList(bot, tryButton)) return;
                        // Only the first row with an active try button is used. If it was merely
                        // scrolled into view, the next step picks the same row and taps it.
                        break;
                    }
                }
            patienceOver(bot, "a background to try");
            return;
        }
        case Stage::TopUp: {
            const SkinsDB* db = GameModel::theSkinsDB.get();
            // Without the skins database the cost counts as 0, and the visit goes straight on to
            // BuySkin.
            const int32_t cost = db ? db->skinCost(skin_) : 0;
            // Tested before each top-up, so packs are bought until the gold suffices. With a cost
            // of 500 and 300 gold, a pack of 150 leaves 450 and a second one follows.
            if (GameModel::myGold >= cost) {
                next(Stage::BuySkin);
                return;
            }
            if (find("PurchaseSheet/Sheet/Buy")) {
                // Noted just before the tap, so each top-up is measured on its own.
                goldBefore_ = GameModel::myGold;
                if (tapSheet(bot, "Buy")) next(Stage::WaitForTopUp);
                return;
            }
            if (inStore && !GameModel::inPurchase && tapInList(bot, content("GoldRow2/Gold4"))) return;
            patienceOver(bot, "the purchase sheet");
            return;
        }
        case Stage::WaitForTopUp:
            if (!GameModel::inPurchase && GameModel::myGold > goldBefore_) {
                // Back to the cost test instead of on to buying, since one pack may not be enough.
                next(Stage::TopUp);
                return;
            }
            patienceOver(bot, "the verified gold");
            return;
        case Stage::BuySkin: {
            engine::GameObject* confirm = find("Canvas/StorePane/ConfirmDialog");
            // Looked for first, because the buy button's tap only opens the dialog and a later
            // step finds it here.
            if (confirm && confirm->activeSelf()) {
                next(Stage::Confirm);
                return;
            }
            engine::GameObject* row = content("SkinsFrame/" + std::to_string(skin_));
            if (inStore && row && tapInList(bot, row->findQuiet("BuyButton"))) return;
            patienceOver(bot, "the confirm dialog");
            return;
        }
        case Stage::Confirm:
            // A hold here stops before the yes button, so no gold is spent.
            if (hold(bot, "confirm")) return;
            if (bot.tapIfShown(find("Canvas/StorePane/ConfirmDialog/YesButton"))) {
                bot.queueWait(30);
                next(Stage::WaitForSkin);
            }
            return;
        case Stage::WaitForSkin: {
            const Prefs* p = GameModel::gamePrefs.get();
            // The purchase counts as done when the preferences carry the background and the game
            // is back on the main screen.
            if (p && p->cSkin == skin_ && s == UIController::UI_IN_MAIN) {
                bot.say("Store visit: background " + std::to_string(skin_) + " bought with gold, " +
                        std::to_string(GameModel::myGold) + " gold left");
                next(Stage::Done);
                return;
            }
            patienceOver(bot, "the bought background");
            return;
        }
        case Stage::Done:
            return;
    }
}
