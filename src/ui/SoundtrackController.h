// The soundtrack player on the kept "Soundtrack" object: the skin's music and its volume fades.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Audio.h"
#include "platform/Component.h"

class SoundtrackController : public engine::Behaviour<SoundtrackController> {
  public:
    static constexpr float kMusicOnVolume = 0.15f;
    // Volume per second of frame time while fading in, and while fading out.
    static constexpr float kFadeInRate = 0.1f;
    static constexpr float kFadeOutRate = 0.3f;

    const char* typeName() const override { return "SoundtrackController"; }
    void onEnable() override;
    void start() override;
    void update(float dt) override;

    // Target and current volume at once, without a fade.
    void setVolume(float v);
    void playSoundtrack();
    void pauseSoundtrack();
    void stopSoundtrack();
    // A skin's music finished loading: play it unless it is the track already in the source.
    void updateSkin(int32_t skin);
    // Tracks come only from the skin loads.
    void loadTrack(const std::string& trackPath);

    // Written directly by the music switch of the settings, so the music fades toward it.
    float stVolumeShouldBe = 0;
    float stVolumeIs = 0;
    // The skin whose track is in the source.
    int32_t lastSkin = -1;

  private:
    engine::AudioSource* source() const;
};

// Marks a soundtrack choice that only players without ads may pick.
class SoundtrackSelItem : public engine::Behaviour<SoundtrackSelItem> {
  public:
    const char* typeName() const override { return "SoundtrackSelItem"; }
    void start() override;
};

void registerSoundtrackComponents();
