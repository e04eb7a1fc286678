// Firework sounds: a launch sound when a particle is born and a bang when it dies, from pooled sound objects.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Graphics.h"
#include "platform/Math.h"
#include "platform/Particles.h"
#include "platform/Routine.h"

// One pool of sound objects: `size` copies of a scene template whose sound plays when it is activated.
struct FireworkSoundPool {
    std::string tag;
    std::string soundTemplate;
    int32_t size = 0;
};

// What the two firework sound classes share; each class keeps its own shared instance and tags.
class FireworkSounds : public engine::Component {
  public:
    FireworkSounds() = default;
    // A copy takes the settings; its pools are its own, built on its own first frame.
    FireworkSounds(const FireworkSounds& other);

    float poolReturnTimer = 1.5f;
    float explosionMinVolume = 0.3f;
    float explosionMaxVolume = 0.7f;
    float explosionPitchMin = 0.75f;
    float explosionPitchMax = 1.25f;
    float shootMinVolume = 0.05f;
    float shootMaxVolume = 0.1f;
    float shootPitchMin = 0.75f;
    float shootPitchMax = 1.25f;
    std::vector<std::string> audioExplosion;
    std::vector<std::string> audioShot;
    std::vector<FireworkSoundPool> pools;
    std::map<std::string, std::deque<engine::GameObject*>> poolDictionary;
    engine::ParticleSystem* pSystem = nullptr;
    std::vector<engine::Particle> particles;
    engine::Wait poolWait{1.5};

    // Takes the next sound object of the tag's pool, plays it at the position and queues it last;
    // nullptr while sound effects are off, before the pools are built or for an unknown tag.
    engine::GameObject* SpawnFromPool(const std::string& tag, engine::Vec3 position);
    bool poolsBuilt() const { return poolsBuilt_; }

    void awake() override;
    void start() override;
    void lateUpdate(float dt) override;
    void onDestroy() override;
    bool readFields(engine::ComponentFields& fields) override;

  protected:
    virtual const char* explosionTag() const = 0;
    virtual const char* shotTag() const = 0;
    virtual FireworkSounds*& sharedSlot() const = 0;

  private:
    void playTag(const char* tag, engine::Vec3 position);
    engine::Routine switchOffAfter(engine::GameObject* go, uint64_t serial);
    bool poolsBuilt_ = false;
};

class ParticleEndSound : public engine::CloneAs<ParticleEndSound, FireworkSounds> {
  public:
    using Pool = FireworkSoundPool;
    const char* typeName() const override { return "ParticleEndSound"; }
    // The instance created last; every instance of the class plays through its pools.
    static inline FireworkSounds* SharedInstance = nullptr;

  protected:
    const char* explosionTag() const override { return "AudioExplosion"; }
    const char* shotTag() const override { return "AudioShot"; }
    FireworkSounds*& sharedSlot() const override { return SharedInstance; }
};

class ParticleEndSound2 : public engine::CloneAs<ParticleEndSound2, FireworkSounds> {
  public:
    using Pool2 = FireworkSoundPool;
    const char* typeName() const override { return "ParticleEndSound2"; }
    static inline FireworkSounds* SharedInstance = nullptr;

  protected:
    const char* explosionTag() const override { return "AudioExplosion2"; }
    const char* shotTag() const override { return "AudioShot2"; }
    FireworkSounds*& sharedSlot() const override { return SharedInstance; }
};
