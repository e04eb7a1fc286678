// The built sounds as a player hears them: soundtracks a minute or more, evenly loud, looping without a
// seam, decoded from the shipped Ogg Vorbis files; every named effect its own sound.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

// The mono samples of an Ogg Vorbis file and its rate; empty when it does not decode.
std::vector<float> decode(const fs::path& file, long& rate) {
    OggVorbis_File vf;
    std::vector<float> out;
    if (ov_fopen(file.string().c_str(), &vf) != 0) return out;
    rate = ov_info(&vf, -1)->rate;
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n <= 0) break;
        out.insert(out.end(), pcm[0], pcm[0] + n);
    }
    ov_clear(&vf);
    return out;
}

double rmsDb(const std::vector<float>& s, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += static_cast<double>(s[i]) * s[i];
    return 10 * std::log10(sum / static_cast<double>(count) + 1e-12);
}

TEST(ShippedSoundTest, EverySoundtrackLastsAMinuteAtAnEvenLoudnessAndLoopsWithoutASeam) {
    const fs::path dir = fs::path(VANTORIL_BUILD_ROOT) / "Assets" / "Skins" / "Soundtracks";
    int tracks = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".ogg") continue;
        SCOPED_TRACE(e.path().filename().string());
        ++tracks;
        long rate = 0;
        const auto s = decode(e.path(), rate);
        ASSERT_GT(rate, 0) << "does not decode";
        const double seconds = static_cast<double>(s.size()) / static_cast<double>(rate);
        EXPECT_GE(seconds, 60.0);
        EXPECT_LE(seconds, 120.0);
        const size_t ten = static_cast<size_t>(10 * rate);
        ASSERT_GT(s.size(), 2 * ten);
        EXPECT_NEAR(rmsDb(s, 0, ten), rmsDb(s, s.size() - ten, ten), 3.0) << "first and last ten seconds";
        // Across the loop point the wave moves no more than it does from sample to sample inside the tune.
        double largest = 0;
        for (size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::fabs(double(s[i]) - s[i - 1]));
        EXPECT_LE(std::fabs(double(s.front()) - s.back()), largest);
    }
    EXPECT_EQ(tracks, 33);
    EXPECT_TRUE(fs::is_empty(dir) || !fs::exists(dir / "Theme0.wav")) << "soundtracks ship as Ogg Vorbis";
}

TEST(ShippedSoundTest, EveryNamedEffectIsItsOwnSound) {
    const fs::path dir = fs::path(VANTORIL_BUILD_ROOT) / "Assets" / "Resources" / "SFX";
    std::map<std::string, std::string> byBytes;
    int effects = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() != ".wav") continue;
        ++effects;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        auto [it, fresh] = byBytes.emplace(bytes.str(), e.path().stem().string());
        EXPECT_TRUE(fresh) << e.path().stem().string() << " sounds exactly like " << it->second;
    }
    EXPECT_GE(effects, 60);
}

}  // namespace
