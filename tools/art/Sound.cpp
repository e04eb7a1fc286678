// Sound synthesis: oscillators, noise, envelopes, effect recipes, the skin tunes and the WAV writer.
#include "Sound.h"

#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <fstream>
#include <functional>

namespace art {
namespace {

// Effects and tunes are built by adding short voices, pitched tones and filtered noise, into a
// mono float buffer that starts silent. Effect recipes and the tune composer both write through
// the same buffer type, so voices overlap freely and the sum may exceed 1. The savers scale that
// sum to a fixed peak just before encoding it as Ogg Vorbis or 16-bit WAV. Randomness comes from
// the caller's generator, and noise draws from it once per sample. Changing the length or order of
// voices therefore shifts the later draws and alters what follows.
constexpr float kRate = static_cast<float>(kSampleRate);

enum class Wave { Sine, Triangle, Square, Saw };

// Phase counts cycles, not radians, and just its fraction matters, so callers may let it grow. The
// triangle starts at +1 and the saw at -1, so a voice needs the envelope's rise from zero to begin
// without a click.
float osc(Wave w, float phase) {
    const float t = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine:
            return std::sin(2 * kPi * t);
        case Wave::Triangle:
            return 4 * std::fabs(t - 0.5f) - 1;
        case Wave::Square:
            // Softened so that it buzzes less at a low sample rate.
            return std::tanh(std::sin(2 * kPi * t) * 4) * 0.8f;
        case Wave::Saw:
            return 2 * t - 1;
    }
    return 0;
}

// Voices add to what is already there and stop at the end of the buffer, which never grows. A
// recipe must therefore ask for enough seconds or accept that its tail is cut.
struct Buffer {
    std::vector<float> s;
    explicit Buffer(float seconds) : s(static_cast<size_t>(seconds * kRate), 0.f) {}
    // A negative time becomes 0, since converting a negative float to size_t is undefined.
    size_t at(float seconds) const { return static_cast<size_t>(std::max(0.f, seconds) * kRate); }

    // A tone from `start` for `dur` seconds: frequency may glide from f0 to f1; attack then exponential
    // decay.
    void tone(float start, float dur, float f0, float f1, float amp, Wave w, float attack = 0.005f,
              float decay = 6) {
        const size_t a = at(start), n = static_cast<size_t>(dur * kRate);
        float phase = 0;
        for (size_t i = 0; i < n && a + i < s.size(); ++i) {
            const float t = i / kRate, u = t / dur;
            // The glide moves by equal ratios, so it sounds even to the ear: from 1600 to 90 Hz
            // the midpoint is about 379 Hz, not 845. Both ends must be above zero, as the ratio f1
            // / f0 is raised to a power.
            const float f = f0 * std::pow(f1 / f0, u);
            // Summing the steps keeps the wave continuous while the frequency moves; computing f *
            // t instead would bend the pitch further than the glide asks.
            phase += f / kRate;
            // Decay is measured over the whole note, not per second: 6 leaves e^-6, about 0.25%,
            // at the end whether the note is short or long. The last factor ramps the final 4 ms
            // to zero, so slowly decaying notes also end without a click.
            const float env =
                std::min(1.f, t / attack) * std::exp(-decay * u) * std::min(1.f, (dur - t) / 0.004f);
            s[a + i] += osc(w, phase) * amp * env;
        }
    }
    // Noise through a one-pole low-pass whose cutoff glides from c0 to c1 (Hz); `hump` shapes the envelope.
    void noise(float start, float dur, float c0, float c1, float amp, Rng& r, float decay = 5,
               bool hump = false) {
        const size_t a = at(start), n = static_cast<size_t>(dur * kRate);
        float lp = 0, lp2 = 0;
        for (size_t i = 0; i < n && a + i < s.size(); ++i) {
            const float u = static_cast<float>(i) / n;
            const float cut = c0 * std::pow(c1 / c0, u);
            // Turns the cutoff into the share of the remaining distance that the filter covers in
            // one sample. It stays between 0 and 1, so the filter cannot overshoot.
            const float k = 1 - std::exp(-2 * kPi * cut / kRate);
            lp += (r.f(-1, 1) - lp) * k;
            // The second pass filters the first one's output, which makes the roll-off above the
            // cutoff steeper.
            lp2 += (lp - lp2) * k;
            // The hump rises and falls as half a sine and ignores `decay`. The other shape has a 3
            // ms attack but no closing ramp, so it relies on `decay` to be quiet by the end: 5
            // leaves about 0.7%.
            const float env =
                hump ? std::sin(kPi * u) : std::exp(-decay * u) * std::min(1.f, i / (0.003f * kRate));
            s[a + i] += lp2 * amp * env * 2;
        }
    }
    // A bell: inharmonic partials with long decays.
    void bell(float start, float f, float amp, float dur = 0.9f) {
        // The higher partials are quieter, shorter and decay faster, so the strike is bright and
        // the ring mellows. A bell at 880 Hz sounds 880, about 2429 and 4752 Hz.
        tone(start, dur, f, f, amp, Wave::Sine, 0.002f, 5);
        tone(start, dur * 0.7f, f * 2.76f, f * 2.76f, amp * 0.4f, Wave::Sine, 0.002f, 7);
        tone(start, dur * 0.4f, f * 5.4f, f * 5.4f, amp * 0.2f, Wave::Sine, 0.002f, 9);
    }
};

// Frequency ratio for a number of semitones: 12 gives 2, 7 gives about 1.5, and negative values go
// down.
float semis(float n) {
    return std::pow(2.f, n / 12.f);
}

void explosion(Buffer& b, float at, float p, Rng& r) {
    b.noise(at, 0.9f, 3000 * p, 200 * p, 0.9f, r, 4);
    b.tone(at, 0.6f, 90 * p, 40 * p, 0.6f, Wave::Sine, 0.002f, 5);
}

void shot(Buffer& b, float at, float p, Rng& r) {
    // The whistle lasts 0.55 s; the fireworks recipe starts its explosion at that same offset, so
    // the two times must change together.
    b.tone(at, 0.55f, 500 * p, 1900 * p, 0.25f, Wave::Sine, 0.05f, 1);
    b.noise(at, 0.5f, 2000, 5000, 0.15f, r, 2, true);
}

}  // namespace

std::vector<float> effect(const std::string& recipe, double pitchD, int number, Rng& r) {
    const float p = static_cast<float>(pitchD) * semis(2.f * number);
    auto make = [&](float seconds, const std::function<void(Buffer&)>& f) {
        Buffer b(seconds);
        f(b);
        // A short fade at the end, so that an effect cut off at its length does not click.
        const size_t fade = std::min(b.s.size(), static_cast<size_t>(0.005f * kRate));
        // Works backwards from the last sample, which is multiplied by 0. Limiting the fade to the
        // buffer size keeps the index from running below zero.
        for (size_t i = 0; i < fade; ++i) b.s[b.s.size() - 1 - i] *= static_cast<float>(i) / fade;
        return b.s;
    };
    if (recipe == "click")
        return make(0.06f, [&](Buffer& b) {
            b.noise(0, 0.03f, 6000, 3000, 0.5f, r, 12);
            b.tone(0, 0.04f, 2200 * p, 1800 * p, 0.5f, Wave::Sine, 0.001f, 10);
        });
    if (recipe == "close")
        return make(0.16f,
                    [&](Buffer& b) { b.tone(0, 0.15f, 900 * p, 380 * p, 0.7f, Wave::Triangle, 0.003f, 4); });
    if (recipe == "nope")
        return make(0.32f, [&](Buffer& b) {
            b.tone(0, 0.11f, 190 * p, 180 * p, 0.6f, Wave::Square, 0.004f, 1);
            b.tone(0.16f, 0.13f, 160 * p, 150 * p, 0.6f, Wave::Square, 0.004f, 1);
        });
    if (recipe == "chime")
        return make(1.0f, [&](Buffer& b) {
            b.bell(0, 880 * p, 0.6f);
            b.bell(0.08f, 1318 * p, 0.35f, 0.8f);
        });
    if (recipe == "sparkle")
        return make(0.9f, [&](Buffer& b) {
            // Nine bells start 45 ms apart at random pitches. The last begins at 0.36 s and ends
            // by 0.71 s, inside the 0.9 s buffer.
            for (int i = 0; i < 9; ++i) b.bell(i * 0.045f, (1500 + r.f(0, 1500)) * p, 0.25f, 0.35f);
        });
    if (recipe == "swish")
        return make(0.4f, [&](Buffer& b) { b.noise(0, 0.38f, 400 * p, 5000 * p, 0.8f, r, 0, true); });
    if (recipe == "whooshUp")
        return make(0.45f, [&](Buffer& b) {
            b.noise(0, 0.42f, 300 * p, 6000 * p, 0.7f, r, 0, true);
            b.tone(0, 0.4f, 300 * p, 900 * p, 0.15f, Wave::Sine, 0.1f, 1);
        });
    if (recipe == "zap")
        return make(0.45f, [&](Buffer& b) {
            b.tone(0, 0.4f, 1600 * p, 90 * p, 0.4f, Wave::Saw, 0.001f, 3);
            b.noise(0, 0.3f, 8000, 2000, 0.4f, r, 6);
        });
    if (recipe == "thunder")
        return make(2.4f, [&](Buffer& b) {
            // A bright crack comes first, then a long low roll, then a second swell at 0.6 s that
            // keeps the roll from simply fading out.
            b.noise(0, 0.15f, 7000, 3000, 0.9f, r, 8);
            b.noise(0.05f, 2.3f, 500 * p, 80 * p, 1.0f, r, 2.2f);
            b.noise(0.6f, 1.5f, 300 * p, 60 * p, 0.6f, r, 2);
        });
    if (recipe == "pop")
        return make(0.12f, [&](Buffer& b) {
            b.tone(0, 0.1f, 700 * p, 160 * p, 0.8f, Wave::Sine, 0.001f, 5);
            b.noise(0, 0.02f, 5000, 2000, 0.3f, r, 10);
        });
    if (recipe == "arpeggio")
        return make(0.9f, [&](Buffer& b) {
            // Semitones above the base note: a major chord climbing to its octave. Notes start 80
            // ms apart but last 0.5 s, so they ring together.
            const float notes[4] = {0, 4, 7, 12};
            for (int i = 0; i < 4; ++i)
                b.tone(i * 0.08f, 0.5f, 523 * p * semis(notes[i]), 523 * p * semis(notes[i]), 0.4f,
                       Wave::Triangle, 0.004f, 5);
        });
    if (recipe == "riser")
        return make(0.6f, [&](Buffer& b) {
            // Both voices quadruple in pitch over the same time, so they stay a fifth apart all
            // the way up.
            b.tone(0, 0.55f, 300 * p, 1200 * p, 0.45f, Wave::Triangle, 0.05f, 1.5f);
            b.tone(0, 0.55f, 450 * p, 1800 * p, 0.2f, Wave::Sine, 0.05f, 1.5f);
        });
    if (recipe == "tick")
        return make(0.05f,
                    [&](Buffer& b) { b.tone(0, 0.04f, 1500 * p, 1400 * p, 0.6f, Wave::Sine, 0.001f, 8); });
    if (recipe == "cheer")
        return make(1.8f, [&](Buffer& b) {
            // Eight noise bands with differing starts and cutoffs blend into a crowd instead of
            // one hiss. The latest ends at 1.7 s, within the 1.8 s buffer.
            for (int v = 0; v < 8; ++v)
                b.noise(r.f(0, 0.2f), 1.5f, r.f(600, 1200), r.f(700, 1500), 0.25f, r, 0, true);
            const float chord[3] = {0, 4, 7};
            for (float n : chord)
                b.tone(0.1f, 1.4f, 392 * semis(n) * p, 392 * semis(n) * p, 0.2f, Wave::Saw, 0.05f, 2);
        });
    if (recipe == "pump")
        return make(0.3f, [&](Buffer& b) {
            b.tone(0, 0.25f, 120 * p, 60 * p, 0.8f, Wave::Sine, 0.005f, 4);
            b.noise(0, 0.2f, 1500, 400, 0.4f, r, 5);
        });
    if (recipe == "rustle")
        return make(1.4f, [&](Buffer& b) {
            b.noise(0, 1.35f, 3000 * p, 5000 * p, 0.25f, r, 0, true);
            for (int i = 0; i < 40; ++i) b.noise(r.f(0, 1.3f), 0.02f, 6000, 4000, r.f(0.1f, 0.3f), r, 8);
        });
    if (recipe == "explosion") return make(1.0f, [&](Buffer& b) { explosion(b, 0, p, r); });
    if (recipe == "shot") return make(0.6f, [&](Buffer& b) { shot(b, 0, p, r); });
    if (recipe == "fireworks")
        return make(3.0f, [&](Buffer& b) {
            for (int i = 0; i < 4; ++i) {
                // The last rocket can start as late as 1.7 s, putting its explosion at 2.25 s with
                // 0.9 s of noise. That passes the 3 s end, where the closing fade hides the cut.
                const float at = i * 0.5f + r.f(0, 0.2f);
                shot(b, at, p * r.f(0.9f, 1.1f), r);
                explosion(b, at + 0.55f, p * r.f(0.8f, 1.2f), r);
            }
        });
    if (recipe == "coin")
        return make(0.45f, [&](Buffer& b) {
            b.tone(0, 0.07f, 988 * p, 988 * p, 0.45f, Wave::Square, 0.002f, 0.5f);
            // Starts exactly where the first note ends, so the pitch jumps up a fourth with no
            // gap.
            b.tone(0.07f, 0.36f, 1319 * p, 1319 * p, 0.45f, Wave::Square, 0.002f, 4);
        });
    if (recipe == "spend")
        return make(0.35f, [&](Buffer& b) {
            b.tone(0, 0.12f, 800 * p, 790 * p, 0.5f, Wave::Triangle, 0.002f, 2);
            b.tone(0.12f, 0.2f, 520 * p, 500 * p, 0.5f, Wave::Triangle, 0.002f, 4);
        });
    if (recipe == "thud")
        return make(0.2f, [&](Buffer& b) {
            b.tone(0, 0.18f, 130 * p, 55 * p, 0.9f, Wave::Sine, 0.002f, 5);
            b.noise(0, 0.08f, 900, 300, 0.5f, r, 8);
        });
    if (recipe == "fanfare")
        return make(1.4f, [&](Buffer& b) {
            const float notes[4] = {-5, 0, 4, 7};
            for (int i = 0; i < 4; ++i) {
                // Three quick notes lead into a long one at 0.39 s, which is the next 0.13 s step.
                // The quick notes last 0.14 s and so overlap slightly. The offset -5 starts the
                // call a fourth below the base note.
                const float f = 392 * p * semis(notes[i]), at = i < 3 ? i * 0.13f : 0.39f;
                b.tone(at, i < 3 ? 0.14f : 0.95f, f, f, 0.35f, Wave::Saw, 0.01f, i < 3 ? 1 : 2.5f);
                b.tone(at, i < 3 ? 0.14f : 0.95f, f * 2, f * 2, 0.12f, Wave::Square, 0.01f, i < 3 ? 1 : 3);
            }
        });
    if (recipe == "chestOpen")
        return make(1.3f, [&](Buffer& b) {
            // A lid creaking up, then the treasure's shimmer.
            b.tone(0, 0.28f, 140 * p, 230 * p, 0.35f, Wave::Saw, 0.02f, 1);
            b.noise(0, 0.28f, 900 * p, 1800 * p, 0.25f, r, 1, true);
            // The bells climb in whole tones, the sixth ten semitones above the first, and begin
            // just after the creak stops at 0.28 s.
            for (int i = 0; i < 6; ++i) b.bell(0.3f + i * 0.07f, 784 * p * semis(2.f * i), 0.3f, 0.7f);
        });
    if (recipe == "reward")
        return make(0.9f, [&](Buffer& b) {
            // A rising fifth on a soft bell over a pluck: the item card's own greeting.
            b.tone(0, 0.25f, 330 * p, 330 * p, 0.35f, Wave::Triangle, 0.003f, 5);
            b.bell(0.05f, 659 * p, 0.4f, 0.6f);
            b.bell(0.17f, 988 * p, 0.4f, 0.7f);
        });
    if (recipe == "lock")
        return make(0.35f, [&](Buffer& b) {
            b.noise(0, 0.02f, 7000, 5000, 0.6f, r, 10);
            b.noise(0.06f, 0.02f, 7000, 5000, 0.6f, r, 10);
            // The ring starts with the second click, so the sound closes on a metallic note.
            b.tone(0.06f, 0.28f, 2400 * p, 2400 * p, 0.3f, Wave::Sine, 0.001f, 6);
        });
    if (recipe == "ratchet")
        return make(2.8f, [&](Buffer& b) {
            float t = 0, gap = 0.04f;
            while (t < 2.6f) {
                b.noise(t, 0.015f, 5000, 3000, 0.5f, r, 10);
                b.tone(t, 0.02f, 1800 * p, 1700 * p, 0.3f, Wave::Sine, 0.001f, 8);
                t += gap;
                // Each gap is 4.5% longer than the last, so the wheel slows from 40 ms between
                // clicks to about 0.15 s. Starts stop before 2.6 s, which leaves the final click
                // room in the 2.8 s buffer.
                gap *= 1.045f;
            }
        });
    return {};
}

// The skin number affects only the base pitch; tempo, mode, chords, melody and drums all come from
// `r`. The melodies are written first as scale degrees, then rendered phrase by phrase, and
// finally the tail is folded over the start.
std::vector<float> music(int skin, Rng& r) {
    const float bpm = static_cast<float>(r.i(88, 126));
    const float beat = 60.f / bpm;
    // At least a minute before it repeats, in whole four-bar phrases so the loop lands on a phrase start.
    const float bar = 4 * beat;
    // At 120 bpm a bar lasts 2 s and a phrase 8 s, so a minimum of 60 s rounds up to 8 phrases, or
    // 64 s.
    const int phrases = static_cast<int>(std::ceil(kMinMusicSeconds / (4 * bar)));
    const int bars = phrases * 4;
    const float length = bars * bar;
    Buffer b(length + 3);  // room for the notes that ring on past the loop point
    // A MIDI note number: 45 is the A at 110 Hz.
    const int root = 45 + r.i(0, 9) + (skin >= 901 ? 3 : 0);
    // Semitone offsets of the scale degrees. Each mode needs seven entries because `degree` wraps
    // its index by seven; the five-note scale fills its list by running on past the octave.
    static const std::vector<std::vector<int>> modes = {
        {0, 2, 4, 5, 7, 9, 11}, {0, 2, 3, 5, 7, 8, 10}, {0, 2, 3, 5, 7, 9, 10}, {0, 2, 4, 7, 9, 12, 14}};
    const auto& mode = r.pick(modes);
    // One chord per bar, given as the zero-based scale degree of its root.
    static const std::vector<std::vector<int>> progressions = {
        {0, 4, 5, 3}, {0, 5, 3, 4}, {0, 3, 4, 4}, {0, 5, 1, 4}, {0, 2, 3, 4}};
    // Verse and chorus keep to their own progressions.
    const auto& progA = r.pick(progressions);
    const auto& progB = r.pick(progressions);
    // Wraps a degree into the mode and adds an octave per seven steps. In the major mode, 9 gives
    // entry 2 (4) plus 12, so 16. The d - 6 makes the division round down for negatives: -1 gives
    // 11 - 12 = -1.
    auto degree = [&](int d) {
        return mode[static_cast<size_t>(((d % 7) + 7) % 7)] + 12 * ((d >= 0 ? d : d - 6) / 7);
    };
    auto freq = [](float midi) { return 440.f * std::pow(2.f, (midi - 69) / 12.f); };
    const Wave lead = r.pick(std::vector<Wave>{Wave::Triangle, Wave::Square, Wave::Sine});
    // Always a different wave from the lead, so the doubling voice stays distinguishable.
    const Wave counter = lead == Wave::Sine ? Wave::Triangle : Wave::Sine;
    const bool drums = r.chance(0.8f);

    // Three melodic phrases of four bars (eight half-beat steps a bar; -1 a rest, else a scale degree and
    // whether it holds a whole beat), arranged A B A C A B ... so the tune has a shape and comes home.
    struct Note {
        int degree = -1;
        bool held = false;
    };
    std::vector<std::vector<Note>> phrase(3);
    for (int k = 0; k < 3; ++k) {
        const auto& prog = k == 0 ? progA : progB;
        int melody = 7 + k;
        for (int barNo = 0; barNo < 4; ++barNo) {
            const int chord = prog[static_cast<size_t>(barNo)];
            for (int step = 0; step < 8; ++step) {
                if (r.chance(0.18f)) {
                    // A rest still takes a slot, because rendering looks notes up by barNo * 8 +
                    // step. The melody keeps its last pitch across it.
                    phrase[k].push_back({});
                    continue;
                }
                if (step % 2 == 0) {
                    // On the beat the tune heads for a note of the current chord, an octave up,
                    // but moves at most three degrees: from 7 towards 13 it reaches 10. Between
                    // beats it wanders by up to two degrees.
                    const int target = chord + 2 * r.i(0, 2) + 7;
                    melody += std::clamp(target - melody, -3, 3);
                } else {
                    melody += r.i(-2, 2);
                }
                // Keeps the tune in a singable range. The lower limit also keeps notes from being
                // mistaken for rests, which are negative.
                melody = std::clamp(melody, 3, 14);
                phrase[k].push_back({melody, r.chance(0.3f)});
            }
        }
    }
    static const int kForm[] = {0, 1, 0, 2};
    for (int p = 0; p < phrases; ++p) {
        const int k = kForm[p % 4];
        // Must match the choice made when the phrases were composed, or the melody would aim at
        // chords that are not playing.
        const auto& prog = k == 0 ? progA : progB;
        for (int barNo = 0; barNo < 4; ++barNo) {
            const int chord = prog[static_cast<size_t>(barNo)];
            const float t0 = (p * 4 + barNo) * bar;
            // Every other scale degree from the root makes a triad that fits the mode. The 0.4 s
            // attack lets each chord swell in behind the tune.
            for (int c : {0, 2, 4})
                b.tone(t0, bar, freq(root + 12 + degree(chord + c)), freq(root + 12 + degree(chord + c)),
                       0.07f, Wave::Sine, 0.4f, 1.2f);
            for (int q = 0; q < 4; ++q) {
                // The bass alternates between the chord's root and the note seven semitones above
                // it.
                const float f = freq(root + degree(chord) + (q % 2 ? 7 : 0));
                b.tone(t0 + q * beat, beat * 0.9f, f, f, 0.22f, Wave::Triangle, 0.01f, 3);
                if (drums) {
                    // A falling low tone serves as the kick on beats one and three and noise as
                    // the snare on two and four; short, bright noise ticks every half beat.
                    if (q % 2 == 0)
                        b.tone(t0 + q * beat, 0.18f, 110, 45, 0.45f, Wave::Sine, 0.002f, 5);
                    else
                        b.noise(t0 + q * beat, 0.12f, 3000, 1500, 0.18f, r, 8);
                    for (int e = 0; e < 2; ++e)
                        b.noise(t0 + q * beat + e * beat / 2, 0.03f, 9000, 7000, 0.06f, r, 10);
                }
            }
            for (int step = 0; step < 8; ++step) {
                const Note& n = phrase[static_cast<size_t>(k)][static_cast<size_t>(barNo * 8 + step)];
                if (n.degree < 0) continue;
                const float len = n.held ? beat : beat / 2;
                // The second time round a phrase, a soft voice doubles it a sixth below.
                const bool again = p >= 4;
                const float f = freq(root + 12 + degree(n.degree));
                // Notes last half as long again as their slot, so they run into each other. A held
                // note on a bar's last step overruns it by one beat, at most 0.68 s at 88 bpm,
                // well within the 3 s of spare room.
                b.tone(t0 + step * beat / 2, len * 1.5f, f, f, again ? 0.13f : 0.16f, lead, 0.01f, 3);
                if (again) {
                    // Two steps down the scale rather than a fixed number of semitones, so the
                    // harmony stays in the mode. The melody's lower limit of 3 keeps this degree
                    // at 1 or more.
                    const float g = freq(root + 12 + degree(n.degree - 2));
                    b.tone(t0 + step * beat / 2, len * 1.5f, g, g, 0.06f, counter, 0.01f, 3);
                }
            }
        }
    }
    // Fold what rings past the loop point back onto its start, so the loop has no seam.
    const size_t loop = static_cast<size_t>(length * kRate);
    // The ringing tail is added to the opening notes, as if the previous round were still
    // sounding. Cutting it off instead would be heard at each repeat.
    for (size_t i = loop; i < b.s.size(); ++i) b.s[i - loop] += b.s[i];
    b.s.resize(loop);
    return b.s;
}

// The whole stream is built in memory and written at the end, so an encoder that refuses its
// settings leaves an existing file untouched.
bool saveOgg(const std::vector<float>& samples, const std::string& file, uint32_t serial,
             std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // The tiny starting value avoids dividing by zero for silent or empty input. Otherwise the
    // loudest sample lands at 0.85: a peak of 1.7 is halved, while a peak of 0.1 is raised 8.5
    // times.
    float peak = 1e-6f;
    for (float v : samples) peak = std::max(peak, std::fabs(v));
    const float gain = 0.85f / peak;

    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, kSampleRate, 0.3f) != 0) {
        vorbis_info_clear(&vi);
        return fail("the Vorbis encoder refused its settings");
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "vantoril_art");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // The mask keeps the serial non-negative when it becomes an int.
    ogg_stream_init(&os, static_cast<int>(serial & 0x7fffffff));  // fixed serial: the same bytes every run

    std::string out;
    ogg_page og;
    ogg_packet op;
    auto writePage = [&] {
        // The page only points into the stream's own memory, so its bytes are copied out before
        // the next call on the stream.
        out.append(reinterpret_cast<const char*>(og.header), static_cast<size_t>(og.header_len));
        out.append(reinterpret_cast<const char*>(og.body), static_cast<size_t>(og.body_len));
    };
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    // A decoder needs these three packets first and in this order. The flush after them closes the
    // page, so that audio begins on a fresh one as the format requires.
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    while (ogg_stream_flush(&os, &og) != 0) writePage();

    const size_t chunk = 4096;
    for (size_t at = 0;; at += chunk) {
        // Goes to 0 once the input is used up, which gives one extra pass to end the stream. For
        // 10000 samples the passes take 4096, 4096, 1808 and 0.
        const size_t n = at < samples.size() ? std::min(chunk, samples.size() - at) : 0;
        if (n > 0) {
            // The encoder owns this memory and hands out space for each pass; row 0 is the single
            // channel.
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) buffer[0][i] = std::clamp(samples[at + i] * gain, -1.f, 1.f);
        }
        vorbis_analysis_wrote(&vd, static_cast<int>(n));  // 0 ends the stream
        // Blocks lag behind the input, so one pass may yield none or several. Everything ready is
        // drained here, also after the closing 0, before the loop may end. Only full pages are
        // taken; the flush below collects the rest.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) writePage();
            }
        }
        if (n == 0) break;
    }
    while (ogg_stream_flush(&os, &og) != 0) writePage();
    // Released in reverse order of setup, since the block depends on the encoder state and that on
    // the settings in `vi`.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);

    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    // Also catches a file that could not be opened, because writing to a failed stream leaves it
    // failed.
    if (!f) return fail("cannot write " + file);
    return true;
}

// Uses the same peak scaling as the Ogg writer, so both formats come out equally loud.
bool saveWav(const std::vector<float>& samples, const std::string& file, std::string* error) {
    float peak = 1e-6f;
    for (float v : samples) peak = std::max(peak, std::fabs(v));
    const float gain = 0.85f / peak;
    std::string data;
    data.reserve(samples.size() * 2);
    for (float v : samples) {
        // The peak of 0.85 becomes 27852, stored low byte first as CC 6C, the order WAV requires.
        const auto q = static_cast<int16_t>(std::lround(std::clamp(v * gain, -1.f, 1.f) * 32767));
        data += static_cast<char>(q & 0xff);
        data += static_cast<char>((q >> 8) & 0xff);
    }
    // Writes a number low byte first in the given width, whatever the machine's own byte order.
    auto le = [](uint32_t v, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
        return s;
    };
    // The size excludes the first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the data
    // header make 36, plus the samples.
    std::string out = "RIFF" + le(static_cast<uint32_t>(36 + data.size()), 4) + "WAVE";
    // In order: chunk size, PCM, one channel, sample rate, bytes per second, bytes per sample
    // frame and bits per sample. Changing the sample width or channel count means changing the
    // last four together with the packing loop.
    out += "fmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(kSampleRate, 4) + le(kSampleRate * 2, 4) + le(2, 2) +
           le(16, 2);
    out += "data" + le(static_cast<uint32_t>(data.size()), 4) + data;
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!f) {
        if (error) *error = "cannot write " + file;
        return false;
    }
    return true;
}

}  // namespace art
