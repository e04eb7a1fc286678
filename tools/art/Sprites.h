// Sprites: interface pieces, icons, chest frames, avatars, banners, cutter masks and progress fills.
#pragma once

#include "Raster.h"
#include "Scenes.h"
#include "content/ArtManifest.h"

namespace art {

// One atlas sprite; `skin` is the atlas's skin (-1 for shared atlases). False for a look it does not know.
bool drawSprite(Canvas& c, const ArtSprite& s, int skin, Rng& r);
// Pixels at each edge that a sliced image keeps at their size: the rounded corners of a panel look
// with its shadow; 0 for looks drawn to be shown whole.
int sliceBorder(const ArtSprite& s);
// A sprite of its own (placeholders, cutter masks, progress fills). False for a look it does not know.
bool drawSingleSprite(Canvas& c, const ArtEntry& e, Rng& r);
// The cutter mask of a jigsaw edge byte: opaque white inside the piece, its cell centred in a window
// 1.7094 cells wide so that the tabs fit.
void drawPieceMask(Canvas& c, int edgeByte);

}  // namespace art
