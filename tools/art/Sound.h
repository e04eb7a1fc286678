// Synthesised sounds: short effects by recipe, written as PCM WAV, and one looping tune per skin, written
// as Ogg Vorbis.
#pragma once

#include <string>
#include <vector>

#include "Raster.h"

namespace art {

constexpr int kSampleRate = 22050;
// A soundtrack lasts at least this long before it repeats.
constexpr float kMinMusicSeconds = 60.f;

// An effect by its recipe name ("click", "chime", "explosion", ...); `pitch` scales its frequencies,
// `number` picks a step up the scale for numbered sets of one recipe. Empty for an unknown recipe.
std::vector<float> effect(const std::string& recipe, double pitch, int number, Rng& r);
// A tune of at least kMinMusicSeconds in four-bar phrases (verse, chorus, verse, bridge, ...) that loops
// without a seam: its last notes ring on into its first bar.
std::vector<float> music(int skin, Rng& r);
// 16-bit mono PCM WAV at kSampleRate, peak-normalised; false with `error` set when it cannot be written.
bool saveWav(const std::vector<float>& samples, const std::string& file, std::string* error);
// Mono Ogg Vorbis at kSampleRate, peak-normalised like the WAV files; `serial` names the stream, so the same
// samples always give the same bytes.
bool saveOgg(const std::vector<float>& samples, const std::string& file, uint32_t serial, std::string* error);

}  // namespace art
