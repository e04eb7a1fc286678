// The art tool: the same manifest and seed make the same bytes; bad looks fail; stale files are removed.
#include <gtest/gtest.h>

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

// Runs the art tool as a child process into temporary folders and compares the files it leaves,
// then checks the pictures and descriptions already in the build tree. The tool tests share a
// path: runTool builds a shell command around manifestArg, the tool writes under the folder given
// by --out, and readAll or files brings the bytes back for comparison. The MosaicPictureSetTest
// cases start no tool, so they need a finished build whose content-review folder and
// Assets/Mosaics are filled.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every file under `dir` by its relative path.
std::map<std::string, std::string> files(const fs::path& dir) {
    // Keys are relative to the folder and use forward slashes, so trees written under two
    // different roots can be matched name by name.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out[e.path().lexically_relative(dir).generic_string()] = readAll(e.path());
    return out;
}

int runTool(const std::string& args) {
    // The tool's path is quoted so that spaces in it survive the shell, and its output is
    // discarded because the callers judge it by exit code and files.
    const std::string cmd = std::string("\"") + VANTORIL_ART_TOOL + "\" " + args + " > /dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    // -1 stands for a command that could not be run or did not exit normally; a caller that asks
    // for 0 then fails as it does for an error code.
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
    // One thread against eight: work that picked up its random numbers in order of completion
    // would show up as differing bytes here.
    ASSERT_EQ(runTool(manifestArg() + " --out \"" + a.string() + "\" --threads 1" + only), 0);
    ASSERT_EQ(runTool(manifestArg() + " --out \"" + b.string() + "\" --threads 8" + only), 0);
    const auto first = files(a), second = files(b);
    // Two empty folders would compare equal, so this first makes sure the filters really selected
    // output.
    ASSERT_GT(first.size(), 100u);
    // Equal counts, together with finding each name of the first run in the second, prove that
    // both runs wrote the same set of files.
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first) {
        // Must stop the test on a missing name, because the at() below would throw for it.
        ASSERT_TRUE(second.count(name)) << name;
        // Compared inside EXPECT_TRUE so that a failure prints the file's name and not two binary
        // blobs.
        EXPECT_TRUE(bytes == second.at(name)) << name << " differs between two runs";
    }
    // Guards against a tool that is repeatable merely because it draws one picture for everything.
    // Both files come from the Assets/Mosaics/001 filter, which is matched as the start of a name.
    EXPECT_NE(first.at("Assets/Mosaics/0010.jpg"), first.at("Assets/Mosaics/0011.jpg"))
        << "each picture is its own";
}

TEST_F(ArtToolTest, AnotherSeedMakesOtherPictures) {
    std::string text = readAll(VANTORIL_ART_MANIFEST);
    const auto at = text.find("\"seed\":");
    ASSERT_NE(at, std::string::npos);
    // Replaces from the opening quote of the key up to the next comma, which stays: "seed": 7,
    // becomes "seed": 4242, and the rest of the manifest is untouched. The seed must therefore be
    // followed by a comma in the manifest.
    text.replace(at, text.find(',', at) - at, "\"seed\": 4242");
    dir_.write("reseeded.json", text);
    const fs::path a = dir_.path() / "a", b = dir_.path() / "b";
    // The filter names the picture by its manifest key, ending in .png, while the file read back
    // below ends in .jpg.
    ASSERT_EQ(runTool(manifestArg() + " --out \"" + a.string() + "\" --only Assets/Mosaics/0007.png"), 0);
    ASSERT_EQ(runTool(manifestArg((dir_.path() / "reseeded.json").string()) + " --out \"" + b.string() +
                      "\" --only Assets/Mosaics/0007.png"),
              0);
    EXPECT_NE(readAll(a / "Assets/Mosaics/0007.jpg"), readAll(b / "Assets/Mosaics/0007.jpg"));
}

TEST_F(ArtToolTest, AnUnknownLookOrRecipeFailsTheRunAndWritesNoStamp) {
    // An unclosed object: each body below adds one list and the final brace, so the unknown look
    // is what sets the three manifests apart.
    const std::string head = R"({"seed": 1, "skins": {"defaults": [0], "store": [], "seasonal": []}, )";
    for (
        const std::string body :
        {R"("sounds": [{"key": "SFX/A", "look": "kazoo"}]})",
         R"("sprites": [{"key": "Sprites/A", "size": [8, 8], "look": "sketch"}]})",
         R"("atlases": [{"key": "Atlases/A", "sprites": [{"name": "x", "size": [8, 8], "look": "doodle"}]}]})"}) {
        // The same file is rewritten on each pass, so the tool reads just the current body.
        dir_.write("bad.json", head + body);
        const fs::path stamp = dir_.path() / "art.stamp";
        EXPECT_NE(runTool(manifestArg((dir_.path() / "bad.json").string()) + " --out \"" +
                          (dir_.path() / "out").string() + "\" --stamp \"" + stamp.string() + "\""),
                  0)
            << body;
        // The stamp path is shared by the three passes and nothing deletes it between them, so a
        // stamp written by one would fail the later ones too.
        EXPECT_FALSE(fs::exists(stamp)) << body;
    }
}

TEST_F(ArtToolTest, AWholeRunRemovesWhatThePreviousRunMadeAndThisOneDoesNot) {
    const std::string head =
        R"({"seed": 1, "skins": {"defaults": [0], "store": [], "seasonal": []}, "sounds": [)";
    dir_.write("two.json", head + R"({"key": "SFX/A", "look": "click"}, {"key": "SFX/B", "look": "pop"}]})");
    // Same seed and same SFX/A entry as two.json; the missing SFX/B is the single difference
    // between the runs.
    dir_.write("one.json", head + R"({"key": "SFX/A", "look": "click"}]})");
    const fs::path out = dir_.path() / "out", stamp = out / "art.stamp";
    // Both runs get the same output folder and stamp, and no --only filter, so the second one
    // meets the files of the first.
    const std::string common = " --out \"" + out.string() + "\" --stamp \"" + stamp.string() + "\"";
    ASSERT_EQ(runTool(manifestArg((dir_.path() / "two.json").string()) + common), 0);
    // B has to exist after the first run, or its absence at the end would prove nothing about
    // removal.
    ASSERT_TRUE(fs::exists(out / "Assets/Resources/SFX/B.wav"));
    ASSERT_EQ(runTool(manifestArg((dir_.path() / "one.json").string()) + common), 0);
    // The sound still listed must survive, so clearing out everything without writing it again
    // would not pass.
    EXPECT_TRUE(fs::exists(out / "Assets/Resources/SFX/A.wav"));
    EXPECT_FALSE(fs::exists(out / "Assets/Resources/SFX/B.wav"));
}

}  // namespace

namespace {

// The built mosaic pictures as the review files of the build describe them.
std::vector<std::pair<std::string, uint64_t>> pictureHashes() {
    std::vector<std::pair<std::string, uint64_t>> out;
    std::ifstream in(fs::path(VANTORIL_BUILD_ROOT) / "content-review" / "picture-hashes.txt");
    // A missing file leaves the stream failed and the list empty, which the caller's count check
    // then reports.
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string key, hex;
        fields >> key >> hex;
        // Read as hexadecimal into 64 bits, so up to 16 digits fit; a field that is not
        // hexadecimal makes stoull throw and fails the test.
        out.emplace_back(key, std::stoull(hex, nullptr, 16));
    }
    return out;
}

TEST(MosaicPictureSetTest, NoTwoPicturesAreAlikeAtAGlance) {
    const auto hashes = pictureHashes();
    ASSERT_EQ(hashes.size(), 1131u) << "the build writes a hash for every mosaic picture";
    // Difference hashes of thumbnails: three bits or fewer apart out of 64 is the same picture to the eye.
    std::vector<std::string> twins;
    // Starting at i + 1 compares each pair once and no picture with itself: 1131 pictures give
    // 639,015 pairs. XOR leaves a 1 for each differing bit, so 0xF0 and 0xF1 differ in one bit and
    // count as twins, while 0xF0 and 0x00 differ in four and do not.
    for (size_t i = 0; i < hashes.size(); ++i)
        for (size_t j = i + 1; j < hashes.size(); ++j)
            if (__builtin_popcountll(hashes[i].second ^ hashes[j].second) <= 3)
                twins.push_back(hashes[i].first + " ~ " + hashes[j].first);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(twins.empty()) << twins.size() << " near-twins, first " << twins.front();
    // The contact sheet is there for a person to look over.
    EXPECT_TRUE(fs::exists(fs::path(VANTORIL_BUILD_ROOT) / "content-review" / "mosaics-sheet.png"));
}

TEST(MosaicPictureSetTest, PicturesAreSharpAtPhoneWidthAndFoundByTheirKeys) {
    for (const char* key : {"0001", "0750", "1200", "9021"}) {
        const fs::path file =
            fs::path(VANTORIL_BUILD_ROOT) / "Assets" / "Mosaics" / (std::string(key) + ".jpg");
        const auto size = engine::jpegSize(readAll(file));
        // Stops here when no size was found, since the next line dereferences the optional.
        ASSERT_TRUE(size.has_value()) << file;
        EXPECT_EQ(*size, std::make_pair(1024, 1024)) << key;
    }
}

// The shipped descriptions are the ones the art tool wrote for the pictures it drew.
TEST(MosaicPictureSetTest, EveryDescriptionSaysWhatItsPictureShows) {
    auto read = [](const fs::path& file) {
        std::map<std::string, std::string> out;
        // Parsing with exceptions off yields a discarded value for a missing or broken file; the
        // map is then empty and the count check below fails.
        const auto doc = nlohmann::json::parse(readAll(file), nullptr, false);
        if (doc.is_discarded()) return out;
        for (const auto& e : doc.at("mosdesc"))
            out[e.at("id").get<std::string>()] = e.at("desc").get<std::string>();
        return out;
    };
    const auto drawn = read(fs::path(VANTORIL_BUILD_ROOT) / "content-review" / "MosDescDB.json");
    const auto shipped = read(fs::path(VANTORIL_CONTENT_SOURCES) / "MosDescDB.json");
    ASSERT_EQ(drawn.size(), 1131u);
    // This loop proves that each drawn picture has its description in the shipped file; the size
    // check after it rules out shipped entries for pictures that were not drawn.
    for (const auto& [id, desc] : drawn) {
        auto it = shipped.find(id);
        ASSERT_NE(it, shipped.end()) << id;
        EXPECT_EQ(it->second, desc) << id << ": copy content-review/MosDescDB.json over Assets/Sources";
    }
    EXPECT_EQ(shipped.size(), drawn.size());
}

}  // namespace
