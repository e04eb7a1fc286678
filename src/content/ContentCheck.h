// The content check: resolves every name the game and its scenes use against the built content.
#pragma once

#include <string>
#include <vector>

class GameTextDB;
struct WordLibrary;

namespace contentcheck {

// Where the built content and its lists live; the defaults are the build tree's.
struct Roots {
    std::string resources;    // built-in resources (the engine's resource root)
    std::string delivered;    // delivered assets (the asset-delivery root)
    std::string sources;      // committed sources (the text-code list)
    std::string artManifest;  // the art tool's manifest: every art name the game asks for
};
Roots defaultRoots();

// The text codes the game's labels show, from the committed list (first word of each line).
std::vector<std::string> usedTextCodes(const std::string& listFile);

// Each check appends one line per name it cannot resolve.
void checkTextCodes(const GameTextDB* texts, const std::vector<std::string>& codes,
                    std::vector<std::string>& missing);
void checkNamedResources(std::vector<std::string>& missing);
void checkWordPacks(const std::string& deliveredRoot, std::vector<std::string>& missing);
// Loads every scene file the scene loader can find; also checks the text codes of its labels.
void checkScenes(const GameTextDB* texts, std::vector<std::string>& missing);

// The art of the manifest, and the art every loaded database needs: each skin's atlases, soundtrack and
// progress fill, every landmark picture of every state, every described mosaic picture.
void checkArt(const Roots& roots, std::vector<std::string>& missing);

// Every sprite and sound that every scene file and template names: a bare name ("GoldCoin") is drawn
// from the skin's main atlas, so every skin's atlas must hold it; "Atlases/FixedAtlas/Check1" is a
// sprite of a built-in atlas, "Sprites/0000" a built-in picture; a sound ("SFX/Click") is a built effect.
void checkSceneArt(const Roots& roots, std::vector<std::string>& missing);
// The tutorial's panes (texts, clips), hands and the objects its pointers point at, in the main scene.
void checkTutorial(std::vector<std::string>& missing);

// A board the game ships: where it comes from (for the report) and its board text.
struct ShippedBoard {
    std::string name;
    std::string text;
};
// The built-in first boards, the starter board of a new player record and every board of the loaded
// tournament schedule.
std::vector<ShippedBoard> shippedBoards();
// The word library as the delivered packs under `deliveredRoot` hold it; a line for each pack that does
// not open.
WordLibrary shippedLibrary(const std::string& deliveredRoot, std::vector<std::string>& missing);
// Every word a shipped board or the starting word history names is a library word, spelt as the board
// spells it and in the pack file the board names, with a first clue for each locale its mask claims: the
// clue the play screen shows when the word is touched.
void checkBoardWords(const WordLibrary& lib, const std::vector<ShippedBoard>& boards,
                     const std::string& wordHistory, std::vector<std::string>& missing);

// Runs every check against the given roots; the lines name what is missing. The caller registers the
// game's components first, so that every scene file can load.
std::vector<std::string> run(const Roots& roots);

}  // namespace contentcheck
