// A headless main-scene stand-in for the neighbouring controllers' tests: game state reset, a driver
// stepping frames and an interface that records what the controllers ask of it.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Scene.h"
#include "platform/headless/HeadlessDriver.h"
#include "support/GameTestFixture.h"
#include "ui/UIController.h"

// Records the interface calls the neighbouring controllers make.
class RecordingUI : public UIController {
  public:
    void showOutOfGoldDialog() override { ++outOfGold; }
    void externalRewardsComplete(float delay) override { rewardsComplete.push_back(delay); }
    void hitButtonForced(const std::string& name) override { pressed.push_back(name); }
    void hitButtonDebounced(const std::string& name) override { pressed.push_back(name); }
    void showLandmarksUpdate(const std::string& code, int32_t callback) override {
        cards.emplace_back(code, callback);
    }

    int outOfGold = 0;
    std::vector<float> rewardsComplete;
    std::vector<std::string> pressed;
    // Landmark update cards asked for: code and dismissal callback.
    std::vector<std::pair<std::string, int32_t>> cards;
};

class NeighbourSceneTest : public GameTest {
  protected:
    static constexpr float kFrame = 0.05f;

    void SetUp() override {
        GameTest::SetUp();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        driver_ = std::make_unique<engine::HeadlessDriver>(kFrame);
        driver_->engine().setScene(std::make_unique<engine::Scene>("Setup_Main"));
        ui_ = root("GameSetup")->addComponent<RecordingUI>();
    }
    void TearDown() override {
        driver_.reset();
        GameTest::TearDown();
    }

    engine::GameObject* root(const std::string& name) {
        return driver_->engine().activeScene().createRoot(name);
    }
    // Steps the frame loop for `seconds` of game time; the wall clock moves along.
    void run(double seconds) {
        driver_->advanceSeconds(seconds);
        clock().advance(seconds);
    }
    Prefs& prefs() { return *GameModel::gamePrefs; }

    std::unique_ptr<engine::HeadlessDriver> driver_;
    RecordingUI* ui_ = nullptr;
};
