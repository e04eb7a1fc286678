// The soundtrack player: volume fades on the frame clock, skin music on load and the music setting,
// and the ad-free gate of soundtrack choices.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "model/GameModel.h"
#include "platform/AssetDelivery.h"
#include "platform/Audio.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "platform/headless/HeadlessDriver.h"
#include "storage/Prefs.h"
#include "support/GameTestFixture.h"
#include "ui/SoundtrackController.h"

namespace {

// Runs SoundtrackController in a headless engine that moves 0.05 s per frame and checks what it
// does to the AudioSource on the same object. Skin music arrives in two steps, which musicLoaded
// imitates: the track is stored in GameModel, then an event carries the skin number to the
// controller. Results are read from the source's volume, clip, play state and recorded calls. The
// last test needs no player: it puts a SoundtrackSelItem beside a Toggle and reads whether the
// toggle can be used.
constexpr float kFrame = 0.05f;

class SoundtrackTest : public GameTest {
  protected:
    // Fresh preferences replace whatever GameModel held, because tests here change musOn and gul.
    void SetUp() override {
        GameTest::SetUp();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        driver_ = std::make_unique<engine::HeadlessDriver>(kFrame);
        driver_->engine().setScene(std::make_unique<engine::Scene>("Startup"));
    }
    // The driver goes before the base fixture's teardown, and source_ and controller_ must not be
    // used after it, since they point into its scene.
    void TearDown() override {
        driver_.reset();
        GameTest::TearDown();
    }

    // The kept "Soundtrack" object with its source at an editor volume, started.
    SoundtrackController& start(float editorVolume = 0) {
        auto* go = driver_->engine().activeScene().createRoot("Soundtrack");
        source_ = go->addComponent<engine::AudioSource>();
        // With automatic play off, a "play" entry among the source's calls comes from the
        // controller, which the tests using count rely on.
        source_->playOnAwake = false;
        source_->setLoop(true);
        source_->setVolume(editorVolume);
        controller_ = go->addComponent<SoundtrackController>();
        return *controller_;
    }
    void frames(int n) { driver_->advanceFrames(n); }
    // The asset cache finished a skin's music, with a track or (failed) without.
    void musicLoaded(int32_t skin, bool ok = true) {
        // The track is stored before the event is raised, so a listener finds it in place.
        // Clearing it first makes a failed load leave null and not the previous skin's track.
        GameModel::skinSoundtrack = nullptr;
        if (ok) {
            auto asset = std::make_shared<engine::DeliveredAsset>();
            asset->path = "Assets/Skins/Soundtracks/Theme" + std::to_string(skin);
            GameModel::skinSoundtrack = asset;
        }
        GameModel::GMSkinSoundtrackLoaded.raise(skin);
    }
    int count(const std::string& call) const {
        return static_cast<int>(std::count(source_->calls().begin(), source_->calls().end(), call));
    }

    std::unique_ptr<engine::HeadlessDriver> driver_;
    engine::AudioSource* source_ = nullptr;
    SoundtrackController* controller_ = nullptr;
};

TEST_F(SoundtrackTest, VolumeFadesTowardItsTargetOnTheFrameClock) {
    // Rising by 0.15 takes 1.5 s, which is 0.005 a frame, so 15 frames give 0.075. Falling moves
    // 0.015 a frame, so 5 frames bring 0.15 down to 0.075.
    struct Case {
        const char* what;
        float from, to;
        int frames;
        float expected;
    } cases[] = {
        {"fade-in half way", 0, 0.15f, 15, 0.075f},
        {"fade-in takes 1.5 s", 0, 0.15f, 30, 0.15f},
        {"fade-in stops at the target", 0, 0.15f, 60, 0.15f},
        {"fade-out is three times faster", 0.15f, 0, 5, 0.075f},
        {"fade-out stops at silence", 0.15f, 0, 40, 0},
        {"fade-in from a part-faded volume", 0.05f, 0.15f, 10, 0.1f},
    };
    auto& st = start();
    frames(1);
    for (const Case& c : cases) {
        st.setVolume(c.from);
        EXPECT_FLOAT_EQ(source_->volume(), c.from) << c.what << ": setVolume applies at once";
        // The target is written after setVolume, so whatever setVolume does to the target cannot
        // disturb the case.
        st.stVolumeShouldBe = c.to;
        frames(c.frames);
        EXPECT_NEAR(source_->volume(), c.expected, 1e-4f) << c.what;
        EXPECT_NEAR(st.stVolumeIs, c.expected, 1e-4f) << c.what;
    }
}

TEST_F(SoundtrackTest, AnEditorVolumeFadesDownUntilTheFirstSetVolume) {
    auto& st = start(0.6f);
    frames(20);  // 1 s
    // Twenty frames at the fade-out step of 0.015 take 0.3 off the starting 0.6.
    EXPECT_NEAR(source_->volume(), 0.3f, 1e-4f);
    st.setVolume(0.15f);
    frames(20);
    // The volume has to hold for a further second, so no fade may still be running after
    // setVolume.
    EXPECT_FLOAT_EQ(source_->volume(), 0.15f);
}

TEST_F(SoundtrackTest, SkinMusicPlaysOnceLoadedAndARepeatedLoadDoesNotRestartIt) {
    start();
    frames(1);
    musicLoaded(3);
    EXPECT_EQ(source_->clip(), "Assets/Skins/Soundtracks/Theme3");
    EXPECT_TRUE(source_->isPlaying());
    frames(10);
    const float playedFor = source_->time();
    // Some time must have passed, or the comparison after the repeated load would also hold for a
    // track restarted from zero.
    EXPECT_GT(playedFor, 0);

    musicLoaded(3);
    EXPECT_EQ(count("play"), 1);
    EXPECT_FLOAT_EQ(source_->time(), playedFor);
    EXPECT_TRUE(source_->isPlaying());

    musicLoaded(12);
    EXPECT_EQ(source_->clip(), "Assets/Skins/Soundtracks/Theme12");
    EXPECT_EQ(count("play"), 2);
    EXPECT_EQ(controller_->lastSkin, 12);
}

TEST_F(SoundtrackTest, AFailedLoadStopsTheOldMusicAndIsNotTriedAgain) {
    start();
    frames(1);
    musicLoaded(3);
    musicLoaded(7, false);
    EXPECT_FALSE(source_->isPlaying());
    EXPECT_EQ(controller_->lastSkin, 7);
    // A track is available this time, but skin 7 was already recorded by the failed load, so the
    // event is ignored and the single play is still the one for skin 3.
    musicLoaded(7);
    EXPECT_FALSE(source_->isPlaying());
    EXPECT_EQ(count("play"), 1);
}

TEST_F(SoundtrackTest, MusicSwitchedOffLoadsTheTrackWithoutPlayingIt) {
    GameModel::gamePrefs->musOn = 0;
    start();
    frames(1);
    musicLoaded(3);
    // The clip is assigned even with music off; only playback is held back.
    EXPECT_EQ(source_->clip(), "Assets/Skins/Soundtracks/Theme3");
    EXPECT_FALSE(source_->isPlaying());
}

TEST_F(SoundtrackTest, SwitchingMusicBackOnRestartsAndFadesUpFromTheCurrentVolume) {
    auto& st = start();
    frames(1);
    musicLoaded(3);
    st.setVolume(0.15f);
    // Off: paused, fading down; back on a little later.
    st.pauseSoundtrack();
    st.stVolumeShouldBe = 0;
    frames(2);
    EXPECT_FALSE(source_->isPlaying());
    // Two frames of fading out take 0.03 from 0.15. Three frames of fading in then add 0.015,
    // giving 0.135, and three more reach the target.
    EXPECT_NEAR(source_->volume(), 0.12f, 1e-4f);
    st.playSoundtrack();
    st.stVolumeShouldBe = 0.15f;
    EXPECT_TRUE(source_->isPlaying());
    frames(3);
    EXPECT_NEAR(source_->volume(), 0.135f, 1e-4f);
    frames(3);
    EXPECT_NEAR(source_->volume(), 0.15f, 1e-4f);
}

TEST_F(SoundtrackTest, ADisabledPlayerIgnoresLoads) {
    start();
    frames(1);
    controller_->setEnabled(false);
    musicLoaded(3);
    EXPECT_FALSE(source_->isPlaying());
    // The missed load is not recorded either, so lastSkin keeps its starting value of -1.
    EXPECT_EQ(controller_->lastSkin, -1);
    controller_->setEnabled(true);
    musicLoaded(4);
    EXPECT_TRUE(source_->isPlaying());
}

TEST_F(SoundtrackTest, SoundtrackChoicesNeedTheAdFreeState) {
    struct Case {
        const char* what;
        bool gul;
        bool interactable;
    } cases[] = {{"ads shown", false, false}, {"ads removed", true, true}};
    for (const Case& c : cases) {
        GameModel::gamePrefs->gul = c.gul;
        // Each case gets a new object, so the item meets the preference already set and its toggle
        // is not left over from the case before.
        auto* go = driver_->engine().activeScene().createRoot(std::string("Choice ") + c.what);
        auto* toggle = go->addComponent<engine::Toggle>();
        go->addComponent<SoundtrackSelItem>();
        frames(1);
        EXPECT_EQ(toggle->interactable, c.interactable) << c.what;
    }
}

}  // namespace
