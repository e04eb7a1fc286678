// A fixture with the shipped main scene loaded headless and the interface on its main screen.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/Animation.h"
#include "platform/AssetDelivery.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/MainThread.h"
#include "platform/Resources.h"
#include "platform/SceneLoader.h"
#include "platform/Time.h"
#include "platform/Worker.h"
#include "platform/headless/HeadlessDriver.h"
#include "startup/GameComponents.h"
#include "support/GameTestFixture.h"
#include "support/SyntheticLibrary.h"
#include "ui/UIController.h"

class InterfaceTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        useSourceScenes();
        // The skins' atlases and music come from the built art, as in the game.
        oldDeliveryRoot_ = engine::AssetDelivery::root();
        engine::AssetDelivery::setRoot(std::filesystem::path(VANTORIL_BUILD_ASSETS).parent_path().string());
        // The built-in atlases (the fixed atlas's lock and item sprites) as the game has them.
        oldResourceRoot_ = engine::Resources::root();
        engine::Resources::setRoot((std::filesystem::path(VANTORIL_BUILD_ASSETS) / "Resources").string());
        engine::Worker::shared().setInline(true);
        GameModel::InitGameModel();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        GameModel::loadWordFreq();
        GameModel::theWordLibrary = std::make_shared<WordLibrary>(testlib::syntheticLibrary());
        // A returning player with the main features open, so the first game does not start by itself.
        scores().local.tgp = 20;
        prefs().wni = GameModel::whatsNewIndex;
        driver_ = std::make_unique<engine::HeadlessDriver>(0.05f);
        driver_->setWaitForBackground(true);
    }
    void TearDown() override {
        driver_.reset();
        engine::Worker::shared().setInline(false);
        engine::AssetDelivery::setRoot(oldDeliveryRoot_);
        engine::Resources::setRoot(oldResourceRoot_);
        GameTest::TearDown();
    }

    // Loads "Setup_Main" and runs its first frames: the interface is then on the main screen.
    UIController& load() {
        EXPECT_TRUE(driver_->engine().loadSceneNow("Setup_Main")) << driver_->engine().lastLoadError();
        engine::GameObject* setup = driver_->engine().findGlobal("GameSetup");
        EXPECT_NE(setup, nullptr);
        ui_ = setup->getComponent<UIController>();
        driver_->advanceFrames(2);
        return *ui_;
    }

    Prefs& prefs() { return *GameModel::gamePrefs; }
    GameScores& scores() { return *GameModel::gameScores; }
    void seconds(double s) { driver_->advanceSeconds(s); }
    static bool shown(const engine::GameObject* go) {
        if (!go || !go->activeInHierarchy()) return false;
        auto* a = go->getComponent<engine::Animator>();
        return !a || a->getBool("Show");
    }
    // A press from a scene button, with the debounce window passed.
    void press(const std::string& name) {
        ui_->hitButtonDebounced(name);
        seconds(0.6);
    }

    std::string oldDeliveryRoot_;
    std::string oldResourceRoot_;
    std::unique_ptr<engine::HeadlessDriver> driver_;
    UIController* ui_ = nullptr;
};
