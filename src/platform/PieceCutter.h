// Cutting a jigsaw piece out of a picture: the picture's window, the turned mask's alpha, the outline.
//
// The back ends have no shaders, so a piece's look is made once as a small picture of its own and
// drawn like any sprite; this is that picture, with no window system involved.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/DrawList.h"

namespace engine {

// Read-only RGBA pixels, 4 bytes each, rows from the top.
struct PixelView {
    const uint8_t* rgba = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;  // bytes from one row to the next
};

// The side in pixels a piece's picture is made at: its window's size in the picture, kept within
// 16..256 so that neither a tiny nor a huge piece costs much.
int pieceTextureSize(const PieceLook& look);

// Writes `size` x `size` RGBA pixels (rows from the top) of the piece: the pixels of the picture (the
// whole texture file the look's rects are given in) under
// the window (the picture's edge pixels carry on past its edges), the alpha of the mask turned by
// the look's rotation, and the outline or glow along the mask's edge. An empty mask view cuts a
// plain square; an empty picture view gives a mid grey piece.
void cutPiece(const PixelView& picture, const PixelView& mask, const PieceLook& look, int size,
              std::vector<uint8_t>& out);

}  // namespace engine
