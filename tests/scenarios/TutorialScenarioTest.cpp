// A new player's first board with the tutorial running: the bot's touches land only on the cells the
// tutorial opens, the words go KEY, CLUE, PLAY, and the tutorial never comes back after a relaunch.
#include <algorithm>
#include <cmath>
#include <vector>

#include "onboarding/OnboardingController.h"
#include "puzzle/Playboard.h"
#include "puzzle/PlayboardController.h"
#include "scenarios/ScenarioFixture.h"

namespace {

class TutorialScenarioTest : public ScenarioTest {};

TEST_F(TutorialScenarioTest, TheFirstBoardIsPlayedThroughTheTutorialOnItsGateCellsOnly) {
    launch(1);
    std::vector<int32_t> order;
    std::vector<Coord> offGate;
    int32_t touches = 0;
    bool ran = false;
    bool wasDown = false;
    const auto watch = [&] {
        const Playboard* pb = GameModel::playboard.get();
        const PlayboardController* view = play_->bot().boardView();
        if (!GameModel::runningOB || GameModel::inOBState != GameModel::OB_FIRST_GAME || !pb || !view)
            return false;
        ran = true;
        for (size_t i = 0; i < pb->playWords.size(); ++i)
            if (pb->playWords[i].f != 0 && std::find(order.begin(), order.end(), i) == order.end())
                order.push_back(static_cast<int32_t>(i));
        // A finger that was not down at the last look has just landed.
        const bool down = engine::Input::touchCount() > 0;
        const bool landed = down && !wasDown;
        wasDown = down;
        for (const engine::Touch& t : engine::Input::touches()) {
            if (!landed) continue;
            // The cell whose centre the finger lands on.
            Coord c{};
            for (const auto& [cell, p] : PlayBot::cellScreenPoints(*view))
                if (std::abs(p.x - t.position.x) < 2 && std::abs(p.y - t.position.y) < 2) c = cell;
            if (c.x == 0) continue;
            ++touches;
            const auto at = [&c](engine::Vec2 g) {
                return static_cast<int32_t>(g.x) == c.x && static_cast<int32_t>(g.y) == c.y;
            };
            if (!at(GameModel::demoABP) && !at(GameModel::demoAltABP)) offGate.push_back(c);
        }
        return false;
    };
    ASSERT_EQ(run(watch), PlayBot::Status::Done) << transcript();
    EXPECT_TRUE(ran);
    EXPECT_GE(touches, 3);
    EXPECT_TRUE(offGate.empty()) << "first stray touch at " << offGate.front().x << "," << offGate.front().y;
    // PLAY is the last word; it is found as the step ends.
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], 2);
    EXPECT_EQ(order[1], 1);
    EXPECT_FALSE(GameModel::runningOB);
    EXPECT_EQ(gamesPlayed(), 1);
    EXPECT_EQ(savedPrefs().obFlag & 1, 1);
    EXPECT_EQ(GameModel::demoABP.x, -1);

    // A returning player: the first-game step is done for good and the next board plays ungated.
    fresh();
    launch(1);
    bool again = false;
    ASSERT_EQ(run([&] {
                  again = again || (GameModel::runningOB && GameModel::inOBState == GameModel::OB_FIRST_GAME);
                  return false;
              }),
              PlayBot::Status::Done)
        << transcript();
    EXPECT_FALSE(again);
    EXPECT_EQ(gamesPlayed(), 2);
}

}  // namespace
