// The content encoder: turns the committed JSON sources and the generated word sources into the shipped,
// sealed containers (built-in resources and delivered word packs) under the key of the settings file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "content/ContentPack.h"
#include "model/GameModel.h"
#include "platform/FileUtil.h"
#include "platform/Settings.h"

namespace {

namespace fs = std::filesystem;

// Goes to stdout with exit code 0 for --help. After an unknown or missing argument it is appended
// to the error message on stderr instead.
const char* kUsage =
    "usage: vantoril_contentpack --settings FILE --sources DIR --words DIR --resources DIR --delivered DIR\n"
    "                            [--licence FILE]\n"
    "  --settings FILE   the game's settings file; the containers are sealed under its key\n"
    "  --sources DIR     authored sources: SkinsDB.json, LandmarksDB.json, tdat.json, AvatarDB.json,\n"
    "                    GameTextDB.json, MosDescDB.json\n"
    "  --words DIR       word sources Words<N>.json and wpinfo.json\n"
    "  --resources DIR   where the built-in resources go (skntex.bytes ... wpinfo.json)\n"
    "  --delivered DIR   where the delivered word packs go (wrd<N>.bytes)\n"
    "  --licence FILE    the word source's licence, copied beside the word packs\n";

// Written beside the target and renamed over it, so a build stopped half way leaves no torn container.
bool writeFile(const fs::path& path, const std::string& bytes) {
    // The directory and rename calls report through ec instead of throwing. A failed directory
    // creation is not tested here; it shows up as a failure to open the temp file.
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    // The temp file sits in the target's own directory, so the rename stays within one file
    // system.
    const fs::path temp = path.string() + ".tmp";
    {
        // The inner block closes the stream before the rename. Windows refuses to rename a file
        // that is still open.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A write can sit in the stream's buffer without an error, so the flush is what reveals a
        // full disk. Without it a short file could be renamed over a good one.
        if (!out.flush()) return false;
    }
    // Replaces an existing target. On failure the old container stays and the temp file is left
    // behind.
    fs::rename(temp, path, ec);
    return !ec;
}

// Returns the exit code as well as printing, so a caller can report and leave in one statement:
// the 1 passes up through encodeDatabases or encodeWords to main.
int fail(const std::string& message) {
    std::fprintf(stderr, "vantoril_contentpack: %s\n", message.c_str());
    return 1;
}

// An empty string means the option was not given. main refuses to run with any of them empty
// except licence, which encodeWords treats as optional.
struct Options {
    std::string settings, sources, words, resources, delivered, licence;
};

// One built-in database: its source, its container, and how the one becomes the other.
struct Database {
    const char* source;
    const char* container;
    // Returns the sealed bytes, or nullopt with the reason in why. Nothing is written to disk
    // here; encodeDatabases does that after a success.
    std::function<std::optional<std::string>(const std::string& source, std::string& why)> seal;
};

// Makes the seal function for a database with its own binary packing: build from JSON, pack, then
// unpack again and compare. DB needs an operator== that covers what must survive the round trip.
template <class DB>
std::function<std::optional<std::string>(const std::string&, std::string&)> packed(
    std::optional<DB> (*build)(const std::string&, std::string*),
    std::optional<DB> (*unpack)(std::string_view, std::string*)) {
    // The two function pointers are captured by value, since the lambda outlives this call inside
    // the Database table.
    return [build, unpack](const std::string& source, std::string& why) -> std::optional<std::string> {
        const auto db = build(source, &why);
        if (!db) return std::nullopt;
        auto bytes = contentpack::pack(*db);
        if (!bytes) return (why = "the container could not be sealed", std::nullopt);
        const auto back = unpack(*bytes, &why);
        // The empty test must come first, because *back may not be read without a value. The comma
        // expression sets the reason and then yields nullopt.
        if (!back || !(*back == *db)) return (why = "the container does not read back: " + why, std::nullopt);
        return bytes;
    };
}

// The counterpart of packed for databases shipped as sealed JSON text. It needs no unpack
// function, because GameModel's decrypt and deserialize calls serve for the read-back.
template <class DB>
std::function<std::optional<std::string>(const std::string&, std::string&)> jsonContainer(
    std::optional<DB> (*build)(const std::string&, std::string*)) {
    return [build](const std::string& source, std::string& why) -> std::optional<std::string> {
        const auto db = build(source, &why);
        if (!db) return std::nullopt;
        auto bytes = contentpack::sealJson(contentpack::toJsonText(*db));
        if (!bytes) return (why = "the container could not be sealed", std::nullopt);
        auto [code, text] = GameModel::DecryptDataV2(*bytes);
        // The text is parsed only when decryption returned code 0; any other code leaves back
        // empty and fails the check below.
        const auto back = code == 0 ? GameModel::Deserialize<DB>(text, &why) : std::nullopt;
        if (!back || !(*back == *db)) return (why = "the container does not read back: " + why, std::nullopt);
        return bytes;
    };
}

// Stops at the first failure. Containers written before it stay on disk, so a failed run can leave
// a mix of new and old ones.
int encodeDatabases(const Options& o) {
    // The source name gets ".json" and the container name ".bytes", so the first row turns
    // SkinsDB.json into skntex.bytes.
    const Database databases[] = {
        {"SkinsDB", "skntex", packed<SkinsDB>(&contentpack::buildSkinsDB, &contentpack::unpackSkinsDB)},
        {"LandmarksDB", "lmktex",
         packed<LandmarksDB>(&contentpack::buildLandmarksDB, &contentpack::unpackLandmarksDB)},
        {"tdat", "tdatex",
         packed<Tournaments>(&contentpack::buildTournaments, &contentpack::unpackTournaments)},
        {"AvatarDB", "avttex", jsonContainer<AvatarDB>(&contentpack::buildAvatarDB)},
        {"GameTextDB", "gtxtex", jsonContainer<GameTextDB>(&contentpack::buildGameTextDB)},
        {"MosDescDB", "modtex", jsonContainer<MosDescDB>(&contentpack::buildMosDescDB)},
    };
    for (const Database& db : databases) {
        const fs::path source = fs::path(o.sources) / (std::string(db.source) + ".json");
        const auto text = engine::readWholeFile(source);
        if (!text) return fail("cannot read " + source.string());
        std::string why;
        const auto bytes = db.seal(*text, why);
        if (!bytes) return fail(source.string() + ": " + why);
        const fs::path out = fs::path(o.resources) / (std::string(db.container) + ".bytes");
        if (!writeFile(out, *bytes)) return fail("cannot write " + out.string());
    }
    return 0;
}

// Checks and writes the pack list first, then each word pack, then the licence, leaving at the
// first failure.
int encodeWords(const Options& o) {
    const fs::path infoPath = fs::path(o.words) / "wpinfo.json";
    const auto info = engine::readWholeFile(infoPath);
    if (!info) return fail("cannot read " + infoPath.string());
    std::string why;
    // Parsed only to check it: the text itself is what gets written, so wpinfo.json ships byte for
    // byte and unsealed.
    const auto list = WPListImporter::fromJson(*info, &why);
    if (!list) return fail(infoPath.string() + ": " + why);
    std::set<int32_t> seen;
    for (const auto& e : list->wps)
        if (!seen.insert(e.wpid).second)
            return fail(infoPath.string() + ": pack " + std::to_string(e.wpid) + " is listed twice");
    const fs::path infoOut = fs::path(o.resources) / "wpinfo.json";
    if (!writeFile(infoOut, *info)) return fail("cannot write " + infoOut.string());

    // The file numbers come from GameModel, not from the list just read, so each number it names
    // must have a Words<N>.json. Number 3 would read Words3.json and write wrd3.bytes.
    for (int32_t n : GameModel::wordPackFiles()) {
        const fs::path source = fs::path(o.words) / ("Words" + std::to_string(n) + ".json");
        const auto text = engine::readWholeFile(source);
        if (!text) return fail("cannot read " + source.string());
        const auto pack = contentpack::buildWordPack(*text, n, &why);
        if (!pack) return fail(source.string() + ": " + why);
        const auto bytes = contentpack::pack(*pack);
        if (!bytes) return fail(source.string() + ": the container could not be sealed");
        const auto back = contentpack::unpackWordLibrary(*bytes, &why);
        // Only the words are compared, unlike the databases, which are compared whole.
        if (!back || back->words != pack->words)
            return fail(source.string() + ": the pack does not read back");
        const fs::path out = fs::path(o.delivered) / ("wrd" + std::to_string(n) + ".bytes");
        if (!writeFile(out, *bytes)) return fail("cannot write " + out.string());
    }
    if (!o.licence.empty()) {
        const auto licence = engine::readWholeFile(o.licence);
        if (!licence) return fail("cannot read " + o.licence);
        // Only the file name is kept, so the copy lands directly in the delivered directory
        // whatever path was given.
        const fs::path out = fs::path(o.delivered) / fs::path(o.licence).filename();
        if (!writeFile(out, *licence)) return fail("cannot write " + out.string());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            std::printf("%s", kUsage);
            return 0;
        }
        // Maps the option to the field it fills. A repeated option overwrites the earlier value.
        std::string* slot = arg == "--settings"    ? &o.settings
                            : arg == "--sources"   ? &o.sources
                            : arg == "--words"     ? &o.words
                            : arg == "--resources" ? &o.resources
                            : arg == "--delivered" ? &o.delivered
                            : arg == "--licence"   ? &o.licence
                                                   : nullptr;
        if (!slot) return fail("unknown argument " + arg + "\n" + kUsage);
        // Checked before the index moves on, so a trailing option without a value cannot read past
        // argv.
        if (i + 1 >= argc) return fail(arg + " needs a value");
        *slot = argv[++i];
    }
    if (o.settings.empty() || o.sources.empty() || o.words.empty() || o.resources.empty() ||
        o.delivered.empty())
        return fail(std::string("missing arguments\n") + kUsage);
    // The game opens these containers with the key of its shipped settings; a settings file that does
    // not load would seal them under the built-in key without anyone noticing.
    if (!engine::Settings::load(o.settings)) return fail(engine::Settings::error());
    // Settings must be loaded by now, since sealing uses their key. Word packs are not started if
    // a database fails.
    if (int rc = encodeDatabases(o)) return rc;
    return encodeWords(o);
}
