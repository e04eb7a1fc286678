// The play bot on the landmark update cards and in the landmarks pane, by touch like a player.
#include "bot/LandmarkBot.h"

#include <cstdlib>

#include "bot/PlayBot.h"
#include "model/GameModel.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/InputSystem.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "ui/UIController.h"

namespace {

// Gives "" when the root, the child or its Text is missing, or when the child is hidden. Callers
// rely on this: atoi turns "" into 0 and trailingNumber turns it into -1, so a control that isn't
// showing reads as nothing to collect or buy.
std::string textOf(engine::GameObject* root, const char* path) {
    engine::GameObject* go = root ? root->findQuiet(path) : nullptr;
    auto* t = go && go->activeInHierarchy() ? go->getComponent<engine::Text>() : nullptr;
    return t ? t->text : "";
}

// The number at the end of a button label ("Unveil  400").
int32_t trailingNumber(const std::string& text) {
    // In "Unveil  400" the last space is at index 7, so atoi starts at the 4 and gives 400. A
    // label without a space gives -1, which no real cost can be.
    const size_t at = text.find_last_of(' ');
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 1);
}

}  // namespace

engine::GameObject* LandmarkBot::pane() const {
    UIController* ui = bot_.ui_;
    return ui ? ui->landmarksPane : nullptr;
}

bool LandmarkBot::onCard() {
    UIController* ui = bot_.ui_;
    if (!ui || GameModel::theUIState != UIController::UI_IN_LANDMARK_UPDATE) return false;
    // A changed serial marks a new showing of the card, so its lines are noted once while later
    // calls for the same card skip this block. cardSince_ restarts here too, and holding()
    // measures from it.
    if (cardNoted_ != ui->lucShowSerial) {
        cardNoted_ = ui->lucShowSerial;
        cardSince_ = bot_.now_;
        cardsSeen.push_back(textOf(ui->landmarkUpdateCard, "TitleLabel") + "|" +
                            textOf(ui->landmarkUpdateCard, "StatusLabel"));
        bot_.say("Landmark card: " + cardsSeen.back());
    }
    // Returning true without any input keeps the bot occupied with the card while it may not be
    // dismissed yet, or for good when holding.
    if (options.holdOnCard || !ui->allowLUCDismiss) return true;
    // The dark fade around the card takes a tap beside the card and presses back.
    const float w = static_cast<float>(engine::Screen::width()),
                h = static_cast<float>(engine::Screen::height());
    // On a screen 1000 high the two points lie at y 40 and y 960, mid-width. The raycast must hit
    // the fade button itself; if something else covers the first point, the second is tried.
    for (engine::Vec2 p : {engine::Vec2{w / 2, h * 0.04f}, engine::Vec2{w / 2, h * 0.96f}}) {
        const engine::RaycastHit hit = engine::InputSystem::raycast(bot_.engine_->activeScene(), p);
        if (hit.object && hit.object == ui->backgroundFadeButton) {
            bot_.queueTap(p);
            bot_.queueWait(30);
            return true;
        }
    }
    // No touch could reach the fade, so back is pressed by name and counted apart from the real
    // taps.
    ++bot_.unreachedPresses_;
    ui->hitButtonDebounced("back");
    bot_.queueWait(30);
    return true;
}

// holdOnCard is looked at first and decides alone when both options are set. cardSince_ is
// negative until a card has been noted, which keeps this false before then.
bool LandmarkBot::holding() const {
    const int32_t state = GameModel::theUIState;
    if (options.holdOnCard)
        return state == UIController::UI_IN_LANDMARK_UPDATE && cardSince_ >= 0 &&
               bot_.now_ - cardSince_ > 2.0;
    if (options.holdInPane)
        return state == UIController::UI_IN_LANDMARKS && stage_ != Stage::OpenPane &&
               bot_.now_ - stageSince_ > 1.0;
    return false;
}

bool LandmarkBot::tapOnCard(engine::GameObject* card, const char* path) {
    engine::GameObject* control = card ? card->findQuiet(path) : nullptr;
    if (!control || !control->activeInHierarchy()) return false;
    // Scrolled so the card's top meets the list's top, as a finger would bring it there.
    if (engine::GameObject* view = pane() ? pane()->findQuiet("Scroll View") : nullptr)
        if (auto* scroll = view->getComponent<engine::ScrollView>()) {
            // The card's top edge is its anchored y plus half its height, taking its pivot as
            // centred. With y -300 and height 200 the top is at -200, so the offset is 190 and 10
            // units stay free above the card.
            const auto& r = card->rect();
            scroll->setContentOffset({0, -(r.anchoredPosition.y + r.sizeDelta.y * 0.5f) - 10});
        }
    return bot_.tapIfShown(control);
}

bool LandmarkBot::tourStep() {
    UIController* ui = bot_.ui_;
    if (!ui || !tourPending()) return false;
    const int32_t state = GameModel::theUIState;
    // Stamping the time with the stage makes the settle wait below apply afresh after every change
    // of stage, which also gives the confirmation dialog time to appear.
    auto advance = [this](Stage next) {
        stage_ = next;
        stageSince_ = bot_.now_;
    };
    if (stage_ == Stage::OpenPane) {
        if (state == UIController::UI_IN_LANDMARKS) {
            advance(Stage::CollectOne);
            return true;
        }
        // The button is pressed from a settled main screen; otherwise false hands the turn back.
        // The stage stays OpenPane after the press and moves on once the state shows the pane.
        if (state != UIController::UI_IN_MAIN || GameModel::inUIStateChange) return false;
        if (!bot_.tapIfShown(ui->landmarksMainButton)) ui->hitButtonDebounced("landmarks");
        bot_.queueWait(30);
        return true;
    }
    // This is also the normal end: Leave presses back and keeps its stage, and the next call that
    // finds another screen ends the visit here. From other stages the early exit is logged first.
    if (state != UIController::UI_IN_LANDMARKS) {
        // Left the pane (or never reached it): the visit ends.
        if (stage_ != Stage::Leave) bot_.say("Landmarks pane closed before the visit ended");
        advance(Stage::Done);
        return false;
    }
    // The pane refreshes its collectors every half second; let it draw first.
    if (bot_.now_ - stageSince_ < 1.0) return true;
    // The stage stays at CollectOne, so the visit remains pending and the pane untouched while
    // holding() reports it.
    if (options.holdInPane) return true;
    engine::GameObject* list = pane() ? pane()->findQuiet("Scroll View/Viewport/Content") : nullptr;
    // Leave is the one stage that can do without the list. Sending the others there means the
    // loops below can use it unchecked.
    if (!list && stage_ != Stage::Leave) {
        advance(Stage::Leave);
        return true;
    }
    switch (stage_) {
        case Stage::CollectOne:
            for (const auto& card : list->children()) {
                // Missing or non-numeric text counts as 0 and is skipped. The loop ends at the
                // first card that takes the tap, and the visit moves on even if none did.
                if (std::atoi(textOf(card.get(), "CollectorProgress/CollectorPBText").c_str()) <= 0) continue;
                if (tapOnCard(card.get(), "CollectorProgress")) {
                    ++collectedOne;
                    bot_.say("Landmark " + card->name() + ": collected its coins");
                    break;
                }
            }
            advance(Stage::Upgrade);
            return true;
        case Stage::Upgrade:
            // Set before the loop as the default for when nothing is affordable; a successful tap
            // replaces it with Confirm.
            advance(Stage::CollectAll);
            for (const auto& card : list->children()) {
                const int32_t cost = trailingNumber(textOf(card.get(), "CompleteButton/Label"));
                // With 300 gold, "Unveil  400" is skipped, while a cost equal to the gold still
                // passes. A label without a number came back as -1.
                if (cost < 0 || cost > GameModel::myGold) continue;
                if (tapOnCard(card.get(), "CompleteButton")) {
                    bot_.say("Landmark " + card->name() + ": unveil or upgrade for " + std::to_string(cost));
                    advance(Stage::Confirm);
                    break;
                }
            }
            return true;
        case Stage::Confirm: {
            engine::GameObject* dialog =
                bot_.engine_ ? bot_.engine_->findQuiet("Canvas/LandmarkConfirmDialog") : nullptr;
            // The dialog gets one try. If it isn't showing or OK can't be tapped, the visit goes
            // on without counting an unveil or upgrade.
            if (dialog && dialog->activeInHierarchy() && bot_.tapIfShown(dialog->findQuiet("Frame/OKButton")))
                ++unveiledOrUpgraded;
            advance(Stage::CollectAll);
            return true;
        }
        case Stage::CollectAll: {
            engine::GameObject* all = pane() ? pane()->findQuiet("CollectAllRewards") : nullptr;
            if (bot_.tapIfShown(all)) {
                collectedAll = true;
                bot_.say("Landmarks: collected all");
            }
            advance(Stage::Leave);
            return true;
        }
        case Stage::Leave:
            // The stage doesn't change here, so back is pressed again on later calls until the
            // state leaves the pane.
            if (!bot_.tapIfShown(ui->backButton)) ui->hitButtonDebounced("back");
            bot_.queueWait(30);
            return true;
        default:
            return false;
    }
}
