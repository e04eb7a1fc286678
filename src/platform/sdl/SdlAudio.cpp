// Sound through SDL2_mixer.
#include "platform/sdl/SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "platform/AssetDelivery.h"
#include "platform/FileUtil.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace engine {
namespace fs = std::filesystem;
namespace {

// Plays sources' clips as music or on a fixed set of mixer channels. clip() loads each sound once
// and caches it; play() and playOneShot() start it and note in voices_ or musicSource_ which
// source it belongs to. frame() has to run regularly: it reapplies volumes, follows the listener's
// pause and forgets sounds that have ended. Sources are held by address and read again in frame(),
// so one must be stopped before it is destroyed.
constexpr int kChannels = 32;

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

SdlAudio::SdlAudio() {
    // Each failure below undoes what was started before it and leaves open_ false, which turns
    // playback calls into no-ops instead of errors.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::info(std::string("No audio device (") + SDL_GetError() + "); the game runs silent.");
        return;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::info(std::string("No audio device (") + Mix_GetError() + "); the game runs silent.");
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kChannels);
    voices_.resize(kChannels);
    open_ = true;
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    // Playback stops before anything is freed, so the mixer is not left reading a freed chunk; the
    // device closes only after the clips are gone.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [name, c] : clips_) {
        if (c.chunk) Mix_FreeChunk(c.chunk);
        if (c.music) Mix_FreeMusic(c.music);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::isMusic(const std::string& clip) {
    const std::string l = lower(clip);
    // "music/" counts only at the start, "soundtracks/" anywhere: "Music/a" and
    // "Audio/Soundtracks/a" are music, "Audio/Music/a" is not.
    return l.rfind("music/", 0) == 0 || l.find("soundtracks/") != std::string::npos;
}

std::string SdlAudio::findFile(const std::string& name) const {
    if (!isContainedName(name)) return {};
    // Every ending is tried in the first root before the second is looked at, so a .wav under
    // Resources wins over an .ogg under AssetDelivery.
    for (const std::string& root : {Resources::root(), AssetDelivery::root()}) {
        if (root.empty()) continue;
        for (const char* ext : {".ogg", ".wav", ""}) {
            const fs::path file = fs::path(root) / (name + ext);
            std::error_code ec;
            // The error_code form does not throw; a path that cannot be examined counts as absent.
            if (fs::is_regular_file(file, ec)) return file.string();
        }
    }
    return {};
}

// `music` matters only on the first load of a name; afterwards the cached form is returned,
// whichever was asked for.
const SdlAudio::Clip* SdlAudio::clip(const std::string& name, bool music) {
    if (auto it = clips_.find(name); it != clips_.end()) return &it->second;
    if (missing_.count(name)) return nullptr;
    const std::string file = findFile(name);
    Clip c;
    if (!file.empty()) {
        if (music) {
            c.music = Mix_LoadMUS(file.c_str());
        } else {
            c.chunk = Mix_LoadWAV(file.c_str());
        }
    }
    if (!c.chunk && !c.music) {
        Log::error("Sound not found or unreadable: " + name +
                   (file.empty() ? "" : " (" + std::string(Mix_GetError()) + ")"));
        // Remembering the failure spares a disk search and another log line each time the sound is
        // asked for again.
        missing_.insert(name);
        return nullptr;
    }
    // The sources keep time by clip length; now it is known.
    if (c.chunk) {
        // Mix_LoadWAV converts samples to the device's format, so the length follows from the
        // device's figures, not the file's: 352800 bytes of 16-bit stereo at 44100 Hz are 352800 /
        // (2 * 2 * 44100) = 2 seconds.
        int freq = 0, channels = 0;
        Uint16 format = 0;
        if (Mix_QuerySpec(&freq, &format, &channels) && freq > 0 && channels > 0) {
            const int bytes = SDL_AUDIO_BITSIZE(format) / 8;
            if (bytes > 0)
                AudioClips::setLength(name, static_cast<float>(c.chunk->alen) / (bytes * channels * freq));
        }
    } else if (const double d = Mix_MusicDuration(c.music); d > 0) {
        AudioClips::setLength(name, static_cast<float>(d));
    }
    return &clips_.emplace(name, c).first->second;
}

int SdlAudio::volumeOf(const AudioSource& source, float scale) const {
    if (source.mute()) return 0;
    // Clamped after multiplying, so a scale above 1 can lift a quiet source but not exceed full
    // volume: 0.5 * 0.5 * 1 gives 32 of 128.
    const float v = std::clamp(source.volume() * scale * AudioListener::volume(), 0.0f, 1.0f);
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

// Mix_Playing also counts paused channels, so a paused voice still passes and frame() does not
// discard it. The chunk comparison ties the channel's sound to the voice noted for it.
bool SdlAudio::sounding(int channel) const {
    const Voice& v = voices_[static_cast<size_t>(channel)];
    return v.source && Mix_Playing(channel) && Mix_GetChunk(channel) == v.chunk;
}

void SdlAudio::play(const AudioSource& source) {
    if (!open_ || source.clip().empty()) return;
    const bool music = isMusic(source.clip());
    const Clip* c = clip(source.clip(), music);
    if (!c) return;
    // The loaded form decides, not `music`: if playOneShot() loaded this name first, it is cached
    // as a chunk and plays on a channel.
    if (c->music) {
        Mix_VolumeMusic(volumeOf(source, 1));
        // Loop counts differ: here 1 means play once, while Mix_PlayChannel below takes 0 for
        // that. -1 repeats without end in both.
        if (Mix_PlayMusic(c->music, source.loop() ? -1 : 1) == 0) {
            musicSource_ = &source;
            musicPaused_ = false;
        }
        return;
    }
    // A source plays one clip at a time; playing again starts it over.
    for (int ch = 0; ch < kChannels; ++ch) {
        Voice& v = voices_[static_cast<size_t>(ch)];
        if (v.source == &source && !v.oneShot) {
            if (sounding(ch)) Mix_HaltChannel(ch);
            v = Voice{};
        }
    }
    const int ch = Mix_PlayChannel(-1, c->chunk, source.loop() ? -1 : 0);
    if (ch < 0 || ch >= kChannels) return;  // every channel busy: this sound is dropped
    Mix_Volume(ch, volumeOf(source, 1));
    voices_[static_cast<size_t>(ch)] = Voice{&source, c->chunk, 1, false, false};
    // frame() acts only when the listener's pause changes, so a sound started during a pause must
    // be held here.
    if (listenerPaused_) Mix_Pause(ch);
}

void SdlAudio::playOneShot(const AudioSource& source, const std::string& name, float volumeScale) {
    if (!open_ || name.empty()) return;
    const Clip* c = clip(name, false);
    if (!c || !c->chunk) return;
    // Earlier sounds of the source are left alone, so one-shots can overlap each other and its
    // main clip.
    const int ch = Mix_PlayChannel(-1, c->chunk, 0);
    if (ch < 0 || ch >= kChannels) return;
    Mix_Volume(ch, volumeOf(source, volumeScale));
    voices_[static_cast<size_t>(ch)] = Voice{&source, c->chunk, volumeScale, true, false};
    if (listenerPaused_) Mix_Pause(ch);
}

// Ends one-shots as well as the source's main clip, unlike pause(), which passes over one-shots.
void SdlAudio::stop(const AudioSource& source) {
    if (!open_) return;
    for (int ch = 0; ch < kChannels; ++ch) {
        Voice& v = voices_[static_cast<size_t>(ch)];
        if (v.source != &source) continue;
        if (sounding(ch)) Mix_HaltChannel(ch);
        v = Voice{};
    }
    if (musicSource_ == &source) {
        Mix_HaltMusic();
        musicSource_ = nullptr;
    }
}

void SdlAudio::pause(const AudioSource& source, bool paused) {
    if (!open_) return;
    for (int ch = 0; ch < kChannels; ++ch) {
        Voice& v = voices_[static_cast<size_t>(ch)];
        if (v.source != &source || v.oneShot || !sounding(ch)) continue;
        // Recorded even while the listener is paused, so that frame() knows whether to resume this
        // voice when the listener's pause ends.
        v.paused = paused;
        if (paused) {
            Mix_Pause(ch);
        } else if (!listenerPaused_) {
            Mix_Resume(ch);
        }
    }
    if (musicSource_ == &source) {
        musicPaused_ = paused;
        if (paused) {
            Mix_PauseMusic();
        } else if (!listenerPaused_) {
            Mix_ResumeMusic();
        }
    }
}

void SdlAudio::frame() {
    if (!open_) return;
    const bool listenerPaused = AudioListener::paused();
    for (int ch = 0; ch < kChannels; ++ch) {
        Voice& v = voices_[static_cast<size_t>(ch)];
        if (!v.source) continue;
        if (!sounding(ch)) {
            v = Voice{};
            continue;
        }
        // Reapplied on each call, so changes to volume, mute or the listener's volume reach sounds
        // already playing.
        Mix_Volume(ch, volumeOf(*v.source, v.scale));
        if (listenerPaused != listenerPaused_) {
            if (listenerPaused) {
                Mix_Pause(ch);
            } else if (!v.paused) {
                Mix_Resume(ch);
            }
        }
    }
    if (musicSource_) {
        if (!Mix_PlayingMusic()) {
            musicSource_ = nullptr;
        } else {
            Mix_VolumeMusic(volumeOf(*musicSource_, 1));
            if (listenerPaused != listenerPaused_) {
                if (listenerPaused) {
                    Mix_PauseMusic();
                } else if (!musicPaused_) {
                    Mix_ResumeMusic();
                }
            }
        }
    }
    // Updated last, because the channel and music steps above both compare against the previous
    // call's state.
    listenerPaused_ = listenerPaused;
}

}  // namespace engine
