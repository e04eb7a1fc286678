// Packing sprites into one atlas picture and writing the atlas description beside it.
#pragma once

#include <string>
#include <vector>

#include "Raster.h"

namespace art {

struct Placed {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;  // pixels from the top left of the atlas picture
    int border = 0;                  // pixels each edge keeps when the sprite is sliced; 0 for none
};

// Places boxes of the given sizes on shelves, tallest first, 2 pixels apart; returns the picture size.
std::pair<int, int> pack(std::vector<Placed>& boxes);
// The description the resource store reads: texture file name, 100 pixels per unit, sprites in order.
std::string atlasJson(const std::string& texture, int textureHeight, const std::vector<Placed>& sprites);

}  // namespace art
