// Sound sources with recorded calls and headless playback time.
#include "platform/Audio.h"

#include <cmath>
#include <cstdio>

#include "platform/ComponentFields.h"

namespace engine {
namespace {

// Tracks playback time for each sound source and forwards its orders to an optional AudioOutput,
// so sources behave the same with or without one. The control calls and setters add a text entry
// to the source's own call list, even when the call then changes nothing. Frame steps go through
// update(), which first counts down a delayed start and then advances the clip position until the
// clip's length is reached. The output pointer and the listener's pause are shared by every
// source.
std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

}  // namespace

// Built on first use, so clips can be registered even during static initialisation.
std::map<std::string, float>& AudioClips::lengths() {
    static std::map<std::string, float> m;
    return m;
}

float AudioClips::length(const std::string& clip) {
    auto it = lengths().find(clip);
    return it == lengths().end() ? 1.0f : it->second;
}

// Sent whatever the state flags say, since a one-shot leaves no mark in them.
AudioSource::~AudioSource() {
    if (output_) output_->stop(*this);
}

bool AudioSource::readFields(ComponentFields& f) {
    f.get("clip", clip_);
    f.get("volume", volume_);
    f.get("pitch", pitch_);
    f.get("loop", loop_);
    f.get("mute", mute_);
    f.get("playOnAwake", playOnAwake);
    // Out of range is an error in a scene file, while setVolume() clamps.
    if (volume_ < 0 || volume_ > 1) f.fail("field 'volume' must lie in 0..1");
    return f.ok();
}

void AudioSource::onEnable() {
    if (playOnAwake && !clip_.empty()) play();
}

void AudioSource::onDisable() {
    // Resets the same state as stop() but adds no entry to the call list.
    if (output_ && (playing_ || delay_ >= 0)) output_->stop(*this);
    playing_ = paused_ = false;
    delay_ = -1;
    time_ = 0;
}

void AudioSource::play() {
    record("play");
    playing_ = true;
    paused_ = false;
    delay_ = -1;
    time_ = 0;
    if (output_) output_->play(*this);
}

void AudioSource::playDelayed(float seconds) {
    record("playDelayed " + number(seconds));
    if (output_ && playing_) output_->stop(*this);
    playing_ = false;
    // Zero, negative and NaN delays become 0, which still counts as pending (only below 0 means
    // none), so the next update() starts the clip.
    delay_ = seconds > 0 ? seconds : 0;
}

void AudioSource::playOneShot(const std::string& clip, float volumeScale) {
    // A one-shot overlaps whatever the source plays and does not change its state.
    record("playOneShot " + clip + " " + number(volumeScale));
    if (output_) output_->playOneShot(*this, clip, volumeScale);
}

void AudioSource::stop() {
    record("stop");
    playing_ = paused_ = false;
    delay_ = -1;
    time_ = 0;
    if (output_) output_->stop(*this);
}

void AudioSource::pause() {
    record("pause");
    // A paused source keeps playing_ set, so pausing it again, or pausing a stopped one, is only
    // recorded.
    if (!playing_ || paused_) return;
    paused_ = true;
    if (output_) output_->pause(*this, true);
}

void AudioSource::unPause() {
    record("unpause");
    if (!paused_) return;
    paused_ = false;
    if (output_) output_->pause(*this, false);
}

void AudioSource::setClip(std::string clip) {
    record("clip " + clip);
    clip_ = std::move(clip);
}

void AudioSource::setVolume(float v) {
    // NaN and both infinities give 0; finite values are clamped before recording, so 1.5 is logged
    // as "volume 1".
    v = std::isfinite(v) ? (v < 0 ? 0 : (v > 1 ? 1 : v)) : 0;
    record("volume " + number(v));
    volume_ = v;
}

void AudioSource::setPitch(float p) {
    record("pitch " + number(p));
    pitch_ = std::isfinite(p) ? p : 1;
}

void AudioSource::setLoop(bool on) {
    record(on ? "loop on" : "loop off");
    loop_ = on;
}

void AudioSource::setMute(bool on) {
    record(on ? "mute on" : "mute off");
    mute_ = on;
}

void AudioSource::update(float dt) {
    if (delay_ >= 0) {
        // With a delay of 0.5 and steps of 0.2 the clip starts on the third step, at time 0; the
        // overshoot of 0.1 is dropped. The countdown runs even while the listener is paused.
        delay_ -= dt;
        if (delay_ <= 0) {
            delay_ = -1;
            playing_ = true;
            paused_ = false;
            time_ = 0;
            if (output_) output_->play(*this);
        }
        return;
    }
    if (!playing_ || paused_ || AudioListener::paused()) return;
    // The sign of the pitch is ignored: a 2 second clip at pitch 2 or -2 ends after 1 second.
    time_ += dt * std::abs(pitch_);
    const float len = AudioClips::length(clip_);
    if (time_ < len) return;
    // The remainder keeps loops in step: 1.25 in a 1 second clip becomes 0.25. A looping clip of
    // length 0 ends instead, as fmod by 0 gives NaN.
    if (loop_ && len > 0) {
        time_ = std::fmod(time_, len);
    } else {
        playing_ = false;
        time_ = 0;
    }
}

}  // namespace engine
