// Sound sources and the listener: the calls the game makes, recorded, with headless playback time.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/Component.h"

namespace engine {

// Lengths of sound clips by name, for headless playback; a clip nobody registered lasts 1 second.
class AudioClips {
  public:
    static void setLength(const std::string& clip, float seconds) { lengths()[clip] = seconds; }
    static float length(const std::string& clip);
    static void reset() { lengths().clear(); }

  private:
    static std::map<std::string, float>& lengths();
};

class AudioSource;

// Where sources sound when a back end plays them (the desktop mixer); without one they only keep
// time. The output reads volume, mute and the listener from the sources it plays.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // The source's clip starts from its beginning (play, or a delayed start coming due).
    virtual void play(const AudioSource& source) = 0;
    virtual void playOneShot(const AudioSource& source, const std::string& clip, float volumeScale) = 0;
    // The source falls silent: stop, disable, or the source going away (no call reaches it after).
    virtual void stop(const AudioSource& source) = 0;
    virtual void pause(const AudioSource& source, bool paused) = 0;
};

// Without a window it sounds nothing but keeps time: a clip plays for its length / |pitch|
// (forever when looping). Every call is appended to `calls()` ("play", "playOneShot SFX/Click 0.5",
// "stop", "pause", "unpause", "clip Music/Skin3", "volume 0.15", "pitch 1.05", "loop on", "mute on").
class AudioSource : public Behaviour<AudioSource> {
  public:
    AudioSource() = default;
    AudioSource(const AudioSource& other) = default;
    ~AudioSource() override;
    const char* typeName() const override { return "AudioSource"; }
    bool readFields(ComponentFields& fields) override;
    // Sources marked playOnAwake sound each time their object becomes active.
    void onEnable() override;
    void onDisable() override;
    // Frame step: moves playback (and a delayed start) on by dt.
    void update(float dt) override;

    void play();
    void playDelayed(float seconds);
    void playOneShot(const std::string& clip, float volumeScale = 1);
    void stop();
    void pause();
    void unPause();
    bool isPlaying() const { return playing_ && !paused_; }
    // Seconds into the clip.
    float time() const { return time_; }

    const std::string& clip() const { return clip_; }
    void setClip(std::string clip);
    float volume() const { return volume_; }
    void setVolume(float v);
    float pitch() const { return pitch_; }
    void setPitch(float p);
    bool loop() const { return loop_; }
    void setLoop(bool on);
    bool mute() const { return mute_; }
    void setMute(bool on);

    bool playOnAwake = true;

    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

    // The back end that sounds every source; nullptr (the default) for none.
    static void setOutput(AudioOutput* output) { output_ = output; }
    static AudioOutput* output() { return output_; }

  private:
    void record(std::string call) { calls_.push_back(std::move(call)); }
    static inline AudioOutput* output_ = nullptr;
    std::string clip_;
    float volume_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
    bool mute_ = false;
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;
    float delay_ = -1;  // seconds until a delayed start; -1 none
    std::vector<std::string> calls_;
};

// The ears of the scene: a master volume and a pause for everything (muted around ads).
class AudioListener : public Behaviour<AudioListener> {
  public:
    const char* typeName() const override { return "AudioListener"; }
    static float volume() { return volume_; }
    static void setVolume(float v) { volume_ = v < 0 ? 0 : (v > 1 ? 1 : v); }
    static bool paused() { return paused_; }
    static void setPaused(bool p) { paused_ = p; }
    static void reset() {
        volume_ = 1;
        paused_ = false;
    }

  private:
    static inline float volume_ = 1;
    static inline bool paused_ = false;
};

}  // namespace engine
