// A returning player's level played by the bot with the Bulb and the Zap: each one touched on its button,
// paid from stock and then with gold, acting on the board, its balances saved, and the level solved.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/Animation.h"
#include "platform/GameObject.h"
#include "platform/headless/HeadlessDevice.h"
#include "puzzle/CrosswordController.h"
#include "puzzle/ItemController.h"
#include "puzzle/Playboard.h"
#include "puzzle/PlayboardController.h"
#include "scenarios/ScenarioFixture.h"
#include "storage/RecordJson.h"
#include "ui/UIController.h"

namespace {

constexpr int32_t kBulb = ItemController::kBulb;
constexpr int32_t kZap = ItemController::kZap;
constexpr int32_t kBulbPrice = 25;
constexpr int32_t kZapPrice = 60;

class ItemScenarioTest : public ScenarioTest {
  protected:
    // What a player leaves on the device after `games` levels: the login the backend remembers, and
    // records with the tutorials seen, `gold`, one Bulb and one Zap in stock, the last board finished
    // and the hold-for-hints setting.
    void returningPlayer(int32_t games, int32_t gold, bool holdForHints = false) {
        backend().setStoredIdentity("returning-player", "returning-anonymous", "Anonymous");
        Prefs p;
        p.nItems = {1, 1, 0, 0, 0, 0, 0, 0};
        p.pbrd.clear();
        p.pDone = true;
        p.hFH = holdForHints;
        for (int32_t step : {GameModel::OB_FIRST_GAME, GameModel::OB_BULB_HINT, GameModel::OB_ZAP_HINT,
                             GameModel::OB_GLASS_HINT, GameModel::OB_SWITCH_CLUE})
            p.obFlag |= 1 << step;
        GameScores s;
        s.local.tgp = games;
        s.local.twf = games * 4;
        s.local.gps = gold;
        writeFile(GameModel::kPrefsV2File, sealed(recordjson::toJsonText(p)));
        writeFile(GameModel::kScoresV2File, sealed(recordjson::toJsonText(s)));
    }

    PlayBot& bot() { return play_->bot(); }
    CrosswordController& screen() { return *bot().playScreen(); }
    bool offered(int32_t item) {
        ItemController* b = bot().playScreen() ? screen().itemButton(item) : nullptr;
        return b && b->state == ItemController::kOffered && GameModel::itemShowing[static_cast<size_t>(item)];
    }
    static int32_t stock(int32_t item) { return GameModel::gamePrefs->nItems[static_cast<size_t>(item)]; }
    static size_t bolts() {
        return static_cast<engine::HeadlessLightning&>(engine::Services::lightning()).bolts().size();
    }

    // The cells whose letter played `clip` (a hint's glow on the tile it revealed).
    std::set<std::pair<int32_t, int32_t>> cellsLitBy(const char* clip) {
        std::set<std::pair<int32_t, int32_t>> out;
        const Playboard& b = *GameModel::playboard;
        for (int32_t y = 1; y <= b.sY; ++y)
            for (int32_t x = 1; x <= b.sX; ++x) {
                engine::GameObject* letter = screen().playboardSprite->findQuiet(
                    "Letters/" + PlayboardController::tileName(x, y) + "/Char");
                auto* anim = letter ? letter->getComponent<engine::Animation>() : nullptr;
                if (anim && anim->getClip(clip)) out.insert({x, y});
            }
        return out;
    }
    // Each cell stands locked on the letter its word needs there.
    static void expectLockedRight(const std::set<std::pair<int32_t, int32_t>>& cells) {
        const Playboard& b = *GameModel::playboard;
        for (const auto& [x, y] : cells) {
            EXPECT_EQ(b.controlCharAtXY(x, y), 'I') << "cell " << x << "," << y << " is locked";
            for (int32_t w = 0; w < static_cast<int32_t>(b.playWords.size()); ++w) {
                const int32_t k = b.wordCharIndexFromXY(w, x, y);
                if (k < 0) continue;
                EXPECT_EQ(b.charFromXY(x, y), b.playWords[w].w[k]) << "cell " << x << "," << y;
            }
        }
    }

    // Launches the returning player's run with the bot's hands off the letters, until the Bulb and the
    // Zap are offered.
    void launchUntilItemsOffered() {
        launch(1);
        bot().holdBoard(true);
        ASSERT_EQ(run([&] { return bot().boardReady() && offered(kBulb) && offered(kZap); }),
                  PlayBot::Status::Running)
            << bot().failure() << "\n"
            << transcript();
    }

    // The bot touches the item's button; returns once the button took the press and the bot's wait for
    // the item's effect is over.
    void use(int32_t item) {
        const int32_t presses = bot().itemPresses(item);
        ASSERT_TRUE(bot().useItem(item)) << "item " << item << " has no button on the play screen";
        ASSERT_EQ(run([&] { return bot().itemPresses(item) > presses && bot().handIdle(); }),
                  PlayBot::Status::Running)
            << bot().failure() << "\n"
            << transcript();
        ASSERT_GT(GameModel::playboard->wordsRemaining(), 0) << "the hints alone finished the board";
    }
};

TEST_F(ItemScenarioTest, BulbAndZapArePaidFromStockThenGoldActOnTheBoardAreSavedAndTheLevelIsSolved) {
    constexpr int32_t kGold = 500;
    // Sixteen games played: every hint is offered, and the board (8 x 8) has room for eight reveals.
    returningPlayer(16, kGold);
    ASSERT_NO_FATAL_FAILURE(launchUntilItemsOffered());
    ASSERT_EQ(GameModel::myGold, kGold);
    ASSERT_EQ(GameModel::playboard->sX, 8);

    // Bulbs: the one in stock, then one for gold; each lights one tile and locks it on its letter.
    use(kBulb);
    auto bulbed = cellsLitBy("BulbTile");
    EXPECT_EQ(bulbed.size(), 1u);
    EXPECT_EQ(stock(kBulb), 0) << "the Bulb in stock is used first";
    EXPECT_EQ(GameModel::myGold, kGold);
    use(kBulb);
    bulbed = cellsLitBy("BulbTile");
    EXPECT_EQ(bulbed.size(), 2u);
    EXPECT_EQ(stock(kBulb), 0);
    EXPECT_EQ(GameModel::myGold, kGold - kBulbPrice) << "with no Bulb left the next one costs gold";
    expectLockedRight(bulbed);

    // Zaps the same way; each strikes three tiles.
    use(kZap);
    EXPECT_EQ(bolts(), 3u);
    EXPECT_EQ(cellsLitBy("LightningBlast").size(), 3u);
    EXPECT_EQ(stock(kZap), 0);
    EXPECT_EQ(GameModel::myGold, kGold - kBulbPrice);
    use(kZap);
    const auto zapped = cellsLitBy("LightningBlast");
    EXPECT_EQ(bolts(), 6u);
    EXPECT_EQ(zapped.size(), 6u);
    EXPECT_EQ(GameModel::myGold, kGold - kBulbPrice - kZapPrice);
    expectLockedRight(zapped);

    // The balances are in the data folder already, before the level ends.
    const Prefs saved = savedPrefs();
    EXPECT_EQ(saved.nItems[kBulb], 0);
    EXPECT_EQ(saved.nItems[kZap], 0);
    EXPECT_EQ(saved.cItems[kBulb], kBulbPrice);
    EXPECT_EQ(saved.cItems[kZap], kZapPrice);
    EXPECT_EQ(saved.uItems[kBulb], 2);
    EXPECT_EQ(saved.uItems[kZap], 2);
    const GameScores scores = savedScores();
    EXPECT_EQ(scores.local.gps, kGold - kBulbPrice - kZapPrice);
    EXPECT_EQ(scores.offline.gpc, kBulbPrice + kZapPrice) << "the gold spent waits for the backend";

    bot().holdBoard(false);
    ASSERT_EQ(run(), PlayBot::Status::Done) << bot().failure() << "\n" << transcript();
    EXPECT_EQ(gamesPlayed(), 17);
    EXPECT_EQ(savedScores().local.tgp, 17);
    EXPECT_EQ(savedPrefs().nItems[kBulb], 0) << "the level's end keeps the stock as it was spent";
}

TEST_F(ItemScenarioTest, WithHoldForHintsOnTheBotHoldsTheButtonAndTheBulbIsTakenWithoutTheNotice) {
    returningPlayer(16, 500, true);
    ASSERT_NO_FATAL_FAILURE(launchUntilItemsOffered());
    use(kBulb);
    EXPECT_EQ(cellsLitBy("BulbTile").size(), 1u);
    EXPECT_EQ(stock(kBulb), 0);
    EXPECT_EQ(GameModel::theUIState, UIController::UI_IN_CROSSWORD) << "no hold-for-hints notice";

    bot().holdBoard(false);
    ASSERT_EQ(run(), PlayBot::Status::Done) << bot().failure() << "\n" << transcript();
    EXPECT_EQ(gamesPlayed(), 17);
}

}  // namespace
