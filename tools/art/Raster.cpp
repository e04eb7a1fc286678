// The drawing surface's shapes, noise, text through SDL_ttf, and PNG/JPEG writing through SDL_image.
#include "Raster.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <map>
#include <mutex>

namespace art {

// Hue counts in whole turns and wraps, so -0.25 becomes 0.75: k is 4.5, the sector is 4 and f is
// 0.5.
Col hsv(float h, float s, float v, float a) {
    h = h - std::floor(h);
    const float k = h * 6;
    // A tiny negative hue can round up to exactly 1 after wrapping, making k 6; the remainder
    // brings that back to sector 0.
    const int i = static_cast<int>(k) % 6;
    const float f = k - std::floor(k);
    const float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
        case 0:
            return {v, t, p, a};
        case 1:
            return {q, v, p, a};
        case 2:
            return {p, v, t, a};
        case 3:
            return {p, q, v, a};
        case 4:
            return {t, p, v, a};
        default:
            return {v, p, q, a};
    }
}

// Xors each byte in before multiplying, as FNV-1a does, so the order of letters matters. The
// unsigned char keeps bytes above 127 from being sign-extended into the upper bits.
uint64_t hashText(const std::string& s, uint64_t seed) {
    uint64_t h = 1469598103934665603ull ^ seed;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Signed distance: negative inside, positive outside. It keeps the smallest squared distance to an
// edge and takes one root at the end; an empty outline counts as very far away.
float sd::polygon(V2 p, const std::vector<V2>& v) {
    if (v.empty()) return 1e9f;
    float d = dot(p - v[0], p - v[0]);
    bool inside = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        const V2 e = v[j] - v[i], w = p - v[i];
        const float l2 = dot(e, e);
        // The nearest point is clamped to the edge's ends. Two equal neighbouring points give l2 =
        // 0 and are treated as a single point instead of dividing by zero.
        const V2 b = w - e * (l2 > 0 ? std::clamp(dot(w, e) / l2, 0.f, 1.f) : 0.f);
        d = std::min(d, dot(b, b));
        // Even-odd test: each edge crossed to the right of p flips the flag. The first condition
        // also rules out level edges, so the division by the height difference cannot be by zero.
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    return (inside ? -1.f : 1.f) * std::sqrt(d);
}

// Alternates outer and inner radius, starting with an outer tip at angle `turn` (radians). Five
// points give ten corners, 36 degrees apart.
std::vector<V2> starPoints(V2 c, float outer, float inner, int points, float turn) {
    std::vector<V2> out;
    for (int i = 0; i < points * 2; ++i) {
        const float a = turn + kPi * i / points;
        const float r = i % 2 == 0 ? outer : inner;
        out.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
    }
    return out;
}

// `r` reaches to the corners, not to the middle of the sides; the first corner lies at angle
// `turn`.
std::vector<V2> regularPoints(V2 c, float r, int sides, float turn) {
    std::vector<V2> out;
    for (int i = 0; i < sides; ++i) {
        const float a = turn + 2 * kPi * i / sides;
        out.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
    }
    return out;
}

// The canvas holds colour already multiplied by alpha, while the bytes returned hold plain colour,
// so the alpha is divided out here.
std::vector<uint8_t> Canvas::rgba8() const {
    std::vector<uint8_t> out(static_cast<size_t>(w_) * h_ * 4);
    for (size_t i = 0; i < static_cast<size_t>(w_) * h_; ++i) {
        const float* p = &px_[i * 4];
        const float a = std::clamp(p[3], 0.f, 1.f);
        for (int k = 0; k < 3; ++k) {
            // A stored 0.25 at alpha 0.5 comes out as 0.5, byte 128. Fully transparent pixels
            // become black rather than dividing by zero.
            const float v = a > 0 ? p[k] / a : 0;
            out[i * 4 + k] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255));
        }
        out[i * 4 + 3] = static_cast<uint8_t>(std::lround(a * 255));
    }
    return out;
}

// Averages factor x factor blocks. Sizes round down, so a width of 101 at factor 4 gives 25 and
// the last source column is dropped.
Canvas Canvas::shrunk(int factor) const {
    factor = std::max(1, factor);
    Canvas out(w_ / factor, h_ / factor);
    for (int y = 0; y < out.h_; ++y)
        for (int x = 0; x < out.w_; ++x) {
            float* d = &out.px_[(static_cast<size_t>(y) * out.w_ + x) * 4];
            for (int sy = 0; sy < factor; ++sy)
                for (int sx = 0; sx < factor; ++sx) {
                    const float* s = &px_[(static_cast<size_t>(y * factor + sy) * w_ + x * factor + sx) * 4];
                    // Adds into the new canvas, which therefore has to start at zero. Averaging
                    // premultiplied values keeps transparent pixels from tinting the edges.
                    for (int i = 0; i < 4; ++i) d[i] += s[i] / (factor * factor);
                }
        }
    return out;
}

// Replaces the pixels, alpha included, rather than blending: transparent parts of `src` erase what
// was there. Parts beyond the edges are cut off.
void Canvas::paste(const Canvas& src, int x, int y) {
    for (int sy = 0; sy < src.h_; ++sy)
        for (int sx = 0; sx < src.w_; ++sx) {
            const int dx = x + sx, dy = y + sy;
            if (dx < 0 || dy < 0 || dx >= w_ || dy >= h_) continue;
            const float* s = &src.px_[(static_cast<size_t>(sy) * src.w_ + sx) * 4];
            float* d = &px_[(static_cast<size_t>(dy) * w_ + dx) * 4];
            for (int i = 0; i < 4; ++i) d[i] = s[i];
        }
}

void circle(Canvas& c, V2 o, float r, Col col) {
    c.fillSolid(
        o.x - r, o.y - r, o.x + r, o.y + r, [&](V2 p) { return sd::circle(p, o, r); }, col);
}

void ellipse(Canvas& c, V2 o, float rx, float ry, Col col) {
    c.fillSolid(
        o.x - rx, o.y - ry, o.x + rx, o.y + ry, [&](V2 p) { return sd::ellipse(p, o, rx, ry); }, col);
}

void box(Canvas& c, float x, float y, float w, float h, Col col, float radius) {
    const V2 o{x + w / 2, y + h / 2};
    c.fillSolid(
        x, y, x + w, y + h, [&](V2 p) { return sd::box(p, o, w / 2, h / 2, radius); }, col);
}

// The bounds grow by half the width on all sides, or a level or upright line would have an area
// with no thickness to fill.
void line(Canvas& c, V2 a, V2 b, float width, Col col) {
    const float h = width / 2;
    c.fillSolid(
        std::min(a.x, b.x) - h, std::min(a.y, b.y) - h, std::max(a.x, b.x) + h, std::max(a.y, b.y) + h,
        [&](V2 p) { return sd::segment(p, a, b, h); }, col);
}

// `r` runs along the middle of the band: radius 10 and width 4 reach out to 12.
void ringShape(Canvas& c, V2 o, float r, float width, Col col) {
    const float e = r + width / 2;
    c.fillSolid(
        o.x - e, o.y - e, o.x + e, o.y + e, [&](V2 p) { return sd::ring(p, o, r, width / 2); }, col);
}

void poly(Canvas& c, const std::vector<V2>& pts, Col col) {
    if (pts.empty()) return;
    float x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
    for (const auto& p : pts) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    c.fillSolid(
        x0, y0, x1, y1, [&](V2 p) { return sd::polygon(p, pts); }, col);
}

// The colour depends on height alone, from `top` at y to `bottom` at y + h. The divisor is at
// least 1, so a box of no height does not divide by zero.
void boxGradient(Canvas& c, float x, float y, float w, float h, Col top, Col bottom, float radius) {
    const V2 o{x + w / 2, y + h / 2};
    c.fill(
        x, y, x + w, y + h, [&](V2 p) { return sd::box(p, o, w / 2, h / 2, radius); },
        [&](V2 p) { return mix(top, bottom, std::clamp((p.y - y) / std::max(1.f, h), 0.f, 1.f)); });
}

void glow(Canvas& c, V2 o, float r, Col col) {
    c.fill(
        o.x - r, o.y - r, o.x + r, o.y + r, [&](V2 p) { return sd::circle(p, o, r); },
        [&](V2 p) {
            // Squaring the falloff fades the rim softly: halfway out t is 0.5 and a quarter of the
            // alpha is left.
            const float t = std::clamp(1 - len(p - o) / r, 0.f, 1.f);
            return withAlpha(col, col.a * t * t);
        });
}

namespace {

// A repeatable value from 0 to 1 for a grid point. The unsigned arithmetic wraps by definition, so
// negative coordinates work too, and 24 bits fit a float exactly.
float lattice(int x, int y, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

}  // namespace

// Blends the four surrounding grid values. Floor, unlike a plain cast, keeps cells the same size
// below zero: -0.3 lies in cell -1 at 0.7.
float noise(float x, float y, uint32_t seed) {
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const float fx = x - ix, fy = y - iy;
    // The smoothed weights have zero slope at both ends, which hides the cell borders; 0.25
    // becomes about 0.156.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    const float c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Each octave has half the strength and about twice the detail of the one before. Dividing by the
// total, 0.875 for three octaves, keeps the result within 0 to 1; `octaves` must be at least 1.
float fbm(float x, float y, uint32_t seed, int octaves) {
    float sum = 0, amp = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += noise(x, y, seed + static_cast<uint32_t>(o) * 1013u) * amp;
        total += amp;
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    return sum / total;
}

namespace {

// SDL_ttf fonts are not safe to share between threads; the few texts the art needs take turns.
std::mutex& textMutex() {
    static std::mutex m;
    return m;
}

// Call with textMutex held, since the cache itself has no lock. Fonts stay open for the life of
// the process; one that failed to open is tried again on the next call.
TTF_Font* font(int pixels, int outline) {
    static std::map<std::pair<int, int>, TTF_Font*> fonts;
    static bool ready = TTF_Init() == 0;
    if (!ready) return nullptr;
    auto& f = fonts[{pixels, outline}];
    if (!f) {
        f = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", pixels);
        // The outline is a setting of the font object, so it has to be part of the cache key;
        // otherwise plain text would come out outlined.
        if (f && outline > 0) TTF_SetFontOutline(f, outline);
    }
    return f;
}

// Uses the rendered text as a mask centred on (cx, cy): its alpha sets the coverage and `col` the
// colour, so the white it was rendered in does not show.
void stamp(Canvas& c, SDL_Surface* s, float cx, float cy, Col col) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return;
    SDL_LockSurface(argb);
    const int x0 = static_cast<int>(std::lround(cx - argb->w / 2.f));
    const int y0 = static_cast<int>(std::lround(cy - argb->h / 2.f));
    for (int y = 0; y < argb->h; ++y) {
        // Rows are stepped by pitch, in bytes, because a surface may pad its rows beyond w * 4.
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) {
            const int dx = x0 + x, dy = y0 + y;
            if (dx < 0 || dy < 0 || dx >= c.width() || dy >= c.height()) continue;
            const float a = static_cast<float>(row[x] >> 24) / 255.f;
            if (a > 0) c.blend(dx, dy, col, a);
        }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
}

}  // namespace

// The outline goes down first so that the letters cover its inner part. Both are centred on the
// same point, which lines them up although the outlined picture is larger. A false result can
// still leave the outline drawn.
bool text(Canvas& c, const std::string& s, float cx, float cy, float height, Col col, float outline,
          Col outlineCol) {
    std::lock_guard lock(textMutex());
    const int px = std::max(6, static_cast<int>(std::lround(height)));
    const SDL_Color white{255, 255, 255, 255};
    if (outline > 0) {
        TTF_Font* f = font(px, static_cast<int>(std::lround(outline)));
        if (!f) return false;
        if (SDL_Surface* o = TTF_RenderUTF8_Blended(f, s.c_str(), white)) {
            stamp(c, o, cx, cy, outlineCol);
            SDL_FreeSurface(o);
        }
    }
    TTF_Font* f = font(px, 0);
    if (!f) return false;
    SDL_Surface* t = TTF_RenderUTF8_Blended(f, s.c_str(), white);
    if (!t) return false;
    stamp(c, t, cx, cy, col);
    SDL_FreeSurface(t);
    return true;
}

namespace {

// `save` returns 0 on success, as the SDL_image writers do. `error` may be null and is left alone
// on success.
template <class Save>
bool saveWith(const Canvas& c, const std::string& file, std::string* error, Save save) {
    std::vector<uint8_t> px = c.rgba8();
    // The surface borrows the bytes of `px` without copying them, so `px` must outlive it. RGBA32
    // names the byte order in memory and so matches rgba8() on any machine.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), c.width(), c.height(), 32, c.width() * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        if (error) *error = SDL_GetError();
        return false;
    }
    const bool ok = save(s, file.c_str()) == 0;
    if (!ok && error) *error = IMG_GetError();
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace

bool savePng(const Canvas& c, const std::string& file, std::string* error) {
    return saveWith(c, file, error, [](SDL_Surface* s, const char* f) { return IMG_SavePNG(s, f); });
}

// JPEG has no alpha channel, so the canvas's transparency is lost; use savePng where it matters.
bool saveJpeg(const Canvas& c, const std::string& file, int quality, std::string* error) {
    return saveWith(c, file, error,
                    [quality](SDL_Surface* s, const char* f) { return IMG_SaveJPG(s, f, quality); });
}

}  // namespace art
