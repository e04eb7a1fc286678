// Celebrations, firework sound pools and button sounds: the choice, the sounds only with effects on, the 8 s
// run.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/GameModel.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Particles.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "support/GameTestFixture.h"
#include "ui/AudioController.h"
#include "ui/CelebrationController.h"
#include "ui/ParticleEndSound.h"

namespace {

// Covers the win celebrations, the pooled firework sounds and the button sounds on objects built
// in a small scene. Sounds are judged by the call log of an AudioSource, in which plays counts the
// "play" entries. Anything timed runs through frames, which steps the engine by 0.02 s.
// Preferences, scores and the random generator live in GameModel, so SetUp sets them afresh for
// each test, and TearDown destroys the engine before the base fixture cleans up.
class CelebrationTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::Time::reset();
        engine_ = std::make_unique<engine::Engine>();
        auto scene = std::make_unique<engine::Scene>("Effects");
        auto bang = std::make_unique<engine::GameObject>("Bang");
        bang->setActive(false);
        bang->addComponent<engine::AudioSource>();
        scene->addTemplate("Bang", std::move(bang));
        // Taken before the move: the engine owns the scene from then on, and scene_ only borrows
        // it.
        scene_ = scene.get();
        engine_->setScene(std::move(scene));
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        // A fixed seed makes the random choices repeatable.
        GameModel::rnd.seed(3);
    }
    void TearDown() override {
        engine_.reset();
        GameTest::TearDown();
    }
    void frames(double seconds) {
        const double end = engine::Time::time() + seconds;
        while (engine::Time::time() < end) engine_->step(0.02f);
    }
    static int plays(const engine::GameObject* go) {
        int n = 0;
        for (const auto& c : go->getComponent<engine::AudioSource>()->calls()) n += c == "play";
        return n;
    }
    std::unique_ptr<engine::Engine> engine_;
    engine::Scene* scene_ = nullptr;
};

TEST_F(CelebrationTest, ChoiceAvoidsTheLastOneAndKeepsTheLeavesForSkinTwelve) {
    struct Case {
        int32_t skin, gamesPlayed, last;
        std::set<int32_t> allowed;
    };
    // Skin 12 gets 5 even when 5 was the last one; skin 3 draws from 1 to 4 without the last.
    // Eight games played also rules out 1, so with 3 as the last only 2 and 4 remain.
    const Case cases[] = {
        {12, 5, 5, {5}},
        {3, 8, 3, {2, 4}},     // a chest level
        {3, 7, 3, {1, 2, 4}},  // any other level
        {3, 9, 0, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        GameModel::lastSkin = c.skin;
        GameModel::gameScores->local.tgp = c.gamesPlayed;
        std::set<int32_t> seen;
        for (int i = 0; i < 60; ++i) {
            // Set again before each draw, so that all sixty leave out the same number.
            GameModel::lastRewardAnim = c.last;
            seen.insert(CelebrationController::chooseCelebration());
        }
        // Equality works both ways: no other number may turn up, and each allowed one must.
        EXPECT_EQ(seen, c.allowed) << "skin " << c.skin << " games " << c.gamesPlayed << " last " << c.last;
    }
}

TEST_F(CelebrationTest, CelebrationPlaysItsParticlesAndSoundsForEightSeconds) {
    engine::GameObject* root = scene_->createRoot("Celebrations");
    auto* controller = root->addComponent<CelebrationController>();
    engine::GameObject* confetti = root->createChild("Confetti2");
    confetti->setActive(false);
    auto* ps = confetti->createChild("Left")->addComponent<engine::ParticleSystem>();
    ps->playOnAwake = false;
    // Off, so that switching the confetti on does not itself count as a play.
    for (const char* n : {"ConfettiPump1", "ConfettiPump2", "ConfettiDrop"})
        confetti->createChild(n)->addComponent<engine::AudioSource>()->playOnAwake = false;
    // Effects off comes first because the call log is not cleared between rounds: the count must
    // be 0 after the first and 1 after the second.
    for (int sfx : {0, 1}) {
        GameModel::gamePrefs->sfxOn = static_cast<int16_t>(sfx);
        controller->playCelebration(2);
        EXPECT_EQ(GameModel::lastRewardAnim, 2);
        frames(0.1);
        EXPECT_TRUE(confetti->activeSelf());
        EXPECT_TRUE(ps->isPlaying());
        EXPECT_EQ(plays(confetti->find("ConfettiDrop")), sfx) << "sound effects " << sfx;
        // With the 0.1 s already run this makes 8.1 s, just past the end of the celebration.
        frames(8.0);
        EXPECT_FALSE(confetti->activeSelf());
    }
    // No child belongs to 9: the number is still recorded, but the confetti stays off.
    controller->playCelebration(9);
    EXPECT_EQ(GameModel::lastRewardAnim, 9);
    frames(0.1);
    EXPECT_FALSE(confetti->activeSelf());
}

TEST_F(CelebrationTest, FireworkParticlesDyingTogetherTakePoolCopiesInTurn) {
    engine::GameObject* rockets = scene_->createRoot("Rockets");
    // Inactive until the sound names and pools are filled in, since the pools are built from them
    // once the object runs.
    rockets->setActive(false);
    auto* ps = rockets->addComponent<engine::ParticleSystem>();
    ps->playOnAwake = false;
    ps->startLifetime = 0.5f;
    auto* sounds = rockets->addComponent<ParticleEndSound>();
    sounds->audioExplosion = {"SFX/Bang1", "SFX/Bang2"};
    sounds->pools = {{"AudioExplosion", "Bang", 2}, {"Unused", "Bang", 1}};
    rockets->setActive(true);
    frames(0.05);
    ASSERT_TRUE(sounds->poolsBuilt());
    ASSERT_EQ(sounds->poolDictionary["AudioExplosion"].size(), 2u);
    EXPECT_EQ(ParticleEndSound::SharedInstance, sounds);
    for (engine::GameObject* copy : sounds->poolDictionary["AudioExplosion"]) {
        const auto* a = copy->getComponent<engine::AudioSource>();
        EXPECT_GE(a->volume(), 0.3f);
        EXPECT_LE(a->volume(), 0.7f);
        EXPECT_FALSE(copy->activeSelf());
    }
    // Copied before any sound is spawned, because taking copies in turn may reorder the pool
    // itself.
    std::vector<engine::GameObject*> order(sounds->poolDictionary["AudioExplosion"].begin(),
                                           sounds->poolDictionary["AudioExplosion"].end());
    ps->emit(3);
    // Longer than the 0.5 s lifetime, so the three particles emitted together have all died by the
    // end.
    frames(0.6);
    // Three bangs from two copies: first, second, then the first again.
    EXPECT_EQ(plays(order[0]), 2);
    EXPECT_EQ(plays(order[1]), 1);
    EXPECT_EQ(sounds->SpawnFromPool("NoSuchTag", {}), nullptr);
    frames(1.6);
    EXPECT_FALSE(order[0]->activeSelf()) << "switched off after the return time";
}

TEST_F(CelebrationTest, FireworksStaySilentWhenEffectsWereOffAtTheirFirstFrame) {
    GameModel::gamePrefs->sfxOn = 0;
    engine::GameObject* rockets = scene_->createRoot("Rockets");
    auto* sounds = rockets->addComponent<ParticleEndSound2>();
    sounds->pools = {{"AudioExplosion2", "Bang", 2}};
    frames(0.05);
    GameModel::gamePrefs->sfxOn = 1;
    EXPECT_FALSE(sounds->poolsBuilt());
    // Effects are on again by now, but no pool was built in the first frames, so a spawn request
    // gives null.
    EXPECT_EQ(sounds->SpawnFromPool("AudioExplosion2", {}), nullptr);
    EXPECT_EQ(ParticleEndSound2::SharedInstance, sounds);
    // The two classes keep separate shared instances; the cast to FireworkSounds allows the
    // comparison.
    EXPECT_NE(ParticleEndSound::SharedInstance, static_cast<FireworkSounds*>(sounds));
}

TEST_F(CelebrationTest, ButtonSoundsByName) {
    engine::GameObject* root = scene_->createRoot("AudioController");
    root->setActive(false);
    auto* audio = root->addComponent<AudioController>();
    audio->click = root->createChild("Click");
    audio->close = root->createChild("Close");
    audio->nope = root->createChild("Nope");
    for (engine::GameObject* go : {audio->click, audio->close, audio->nope})
        go->addComponent<engine::AudioSource>()->playOnAwake = false;
    root->setActive(true);
    struct Case {
        const char* button;
        int click, close, nope;
    };
    // Settings and gallery share the click and back has the close sound, while store and forward
    // play none of the three.
    const Case cases[] = {{"settings", 1, 0, 0}, {"gallery", 1, 0, 0}, {"back", 0, 1, 0},
                          {"nope", 0, 0, 1},     {"store", 0, 0, 0},   {"forward", 0, 0, 0}};
    for (const Case& c : cases) {
        for (engine::GameObject* go : {audio->click, audio->close, audio->nope})
            go->getComponent<engine::AudioSource>()->clearCalls();
        audio->playSound(c.button);
        EXPECT_EQ(plays(audio->click), c.click) << c.button;
        EXPECT_EQ(plays(audio->close), c.close) << c.button;
        EXPECT_EQ(plays(audio->nope), c.nope) << c.button;
    }
    GameModel::gamePrefs->sfxOn = 0;
    audio->click->getComponent<engine::AudioSource>()->clearCalls();
    audio->playSound("settings");
    EXPECT_EQ(plays(audio->click), 0);
}

}  // namespace
