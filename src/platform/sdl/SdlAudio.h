// Sound through SDL2_mixer: effects on mixing channels, the soundtrack on the music channel.
#pragma once

#include <SDL_mixer.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/Audio.h"

namespace engine {

// Plays what AudioSource components ask. Clips are files found by name under the resource folder or
// the delivered-asset folder (name + ".ogg" or ".wav", or the exact name); a missing one is silent
// with one log line. Clips under "Music/" or in a "Soundtracks" folder stream on the music channel.
// Without an audio device (a display-less test machine) it opens nothing and stays silent.
class SdlAudio : public AudioOutput {
  public:
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool open() const { return open_; }

    void play(const AudioSource& source) override;
    void playOneShot(const AudioSource& source, const std::string& clip, float volumeScale) override;
    void stop(const AudioSource& source) override;
    void pause(const AudioSource& source, bool paused) override;

    // Frame step: volumes and mutes of the sounding sources, and the listener's volume and pause.
    void frame();

  private:
    struct Clip {
        Mix_Chunk* chunk = nullptr;
        Mix_Music* music = nullptr;
    };
    struct Voice {
        const AudioSource* source = nullptr;
        Mix_Chunk* chunk = nullptr;
        float scale = 1;
        bool oneShot = false;
        bool paused = false;  // by its source
    };
    static bool isMusic(const std::string& clip);
    const Clip* clip(const std::string& name, bool music);
    std::string findFile(const std::string& name) const;
    int volumeOf(const AudioSource& source, float scale) const;
    bool sounding(int channel) const;

    bool open_ = false;
    bool listenerPaused_ = false;
    std::unordered_map<std::string, Clip> clips_;
    std::unordered_set<std::string> missing_;
    std::vector<Voice> voices_;  // by mixing channel
    const AudioSource* musicSource_ = nullptr;
    bool musicPaused_ = false;
};

}  // namespace engine
