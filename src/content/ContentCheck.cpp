// The content check.
#include "content/ContentCheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "content/ArtCatalog.h"
#include "content/ArtManifest.h"
#include "content/ContentPack.h"
#include "content/GameTextDB.h"
#include "content/GetLocalText.h"
#include "content/LandmarksDB.h"
#include "content/MosDescDB.h"
#include "content/SkinsDB.h"
#include "content/Tournaments.h"
#include "content/WordLibrary.h"
#include "model/GameModel.h"
#include "platform/AssetDelivery.h"
#include "platform/Audio.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SceneLoader.h"
#include "puzzle/CrosswordController.h"
#include "puzzle/Playboard.h"
#include "storage/Prefs.h"

namespace contentcheck {
namespace {

// The named resources the loaders of the start-up chain open.
const char* const kNamedResources[] = {"skntex", "lmktex", "tdatex", "avttex", "gtxtex", "modtex", "wpinfo"};

// Calls fn on an object before its children, depth first, so a report that names the first object
// follows the order of the tree.
void visit(const engine::GameObject& go, const std::function<void(const engine::GameObject&)>& fn) {
    fn(go);
    for (const auto& ch : go.children()) visit(*ch, fn);
}

// Each whole scene the scene loader finds (its part files come with it), loaded; a scene that does not
// load is one line of `missing`.
void forEachScene(std::vector<std::string>& missing,
                  const std::function<void(const std::string&, const engine::SceneData&)>& fn) {
    // Shared by the search directories, so a scene name found in two of them is read and checked
    // once.
    std::set<std::string> seen;
    for (const auto& dir : engine::SceneLoader::searchDirs()) {
        // With an error code, a directory that cannot be opened gives an empty range instead of an
        // exception.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            if (entry.path().extension() != ".json") continue;
            const std::string name = entry.path().stem().string();
            // "Setup_Main.Hud" is a part of the scene Setup_Main, checked with it.
            if (name.find('.') != std::string::npos) continue;
            if (!seen.insert(name).second) continue;
            std::string error;
            auto scene = engine::SceneLoader::read(name, error);
            if (!scene) {
                missing.push_back("scene " + name + ": " + error);
                continue;
            }
            fn(name, *scene);
        }
    }
}

// The art manifest, or one line of `missing` saying why it did not load.
std::optional<ArtManifest> loadManifest(const Roots& roots, std::vector<std::string>& missing) {
    std::string error;
    // Both art checks call this, so in a full run a manifest that does not load is reported by
    // each of them.
    auto manifest = ArtManifest::load(roots.artManifest, &error);
    if (!manifest) missing.push_back("art manifest " + roots.artManifest + ": " + error);
    return manifest;
}

// Templates are walked after the roots, so a name that appears just in a template is checked as
// well.
void visitScene(const engine::SceneData& scene, const std::function<void(const engine::GameObject&)>& fn) {
    for (const auto& root : scene.roots) visit(*root, fn);
    for (const auto& [tname, tmpl] : scene.templates) visit(*tmpl, fn);
}

}  // namespace

// The delivered root is the parent of the built asset directory, because delivered keys begin with
// Assets/ themselves.
Roots defaultRoots() {
    const std::filesystem::path built = VANTORIL_BUILD_ASSETS;
    const std::filesystem::path source = VANTORIL_SOURCE_ASSETS;
    return {(built / "Resources").string(), built.parent_path().string(), (source / "Sources").string(),
            (source.parent_path() / "tools" / "art" / "manifest.json").string()};
}

// Empty lines and lines starting with # are skipped, and what follows the first word is ignored. A
// list that cannot be opened gives an empty vector.
std::vector<std::string> usedTextCodes(const std::string& listFile) {
    std::vector<std::string> codes;
    std::ifstream in(listFile);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string code;
        // A line of blanks yields no word, so the extraction fails and nothing is added.
        if (words >> code) codes.push_back(code);
    }
    return codes;
}

// A null table gives one line in place of one per code. A code that occurs twice in the list is
// reported twice.
void checkTextCodes(const GameTextDB* texts, const std::vector<std::string>& codes,
                    std::vector<std::string>& missing) {
    if (!texts) {
        missing.push_back("text table: gtxtex did not load");
        return;
    }
    for (const auto& code : codes)
        if (!texts->locText.count(code)) missing.push_back("text code: " + code);
}

// Tests that the text resource opens, not what it holds; the tables themselves are loaded later in
// run.
void checkNamedResources(std::vector<std::string>& missing) {
    for (const char* name : kNamedResources)
        if (!engine::Resources::loadText(name)) missing.push_back(std::string("named resource: ") + name);
}

// Looks for the files without opening them. shippedLibrary unpacks the same packs, so an absent
// file gives a line from both.
void checkWordPacks(const std::string& deliveredRoot, std::vector<std::string>& missing) {
    for (int32_t pack : GameModel::wordPackFiles()) {
        const std::string key = "Assets/Words/wrd" + std::to_string(pack) + ".bytes";
        if (!std::filesystem::is_regular_file(std::filesystem::path(deliveredRoot) / key))
            missing.push_back("delivered asset: " + key);
    }
}

void checkScenes(const GameTextDB* texts, std::vector<std::string>& missing) {
    forEachScene(missing, [&](const std::string& name, const engine::SceneData& scene) {
        std::vector<std::string> codes;
        visitScene(scene, [&codes](const engine::GameObject& go) {
            if (auto* label = go.getComponent<GetLocalText>()) codes.push_back(label->code);
        });
        // A separate list lets the scene name be put in front of each line. With a null table this
        // gives one line per scene that loads.
        std::vector<std::string> lines;
        checkTextCodes(texts, codes, lines);
        for (auto& l : lines) missing.push_back("scene " + name + ": " + l);
    });
}

// Resolves a sprite name in one of two ways. Without a slash it must be in the set shared by the
// skins' main atlases, taken from the manifest; with a slash it must be a built-in picture or
// atlas sprite, taken from a scan of the built files.
void checkSceneArt(const Roots& roots, std::vector<std::string>& missing) {
    const auto manifest = loadManifest(roots, missing);
    if (!manifest) return;
    // What every skin's main atlas holds, by the manifest (checkArt makes sure each built atlas has it).
    std::set<std::string> skinSprites;
    // Tells "no atlas seen yet" from "nothing in common so far", which both leave skinSprites
    // empty. The first atlas seeds the set and later ones narrow it.
    bool firstSkin = true;
    for (const ArtEntry& e : manifest->entries) {
        // rfind from position 0 matches just at the start of the key, so the ChestTheme atlases
        // are left out here.
        if (e.kind != ArtKind::Atlas || e.skin < 0 || e.key.rfind("Assets/Skins/Atlases/Theme", 0) != 0)
            continue;
        std::set<std::string> names;
        for (const ArtSprite& sp : e.sprites) names.insert(sp.name);
        if (firstSkin) {
            skinSprites = names;
        } else {
            // Keeps the names found in both sets: {A, B, C} followed by {B, C, D} leaves {B, C}. A
            // sprite that one skin lacks drops out for good.
            std::set<std::string> both;
            for (const auto& n : skinSprites)
                if (names.count(n)) both.insert(n);
            skinSprites = both;
        }
        firstSkin = false;
    }
    const ArtCatalog catalog = ArtCatalog::scan(roots.resources, roots.delivered);
    // Tries the whole name as a picture first, then splits it at the last slash:
    // Atlases/FixedAtlas/Check1 looks for Check1 in the atlas Atlases/FixedAtlas.
    auto builtIn = [&catalog](const std::string& name) {
        if (catalog.sprites.count(name)) return true;
        const size_t slash = name.rfind('/');
        if (slash == std::string::npos) return false;
        const auto atlas = catalog.atlases.find(name.substr(0, slash));
        if (atlas == catalog.atlases.end()) return false;
        const auto& names = atlas->second;
        return std::find(names.begin(), names.end(), name.substr(slash + 1)) != names.end();
    };
    forEachScene(missing, [&](const std::string& scene, const engine::SceneData& data) {
        // One line per name, naming the first object that shows it.
        std::set<std::string> reported;
        auto sprite = [&](const engine::GameObject& go, const std::string& name) {
            // An image or renderer without a sprite name is accepted as it is.
            if (name.empty()) return;
            const bool bare = name.find('/') == std::string::npos;
            if (bare ? skinSprites.count(name) > 0 : builtIn(name)) return;
            // Reached after the lookup has failed, so resolved names do not enter the set.
            if (!reported.insert(name).second) return;
            missing.push_back("scene " + scene + ": sprite " + name + " (" + go.name() + ") is in " +
                              (bare ? "no skin's main atlas" : "no built-in atlas or picture"));
        };
        auto sound = [&](const engine::GameObject& go, const std::string& clip) {
            // The order of the tests matters: the insert runs just for a clip that is set and not
            // built. The prefix keeps clips apart from sprite names in the shared set.
            if (clip.empty() || catalog.sounds.count(clip) || !reported.insert("sound " + clip).second)
                return;
            missing.push_back("scene " + scene + ": sound " + clip + " (" + go.name() + ") is not built");
        };
        visitScene(data, [&](const engine::GameObject& go) {
            if (auto* image = go.getComponent<engine::Image>()) sprite(go, image->sprite);
            if (auto* renderer = go.getComponent<engine::SpriteRenderer>()) sprite(go, renderer->sprite);
            // An object may carry several sources (a reward card has one per hint item).
            for (const auto& c : go.components())
                if (const auto* audio = dynamic_cast<const engine::AudioSource*>(c.get()))
                    sound(go, audio->clip());
        });
    });
}

// Works from two sides: the manifest against the scanned files, then the ids of the loaded
// databases against the same catalog. The databases must be loaded before the call, since one that
// is null is passed over without a line.
void checkArt(const Roots& roots, std::vector<std::string>& missing) {
    const auto manifest = loadManifest(roots, missing);
    if (!manifest) return;
    const ArtCatalog catalog = ArtCatalog::scan(roots.resources, roots.delivered);
    for (auto& line : missingArt(manifest->entries, catalog)) missing.push_back("art: " + line);
    for (const auto& line : catalog.problems) missing.push_back("art: " + line);

    auto need = [&missing](bool present, const std::string& what) {
        if (!present) missing.push_back("art: missing " + what);
    };
    if (const auto& skins = GameModel::theSkinsDB) {
        for (const auto& [id, skin] : skins->skins) {
            const std::string n = std::to_string(id);
            need(catalog.atlases.count("Assets/Skins/Atlases/Theme" + n) > 0,
                 "atlas Assets/Skins/Atlases/Theme" + n);
            need(catalog.atlases.count("Assets/Skins/Atlases/ChestTheme" + n) > 0,
                 "atlas Assets/Skins/Atlases/ChestTheme" + n);
            need(catalog.sounds.count("Assets/Skins/Soundtracks/Theme" + n) > 0,
                 "sound Assets/Skins/Soundtracks/Theme" + n);
            need(catalog.sprites.count("ProgressFills/ProgressFill" + n) > 0,
                 "sprite ProgressFills/ProgressFill" + n);
        }
    }
    if (const auto& landmarks = GameModel::theLandmarksDB) {
        for (const auto& [id, lm] : landmarks->landmarks) {
            // States: 0 undiscovered, 1..N stages, N + 1 built, N + 2..N + 4 the production levels.
            const int32_t states = static_cast<int32_t>(lm.stgLevels.size()) + 4;
            for (int32_t state = 0; state <= states; ++state) {
                // The state takes the last two digits of the number: landmark 12 in state 3 is
                // picture 1203.
                const std::string path = GameModel::landmarkPicturePath(id * 100 + state);
                need(catalog.pictures.count(path) > 0, "picture " + path);
            }
        }
    }
    if (const auto& pictures = GameModel::theMosDescDB) {
        for (const auto& [key, desc] : pictures->mosdesc) {
            // The key is used as it stands, so it must be spelt as pictureKey writes it, 0030 and
            // not 30, to name the file the game loads.
            const std::string path = "Assets/Mosaics/" + key + ".png";
            need(catalog.pictures.count(path) > 0, "picture " + path);
        }
    }
}

// Names count from 1 while the indexes count from 0. The tournament boards depend on the schedule
// being loaded first; without it the list holds the three fixed boards and the starter board.
std::vector<ShippedBoard> shippedBoards() {
    std::vector<ShippedBoard> boards;
    for (int32_t i = 0; i < 3; ++i)
        boards.push_back({"fixed board " + std::to_string(i + 1), CrosswordController::fixedBoardText(i)});
    boards.push_back({"starter board", Prefs::kStarterBoard});
    if (const auto& schedule = GameModel::theTournaments)
        for (const auto& t : schedule->tourns)
            for (size_t b = 0; b < t.pbrds.size(); ++b)
                boards.push_back(
                    {"tournament " + std::to_string(t.id) + " board " + std::to_string(b + 1), t.pbrds[b]});
    return boards;
}

// Merges the packs that open and goes on past the others, so one pack that fails costs its own
// words and one line. A board word that was in that pack is then reported by checkBoardWords too.
WordLibrary shippedLibrary(const std::string& deliveredRoot, std::vector<std::string>& missing) {
    WordLibrary lib;
    for (int32_t pack : GameModel::wordPackFiles()) {
        const std::string key = "Assets/Words/wrd" + std::to_string(pack) + ".bytes";
        std::ifstream in(std::filesystem::path(deliveredRoot) / key, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        std::string why;
        // A file that did not open is kept from the unpacker. Its reason stays empty, so the line
        // ends after "does not open".
        auto words = in ? contentpack::unpackWordLibrary(bytes.str(), &why) : std::nullopt;
        if (!words) {
            missing.push_back("word pack " + key + " does not open" + (why.empty() ? "" : ": " + why));
            continue;
        }
        lib.merge(*words);
    }
    return lib;
}

// Runs one check over board words and history ids alike. The history gives neither spelling nor
// pack, so it passes null for both and those comparisons are skipped.
void checkBoardWords(const WordLibrary& lib, const std::vector<ShippedBoard>& boards,
                     const std::string& wordHistory, std::vector<std::string>& missing) {
    // The word and where it is named; the board's spelling and pack file when a board names it.
    auto check = [&](const std::string& where, int32_t id, const std::string* spelt,
                     const int32_t* packFile) {
        auto it = lib.words.find(id);
        const std::string what = where + ": word " + (spelt ? *spelt + " " : "") + std::to_string(id);
        // Without the library word there is nothing to compare, so the check ends here. For a word
        // that is found the later tests are independent, and one word can give several lines.
        if (it == lib.words.end()) {
            missing.push_back(what + " is not in the word library");
            return;
        }
        const Word& w = it->second;
        if (spelt && w.word != *spelt) missing.push_back(what + " is " + w.word + " in the word library");
        if (packFile && w.packFile() != *packFile)
            missing.push_back(what + " is in pack " + std::to_string(w.packFile()) + ", not " +
                              std::to_string(*packFile));
        // Bit n of the country mask stands for locale n: a mask of 5 asks for clues in locales 0
        // and 2. Bits from 6 up are not looked at.
        for (int32_t locale = 0; locale < 6; ++locale)
            if ((w.country >> locale) & 1)
                if (w.getLocalizedClue(locale, 1).second.empty())
                    missing.push_back(what + " has no clue for locale " + std::to_string(locale));
    };
    for (const auto& b : boards) {
        Playboard board;
        // A board that does not parse gives one line, and none of its words are checked.
        if (!board.unBundlePlayboard(b.text)) {
            missing.push_back(b.name + ": the board text does not read");
            continue;
        }
        for (const PlayWord& pw : board.playWords) check(b.name, pw.id, &pw.w, &pw.wp);
    }
    std::istringstream ids(wordHistory);
    // The ids are joined by dashes: "12-40" gives 12 and 40, and a doubled dash gives an empty
    // part that is skipped. A dash is therefore not read as a minus sign.
    for (std::string part; std::getline(ids, part, '-');) {
        if (part.empty()) continue;
        char* end = nullptr;
        const long id = std::strtol(part.c_str(), &end, 10);
        // The whole part must be a number above zero: "12x" stops at the x and is refused, as is
        // "0". The upper bound matters where long is wider than 32 bits, as the id is cast to
        // int32_t below.
        if (*end != '\0' || id <= 0 || id > INT32_MAX) {
            missing.push_back("starting word history: \"" + part + "\" is not a word id");
            continue;
        }
        check("starting word history", static_cast<int32_t>(id), nullptr, nullptr);
    }
}

// The order of the steps matters. The roots are set before anything is loaded, the text table
// comes before the label checks, the skin, landmark and mosaic tables before checkArt, and the
// schedule before shippedBoards. The loaded tables stay in GameModel's static members after the
// call, and the two roots stay set.
std::vector<std::string> run(const Roots& roots) {
    engine::Resources::setRoot(roots.resources);
    engine::AssetDelivery::setRoot(roots.delivered);

    std::vector<std::string> missing;
    checkNamedResources(missing);
    checkWordPacks(roots.delivered, missing);
    GameModel::loadGameTextDB();
    // Borrowed from theGameTextDB, so the table must not be replaced while the checks below still
    // use the pointer. It is null when the table did not load, which checkTextCodes reports.
    const GameTextDB* texts = GameModel::theGameTextDB.get();
    checkTextCodes(texts, usedTextCodes(roots.sources + "/textcodes.txt"), missing);
    checkScenes(texts, missing);
    checkSceneArt(roots, missing);
    checkTutorial(missing);
    GameModel::loadSkinsDB();
    GameModel::loadLandmarksDB();
    GameModel::loadMosDescDB();
    checkArt(roots, missing);
    GameModel::loadTournaments();
    // Reported here because shippedBoards leaves out the tournament boards without a line when the
    // schedule is null.
    if (!GameModel::theTournaments) missing.push_back("tournament schedule: tdatex did not load");
    // The library is built while the arguments are evaluated, so lines about packs come before
    // lines about words.
    checkBoardWords(shippedLibrary(roots.delivered, missing), shippedBoards(), Prefs::kStarterWordHistory,
                    missing);
    return missing;
}

}  // namespace contentcheck
