// Particle and sound components: the calls the game makes are recorded, and headless playback keeps time.
#include <gtest/gtest.h>

#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/Particles.h"
#include "platform/Scene.h"

namespace {

using Calls = std::vector<std::string>;

TEST(ParticleSystemTest, RecordsTheGamesCallsAndKeepsLiveParticles) {
    engine::Scene scene;
    auto* go = scene.createRoot("CharSetPS");
    go->transform().localPosition = {1, 2, 3};
    auto* ps = go->addComponent<engine::ParticleSystem>();  // plays on awake
    ps->setEmissionEnabled(false);
    ps->stop();
    ps->play();
    ps->emit(3);
    ps->setStartColor({1, 0.5f, 0, 1});
    EXPECT_EQ(ps->calls(), (Calls{"play", "emission off", "stop", "play", "emit 3", "startColor 1 0.5 0 1"}));
    ASSERT_EQ(ps->particleCount(), 3);
    EXPECT_EQ(ps->particles()[0].position, (engine::Vec3{1, 2, 3}));

    // Particles age with the frames and die at the end of their lifetime.
    ps->startLifetime = 1;
    ps->update(0.6f);
    EXPECT_NEAR(ps->particles()[0].remainingLifetime, 0.4f, 1e-6f);
    ps->update(0.5f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isPlaying());

    // Emission at a rate while playing, capped by the maximum.
    ps->setEmissionEnabled(true);
    ps->setRateOverTime(10);
    ps->maxParticles = 4;
    ps->startLifetime = 100;
    ps->update(0.35f);
    EXPECT_EQ(ps->particleCount(), 3);
    ps->update(1.0f);
    EXPECT_EQ(ps->particleCount(), 4);
    ps->clear();
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST(ParticleSystemTest, SwitchingTheObjectOffStopsTheEffect) {
    engine::Scene scene;
    auto* go = scene.createRoot("Confetti1");
    auto* ps = go->addComponent<engine::ParticleSystem>();
    ps->emit(5);
    go->setActive(false);
    EXPECT_FALSE(ps->isAlive());
    ps->playOnAwake = false;
    go->setActive(true);
    EXPECT_FALSE(ps->isPlaying());
}

TEST(AudioSourceTest, RecordsCallsAndPlaysForTheClipsLength) {
    engine::AudioClips::setLength("SFX/WordFound", 0.5f);
    engine::Scene scene;
    auto* go = scene.createRoot("WordFoundSFX");
    auto* src = go->addComponent<engine::AudioSource>();  // no clip yet: nothing plays on awake
    EXPECT_FALSE(src->isPlaying());
    src->setClip("SFX/WordFound");
    src->setPitch(2);
    src->setVolume(1.7f);  // kept within 0..1
    src->play();
    src->playOneShot("SFX/Click", 0.3f);
    EXPECT_EQ(src->calls(),
              (Calls{"clip SFX/WordFound", "pitch 2", "volume 1", "play", "playOneShot SFX/Click 0.3"}));
    src->update(0.2f);
    EXPECT_TRUE(src->isPlaying());
    src->update(0.1f);  // 0.3 s at double pitch covers the 0.5 s clip
    EXPECT_FALSE(src->isPlaying());

    src->setLoop(true);
    src->play();
    src->update(10);
    EXPECT_TRUE(src->isPlaying());
    src->pause();
    EXPECT_FALSE(src->isPlaying());
    src->unPause();
    src->stop();
    EXPECT_FALSE(src->isPlaying());

    src->playDelayed(0.5f);
    src->update(0.3f);
    EXPECT_FALSE(src->isPlaying());
    src->update(0.3f);
    EXPECT_TRUE(src->isPlaying());
    engine::AudioClips::reset();
}

TEST(AudioSourceTest, PooledSoundsPlayEachTimeTheirObjectIsActivated) {
    engine::Scene scene;
    auto* pool = scene.createRoot("Pool");
    auto* copy = pool->createChild("AudioExplosion");
    copy->setActive(false);
    auto* src = copy->addComponent<engine::AudioSource>();
    src->setClip("SFX/Boom");
    src->clearCalls();
    copy->setActive(true);
    copy->setActive(false);
    copy->setActive(true);
    EXPECT_EQ(src->calls(), (Calls{"play", "play"}));
    engine::AudioListener::setVolume(0);
    engine::AudioListener::setPaused(true);
    src->update(5);
    EXPECT_TRUE(src->isPlaying());  // a paused listener holds every source where it is
    engine::AudioListener::reset();
}

}  // namespace
