// Currency indicators: balance-change notifications by direction, the coin fly-in's count-up and the number
// format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commerce/StoreController.h"
#include "model/GameModel.h"
#include "mosaic/MosaicController.h"
#include "onboarding/OnboardingController.h"
#include "online/GameCore.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Particles.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "puzzle/ItemController.h"
#include "support/GameTestFixture.h"
#include "ui/CurrencyController.h"

namespace {

// Tests the gold indicator: its balance text, the sounds and drop animation that go with a change,
// and the coins that fly in for a reward. A change enters through updateBalance, through static
// events of other controllers, or through rewardAnimation, which raises the text step by step
// while the engine runs. lastBalance links them, as the value from which a later change is judged.
// SetUp sets 100 gold before it enables the indicator, because enabling draws the balance at once.
class CurrencyControllerTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Time::reset();
        engine_ = std::make_unique<engine::Engine>();
        auto scene = std::make_unique<engine::Scene>("Indicators");
        auto coin = std::make_unique<engine::GameObject>("CoinTemplate");
        coin->addComponent<engine::SpriteRenderer>();
        scene->addTemplate("CoinTemplate", std::move(coin));
        scene_ = scene.get();
        engine_->setScene(std::move(scene));
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::myGold = 100;
        root_ = scene_->createRoot("GoldIndicator");
        root_->setActive(false);
        balance_ = root_->createChild("Balance")->addComponent<engine::Text>();
        icon_ = root_->createChild("Icon");
        for (int i = 0; i < 3; ++i) icon_->addComponent<engine::AudioSource>();
        burst_ = root_->createChild("CoinBurst")->addComponent<engine::ParticleSystem>();
        burst_->playOnAwake = false;
        engine::GameObject* spend = root_->createChild("Spend");
        spendSound_ = spend->addComponent<engine::AudioSource>();
        drop_ = spend->addComponent<engine::Animation>();
        engine::AnimationClip clip("GoldDrop");
        // The scale stays at 1 throughout; the clip gives the tests a GoldDrop whose playing they
        // can ask about.
        clip.setCurve("", "localScale.x", engine::AnimationCurve({{0, 1, 0, 0}, {0.5f, 1, 0, 0}}));
        drop_->addClip(std::move(clip), "GoldDrop");
        upSound_ = root_->addComponent<engine::AudioSource>();
        indicator_ = root_->addComponent<CurrencyController>();
        root_->setActive(true);
    }
    void TearDown() override {
        engine_.reset();
        GameTest::TearDown();
    }
    void frames(double seconds, std::vector<std::string>* shown = nullptr) {
        const double end = engine::Time::time() + seconds;
        // Starting from the text on entry, each later change is stored once. Two changes inside
        // one 0.01 s step would show up as one.
        std::string last = balance_->text;
        while (engine::Time::time() < end) {
            engine_->step(0.01f);
            if (shown && balance_->text != last) shown->push_back(last = balance_->text);
        }
    }
    static int plays(const engine::AudioSource* a) {
        int n = 0;
        for (const auto& c : a->calls()) n += c == "play";
        return n;
    }
    int tickPlays() const {
        int n = 0;
        // The cast is unchecked and holds because SetUp puts nothing but AudioSources on Icon.
        for (auto& c : icon_->components()) n += plays(static_cast<engine::AudioSource*>(c.get()));
        return n;
    }

    std::unique_ptr<engine::Engine> engine_;
    engine::Scene* scene_ = nullptr;
    engine::GameObject* root_ = nullptr;
    engine::GameObject* icon_ = nullptr;
    engine::Text* balance_ = nullptr;
    engine::ParticleSystem* burst_ = nullptr;
    engine::AudioSource* spendSound_ = nullptr;
    engine::AudioSource* upSound_ = nullptr;
    engine::Animation* drop_ = nullptr;
    CurrencyController* indicator_ = nullptr;
};

TEST_F(CurrencyControllerTest, EnabledIndicatorShowsTheBalanceWithoutFeedback) {
    EXPECT_EQ(balance_->text, "100");
    EXPECT_EQ(indicator_->lastBalance, 100);
    EXPECT_EQ(plays(upSound_), 0);
}

TEST_F(CurrencyControllerTest, NotificationsByDirectionGiveTheirFeedback) {
    struct Case {
        const char* code;
        int32_t direction;
        int32_t goldAfter;
        const char* shown;
        int up, spent;
    };
    // Directions 1 and -1 state the change, -99 redraws without feedback, and 0 compares with the
    // last balance of 100: 120 counts as a gain, 80 as spending, 100 as neither. An empty code
    // still redraws the gold, while "mt" leaves the text alone.
    const Case cases[] = {
        {"gp", -99, 130, "130", 0, 0}, {"gp", 1, 140, "140", 1, 0}, {"gp", -1, 90, "90", 0, 1},
        {"gp", 0, 120, "120", 1, 0},   {"gp", 0, 80, "80", 0, 1},   {"gp", 0, 100, "100", 0, 0},
        {"", -99, 77, "77", 0, 0},     {"mt", 1, 150, "100", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.direction) + " -> " +
                     std::to_string(c.goldAfter));
        GameModel::myGold = 100;
        // Back to 100 without feedback, so that each case starts from the same last balance.
        indicator_->updateBalance("gp", -99);
        upSound_->clearCalls();
        spendSound_->clearCalls();
        // A drop still running from the case before would pass for one started by this case.
        drop_->stop();
        GameModel::myGold = c.goldAfter;
        indicator_->updateBalance(c.code, c.direction);
        EXPECT_EQ(balance_->text, c.shown);
        EXPECT_EQ(plays(upSound_), c.up);
        EXPECT_EQ(plays(spendSound_), c.spent);
        EXPECT_EQ(drop_->isPlaying("GoldDrop"), c.spent == 1);
    }
}

TEST_F(CurrencyControllerTest, SoundsFollowTheSetting) {
    // The setting silences the gain sound and the coin ticks, but the text still reaches 150.
    GameModel::gamePrefs->sfxOn = 0;
    GameModel::myGold = 150;
    indicator_->updateBalance("gp", 1);
    indicator_->rewardAnimation(5, 0, 0, 0, false, 0, 150);
    frames(1.0);
    EXPECT_EQ(plays(upSound_), 0);
    EXPECT_EQ(tickPlays(), 0);
    EXPECT_EQ(balance_->text, "150");
}

TEST_F(CurrencyControllerTest, EveryBalanceNotificationRedrawsOnlyWhileEnabled) {
    using Notification = engine::Event<std::string, int32_t>;
    const std::pair<const char*, Notification*> sources[] = {
        {"cloud update", &GameCore::GCGotCloudUpdate},
        {"item spend", &ItemController::ICUpdateGoldBalance},
        {"store", &StoreController::SCUpdateGoldBalance},
        {"mosaic", &MosaicController::MCUpdateMosTokBalance},
        {"tutorial", &OnboardingController::OBUpdateTokenBalance},
    };
    int32_t gold = 300;
    for (const auto& [name, event] : sources) {
        SCOPED_TRACE(name);
        // A new number for each source, so that a text left by an earlier event cannot pass.
        GameModel::myGold = ++gold;
        event->raise("gp", -99);
        EXPECT_EQ(balance_->text, std::to_string(gold));
        root_->setActive(false);
        GameModel::myGold = 5;
        event->raise("gp", -99);
        EXPECT_EQ(balance_->text, std::to_string(gold));
        root_->setActive(true);
        EXPECT_EQ(balance_->text, "5") << "shown at once when enabled again";
    }
}

TEST_F(CurrencyControllerTest, FlyInCountsUpCoinByCoinToTheEndBalance) {
    struct Case {
        int32_t amount, end;
        std::vector<std::string> shown;
        int coins;
    };
    // The count starts at end minus amount: 120 - 20 = 100. Ten coins bring about 2 each, and the
    // last sets the exact end, from 117 to 120. The list for 1000 is empty, so only its 14 steps
    // and final value are checked.
    const Case cases[] = {
        {20, 120, {"101", "103", "105", "107", "109", "111", "113", "115", "117", "120"}, 10},
        {1, 60, {"60"}, 1},
        {1000, 5000, {}, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        burst_->clearCalls();
        std::vector<std::string> shown;
        indicator_->rewardAnimation(c.amount, 0, 5, 0, false, 0, c.end);
        // The end balance is recorded at once; the text catches up as the coins land.
        EXPECT_EQ(indicator_->lastBalance, c.end);
        frames(1.5, &shown);
        if (!c.shown.empty()) {
            EXPECT_EQ(shown, c.shown);
        }
        EXPECT_EQ(static_cast<int>(shown.size()), c.coins);
        EXPECT_EQ(shown.back(), std::to_string(c.end));
        EXPECT_EQ(static_cast<int>(burst_->calls().size()), c.coins);
        // More coins mean smaller bursts: the first one emits 15 particles for 10 coins, 7 for 14
        // and 33 for a single coin.
        EXPECT_EQ(burst_->calls().front(), "emit " + std::to_string(35 - 2 * c.coins));
        EXPECT_EQ(tickPlays() > 0, true);
    }
    // The copies carry the template's name, so finding none means that none is left in the scene.
    EXPECT_EQ(scene_->findGlobal("CoinTemplate"), nullptr) << "every flying coin is gone";
}

TEST_F(CurrencyControllerTest, SingleCoinLandsAfterPointTwoSeconds) {
    indicator_->rewardAnimation(1, 0, 0, 0, false, 0, 101);
    // Checked on both sides of the landing: 0.15 s falls before it, 0.25 s after.
    frames(0.15);
    EXPECT_EQ(balance_->text, "100");
    frames(0.1);
    EXPECT_EQ(balance_->text, "101");
    frames(0.1);
    EXPECT_EQ(burst_->calls(), std::vector<std::string>{"emit 33"});
}

TEST_F(CurrencyControllerTest, ForcedIncrementAddsEachCall) {
    indicator_->rewardAnimation(1, 0, 0, 0, true, 5, 0);
    // With the flag set the total grows from lastBalance, 100 to 101 to 102, and the end of 0 is
    // ignored. The second call builds on the first before any frame has run.
    indicator_->rewardAnimation(1, 0, 0, 0, true, 5, 0);
    EXPECT_EQ(indicator_->lastBalance, 102);
    frames(0.5);
    EXPECT_EQ(balance_->text, "102");
}

TEST_F(CurrencyControllerTest, LargeBalancesAreShortenedUnlessExactIsChosen) {
    GameModel::myGold = 123456;
    indicator_->updateBalance("gp", -99);
    EXPECT_EQ(balance_->text, GameModel::numberToShorterString(123456, 5));
    // Without this the line above would also hold if the helper returned all the digits.
    EXPECT_NE(balance_->text, "123456");
    GameModel::gamePrefs->ecb = true;
    indicator_->updateBalance("gp", -99);
    EXPECT_EQ(balance_->text, "123456");
}

TEST_F(CurrencyControllerTest, BadgeShowsNewStoreItemsOrHides) {
    engine::GameObject* badge = scene_->createRoot("Badge");
    auto* quant = badge->createChild("Quant")->addComponent<engine::Text>();
    indicator_->newItemsBadge = badge;
    GameModel::newWPs = 2;
    GameModel::newSkins = 1;
    indicator_->updateNewItemsBadge();
    EXPECT_TRUE(badge->activeSelf());
    // One number stands for both kinds of new item: 2 + 1.
    EXPECT_EQ(quant->text, "3");
    GameModel::newWPs = GameModel::newSkins = 0;
    indicator_->updateNewItemsBadge();
    EXPECT_FALSE(badge->activeSelf());
}

}  // namespace
