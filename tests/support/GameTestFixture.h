// A test fixture with the game's static state reset, its own data folder, a manual clock and headless
// services.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/Files.h"
#include "platform/MainThread.h"
#include "platform/SceneLoader.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/WallClock.h"
#include "platform/headless/HeadlessServices.h"
#include "startup/GameComponents.h"
#include "storage/CustCrypto.h"
#include "storage/RecordJson.h"

class GameTest : public ::testing::Test {
  protected:
    // 2025-01-01 00:00:00 UTC.
    static constexpr double kNow = 1735689600.0;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ =
            std::filesystem::temp_directory_path() / ("vantoril-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        engine::DataFolder::setRoot(dir_.string());
        engine::Settings::reset();
        engine::Services::installHeadless();
        clock_ = std::make_unique<engine::ScopedManualClock>(kNow);
        GameModel::ResetForTests();
        GameCore::ResetForTests();
    }

    void TearDown() override {
        if (sourceScenes_) {
            engine::MainThread::clear();
            engine::SceneLoader::resetSearchDirs();
        }
        engine::DataFolder::setBeforeRenameHook(nullptr);
        engine::DataFolder::setReplaceHook(nullptr);
        clock_.reset();
        std::filesystem::remove_all(dir_);
    }

    // For tests that load the game's scenes: the game's components, the authored scene files, an
    // empty main-thread queue and a fresh frame clock; undone at tear-down.
    void useSourceScenes() {
        registerGameComponents();
        engine::SceneLoader::setSearchDirs({VANTORIL_SOURCE_ASSETS "/Scenes"});
        engine::MainThread::clear();
        engine::Time::reset();
        sourceScenes_ = true;
    }

    engine::ManualWallClock& clock() { return clock_->clock(); }
    engine::HeadlessAnalytics& analytics() {
        return static_cast<engine::HeadlessAnalytics&>(engine::Services::analytics());
    }
    engine::HeadlessBackend& backend() {
        return static_cast<engine::HeadlessBackend&>(engine::Services::backend());
    }

    // What a save file of the game holds for `plain`: the local-data cipher under the game's key.
    static std::string sealed(const std::string& plain) {
        return *CustCrypto::encrypt(GameCore::ek(), plain).bytes;
    }
    static std::string opened(const std::string& bytes) {
        return *CustCrypto::decrypt(GameCore::ek(), bytes).bytes;
    }

    void writeFile(const char* name, const std::string& bytes) {
        ASSERT_TRUE(engine::DataFolder::write(name, bytes));
    }
    static bool fileExists(const std::string& name) { return engine::DataFolder::exists(name); }
    static std::string readFile(const std::string& name) {
        return engine::DataFolder::read(name).value_or("");
    }

    // The records as the data folder holds them now.
    static Prefs savedPrefs() {
        std::string why;
        auto p = recordjson::fromJsonText<Prefs>(opened(readFile(GameModel::kPrefsV2File)), why);
        EXPECT_TRUE(p) << why;
        return p.value_or(Prefs{});
    }
    // The player record a program run left in `folder`, a data folder of its own.
    static Prefs prefsIn(const std::filesystem::path& folder) {
        std::ifstream in(folder.string() + GameModel::kPrefsV2File, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        std::string why;
        auto p = recordjson::fromJsonText<Prefs>(opened(bytes.str()), why);
        EXPECT_TRUE(p) << why;
        return p.value_or(Prefs{});
    }
    static GameScores savedScores() {
        std::string why;
        auto s = recordjson::fromJsonText<GameScores>(opened(readFile(GameModel::kScoresV2File)), why);
        EXPECT_TRUE(s) << why;
        return s.value_or(GameScores{});
    }

    std::filesystem::path dir_;
    bool sourceScenes_ = false;
    std::unique_ptr<engine::ScopedManualClock> clock_;
};
