// Particle effects: the calls the game makes, recorded, and a small simulation of live particles.
#pragma once

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Random.h"

namespace engine {

// A colour key of the colour-over-lifetime gradient (time 0..1 of a particle's life).
struct GradientColorKey {
    Color color;
    float time = 0;
};

struct Particle {
    Vec3 position;  // world units
    float startLifetime = 0;
    float remainingLifetime = 0;
    float startSize = 1;
    Color startColor;
};

// Without a window it keeps the particles it would draw: each is born at the effect's world
// position (plus the shape radius), lives its start lifetime and is counted in `particles()`.
// Every call the game makes is appended to `calls()` ("play", "stop", "clear", "emit 5",
// "startColor 1 0 0 1", "emission on", "rate 12", "simulationSpeed 2") for tests to read.
class ParticleSystem : public Behaviour<ParticleSystem> {
  public:
    const char* typeName() const override { return "ParticleSystem"; }
    bool readFields(ComponentFields& fields) override;
    void onEnable() override;
    void onDisable() override;
    // Frame step: ages the particles, removes the dead, emits at the rate while playing.
    void update(float dt) override;

    void play();
    // Stops emitting; particles already out live on unless `clearParticles`.
    void stop(bool clearParticles = false);
    void clear();
    void emit(int count);
    bool isPlaying() const { return playing_; }
    // Playing or with particles still alive.
    bool isAlive() const { return playing_ || !particles_.empty(); }

    Color startColor() const { return startColor_; }
    void setStartColor(Color c);
    bool emissionEnabled() const { return emission_; }
    void setEmissionEnabled(bool on);
    float rateOverTime() const { return rate_; }
    void setRateOverTime(float perSecond);
    float simulationSpeed() const { return simulationSpeed_; }
    void setSimulationSpeed(float s);
    void setStartSize(float minSize, float maxSize);
    float startSizeMin() const { return sizeMin_; }
    float startSizeMax() const { return sizeMax_; }
    const std::vector<GradientColorKey>& colorOverLifetime() const { return colorKeys_; }
    // Replaces the gradient's colour keys (their times are the caller's to keep).
    void setColorOverLifetime(std::vector<GradientColorKey> keys);

    float startLifetime = 1;
    float duration = 1;
    bool looping = true;
    bool playOnAwake = true;
    int maxParticles = 1000;
    float shapeRadius = 0;

    // Live particles (position and lifetimes), as the game reads them back.
    const std::vector<Particle>& particles() const { return particles_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

  private:
    void spawn(int count);
    void record(std::string call) { calls_.push_back(std::move(call)); }
    bool playing_ = false;
    bool emission_ = true;
    float rate_ = 10;
    float simulationSpeed_ = 1;
    float sizeMin_ = 1, sizeMax_ = 1;
    Color startColor_;
    std::vector<GradientColorKey> colorKeys_;
    float time_ = 0;      // since play, for the duration of a non-looping effect
    float emitDebt_ = 0;  // fraction of a particle owed by the rate
    std::vector<Particle> particles_;
    std::vector<std::string> calls_;
    Random random_{7};
};

}  // namespace engine
