// The art manifest: every picture, atlas, sprite and sound the game asks for by name, one entry per name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class ArtKind { Atlas, Sprite, Picture, Sound };

// One sprite of an atlas and how it is drawn.
struct ArtSprite {
    std::string name;
    int width = 0;
    int height = 0;
    std::string look;  // the drawing recipe
    std::string icon;  // the symbol on a button look
    int variant = 0;
    int number = 0;  // the {n} the name was made with
};

// One named thing the game loads: a built-in resource or a delivered asset.
struct ArtEntry {
    ArtKind kind = ArtKind::Sprite;
    // The name the game asks for: "Atlases/FixedAtlas", "Sprites/0000", "SFX/Click" (built-in), or
    // "Assets/Skins/Atlases/Theme3", "Assets/Mosaics/0007.png" (delivered).
    std::string key;
    bool delivered = false;
    std::string look;
    std::string icon;
    int width = 0;
    int height = 0;
    int variant = 0;
    int number = 0;  // picture number, edge byte, or the {n} of a sound
    int skin = -1;   // the skin the entry belongs to; -1 for shared art
    int landmark = 0;
    int state = 0;   // landmark state the picture shows
    int stages = 0;  // build stages of that landmark
    int path = -1;   // mosaic path of a path picture
    double pitch = 1;
    std::vector<ArtSprite> sprites;  // atlases only, in the order they are packed
    std::string usedBy;
};

struct ArtManifest {
    uint64_t seed = 0;
    std::vector<int> skins;  // defaults, store skins, then seasonal skins
    std::vector<ArtEntry> entries;

    // Expands the committed manifest; nothing, with `error` set, when it is malformed or names a thing twice.
    static std::optional<ArtManifest> parse(std::string_view json, std::string* error = nullptr);
    static std::optional<ArtManifest> load(const std::string& path, std::string* error = nullptr);

    const ArtEntry* find(std::string_view key) const;
};

// The file an entry is written to, relative to the resource root (built-in) or the delivered root: an atlas
// is "<key>.atlas.json" beside "<key>.png", a sprite "<key>.png", a sound "<key>.wav"; a picture is a
// JPEG beside its ".png" key, which the delivered-asset store finds for that key.
std::string artFileOf(const ArtEntry& entry);
// The atlas picture beside an atlas entry's description.
std::string artTextureOf(const ArtEntry& entry);

// A jigsaw edge byte turned a quarter turn clockwise (left takes bottom, top takes left, ...).
int rotateEdgeByte(int v);
// One edge byte per family of quarter turns (each 2-bit edge 0, 1 or 2): the smallest of the family.
std::vector<int> edgeFamilies();
