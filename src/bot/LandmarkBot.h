// The play bot's landmark work: it reads and dismisses the landmark update cards, and on request opens
// the landmarks pane with the landmarks button, collects one landmark's coins, unveils or upgrades
// through a card's button and the confirmation when its gold allows, collects all, and goes back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}
class PlayBot;

struct LandmarkBotOptions {
    // Visit the landmarks pane once the levels are played.
    bool tour = false;
    // Stop and stay on the first landmark update card, or in the pane once it is drawn (for pictures).
    bool holdOnCard = false;
    bool holdInPane = false;
};

class LandmarkBot {
  public:
    explicit LandmarkBot(PlayBot& bot) : bot_(bot) {}

    LandmarkBotOptions options;

    // On the landmark update card: waits until it may be dismissed, notes its lines, presses back.
    // True while it is working on the card.
    bool onCard();
    // The pane visit, once asked for and not yet done; true while it runs (the bot is not done).
    bool tourPending() const { return options.tour && stage_ != Stage::Done; }
    // One step of the visit from the main screen or the pane; true when it acted or waits.
    bool tourStep();

    // Holding on the card or in the pane as asked, with the screen settled (the card's reveal done,
    // the pane's collectors drawn).
    bool holding() const;

    // The cards seen, as their title and status lines ("Landmark Stage Built!|4 Levels to Completion").
    std::vector<std::string> cardsSeen;
    // What the visit did.
    int32_t collectedOne = 0;
    int32_t unveiledOrUpgraded = 0;
    bool collectedAll = false;

  private:
    enum class Stage { OpenPane, CollectOne, Upgrade, Confirm, CollectAll, Leave, Done };
    // The card's "NN" in the pane with its control at `path` brought into view and tapped.
    bool tapOnCard(engine::GameObject* card, const char* path);
    engine::GameObject* pane() const;
    PlayBot& bot_;
    Stage stage_ = Stage::OpenPane;
    double stageSince_ = -1;
    uint64_t cardNoted_ = 0;
    double cardSince_ = -1;
};
