// Pictures: the mosaic compositions, the landmark views and the painted backgrounds of the skins.
#pragma once

#include "Raster.h"
#include "content/ArtManifest.h"

namespace art {

// The colours a picture or a skin is painted with.
struct Palette {
    Col skyTop, skyLow;  // background gradient
    Col main, second, accent, dark, light;
    std::vector<Col> extra;  // more colours for patterns
    float hue = 0;
};

Palette randomPalette(Rng& r);
// A skin's own colours: one hue family per skin number, seasonal skins in the colours of their season.
Palette skinPalette(int skin);

// Composition families a picture can be.
enum class Scene {
    Landscape,
    Seascape,
    City,
    Flowers,
    Geometric,
    Underwater,
    Space,
    Balloons,
    Quilt,
    Abstract,
    Mountains,
    Village,
    Desert,
    Count
};

void drawScene(Canvas& c, Scene s, Rng& r, const Palette& p);
// The family of a mosaic picture: main pictures mix all families, each path keeps to a theme.
Scene sceneOfPicture(const ArtEntry& e, Rng& r);

// False for a picture look it does not know. `description`, when given, gets what the picture shows in
// one sentence, as the gallery shows it under the finished picture.
bool drawMosaicPicture(Canvas& c, const ArtEntry& e, uint64_t seed, std::string* description = nullptr);
// The plain name of a colour ("dark blue", "pink"), for descriptions.
std::string colourName(Col c);
// False for a landmark look it does not know.
bool drawLandmarkPicture(Canvas& c, const ArtEntry& e, uint64_t seed);
// The neutral pictures shown while a mosaic or landmark picture is on its way.
void drawPlaceholder(Canvas& c, bool landmark);

}  // namespace art
