// Firework sounds: the pools of sound objects, and the launch and bang of each watched particle.
#include "ui/ParticleEndSound.h"

#include <algorithm>

#include "model/GameModel.h"
#include "platform/Audio.h"
#include "platform/ComponentFields.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace {

// Plays a sound when a watched particle is born and another when it dies, using sound objects that
// are created once and then reused. start fills one queue per tag; lateUpdate looks at the live
// particles each frame and calls playTag for those just born or about to die. playTag goes through
// the instance in the shared slot, so a component may watch its own particle system and still draw
// on another one's pools. SpawnFromPool rotates the queue, and switchOffAfter silences the copy
// after the pool wait.
bool sfxOn() {
    return GameModel::gamePrefs && GameModel::gamePrefs->sfxOn == 1;
}

}  // namespace

// The queues, the built flag, the particle system pointer and the particle buffer are left at
// their defaults. Copying them would leave the clone pointing at the original's sound objects and
// particle system.
FireworkSounds::FireworkSounds(const FireworkSounds& other)
    : engine::Component(other),
      poolReturnTimer(other.poolReturnTimer),
      explosionMinVolume(other.explosionMinVolume),
      explosionMaxVolume(other.explosionMaxVolume),
      explosionPitchMin(other.explosionPitchMin),
      explosionPitchMax(other.explosionPitchMax),
      shootMinVolume(other.shootMinVolume),
      shootMaxVolume(other.shootMaxVolume),
      shootPitchMin(other.shootPitchMin),
      shootPitchMax(other.shootPitchMax),
      audioExplosion(other.audioExplosion),
      audioShot(other.audioShot),
      pools(other.pools),
      poolWait(other.poolReturnTimer) {}

void FireworkSounds::awake() {
    sharedSlot() = this;
    // poolWait was built with the default 1.5 s, so it is made again from the current
    // poolReturnTimer.
    poolWait = engine::Wait(poolReturnTimer);
}

void FireworkSounds::onDestroy() {
    // A newer instance may have taken the slot since; clearing it then would silence that one too.
    if (sharedSlot() == this) sharedSlot() = nullptr;
}

void FireworkSounds::start() {
    // Sound effects off now means silent fireworks for this scene, even if they are switched on later.
    if (!sfxOn()) return;
    engine::Scene* scene = gameObject()->scene();
    if (!scene) return;
    for (const FireworkSoundPool& pool : pools) {
        // Two pools with the same tag end up in one queue, and a pool of size 0 still gets an
        // empty queue, which SpawnFromPool treats like an unknown tag.
        auto& queue = poolDictionary[pool.tag];
        for (int32_t n = 0; n < pool.size; ++n) {
            engine::GameObject* copy = scene->instantiate(pool.soundTemplate, gameObject());
            if (!copy) break;
            if (auto* a = copy->getComponent<engine::AudioSource>()) {
                const bool bang = pool.tag == explosionTag();
                const bool shot = pool.tag == shotTag();
                const auto& clips = bang ? audioExplosion : audioShot;
                // A pool with some other tag, or without clips to choose from, keeps the clip,
                // volume and pitch of its template.
                if ((bang || shot) && !clips.empty()) {
                    // Clip, volume and pitch are drawn once per copy and kept. Variety between
                    // launches comes from rotating through the copies, so a pool of size 1 repeats
                    // the same sound.
                    a->setClip(
                        clips[static_cast<size_t>(GameModel::rnd.range(0, static_cast<int>(clips.size())))]);
                    a->setVolume(bang ? GameModel::rnd.range(explosionMinVolume, explosionMaxVolume)
                                      : GameModel::rnd.range(shootMinVolume, shootMaxVolume));
                    a->setPitch(bang ? GameModel::rnd.range(explosionPitchMin, explosionPitchMax)
                                     : GameModel::rnd.range(shootPitchMin, shootPitchMax));
                }
            }
            copy->setActive(false);
            queue.push_back(copy);
        }
    }
    poolsBuilt_ = true;
}

engine::GameObject* FireworkSounds::SpawnFromPool(const std::string& tag, engine::Vec3 position) {
    if (!sfxOn() || !poolsBuilt_) return nullptr;
    auto it = poolDictionary.find(tag);
    if (it == poolDictionary.end() || it->second.empty()) return nullptr;
    engine::GameObject* go = it->second.front();
    it->second.pop_front();
    // Taken again while still sounding, the copy starts its sound over.
    go->setActive(false);
    go->setActive(true);
    go->setWorldPosition(position);
    // The copy goes straight back to the end, so the queue keeps its length: A, B, C becomes B, C,
    // A. The fourth request takes A again, even if it is still sounding.
    it->second.push_back(go);
    return go;
}

void FireworkSounds::playTag(const char* tag, engine::Vec3 position) {
    FireworkSounds* shared = sharedSlot();
    if (!shared) return;
    engine::GameObject* go = shared->SpawnFromPool(tag, position);
    // The copy belongs to the shared instance, but the routine that switches it off runs on this
    // component.
    if (go) startRoutine(switchOffAfter(go, go->serial()));
}

engine::Routine FireworkSounds::switchOffAfter(engine::GameObject* go, uint64_t serial) {
    co_await poolWait;
    // The pool owner may have gone with its scene; only a live copy is switched off.
    FireworkSounds* shared = sharedSlot();
    if (!shared) co_return;
    // After the wait, go may point to a destroyed object, so it is first compared by address with
    // the queued copies. The serial must match as well before the object is touched.
    for (const auto& [tag, queue] : shared->poolDictionary)
        for (engine::GameObject* g : queue)
            if (g == go && g->serial() == serial) {
                go->setActive(false);
                co_return;
            }
}

void FireworkSounds::lateUpdate(float dt) {
    if (!sfxOn()) return;
    if (!pSystem) pSystem = gameObject()->getComponent<engine::ParticleSystem>();
    if (!pSystem) return;
    // The buffer grows to the system's maximum and does not shrink, so later frames reuse its
    // memory.
    if (particles.size() < static_cast<size_t>(pSystem->maxParticles))
        particles.resize(static_cast<size_t>(pSystem->maxParticles));
    const auto& live = pSystem->particles();
    const size_t count = std::min(live.size(), particles.size());
    std::copy(live.begin(), live.begin() + static_cast<std::ptrdiff_t>(count), particles.begin());
    for (size_t i = 0; i < count; ++i) {
        const engine::Particle& p = particles[i];
        // Each test covers a window one frame wide. With dt 0.02 and a lifetime of 1.0, a particle
        // with 0.99 left counts as just born (at least 0.98) and one with 0.015 left as dying. A
        // lifetime shorter than dt can pass both tests in one frame.
        if (!audioExplosion.empty() && p.remainingLifetime < dt) playTag(explosionTag(), p.position);
        if (!audioShot.empty() && p.remainingLifetime >= p.startLifetime - dt) playTag(shotTag(), p.position);
    }
}

bool FireworkSounds::readFields(engine::ComponentFields& f) {
    bool ok = f.get("poolReturnTimer", poolReturnTimer) && f.get("explosionMinVolume", explosionMinVolume) &&
              f.get("explosionMaxVolume", explosionMaxVolume) &&
              f.get("explosionPitchMin", explosionPitchMin) &&
              f.get("explosionPitchMax", explosionPitchMax) && f.get("shootMinVolume", shootMinVolume) &&
              f.get("shootMaxVolume", shootMaxVolume) && f.get("shootPitchMin", shootPitchMin) &&
              f.get("shootPitchMax", shootPitchMax) && f.get("audioExplosion", audioExplosion) &&
              f.get("audioShot", audioShot);
    if (!ok) return false;
    const nlohmann::json* list = f.raw("pools");
    // Without a "pools" entry the present list stays as it is.
    if (!list) return true;
    if (!list->is_array()) {
        f.fail("field 'pools': expected a list of {tag, soundTemplate, size}");
        return false;
    }
    pools.clear();
    for (const auto& entry : *list) {
        // The null default makes a missing key fail the type test like a wrong type does. The
        // object test has to come first, because value() throws on anything else.
        if (!entry.is_object() || !entry.value("tag", nlohmann::json()).is_string() ||
            !entry.value("soundTemplate", nlohmann::json()).is_string() ||
            !entry.value("size", nlohmann::json()).is_number_integer()) {
            f.fail("field 'pools': each pool needs a text tag and soundTemplate and a whole size");
            return false;
        }
        FireworkSoundPool pool;
        pool.tag = entry["tag"].get<std::string>();
        pool.soundTemplate = entry["soundTemplate"].get<std::string>();
        // Sizes are held to 0 to 256: -3 becomes 0 and 1000 becomes 256.
        pool.size = std::max(0, std::min(entry["size"].get<int32_t>(), 256));
        pools.push_back(std::move(pool));
    }
    return true;
}
