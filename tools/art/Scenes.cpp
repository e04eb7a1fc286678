// Painted compositions: landscapes, seas, cities, flowers, patterns, sea life, space, balloons, quilts.
#include "Scenes.h"

#include <cstring>
#include <functional>
#include <set>
#include <string>

namespace art {

namespace {

// What the picture being drawn on this thread shows, in words: the scene families write it as they draw.
thread_local std::string* tDescription = nullptr;

void describe(const std::string& text) {
    if (tDescription) *tDescription = text;
}

}  // namespace

std::string colourName(Col c) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    const float sat = mx > 0 ? (mx - mn) / mx : 0;
    if (mx < 0.18f) return "black";
    if (sat < 0.18f) return mx > 0.8f ? "white" : "grey";
    float h = 0;
    const float d = mx - mn;
    if (mx == c.r)
        h = std::fmod((c.g - c.b) / d + 6, 6.f);
    else if (mx == c.g)
        h = (c.b - c.r) / d + 2;
    else
        h = (c.r - c.g) / d + 4;
    h /= 6;
    const char* name = h < 0.04f   ? "red"
                       : h < 0.1f  ? "orange"
                       : h < 0.18f ? "yellow"
                       : h < 0.44f ? "green"
                       : h < 0.53f ? "turquoise"
                       : h < 0.7f  ? "blue"
                       : h < 0.8f  ? "purple"
                       : h < 0.95f ? "pink"
                                   : "red";
    std::string out = name;
    if (mx < 0.45f && out != "black") out = "dark " + out;
    return out;
}

namespace {

// Picks up to `count` spots in the box [x0, x1] x [y0, y1] (fractions of the picture), each with its
// radius from `size`, keeping every spot clear of the others so that no object cuts into another; spots
// that find no room after a few tries are dropped. Sizes are drawn first, biggest placed first.
struct Spot {
    V2 at;
    float size;
};
std::vector<Spot> spacedSpots(Rng& r, int count, float w, float h, float x0, float x1, float y0, float y1,
                              float minSize, float maxSize, float reach) {
    std::vector<float> sizes;
    for (int i = 0; i < count; ++i) sizes.push_back(w * r.f(minSize, maxSize));
    std::sort(sizes.begin(), sizes.end(), std::greater<float>());
    std::vector<Spot> spots;
    for (float size : sizes) {
        for (int attempt = 0; attempt < 24; ++attempt) {
            const V2 at{w * r.f(x0, x1), h * r.f(y0, y1)};
            const bool clear = std::all_of(spots.begin(), spots.end(), [&](const Spot& o) {
                return len(o.at - at) > (o.size + size) * reach;
            });
            if (clear) {
                spots.push_back({at, size});
                break;
            }
        }
    }
    return spots;
}

std::string countWord(int n) {
    static const char* const kWords[] = {"no",   "one", "two",   "three", "four",
                                         "five", "six", "seven", "eight", "nine"};
    return n >= 0 && n < 10 ? kWords[n] : std::to_string(n);
}

// "a" or "an" before a word, followed by the word: "an orange", "a blue".
std::string withArticle(const std::string& word) {
    return (!word.empty() && std::string("aeiou").find(word[0]) != std::string::npos ? "an " : "a ") + word;
}

// Up to three names as a phrase: "red", "red and blue", "red, blue and green".
std::string listed(const std::set<std::string>& names) {
    std::vector<std::string> shown(names.begin(), names.end());
    if (shown.size() > 3) shown.resize(3);
    std::string out;
    for (size_t k = 0; k < shown.size(); ++k)
        out += (k == 0 ? "" : k + 1 == shown.size() ? " and " : ", ") + shown[k];
    return out;
}

std::string capitalised(std::string s) {
    if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

}  // namespace

Palette randomPalette(Rng& r) {
    Palette p;
    p.hue = r.f();
    const int scheme = r.i(0, 3);  // analogous, complementary, triadic, split
    const float offsets[4][4] = {{0, 0.08f, -0.08f, 0.16f},
                                 {0, 0.5f, 0.05f, 0.55f},
                                 {0, 0.333f, 0.667f, 0.1f},
                                 {0, 0.42f, 0.58f, 0.2f}};
    const float s = r.f(0.55f, 0.9f);
    auto at = [&](int k, float sat, float val) { return hsv(p.hue + offsets[scheme][k], sat, val); };
    p.main = at(0, s, r.f(0.75f, 0.95f));
    p.second = at(1, s * 0.9f, r.f(0.6f, 0.9f));
    p.accent = at(2, std::min(1.f, s + 0.1f), 0.95f);
    p.dark = at(3, s * 0.8f, r.f(0.2f, 0.35f));
    p.light = at(1, s * 0.25f, 0.97f);
    p.skyTop = hsv(p.hue + r.f(-0.1f, 0.1f) + 0.55f, r.f(0.35f, 0.7f), r.f(0.55f, 0.9f));
    p.skyLow = hsv(p.hue + r.f(-0.05f, 0.05f) + 0.05f, r.f(0.2f, 0.5f), 0.98f);
    for (int k = 0; k < 6; ++k)
        p.extra.push_back(
            hsv(p.hue + offsets[scheme][k % 4] + r.f(-0.04f, 0.04f), r.f(0.45f, 0.95f), r.f(0.45f, 0.98f)));
    return p;
}

Palette skinPalette(int skin) {
    Rng r(hashText("skin-palette", static_cast<uint64_t>(skin) * 7919u + 17));
    Palette p = randomPalette(r);
    // Seasonal skins keep to their season's colours; the others spread round the colour wheel.
    static const float seasonHue[16] = {0,     0.58f, 0.95f, 0.33f, 0.12f, 0.08f, 0.45f, 0.15f,
                                        0.06f, 0.75f, 0.02f, 0.62f, 0.55f, 0.9f,  0.28f, 0.5f};
    float hue = skin >= 901 && skin <= 915 ? seasonHue[skin - 900] : std::fmod(0.07f + skin * 0.137f, 1.f);
    const float shift = hue - p.hue;
    p.hue = hue;
    auto turn = [&](Col c) {
        // Recolour by hue shift: rebuild from the shifted hue with the colour's own lightness.
        const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
        float h = 0;
        if (mx > mn) {
            if (mx == c.r)
                h = std::fmod((c.g - c.b) / (mx - mn) / 6 + 1, 1.f);
            else if (mx == c.g)
                h = ((c.b - c.r) / (mx - mn) + 2) / 6;
            else
                h = ((c.r - c.g) / (mx - mn) + 4) / 6;
        }
        return hsv(h + shift, mx > 0 ? (mx - mn) / mx : 0, mx, c.a);
    };
    for (Col* c : {&p.skyTop, &p.skyLow, &p.main, &p.second, &p.accent, &p.dark, &p.light}) *c = turn(*c);
    for (auto& c : p.extra) c = turn(c);
    return p;
}

namespace {

float W(const Canvas& c) {
    return static_cast<float>(c.width());
}
float H(const Canvas& c) {
    return static_cast<float>(c.height());
}

void skyGradient(Canvas& c, Col top, Col low, float horizon) {
    c.paintAll([&](V2 p) { return mix(top, low, std::clamp(p.y / (H(c) * horizon), 0.f, 1.f)); });
}

// Land under a wavy ridge line, shaded from `top` at the ridge to `bottom` at the lower edge, lightly
// textured.
void ridge(Canvas& c, float baseY, float amp, float freq, uint32_t seed, Col top, Col bottom) {
    const float w = W(c), h = H(c);
    auto ridgeY = [&](float x) {
        return baseY - amp * (0.6f * std::sin(x / w * freq * 2 * kPi + seed % 7) +
                              0.4f * (fbm(x / w * freq * 2, seed * 0.37f, seed, 3) * 2 - 1));
    };
    c.fill(
        0, baseY - amp * 1.6f, w, h, [&](V2 p) { return ridgeY(p.x) - p.y; },
        [&](V2 p) {
            const float t = std::clamp((p.y - (baseY - amp)) / (h - baseY + amp), 0.f, 1.f);
            const float n = 0.9f + 0.2f * fbm(p.x / 40, p.y / 40, seed + 5, 2);
            return scaled(mix(top, bottom, t), n);
        });
}

void cloud(Canvas& c, V2 at, float size, Rng& r, Col col) {
    const int puffs = r.i(4, 7);
    for (int i = 0; i < puffs; ++i) {
        const float dx = (i - puffs / 2.f) * size * 0.45f + r.f(-0.1f, 0.1f) * size;
        const float rad = size * r.f(0.35f, 0.6f) * (1 - std::fabs(i - puffs / 2.f) / puffs);
        circle(c, {at.x + dx, at.y - rad * 0.5f}, rad, col);
    }
    ellipse(c, {at.x, at.y}, size * puffs * 0.25f, size * 0.22f, col);
}

void sun(Canvas& c, V2 at, float r, Col col) {
    glow(c, at, r * 3, withAlpha(lighter(col, 0.4f), 0.55f));
    circle(c, at, r, col);
}

void pine(Canvas& c, V2 base, float h, Col col) {
    line(c, base, {base.x, base.y - h * 0.25f}, h * 0.08f, darker(col, 0.5f));
    for (int k = 0; k < 3; ++k) {
        const float y = base.y - h * (0.2f + 0.25f * k), w = h * (0.35f - 0.08f * k);
        poly(c, {{base.x - w, y}, {base.x + w, y}, {base.x, y - h * 0.45f}},
             k % 2 ? lighter(col, 0.1f) : col);
    }
}

void roundTree(Canvas& c, V2 base, float h, Col col) {
    line(c, base, {base.x, base.y - h * 0.5f}, h * 0.1f, rgb(110, 75, 45));
    circle(c, {base.x, base.y - h * 0.65f}, h * 0.35f, col);
    circle(c, {base.x - h * 0.12f, base.y - h * 0.72f}, h * 0.18f, lighter(col, 0.2f));
}

void house(Canvas& c, V2 base, float s, Col wall, Col roof) {
    box(c, base.x - s / 2, base.y - s * 0.6f, s, s * 0.6f, wall);
    poly(c,
         {{base.x - s * 0.62f, base.y - s * 0.58f},
          {base.x + s * 0.62f, base.y - s * 0.58f},
          {base.x, base.y - s * 1.05f}},
         roof);
    box(c, base.x - s * 0.1f, base.y - s * 0.32f, s * 0.2f, s * 0.32f, darker(wall, 0.5f));
    box(c, base.x + s * 0.18f, base.y - s * 0.45f, s * 0.18f, s * 0.15f, rgb(255, 230, 140));
    box(c, base.x - s * 0.36f, base.y - s * 0.45f, s * 0.18f, s * 0.15f, rgb(255, 230, 140));
}

// A little five-petalled flower seen from afar.
void flowerDot(Canvas& c, V2 at, float s, Col petal) {
    for (int k = 0; k < 5; ++k) {
        const float a = k * 2 * kPi / 5;
        circle(c, {at.x + std::cos(a) * s * 0.6f, at.y + std::sin(a) * s * 0.6f}, s * 0.5f, petal);
    }
    circle(c, at, s * 0.4f, rgb(250, 215, 70));
}

// The hour a picture is painted at: its sky, the sun or moon in it, and the tint laid over the land.
struct Light {
    std::string phrase;  // "at dawn", "in the golden evening", ...
    Col top, low;
    bool night = false, overcast = false;
    Col body;              // the sun's or the moon's colour
    Col tint{1, 1, 1, 1};  // what the land's colours are multiplied towards
    float strength = 0;
};

Light outdoorLight(Rng& r, const Palette& p, bool nightOk = true) {
    Light L;
    switch (r.i(0, nightOk ? 5 : 4)) {
        case 0:
            L.phrase = "on a bright morning";
            L.top = hsv(r.f(0.55f, 0.62f), r.f(0.45f, 0.7f), r.f(0.8f, 0.95f));
            L.low = hsv(0.56f, r.f(0.08f, 0.2f), 0.98f);
            L.body = rgb(255, 246, 200);
            break;
        case 1:
            L.phrase = "at dawn";
            L.top = hsv(r.f(0.68f, 0.8f), r.f(0.3f, 0.45f), r.f(0.55f, 0.75f));
            L.low = hsv(r.f(0.0f, 0.07f), r.f(0.25f, 0.45f), 1);
            L.body = rgb(255, 200, 170);
            L.tint = rgb(255, 215, 225), L.strength = 0.2f;
            break;
        case 2:
            L.phrase = "in the golden evening";
            L.top = hsv(r.f(0.56f, 0.64f), r.f(0.35f, 0.55f), r.f(0.55f, 0.75f));
            L.low = hsv(r.f(0.07f, 0.11f), r.f(0.55f, 0.75f), 1);
            L.body = rgb(255, 190, 90);
            L.tint = rgb(255, 205, 140), L.strength = 0.3f;
            break;
        case 3:
            L.phrase = "under a grey, cloudy sky";
            L.overcast = true;
            L.top = hsv(r.f(0.55f, 0.65f), r.f(0.05f, 0.15f), r.f(0.55f, 0.7f));
            L.low = hsv(0.6f, 0.05f, r.f(0.82f, 0.92f));
            L.body = rgb(235, 235, 230);
            L.tint = rgb(215, 222, 230), L.strength = 0.3f;
            break;
        case 4:
            L.phrase = "under " + withArticle(colourName(p.skyTop)) + " sky";
            L.top = p.skyTop;
            L.low = p.skyLow;
            L.body = rgb(255, 236, 160);
            break;
        default:
            L.phrase = "by moonlight";
            L.night = true;
            L.top = hsv(r.f(0.6f, 0.7f), r.f(0.6f, 0.8f), r.f(0.1f, 0.2f));
            L.low = hsv(r.f(0.62f, 0.75f), r.f(0.4f, 0.6f), r.f(0.35f, 0.5f));
            L.body = rgb(245, 245, 225);
            L.tint = rgb(110, 125, 200), L.strength = 0.6f;
            break;
    }
    return L;
}

// The sky down to `horizon` (a fraction of the height): gradient, stars at night, the sun or moon (none
// when overcast) and a few clouds, many when overcast. Returns where the sun or moon stands.
V2 paintSky(Canvas& c, Rng& r, const Light& L, float horizon, Col cloudCol) {
    const float w = W(c), h = H(c);
    skyGradient(c, L.top, L.low, horizon);
    if (L.night)
        for (int i = 0; i < 110; ++i)
            circle(c, {w * r.f(0, 1), h * horizon * r.f(0, 0.92f)}, r.f(0.6f, 1.7f),
                   withAlpha(rgb(255, 255, 240), r.f(0.4f, 1)));
    const V2 at{w * r.f(0.1f, 0.9f), h * horizon * r.f(0.15f, 0.7f)};
    // The sky brightens towards the sun or the moon, so that no two stretches of it are the same colour.
    const Col halo = withAlpha(lighter(L.body, 0.3f), L.night ? 0.25f : 0.45f);
    c.fill(
        0, 0, w, h * horizon + 1, [&](V2 q) { return q.y - h * horizon; },
        [&](V2 q) { return withAlpha(halo, halo.a * std::max(0.f, 1 - len(q - at) / (w * 1.3f))); });
    if (!L.overcast) sun(c, at, w * r.f(0.035f, 0.09f), L.body);
    const Col cc = L.night ? rgb(80, 85, 120) : L.overcast ? rgb(200, 202, 210) : cloudCol;
    for (int i = L.overcast ? r.i(6, 10) : r.i(0, 4); i > 0; --i)
        cloud(c, {w * r.f(0, 1), h * horizon * r.f(0.1f, 0.65f)}, w * r.f(0.04f, 0.11f), r,
              withAlpha(cc, 0.9f));
    return at;
}

// Lays the hour's tint over the whole picture; lamps, lit windows, the moon and stars stay bright.
void grade(Canvas& c, const Light& L) {
    if (L.strength <= 0) return;
    c.recolour([&](Col x) {
        const float v = std::max({x.r, x.g, x.b});
        const float k = L.strength * std::clamp((0.97f - v) * 6, 0.f, 1.f);
        return Col{x.r * (1 - k + k * L.tint.r), x.g * (1 - k + k * L.tint.g), x.b * (1 - k + k * L.tint.b),
                   x.a};
    });
}

// Something in front of the scene, drawn last, that changes the frame: a tree overhanging one side, a
// fence, wild flowers along the bottom, boulders in a corner, or nothing. Returns its words ("" for none).
std::string foreground(Canvas& c, Rng& r, const Palette& p, const Light& L) {
    const float w = W(c), h = H(c);
    const float shade = L.night ? 0.45f : 1.f;
    const bool left = r.chance(0.5f);
    const char* side = left ? "left" : "right";
    switch (r.i(0, 5)) {
        case 1: {
            const float x = left ? w * r.f(0.02f, 0.1f) : w * r.f(0.9f, 0.98f);
            const Col bark = scaled(rgb(95, 65, 40), shade),
                      leaf = scaled(hsv(r.f(0.22f, 0.38f), 0.65f, 0.45f), shade);
            line(c, {x, h}, {x + (left ? 1 : -1) * w * 0.03f, h * 0.25f}, w * 0.045f, bark);
            line(c, {x, h * 0.45f}, {x + (left ? 1 : -1) * w * 0.18f, h * 0.2f}, w * 0.02f, bark);
            for (int k = 0; k < 14; ++k) {
                const V2 o{x + (left ? 1 : -1) * w * r.f(-0.08f, 0.3f), h * r.f(-0.05f, 0.28f)};
                circle(c, o, w * r.f(0.06f, 0.11f), k % 3 ? leaf : lighter(leaf, 0.15f));
            }
            return std::string("framed by a leafy tree on the ") + side;
        }
        case 2: {
            const Col wood = scaled(mix(rgb(150, 110, 70), p.light, r.f(0, 0.4f)), shade);
            const float y0 = h * r.f(0.84f, 0.9f), gap = w * r.f(0.07f, 0.12f);
            for (float x = r.f(0, gap); x < w; x += gap) box(c, x - w * 0.008f, y0, w * 0.016f, h - y0, wood);
            for (float t : {0.2f, 0.6f}) box(c, 0, y0 + (h - y0) * t, w, h * 0.012f, darker(wood, 0.15f));
            return "behind a wooden fence";
        }
        case 3: {
            const Col g = scaled(hsv(r.f(0.22f, 0.36f), 0.65f, 0.5f), shade);
            for (int i = 0; i < 90; ++i) {
                const float x = w * r.f(0, 1), y = h * r.f(0.93f, 1.02f);
                line(c, {x, y}, {x + r.f(-10, 10), y - h * r.f(0.04f, 0.1f)}, 2.2f, withAlpha(g, 0.9f));
            }
            for (int i = 0; i < 14; ++i)
                flowerDot(c, {w * r.f(0, 1), h * r.f(0.9f, 0.98f)}, w * r.f(0.008f, 0.016f),
                          scaled(p.extra[static_cast<size_t>(r.i(0, 5))], shade));
            return "with wild flowers in the foreground";
        }
        case 4: {
            const Col stoneCol = scaled(mix(rgb(125, 120, 115), p.dark, 0.2f), shade);
            const float x = left ? w * 0.08f : w * 0.92f;
            for (int k = 0; k < 4; ++k)
                ellipse(c, {x + (left ? 1 : -1) * w * (k * 0.07f + r.f(-0.02f, 0.02f)), h * r.f(0.95f, 1.0f)},
                        w * r.f(0.06f, 0.12f), h * r.f(0.04f, 0.07f),
                        k % 2 ? stoneCol : lighter(stoneCol, 0.12f));
            return std::string("grey boulders in the bottom ") + side + " corner";
        }
        default:
            return "";
    }
}

// Mirrors the description's sides along with a mirrored picture: "left" and "right" as whole words.
std::string mirroredWords(const std::string& s) {
    std::string out;
    auto wordAt = [&](size_t i, const char* word) {
        const size_t n = std::strlen(word);
        const bool before = i == 0 || !std::isalpha(static_cast<unsigned char>(s[i - 1]));
        const bool after = i + n >= s.size() || !std::isalpha(static_cast<unsigned char>(s[i + n]));
        return before && after && s.compare(i, n, word) == 0;
    };
    for (size_t i = 0; i < s.size();) {
        if (wordAt(i, "left")) {
            out += "right";
            i += 4;
        } else if (wordAt(i, "right")) {
            out += "left";
            i += 5;
        } else {
            out += s[i++];
        }
    }
    return out;
}

// ", " + words when there are words.
std::string also(const std::string& words) {
    return words.empty() ? "" : ", " + words;
}

void landscape(Canvas& c, Rng& r, const Palette& p) {
    const float w = W(c), h = H(c);
    const Light L = outdoorLight(r, p);
    const float top = r.f(0.3f, 0.6f);
    const int layers = r.i(2, 5);
    const float gap = (0.92f - top) / layers;
    paintSky(c, r, L, top + gap * 0.3f, p.light);
    int pines = 0, leafy = 0;
    std::vector<Col> greens = {hsv(r.f(0.2f, 0.4f), 0.6f, 0.75f), hsv(r.f(0.25f, 0.45f), 0.7f, 0.55f),
                               p.second, p.main};
    for (int k = 0; k < layers; ++k) {
        const float t = static_cast<float>(k) / layers;
        Col base = mix(mix(L.low, greens[static_cast<size_t>(k) % greens.size()], 0.45f + 0.55f * t), p.dark,
                       0.15f * t);
        ridge(c, h * (top + gap * k), h * r.f(0.03f, 0.14f), r.f(1.f, 3.5f), r.next() % 1000, base,
              darker(base, 0.35f));
        if (k >= 1) {
            const int trees = r.i(0, 7);
            for (int i = 0; i < trees; ++i) {
                const V2 at{w * r.f(0, 1), h * (top + gap * k + 0.05f) + r.f(0, h * 0.05f)};
                if (r.chance(0.5f)) {
                    pine(c, at, h * (0.08f + 0.05f * k), darker(greens[1], 0.2f * k));
                    ++pines;
                } else {
                    roundTree(c, at, h * (0.07f + 0.04f * k), mix(greens[0], p.accent, 0.2f));
                    ++leafy;
                }
            }
        }
    }
    // A building, a pond and a flock, each keeping to its own stretch of the near field.
    const int building = r.i(0, 3);  // none, cottage, red barn, chapel
    const bool pond = r.chance(0.5f);
    const bool pondLeft = r.chance(0.5f);
    const float pondX = pondLeft ? r.f(0.2f, 0.32f) : r.f(0.68f, 0.8f), pondW = r.f(0.12f, 0.22f);
    const float houseX = pond ? (pondLeft ? r.f(0.7f, 0.85f) : r.f(0.15f, 0.3f)) : r.f(0.15f, 0.85f);
    const float houseS = w * r.f(0.1f, 0.2f);
    if (pond) {
        const V2 o{w * pondX, h * 0.93f};
        c.fill(
            0, h * 0.85f, w, h, [&](V2 q) { return sd::ellipse(q, o, w * pondW, h * 0.06f); },
            [&](V2 q) { return mix(lighter(L.top, 0.2f), L.top, 0.5f + 0.5f * std::sin(q.y * 0.8f)); });
    }
    const V2 hb{w * houseX, h * 0.9f};
    if (building == 1) house(c, hb, houseS, p.light, p.accent);
    if (building == 2) {
        const Col red = rgb(170, 50, 40);
        box(c, hb.x - houseS * 0.6f, hb.y - houseS * 0.7f, houseS * 1.2f, houseS * 0.7f, red);
        poly(c,
             {{hb.x - houseS * 0.7f, hb.y - houseS * 0.68f},
              {hb.x, hb.y - houseS * 1.15f},
              {hb.x + houseS * 0.7f, hb.y - houseS * 0.68f}},
             rgb(90, 60, 50));
        box(c, hb.x - houseS * 0.22f, hb.y - houseS * 0.5f, houseS * 0.44f, houseS * 0.5f,
            rgb(240, 235, 225));
        line(c, {hb.x - houseS * 0.2f, hb.y - houseS * 0.48f}, {hb.x + houseS * 0.2f, hb.y}, 3, red);
        line(c, {hb.x + houseS * 0.2f, hb.y - houseS * 0.48f}, {hb.x - houseS * 0.2f, hb.y}, 3, red);
    }
    if (building == 3) {
        const Col wall = rgb(235, 230, 215);
        box(c, hb.x - houseS * 0.5f, hb.y - houseS * 0.55f, houseS, houseS * 0.55f, wall);
        poly(c,
             {{hb.x - houseS * 0.58f, hb.y - houseS * 0.53f},
              {hb.x + houseS * 0.2f, hb.y - houseS * 0.53f},
              {hb.x - houseS * 0.19f, hb.y - houseS * 0.9f}},
             p.accent);
        box(c, hb.x + houseS * 0.2f, hb.y - houseS * 1.1f, houseS * 0.3f, houseS * 1.1f, wall);
        poly(c,
             {{hb.x + houseS * 0.16f, hb.y - houseS * 1.08f},
              {hb.x + houseS * 0.54f, hb.y - houseS * 1.08f},
              {hb.x + houseS * 0.35f, hb.y - houseS * 1.6f}},
             p.accent);
        c.fill(
            hb.x - houseS, hb.y - houseS, hb.x + houseS, hb.y,
            [&](V2 q) {
                return std::min(
                    sd::box(q, {hb.x - houseS * 0.2f, hb.y - houseS * 0.15f}, houseS * 0.08f, houseS * 0.15f),
                    sd::circle(q, {hb.x + houseS * 0.35f, hb.y - houseS * 0.85f}, houseS * 0.06f));
            },
            [](V2) { return rgb(90, 70, 60); });
    }
    // Sheep graze in the last field, clear of the building and the pond.
    int sheep = 0;
    if (r.chance(0.45f)) {
        const float y0 = top + gap * (layers - 1) + 0.04f;
        for (const auto& s2 :
             spacedSpots(r, r.i(2, 7), w, h, 0.05f, 0.95f, std::min(y0, 0.82f), 0.84f, 0.015f, 0.03f, 1.4f)) {
            if (building && std::fabs(s2.at.x - hb.x) < houseS * 0.8f + s2.size * 2) continue;
            if (pond && std::fabs(s2.at.x - w * pondX) < w * pondW + s2.size * 2 && s2.at.y > h * 0.84f)
                continue;
            const Col wool = L.night ? rgb(150, 150, 160) : rgb(245, 243, 235);
            for (float lx : {-0.6f, 0.6f})
                line(c, {s2.at.x + lx * s2.size, s2.at.y}, {s2.at.x + lx * s2.size, s2.at.y + s2.size},
                     s2.size * 0.25f, rgb(50, 45, 45));
            ellipse(c, s2.at, s2.size * 1.3f, s2.size * 0.8f, wool);
            circle(c, {s2.at.x + s2.size * 1.3f, s2.at.y - s2.size * 0.3f}, s2.size * 0.45f, rgb(50, 45, 45));
            ++sheep;
        }
    }
    const std::string front = foreground(c, r, p, L);
    static const char* const kBuilding[] = {"", "a cottage with ", "a red barn", "a white chapel with "};
    std::string text = countWord(layers) + (layers == 1 ? " row" : " rows") + " of rolling hills";
    if (pines + leafy > 0)
        text += std::string(" dotted with ") + countWord(pines + leafy) + " " +
                (pines > leafy * 2   ? "pine"
                 : leafy > pines * 2 ? "leafy"
                                     : "pine and leafy") +
                (pines + leafy == 1 ? " tree" : " trees");
    text += " " + L.phrase;
    if (building) {
        text += std::string(", ") + kBuilding[building];
        if (building != 2) text += withArticle(colourName(p.accent)) + (building == 1 ? " roof" : " steeple");
        text += houseX < 0.4f ? " on the left" : houseX > 0.6f ? " on the right" : " in the middle";
    }
    if (pond) text += building ? " and a pond in front" : ", a pond in front";
    if (sheep) text += "; " + countWord(sheep) + (sheep == 1 ? " sheep grazes" : " sheep graze");
    text += also(front);
    describe(capitalised(text) + ".");
    grade(c, L);
}

void seascape(Canvas& c, Rng& r, const Palette& p) {
    const float w = W(c), h = H(c);
    const float horizon = h * r.f(0.3f, 0.68f);
    const bool night = r.chance(0.3f);
    if (night) {
        skyGradient(c, hsv(p.hue + 0.6f, 0.6f, 0.2f), hsv(p.hue + 0.7f, 0.5f, 0.55f), horizon / h);
        for (int i = 0; i < 70; ++i)
            circle(c, {w * r.f(0, 1), horizon * r.f(0, 0.9f)}, r.f(0.6f, 1.5f),
                   withAlpha(rgb(255, 255, 240), r.f(0.4f, 1)));
    } else {
        skyGradient(c, p.skyTop, lighter(p.accent, 0.5f), horizon / h);
    }
    const V2 s{w * r.f(0.2f, 0.8f), horizon - h * r.f(0.05f, 0.2f)};
    sun(c, s, w * r.f(0.05f, 0.1f), night ? rgb(245, 245, 225) : rgb(255, 210, 120));
    for (int i = r.i(1, 4); i > 0; --i)
        cloud(c, {w * r.f(0, 1), h * r.f(0.08f, 0.3f)}, w * r.f(0.05f, 0.09f), r,
              withAlpha(night ? rgb(90, 90, 130) : p.light, 0.85f));
    const float seaHue = r.f(0.42f, 0.7f);
    const Col sea0 = hsv(seaHue, r.f(0.4f, 0.7f), night ? 0.4f : 0.78f);
    const Col sea1 = hsv(seaHue + 0.05f, 0.8f, night ? 0.15f : 0.35f);
    boxGradient(c, 0, horizon, w, h - horizon, sea0, sea1);
    for (float y = horizon + 4; y < h; y += 5 + (y - horizon) * 0.08f) {
        const float a = 0.25f + 0.3f * (y - horizon) / (h - horizon), ph = r.f(0, 6), f = r.f(0.02f, 0.05f);
        const float amp = 1 + (y - horizon) * 0.03f;
        c.fill(
            0, y - amp - 2, w, y + amp + 2,
            [&](V2 q) { return std::fabs(q.y - (y + amp * std::sin(q.x * f + ph))) - 0.8f - amp * 0.15f; },
            [&](V2) { return withAlpha(p.light, a); });
    }
    for (int i = 0; i < 14; ++i) {
        const float y = horizon + 6 + i * (h - horizon) * 0.05f,
                    half = w * 0.04f * (1 + i * 0.15f) * r.f(0.5f, 1.2f);
        line(c, {s.x - half, y}, {s.x + half, y}, 2.5f, withAlpha(rgb(255, 225, 150), 0.6f));
    }
    const bool lighthouse = r.chance(0.5f);
    bool island = false, rocks = false;
    int boats = 0;
    const bool lighthouseLeft = r.chance(0.5f);
    if (lighthouse) {
        const float x = lighthouseLeft ? w * 0.14f : w * 0.86f;
        ellipse(c, {x, horizon + h * 0.06f}, w * 0.16f, h * 0.07f, darker(p.dark, 0.2f));
        const float tb = horizon - h * 0.28f;
        for (int k = 0; k < 5; ++k) {
            const float y0 = tb + (horizon - tb) * k / 5.f, y1 = tb + (horizon - tb) * (k + 1) / 5.f;
            const float hw0 = w * (0.03f + 0.015f * k / 5.f), hw1 = w * (0.03f + 0.015f * (k + 1) / 5.f);
            poly(c, {{x - hw0, y0}, {x + hw0, y0}, {x + hw1, y1}, {x - hw1, y1}},
                 k % 2 ? rgb(240, 240, 235) : rgb(205, 45, 45));
        }
        box(c, x - w * 0.035f, tb - h * 0.05f, w * 0.07f, h * 0.05f, rgb(255, 230, 120));
        poly(c, {{x - w * 0.045f, tb - h * 0.05f}, {x + w * 0.045f, tb - h * 0.05f}, {x, tb - h * 0.1f}},
             rgb(60, 60, 70));
        glow(c, {x, tb - h * 0.025f}, w * 0.12f, withAlpha(rgb(255, 240, 170), 0.6f));
    }
    if ((island = r.chance(0.45f))) {
        // An island with palms on the horizon, clear of the lighthouse's rock.
        const float iw = w * r.f(0.12f, 0.22f);
        const float lo = lighthouse && lighthouseLeft ? 0.3f + iw / w : 0.2f;
        const float hi = lighthouse && !lighthouseLeft ? 0.7f - iw / w : 0.8f;
        const V2 o{w * r.f(lo, std::max(lo, hi)), horizon + h * 0.01f};
        c.fillSolid(
            o.x - iw, o.y - iw * 0.3f, o.x + iw, o.y + 2,
            [&](V2 q) { return std::max(sd::ellipse(q, o, iw, iw * 0.28f), q.y - o.y - 1); },
            rgb(220, 195, 130));
        for (int k = r.i(1, 3); k > 0; --k) {
            const V2 base{o.x + r.f(-0.5f, 0.5f) * iw, o.y - iw * 0.15f};
            const V2 top{base.x + r.f(-0.1f, 0.1f) * iw, base.y - iw * r.f(0.5f, 0.8f)};
            line(c, base, top, w * 0.012f, rgb(120, 85, 50));
            for (int leaf = 0; leaf < 6; ++leaf) {
                const float a = -kPi + leaf * kPi / 5;
                line(c, top,
                     {top.x + std::cos(a) * iw * 0.35f, top.y + std::sin(a) * iw * 0.18f + iw * 0.08f},
                     w * 0.012f, hsv(0.3f, 0.7f, night ? 0.3f : 0.5f));
            }
        }
    }
    if ((rocks = r.chance(0.35f)))
        for (int k = r.i(2, 4); k > 0; --k)
            ellipse(c, {w * r.f(0, 1), h * r.f(0.9f, 1.0f)}, w * r.f(0.06f, 0.14f), h * r.f(0.04f, 0.08f),
                    mix(rgb(80, 75, 70), p.dark, r.f(0, 0.5f)));
    // A sandy beach along the bottom, or open water.
    const bool beach = r.chance(0.4f);
    const float beachTop = h * r.f(0.8f, 0.9f);
    int shells = 0;
    if (beach) {
        const Col sandCol = night ? rgb(120, 110, 100) : hsv(r.f(0.08f, 0.12f), 0.35f, 0.92f);
        ridge(c, beachTop, h * 0.015f, 2.5f, r.next() % 1000, lighter(sandCol, 0.1f), darker(sandCol, 0.15f));
        shells = r.i(2, 6);
        for (int k = 0; k < shells; ++k)
            poly(c,
                 starPoints({w * r.f(0.05f, 0.95f), beachTop + (h - beachTop) * r.f(0.4f, 0.85f)}, w * 0.018f,
                            w * 0.008f, 5),
                 hsv(r.f(0.0f, 0.1f), 0.55f, night ? 0.5f : 0.95f));
    }
    // Boats keep clear of each other: a sail reaches about 1.6 hull half-lengths above the deck.
    const float seaTop = horizon / h + (1 - horizon / h) * 0.25f,
                seaLow =
                    std::min(horizon / h + (1 - horizon / h) * 0.75f, beach ? beachTop / h - 0.06f : 1.f);
    const auto fleet = spacedSpots(r, r.i(1, 4), w, h, 0.15f, 0.85f, seaTop, seaLow, 0.06f, 0.12f, 1.7f);
    boats = static_cast<int>(fleet.size());
    for (const auto& boat : fleet) {
        const float x = boat.at.x, y = boat.at.y, s2 = boat.size;
        poly(c, {{x - s2, y}, {x + s2, y}, {x + s2 * 0.7f, y + s2 * 0.35f}, {x - s2 * 0.7f, y + s2 * 0.35f}},
             p.accent);
        line(c, {x, y}, {x, y - s2 * 1.6f}, 2.5f, rgb(90, 60, 40));
        poly(c, {{x + 2, y - s2 * 1.55f}, {x + 2, y - s2 * 0.15f}, {x + s2 * 0.9f, y - s2 * 0.15f}}, p.light);
        poly(c, {{x - 2, y - s2 * 1.3f}, {x - 2, y - s2 * 0.15f}, {x - s2 * 0.7f, y - s2 * 0.15f}},
             lighter(p.second, 0.4f));
    }
    const int gulls = r.i(3, 7);
    for (int i = gulls; i > 0; --i) {
        const V2 b{w * r.f(0.05f, 0.95f), h * r.f(0.1f, 0.35f)};
        const float s2 = w * r.f(0.015f, 0.03f);
        line(c, {b.x - s2, b.y - s2 * 0.5f}, b, 2, p.dark);
        line(c, {b.x + s2, b.y - s2 * 0.5f}, b, 2, p.dark);
    }
    std::string text = countWord(boats) +
                       (boats == 1 ? " sailing boat with " + withArticle(colourName(p.accent))
                                   : " sailing boats with " + colourName(p.accent)) +
                       (boats == 1 ? " hull on " : " hulls on ") +
                       (night ? std::string("a moonlit") : withArticle(colourName(sea0))) + " sea" +
                       (night ? " under the stars" : " at sunset, " + countWord(gulls) + " gulls overhead") +
                       (night ? ", the moon " : ", the sun ") +
                       (s.x < w * 0.5f ? "on the left" : "on the right");
    if (lighthouse) text += ", a red and white lighthouse on its rock";
    if (island) text += std::string(lighthouse ? " and" : ",") + " a palm island on the horizon";
    if (rocks) text += "; dark rocks in front";
    if (beach) text += "; " + countWord(shells) + " starfish on a sandy beach";
    describe(capitalised(text) + ".");
}

void city(Canvas& c, Rng& r, const Palette& p) {
    const float w = W(c), h = H(c);
    // By day the sky is clear and the windows are glass; in the evening they are lit one by one.
    const bool day = r.chance(0.35f);
    const Col top = day ? hsv(r.f(0.55f, 0.62f), 0.5f, 0.85f) : hsv(p.hue + 0.65f, 0.6f, 0.3f),
              low = day ? hsv(0.58f, 0.12f, 0.97f) : hsv(p.hue + 0.05f, 0.7f, 0.95f);
    skyGradient(c, top, low, 0.75f);
    if (!day)
        for (int i = 0; i < 60; ++i)
            circle(c, {w * r.f(0, 1), h * r.f(0, 0.4f)}, r.f(0.6f, 1.6f),
                   withAlpha(rgb(255, 255, 240), r.f(0.3f, 0.9f)));
    const V2 moon{w * r.f(0.15f, 0.85f), h * r.f(0.08f, 0.3f)};
    sun(c, moon, w * r.f(0.03f, 0.07f), day ? rgb(255, 245, 200) : rgb(250, 245, 220));
    const float water = h * r.f(0.62f, 0.9f);
    const float tall = r.f(0.6f, 1.5f);
    int towers = 0, spires = 0, masts = 0;
    for (int layer = 0; layer < 3; ++layer) {
        const Col body =
            day ? mix(hsv(p.hue + 0.55f, 0.15f, 0.8f - 0.15f * layer), p.second, 0.2f)
                : mix(mix(top, p.dark, 0.4f + 0.3f * layer), hsv(p.hue + 0.6f, 0.4f, 0.2f), 0.3f * layer);
        for (float x = -r.f(0, 20); x < w;) {
            const float bw = w * r.f(0.05f, 0.12f), bh = h * r.f(0.1f, 0.36f) * tall * (1 - 0.2f * layer);
            const float y = water - bh - layer * h * 0.01f;
            box(c, x, y, bw, water - y, body);
            ++towers;
            if (r.chance(0.25f)) {
                poly(c, {{x, y}, {x + bw, y}, {x + bw / 2, y - bw * 0.6f}}, body);
                ++spires;
            }
            if (r.chance(0.2f)) {
                line(c, {x + bw / 2, y}, {x + bw / 2, y - h * 0.06f}, 2, body);
                ++masts;
            }
            const float ww = std::max(2.f, bw / 7);
            for (float wy = y + ww; wy < water - ww * 2; wy += ww * 2.2f)
                for (float wx = x + ww * 0.8f; wx < x + bw - ww; wx += ww * 1.8f)
                    if (r.chance(0.35f + 0.15f * layer))
                        box(c, wx, wy, ww, ww * 1.2f,
                            day ? withAlpha(mix(rgb(60, 90, 130), low, r.f(0, 0.5f)), 0.8f)
                                : withAlpha(mix(rgb(255, 220, 120), p.accent, r.f(0, 0.4f)), 0.9f));
            x += bw + r.f(0, w * 0.02f);
        }
    }
    boxGradient(c, 0, water, w, h - water, darker(low, 0.4f), darker(top, 0.2f));
    std::string text =
        "A city of " + std::to_string(towers) + " towers" +
        (spires ? ", " + std::to_string(spires) + " with pointed roofs," : "") +
        (day ? " glinting in the sun of " + withArticle(colourName(top)) + " day sky above a calm harbour"
             : " lit window by window against " + withArticle(colourName(low)) +
                   " evening sky, the moon above and the lights shining in the harbour");
    text +=
        std::string(day ? ", the sun" : ", the moon") + (moon.x < w / 2 ? " on the left" : " on the right");
    if (water < h * 0.76f) text += ", the harbour wide";
    if (masts) text += ", " + countWord(masts) + (masts == 1 ? " mast" : " masts") + " on the roofs";
    for (int i = 0; i < (day ? 0 : 40); ++i) {
        const float x = w * r.f(0, 1), y = water + (h - water) * r.f(0.05f, 1);
        line(c, {x - r.f(3, 12), y}, {x + r.f(3, 12), y}, 2,
             withAlpha(mix(rgb(255, 210, 120), p.accent, r.f(0, 1)), 0.6f));
    }
    // A bridge across the harbour, or a ferry crossing it: the lower pieces get a shape of their own.
    const int extra = r.i(0, 2);
    if (extra == 1) {
        const float deck = water + (h - water) * 0.3f, span = w / 4;
        const Col steel = mix(p.accent, rgb(200, 200, 210), 0.4f);
        box(c, 0, deck, w, (h - water) * 0.06f, steel);
        for (int k = 0; k < 4; ++k) {
            const float x0 = k * span;
            c.fillSolid(
                x0, deck, x0 + span, h,
                [&](V2 q) {
                    return std::max(-sd::ellipse(q, {x0 + span / 2, h}, span * 0.42f, (h - deck) * 0.85f),
                                    sd::box(q, {x0 + span / 2, (deck + h) / 2}, span / 2, (h - deck) / 2));
                },
                darker(steel, 0.3f));
        }
        text += ", a bridge of four arches across it.";
    } else if (extra == 2) {
        const float y = water + (h - water) * 0.45f, x = w * r.f(0.2f, 0.8f), s2 = w * 0.1f;
        poly(c, {{x - s2, y}, {x + s2, y}, {x + s2 * 0.8f, y + s2 * 0.3f}, {x - s2 * 0.8f, y + s2 * 0.3f}},
             rgb(235, 235, 240));
        box(c, x - s2 * 0.55f, y - s2 * 0.3f, s2 * 1.1f, s2 * 0.3f, p.accent);
        for (int k = 0; k < 5; ++k)
            box(c, x - s2 * 0.45f + k * s2 * 0.2f, y - s2 * 0.22f, s2 * 0.1f, s2 * 0.1f, rgb(255, 230, 150));
        text += ", a lit ferry crossing the water.";
    } else {
        text += ".";
    }
    describe(text);
}

void mountains(Canvas& c, Rng& r, const Palette& p) {
    const float w = W(c), h = H(c);
    const float lake = h * r.f(0.5f, 0.78f);
    const Light L = outdoorLight(r, p);
    paintSky(c, r, L, lake / h, p.light);
    // Peaks in two ranges, each with its snow cap; drawn into a layer so the lake can mirror them.
    struct Peak {
        float x, top, half;
    };
    // One great peak, or a range of up to six.
    const int peaks = r.chance(0.25f) ? 1 : r.i(2, 6);
    std::vector<Peak> list;
    for (int i = 0; i < peaks; ++i)
        list.push_back(peaks == 1
                           ? Peak{w * r.f(0.3f, 0.7f), lake - h * r.f(0.35f, 0.45f), w * r.f(0.35f, 0.5f)}
                           : Peak{w * (i + r.f(0.2f, 0.8f)) / peaks, lake - h * r.f(0.15f, 0.45f),
                                  w * r.f(0.12f, 0.32f)});
    const Col rock = mix(hsv(p.hue + 0.6f, 0.25f, 0.45f), p.dark, 0.3f), rock2 = darker(rock, 0.25f);
    const Col snow = rgb(245, 248, 255);
    auto drawRange = [&](Canvas& dst, bool mirrored) {
        for (const auto& pk : list) {
            auto y = [&](float v) { return mirrored ? 2 * lake - v : v; };
            poly(dst, {{pk.x - pk.half, y(lake)}, {pk.x, y(pk.top)}, {pk.x + pk.half, y(lake)}}, rock);
            poly(dst, {{pk.x, y(pk.top)}, {pk.x + pk.half, y(lake)}, {pk.x + pk.half * 0.3f, y(lake)}},
                 rock2);
            const float capY = pk.top + (lake - pk.top) * 0.28f, capHalf = pk.half * 0.28f;
            poly(dst,
                 {{pk.x - capHalf, y(capY)},
                  {pk.x, y(pk.top)},
                  {pk.x + capHalf, y(capY)},
                  {pk.x + capHalf * 0.3f, y(capY - (capY - pk.top) * 0.2f)},
                  {pk.x - capHalf * 0.4f, y(capY + (lake - pk.top) * 0.04f)}},
                 snow);
        }
    };
    drawRange(c, false);
    const float lakeBottom = std::min(h * 0.95f, lake + h * r.f(0.12f, 0.3f));
    const Col water0 = mix(L.low, hsv(0.55f, 0.5f, 0.7f), 0.5f);
    boxGradient(c, 0, lake, w, lakeBottom - lake, water0, darker(water0, 0.3f));
    Canvas mirror(c.width(), c.height());
    drawRange(mirror, true);
    for (int y = static_cast<int>(lake); y < static_cast<int>(lakeBottom); ++y)
        for (int x = 0; x < c.width(); ++x) {
            const Col m = mirror.at(x, y);
            if (m.a > 0) c.blend(x, y, {m.r, m.g, m.b, 1}, m.a * 0.4f);
        }
    for (float y = lake + 6; y < lakeBottom; y += 9)
        line(c, {w * r.f(0, 0.4f), y}, {w * r.f(0.6f, 1), y}, 1.2f, withAlpha(p.light, 0.25f));
    // A rowing boat on the lake, away from the middle.
    const bool boat = r.chance(0.4f);
    float boatX = 0;
    if (boat) {
        boatX = r.chance(0.5f) ? r.f(0.15f, 0.35f) : r.f(0.65f, 0.85f);
        const V2 o{w * boatX, (lake + lakeBottom) / 2};
        const float s2 = w * r.f(0.04f, 0.07f);
        poly(c,
             {{o.x - s2, o.y},
              {o.x + s2, o.y},
              {o.x + s2 * 0.7f, o.y + s2 * 0.3f},
              {o.x - s2 * 0.7f, o.y + s2 * 0.3f}},
             rgb(150, 90, 50));
        line(c, {o.x - s2 * 0.6f, o.y - s2 * 0.2f}, {o.x + s2 * 0.9f, o.y + s2 * 0.5f}, 2.5f,
             rgb(110, 80, 50));
    }
    ridge(c, lakeBottom, h * 0.02f, 2, r.next() % 1000, hsv(r.f(0.22f, 0.35f), 0.6f, 0.55f),
          hsv(0.3f, 0.7f, 0.3f));
    const float shore = lakeBottom / h;
    const auto trees = spacedSpots(r, r.i(0, 8), w, h, 0.04f, 0.96f, std::min(0.99f, shore + 0.05f), 0.99f,
                                   0.04f, 0.09f, 0.7f);
    const bool cabin = r.chance(0.5f);
    const float cabinX = r.f(0.3f, 0.7f);
    int standing = 0;
    for (const auto& t : trees) {
        if (cabin && std::fabs(t.at.x - w * cabinX) < w * 0.09f + t.size) continue;
        pine(c, t.at, t.size * 3, hsv(0.33f, 0.6f, 0.3f));
        ++standing;
    }
    if (cabin) house(c, {w * cabinX, h * 0.97f}, w * 0.1f, rgb(150, 100, 60), p.accent);
    const std::string front = foreground(c, r, p, L);
    std::string text = peaks == 1 ? std::string("A lone snow-capped mountain")
                                  : capitalised(countWord(peaks)) + " snow-capped peaks";
    text += " mirrored in " + std::string(lakeBottom - lake > h * 0.2f ? "a wide" : "a narrow") +
            " mountain lake " + L.phrase;
    if (boat) text += std::string(", a rowing boat on the ") + (boatX < 0.5f ? "left" : "right");
    text +=
        ", " + countWord(standing) + (standing == 1 ? " pine tree" : " pine trees") + " on the near shore";
    if (cabin) text += " beside a log cabin with " + withArticle(colourName(p.accent)) + " roof";
    text += also(front);
    describe(text + ".");
    grade(c, L);
}

void village(Canvas& c, Rng& r, const Palette& p) {
    const float w = W(c), h = H(c);
    const float street = h * r.f(0.6f, 0.86f);
    const Light L = outdoorLight(r, p);
    paintSky(c, r, L, (street - h * 0.2f) / h, p.light);
    const bool hills = r.chance(0.6f);
    if (hills)
        ridge(c, street - h * r.f(0.18f, 0.32f), h * r.f(0.03f, 0.08f), r.f(1.5f, 3), r.next() % 1000,
              hsv(r.f(0.22f, 0.35f), 0.4f, 0.7f), hsv(0.3f, 0.5f, 0.5f));
    // Houses of one size band per picture: a few tall ones close up, or a long row of small ones.
    const float sizeBand = r.f(0.07f, 0.2f);
    const bool canal = r.chance(0.3f);
    int trees = 0;
    // A row of town houses side by side, each its own colour, height and roof.
    int houses = 0;
    std::set<std::string> walls;
    bool clock = false;
    for (float x = w * r.f(0, 0.04f); x < w * 0.97f;) {
        if (houses > 0 && r.chance(0.2f)) {  // a tree in a gap between houses
            const float th = h * r.f(0.15f, 0.3f);
            roundTree(c, {x + th * 0.4f, street}, th, hsv(r.f(0.22f, 0.38f), 0.6f, 0.5f));
            ++trees;
            x += th * 0.85f;
            continue;
        }
        const float hw = w * sizeBand * r.f(0.8f, 1.25f), hh = h * sizeBand * r.f(1.3f, 2.6f);
        const Col wall = p.extra[static_cast<size_t>(r.i(0, 5))];
        walls.insert(colourName(wall));
        const Col roof = darker(p.extra[static_cast<size_t>(r.i(0, 5))], 0.35f);
        const float top = street - hh;
        box(c, x, top, hw, hh, wall);
        if (r.chance(0.5f))
            poly(c, {{x - hw * 0.05f, top}, {x + hw * 1.05f, top}, {x + hw / 2, top - hw * 0.55f}}, roof);
        else
            box(c, x - hw * 0.04f, top - hh * 0.06f, hw * 1.08f, hh * 0.07f, roof);
        if (!clock && houses == 2 && r.chance(0.4f)) {
            clock = true;
            circle(c, {x + hw / 2, top + hh * 0.2f}, hw * 0.18f, rgb(250, 248, 235));
            line(c, {x + hw / 2, top + hh * 0.2f}, {x + hw / 2, top + hh * 0.2f - hw * 0.13f}, 2.5f, p.dark);
            line(c, {x + hw / 2, top + hh * 0.2f}, {x + hw / 2 + hw * 0.09f, top + hh * 0.2f}, 2.5f, p.dark);
        }
        const int cols = 2, rows = std::max(1, static_cast<int>(hh / (h * 0.09f)));
        for (int ry = 0; ry < rows; ++ry)
            for (int cx = 0; cx < cols; ++cx)
                box(c, x + hw * (0.18f + 0.42f * cx), top + hh * (0.38f + 0.5f * ry / rows), hw * 0.22f,
                    hh * 0.12f, mix(rgb(255, 240, 190), p.light, 0.3f), 2);
        box(c, x + hw * 0.38f, street - hh * 0.22f, hw * 0.24f, hh * 0.22f, darker(wall, 0.45f), 3);
        ++houses;
        x += hw + w * r.f(0.005f, 0.02f);
    }
    if (canal) {
        const Col water = mix(L.low, hsv(0.55f, 0.45f, 0.55f), 0.6f);
        boxGradient(c, 0, street, w, h - street, water, darker(water, 0.35f));
        for (float y = street + 6; y < h; y += 7 + (y - street) * 0.05f)
            line(c, {w * r.f(0, 0.5f), y}, {w * r.f(0.5f, 1), y}, 1.5f, withAlpha(L.low, 0.35f));
    } else {
        boxGradient(c, 0, street, w, h - street, rgb(170, 160, 150), rgb(120, 112, 105));
        for (float y = street + 8; y < h; y += 14)
            for (float x = (static_cast<int>(y) / 14 % 2) * 10.f; x < w; x += 22)
                box(c, x, y, 18, 9, withAlpha(rgb(200, 190, 178), 0.5f), 3);
    }
    // On the street a cat or a lamp post; on the canal a little boat.
    const bool cat = r.chance(0.5f);
    const float catX = r.f(0.2f, 0.8f);
    if (cat && canal) {
        const V2 o{w * catX, street + (h - street) * 0.5f};
        const float s2 = w * 0.07f;
        poly(c,
             {{o.x - s2, o.y},
              {o.x + s2, o.y},
              {o.x + s2 * 0.75f, o.y + s2 * 0.3f},
              {o.x - s2 * 0.75f, o.y + s2 * 0.3f}},
             p.accent);
        line(c, {o.x, o.y}, {o.x, o.y - s2 * 0.8f}, 3, rgb(90, 60, 40));
    } else if (cat) {
        const V2 at{w * catX, street + (h - street) * 0.4f};
        ellipse(c, at, w * 0.03f, w * 0.018f, rgb(40, 35, 35));
        circle(c, {at.x + w * 0.03f, at.y - w * 0.02f}, w * 0.014f, rgb(40, 35, 35));
        line(c, {at.x - w * 0.03f, at.y}, {at.x - w * 0.05f, at.y - w * 0.03f}, 3, rgb(40, 35, 35));
    }
    const std::string front = foreground(c, r, p, L);
    const std::string colours = listed(walls);
    std::string text =
        capitalised(countWord(houses)) + (sizeBand > 0.14f ? " tall" : " small") + " town houses painted " +
        colours + (canal ? " along a canal" : " along a cobbled street") +
        (clock ? ", one with a clock," : "") + (hills ? " below green hills " : " ") + L.phrase;
    if (trees) text += ", " + countWord(trees) + (trees == 1 ? " tree" : " trees") + " between them";
    if (cat)
        text += std::string(canal ? "; a little boat on the water" : "; a black cat crosses the street") +
                (catX < 0.4f   ? " on the left"
                 : catX > 0.6f ? " on the right"
                               : "");
    text += also(front);
    describe(text + ".");
    grade(c, L);
}

void desert(Canvas& c, Rng& r, const Palette& p) {
    const float w = W(c), h = H(c);
    const float horizon = h * r.f(0.35f, 0.7f);
    const Light L = outdoorLight(r, p);
    const bool night = L.night;
    const V2 sunAt = paintSky(c, r, L, horizon / h, p.light);
    const char* side = sunAt.x < w * 0.4f ? " on the left" : sunAt.x > w * 0.6f ? " on the right" : "";
    const char* height = sunAt.y < horizon * 0.4f ? "high" : "low";
    // On the horizon: pyramids, flat-topped red mesas, or an oasis with palms.
    const int far = r.i(0, 3);
    const Col sand = hsv(r.f(0.06f, 0.12f), r.f(0.4f, 0.7f), r.f(0.8f, 0.95f));
    const float farX = r.f(0.2f, 0.8f);
    int farCount = 0;
    if (far == 1) {
        farCount = r.i(2, 3);
        const int count = farCount;
        for (int k = 0; k < count; ++k) {
            const float x = w * (farX + (k - (count - 1) / 2.f) * 0.2f), s2 = w * r.f(0.06f, 0.13f);
            poly(c, {{x - s2, horizon + 2}, {x, horizon - s2 * 0.9f}, {x + s2, horizon + 2}},
                 darker(sand, 0.1f));
            poly(c, {{x, horizon - s2 * 0.9f}, {x + s2, horizon + 2}, {x + s2 * 0.2f, horizon + 2}},
                 darker(sand, 0.3f));
        }
    } else if (far == 2) {
        for (int k = farCount = r.i(1, 3); k > 0; --k) {
            const float x = w * r.f(0.1f, 0.9f), hw = w * r.f(0.06f, 0.14f), th = h * r.f(0.06f, 0.16f);
            const Col rock = hsv(r.f(0.02f, 0.06f), 0.6f, 0.6f);
            poly(c,
                 {{x - hw * 1.4f, horizon + 2},
                  {x - hw, horizon - th},
                  {x + hw, horizon - th},
                  {x + hw * 1.4f, horizon + 2}},
                 rock);
            poly(c,
                 {{x + hw * 0.3f, horizon - th},
                  {x + hw, horizon - th},
                  {x + hw * 1.4f, horizon + 2},
                  {x + hw * 0.5f, horizon + 2}},
                 darker(rock, 0.25f));
        }
    }
    for (int k = 0; k < 3; ++k)
        ridge(c, horizon + (h - horizon) * 0.28f * k, h * r.f(0.02f, 0.08f), r.f(1, 3), r.next() % 1000,
              scaled(sand, 1 - 0.1f * k), darker(sand, 0.3f + 0.1f * k));
    if (far == 3) {
        const V2 o{w * farX, horizon + (h - horizon) * 0.12f};
        ellipse(c, o, w * 0.12f, h * 0.025f, mix(L.top, hsv(0.52f, 0.6f, 0.7f), 0.5f));
        for (int k = 0; k < 3; ++k) {
            const V2 base{o.x + w * (k - 1) * 0.09f, o.y - h * 0.01f};
            const V2 top{base.x + w * r.f(-0.02f, 0.02f), base.y - h * r.f(0.08f, 0.14f)};
            line(c, base, top, w * 0.008f, rgb(120, 85, 50));
            for (int leaf = 0; leaf < 6; ++leaf) {
                const float a = -kPi + leaf * kPi / 5;
                line(c, top, {top.x + std::cos(a) * w * 0.04f, top.y + std::sin(a) * w * 0.02f + w * 0.01f},
                     w * 0.008f, hsv(0.3f, 0.7f, 0.45f));
            }
        }
    }
    const auto cacti = spacedSpots(r, r.i(0, 5), w, h, 0.06f, 0.94f, 0.8f, 0.95f, 0.025f, 0.06f, 2.2f);
    const Col green = hsv(0.33f, 0.5f, 0.45f);
    for (const auto& ct : cacti) {
        const float t = ct.size * 4;
        line(c, ct.at, {ct.at.x, ct.at.y - t}, ct.size * 0.6f, green);
        line(c, {ct.at.x, ct.at.y - t * 0.45f}, {ct.at.x - ct.size * 1.1f, ct.at.y - t * 0.5f},
             ct.size * 0.4f, green);
        line(c, {ct.at.x - ct.size * 1.1f, ct.at.y - t * 0.5f},
             {ct.at.x - ct.size * 1.1f, ct.at.y - t * 0.8f}, ct.size * 0.4f, green);
        line(c, {ct.at.x, ct.at.y - t * 0.6f}, {ct.at.x + ct.size, ct.at.y - t * 0.62f}, ct.size * 0.35f,
             green);
        line(c, {ct.at.x + ct.size, ct.at.y - t * 0.62f}, {ct.at.x + ct.size, ct.at.y - t * 0.85f},
             ct.size * 0.35f, green);
    }
    // A camel train walks the middle dunes, away from the oasis.
    const int camels = r.chance(0.55f) ? r.i(1, 5) : 0;
    const float trainX = far == 3 ? (farX < 0.5f ? r.f(0.55f, 0.65f) : r.f(0.1f, 0.2f)) : r.f(0.1f, 0.6f);
    const float s2 = w * r.f(0.014f, 0.03f);
    const float trainY = horizon + (h - horizon) * r.f(0.2f, 0.4f);
    for (int k = 0; k < camels; ++k) {
        const V2 at{w * trainX + k * s2 * 4.5f, trainY};
        ellipse(c, at, s2 * 1.6f, s2 * 0.7f, rgb(60, 45, 35));
        circle(c, {at.x - s2 * 0.3f, at.y - s2 * 0.6f}, s2 * 0.6f, rgb(60, 45, 35));
        line(c, {at.x + s2 * 1.4f, at.y}, {at.x + s2 * 2.2f, at.y - s2 * 1.4f}, s2 * 0.35f, rgb(60, 45, 35));
        for (float lx : {-1.f, -0.4f, 0.5f, 1.1f})
            line(c, {at.x + lx * s2, at.y}, {at.x + lx * s2, at.y + s2 * 1.6f}, s2 * 0.2f, rgb(60, 45, 35));
    }
    const std::string front = r.chance(0.5f) ? foreground(c, r, p, L) : "";
    const std::string farText =
        far == 1   ? ", " + countWord(farCount) + " pyramids on the horizon"
        : far == 2 ? (farCount == 1 ? std::string(", a red mesa on the horizon")
                                    : ", " + countWord(farCount) + " red mesas on the horizon")
        : far == 3 ? std::string(", a palm oasis by a pool")
                   : std::string();
    std::string text = "Sand dunes " + L.phrase + ", the " + (night ? "moon " : "sun ") + height + side;
    if (L.overcast) text = "Sand dunes " + L.phrase;
    text += ", " + countWord(static_cast<int>(cacti.size())) + (cacti.size() == 1 ? " cactus" : " cacti") +
            " in front" + farText;
    if (camels)
        text += (camels == 1 ? std::string("; a lone camel") : "; " + countWord(camels) + " camels") +
                " crossing the sand";
    text += also(front);
    describe(text + ".");
    grade(c, L);
}

void flower(Canvas& c, V2 at, float s, Col petal, Col centre, Rng& r) {
    const int n = r.i(5, 9);
    const float turn = r.f(0, kPi);
    for (int k = 0; k < n; ++k) {
        const float a = turn + 2 * kPi * k / n;
        const V2 o{at.x + std::cos(a) * s * 0.55f, at.y + std::sin(a) * s * 0.55f};
        c.fillSolid(
            o.x - s, o.y - s, o.x + s, o.y + s,
            [&](V2 q) {
                const V2 l = rotate(q, o, -a);
                return sd::ellipse(l, o, s * 0.5f, s * 0.24f);
            },
            k % 2 ? petal : lighter(petal, 0.15f));
    }
    circle(c, at, s * 0.28f, centre);
    circle(c, {at.x - s * 0.07f, at.y - s * 0.07f}, s * 0.1f, lighter(centre, 0.4f));
}

void flowers(Canvas& c, Rng& r, const Palette& p) {
    const float w = W(c), h = H(c);
    const float meadow = h * r.f(0.25f, 0.7f);
    const Light L = outdoorLight(r, p, false);
    paintSky(c, r, L, meadow / h, p.light);
    // Far trees on the meadow's edge, or none.
    const int farTrees = r.chance(0.5f) ? r.i(1, 5) : 0;
    for (int i = 0; i < farTrees; ++i)
        roundTree(c, {w * r.f(0.05f, 0.95f), meadow + h * 0.01f}, h * r.f(0.06f, 0.14f),
                  hsv(r.f(0.25f, 0.4f), 0.5f, 0.45f));
    std::set<std::string> bloomColours;
    const Col g0 = hsv(r.f(0.22f, 0.36f), 0.6f, 0.75f), g1 = hsv(r.f(0.28f, 0.4f), 0.75f, 0.4f);
    ridge(c, meadow, h * 0.03f, 2, r.next() % 1000, g0, g1);
    for (int i = 0; i < 160; ++i) {
        const float x = w * r.f(0, 1), y = meadow + (h - meadow) * r.f(0, 1);
        line(c, {x, y}, {x + r.f(-4, 4), y - r.f(6, 16)}, 1.6f, withAlpha(mix(g0, g1, r.f(0, 1)), 0.8f));
    }
    std::vector<std::pair<float, V2>> blooms;
    // A close look at a few big blooms, or a wide field of many small ones.
    const bool close = r.chance(0.35f);
    const int bloomCount = close ? r.i(4, 9) : r.i(14, 40);
    const float bloomSize = close ? r.f(2.f, 3.2f) : r.f(0.6f, 1.3f);
    for (int i = 0; i < bloomCount; ++i) {
        const float y = meadow + (h - meadow) * r.f(0.05f, 1);
        blooms.push_back({y, {w * r.f(0, 1), y}});
    }
    std::sort(blooms.begin(), blooms.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [y, at] : blooms) {
        const float depth = (y - meadow) / (h - meadow);
        const float s = w * (0.025f + 0.05f * depth) * r.f(0.7f, 1.3f) * bloomSize;
        line(c, at, {at.x + r.f(-5, 5), std::min(h, at.y + s * 3)}, std::max(1.5f, s * 0.12f), g1);
        ellipse(c, {at.x + s * 0.5f, at.y + s * 1.4f}, s * 0.4f, s * 0.15f, g0);
        const Col petal = p.extra[static_cast<size_t>(r.i(0, 5))];
        bloomColours.insert(colourName(petal));
        flower(c, at, s, petal, r.chance(0.5f) ? rgb(250, 200, 60) : p.dark, r);
    }
    int butterflies = 0;
    for (int i = butterflies = r.i(1, 3); i > 0; --i) {
        const V2 b{w * r.f(0.1f, 0.9f), h * r.f(0.15f, 0.5f)};
        const float s = w * 0.03f;
        const Col wing = p.extra[static_cast<size_t>(r.i(0, 5))];
        ellipse(c, {b.x - s * 0.6f, b.y - s * 0.3f}, s * 0.6f, s * 0.45f, wing);
        ellipse(c, {b.x + s * 0.6f, b.y - s * 0.3f}, s * 0.6f, s * 0.45f, wing);
        ellipse(c, {b.x - s * 0.45f, b.y + s * 0.35f}, s * 0.4f, s * 0.3f, lighter(wing, 0.3f));
        ellipse(c, {b.x + s * 0.45f, b.y + s * 0.35f}, s * 0.4f, s * 0.3f, lighter(wing, 0.3f));
        line(c, {b.x, b.y - s * 0.5f}, {b.x, b.y + s * 0.6f}, 2.5f, p.dark);
    }
    const std::string colours = listed(bloomColours);
    const std::string front = close ? "" : foreground(c, r, p, L);
    std::string text =
        close ? capitalised(countWord(static_cast<int>(blooms.size()))) + " big " + colours +
                    " blooms seen close up"
              : "A meadow of " + countWord(static_cast<int>(blooms.size())) + " " + colours + " flowers";
    text += " with " + countWord(butterflies) + (butterflies == 1 ? " butterfly" : " butterflies") +
            " above the grass " + L.phrase;
    if (farTrees) text += ", " + countWord(farTrees) + (farTrees == 1 ? " tree" : " trees") + " far off";
    text += also(front);
    describe(text + ".");
    grade(c, L);
}

void geometric(Canvas& c, Rng& r, const Palette& p) {
    const float w = W(c), h = H(c);
    const int kind = r.i(0, 4);
    auto colour = [&](int i, int j) {
        const float n = fbm(i * 0.35f, j * 0.35f, static_cast<uint32_t>(p.hue * 1000), 2);
        return p.extra[static_cast<size_t>(std::clamp(static_cast<int>(n * 6 + r.f(-1, 1)), 0, 5))];
    };
    if (kind == 0) {  // triangles
        const int n = r.i(6, 12);
        const float s = w / n, th = s * 0.866f;
        for (int j = -1; j <= h / th + 1; ++j)
            for (int i = -1; i <= n * 2 + 1; ++i) {
                const float x = i * s / 2 + (j % 2 ? s / 2 : 0), y = j * th;
                const bool up = i % 2 == 0;
                std::vector<V2> t = up ? std::vector<V2>{{x, y + th}, {x + s, y + th}, {x + s / 2, y}}
                                       : std::vector<V2>{{x, y}, {x + s, y}, {x + s / 2, y + th}};
                poly(c, t, colour(i, j));
            }
    } else if (kind == 1) {  // hexagons with a motif inside
        box(c, 0, 0, w, h, p.dark);
        const float rr = w / r.i(5, 9) / 1.5f;
        for (int j = -1; j * rr * 1.5f < h + rr; ++j)
            for (int i = -1; i * rr * 1.732f < w + rr; ++i) {
                const V2 o{i * rr * 1.732f + (j % 2 ? rr * 0.866f : 0), j * rr * 1.5f};
                const Col a = colour(i, j);
                poly(c, regularPoints(o, rr * 0.94f, 6, kPi / 6), a);
                if ((i + j) % 3 == 0)
                    poly(c, starPoints(o, rr * 0.6f, rr * 0.3f, 6), lighter(a, 0.4f));
                else
                    circle(c, o, rr * 0.35f, darker(a, 0.3f));
            }
    } else if (kind == 2) {  // a mandala of rings and petals
        const V2 o{w * r.f(0.4f, 0.6f), h * r.f(0.4f, 0.6f)};
        c.paintAll([&](V2 q) { return mix(p.dark, p.second, 0.3f + 0.3f * std::sin(len(q - o) * 0.05f)); });
        const int rings = r.i(6, 10);
        const float maxR = w * 0.75f;
        for (int k = rings; k >= 1; --k) {
            const float rad = maxR * k / rings;
            const int sectors = 6 + 2 * k;
            const Col a = p.extra[static_cast<size_t>(k % 6)], b = p.extra[static_cast<size_t>((k + 3) % 6)];
            c.fill(
                o.x - rad, o.y - rad, o.x + rad, o.y + rad, [&](V2 q) { return sd::circle(q, o, rad); },
                [&](V2 q) {
                    const float ang = std::atan2(q.y - o.y, q.x - o.x) + kPi;
                    return static_cast<int>(ang / (2 * kPi) * sectors) % 2 ? a : b;
                });
            poly(c, starPoints(o, rad * 0.92f, rad * 0.7f, sectors / 2, k * 0.3f), withAlpha(p.light, 0.35f));
        }
        circle(c, o, maxR / rings * 0.6f, p.accent);
    } else if (kind == 3) {  // coloured rectangles with heavy lines
        std::function<void(float, float, float, float, int)> split = [&](float x, float y, float bw, float bh,
                                                                         int depth) {
            const bool small = bw < w * 0.35f && bh < h * 0.35f;
            if (depth > 5 || (small && r.chance(0.35f)) || bw < w * 0.1f || bh < h * 0.1f) {
                // Each cell gets a shade and a motif of its own, so no jigsaw piece is a flat colour.
                const Col col = r.chance(0.35f) ? p.light : p.extra[static_cast<size_t>(r.i(0, 5))];
                boxGradient(c, x, y, bw, bh, lighter(col, 0.12f), darker(col, 0.12f));
                const V2 o{x + bw / 2, y + bh / 2};
                const float m = std::min(bw, bh);
                const int motif = r.i(0, 3);
                if (motif == 0)
                    circle(c, o, m * 0.3f, withAlpha(p.dark, 0.85f));
                else if (motif == 1)
                    ringShape(c, o, m * 0.28f, m * 0.08f, withAlpha(p.accent, 0.9f));
                else if (motif == 2)
                    c.fillSolid(
                        x, y, x + bw, y + bh,
                        [&](V2 q) {
                            const float period = m * 0.3f, u = std::fmod(q.x - x + (q.y - y) * 0.3f, period);
                            return std::max(std::fabs(u - period / 2) - m * 0.03f,
                                            sd::box(q, o, bw / 2, bh / 2));
                        },
                        withAlpha(p.dark, 0.3f));
                return;
            }
            if (bw > bh) {
                const float cut = bw * r.f(0.3f, 0.7f);
                split(x, y, cut, bh, depth + 1);
                split(x + cut, y, bw - cut, bh, depth + 1);
                line(c, {x + cut, y}, {x + cut, y + bh}, w * 0.018f, p.dark);
            } else {
                const float cut = bh * r.f(0.3f, 0.7f);
                split(x, y, bw, cut, depth + 1);
                split(x, y + cut, bw, bh - cut, depth + 1);
                line(c, {x, y + cut}, {x + bw, y + cut}, w * 0.018f, p.dark);
            }
        };
        split(0, 0, w, h, 0);
    } else {  // quarter-circle tiles
        const int n = r.i(5, 9);
        const float s = w / n;
        for (int j = 0; j * s < h; ++j)
            for (int i = 0; i < n; ++i) {
                const Col bg = colour(i, j), fg = colour(j + 7, i + 3);
                box(c, i * s, j * s, s, s, bg);
                const bool flip = r.chance(0.5f);
                const V2 a{i * s + (flip ? 0 : s), j * s}, b{i * s + (flip ? s : 0), j * s + s};
                const V2 mid{i * s + s / 2, j * s + s / 2};
                c.fillSolid(
                    i * s, j * s, i * s + s, j * s + s,
                    [&](V2 q) {
                        const float arcs =
                            std::min(sd::ring(q, a, s / 2, s * 0.11f), sd::ring(q, b, s / 2, s * 0.11f));
                        return std::max(arcs, sd::box(q, mid, s / 2, s / 2));
                    },
                    fg);
            }
    }
}

void fish(Canvas& c, V2 at, float s, Col body, Col fin, bool left) {
    const float d = left ? -1.f : 1.f;
    poly(c,
         {{at.x - d * s * 0.8f, at.y},
          {at.x - d * s * 1.4f, at.y - s * 0.45f},
          {at.x - d * s * 1.4f, at.y + s * 0.45f}},
         fin);
    ellipse(c, at, s, s * 0.5f, body);
    line(c, {at.x - d * s * 0.1f, at.y - s * 0.45f}, {at.x - d * s * 0.1f, at.y + s * 0.45f}, s * 0.12f, fin);
    circle(c, {at.x + d * s * 0.55f, at.y - s * 0.1f}, s * 0.12f, rgb(255, 255, 255));
    circle(c, {at.x + d * s * 0.58f, at.y - s * 0.1f}, s * 0.06f, rgb(20, 20, 30));
}

void underwater(Canvas& c, Rng& r, const Palette& p) {
    const float w = W(c), h = H(c);
    // Sunlit shallows, deep blue water or a green kelp forest, with the sea floor high or low.
    const int water = r.i(0, 2);
    static const char* const kWater[] = {"sunlit shallows", "deep blue water", "a green kelp forest"};
    const Col top = water == 0   ? hsv(r.f(0.45f, 0.52f), 0.55f, 0.92f)
                    : water == 1 ? hsv(r.f(0.58f, 0.63f), 0.75f, 0.6f)
                                 : hsv(r.f(0.36f, 0.44f), 0.6f, 0.7f);
    const Col deep = water == 0   ? hsv(r.f(0.52f, 0.58f), 0.8f, 0.55f)
                     : water == 1 ? hsv(r.f(0.63f, 0.68f), 0.9f, 0.18f)
                                  : hsv(r.f(0.44f, 0.5f), 0.85f, 0.25f);
    skyGradient(c, top, deep, 1);
    for (int i = water == 1 ? 0 : r.i(2, 8); i > 0; --i) {
        const float x = w * r.f(0, 1), spread = w * r.f(0.04f, 0.1f);
        poly(c, {{x - spread * 0.3f, 0}, {x + spread * 0.3f, 0}, {x + spread * 2, h}, {x - spread, h}},
             withAlpha(rgb(255, 255, 255), 0.07f));
    }
    const float floor = h * r.f(0.62f, 0.9f);
    const Col sandTop = water == 1 ? rgb(150, 140, 120) : rgb(230, 205, 150);
    ridge(c, floor, h * r.f(0.02f, 0.08f), r.f(1.5f, 3.5f), r.next() % 1000, sandTop, darker(sandTop, 0.25f));
    for (int i = water == 2 ? r.i(8, 14) : r.i(2, 7); i > 0; --i) {
        float x = w * r.f(0, 1), y = floor + h * 0.05f;
        const float tall = h * (water == 2 ? r.f(0.4f, 0.75f) : r.f(0.15f, 0.4f)), ph = r.f(0, 6);
        const Col weed = hsv(r.f(0.25f, 0.4f), 0.7f, r.f(0.4f, 0.7f));
        for (int k = 0; k < 12; ++k) {
            const float nx = x + std::sin(ph + k * 0.7f) * w * 0.015f, ny = y - tall / 12;
            line(c, {x, y}, {nx, ny}, w * 0.018f * (1 - k / 14.f), weed);
            x = nx;
            y = ny;
        }
    }
    const int wreck = r.i(0, 3);
    const float wx = w * r.f(0.2f, 0.8f), wy = floor + h * 0.04f;
    std::string coralColour;
    int corals = 0;
    for (int i = r.i(0, 5); i > 0; --i) {
        const V2 base{w * r.f(0.1f, 0.9f), floor + h * 0.05f};
        if (wreck && std::fabs(base.x - wx) < w * 0.3f) continue;
        ++corals;
        const Col coral = p.extra[static_cast<size_t>(r.i(0, 5))];
        if (coralColour.empty()) coralColour = colourName(coral);
        std::function<void(V2, float, float, int)> branch = [&](V2 a, float ang, float l, int depth) {
            const V2 b{a.x + std::cos(ang) * l, a.y + std::sin(ang) * l};
            line(c, a, b, std::max(2.f, l * 0.3f), coral);
            circle(c, b, std::max(1.5f, l * 0.18f), lighter(coral, 0.3f));
            if (depth < 4) {
                branch(b, ang - r.f(0.2f, 0.6f), l * 0.75f, depth + 1);
                branch(b, ang + r.f(0.2f, 0.6f), l * 0.75f, depth + 1);
            }
        };
        branch(base, -kPi / 2, h * r.f(0.05f, 0.1f), 0);
    }
    // On the floor: a sunken ship, a rock arch or a treasure chest, or nothing, where no coral grows.
    if (wreck == 1) {
        const float s2 = w * r.f(0.14f, 0.22f);
        const Col wood = water == 1 ? rgb(70, 55, 45) : rgb(110, 80, 55);
        poly(c,
             {rotate({wx - s2, wy - s2 * 0.35f}, {wx, wy}, 0.15f),
              rotate({wx + s2, wy - s2 * 0.45f}, {wx, wy}, 0.15f),
              rotate({wx + s2 * 0.7f, wy + s2 * 0.1f}, {wx, wy}, 0.15f),
              rotate({wx - s2 * 0.75f, wy + s2 * 0.1f}, {wx, wy}, 0.15f)},
             wood);
        line(c, {wx - s2 * 0.1f, wy - s2 * 0.35f}, {wx + s2 * 0.15f, wy - s2 * 1.3f}, s2 * 0.06f,
             darker(wood, 0.2f));
        for (int k = 0; k < 3; ++k)
            circle(c, {wx - s2 * 0.5f + k * s2 * 0.45f, wy - s2 * 0.12f + k * s2 * 0.03f}, s2 * 0.06f,
                   darker(wood, 0.5f));
    } else if (wreck == 2) {
        const float s2 = w * r.f(0.12f, 0.2f);
        const Col rock = mix(rgb(100, 95, 90), deep, 0.3f);
        c.fillSolid(
            wx - s2 * 1.2f, wy - s2 * 1.2f, wx + s2 * 1.2f, wy + 2,
            [&](V2 q) {
                return std::max({sd::ellipse(q, {wx, wy}, s2 * 1.15f, s2 * 1.1f),
                                 -sd::ellipse(q, {wx, wy}, s2 * 0.55f, s2 * 0.6f), q.y - wy});
            },
            rock);
    } else if (wreck == 3) {
        const float s2 = w * r.f(0.05f, 0.08f);
        box(c, wx - s2, wy - s2 * 0.9f, s2 * 2, s2 * 0.9f, rgb(140, 90, 45), s2 * 0.1f);
        c.fillSolid(
            wx - s2, wy - s2 * 1.5f, wx + s2, wy - s2 * 0.85f,
            [&](V2 q) {
                return std::max(sd::ellipse(q, {wx, wy - s2 * 0.9f}, s2, s2 * 0.55f), q.y - (wy - s2 * 0.9f));
            },
            rgb(160, 105, 55));
        box(c, wx - s2 * 0.15f, wy - s2 * 1.0f, s2 * 0.3f, s2 * 0.35f, rgb(240, 200, 60));
        for (int k = 0; k < 5; ++k)
            circle(c, {wx - s2 * 1.4f + k * s2 * 0.7f, wy + s2 * 0.1f}, s2 * 0.15f, rgb(250, 210, 70));
    }
    // A shoal of many small fish, or a few big ones; each keeps clear of the others (its tail reaches about
    // 1.4 body lengths).
    const bool big = r.chance(0.35f);
    const auto fishes =
        spacedSpots(r, big ? r.i(2, 4) : r.i(5, 14), w, h, 0.1f, 0.9f, 0.1f,
                    std::max(0.2f, floor / h - 0.15f), big ? 0.06f : 0.02f, big ? 0.1f : 0.045f, 1.6f);
    const int shoal = static_cast<int>(fishes.size());
    for (const auto& f : fishes)
        fish(c, f.at, f.size, p.extra[static_cast<size_t>(r.i(0, 5))], p.accent, r.chance(0.5f));
    const bool starfish = r.chance(0.6f);
    if (starfish)
        poly(c,
             starPoints({w * r.f(0.1f, 0.9f), std::min(h * 0.96f, floor + h * 0.08f)}, w * 0.05f, w * 0.02f,
                        5),
             rgb(240, 120, 70));
    // A turtle or a jellyfish in the open water above, where no fish swims.
    const int visitor = r.i(0, 2);
    std::string visitorText;
    for (int attempt = 0; attempt < 24 && visitor > 0 && visitorText.empty(); ++attempt) {
        const V2 at{w * r.f(0.15f, 0.85f), h * r.f(0.1f, 0.45f)};
        const float s2 = w * 0.07f;
        if (!std::all_of(fishes.begin(), fishes.end(),
                         [&](const Spot& f) { return len(f.at - at) > (f.size * 1.5f + s2 * 1.4f); }))
            continue;
        if (visitor == 1) {
            const Col shell = hsv(0.28f, 0.5f, 0.45f);
            for (int k = 0; k < 4; ++k) {
                const float a = kPi / 4 + k * kPi / 2;
                ellipse(c, {at.x + std::cos(a) * s2 * 0.9f, at.y + std::sin(a) * s2 * 0.6f}, s2 * 0.4f,
                        s2 * 0.18f, lighter(shell, 0.2f));
            }
            circle(c, {at.x + s2 * 1.05f, at.y}, s2 * 0.28f, lighter(shell, 0.25f));
            ellipse(c, at, s2, s2 * 0.7f, shell);
            ellipse(c, at, s2 * 0.7f, s2 * 0.45f, darker(shell, 0.2f));
            visitorText = ", a sea turtle gliding above.";
        } else {
            const Col bell = withAlpha(lighter(p.accent, 0.5f), 0.75f);
            for (int k = 0; k < 5; ++k)
                line(c, {at.x - s2 * 0.6f + k * s2 * 0.3f, at.y},
                     {at.x - s2 * 0.5f + k * s2 * 0.28f, at.y + s2 * 1.5f}, 3, withAlpha(bell, 0.5f));
            c.fillSolid(
                at.x - s2, at.y - s2, at.x + s2, at.y + 2,
                [&](V2 q) { return std::max(sd::ellipse(q, at, s2, s2 * 0.8f), q.y - at.y); }, bell);
            visitorText = ", a pale jellyfish drifting above.";
        }
    }
    static const char* const kWreck[] = {"", ", a sunken ship on the sand", ", a rock arch on the sand",
                                         ", a treasure chest spilling gold on the sand"};
    std::string text = capitalised(countWord(shoal)) + (big ? " big fish" : " little fish") + " with " +
                       colourName(p.accent) + " fins swimming in " + kWater[water];
    text += corals ? " over " + countWord(corals) + " " + coralColour + (corals == 1 ? " coral" : " corals")
                   : " over swaying seaweed";
    text += kWreck[wreck];
    if (wreck) text += wx < w / 2 ? " on the left" : " on the right";
    text += starfish ? ", an orange starfish on the floor" : "";
    text += visitorText.empty() ? "." : visitorText;
    describe(text);
    for (int i = 0; i < 25; ++i)
        ringShape(c, {w * r.f(0, 1), h * r.f(0, 0.8f)}, r.f(2, 7), 1.5f, withAlpha(rgb(230, 250, 255), 0.6f));
}

void planet(Canvas& c, V2 o, float rad, Col a, Col b, bool rings, uint32_t seed) {
    const float tilt = 0.35f;
    auto ringPart = [&](bool front) {
        c.fill(
            o.x - rad * 2.2f, o.y - rad, o.x + rad * 2.2f, o.y + rad,
            [&](V2 q) {
                const V2 l = rotate(q, o, -tilt);
                const float d = sd::ellipse(l, o, rad * 2, rad * 0.55f),
                            d2 = -sd::ellipse(l, o, rad * 1.45f, rad * 0.38f);
                const float side = front ? (o.y - l.y) : (l.y - o.y);
                return std::max({d, d2, side});
            },
            [&](V2) { return withAlpha(lighter(b, 0.3f), 0.85f); });
    };
    if (rings) ringPart(false);
    c.fill(
        o.x - rad, o.y - rad, o.x + rad, o.y + rad, [&](V2 q) { return sd::circle(q, o, rad); },
        [&](V2 q) {
            const float band = 0.5f + 0.5f * std::sin((q.y - o.y) / rad * 9 +
                                                      fbm(q.x / rad * 2, q.y / rad * 2, seed, 3) * 4);
            const float shade =
                std::clamp(1.1f - len(q - V2{o.x - rad * 0.4f, o.y - rad * 0.4f}) / (rad * 1.8f), 0.35f, 1.f);
            return scaled(mix(a, b, band), shade);
        });
    if (rings) ringPart(true);
}

void space(Canvas& c, Rng& r, const Palette& p) {
    const float w = W(c), h = H(c);
    const uint32_t seed = static_cast<uint32_t>(r.next());
    const Col n1 = hsv(p.hue, 0.8f, 0.6f), n2 = hsv(p.hue + 0.3f, 0.7f, 0.5f);
    c.paintAll([&](V2 q) {
        const float a = fbm(q.x / w * 3, q.y / h * 3, seed, 5),
                    b = fbm(q.x / w * 4 + 7, q.y / h * 4, seed + 9, 4);
        Col base = mix(rgb(8, 8, 24), rgb(20, 12, 40), q.y / h);
        base = mix(base, n1, std::clamp((a - 0.45f) * 2.2f, 0.f, 0.8f));
        return mix(base, n2, std::clamp((b - 0.55f) * 2.5f, 0.f, 0.6f));
    });
    for (int i = 0; i < 220; ++i)
        circle(c, {w * r.f(0, 1), h * r.f(0, 1)}, r.f(0.5f, 1.5f),
               withAlpha(rgb(255, 255, 255), r.f(0.4f, 1)));
    for (int i = 0; i < 6; ++i) {
        const V2 s{w * r.f(0, 1), h * r.f(0, 1)};
        glow(c, s, w * 0.03f, withAlpha(rgb(220, 230, 255), 0.8f));
        line(c, {s.x - w * 0.025f, s.y}, {s.x + w * 0.025f, s.y}, 1.2f, rgb(255, 255, 255));
        line(c, {s.x, s.y - w * 0.025f}, {s.x, s.y + w * 0.025f}, 1.2f, rgb(255, 255, 255));
    }
    const int planets = r.i(1, 3);
    std::string bigPlanet;
    bool bigRings = false;
    V2 bigAt{0, 0};
    std::vector<Spot> placed;
    std::string moonColour;
    for (int i = 0; i < planets; ++i) {
        const float rad = w * (i == 0 ? r.f(0.16f, 0.26f) : r.f(0.05f, 0.1f));
        // Moons keep clear of the planets already there, rings included.
        V2 at{w * r.f(0.15f, 0.85f), h * r.f(0.15f, 0.85f)};
        for (int attempt = 0; attempt < 30; ++attempt) {
            if (std::all_of(placed.begin(), placed.end(),
                            [&](const Spot& o) { return len(o.at - at) > (o.size + rad) * 2.1f; }))
                break;
            at = {w * r.f(0.1f, 0.9f), h * r.f(0.1f, 0.9f)};
        }
        placed.push_back({at, rad});
        const Col a = p.extra[static_cast<size_t>(r.i(0, 5))], b = p.extra[static_cast<size_t>(r.i(0, 5))];
        const bool rings = r.chance(0.5f);
        if (i == 1) moonColour = colourName(a);
        if (i == 0) {
            bigPlanet = colourName(a);
            bigRings = rings;
            bigAt = at;
        }
        planet(c, at, rad, a, b, rings, seed + static_cast<uint32_t>(i));
    }
    const bool comet = r.chance(0.5f);
    // In front: the grey, cratered ground of a moon, or a rocket flying past on the side away from the big
    // planet, or nothing.
    const int near = r.i(0, 2);
    std::string nearText;
    if (near == 1) {
        const float g = h * r.f(0.74f, 0.9f);
        const Col dust = hsv(r.f(0, 1), 0.08f, r.f(0.45f, 0.65f));
        ridge(c, g, h * r.f(0.02f, 0.05f), r.f(1, 3), r.next() % 1000, lighter(dust, 0.1f),
              darker(dust, 0.4f));
        const int craters = r.i(2, 6);
        for (int k = 0; k < craters; ++k) {
            const V2 o{w * r.f(0.05f, 0.95f), g + (h - g) * r.f(0.35f, 0.8f)};
            const float cr = w * r.f(0.025f, 0.07f);
            ellipse(c, o, cr, cr * 0.35f, darker(dust, 0.35f));
            ellipse(c, {o.x, o.y + cr * 0.06f}, cr * 0.8f, cr * 0.25f, darker(dust, 0.2f));
        }
        nearText = ", " + countWord(craters) + " craters on the grey moon ground in front";
    } else if (near == 2) {
        const bool bigLeft = bigAt.x < w / 2;
        const V2 o{w * (bigLeft ? r.f(0.72f, 0.85f) : r.f(0.15f, 0.28f)),
                   h * (bigAt.y < h / 2 ? r.f(0.7f, 0.82f) : r.f(0.18f, 0.3f))};
        const float s2 = w * r.f(0.05f, 0.08f), turn = r.f(-0.6f, 0.6f);
        auto at = [&](float x, float y) { return rotate({o.x + x * s2, o.y + y * s2}, o, turn); };
        poly(c, {at(-0.3f, 1.2f), at(0, 1.9f), at(0.3f, 1.2f)}, withAlpha(rgb(255, 180, 60), 0.9f));
        poly(c, {at(-0.35f, 0.5f), at(-0.7f, 1.2f), at(-0.3f, 1.1f)}, rgb(210, 50, 50));
        poly(c, {at(0.35f, 0.5f), at(0.7f, 1.2f), at(0.3f, 1.1f)}, rgb(210, 50, 50));
        poly(c, {at(-0.35f, 1.15f), at(-0.35f, -0.4f), at(0, -1.2f), at(0.35f, -0.4f), at(0.35f, 1.15f)},
             rgb(235, 235, 240));
        circle(c, at(0, -0.1f), s2 * 0.17f, rgb(90, 170, 220));
        nearText = ", a rocket flying past";
    }
    describe(std::string(bigRings ? "A ringed " : "A banded ") + bigPlanet + " planet" +
             (planets > 1 ? " and " + countWord(planets - 1) +
                                (planets == 2 ? " small " + moonColour + " moon"
                                              : " small moons, one " + moonColour + ",")
                          : "") +
             " among the stars of " + withArticle(colourName(n1)) + " and " + colourName(n2) + " nebula" +
             (bigAt.x < w * 0.4f   ? " on the left"
              : bigAt.x > w * 0.6f ? " on the right"
                                   : "") +
             (bigAt.y < h * 0.4f   ? " high up"
              : bigAt.y > h * 0.6f ? " low down"
                                   : "") +
             nearText + (comet ? ", a comet streaking past." : "."));
    if (comet) {
        const V2 a{w * r.f(0.1f, 0.5f), h * r.f(0.1f, 0.4f)}, b{a.x + w * 0.3f, a.y + h * 0.12f};
        c.fill(
            std::min(a.x, b.x) - 10, std::min(a.y, b.y) - 10, std::max(a.x, b.x) + 10,
            std::max(a.y, b.y) + 10,
            [&](V2 q) {
                const V2 ba = b - a, pa = q - a;
                const float t = std::clamp(dot(pa, ba) / dot(ba, ba), 0.f, 1.f);
                return len(pa - ba * t) - (1 + t * 6);
            },
            [&](V2 q) {
                return withAlpha(rgb(200, 240, 255),
                                 0.2f + 0.8f * std::clamp((q.x - a.x) / (b.x - a.x), 0.f, 1.f));
            });
        circle(c, b, 5, rgb(255, 255, 255));
    }
}

void balloon(Canvas& c, V2 o, float s, const std::vector<Col>& stripes) {
    const V2 tip{o.x, o.y + s * 1.45f};
    auto shape = [&](V2 q) {
        const float a = sd::circle(q, o, s);
        const float b = sd::polygon(q, {{o.x - s * 0.92f, o.y + s * 0.4f},
                                        {o.x + s * 0.92f, o.y + s * 0.4f},
                                        {tip.x + s * 0.25f, tip.y},
                                        {tip.x - s * 0.25f, tip.y}});
        return std::min(a, b);
    };
    c.fill(o.x - s, o.y - s, o.x + s, tip.y, shape, [&](V2 q) {
        const float u = (q.x - o.x) / s;
        const int band = static_cast<int>(std::floor((std::asin(std::clamp(u, -1.f, 1.f)) / kPi + 0.5f) * 7));
        const float shade = 1 - 0.25f * std::fabs(u);
        return scaled(stripes[static_cast<size_t>(std::clamp(band, 0, 6)) % stripes.size()], shade);
    });
    line(c, {tip.x - s * 0.22f, tip.y}, {tip.x - s * 0.18f, tip.y + s * 0.35f}, 1.5f, rgb(80, 60, 40));
    line(c, {tip.x + s * 0.22f, tip.y}, {tip.x + s * 0.18f, tip.y + s * 0.35f}, 1.5f, rgb(80, 60, 40));
    box(c, tip.x - s * 0.2f, tip.y + s * 0.33f, s * 0.4f, s * 0.28f, rgb(150, 100, 55), s * 0.05f);
}

void balloons(Canvas& c, Rng& r, const Palette& p) {
    const float w = W(c), h = H(c);
    const float land = r.f(0.55f, 0.92f);
    const Light L = outdoorLight(r, p, false);
    paintSky(c, r, L, land, rgb(255, 255, 255));
    // Below: rolling hills, a patchwork of fields, or a lake between hills.
    const int ground = r.i(0, 2);
    ridge(c, h * land, h * r.f(0.02f, 0.06f), r.f(1.5f, 3), r.next() % 1000,
          hsv(r.f(0.2f, 0.35f), 0.5f, 0.7f), hsv(0.3f, 0.6f, 0.4f));
    if (ground == 1) {
        const float y0 = h * land + h * 0.04f;
        for (float y = y0; y < h; y += (h - y0) / 3)
            for (float x = -r.f(0, w * 0.1f); x < w;) {
                const float fw = w * r.f(0.1f, 0.3f);
                box(c, x, y, fw, (h - y0) / 3 + 1, hsv(r.f(0.12f, 0.36f), r.f(0.4f, 0.7f), r.f(0.5f, 0.85f)));
                x += fw;
            }
    } else if (ground == 2) {
        ellipse(c, {w * r.f(0.3f, 0.7f), (h * land + h) / 2 + h * 0.02f}, w * r.f(0.25f, 0.4f),
                (h - h * land) * 0.3f, mix(L.top, hsv(0.55f, 0.5f, 0.7f), 0.4f));
    } else {
        ridge(c, (h * land + h) / 2, h * 0.03f, 3, r.next() % 1000, hsv(r.f(0.2f, 0.35f), 0.6f, 0.55f),
              hsv(0.3f, 0.7f, 0.3f));
    }
    std::vector<std::pair<float, V2>> list;
    std::set<std::string> stripeColours;
    // A balloon with its basket reaches about 1.8 radii below its centre; they keep clear of each other.
    const bool one = r.chance(0.2f);
    for (const auto& spot : spacedSpots(r, one ? 1 : r.i(2, 9), w, h, 0.1f, 0.9f, 0.12f, land - 0.22f,
                                        one ? 0.14f : 0.04f, one ? 0.2f : 0.13f, 1.25f))
        list.push_back({spot.size, spot.at});
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [s, o] : list) {
        std::vector<Col> stripes;
        const Col a = p.extra[static_cast<size_t>(r.i(0, 5))],
                  b = r.chance(0.5f) ? p.light : p.extra[static_cast<size_t>(r.i(0, 5))];
        for (int k = 0; k < 7; ++k) stripes.push_back(k % 2 ? a : b);
        stripeColours.insert(colourName(a));
        stripeColours.insert(colourName(b));
        balloon(c, o, s, stripes);
    }
    static const char* const kGround[] = {" over green hills", " over a patchwork of fields",
                                          " over a lake between hills"};
    const std::string colours = listed(stripeColours);
    const int n = static_cast<int>(list.size());
    const float biggest = list.empty() ? w / 2 : list.back().second.x;
    const std::string where = std::string(biggest < w * 0.4f   ? " on the left"
                                          : biggest > w * 0.6f ? " on the right"
                                                               : " in the middle") +
                              (list.empty()                       ? ""
                               : list.back().second.y < h * 0.3f  ? " high up"
                               : list.back().second.y > h * 0.45f ? " low down"
                                                                  : "");
    const bool huge = !list.empty() && list.back().first > w * 0.17f;
    describe((n == 1 ? std::string(huge ? "A single huge hot-air balloon" : "A single big hot-air balloon")
                     : capitalised(countWord(n)) + " hot-air balloons") +
             " striped in " + colours + (n > 1 ? ", the biggest" + where + "," : where) + " drifting" +
             kGround[ground] + " " + L.phrase +
             (land > 0.8f    ? ", high above the land."
              : land < 0.65f ? ", the land close below."
                             : "."));
    grade(c, L);
}

void quilt(Canvas& c, Rng& r, const Palette& p) {
    const float w = W(c), h = H(c);
    const int n = r.i(4, 7);
    const float s = w / n;
    std::vector<Col> cols = {p.main, p.second, p.accent, p.light, p.dark, p.extra[0], p.extra[3]};
    for (int j = 0; j * s < h; ++j)
        for (int i = 0; i < n; ++i) {
            const float x = i * s, y = j * s;
            const Col a = r.pick(cols), b = r.pick(cols);
            box(c, x, y, s, s, a);
            switch (r.i(0, 5)) {
                case 0:
                    poly(c, {{x, y}, {x + s, y}, {x, y + s}}, b);
                    break;
                case 1:
                    circle(c, {x + s / 2, y + s / 2}, s * 0.32f, b);
                    circle(c, {x + s / 2, y + s / 2}, s * 0.14f, a);
                    break;
                case 2:
                    for (int k = 0; k < 4; ++k) box(c, x, y + k * s / 4, s, s / 8, b);
                    break;
                case 3:
                    poly(c,
                         {{x + s / 2, y + s * 0.08f},
                          {x + s * 0.92f, y + s / 2},
                          {x + s / 2, y + s * 0.92f},
                          {x + s * 0.08f, y + s / 2}},
                         b);
                    break;
                case 4:
                    poly(c, {{x, y + s}, {x + s / 2, y + s / 2}, {x + s, y + s}}, b);
                    poly(c, {{x, y + s / 2}, {x + s / 2, y}, {x + s, y + s / 2}}, b);
                    break;
                default:
                    c.fillSolid(
                        x, y, x + s, y + s,
                        [&](V2 q) {
                            return std::max(sd::circle(q, {x, y}, s * 0.7f),
                                            sd::box(q, {x + s / 2, y + s / 2}, s / 2, s / 2));
                        },
                        b);
                    break;
            }
            for (float t = 4; t < s; t += 9) {
                line(c, {x + t, y + 3}, {x + t + 4, y + 3}, 1.2f, withAlpha(p.light, 0.7f));
                line(c, {x + 3, y + t}, {x + 3, y + t + 4}, 1.2f, withAlpha(p.light, 0.7f));
            }
        }
}

void abstractArt(Canvas& c, Rng& r, const Palette& p) {
    const float w = W(c), h = H(c);
    const uint32_t seed = static_cast<uint32_t>(r.next());
    c.paintAll([&](V2 q) {
        return scaled(mix(p.light, lighter(p.second, 0.6f), q.y / h),
                      0.92f + 0.08f * fbm(q.x / 30, q.y / 30, seed, 3));
    });
    for (int i = r.i(5, 9); i > 0; --i) {
        const V2 o{w * r.f(0, 1), h * r.f(0, 1)};
        const float rad = w * r.f(0.05f, 0.2f);
        for (int k = 3; k >= 1; --k)
            circle(c, o, rad * k / 3, withAlpha(p.extra[static_cast<size_t>(r.i(0, 5))], 0.85f));
    }
    for (int i = r.i(4, 8); i > 0; --i)
        line(c, {w * r.f(0, 1), h * r.f(0, 1)}, {w * r.f(0, 1), h * r.f(0, 1)}, r.f(2, 7), p.dark);
    const V2 g{w * r.f(0.1f, 0.7f), h * r.f(0.1f, 0.7f)};
    const float cs = w * 0.04f;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            if ((i + j) % 2 == 0) box(c, g.x + i * cs, g.y + j * cs, cs, cs, p.dark);
    for (int i = r.i(2, 4); i > 0; --i) {
        const V2 o{w * r.f(0, 1), h * r.f(0, 1)};
        const float s = w * r.f(0.06f, 0.14f), a = r.f(0, kPi);
        poly(c,
             {rotate({o.x, o.y - s}, o, a), rotate({o.x + s, o.y + s * 0.7f}, o, a),
              rotate({o.x - s, o.y + s * 0.7f}, o, a)},
             withAlpha(p.accent, 0.9f));
    }
    for (int i = r.i(2, 4); i > 0; --i)
        ringShape(c, {w * r.f(0, 1), h * r.f(0, 1)}, w * r.f(0.08f, 0.2f), r.f(2, 6),
                  withAlpha(p.dark, 0.8f));
}

}  // namespace

void drawScene(Canvas& c, Scene s, Rng& r, const Palette& p) {
    switch (s) {
        case Scene::Landscape:
            return landscape(c, r, p);
        case Scene::Seascape:
            return seascape(c, r, p);
        case Scene::City:
            return city(c, r, p);
        case Scene::Flowers:
            return flowers(c, r, p);
        case Scene::Geometric:
            return geometric(c, r, p);
        case Scene::Underwater:
            return underwater(c, r, p);
        case Scene::Space:
            return space(c, r, p);
        case Scene::Balloons:
            return balloons(c, r, p);
        case Scene::Mountains:
            return mountains(c, r, p);
        case Scene::Village:
            return village(c, r, p);
        case Scene::Desert:
            return desert(c, r, p);
        case Scene::Quilt:
            return quilt(c, r, p);
        case Scene::Abstract:
        case Scene::Count:
            return abstractArt(c, r, p);
    }
}

Scene sceneOfPicture(const ArtEntry& e, Rng& r) {
    // Jigsaw pictures are scenes: quilts, tilings and abstract patterns repeat one motif all over, so their
    // pieces cannot be told apart, and they are left out.
    static const Scene kScenes[] = {Scene::Landscape,  Scene::Seascape, Scene::City,     Scene::Flowers,
                                    Scene::Underwater, Scene::Space,    Scene::Balloons, Scene::Mountains,
                                    Scene::Village,    Scene::Desert};
    constexpr int kCount = static_cast<int>(sizeof(kScenes) / sizeof(kScenes[0]));
    static const Scene pathThemes[15] = {
        Scene::Landscape, Scene::Flowers,    Scene::Seascape,  Scene::City,    Scene::Space,
        Scene::Balloons,  Scene::Underwater, Scene::Mountains, Scene::Village, Scene::Desert,
        Scene::Landscape, Scene::Seascape,   Scene::Village,   Scene::Space,   Scene::Mountains};
    if (e.path >= 0 && e.path < 15) return pathThemes[e.path];
    // The main sequence walks the families in a shuffled order, so that neighbours never share one.
    const int shift = static_cast<int>(r.next() % 3);
    return kScenes[(e.number * 3 + e.number / kCount + shift) % kCount];
}

void paintGrain(Canvas& c, uint32_t seed, bool mirrored) {
    const float gw = static_cast<float>(c.width()), gh = static_cast<float>(c.height());
    Canvas out(c.width(), c.height());
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            // Broad patches a picture's tenth across, and a mottled brush texture within them that is never
            // the same twice, so that even two pieces of one plain sky differ.
            const float n = fbm(x / gw * 11, y / gh * 11, seed, 3) - 0.5f;
            const float fine = fbm(x / 28.f, y / 28.f, seed + 1, 2) - 0.5f;
            const float k = 1 + 0.2f * n + 0.3f * fine, lift = 0.12f * fine;
            const Col px = scaled(c.at(mirrored ? c.width() - 1 - x : x, y), k);
            out.blend(x, y,
                      {std::clamp(px.r + lift, 0.f, 1.f), std::clamp(px.g + lift, 0.f, 1.f),
                       std::clamp(px.b + lift, 0.f, 1.f), px.a},
                      1);
        }
    c = std::move(out);
}

bool drawMosaicPicture(Canvas& c, const ArtEntry& e, uint64_t seed, std::string* description) {
    if (e.look != "mosaic" && e.look != "mosaicPath" && e.look != "mosaicTournament") return false;
    std::string text;
    tDescription = &text;
    Rng r(seed);
    const Scene s = sceneOfPicture(e, r);
    Palette p = randomPalette(r);
    if (e.look == "mosaicTournament") {
        p.main = scaled(p.main, 1.1f);
        p.accent = hsv(p.hue + 0.5f, 0.95f, 1);
    }
    drawScene(c, s, r, p);
    tDescription = nullptr;
    // A painted grain over the whole picture: even a stretch of plain sky or water then differs from piece
    // to piece, so every piece of a 10 x 10 cut has something of its own.
    // Half the pictures are painted mirrored, so a family's habits (the sun on one side, the sheep on the
    // other) do not line every picture up alike.
    const uint32_t grain = static_cast<uint32_t>(r.next());
    const bool mirrored = r.chance(0.5f);
    paintGrain(c, grain, mirrored);
    if (description) *description = mirrored ? mirroredWords(text) : text;
    return true;
}

void drawPlaceholder(Canvas& c, bool landmark) {
    const float w = W(c), h = H(c);
    const Col a = landmark ? rgb(70, 80, 100) : rgb(200, 200, 205),
              b = landmark ? rgb(90, 100, 125) : rgb(225, 225, 230);
    const float s = w / 8;
    c.paintAll([&](V2 q) { return (static_cast<int>(q.x / s) + static_cast<int>(q.y / s)) % 2 ? a : b; });
    const V2 o{w / 2, h / 2};
    ringShape(c, o, w * 0.16f, w * 0.05f, withAlpha(rgb(255, 255, 255), 0.35f));
    c.fill(
        o.x - w * 0.2f, o.y - w * 0.2f, o.x + w * 0.2f, o.y + w * 0.2f,
        [&](V2 q) {
            return std::max(sd::ring(q, o, w * 0.16f, w * 0.025f),
                            sd::box(q, {o.x + w * 0.1f, o.y - w * 0.1f}, w * 0.1f, w * 0.1f));
        },
        [](V2) { return rgb(255, 255, 255, 0.9f); });
}

// ---- landmarks ----

namespace {

// How a landmark is coloured: as itself, as a dark shape in fog, or under the veil before its unveiling.
struct Look {
    enum Mode { Normal, Shadow, Veil } mode = Normal;
    Col veil;
    Col operator()(Col c, V2 q) const {
        if (mode == Shadow) return withAlpha(rgb(35, 40, 60), c.a * 0.85f);
        if (mode == Veil) return withAlpha(scaled(veil, 0.8f + 0.25f * std::sin(q.x * 0.18f)), c.a);
        return c;
    }
};

// Draws in the landmark's frame: x from -1 to 1 across, y from 0 at the ground to 1 at the top.
struct Frame {
    Canvas& c;
    V2 base;
    float s;
    const Look& look;
    V2 at(float x, float y) const { return {base.x + x * s, base.y - y * s}; }
    void poly(std::vector<V2> pts, Col col) const {
        for (auto& q : pts) q = at(q.x, q.y);
        float x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
        for (const auto& q : pts) {
            x0 = std::min(x0, q.x);
            y0 = std::min(y0, q.y);
            x1 = std::max(x1, q.x);
            y1 = std::max(y1, q.y);
        }
        c.fill(
            x0, y0, x1, y1, [&](V2 q) { return sd::polygon(q, pts); }, [&](V2 q) { return look(col, q); });
    }
    void rect(float x0, float y0, float x1, float y1, Col col, float radius = 0) const {
        const V2 a = at(x0, y1), b = at(x1, y0);
        const V2 o{(a.x + b.x) / 2, (a.y + b.y) / 2};
        c.fill(
            a.x, a.y, b.x, b.y,
            [&](V2 q) { return sd::box(q, o, (b.x - a.x) / 2, (b.y - a.y) / 2, radius * s); },
            [&](V2 q) { return look(col, q); });
    }
    void disc(float x, float y, float r, Col col) const {
        const V2 o = at(x, y);
        c.fill(
            o.x - r * s, o.y - r * s, o.x + r * s, o.y + r * s, [&](V2 q) { return sd::circle(q, o, r * s); },
            [&](V2 q) { return look(col, q); });
    }
    void seg(float x0, float y0, float x1, float y1, float width, Col col) const {
        const V2 a = at(x0, y0), b = at(x1, y1);
        const float hw = width * s / 2;
        c.fill(
            std::min(a.x, b.x) - hw, std::min(a.y, b.y) - hw, std::max(a.x, b.x) + hw,
            std::max(a.y, b.y) + hw, [&](V2 q) { return sd::segment(q, a, b, hw); },
            [&](V2 q) { return look(col, q); });
    }
    void ringAt(float x, float y, float r, float width, Col col) const {
        const V2 o = at(x, y);
        const float e = (r + width) * s;
        c.fill(
            o.x - e, o.y - e, o.x + e, o.y + e, [&](V2 q) { return sd::ring(q, o, r * s, width * s / 2); },
            [&](V2 q) { return look(col, q); });
    }
    // An arch-topped opening, drawn in `col` over what is there.
    void archway(float cx, float y0, float hw, float h, Col col) const {
        rect(cx - hw, y0, cx + hw, y0 + h - hw, col);
        disc(cx, y0 + h - hw, hw, col);
    }
};

void structure(const std::string& kind, const Frame& f, const Palette& p, int level) {
    const Col stone = rgb(215, 200, 170), stoneDark = rgb(160, 145, 120), metal = rgb(120, 95, 80);
    const Col window = level >= 3 ? rgb(255, 225, 120) : rgb(70, 90, 120);
    if (kind == "tower") {
        f.poly({{-0.55f, 0}, {-0.35f, 0}, {-0.06f, 0.75f}, {-0.12f, 0.75f}}, metal);
        f.poly({{0.55f, 0}, {0.35f, 0}, {0.06f, 0.75f}, {0.12f, 0.75f}}, metal);
        f.poly({{-0.45f, 0.2f}, {0.45f, 0.2f}, {0.38f, 0.26f}, {-0.38f, 0.26f}}, darker(metal, 0.2f));
        f.poly({{-0.25f, 0.48f}, {0.25f, 0.48f}, {0.2f, 0.53f}, {-0.2f, 0.53f}}, darker(metal, 0.2f));
        f.poly({{-0.1f, 0.75f}, {0.1f, 0.75f}, {0.02f, 0.98f}, {-0.02f, 0.98f}}, metal);
        for (int k = 0; k < 6; ++k) {
            const float y0 = k * 0.12f, y1 = y0 + 0.12f, x0 = 0.45f - y0 * 0.5f, x1 = 0.45f - y1 * 0.5f;
            f.seg(-x0, y0, x1 - 0.05f, y1, 0.012f, darker(metal, 0.3f));
            f.seg(x0, y0, -x1 + 0.05f, y1, 0.012f, darker(metal, 0.3f));
        }
        f.archway(0, 0, 0.15f, 0.2f, mix(p.skyLow, rgb(110, 160, 90), 0.4f));
    } else if (kind == "pyramid") {
        f.poly({{0.2f, 0}, {1.0f, 0}, {0.6f, 0.45f}}, stoneDark);
        f.poly({{-0.8f, 0}, {0.5f, 0}, {-0.15f, 0.8f}}, rgb(225, 190, 130));
        f.poly({{-0.15f, 0.8f}, {0.5f, 0}, {0.1f, 0}}, rgb(195, 160, 105));
        for (int k = 1; k < 8; ++k) {
            const float y = k * 0.1f, hw = 0.65f * (1 - y / 0.8f);
            f.seg(-0.15f - hw, y, -0.15f + hw, y, 0.008f, rgb(170, 135, 90));
        }
        f.archway(-0.15f, 0, 0.05f, 0.12f, rgb(90, 70, 50));
    } else if (kind == "bridge") {
        f.rect(-1.1f, 0.22f, 1.1f, 0.28f, rgb(200, 70, 50));
        for (float x : {-0.5f, 0.5f}) {
            f.rect(x - 0.08f, 0, x + 0.08f, 0.85f, rgb(200, 70, 50));
            f.rect(x - 0.1f, 0.6f, x + 0.1f, 0.64f, darker(rgb(200, 70, 50), 0.2f));
            f.archway(x, 0.3f, 0.04f, 0.22f, p.skyLow);
        }
        for (int k = 0; k <= 20; ++k) {
            const float x0 = -1.1f + k * 0.05f, x1 = x0 + 0.05f;
            auto cable = [](float x) {
                const float u = std::fmod(x + 1.5f, 1.f) - 0.5f;
                return 0.32f + 0.5f * u * u * 4 * 0.5f;
            };
            f.seg(x0, cable(x0), x1, cable(x1), 0.012f, rgb(170, 60, 45));
            if (k % 2 == 0) f.seg(x0, 0.28f, x0, cable(x0), 0.006f, rgb(170, 60, 45));
        }
        f.rect(-0.65f, 0, -0.35f, 0.22f, stoneDark);
        f.rect(0.35f, 0, 0.65f, 0.22f, stoneDark);
    } else if (kind == "needle") {
        // A slender needle tower: a tapering shaft, the round observation pod, then a mast to the top.
        const Col concrete = rgb(225, 225, 220), shade = rgb(185, 185, 185);
        f.poly({{-0.13f, 0}, {0.13f, 0}, {0.045f, 0.58f}, {-0.045f, 0.58f}}, concrete);
        f.poly({{0.02f, 0}, {0.13f, 0}, {0.045f, 0.58f}, {0.01f, 0.58f}}, shade);
        f.rect(-0.17f, 0.58f, 0.17f, 0.62f, shade, 0.02f);
        f.rect(-0.15f, 0.62f, 0.15f, 0.69f, concrete, 0.03f);
        for (float x = -0.12f; x < 0.12f; x += 0.045f) f.rect(x, 0.635f, x + 0.028f, 0.675f, window);
        f.rect(-0.11f, 0.69f, 0.11f, 0.72f, shade, 0.02f);
        f.poly({{-0.035f, 0.72f}, {0.035f, 0.72f}, {0.008f, 0.99f}, {-0.008f, 0.99f}}, concrete);
        f.disc(0, 0.99f, 0.012f, level >= 2 ? rgb(255, 80, 80) : rgb(200, 60, 60));
    } else if (kind == "castle") {
        const Col wall = rgb(190, 185, 175);
        f.rect(-0.75f, 0, 0.75f, 0.4f, wall);
        for (float x = -0.75f; x < 0.75f; x += 0.12f) f.rect(x, 0.4f, x + 0.07f, 0.46f, wall);
        for (float x : {-0.75f, 0.75f, -0.25f, 0.25f}) {
            const bool outer = std::fabs(x) > 0.5f;
            const float top = outer ? 0.6f : 0.72f;
            f.rect(x - 0.12f, 0, x + 0.12f, top, darker(wall, 0.1f));
            f.poly({{x - 0.15f, top}, {x + 0.15f, top}, {x, top + 0.25f}}, p.accent);
            f.rect(x - 0.03f, top - 0.18f, x + 0.03f, top - 0.08f, window);
        }
        f.archway(0, 0, 0.1f, 0.26f, rgb(70, 50, 40));
    } else if (kind == "temple") {
        f.rect(-0.9f, 0, 0.9f, 0.05f, stoneDark);
        f.rect(-0.82f, 0.05f, 0.82f, 0.1f, stone);
        for (int k = 0; k < 8; ++k) {
            const float x = -0.7f + k * 0.2f;
            f.rect(x - 0.05f, 0.1f, x + 0.05f, 0.55f, lighter(stone, 0.2f));
            f.rect(x - 0.065f, 0.53f, x + 0.065f, 0.57f, stone);
        }
        f.rect(-0.85f, 0.57f, 0.85f, 0.66f, stone);
        f.poly({{-0.88f, 0.66f}, {0.88f, 0.66f}, {0, 0.88f}}, lighter(stone, 0.1f));
        f.poly({{-0.7f, 0.68f}, {0.7f, 0.68f}, {0, 0.83f}}, stoneDark);
    } else if (kind == "palace") {
        // A white fairy-tale castle on a rocky hill: a long hall and slender round towers with pointed
        // slate-blue roofs of different heights.
        const Col wall = rgb(238, 234, 226), wallShade = rgb(205, 200, 192), slate = rgb(70, 90, 125);
        f.poly({{-0.95f, 0}, {0.95f, 0}, {0.6f, 0.18f}, {-0.7f, 0.2f}}, rgb(110, 100, 90));
        f.rect(-0.5f, 0.18f, 0.38f, 0.52f, wall);
        f.poly({{-0.54f, 0.52f}, {0.42f, 0.52f}, {0.3f, 0.62f}, {-0.42f, 0.62f}}, slate);
        for (float x = -0.4f; x < 0.3f; x += 0.12f) f.archway(x, 0.3f, 0.025f, 0.12f, window);
        const float xs[] = {-0.6f, -0.2f, 0.12f, 0.48f};
        const float tops[] = {0.62f, 0.8f, 0.9f, 0.58f};
        for (int k = 0; k < 4; ++k) {
            const float x = xs[k], top = tops[k], hw = k == 2 ? 0.07f : 0.055f;
            f.rect(x - hw, 0.18f, x + hw, top, k % 2 ? wall : wallShade);
            f.poly({{x - hw * 1.3f, top}, {x + hw * 1.3f, top}, {x, top + 0.2f}}, slate);
            f.rect(x - 0.015f, top - 0.1f, x + 0.015f, top - 0.04f, window);
        }
    } else if (kind == "basilica") {
        // A basilica of many tall, pierced spires: four on the front, a taller cluster behind, each with a
        // coloured finial.
        const Col sand = rgb(205, 180, 140), sandDark = rgb(165, 140, 105);
        f.rect(-0.62f, 0, 0.62f, 0.34f, sand);
        f.poly({{-0.62f, 0.34f}, {0.62f, 0.34f}, {0, 0.5f}}, sandDark);
        f.archway(0, 0, 0.12f, 0.26f, rgb(90, 70, 55));
        f.disc(0, 0.4f, 0.05f, window);
        const float xs[] = {-0.45f, -0.2f, 0.2f, 0.45f, -0.08f, 0.08f, 0};
        const float tops[] = {0.78f, 0.88f, 0.88f, 0.78f, 0.93f, 0.93f, 1.0f};
        for (int k = 6; k >= 0; --k) {
            const float x = xs[k], top = tops[k], base = k < 4 ? 0.3f : 0.45f, hw = k < 4 ? 0.07f : 0.06f;
            f.poly({{x - hw, base}, {x + hw, base}, {x + hw * 0.25f, top}, {x - hw * 0.25f, top}},
                   k < 4 ? sand : sandDark);
            for (float y = base + 0.06f; y < top - 0.08f; y += 0.07f)
                f.rect(x - 0.012f, y, x + 0.012f, y + 0.035f, rgb(80, 65, 50));
            f.disc(x, top + 0.015f, 0.022f, k % 2 ? p.accent : rgb(230, 190, 60));
        }
    } else if (kind == "dome") {
        const Col wall = rgb(235, 230, 220);
        for (float x : {-0.78f, 0.78f}) {
            f.rect(x - 0.05f, 0, x + 0.05f, 0.72f, wall);
            f.poly({{x - 0.06f, 0.72f}, {x + 0.06f, 0.72f}, {x, 0.86f}}, wall);
        }
        f.rect(-0.6f, 0, 0.6f, 0.3f, wall);
        f.rect(-0.35f, 0.3f, 0.35f, 0.42f, darker(wall, 0.05f));
        f.c.fill(
            f.at(-0.36f, 0.8f).x, f.at(0, 0.8f).y, f.at(0.36f, 0).x, f.at(0, 0.42f).y,
            [&](V2 q) {
                const V2 o = f.at(0, 0.42f);
                return std::max(sd::ellipse(q, o, 0.34f * f.s, 0.36f * f.s), q.y - o.y);
            },
            [&](V2 q) {
                return f.look(mix(rgb(120, 170, 190), rgb(70, 120, 150),
                                  std::clamp((q.x - f.base.x) / (0.5f * f.s) + 0.5f, 0.f, 1.f)),
                              q);
            });
        f.seg(0, 0.78f, 0, 0.92f, 0.02f, rgb(210, 180, 80));
        for (int k = -2; k <= 2; ++k) f.archway(k * 0.22f, 0, 0.06f, 0.2f, k == 0 ? rgb(90, 70, 60) : window);
    } else if (kind == "sails") {
        // White shell roofs like sails, rising in overlapping rows from a long stone platform by the water.
        f.rect(-0.98f, 0, 0.98f, 0.1f, stoneDark);
        f.rect(-0.9f, 0.1f, 0.9f, 0.14f, stone);
        const float xs[] = {-0.85f, -0.55f, -0.3f, 0.05f, 0.3f, 0.55f};
        const float hs[] = {0.42f, 0.6f, 0.46f, 0.68f, 0.5f, 0.34f};
        for (int k = 0; k < 6; ++k) {
            const float x0 = xs[k], span = 0.36f, top = 0.14f + hs[k];
            std::vector<V2> shell;
            for (int i = 0; i <= 12; ++i) {  // the curved back of the shell, from its foot to its tip
                const float t = i / 12.f;
                shell.push_back(
                    {x0 + span * (1 - t) * 0.9f + 0.04f * t, 0.14f + (top - 0.14f) * std::sqrt(t)});
            }
            shell.push_back({x0, 0.14f});
            f.poly(shell, k % 2 ? rgb(250, 248, 240) : rgb(236, 232, 220));
            f.seg(x0, 0.14f, x0 + 0.04f, top, 0.012f, rgb(200, 195, 180));
        }
        for (float x = -0.85f; x < 0.85f; x += 0.09f) f.rect(x, 0.11f, x + 0.05f, 0.135f, window);
    } else if (kind == "redeemer") {
        // A robed statue with its arms held straight out, on a pedestal on top of a green peak.
        const Col soap = rgb(228, 224, 210), soapShade = rgb(190, 185, 170);
        f.poly({{-1.0f, 0}, {1.0f, 0}, {0.25f, 0.36f}, {0.1f, 0.4f}, {-0.1f, 0.4f}, {-0.3f, 0.33f}},
               rgb(70, 120, 70));
        f.poly({{0.2f, 0}, {1.0f, 0}, {0.25f, 0.36f}}, rgb(55, 100, 60));
        f.rect(-0.07f, 0.4f, 0.07f, 0.5f, soapShade);
        f.poly({{-0.075f, 0.5f}, {0.075f, 0.5f}, {0.05f, 0.85f}, {-0.05f, 0.85f}}, soap);
        f.poly({{0.01f, 0.5f}, {0.075f, 0.5f}, {0.05f, 0.85f}, {0.01f, 0.85f}}, soapShade);
        f.rect(-0.42f, 0.8f, 0.42f, 0.855f, soap, 0.02f);
        f.disc(0, 0.9f, 0.045f, soap);
    } else if (kind == "skyscraper") {
        const Col glass = mix(p.skyTop, rgb(40, 60, 90), 0.5f);
        f.rect(-0.28f, 0, 0.28f, 0.55f, glass);
        f.rect(-0.2f, 0.55f, 0.2f, 0.75f, lighter(glass, 0.1f));
        f.rect(-0.12f, 0.75f, 0.12f, 0.88f, lighter(glass, 0.2f));
        f.seg(0, 0.88f, 0, 1.0f, 0.015f, rgb(190, 190, 200));
        for (float y = 0.03f; y < 0.86f; y += 0.045f)
            for (float x = -0.25f; x < 0.25f; x += 0.06f) {
                const float lim = y < 0.55f ? 0.25f : (y < 0.75f ? 0.17f : 0.09f);
                if (std::fabs(x + 0.02f) < lim)
                    f.rect(x, y, x + 0.035f, y + 0.025f,
                           level >= 3 ? rgb(255, 220, 120) : lighter(glass, 0.45f));
            }
    } else if (kind == "obelisk") {
        f.rect(-0.3f, 0, 0.3f, 0.08f, stoneDark);
        f.rect(-0.22f, 0.08f, 0.22f, 0.14f, stone);
        f.poly({{-0.1f, 0.14f}, {0.1f, 0.14f}, {0.065f, 0.86f}, {-0.065f, 0.86f}}, rgb(210, 175, 125));
        f.poly({{-0.065f, 0.86f}, {0.065f, 0.86f}, {0, 0.96f}}, rgb(230, 195, 80));
        for (float y = 0.2f; y < 0.8f; y += 0.06f) f.seg(-0.03f, y, 0.03f, y, 0.01f, rgb(150, 115, 75));
    } else if (kind == "arena") {
        const Col wall = rgb(205, 170, 125);
        f.rect(-0.95f, 0, 0.95f, 0.55f, wall, 0.04f);
        for (int row = 0; row < 3; ++row)
            for (int k = 0; k < 9; ++k) {
                const float x = -0.8f + k * 0.2f;
                f.archway(x, 0.04f + row * 0.17f, 0.055f, 0.13f,
                          row == 0 ? rgb(90, 60, 40) : darker(wall, 0.45f));
            }
        f.rect(-0.95f, 0.55f, 0.95f, 0.6f, darker(wall, 0.15f));
        f.poly({{0.45f, 0.6f}, {0.95f, 0.6f}, {0.95f, 0.7f}}, darker(wall, 0.1f));
    } else {  // statue
        const Col bronze = rgb(110, 170, 150);
        f.rect(-0.28f, 0, 0.28f, 0.3f, stone);
        f.rect(-0.32f, 0.28f, 0.32f, 0.33f, stoneDark);
        f.poly({{-0.13f, 0.33f}, {0.13f, 0.33f}, {0.09f, 0.72f}, {-0.09f, 0.72f}}, bronze);
        f.disc(0, 0.77f, 0.06f, bronze);
        f.poly({{-0.06f, 0.81f}, {0.06f, 0.81f}, {0, 0.9f}}, bronze);
        f.seg(0.08f, 0.68f, 0.2f, 0.9f, 0.05f, bronze);
        f.rect(0.17f, 0.9f, 0.24f, 0.94f, bronze);
        f.disc(0.205f, 0.97f, 0.03f, level >= 2 ? rgb(255, 200, 80) : rgb(230, 170, 70));
        f.seg(-0.09f, 0.62f, -0.17f, 0.5f, 0.045f, bronze);
    }
}

void fireworks(Canvas& c, Rng& r, int bursts) {
    const float w = W(c), h = H(c);
    for (int i = 0; i < bursts; ++i) {
        const V2 o{w * r.f(0.1f, 0.9f), h * r.f(0.08f, 0.35f)};
        const Col col = hsv(r.f(0, 1), 0.7f, 1);
        const float rad = w * r.f(0.05f, 0.1f);
        glow(c, o, rad * 1.2f, withAlpha(col, 0.35f));
        for (int k = 0; k < 16; ++k) {
            const float a = k * kPi / 8;
            line(c, {o.x + std::cos(a) * rad * 0.3f, o.y + std::sin(a) * rad * 0.3f},
                 {o.x + std::cos(a) * rad, o.y + std::sin(a) * rad}, 2, col);
            circle(c, {o.x + std::cos(a) * rad * 1.08f, o.y + std::sin(a) * rad * 1.08f}, 2,
                   lighter(col, 0.5f));
        }
    }
}

}  // namespace

bool drawLandmarkPicture(Canvas& c, const ArtEntry& e, uint64_t seed) {
    static const std::vector<std::string> kinds = {"tower",    "pyramid",    "bridge",   "needle", "castle",
                                                   "temple",   "palace",     "basilica", "dome",   "sails",
                                                   "redeemer", "skyscraper", "obelisk",  "arena",  "statue"};
    if (std::find(kinds.begin(), kinds.end(), e.look) == kinds.end()) return false;
    Rng r(hashText(e.look, 99));  // the same setting in every state of one landmark
    Rng stateRng(seed);
    const float w = W(c), h = H(c);
    Palette p = randomPalette(r);
    const int n = std::max(1, e.stages);
    const int level = e.state - n - 1;  // -1 building or hidden, 0 veiled, 1..3 producing
    const bool hidden = e.state == 0;
    const float ground = h * 0.8f;

    // The sky tells the level: day, golden evening, festive night.
    Col top = p.skyTop, low = p.skyLow;
    if (hidden)
        top = rgb(40, 45, 70), low = rgb(120, 125, 150);
    else if (level == 2)
        top = rgb(250, 140, 90), low = rgb(255, 220, 150);
    else if (level >= 3)
        top = rgb(15, 20, 60), low = rgb(90, 60, 120);
    skyGradient(c, top, low, 0.8f);
    if (level >= 3 && !hidden)
        for (int i = 0; i < 80; ++i)
            circle(c, {w * r.f(0, 1), h * r.f(0, 0.6f)}, r.f(0.6f, 1.5f),
                   withAlpha(rgb(255, 255, 240), r.f(0.4f, 1)));
    else if (!hidden)
        sun(c, {w * r.f(0.12f, 0.3f), h * r.f(0.12f, 0.25f)}, w * 0.06f,
            level == 2 ? rgb(255, 190, 90) : rgb(255, 240, 170));
    for (int i = 0; i < 3; ++i)
        cloud(c, {w * r.f(0, 1), h * r.f(0.08f, 0.35f)}, w * r.f(0.05f, 0.08f), r,
              withAlpha(hidden ? rgb(150, 150, 170) : p.light, 0.7f));
    ridge(c, ground - h * 0.08f, h * 0.04f, 2, 31 + e.landmark, mix(low, rgb(90, 140, 90), 0.5f),
          mix(low, rgb(60, 110, 70), 0.6f));
    boxGradient(c, 0, ground, w, h - ground, hidden ? rgb(60, 70, 70) : rgb(110, 160, 90),
                hidden ? rgb(40, 45, 50) : rgb(70, 120, 60));

    Look look;
    if (hidden) look.mode = Look::Shadow;
    if (level == 0) look.mode = Look::Veil, look.veil = hsv(p.hue + 0.75f, 0.55f, 0.6f);
    const Frame f{c, {w / 2, ground}, h * 0.62f, look};
    if (level >= 2)
        glow(c, {w / 2, ground - h * 0.3f}, w * 0.5f,
             withAlpha(rgb(255, 230, 150), level >= 3 ? 0.45f : 0.25f));
    const bool building = !hidden && level < 0;
    const float done = building ? static_cast<float>(e.state) / (n + 1) : 1.f;
    if (building) c.clipTop = f.base.y - done * f.s;
    structure(e.look, f, p, level);
    c.clipTop = 0;

    if (building) {
        // Scaffolding over the part still going up, a crane beside it, and stone at its foot.
        const float top = f.base.y - f.s * std::min(1.f, done + 0.12f);
        const Col wood = rgb(170, 120, 60);
        for (float x = f.base.x - f.s * 0.7f; x <= f.base.x + f.s * 0.7f; x += f.s * 0.14f)
            line(c, {x, f.base.y}, {x, top}, 2.5f, wood);
        for (float y = f.base.y; y >= top; y -= f.s * 0.1f)
            line(c, {f.base.x - f.s * 0.7f, y}, {f.base.x + f.s * 0.7f, y}, 2, wood);
        const float cx = f.base.x + f.s * 0.85f, cy = f.base.y - f.s * 1.05f;
        line(c, {cx, f.base.y}, {cx, cy}, 5, rgb(240, 190, 40));
        line(c, {cx - f.s * 0.6f, cy}, {cx + f.s * 0.2f, cy}, 5, rgb(240, 190, 40));
        line(c, {cx - f.s * 0.45f, cy}, {cx - f.s * 0.45f, top}, 1.5f, rgb(60, 60, 60));
        box(c, cx - f.s * 0.5f, top, f.s * 0.1f, f.s * 0.06f, rgb(150, 140, 130));
        for (int i = 0; i < 5; ++i)
            box(c, f.base.x - f.s * (0.95f - i * 0.07f), f.base.y - f.s * 0.05f * (i % 2 + 1), f.s * 0.08f,
                f.s * 0.05f, rgb(190, 180, 160));
        // One marker per finished stage along the bottom, so neighbouring states differ at a glance.
        for (int s = 0; s < n; ++s) {
            const V2 o{w * (0.5f + (s - (n - 1) / 2.f) * 0.07f), h * 0.93f};
            circle(c, o, w * 0.022f, s < e.state - 1 ? rgb(250, 200, 60) : rgb(255, 255, 255, 0.35f));
        }
    }
    if (level == 0) {
        line(c, {f.base.x - f.s * 0.9f, f.base.y - f.s * 0.45f},
             {f.base.x + f.s * 0.9f, f.base.y - f.s * 0.45f}, 8, rgb(220, 40, 60));
        circle(c, {f.base.x - 10, f.base.y - f.s * 0.45f}, 12, rgb(240, 60, 80));
        circle(c, {f.base.x + 10, f.base.y - f.s * 0.45f}, 12, rgb(240, 60, 80));
    }
    if (level >= 2) {
        for (int i = 0; i < 7; ++i) {
            const float x = w * (0.06f + 0.145f * i);
            if (std::fabs(x - w / 2) < f.s * 0.55f) continue;
            roundTree(c, {x, ground + h * 0.05f}, h * 0.12f, rgb(60, 140, 70));
        }
        for (float x : {w * 0.12f, w * 0.88f}) {
            line(c, {x, ground}, {x, ground - h * 0.28f}, 3, rgb(200, 200, 200));
            poly(c, {{x, ground - h * 0.28f}, {x + w * 0.08f, ground - h * 0.25f}, {x, ground - h * 0.22f}},
                 p.accent);
        }
    }
    if (level >= 3) fireworks(c, stateRng, 4);
    if (hidden) {
        c.paintAll([&](V2 q) {
            return withAlpha(
                rgb(190, 195, 215),
                0.25f + 0.25f * fbm(q.x / 60, q.y / 60, 7u + static_cast<uint32_t>(e.landmark), 4));
        });
        text(c, "?", w / 2, h * 0.45f, h * 0.4f, rgb(255, 255, 255, 0.9f), 4);
    }
    paintGrain(c, static_cast<uint32_t>(stateRng.next()), false);
    if (level >= 1)
        for (int s = 0; s < level; ++s)
            poly(c,
                 starPoints({w * (0.5f + (s - (level - 1) / 2.f) * 0.1f), h * 0.92f}, w * 0.035f, w * 0.015f,
                            5),
                 rgb(255, 215, 60));
    return true;
}

}  // namespace art
