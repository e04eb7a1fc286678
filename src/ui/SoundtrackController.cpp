// The soundtrack player: skin music on load, fades on the frame clock, and the ad-free choice gate.
#include "ui/SoundtrackController.h"

#include <algorithm>
#include <cmath>

#include "model/GameModel.h"
#include "platform/ComponentRegistry.h"
#include "platform/GameObject.h"
#include "platform/Widgets.h"
#include "storage/Prefs.h"

engine::AudioSource* SoundtrackController::source() const {
    return gameObject() ? gameObject()->getComponent<engine::AudioSource>() : nullptr;
}

void SoundtrackController::onEnable() {
    GameModel::GMSkinSoundtrackLoaded.subscribe(this, [this](int32_t skin) { updateSkin(skin); });
}

void SoundtrackController::start() {
    if (auto* s = source()) stVolumeIs = s->volume();
}

void SoundtrackController::update(float dt) {
    if (stVolumeShouldBe == stVolumeIs) return;
    // A bad target (from a damaged setting) would never be reached; stop fading instead.
    if (!std::isfinite(stVolumeShouldBe)) stVolumeShouldBe = stVolumeIs;
    const float step = std::max(0.0f, dt);
    if (stVolumeShouldBe > stVolumeIs)
        stVolumeIs = std::min(stVolumeShouldBe, stVolumeIs + kFadeInRate * step);
    else
        stVolumeIs = std::max(stVolumeShouldBe, stVolumeIs - kFadeOutRate * step);
    if (auto* s = source()) s->setVolume(stVolumeIs);
}

void SoundtrackController::setVolume(float v) {
    stVolumeShouldBe = v;
    stVolumeIs = v;
    if (auto* s = source()) s->setVolume(v);
}

void SoundtrackController::playSoundtrack() {
    if (auto* s = source()) s->play();
}

void SoundtrackController::pauseSoundtrack() {
    if (auto* s = source()) s->pause();
}

void SoundtrackController::stopSoundtrack() {
    if (auto* s = source()) s->stop();
}

void SoundtrackController::updateSkin(int32_t skin) {
    if (skin == lastSkin) return;
    auto* s = source();
    if (s) s->stop();
    // A failed load leaves no track of this skin (the cache keeps the previous skin's): the old music
    // stays stopped and this skin is not asked again.
    const auto& track = GameModel::skinSoundtrack;
    const bool ownTrack = track && track->path == "Assets/Skins/Soundtracks/Theme" + std::to_string(skin);
    if (s && ownTrack) {
        s->setClip(track->path);
        if (GameModel::gamePrefs && GameModel::gamePrefs->musOn == 1) s->play();
    }
    lastSkin = skin;
}

void SoundtrackController::loadTrack(const std::string&) {}

void SoundtrackSelItem::start() {
    if (GameModel::gameUnlockLevel() != 0) return;
    if (auto* t = gameObject()->getComponent<engine::Toggle>()) t->interactable = false;
}

void registerSoundtrackComponents() {
    engine::ComponentRegistry::add<SoundtrackController>("SoundtrackController");
    engine::ComponentRegistry::add<SoundtrackSelItem>("SoundtrackSelItem");
}
