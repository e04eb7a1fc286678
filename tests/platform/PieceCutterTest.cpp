// Cutting a jigsaw piece's picture: the window into the picture, its clamp at the picture's edges, the
// mask turned by its rotation, and the outline and glow along the cut.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/PieceCutter.h"

namespace {

using engine::PieceLook;
using engine::PixelView;

// A picture of 4 x 4 flat quarters, each 8 pixels: red top-left, green top-right, blue bottom-left,
// white bottom-right (rows from the top).
struct Quarters {
    std::vector<uint8_t> px = std::vector<uint8_t>(16 * 16 * 4);
    Quarters() {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                uint8_t* p = &px[(static_cast<size_t>(y) * 16 + x) * 4];
                const bool right = x >= 8, bottom = y >= 8;
                p[0] = !bottom && !right ? 255 : bottom && right ? 255 : 0;
                p[1] = !bottom && right ? 255 : bottom && right ? 255 : 0;
                p[2] = bottom ? 255 : 0;
                p[3] = 255;
            }
    }
    PixelView view() const { return {px.data(), 16, 16, 16 * 4}; }
};

// A 20 x 20 mask: the middle square of a piece window, with a round tab out of its right side only.
struct TabRight {
    std::vector<uint8_t> px = std::vector<uint8_t>(20 * 20 * 4, 0);
    TabRight() {
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool square = x >= 6 && x < 14 && y >= 6 && y < 14;
                const int dx = x - 15, dy = y - 10;
                const bool tab = dx * dx + dy * dy <= 4;
                px[(static_cast<size_t>(y) * 20 + x) * 4 + 3] = square || tab ? 255 : 0;
            }
    }
    PixelView view() const { return {px.data(), 20, 20, 20 * 4}; }
};

struct Cut {
    std::vector<uint8_t> px;
    int size;
    const uint8_t* at(int x, int y) const { return &px[(static_cast<size_t>(y) * size + x) * 4]; }
    int alpha(int x, int y) const { return at(x, y)[3]; }
};

Cut cut(const PixelView& picture, const PixelView& mask, PieceLook look, int size) {
    Cut c{{}, size};
    engine::cutPiece(picture, mask, look, size, c.px);
    return c;
}

// The whole picture as the window; the picture's rect is its whole texture.
PieceLook whole() {
    PieceLook look;
    look.window = {0, 0, 16, 16};
    look.picture = {0, 0, 16, 16};
    return look;
}

TEST(PieceCutterTest, TheWindowShowsThePictureAndCarriesItsEdgePixelsOnPastItsEdges) {
    const Quarters pic;
    const Cut plain = cut(pic.view(), {}, whole(), 20);
    // A plain square mask: the middle 58 % of the window shows, the rest is clear.
    EXPECT_EQ(plain.alpha(0, 0), 0);
    EXPECT_EQ(plain.alpha(10, 10), 255);
    // Top-left of the shown square is red, bottom-right white.
    EXPECT_EQ(plain.at(6, 6)[0], 255);
    EXPECT_EQ(plain.at(6, 6)[1], 0);
    EXPECT_EQ(plain.at(13, 13)[2], 255);
    EXPECT_EQ(plain.at(13, 13)[1], 255);

    // A window hanging off the picture's left and bottom edges (the bottom-left cell of a board):
    // what lies past them is the picture's edge colour, never the far side of the picture.
    PieceLook edge = whole();
    edge.window = {-8, -8, 16, 16};
    const Cut hanging = cut(pic.view(), TabRight().view(), edge, 20);
    for (auto [x, y] : {std::pair{7, 7}, {12, 12}, {7, 12}}) {
        EXPECT_EQ(hanging.at(x, y)[2], 255) << x << "," << y;  // blue, the bottom-left quarter
        EXPECT_EQ(hanging.at(x, y)[0], 0) << x << "," << y;
    }
}

TEST(PieceCutterTest, TheMaskIsTurnedCounterClockwiseByItsRotation) {
    const Quarters pic;
    struct Case {
        float rotation;
        int x, y;  // where the tab shows (rows from the top)
    };
    for (const Case& c : {Case{0, 15, 10}, Case{90, 10, 4}, Case{180, 4, 10}, Case{-90, 10, 15}}) {
        PieceLook look = whole();
        look.rotation = c.rotation;
        const Cut piece = cut(pic.view(), TabRight().view(), look, 20);
        EXPECT_GT(piece.alpha(c.x, c.y), 200) << "rotation " << c.rotation;
        // The other three sides have none.
        for (const Case& o : {Case{0, 15, 10}, Case{90, 10, 4}, Case{180, 4, 10}, Case{-90, 10, 15}})
            if (o.x != c.x || o.y != c.y) {
                EXPECT_EQ(piece.alpha(o.x, o.y), 0) << "rotation " << c.rotation;
            }
    }
}

TEST(PieceCutterTest, AnOutlineDarkensTheCutAndAGlowReachesPastIt) {
    const Quarters pic;
    PieceLook look = whole();
    // Middle of the white quarter's top edge of the cut, and the cell's middle.
    const Cut bare = cut(pic.view(), {}, look, 64);
    look.border = 1;
    const Cut outlined = cut(pic.view(), {}, look, 64);
    const int edgeX = 40, edgeY = 14;        // just inside the plain square's top edge (it starts at 13.3)
    EXPECT_EQ(bare.at(edgeX, edgeY)[0], 0);  // the green quarter
    EXPECT_EQ(bare.at(edgeX, edgeY)[1], 255);
    EXPECT_LT(outlined.at(edgeX, edgeY)[1], bare.at(edgeX, edgeY)[1] / 2 + 40);
    EXPECT_EQ(outlined.at(32, 32)[0], bare.at(32, 32)[0]);  // the middle keeps its colour
    EXPECT_EQ(outlined.alpha(edgeX, 10), 0);                // nothing outside

    look.border = 2;
    const Cut glowing = cut(pic.view(), {}, look, 64);
    EXPECT_GT(glowing.alpha(edgeX, 11), 100);  // a glow just outside the cut
    EXPECT_EQ(glowing.alpha(0, 0), 0);         // but not far off it
}

TEST(PieceCutterTest, PiecePicturesAreAsLargeAsTheirWindowWithinBounds) {
    PieceLook look;
    for (auto [side, size] : {std::pair{437.0f, 256}, {100.0f, 100}, {3.0f, 16}}) {
        look.window = {0, 0, side, side};
        EXPECT_EQ(engine::pieceTextureSize(look), size) << side;
    }
}

}  // namespace
