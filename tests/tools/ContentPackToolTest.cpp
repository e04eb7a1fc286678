// The content encoder as the build runs it: every container from the sources, sealed under the settings
// file's key, and refusals that stop the build with a message naming the source.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "content/ContentPack.h"
#include "model/GameModel.h"
#include "platform/AsyncTestSupport.h"
#include "platform/Settings.h"

namespace {

namespace fs = std::filesystem;

// Runs the content encoder as a child process on a small source tree and checks the containers it
// writes and the errors it prints. SetUp fills a temporary folder with the real databases,
// one-word packs and the settings; run() hands those paths to the tool and returns its exit code
// and error text. One test opens the results again through contentpack and engine::Settings, the
// other spoils one source at a time. Settings are shared by the whole process, so they are reset
// before and after each test.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class ContentPackToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The unpack functions follow the loaded settings, so a key left by an earlier test would
        // decide whether a container opens.
        engine::Settings::reset();
        fs::create_directories(dir_.path() / "sources");
        for (const char* db : {"SkinsDB", "LandmarksDB", "tdat", "AvatarDB", "GameTextDB", "MosDescDB"})
            fs::copy_file(fs::path(VANTORIL_CONTENT_SOURCES) / (std::string(db) + ".json"),
                          dir_.path() / "sources" / (std::string(db) + ".json"), copyOver());
        std::string info = R"({"wps": [)";
        // Each pack gets one word whose id is the pack number times 1000, so a word found later
        // tells which pack it came from: pack 39 holds id 39000.
        for (int32_t n : GameModel::wordPackFiles()) {
            const int32_t id = n * 1000;
            dir_.write("words/Words" + std::to_string(n) + ".json",
                       R"({"wds": [{"wd": "EARN", "tr": 1, "cy": 63, "pk": 1, "id": )" + std::to_string(id) +
                           R"(, "cloc": [{"ci": 1, "cl": "Gain", "cp": 1, "cy": 63}]}]})");
            // The comma goes before each entry except pack 1, which keeps the JSON valid as long
            // as pack 1 comes first in the list.
            info += std::string(n == 1 ? "" : ",") + R"({"wpid": )" + std::to_string(n) + R"(, "tw": 1})";
        }
        dir_.write("words/wpinfo.json", info + "]}");
        dir_.write("words/LICENSE.txt", "the word source's licence");
        dir_.write("settings.json", readFile(VANTORIL_CONTENT_SETTINGS));
    }
    void TearDown() override { engine::Settings::reset(); }

    // Needed when a damaged source is put back: without it copy_file reports an error because the
    // target exists.
    static fs::copy_options copyOver() { return fs::copy_options::overwrite_existing; }
    fs::path out(const char* part) const { return dir_.path() / part; }

    // Settings are given as a file name inside the temporary folder. The error stream goes to a
    // log that the shell truncates on each call, so messages holds the text of this run alone.
    int run(std::string& messages, const std::string& settings = "settings.json") {
        const fs::path log = dir_.path() / "tool.log";
        const std::string cmd = std::string("\"") + VANTORIL_CONTENTPACK_TOOL + "\" --settings \"" +
                                (dir_.path() / settings).string() + "\" --sources \"" +
                                out("sources").string() + "\" --words \"" + out("words").string() +
                                "\" --resources \"" + out("Resources").string() + "\" --delivered \"" +
                                out("Words").string() + "\" --licence \"" +
                                out("words/LICENSE.txt").string() + "\" 2>\"" + log.string() + "\"";
        const int status = std::system(cmd.c_str());
        messages = readFile(log);
        // -1 marks a command that did not exit normally, which keeps it apart from a real exit
        // code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    testsupport::TempFolder dir_;
};

TEST_F(ContentPackToolTest, SealsEveryContainerUnderTheSettingsKey) {
    // Another key in the settings file: the containers open under it and under nothing else.
    auto settings = nlohmann::json::parse(readFile(out("settings.json")));
    std::string core = settings["GameCore.key"];
    // Writes q, or r where a q already stands, so each of the five characters is sure to change
    // whatever the key was. The key text must be at least 68 characters long.
    for (size_t i = 63; i < 68; ++i) core[i] = core[i] == 'q' ? 'r' : 'q';
    settings["GameCore.key"] = core;
    dir_.write("other.json", settings.dump());

    std::string messages;
    ASSERT_EQ(run(messages, "other.json"), 0) << messages;
    for (const char* name : {"skntex", "lmktex", "tdatex", "avttex", "gtxtex", "modtex"})
        EXPECT_TRUE(fs::exists(out("Resources") / (std::string(name) + ".bytes"))) << name;
    // The pack index is passed on byte for byte, not sealed like the databases.
    EXPECT_EQ(readFile(out("Resources/wpinfo.json")), readFile(out("words/wpinfo.json")));
    EXPECT_EQ(readFile(out("Words/LICENSE.txt")), "the word source's licence");
    const std::string skins = readFile(out("Resources/skntex.bytes"));
    const std::string pack = readFile(out("Words/wrd39.bytes"));

    // Order matters: this runs while the settings are still reset, and loading other.json below
    // switches the key for the rest of the test.
    EXPECT_FALSE(contentpack::unpackSkinsDB(skins)) << "not under the built-in key";
    ASSERT_TRUE(engine::Settings::load((dir_.path() / "other.json").string()));
    const auto db = contentpack::unpackSkinsDB(skins);
    ASSERT_TRUE(db);
    // Opening is not enough; a known name from the copied SkinsDB shows that the content came
    // through intact.
    EXPECT_EQ(db->skinName(901), "Winter Holidays");
    const auto words = contentpack::unpackWordLibrary(pack);
    ASSERT_TRUE(words);
    // Pack 39 was given id 39 * 1000 in SetUp.
    EXPECT_EQ(words->words.at(39000).word, "EARN");
}

TEST_F(ContentPackToolTest, RefusesWhatItCannotSealFaithfully) {
    std::string messages;
    // No file of this name was written, so the tool has to fail on its settings before any source
    // matters.
    EXPECT_NE(run(messages, "missing.json"), 0);
    EXPECT_NE(messages.find("missing.json"), std::string::npos) << messages;

    // The middle part of the stage list is a letter; the message must name both the file and the
    // part that is wrong.
    dir_.write("sources/LandmarksDB.json", R"({"landmarks": [{"id": 1, "stgs": "4/x/8"}]})");
    EXPECT_NE(run(messages), 0);
    EXPECT_NE(messages.find("LandmarksDB.json"), std::string::npos) << messages;
    EXPECT_NE(messages.find("\"x\" is not a whole number"), std::string::npos) << messages;

    // Puts the good landmarks back, otherwise the next run could fail for the old reason and hide
    // the case being tested.
    fs::copy_file(fs::path(VANTORIL_CONTENT_SOURCES) / "LandmarksDB.json", out("sources/LandmarksDB.json"),
                  copyOver());
    // Pack 1 appears twice in the index while its word file is unchanged.
    dir_.write("words/wpinfo.json", R"({"wps": [{"wpid": 1, "tw": 1}, {"wpid": 1, "tw": 1}]})");
    EXPECT_NE(run(messages), 0);
    EXPECT_NE(messages.find("listed twice"), std::string::npos) << messages;

    // Removes a pack file that the tool expects; the index is emptied as well so that the repeated
    // entry is gone and the message has to be about Words22.json.
    fs::remove(out("words/Words22.json"));
    dir_.write("words/wpinfo.json", R"({"wps": []})");
    EXPECT_NE(run(messages), 0);
    EXPECT_NE(messages.find("Words22.json"), std::string::npos) << messages;
}

}  // namespace
