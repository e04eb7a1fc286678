// The art tool: the same manifest and seed make the same bytes; bad looks fail; stale files are removed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "../platform/AsyncTestSupport.h"
#include "platform/Resources.h"

namespace {
namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every file under `dir` by its relative path.
std::map<std::string, std::string> files(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out[e.path().lexically_relative(dir).generic_string()] = readAll(e.path());
    return out;
}

int runTool(const std::string& args) {
    const std::string cmd = std::string("\"") + VANTORIL_ART_TOOL + "\" " + args + " > /dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string manifestArg(const std::string& path = VANTORIL_ART_MANIFEST) {
    return "--manifest \"" + path + "\"";
}

class ArtToolTest : public ::testing::Test {
  protected:
    testsupport::TempFolder dir_;
};

TEST_F(ArtToolTest, TheSameSeedMakesTheSameBytesWhateverTheThreadCount) {
    // One of every kind of output: skin and shared atlases, chest frames, masks, fills, placeholders,
    // mosaic pictures of several families, a path and a tournament picture, landmark states, sounds, music.
    const std::string only =
        " --only Assets/Skins/Atlases/Theme905 --only Assets/Skins/Atlases/ChestTheme12 --only "
        "Atlases/AvatarAtlas"
        " --only Atlases/FixedAtlas --only PuzzlePieces/ --only ProgressFills/ProgressFill3 --only Sprites/"
        " --only Assets/Mosaics/001 --only Assets/Mosaics/1200.png --only Assets/Mosaics/9001.png"
        " --only Assets/Landmarks/Landmark05 --only Assets/Landmarks/Undiscovered/0500.png --only SFX/"
        " --only Assets/Skins/Soundtracks/Theme12";
    const fs::path a = dir_.path() / "a", b = dir_.path() / "b";
    ASSERT_EQ(runTool(manifestArg() + " --out \"" + a.string() + "\" --threads 1" + only), 0);
    ASSERT_EQ(runTool(manifestArg() + " --out \"" + b.string() + "\" --threads 8" + only), 0);
    const auto first = files(a), second = files(b);
    ASSERT_GT(first.size(), 100u);
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first) {
        ASSERT_TRUE(second.count(name)) << name;
        EXPECT_TRUE(bytes == second.at(name)) << name << " differs between two runs";
    }
    EXPECT_NE(first.at("Assets/Mosaics/0010.jpg"), first.at("Assets/Mosaics/0011.jpg"))
        << "each picture is its own";
}

TEST_F(ArtToolTest, AnotherSeedMakesOtherPictures) {
    std::string text = readAll(VANTORIL_ART_MANIFEST);
    const auto at = text.find("\"seed\":");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, text.find(',', at) - at, "\"seed\": 4242");
    dir_.write("reseeded.json", text);
    const fs::path a = dir_.path() / "a", b = dir_.path() / "b";
    ASSERT_EQ(runTool(manifestArg() + " --out \"" + a.string() + "\" --only Assets/Mosaics/0007.png"), 0);
    ASSERT_EQ(runTool(manifestArg((dir_.path() / "reseeded.json").string()) + " --out \"" + b.string() +
                      "\" --only Assets/Mosaics/0007.png"),
              0);
    EXPECT_NE(readAll(a / "Assets/Mosaics/0007.jpg"), readAll(b / "Assets/Mosaics/0007.jpg"));
}

TEST_F(ArtToolTest, AnUnknownLookOrRecipeFailsTheRunAndWritesNoStamp) {
    const std::string head = R"({"seed": 1, "skins": {"defaults": [0], "store": [], "seasonal": []}, )";
    for (
        const std::string body :
        {R"("sounds": [{"key": "SFX/A", "look": "kazoo"}]})",
         R"("sprites": [{"key": "Sprites/A", "size": [8, 8], "look": "sketch"}]})",
         R"("atlases": [{"key": "Atlases/A", "sprites": [{"name": "x", "size": [8, 8], "look": "doodle"}]}]})"}) {
        dir_.write("bad.json", head + body);
        const fs::path stamp = dir_.path() / "art.stamp";
        EXPECT_NE(runTool(manifestArg((dir_.path() / "bad.json").string()) + " --out \"" +
                          (dir_.path() / "out").string() + "\" --stamp \"" + stamp.string() + "\""),
                  0)
            << body;
        EXPECT_FALSE(fs::exists(stamp)) << body;
    }
}

TEST_F(ArtToolTest, AWholeRunRemovesWhatThePreviousRunMadeAndThisOneDoesNot) {
    const std::string head =
        R"({"seed": 1, "skins": {"defaults": [0], "store": [], "seasonal": []}, "sounds": [)";
    dir_.write("two.json", head + R"({"key": "SFX/A", "look": "click"}, {"key": "SFX/B", "look": "pop"}]})");
    dir_.write("one.json", head + R"({"key": "SFX/A", "look": "click"}]})");
    const fs::path out = dir_.path() / "out", stamp = out / "art.stamp";
    const std::string common = " --out \"" + out.string() + "\" --stamp \"" + stamp.string() + "\"";
    ASSERT_EQ(runTool(manifestArg((dir_.path() / "two.json").string()) + common), 0);
    ASSERT_TRUE(fs::exists(out / "Assets/Resources/SFX/B.wav"));
    ASSERT_EQ(runTool(manifestArg((dir_.path() / "one.json").string()) + common), 0);
    EXPECT_TRUE(fs::exists(out / "Assets/Resources/SFX/A.wav"));
    EXPECT_FALSE(fs::exists(out / "Assets/Resources/SFX/B.wav"));
}

}  // namespace

namespace {

// Near-twin limits: hashes this few bits apart are the same shape whatever the colours; colour layouts this
// close are the same picture whatever the shapes; and a close shape with close colours is alike too.
constexpr int kSameShapeBits = 8;
constexpr double kSameColours = 7;
constexpr int kAlikeShapeBits = 12;
constexpr double kAlikeColours = 20;
// Neighbouring pieces: the mean colour distance (0-255 a channel) between their matching cells.
constexpr double kNeighbourDistance = 4;

fs::path reviewFile(const char* name) {
    return fs::path(VANTORIL_BUILD_ROOT) / "content-review" / name;
}

// A built mosaic picture as the review files describe it: its difference hash and its colour layout (mean
// red, green and blue of each cell of a 4 x 4 grid, 0-255).
struct PictureLook {
    std::string key;
    uint64_t hash = 0;
    std::vector<int> layout;
};

std::vector<PictureLook> pictureLooks() {
    std::vector<PictureLook> out;
    std::ifstream in(reviewFile("picture-hashes.txt"));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string hex, layout;
        PictureLook look;
        fields >> look.key >> hex >> layout;
        look.hash = std::stoull(hex, nullptr, 16);
        for (size_t i = 0; i + 1 < layout.size(); i += 2)
            look.layout.push_back(std::stoi(layout.substr(i, 2), nullptr, 16));
        out.push_back(look);
    }
    return out;
}

// How far apart two colour layouts are: the mean distance between the colours of matching cells.
double layoutDistance(const std::vector<int>& a, const std::vector<int>& b) {
    double sum = 0;
    for (size_t c = 0; c + 2 < a.size() && c + 2 < b.size(); c += 3)
        sum += std::sqrt(std::pow(a[c] - b[c], 2) + std::pow(a[c + 1] - b[c + 1], 2) +
                         std::pow(a[c + 2] - b[c + 2], 2));
    return sum / (static_cast<double>(a.size()) / 3);
}

// Two pictures look alike at a glance when their light and dark sit in nearly the same places and their
// colours too; or when either alone is all but the same.
bool nearTwins(const PictureLook& a, const PictureLook& b) {
    const int bits = __builtin_popcountll(a.hash ^ b.hash);
    const double colours = layoutDistance(a.layout, b.layout);
    return bits <= kSameShapeBits || colours < kSameColours ||
           (bits <= kAlikeShapeBits && colours < kAlikeColours);
}

TEST(MosaicPictureSetTest, NoTwoPicturesAreAlikeAtAGlance) {
    const auto looks = pictureLooks();
    ASSERT_EQ(looks.size(), 1131u) << "the build writes a hash for every mosaic picture";
    ASSERT_EQ(looks.front().layout.size(), 48u) << "and its 4 x 4 colour layout";
    std::vector<std::string> twins;
    for (size_t i = 0; i < looks.size(); ++i)
        for (size_t j = i + 1; j < looks.size(); ++j)
            if (nearTwins(looks[i], looks[j])) twins.push_back(looks[i].key + " ~ " + looks[j].key);
    EXPECT_TRUE(twins.empty()) << twins.size() << " near-twins, first " << twins.front();
    // The contact sheet is there for a person to look over.
    EXPECT_TRUE(fs::exists(reviewFile("mosaics-sheet.png")));
}

TEST(MosaicPictureSetTest, TheNearTwinMeasureTellsAlikeFromUnlike) {
    PictureLook base{"a", 0x0123456789abcdefull, std::vector<int>(48, 100)};
    auto changed = [&](int bits, int shift) {
        PictureLook other = base;
        for (int b = 0; b < bits; ++b) other.hash ^= 1ull << (b * 5 % 64);
        for (auto& v : other.layout) v += shift;
        return other;
    };
    const struct {
        int bits, shift;
        bool alike;
    } cases[] = {{0, 0, true},    {kSameShapeBits, 60, true},      {kAlikeShapeBits, 8, true},
                 {30, 2, true},   {kAlikeShapeBits + 1, 8, false}, {kSameShapeBits + 1, 40, false},
                 {30, 40, false}, {kAlikeShapeBits, 20, false}};
    for (const auto& c : cases)
        EXPECT_EQ(nearTwins(base, changed(c.bits, c.shift)), c.alike)
            << c.bits << " bits, colours +" << c.shift;
}

// Every piece of a 10 x 10 cut against the piece on its right and the one below, as the full-size pictures
// were drawn: each piece as the mean colours of a 4 x 4 grid over it, two pieces as far apart as the mean
// distance between the colours of their matching cells.
TEST(MosaicPictureSetTest, EveryPieceOfATenByTenCutDiffersFromItsNeighbours) {
    std::ifstream in(reviewFile("piece-signatures.txt"));
    ASSERT_TRUE(in) << "the build writes the piece signatures";
    size_t pictures = 0;
    std::vector<std::string> alike;
    double closest = 1e9;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        std::vector<std::vector<int>> pieces;
        for (std::string hex; fields >> hex;) {
            std::vector<int> cells;
            for (size_t i = 0; i + 1 < hex.size(); i += 2)
                cells.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
            pieces.push_back(cells);
        }
        ASSERT_EQ(pieces.size(), 100u) << key;
        ++pictures;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                for (const auto& [nx, ny] : {std::pair{x + 1, y}, std::pair{x, y + 1}}) {
                    if (nx >= 10 || ny >= 10) continue;
                    const double d = layoutDistance(pieces[static_cast<size_t>(y * 10 + x)],
                                                    pieces[static_cast<size_t>(ny * 10 + nx)]);
                    closest = std::min(closest, d);
                    if (d < kNeighbourDistance)
                        alike.push_back(key + " piece " + std::to_string(y * 10 + x) + " ~ " +
                                        std::to_string(ny * 10 + nx));
                }
    }
    EXPECT_EQ(pictures, 1131u);
    EXPECT_TRUE(alike.empty()) << alike.size() << " neighbouring pieces nearly identical (closest " << closest
                               << "), first " << alike.front();
}

TEST(MosaicPictureSetTest, PicturesAreSharpAtPhoneWidthAndFoundByTheirKeys) {
    for (const char* key : {"0001", "0750", "1200", "9021"}) {
        const fs::path file =
            fs::path(VANTORIL_BUILD_ROOT) / "Assets" / "Mosaics" / (std::string(key) + ".jpg");
        const auto size = engine::jpegSize(readAll(file));
        ASSERT_TRUE(size.has_value()) << file;
        EXPECT_EQ(*size, std::make_pair(1024, 1024)) << key;
    }
}

// The shipped descriptions are the ones the art tool wrote for the pictures it drew.
TEST(MosaicPictureSetTest, EveryDescriptionSaysWhatItsPictureShows) {
    auto read = [](const fs::path& file) {
        std::map<std::string, std::string> out;
        const auto doc = nlohmann::json::parse(readAll(file), nullptr, false);
        if (doc.is_discarded()) return out;
        for (const auto& e : doc.at("mosdesc"))
            out[e.at("id").get<std::string>()] = e.at("desc").get<std::string>();
        return out;
    };
    const auto drawn = read(fs::path(VANTORIL_BUILD_ROOT) / "content-review" / "MosDescDB.json");
    const auto shipped = read(fs::path(VANTORIL_CONTENT_SOURCES) / "MosDescDB.json");
    ASSERT_EQ(drawn.size(), 1131u);
    // Each says what its own picture shows, so no two say the same.
    std::map<std::string, std::string> firstWith;
    for (const auto& [id, desc] : drawn) {
        const auto [it, fresh] = firstWith.emplace(desc, id);
        EXPECT_TRUE(fresh) << id << " and " << it->second << " both read \"" << desc << "\"";
    }
    for (const auto& [id, desc] : drawn) {
        auto it = shipped.find(id);
        ASSERT_NE(it, shipped.end()) << id;
        EXPECT_EQ(it->second, desc) << id << ": copy content-review/MosDescDB.json over Assets/Sources";
    }
    EXPECT_EQ(shipped.size(), drawn.size());
}

}  // namespace
