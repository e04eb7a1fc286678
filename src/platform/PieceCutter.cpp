// Cutting a jigsaw piece out of a picture: window sampling, the turned mask, outline and glow.
#include "platform/PieceCutter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kMinSize = 16;
constexpr int kMaxSize = 256;
// The outline's width as a share of the piece's picture, and the glow's reach in outline widths.
constexpr float kOutlineShare = 0.04f;
constexpr int kGlowRings = 3;
// Where a cell starts inside its window, which is 1.7094 cells wide.
constexpr float kSquareFrom = (1 - 1 / 1.7094f) / 2;

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba texel(const PixelView& v, int x, int y) {
    const uint8_t* p = v.rgba + static_cast<ptrdiff_t>(y) * v.pitch + static_cast<ptrdiff_t>(x) * 4;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// Bilinear sample at (x, y) in pixel units from the top-left, clamped into [x0, x1] x [y0, y1].
Rgba sampleClamped(const PixelView& v, float x, float y, float x0, float y0, float x1, float y1) {
    x = std::clamp(x - 0.5f, x0, x1);
    y = std::clamp(y - 0.5f, y0, y1);
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
    const int mx = v.width - 1, my = v.height - 1;
    const int xa = std::clamp(ix, 0, mx), xb = std::clamp(ix + 1, 0, mx);
    const int ya = std::clamp(iy, 0, my), yb = std::clamp(iy + 1, 0, my);
    const Rgba a = texel(v, xa, ya), b = texel(v, xb, ya), c = texel(v, xa, yb), d = texel(v, xb, yb);
    auto mix = [&](float pa, float pb, float pc, float pd) {
        return (pa * (1 - fx) + pb * fx) * (1 - fy) + (pc * (1 - fx) + pd * fx) * fy;
    };
    return {mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b),
            mix(a.a, b.a, c.a, d.a)};
}

// The mask's alpha at (u, v), 0..1 from its lower-left corner; nothing outside it.
float maskAlpha(const PixelView& mask, float u, float v) {
    if (!mask.rgba || mask.width <= 0 || mask.height <= 0) {
        // The plain square: one cell in the middle of the window.
        const bool in = u >= kSquareFrom && u <= 1 - kSquareFrom && v >= kSquareFrom && v <= 1 - kSquareFrom;
        return in ? 1.0f : 0.0f;
    }
    if (u < 0 || u > 1 || v < 0 || v > 1) return 0;
    const float w = static_cast<float>(mask.width), h = static_cast<float>(mask.height);
    // The smooth edge is moved out by half its width: two neighbours' edges then overlap instead of
    // letting the background through between them.
    return std::min(1.0f, 2 * sampleClamped(mask, u * w, (1 - v) * h, 0, 0, w - 1, h - 1).a);
}

}  // namespace

int pieceTextureSize(const PieceLook& look) {
    const float side = std::max(std::abs(look.window.width), std::abs(look.window.height));
    return std::clamp(static_cast<int>(std::lround(side)), kMinSize, kMaxSize);
}

void cutPiece(const PixelView& picture, const PixelView& mask, const PieceLook& look, int size,
              std::vector<uint8_t>& out) {
    size = std::max(1, size);
    const size_t count = static_cast<size_t>(size) * static_cast<size_t>(size);
    out.assign(count * 4, 0);
    const float s = static_cast<float>(size);
    const float rad = look.rotation * kPi / 180.0f;
    const float cs = std::cos(rad), sn = std::sin(rad);

    // The mask's alpha over the piece, turned: the piece's point p shows the mask at p turned back.
    std::vector<float> alpha(count);
    for (int j = 0; j < size; ++j) {
        const float v = 1 - (static_cast<float>(j) + 0.5f) / s;
        for (int i = 0; i < size; ++i) {
            const float dx = (static_cast<float>(i) + 0.5f) / s - 0.5f, dy = v - 0.5f;
            alpha[static_cast<size_t>(j) * size + i] =
                maskAlpha(mask, cs * dx + sn * dy + 0.5f, -sn * dx + cs * dy + 0.5f);
        }
    }
    auto at = [&](int i, int j) {
        if (i < 0 || j < 0 || i >= size || j >= size) return 0.0f;
        return alpha[static_cast<size_t>(j) * size + i];
    };

    const bool havePicture = picture.rgba && picture.width > 0 && picture.height > 0;
    const float ph = static_cast<float>(picture.height);
    // The picture's rect in rows from the top, for the clamp at its edges.
    const float cx0 = look.picture.x, cx1 = look.picture.x + look.picture.width - 1;
    const float cy0 = ph - (look.picture.y + look.picture.height), cy1 = ph - look.picture.y - 1;
    const float outline = std::clamp(look.border, 0.0f, 1.0f);
    const float glow = std::clamp(look.border - 1, 0.0f, 1.0f);
    const int width = std::max(1, static_cast<int>(std::lround(s * kOutlineShare)));
    static const std::array<std::array<int, 2>, 8> kDirs{
        {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}}};
    // Distance in outline widths to the nearest pixel on the other side of the cut, up to `rings`.
    auto ringsTo = [&](int i, int j, bool inside, int rings) {
        for (int r = 1; r <= rings; ++r)
            for (const auto& d : kDirs)
                if ((at(i + d[0] * r * width, j + d[1] * r * width) >= 0.5f) != inside) return r;
        return rings + 1;
    };

    for (int j = 0; j < size; ++j) {
        for (int i = 0; i < size; ++i) {
            const size_t k = static_cast<size_t>(j) * size + i;
            const float a = alpha[k];
            Rgba c{0.5f, 0.5f, 0.5f, 1};
            if (havePicture && a > 0) {
                const float u = (static_cast<float>(i) + 0.5f) / s,
                            v = 1 - (static_cast<float>(j) + 0.5f) / s;
                const float x = look.window.x + u * look.window.width;
                const float y = ph - (look.window.y + v * look.window.height);
                c = sampleClamped(picture, x, y, cx0, cy0, cx1, cy1);
            }
            float outA = a * c.a;
            if (outline > 0 || glow > 0) {
                const bool inside = a >= 0.5f;
                if (inside) {
                    // A dark line just inside the cut, warmed to a bright rim while the piece glows.
                    if (ringsTo(i, j, true, 1) <= 1) {
                        const float k1 = outline * 0.85f;
                        c = {c.r * (1 - k1) + 0.12f * k1, c.g * (1 - k1) + 0.1f * k1,
                             c.b * (1 - k1) + 0.08f * k1, c.a};
                        c = {c.r + (1 - c.r) * glow, c.g + (0.92f - c.g) * glow, c.b + (0.55f - c.b) * glow,
                             c.a};
                    }
                } else if (glow > 0) {
                    const int r = ringsTo(i, j, false, kGlowRings);
                    if (r <= kGlowRings) {
                        const float g = glow * (1 - static_cast<float>(r - 1) / kGlowRings);
                        c = {1, 0.92f, 0.55f, 1};
                        outA = std::max(outA, g);
                    }
                }
            }
            uint8_t* o = out.data() + k * 4;
            o[0] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
            o[1] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
            o[2] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
            o[3] = static_cast<uint8_t>(std::lround(std::clamp(outA, 0.0f, 1.0f) * 255));
        }
    }
}

}  // namespace engine
