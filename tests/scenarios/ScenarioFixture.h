// A fixture that runs the whole game with the play bot: shipped content, the first scene, a data folder
// of its own, and a manual wall clock that moves with the frames.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bot/HeadlessPlay.h"
#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/AssetDelivery.h"
#include "platform/Input.h"
#include "platform/InputSystem.h"
#include "platform/MainThread.h"
#include "platform/Resources.h"
#include "platform/SceneLoader.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/Worker.h"
#include "platform/headless/HeadlessServices.h"
#include "startup/GameComponents.h"
#include "storage/Prefs.h"
#include "storage/Scores.h"
#include "support/GameTestFixture.h"

class ScenarioTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        registerGameComponents();
        engine::Worker::shared().setInline(true);
        fresh();
    }
    void TearDown() override {
        play_.reset();
        engine::Worker::shared().setInline(false);
        engine::MainThread::clear();
        engine::SceneLoader::resetSearchDirs();
        GameTest::TearDown();
    }

    // What a new start of the program finds: nothing of the last run but its data folder.
    void fresh() {
        play_.reset();
        GameModel::ResetForTests();
        GameCore::ResetForTests();
        engine::MainThread::clear();
        engine::Time::reset();
        engine::Input::reset();
        engine::InputSystem::reset();
        engine::Settings::reset();
        ASSERT_TRUE(engine::Settings::loadShipped()) << engine::Settings::error();
        engine::Services::installHeadless();
        // No backend answers, as on a machine without the service: the game plays on its local records.
        backend().setAutoReply([](const engine::HeadlessBackend::Call&) {
            return std::optional<engine::HeadlessBackend::Reply>(engine::BackendError{503, 0, "offline"});
        });
        const std::string built = VANTORIL_BUILD_ASSETS;
        engine::Resources::setRoot(built + "/Resources");
        engine::AssetDelivery::setRoot(std::filesystem::path(built).parent_path().string());
        engine::SceneLoader::resetSearchDirs();
    }

    // Starts the program from its first scene with a bot that finishes `levels` levels.
    // With `visit` ("daily", "wheel") the bot runs that errand instead of levels.
    HeadlessPlay& launch(int32_t levels, const std::string& visit = "") {
        PlayBotOptions o;
        o.levels = levels;
        o.visit = visit;
        o.levelBudget = 200;
        o.print = [this](const std::string& line) { lines_.push_back(line); };
        play_ = std::make_unique<HeadlessPlay>(o);
        EXPECT_TRUE(play_->start("Startup"));
        return *play_;
    }

    // Runs until the bot is done, the condition holds, or it gives up; the wall clock keeps pace.
    PlayBot::Status run(const std::function<bool()>& until = {}) {
        const double dt = play_->driver().frameSeconds();
        return play_->run([&] {
            clock().advance(dt);
            return until && until();
        });
    }

    std::string transcript() const {
        std::string s;
        for (const auto& l : lines_) s += l + "\n";
        return s;
    }
    static int32_t gamesPlayed() { return GameModel::localGamesPlayed(); }

    std::unique_ptr<HeadlessPlay> play_;
    std::vector<std::string> lines_;
};
