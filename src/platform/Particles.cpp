// Particle effects: recorded calls and the headless particle simulation.
#include "platform/Particles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/ComponentFields.h"
#include "platform/GameObject.h"

namespace engine {
namespace {

// Runs particle effects without drawing them: the game's calls are first written to a call log,
// then change the state that `update` advances. Each update ages and removes particles, then turns
// the emission rate into whole births through `emitDebt_`. Those births and explicit `emit` calls
// both go through `spawn`, which applies the `maxParticles` cap. Fields read from a scene go
// straight into the members and leave no trace in the call log.
std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

std::string colorText(Color c) {
    return number(c.r) + " " + number(c.g) + " " + number(c.b) + " " + number(c.a);
}

}  // namespace

bool ParticleSystem::readFields(ComponentFields& f) {
    f.get("startLifetime", startLifetime);
    f.get("duration", duration);
    f.get("looping", looping);
    f.get("playOnAwake", playOnAwake);
    f.get("maxParticles", maxParticles);
    f.get("shapeRadius", shapeRadius);
    f.get("startColor", startColor_);
    f.get("emission", emission_);
    f.get("rateOverTime", rate_);
    f.get("simulationSpeed", simulationSpeed_);
    std::vector<float> size;
    f.get("startSize", size);  // [size] or [min, max]
    // One number fixes the size, two give a range, and an empty list keeps the current range
    // without an error.
    if (size.size() == 1) {
        sizeMin_ = sizeMax_ = size[0];
    } else if (size.size() == 2) {
        sizeMin_ = size[0];
        sizeMax_ = size[1];
    } else if (!size.empty()) {
        f.fail("field 'startSize' must be [size] or [min, max]");
    }
    if (const auto* keys = f.raw("colorOverLifetime")) {
        // [{"time": t, "color": [r, g, b, a]}, ...]
        bool ok = keys->is_array();
        // Keys are collected aside and moved in only when the whole list is valid, so one bad
        // entry leaves the current gradient untouched.
        std::vector<GradientColorKey> parsed;
        for (size_t i = 0; ok && i < keys->size(); ++i) {
            const auto& k = (*keys)[i];
            ok = k.is_object() && k.contains("time") && k["time"].is_number() && k.contains("color") &&
                 k["color"].is_array() && k["color"].size() >= 3 && k["color"].size() <= 4;
            if (!ok) break;
            GradientColorKey g;
            g.time = k["time"].get<float>();
            const auto& c = k["color"];
            // Checked before the conversions below, because `get<float>` throws on a value such as
            // a string.
            for (const auto& ch : c) ok = ok && ch.is_number();
            if (!ok) break;
            g.color = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(),
                       c.size() == 4 ? c[3].get<float>() : 1};
            parsed.push_back(g);
        }
        if (ok) {
            colorKeys_ = std::move(parsed);
        } else {
            f.fail("field 'colorOverLifetime' must be a list of {\"time\": t, \"color\": [r, g, b, a]}");
        }
    }
    if (maxParticles < 0) f.fail("field 'maxParticles' must not be negative");
    if (startLifetime < 0 || duration < 0 || rate_ < 0)
        f.fail("lifetimes, duration and rate must not be negative");
    return f.ok();
}

void ParticleSystem::onEnable() {
    if (playOnAwake) play();
}

void ParticleSystem::onDisable() {
    // An effect switched off with its object stops and its particles vanish with it.
    playing_ = false;
    // Unlike `stop(true)`, this adds nothing to the call log.
    particles_.clear();
}

void ParticleSystem::play() {
    record("play");
    // Calling play on a running effect keeps its clock, so a non-looping one still ends on time;
    // after a stop it starts again from zero.
    if (!playing_) {
        time_ = 0;
        emitDebt_ = 0;
    }
    playing_ = true;
}

void ParticleSystem::stop(bool clearParticles) {
    record(clearParticles ? "stop clear" : "stop");
    playing_ = false;
    if (clearParticles) particles_.clear();
}

// Leaves `playing_` alone, so a running effect goes on emitting.
void ParticleSystem::clear() {
    record("clear");
    particles_.clear();
}

// Works whether or not the effect is playing or its emission is on; only the particle cap limits
// it.
void ParticleSystem::emit(int count) {
    record("emit " + std::to_string(count));
    spawn(count);
}

// Particles copy the colour at birth, so those already alive keep theirs.
void ParticleSystem::setStartColor(Color c) {
    record("startColor " + colorText(c));
    startColor_ = c;
}

void ParticleSystem::setEmissionEnabled(bool on) {
    record(on ? "emission on" : "emission off");
    emission_ = on;
}

void ParticleSystem::setRateOverTime(float perSecond) {
    // The log keeps the value as asked for, before clamping: -3 is recorded as "rate -3" while the
    // rate becomes 0.
    record("rate " + number(perSecond));
    rate_ = std::max(0.0f, perSecond);
}

void ParticleSystem::setSimulationSpeed(float s) {
    record("simulationSpeed " + number(s));
    simulationSpeed_ = std::max(0.0f, s);
}

void ParticleSystem::setStartSize(float minSize, float maxSize) {
    record("startSize " + number(minSize) + " " + number(maxSize));
    // Reversed arguments are put in order: (3, 1) gives the range 1 to 3.
    sizeMin_ = std::min(minSize, maxSize);
    sizeMax_ = std::max(minSize, maxSize);
}

void ParticleSystem::setColorOverLifetime(std::vector<GradientColorKey> keys) {
    std::string call = "colorOverLifetime";
    // The text has to be built before `keys` is moved from below.
    for (const auto& k : keys) call += " " + number(k.time) + ":" + colorText(k.color);
    record(std::move(call));
    colorKeys_ = std::move(keys);
}

void ParticleSystem::spawn(int count) {
    if (count <= 0) return;
    const Vec3 origin = gameObject() ? gameObject()->worldPosition() : Vec3{};
    // With a cap of 1000 and 998 alive, a request for 5 yields 2. `maxParticles` is public and may
    // drop below the live count, hence the floor at 0.
    const int room = std::max(0, maxParticles - particleCount());
    count = std::min(count, room);
    for (int i = 0; i < count; ++i) {
        Particle p;
        p.position = origin;
        if (shapeRadius > 0) {
            // A random angle over a full turn and a random distance place the particle on a disc
            // in the XY plane.
            const float a = random_.range(0.0f, 6.2831853f), r = random_.range(0.0f, shapeRadius);
            p.position = origin + Vec3{r * std::cos(a), r * std::sin(a), 0};
        }
        p.startLifetime = p.remainingLifetime = startLifetime;
        p.startSize = random_.range(sizeMin_, sizeMax_);
        p.startColor = startColor_;
        particles_.push_back(p);
    }
}

void ParticleSystem::update(float dt) {
    const float step = std::max(0.0f, dt) * simulationSpeed_;
    // Ageing comes before emission, so a newborn keeps its full lifetime until the next update. It
    // also comes before the `playing_` check, which lets particles die out after a stop.
    for (auto& p : particles_) p.remainingLifetime -= step;
    std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0; });
    if (!playing_) return;
    time_ += step;
    if (emission_ && rate_ > 0) {
        // Carries the fraction over: at rate 10 and a step of 0.25 the debt is 2.5, so 2 are born
        // and 0.5 stays; the next step makes 3. Births refused by the cap are not owed later.
        emitDebt_ += rate_ * step;
        const int n = static_cast<int>(emitDebt_);
        emitDebt_ -= static_cast<float>(n);
        spawn(n);
    }
    // Tested after emission, so the update that reaches the duration still emits.
    if (!looping && time_ >= duration) playing_ = false;
}

}  // namespace engine
