// The art tool's drawing surface: colours, a seeded generator, shape distances, filled shapes and noise.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace art {

constexpr float kPi = 3.14159265358979f;

struct Col {
    float r = 0, g = 0, b = 0, a = 1;
};

inline Col rgb(int r, int g, int b, float a = 1) {
    return {r / 255.f, g / 255.f, b / 255.f, a};
}
inline Col mix(Col x, Col y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
inline Col withAlpha(Col c, float a) {
    return {c.r, c.g, c.b, a};
}
inline Col scaled(Col c, float k) {
    return {std::min(1.f, c.r * k), std::min(1.f, c.g * k), std::min(1.f, c.b * k), c.a};
}
// Hue 0..1 around the wheel, saturation and value 0..1.
Col hsv(float h, float s, float v, float a = 1);
// Towards white by t.
inline Col lighter(Col c, float t) {
    return mix(c, {1, 1, 1, c.a}, t);
}
inline Col darker(Col c, float t) {
    return mix(c, {0, 0, 0, c.a}, t);
}

// A small seeded generator whose sequence is the same on every machine and library (splitmix64).
class Rng {
  public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint64_t next() {
        uint64_t z = (s_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // [0, 1)
    float f() { return static_cast<float>(next() >> 40) / static_cast<float>(1ull << 24); }
    float f(float lo, float hi) { return lo + (hi - lo) * f(); }
    // [lo, hi]
    int i(int lo, int hi) {
        return hi <= lo ? lo : lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1));
    }
    bool chance(float p) { return f() < p; }
    template <class T>
    const T& pick(const std::vector<T>& v) {
        return v[static_cast<size_t>(i(0, static_cast<int>(v.size()) - 1))];
    }

  private:
    uint64_t s_;
};

// A stable 64-bit hash (FNV-1a) so that each output's generator depends only on its name and the seed.
uint64_t hashText(const std::string& s, uint64_t seed);

struct V2 {
    float x = 0, y = 0;
};
inline V2 operator+(V2 a, V2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline V2 operator-(V2 a, V2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline V2 operator*(V2 a, float k) {
    return {a.x * k, a.y * k};
}
inline float dot(V2 a, V2 b) {
    return a.x * b.x + a.y * b.y;
}
inline float len(V2 a) {
    return std::sqrt(a.x * a.x + a.y * a.y);
}
inline V2 rotate(V2 p, V2 centre, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    const V2 d = p - centre;
    return {centre.x + d.x * c - d.y * s, centre.y + d.x * s + d.y * c};
}

// Signed distances in pixels: negative inside.
namespace sd {
inline float circle(V2 p, V2 c, float r) {
    return len(p - c) - r;
}
inline float ellipse(V2 p, V2 c, float rx, float ry) {
    const V2 q{(p.x - c.x) / rx, (p.y - c.y) / ry};
    const float k = len(q);
    return (k - 1) * std::min(rx, ry);
}
inline float box(V2 p, V2 c, float hw, float hh, float radius = 0) {
    const float qx = std::fabs(p.x - c.x) - hw + radius, qy = std::fabs(p.y - c.y) - hh + radius;
    const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - radius;
}
inline float segment(V2 p, V2 a, V2 b, float halfWidth) {
    const V2 pa = p - a, ba = b - a;
    const float l2 = dot(ba, ba);
    const float h = l2 > 0 ? std::clamp(dot(pa, ba) / l2, 0.f, 1.f) : 0;
    return len(pa - ba * h) - halfWidth;
}
inline float ring(V2 p, V2 c, float r, float halfWidth) {
    return std::fabs(len(p - c) - r) - halfWidth;
}
// Any simple polygon, either winding.
float polygon(V2 p, const std::vector<V2>& pts);
}  // namespace sd

std::vector<V2> starPoints(V2 c, float outer, float inner, int points, float turn = -kPi / 2);
std::vector<V2> regularPoints(V2 c, float r, int sides, float turn = -kPi / 2);

// An RGBA picture held premultiplied, so that shapes composite with "over" in any order.
class Canvas {
  public:
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 4, 0.f) {}
    int width() const { return w_; }
    int height() const { return h_; }

    // Composites colour c with extra coverage k (0..1) over pixel (x, y).
    void blend(int x, int y, Col c, float k) {
        const float a = c.a * k;
        if (a <= 0) return;
        float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
        const float inv = 1 - a;
        p[0] = c.r * a + p[0] * inv;
        p[1] = c.g * a + p[1] * inv;
        p[2] = c.b * a + p[2] * inv;
        p[3] = a + p[3] * inv;
    }
    Col at(int x, int y) const {
        const float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
        if (p[3] <= 0) return {0, 0, 0, 0};
        return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
    }
    // Multiplies the coverage of every pixel by mask(x, y) (0..1): cuts shapes out of what is drawn.
    template <class F>
    void maskBy(F mask) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const float m = std::clamp(mask(x + 0.5f, y + 0.5f), 0.f, 1.f);
                float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
                for (int i = 0; i < 4; ++i) p[i] *= m;
            }
    }
    // Replaces every pixel's straight colour by f(colour).
    template <class F>
    void recolour(F f) {
        for (size_t i = 0; i < px_.size(); i += 4) {
            float* p = &px_[i];
            if (p[3] <= 0) continue;
            const Col c = f(Col{p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]});
            p[0] = c.r * c.a;
            p[1] = c.g * c.a;
            p[2] = c.b * c.a;
            p[3] = c.a;
        }
    }
    // Straight-alpha 8-bit RGBA, row by row from the top.
    std::vector<uint8_t> rgba8() const;
    // A copy `factor` times smaller, each pixel the average of a factor × factor block.
    Canvas shrunk(int factor) const;
    // Pastes `src` with its top-left corner at (x, y).
    void paste(const Canvas& src, int x, int y);

    // Fills where the signed distance `dist(p)` is negative, anti-aliased over one pixel, with the
    // colour `paint(p)`, inside the box [x0, x1) × [y0, y1) and below the clip line `clipTop`.
    template <class D, class P>
    void fill(float x0, float y0, float x1, float y1, D dist, P paint) {
        const int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
        const int iy0 = std::max({0, static_cast<int>(std::floor(y0)) - 1, static_cast<int>(clipTop)});
        const int ix1 = std::min(w_, static_cast<int>(std::ceil(x1)) + 1);
        const int iy1 = std::min(h_, static_cast<int>(std::ceil(y1)) + 1);
        for (int y = iy0; y < iy1; ++y)
            for (int x = ix0; x < ix1; ++x) {
                const V2 p{x + 0.5f, y + 0.5f};
                const float d = dist(p);
                if (d >= 0.5f) continue;
                const float k = std::min(1.f, 0.5f - d);
                blend(x, y, paint(p), k);
            }
    }
    template <class D>
    void fillSolid(float x0, float y0, float x1, float y1, D dist, Col c) {
        fill(x0, y0, x1, y1, dist, [c](V2) { return c; });
    }
    // Whole-canvas paint with no shape (backgrounds).
    template <class P>
    void paintAll(P paint) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) blend(x, y, paint(V2{x + 0.5f, y + 0.5f}), 1);
    }

    float clipTop = 0;  // rows above are left untouched (a landmark still being built)

  private:
    int w_, h_;
    std::vector<float> px_;
};

// Shape helpers on a canvas.
void circle(Canvas& c, V2 centre, float r, Col col);
void ellipse(Canvas& c, V2 centre, float rx, float ry, Col col);
void box(Canvas& c, float x, float y, float w, float h, Col col, float radius = 0);
void line(Canvas& c, V2 a, V2 b, float width, Col col);
void ringShape(Canvas& c, V2 centre, float r, float width, Col col);
void poly(Canvas& c, const std::vector<V2>& pts, Col col);
// A vertical gradient over a box.
void boxGradient(Canvas& c, float x, float y, float w, float h, Col top, Col bottom, float radius = 0);
// A soft round glow that fades to nothing at radius r.
void glow(Canvas& c, V2 centre, float r, Col col);

// Value noise in 0..1 with smooth interpolation; `fbm` sums octaves.
float noise(float x, float y, uint32_t seed);
float fbm(float x, float y, uint32_t seed, int octaves);

// Text drawn with the system's DejaVu font, centred on (cx, cy), `height` pixels tall, with an optional
// dark outline of `outline` pixels; true when the font was found.
bool text(Canvas& c, const std::string& s, float cx, float cy, float height, Col col, float outline = 0,
          Col outlineCol = {0, 0, 0, 0.6f});

// Writers; false with `error` set when the file cannot be written.
bool savePng(const Canvas& c, const std::string& file, std::string* error);
bool saveJpeg(const Canvas& c, const std::string& file, int quality, std::string* error);

}  // namespace art
