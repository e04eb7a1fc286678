// The built art as the game finds it: atlases with their sprite names, single sprites, pictures and sounds.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/ArtManifest.h"

struct ArtCatalog {
    // Every name is the one the game asks for. Built-in resources ("Atlases/FixedAtlas", "Sprites/0000",
    // "SFX/Click") are relative to the resource root; delivered assets ("Assets/Skins/Atlases/Theme3",
    // "Assets/Mosaics/0007.png", "Assets/Skins/Soundtracks/Theme3") to the delivered root.
    std::map<std::string, std::vector<std::string>> atlases;  // sprite names in description order
    std::set<std::string> sprites;
    std::set<std::string> pictures;  // a JPEG is listed under the ".png" key the delivered store finds it by
    std::set<std::string> sounds;
    // Files that are there but unusable (a damaged atlas, a texture that is not a PNG, a sprite outside
    // its texture, a sound that is not PCM WAV), one line each; what is damaged is not listed above.
    std::vector<std::string> problems;

    // Reads the resource folder (Assets/Resources of the build) and the art under the delivered root's
    // "Assets" folder, leaving out the resource folder itself when it lies inside.
    static ArtCatalog scan(const std::string& resourceRoot, const std::string& deliveredRoot);
};

// One line for each entry that the catalog lacks, or whose atlas lacks one of its sprites: "missing atlas
// Atlases/FixedAtlas", "missing sprite Star1 in atlas Atlases/FixedAtlas", "missing sound SFX/Click".
std::vector<std::string> missingArt(const std::vector<ArtEntry>& entries, const ArtCatalog& catalog);
