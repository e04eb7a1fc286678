// Painted compositions: landscapes, seas, cities, flowers, patterns, sea life, space, balloons, quilts.
#include "Scenes.h"

#include <functional>
#include <set>
#include <string>

namespace art {

namespace {

// What the picture being drawn on this thread shows, in words: the scene families write it as they draw.
thread_local std::string* tDescription = nullptr;

// Replaces the whole sentence, so a scene family builds its text in full and calls this once. The
// target is set per thread by drawMosaicPicture; while it is null, as when drawScene is called on
// its own, the words are dropped. The geometric, quilt and abstract painters do not call this, so
// a caller gets an empty text for them.
void describe(const std::string& text) {
    if (tDescription) *tDescription = text;
}

}  // namespace

// Works out value, saturation and hue from the RGB channels and maps them to a plain word; alpha
// plays no part. The tests run from darkest to least saturated to hue, so a very dark blue is
// "black" and a pale tint is "white" or "grey" before its hue is looked at.
std::string colourName(Col c) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    const float sat = mx > 0 ? (mx - mn) / mx : 0;
    if (mx < 0.18f) return "black";
    // Returning here for near-greys also protects the divisions below: past this line mx is at
    // least 0.18 and the saturation at least 0.18, so d cannot be zero.
    if (sat < 0.18f) return mx > 0.8f ? "white" : "grey";
    float h = 0;
    const float d = mx - mn;
    // The exact float comparisons hold because mx is a copy of one of the channels. Adding 6
    // before the fmod wraps the reds that lean to blue: (1, 0, 0.5) gives (0 - 0.5) / 1 + 6 = 5.5,
    // and 5.5 / 6 = 0.917, which is named "pink".
    if (mx == c.r)
        h = std::fmod((c.g - c.b) / d + 6, 6.f);
    else if (mx == c.g)
        h = (c.b - c.r) / d + 2;
    else
        h = (c.r - c.g) / d + 4;
    h /= 6;
    // Each limit is the upper end of its band, so the tests must stay in rising order. Red appears
    // twice because it straddles the point where the hue wheel wraps from 1 back to 0.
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
    // Reached with a brightness of 0.18 or more, so "dark" covers values from 0.18 up to 0.45.
    // Greys have returned already and do not get the prefix.
    if (mx < 0.45f && out != "black") out = "dark " + out;
    return out;
}

namespace {

// Picks up to `count` spots in the box [x0, x1] x [y0, y1] (fractions of the picture), each with its
// radius from `size`, keeping every spot clear of the others so that no object cuts into another; spots
// that find no room after a few tries are dropped. Sizes are drawn first, biggest placed first.
struct Spot {
    V2 at;
    // Radius in pixels. It is derived from the picture's width even for vertical extent, so
    // objects keep their proportions on canvases that are not square.
    float size;
};
// The result is ordered from biggest to smallest and may hold fewer than `count` spots, which is
// why callers describe the picture from the size of the returned list. The numbers taken from r
// depend on how many tries fail, so changing a range or `reach` here also changes whatever the
// caller draws from r afterwards.
std::vector<Spot> spacedSpots(Rng& r, int count, float w, float h, float x0, float x1, float y0, float y1,
                              float minSize, float maxSize, float reach) {
    std::vector<float> sizes;
    for (int i = 0; i < count; ++i) sizes.push_back(w * r.f(minSize, maxSize));
    // Big objects need the most room, so they choose their place while the box is still empty;
    // small ones can then fit into the gaps.
    std::sort(sizes.begin(), sizes.end(), std::greater<float>());
    std::vector<Spot> spots;
    for (float size : sizes) {
        for (int attempt = 0; attempt < 24; ++attempt) {
            const V2 at{w * r.f(x0, x1), h * r.f(y0, y1)};
            // With no spots placed yet all_of is true, so the first, largest spot is accepted at
            // its first try and a count of one or more yields at least one spot. `reach` scales
            // the sum of both radii to allow for parts that stick out: radii 60 and 40 with reach
            // 1.7 need centres more than 170 pixels apart.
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

// Zero reads as "no", 1 to 9 as words, and anything outside the table as digits, so 10 gives "10"
// and the array is not read out of bounds.
std::string countWord(int n) {
    static const char* const kWords[] = {"no",   "one", "two",   "three", "four",
                                         "five", "six", "seven", "eight", "nine"};
    return n >= 0 && n < 10 ? kWords[n] : std::to_string(n);
}

// "a" or "an" before a word, followed by the word: "an orange", "a blue".
std::string withArticle(const std::string& word) {
    // Looks at the first letter alone. Among the names from colourName, "orange" is the one that
    // takes "an"; "dark orange" starts with a consonant and gets "a". An empty word gives just "a
    // ".
    return (!word.empty() && std::string("aeiou").find(word[0]) != std::string::npos ? "an " : "a ") + word;
}

// Up to three names as a phrase: "red", "red and blue", "red, blue and green".
std::string listed(const std::set<std::string>& names) {
    // The set has already removed duplicates and sorted the names, so with more than three the
    // alphabetically first three are kept: blue, green, pink and red become "blue, green and
    // pink". An empty set gives an empty string.
    std::vector<std::string> shown(names.begin(), names.end());
    if (shown.size() > 3) shown.resize(3);
    std::string out;
    // The test for k == 0 comes first so that a single name, which is both first and last, gets no
    // " and " in front of it.
    for (size_t k = 0; k < shown.size(); ++k)
        out += (k == 0 ? "" : k + 1 == shown.size() ? " and " : ", ") + shown[k];
    return out;
}

// The cast to unsigned char is required because toupper is undefined for negative char values.
// Text that starts with a digit comes back unchanged, as does an empty string.
std::string capitalised(std::string s) {
    if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

}  // namespace

// Builds one family of colours from a base hue, a scheme of hue offsets and random saturations and
// values. The order of the draws is part of the result: adding, removing or moving one changes
// this palette and whatever the caller later draws from the same generator.
Palette randomPalette(Rng& r) {
    Palette p;
    p.hue = r.f();
    const int scheme = r.i(0, 3);  // analogous, complementary, triadic, split
    // One row per scheme, holding offsets as fractions of the hue wheel. Column 0 feeds main,
    // column 1 second and light, column 2 accent, column 3 dark. The sums are not wrapped here, so
    // hsv is handed values outside 0..1, such as 0.95 + 0.5 = 1.45 or 0.02 - 0.08 = -0.06.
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
    // The painters index this list with r.i(0, 5) or k % 6, so it must hold at least six colours.
    // Entries 4 and 5 reuse offsets 0 and 1, and differ from entries 0 and 1 through their own hue
    // jitter, saturation and value.
    for (int k = 0; k < 6; ++k)
        p.extra.push_back(
            hsv(p.hue + offsets[scheme][k % 4] + r.f(-0.04f, 0.04f), r.f(0.45f, 0.95f), r.f(0.45f, 0.98f)));
    return p;
}

// Gives the same palette for the same skin number on each call, since the generator is seeded from
// that number alone. It makes an ordinary random palette and then rotates its colours round the
// hue wheel by one common amount, so the scheme's spacing survives while the base hue lands where
// the skin wants it.
Palette skinPalette(int skin) {
    Rng r(hashText("skin-palette", static_cast<uint64_t>(skin) * 7919u + 17));
    Palette p = randomPalette(r);
    // Seasonal skins keep to their season's colours; the others spread round the colour wheel.
    static const float seasonHue[16] = {0,     0.58f, 0.95f, 0.33f, 0.12f, 0.08f, 0.45f, 0.15f,
                                        0.06f, 0.75f, 0.02f, 0.62f, 0.55f, 0.9f,  0.28f, 0.5f};
    // Skins 901 to 915 read entries 1 to 15, so entry 0 is not used. Other skins step round the
    // wheel by 0.137 each: skin 10 gives 0.07 + 1.37 = 1.44, which wraps to 0.44.
    float hue = skin >= 901 && skin <= 915 ? seasonHue[skin - 900] : std::fmod(0.07f + skin * 0.137f, 1.f);
    // Must be taken before p.hue is overwritten on the next line, or the shift would come out as
    // zero and the colours would stay as they were.
    const float shift = hue - p.hue;
    p.hue = hue;
    auto turn = [&](Col c) {
        // Recolour by hue shift: rebuild from the shifted hue with the colour's own lightness.
        const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
        // A grey has no hue and keeps 0 here. That does no harm because its saturation, computed
        // below, is also 0, so the rotation leaves it grey.
        float h = 0;
        if (mx > mn) {
            if (mx == c.r)
                h = std::fmod((c.g - c.b) / (mx - mn) / 6 + 1, 1.f);
            else if (mx == c.g)
                h = ((c.b - c.r) / (mx - mn) + 2) / 6;
            else
                h = ((c.r - c.g) / (mx - mn) + 4) / 6;
        }
        // Saturation, value and alpha go through unchanged and just the hue moves. Black is given
        // saturation 0 explicitly to avoid dividing by mx when it is zero.
        return hsv(h + shift, mx > 0 ? (mx - mn) / mx : 0, mx, c.a);
    };
    // Walks over pointers to the members so that each one is rewritten in place; a list of plain
    // colours would turn copies and leave the palette alone.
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

// `horizon` is a fraction of the height, not a pixel row, which is why callers that hold a pixel
// row pass horizon / h. The blend is complete at the horizon and the low colour continues to the
// bottom. It covers the whole canvas, so with opaque colours it has to come before anything else
// in the scene.
void skyGradient(Canvas& c, Col top, Col low, float horizon) {
    c.paintAll([&](V2 p) { return mix(top, low, std::clamp(p.y / (H(c) * horizon), 0.f, 1.f)); });
}

// Land under a wavy ridge line, shaded from `top` at the ridge to `bottom` at the lower edge, lightly
// textured.
void ridge(Canvas& c, float baseY, float amp, float freq, uint32_t seed, Col top, Col bottom) {
    // The crest is 60% sine and 40% noise. The noise is stretched from 0..1 to -1..1, so the crest
    // stays within `amp` pixels of baseY on either side. Low `freq` gives broad hills; the seed
    // shifts the sine and selects the noise, so two ridges with the same size still differ.
    const float w = W(c), h = H(c);
    auto ridgeY = [&](float x) {
        return baseY - amp * (0.6f * std::sin(x / w * freq * 2 * kPi + seed % 7) +
                              0.4f * (fbm(x / w * freq * 2, seed * 0.37f, seed, 3) * 2 - 1));
    };
    // The fill box starts 1.6 amp above baseY, clear of the highest possible crest at 1 amp, so no
    // peak is cut flat. The distance is the vertical gap to the crest, negative below it, not the
    // true nearest distance; the sign is right everywhere, and steep slopes get a slightly harder
    // edge.
    c.fill(
        0, baseY - amp * 1.6f, w, h, [&](V2 p) { return ridgeY(p.x) - p.y; },
        [&](V2 p) {
            const float t = std::clamp((p.y - (baseY - amp)) / (h - baseY + amp), 0.f, 1.f);
            // Gives a brightness factor between 0.9 and 1.1 from noise about 40 pixels across. The
            // offset seed keeps this mottling from following the shape of the crest.
            const float n = 0.9f + 0.2f * fbm(p.x / 40, p.y / 40, seed + 5, 2);
            return scaled(mix(top, bottom, t), n);
        });
}

// `at` is the middle of the flat underside. Overlapping puffs build the top and a wide ellipse
// fills in the base. With a translucent colour the overlaps add up: two layers at 0.9 leave 0.1 x
// 0.1 = 0.01 of the sky, so the middle looks denser than the edges.
void cloud(Canvas& c, V2 at, float size, Rng& r, Col col) {
    const int puffs = r.i(4, 7);
    for (int i = 0; i < puffs; ++i) {
        const float dx = (i - puffs / 2.f) * size * 0.45f + r.f(-0.1f, 0.1f) * size;
        // Shrinks puffs away from the middle so the cloud tapers. With 4 puffs the factor is 0.5
        // for i = 0, 0.75 for i = 1, 1 for i = 2 and 0.75 for i = 3.
        const float rad = size * r.f(0.35f, 0.6f) * (1 - std::fabs(i - puffs / 2.f) / puffs);
        circle(c, {at.x + dx, at.y - rad * 0.5f}, rad, col);
    }
    ellipse(c, {at.x, at.y}, size * puffs * 0.25f, size * 0.22f, col);
}

// The glow reaches three radii and goes down first, so the disc keeps a crisp edge on top of it.
// Night scenes use the same helper with a pale colour as their moon.
void sun(Canvas& c, V2 at, float r, Col col) {
    glow(c, at, r * 3, withAlpha(lighter(col, 0.4f), 0.55f));
    circle(c, at, r, col);
}

// `base` is the foot of the trunk. The tiers are drawn from the bottom up so each covers the tip
// of the one below. The last tier starts at 0.7 h and rises 0.45 h, so the tree stands 1.15 h
// tall, a little more than the value passed in.
void pine(Canvas& c, V2 base, float h, Col col) {
    line(c, base, {base.x, base.y - h * 0.25f}, h * 0.08f, darker(col, 0.5f));
    for (int k = 0; k < 3; ++k) {
        const float y = base.y - h * (0.2f + 0.25f * k), w = h * (0.35f - 0.08f * k);
        poly(c, {{base.x - w, y}, {base.x + w, y}, {base.x, y - h * 0.45f}},
             k % 2 ? lighter(col, 0.1f) : col);
    }
}

// The crown's centre is at 0.65 h with radius 0.35 h, so the tree is exactly h tall. The trunk
// runs to 0.5 h, well into the crown that starts at 0.3 h, so no gap shows between them.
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

// Paints from back to front: sky, sun, clouds, ridges with their trees, cottage, pond. The choices
// made on the way (golden, pines, leafy, cottage, pond) are kept in variables so that the sentence
// at the end matches what was painted; a new random feature needs the same treatment.
void landscape(Canvas& c, Rng& r, const Palette& p) {
    const float w = W(c), h = H(c);
    skyGradient(c, p.skyTop, p.skyLow, 0.6f);
    const V2 sunAt{w * r.f(0.15f, 0.85f), h * r.f(0.12f, 0.3f)};
    const float sunSize = w * r.f(0.05f, 0.09f);
    const bool golden = r.chance(0.7f);
    sun(c, sunAt, sunSize, golden ? rgb(255, 236, 160) : rgb(250, 250, 235));
    int pines = 0, leafy = 0;
    for (int i = r.i(2, 5); i > 0; --i)
        cloud(c, {w * r.f(0, 1), h * r.f(0.08f, 0.35f)}, w * r.f(0.05f, 0.1f), r, withAlpha(p.light, 0.9f));
    const int layers = r.i(3, 4);
    std::vector<Col> greens = {hsv(r.f(0.2f, 0.4f), 0.6f, 0.75f), hsv(r.f(0.25f, 0.45f), 0.7f, 0.55f),
                               p.second, p.main};
    for (int k = 0; k < layers; ++k) {
        const float t = static_cast<float>(k) / layers;
        // Far ridges sink into the sky colour to suggest distance. With 4 layers, k = 0 takes 45%
        // of its green, while k = 3 has t = 0.75 and takes about 86% green plus 11% of the dark
        // colour.
        Col base = mix(mix(p.skyLow, greens[static_cast<size_t>(k) % greens.size()], 0.45f + 0.55f * t),
                       p.dark, 0.15f * t);
        ridge(c, h * (0.45f + 0.13f * k), h * r.f(0.04f, 0.12f), r.f(1.f, 3.f), r.next() % 1000, base,
              darker(base, 0.35f));
        // The farthest ridge stays bare. Trees are painted straight after their own ridge, before
        // the next one, so a nearer hill can hide their feet. They also grow with k: a pine is
        // given 0.13 h on the second ridge and 0.23 h on the fourth.
        if (k >= 1) {
            const int trees = r.i(2, 7);
            for (int i = 0; i < trees; ++i) {
                const V2 at{w * r.f(0, 1), h * (0.5f + 0.13f * k) + r.f(0, h * 0.05f)};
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
    const bool cottage = r.chance(0.6f);
    const bool pond = r.chance(0.5f);
    // The cottage and the pond keep to opposite sides, so the cottage never stands in the water.
    const bool pondLeft = r.chance(0.5f);
    const float pondX = pondLeft ? r.f(0.22f, 0.32f) : r.f(0.68f, 0.78f);
    if (cottage) {
        // With the pond on the left its centre is at most 0.32 and its half-width 0.2, so it ends
        // by 0.52 of the width. The cottage then stands at 0.72 or more, and its roof reaches
        // about 0.087 to the side, which leaves it beyond 0.63. The other side mirrors this.
        const float houseX = pond ? (pondLeft ? r.f(0.72f, 0.85f) : r.f(0.15f, 0.28f)) : r.f(0.2f, 0.8f);
        house(c, {w * houseX, h * 0.9f}, w * 0.14f, p.light, p.accent);
    }
    std::string text = countWord(layers) + " rows of rolling hills";
    // One kind is named alone when it outnumbers the other by more than two to one: 5 pines and 2
    // leafy trees read "pine", 4 and 2 read "pine and leafy". Without trees the clause is left
    // out.
    if (pines + leafy > 0)
        text += std::string(" dotted with ") +
                (pines > leafy * 2   ? "pine"
                 : leafy > pines * 2 ? "leafy"
                                     : "pine and leafy") +
                " trees";
    text += " under " + withArticle(colourName(p.skyTop)) + " sky with a " +
            (golden ? "golden sun" : "pale moon");
    if (cottage) text += ", a cottage with " + withArticle(colourName(p.accent)) + " roof";
    if (pond) text += cottage ? " and a pond in front" : ", a pond in front";
    describe(capitalised(text) + ".");
    if (pond) {
        const V2 o{w * pondX, h * 0.93f};
        // The ellipse spans 0.87 h to 0.99 h, inside the fill box that starts at 0.85 h. The
        // colour depends on the row alone, so the sine turns into horizontal ripples.
        c.fill(
            0, h * 0.85f, w, h, [&](V2 q) { return sd::ellipse(q, o, w * 0.2f, h * 0.06f); },
            [&](V2 q) { return mix(lighter(p.skyTop, 0.2f), p.skyTop, 0.5f + 0.5f * std::sin(q.y * 0.8f)); });
    }
}

// Here `horizon` is a pixel row, and nearly everything is placed relative to it. Night is decided
// first because it changes the sky, clouds, sea, palm leaves and the closing sentence.
void seascape(Canvas& c, Rng& r, const Palette& p) {
    const float w = W(c), h = H(c);
    const float horizon = h * r.f(0.38f, 0.6f);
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
    // Painted after the sun so that the water hides whatever part of the disc or its glow hangs
    // below the horizon.
    boxGradient(c, 0, horizon, w, h - horizon, sea0, sea1);
    // Wave lines get farther apart, taller and more opaque towards the viewer. Four pixels below
    // the horizon the next line follows after 5.32 pixels; at 100 pixels below it follows after
    // 13, and its amplitude is 4.
    for (float y = horizon + 4; y < h; y += 5 + (y - horizon) * 0.08f) {
        const float a = 0.25f + 0.3f * (y - horizon) / (h - horizon), ph = r.f(0, 6), f = r.f(0.02f, 0.05f);
        const float amp = 1 + (y - horizon) * 0.03f;
        // The shape is a band round a sine curve: vertical distance to the curve minus a
        // half-thickness that grows with the amplitude. The box leaves 2 pixels beyond the crest
        // and trough for that thickness.
        c.fill(
            0, y - amp - 2, w, y + amp + 2,
            [&](V2 q) { return std::fabs(q.y - (y + amp * std::sin(q.x * f + ph))) - 0.8f - amp * 0.15f; },
            [&](V2) { return withAlpha(p.light, a); });
    }
    // The sun's reflection is a column of streaks centred on its x, each placed 5% of the sea's
    // depth lower than the last and widening on average with i.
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
        // Five stacked trapezoids, red first and then alternating with white. Each takes its top
        // width from the same formula as the bottom of the band above, so the tapering sides run
        // on without steps.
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
    // The extra parentheses mark an intended assignment: the result is both the condition and the
    // flag that the description reads later.
    if ((island = r.chance(0.45f))) {
        // An island with palms on the horizon, clear of the lighthouse's rock.
        const float iw = w * r.f(0.12f, 0.22f);
        // The lighthouse's rock is centred at 0.14 or 0.86 of the width with half-width 0.16, so
        // it ends at 0.30 or begins at 0.70. Adding or subtracting the island's own half-width
        // keeps its nearer shore from crossing that line.
        const float lo = lighthouse && lighthouseLeft ? 0.3f + iw / w : 0.2f;
        const float hi = lighthouse && !lighthouseLeft ? 0.7f - iw / w : 0.8f;
        const V2 o{w * r.f(lo, std::max(lo, hi)), horizon + h * 0.01f};
        // Taking the larger of two distances intersects the shapes, so the ellipse keeps its upper
        // half and ends about a pixel below o.y, like land cut off by the waterline.
        c.fillSolid(
            o.x - iw, o.y - iw * 0.3f, o.x + iw, o.y + 2,
            [&](V2 q) { return std::max(sd::ellipse(q, o, iw, iw * 0.28f), q.y - o.y - 1); },
            rgb(220, 195, 130));
        for (int k = r.i(1, 3); k > 0; --k) {
            const V2 base{o.x + r.f(-0.5f, 0.5f) * iw, o.y - iw * 0.15f};
            const V2 top{base.x + r.f(-0.1f, 0.1f) * iw, base.y - iw * r.f(0.5f, 0.8f)};
            line(c, base, top, w * 0.012f, rgb(120, 85, 50));
            for (int leaf = 0; leaf < 6; ++leaf) {
                // The six leaves fan from -pi to 0 in steps of pi / 5. As y grows downwards,
                // negative sines point up, so the fan opens above the trunk from left to right;
                // the added 0.08 iw lowers the tips to make them droop.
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
    // Boats keep clear of each other: a sail reaches about 1.6 hull half-lengths above the deck.
    const float seaTop = horizon / h + (1 - horizon / h) * 0.25f,
                seaLow = horizon / h + (1 - horizon / h) * 0.75f;
    // The band given to the boats runs from a quarter to three quarters of the way down the sea;
    // with the horizon at 0.4 that is 0.55 to 0.85 of the height. The description counts the boats
    // that found room, which is at least one.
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
    for (int i = r.i(3, 7); i > 0; --i) {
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
                       (night ? " under the stars" : " at sunset, gulls overhead");
    if (lighthouse) text += ", a red and white lighthouse on its rock";
    if (island) text += std::string(lighthouse ? " and" : ",") + " a palm island on the horizon";
    if (rocks) text += "; dark rocks in front";
    describe(capitalised(text) + ".");
}

// Builds three rows of towers from back to front over a dusk sky, then the harbour, and last a
// bridge, a ferry or neither. The sentence is started once the towers are counted and finished by
// whichever ending is chosen, so each branch must supply its own full stop.
void city(Canvas& c, Rng& r, const Palette& p) {
    const float w = W(c), h = H(c);
    const Col top = hsv(p.hue + 0.65f, 0.6f, 0.3f), low = hsv(p.hue + 0.05f, 0.7f, 0.95f);
    skyGradient(c, top, low, 0.75f);
    for (int i = 0; i < 60; ++i)
        circle(c, {w * r.f(0, 1), h * r.f(0, 0.4f)}, r.f(0.6f, 1.6f),
               withAlpha(rgb(255, 255, 240), r.f(0.3f, 0.9f)));
    const V2 moon{w * r.f(0.15f, 0.85f), h * r.f(0.1f, 0.25f)};
    sun(c, moon, w * 0.05f, rgb(250, 245, 220));
    const float water = h * r.f(0.78f, 0.88f);
    int towers = 0, spires = 0;
    for (int layer = 0; layer < 3; ++layer) {
        const Col body =
            mix(mix(top, p.dark, 0.4f + 0.3f * layer), hsv(p.hue + 0.6f, 0.4f, 0.2f), 0.3f * layer);
        // Starts up to 20 pixels left of the canvas so the row does not begin with a neat wall at
        // the edge. The step is at the bottom of the body; a tower is at least 5% of the width, so
        // the loop ends.
        for (float x = -r.f(0, 20); x < w;) {
            // Nearer rows are lower, by a factor of 0.8 and then 0.6, which leaves the rows behind
            // them visible above the roofs.
            const float bw = w * r.f(0.05f, 0.12f), bh = h * r.f(0.15f, 0.45f) * (1 - 0.2f * layer);
            const float y = water - bh - layer * h * 0.01f;
            box(c, x, y, bw, water - y, body);
            ++towers;
            if (r.chance(0.25f)) {
                poly(c, {{x, y}, {x + bw, y}, {x + bw / 2, y - bw * 0.6f}}, body);
                ++spires;
            }
            if (r.chance(0.2f)) line(c, {x + bw / 2, y}, {x + bw / 2, y - h * 0.06f}, 2, body);
            const float ww = std::max(2.f, bw / 7);
            // Lays a grid of window places over the tower and paints a share of them; the rest
            // stay dark wall. The share is 35%, 50% and 65% from the back row to the front. The 2
            // pixel minimum for ww also guarantees that both loops advance.
            for (float wy = y + ww; wy < water - ww * 2; wy += ww * 2.2f)
                for (float wx = x + ww * 0.8f; wx < x + bw - ww; wx += ww * 1.8f)
                    if (r.chance(0.35f + 0.15f * layer))
                        box(c, wx, wy, ww, ww * 1.2f,
                            withAlpha(mix(rgb(255, 220, 120), p.accent, r.f(0, 0.4f)), 0.9f));
            x += bw + r.f(0, w * 0.02f);
        }
    }
    boxGradient(c, 0, water, w, h - water, darker(low, 0.4f), darker(top, 0.2f));
    // Integer arithmetic rounds to the nearest ten: 47 becomes 52 / 10 * 10 = 50 and 44 becomes 49
    // / 10 * 10 = 40. The count covers all three rows, including towers partly hidden by others,
    // hence "about".
    std::string text = "A city of about " + std::to_string((towers + 5) / 10 * 10) + " towers" +
                       (spires ? ", " + std::to_string(spires) + " with pointed roofs," : "") +
                       " lit window by window against " + withArticle(colourName(low)) +
                       " evening sky, the moon above and the lights shining in the harbour";
    for (int i = 0; i < 40; ++i) {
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
            // Each span is a solid block with an arch taken out: negating the ellipse's distance
            // selects its outside, and the maximum with the box intersects the two. The ellipse is
            // 0.84 of a span wide, so 0.08 is left on each side and neighbouring spans form a pier
            // of 0.16.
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

// The lake's row ties the scene together: peaks stand on it, the sky ends at it and reflections
// fold over it. The shore ridge, trees and cabin are painted last because they cover the lower
// edge of the water.
void mountains(Canvas& c, Rng& r, const Palette& p) {
    const float w = W(c), h = H(c);
    const float lake = h * r.f(0.62f, 0.72f);
    skyGradient(c, p.skyTop, p.skyLow, lake / h);
    const bool moon = r.chance(0.3f);
    sun(c, {w * r.f(0.15f, 0.85f), h * r.f(0.08f, 0.2f)}, w * 0.05f,
        moon ? rgb(245, 245, 230) : rgb(255, 230, 150));
    for (int i = r.i(1, 3); i > 0; --i)
        cloud(c, {w * r.f(0, 1), h * r.f(0.1f, 0.3f)}, w * r.f(0.05f, 0.08f), r, withAlpha(p.light, 0.85f));
    // Peaks in two ranges, each with its snow cap; drawn into a layer so the lake can mirror them.
    struct Peak {
        float x, top, half;
    };
    const int peaks = r.i(3, 5);
    std::vector<Peak> list;
    // Each peak gets its own slot of width w / peaks and lands between 20% and 80% of it, so peaks
    // are spread over the picture instead of bunching up.
    for (int i = 0; i < peaks; ++i)
        list.push_back(
            {w * (i + r.f(0.2f, 0.8f)) / peaks, lake - h * r.f(0.25f, 0.45f), w * r.f(0.18f, 0.3f)});
    const Col rock = mix(hsv(p.hue + 0.6f, 0.25f, 0.45f), p.dark, 0.3f), rock2 = darker(rock, 0.25f);
    const Col snow = rgb(245, 248, 255);
    // Draws the same range upright or upside down, on whichever canvas is given. Mirroring
    // reflects each height about the lake: with the lake at 400, a summit at 250 moves to 2 * 400
    // - 250 = 550.
    auto drawRange = [&](Canvas& dst, bool mirrored) {
        for (const auto& pk : list) {
            auto y = [&](float v) { return mirrored ? 2 * lake - v : v; };
            poly(dst, {{pk.x - pk.half, y(lake)}, {pk.x, y(pk.top)}, {pk.x + pk.half, y(lake)}}, rock);
            poly(dst, {{pk.x, y(pk.top)}, {pk.x + pk.half, y(lake)}, {pk.x + pk.half * 0.3f, y(lake)}},
                 rock2);
            // Height and half-width use the same 0.28 on purpose: 28% of the way down, the
            // mountain is 28% as wide, so the cap's corners lie exactly on its slopes. Changing
            // one without the other would make the snow overhang or fall short.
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
    const float lakeBottom = h * 0.88f;
    const Col water0 = mix(p.skyLow, hsv(0.55f, 0.5f, 0.7f), 0.5f);
    boxGradient(c, 0, lake, w, lakeBottom - lake, water0, darker(water0, 0.3f));
    // The reflection is drawn opaque on a transparent canvas of its own and then blended at 40%.
    // Painting translucent peaks straight onto the lake would show the hidden outlines wherever
    // peaks, shading and snow overlap.
    Canvas mirror(c.width(), c.height());
    drawRange(mirror, true);
    // Limiting the rows to the lake also trims tall reflections: a peak may rise 0.45 h, which
    // would mirror well past the lower shore. The strength goes in as coverage, because at()
    // returns the straight colour that blend expects.
    for (int y = static_cast<int>(lake); y < static_cast<int>(lakeBottom); ++y)
        for (int x = 0; x < c.width(); ++x) {
            const Col m = mirror.at(x, y);
            if (m.a > 0) c.blend(x, y, {m.r, m.g, m.b, 1}, m.a * 0.4f);
        }
    for (float y = lake + 6; y < lakeBottom; y += 9)
        line(c, {w * r.f(0, 0.4f), y}, {w * r.f(0.6f, 1), y}, 1.2f, withAlpha(p.light, 0.25f));
    ridge(c, lakeBottom, h * 0.02f, 2, r.next() % 1000, hsv(r.f(0.22f, 0.35f), 0.6f, 0.55f),
          hsv(0.3f, 0.7f, 0.3f));
    // The size is used for spacing and the tree is drawn three times as high, so pines may overlap
    // a little but do not share a spot. As spacedSpots can drop some, the sentence counts the list
    // and not the number asked for.
    const auto trees = spacedSpots(r, r.i(3, 7), w, h, 0.04f, 0.96f, 0.95f, 0.99f, 0.05f, 0.08f, 0.7f);
    for (const auto& t : trees) pine(c, t.at, t.size * 3, hsv(0.33f, 0.6f, 0.3f));
    const bool cabin = r.chance(0.5f);
    if (cabin) house(c, {w * r.f(0.35f, 0.65f), h * 0.97f}, w * 0.1f, rgb(150, 100, 60), p.accent);
    describe(capitalised(countWord(peaks)) + " snow-capped peaks mirrored in a still mountain lake under " +
             withArticle(colourName(p.skyTop)) + " sky" + (moon ? " and a pale moon" : " and a low sun") +
             ", " + countWord(static_cast<int>(trees.size())) + " pine trees on the near shore" +
             (cabin ? " beside a log cabin with " + withArticle(colourName(p.accent)) + " roof." : "."));
}

// The houses stand on the row `street`, which is also the upper edge of the paving. Wall colours
// are gathered by name as the houses are built, so two similar shades count as one in the
// description.
void village(Canvas& c, Rng& r, const Palette& p) {
    const float w = W(c), h = H(c);
    const float street = h * r.f(0.72f, 0.8f);
    skyGradient(c, p.skyTop, p.skyLow, street / h);
    sun(c, {w * r.f(0.1f, 0.9f), h * r.f(0.08f, 0.2f)}, w * 0.05f, rgb(255, 232, 150));
    for (int i = r.i(2, 4); i > 0; --i)
        cloud(c, {w * r.f(0, 1), h * r.f(0.08f, 0.28f)}, w * r.f(0.05f, 0.09f), r, withAlpha(p.light, 0.9f));
    ridge(c, street - h * 0.22f, h * 0.05f, 2, r.next() % 1000, hsv(r.f(0.22f, 0.35f), 0.4f, 0.7f),
          hsv(0.3f, 0.5f, 0.5f));
    // A row of town houses side by side, each its own colour, height and roof.
    int houses = 0;
    std::set<std::string> walls;
    bool clock = false;
    // Adds houses until the start of the next would pass 97% of the width; the last one may run
    // off the right edge. Each house is at least 11% wide, so the loop is finite.
    for (float x = w * r.f(0, 0.04f); x < w * 0.97f;) {
        const float hw = w * r.f(0.11f, 0.17f), hh = h * r.f(0.2f, 0.34f);
        const Col wall = p.extra[static_cast<size_t>(r.i(0, 5))];
        walls.insert(colourName(wall));
        const Col roof = darker(p.extra[static_cast<size_t>(r.i(0, 5))], 0.35f);
        const float top = street - hh;
        box(c, x, top, hw, hh, wall);
        if (r.chance(0.5f))
            poly(c, {{x - hw * 0.05f, top}, {x + hw * 1.05f, top}, {x + hw / 2, top - hw * 0.55f}}, roof);
        else
            box(c, x - hw * 0.04f, top - hh * 0.06f, hw * 1.08f, hh * 0.07f, roof);
        // The third house is the one candidate for a clock, as `houses` counts those already
        // finished. The chance is drawn for that house alone, because && stops earlier for the
        // others. The hands show three o'clock: the long one up, the short one to the right.
        if (!clock && houses == 2 && r.chance(0.4f)) {
            clock = true;
            circle(c, {x + hw / 2, top + hh * 0.2f}, hw * 0.18f, rgb(250, 248, 235));
            line(c, {x + hw / 2, top + hh * 0.2f}, {x + hw / 2, top + hh * 0.2f - hw * 0.13f}, 2.5f, p.dark);
            line(c, {x + hw / 2, top + hh * 0.2f}, {x + hw / 2 + hw * 0.09f, top + hh * 0.2f}, 2.5f, p.dark);
        }
        // One row of windows for each full 9% of the picture's height: a house of 0.2 h gets 2
        // rows and one of 0.34 h gets 3. The lower limit of 1 keeps the division by `rows` below
        // valid if the heights are ever made smaller.
        const int cols = 2, rows = std::max(1, static_cast<int>(hh / (h * 0.09f)));
        for (int ry = 0; ry < rows; ++ry)
            for (int cx = 0; cx < cols; ++cx)
                box(c, x + hw * (0.18f + 0.42f * cx), top + hh * (0.38f + 0.5f * ry / rows), hw * 0.22f,
                    hh * 0.12f, mix(rgb(255, 240, 190), p.light, 0.3f), 2);
        box(c, x + hw * 0.38f, street - hh * 0.22f, hw * 0.24f, hh * 0.22f, darker(wall, 0.45f), 3);
        ++houses;
        x += hw + w * r.f(0.005f, 0.02f);
    }
    boxGradient(c, 0, street, w, h - street, rgb(170, 160, 150), rgb(120, 112, 105));
    // Rows are 14 pixels apart, so the whole-number division by 14 goes up by one per row and its
    // parity shifts every other row by 10 pixels, as in brickwork.
    for (float y = street + 8; y < h; y += 14)
        for (float x = (static_cast<int>(y) / 14 % 2) * 10.f; x < w; x += 22)
            box(c, x, y, 18, 9, withAlpha(rgb(200, 190, 178), 0.5f), 3);
    const bool cat = r.chance(0.5f);
    if (cat) {
        const V2 at{w * r.f(0.2f, 0.8f), street + (h - street) * 0.4f};
        ellipse(c, at, w * 0.03f, w * 0.018f, rgb(40, 35, 35));
        circle(c, {at.x + w * 0.03f, at.y - w * 0.02f}, w * 0.014f, rgb(40, 35, 35));
        line(c, {at.x - w * 0.03f, at.y}, {at.x - w * 0.05f, at.y - w * 0.03f}, 3, rgb(40, 35, 35));
    }
    const std::string colours = listed(walls);
    describe(capitalised(countWord(houses)) + " town houses painted " + colours + " along a cobbled street" +
             (clock ? ", one with a clock," : "") + " below green hills and " +
             withArticle(colourName(p.skyTop)) + " sky" + (cat ? "; a black cat crosses the street." : "."));
}

// The palette parameter has no name because the colours come from fixed sand, sky and cactus
// ranges; the picture varies through r alone.
void desert(Canvas& c, Rng& r, const Palette&) {
    const float w = W(c), h = H(c);
    const float horizon = h * r.f(0.5f, 0.62f);
    const bool night = r.chance(0.25f);
    if (night)
        skyGradient(c, hsv(0.65f, 0.6f, 0.18f), hsv(0.7f, 0.4f, 0.45f), horizon / h);
    else
        skyGradient(c, hsv(0.58f + r.f(-0.04f, 0.04f), 0.5f, 0.9f), hsv(0.1f, 0.35f, 0.98f), horizon / h);
    if (night)
        for (int i = 0; i < 120; ++i)
            circle(c, {w * r.f(0, 1), horizon * r.f(0, 0.95f)}, r.f(0.6f, 1.6f),
                   withAlpha(rgb(255, 255, 240), r.f(0.4f, 1)));
    const V2 sunAt{w * r.f(0.15f, 0.85f), h * r.f(0.1f, 0.3f)};
    sun(c, sunAt, w * r.f(0.05f, 0.08f), night ? rgb(245, 245, 225) : rgb(255, 225, 130));
    // Turns the sun's position into words for the description. The middle fifth of the width gets
    // no side at all, and the split between "high" and "low" at 0.2 h halves the range 0.1 h to
    // 0.3 h it was drawn from.
    const char* side = sunAt.x < w * 0.4f ? " on the left" : sunAt.x > w * 0.6f ? " on the right" : "";
    const char* height = sunAt.y < h * 0.2f ? "high" : "low";
    const Col sand = hsv(r.f(0.07f, 0.11f), r.f(0.45f, 0.65f), night ? 0.45f : 0.9f);
    for (int k = 0; k < 3; ++k)
        ridge(c, horizon + (h - horizon) * 0.28f * k, h * r.f(0.03f, 0.07f), r.f(1, 2.5f), r.next() % 1000,
              scaled(sand, 1 - 0.1f * k), darker(sand, 0.3f + 0.1f * k));
    const bool pyramids = r.chance(0.4f);
    if (pyramids)
        for (int k = 0; k < 2; ++k) {
            const float x = w * (0.25f + 0.22f * k) + r.f(-0.05f, 0.05f) * w, s2 = w * (0.12f - 0.04f * k);
            poly(c, {{x - s2, horizon + 2}, {x, horizon - s2 * 0.9f}, {x + s2, horizon + 2}},
                 darker(sand, 0.1f));
            poly(c, {{x, horizon - s2 * 0.9f}, {x + s2, horizon + 2}, {x + s2 * 0.2f, horizon + 2}},
                 darker(sand, 0.3f));
        }
    // The 2.2 leaves room for the arms, which reach about 1.1 sizes to the left and 1 to the
    // right. The plants are four sizes tall and stand in the lowest fifth of the picture, in front
    // of the dunes.
    const auto cacti = spacedSpots(r, r.i(2, 5), w, h, 0.06f, 0.94f, 0.8f, 0.95f, 0.03f, 0.05f, 2.2f);
    const Col green = hsv(0.33f, 0.5f, night ? 0.25f : 0.45f);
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
    const bool camels = r.chance(0.5f);
    if (camels)
        for (int k = 0; k < 3; ++k) {
            const V2 at{w * (0.55f + 0.08f * k), horizon + (h - horizon) * 0.12f};
            const float s2 = w * 0.018f;
            ellipse(c, at, s2 * 1.6f, s2 * 0.7f, rgb(60, 45, 35));
            circle(c, {at.x - s2 * 0.3f, at.y - s2 * 0.6f}, s2 * 0.6f, rgb(60, 45, 35));
            line(c, {at.x + s2 * 1.4f, at.y}, {at.x + s2 * 2.2f, at.y - s2 * 1.4f}, s2 * 0.35f,
                 rgb(60, 45, 35));
            // The offsets are the x positions of the four legs in units of s2, spread under a body
            // whose half-width is 1.6 s2.
            for (float lx : {-1.f, -0.4f, 0.5f, 1.1f})
                line(c, {at.x + lx * s2, at.y}, {at.x + lx * s2, at.y + s2 * 1.6f}, s2 * 0.2f,
                     rgb(60, 45, 35));
        }
    describe(std::string(night ? "Sand dunes " : "Golden sand dunes ") +
             (night ? "under a starry night sky, the moon " : "under a hot sun ") + height + side + ", " +
             countWord(static_cast<int>(cacti.size())) + " cacti in front" +
             (pyramids ? ", two pyramids on the horizon" : "") +
             (camels ? (pyramids ? " and" : ",") + std::string(" a camel train crossing the sand.") : "."));
}

// Petal centres sit 0.55 s from the middle and each petal is 0.5 s long from its centre, so the
// flower reaches about 1.05 s. The petals overlap in drawing order, and the centre disc goes on
// last to cover their inner ends.
void flower(Canvas& c, V2 at, float s, Col petal, Col centre, Rng& r) {
    const int n = r.i(5, 9);
    const float turn = r.f(0, kPi);
    for (int k = 0; k < n; ++k) {
        const float a = turn + 2 * kPi * k / n;
        const V2 o{at.x + std::cos(a) * s * 0.55f, at.y + std::sin(a) * s * 0.55f};
        c.fillSolid(
            o.x - s, o.y - s, o.x + s, o.y + s,
            [&](V2 q) {
                // Rotating the sample point back by the petal's angle lets a plain upright ellipse
                // test describe a turned petal. Turning by +a would lean the petals the wrong way.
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
    const float meadow = h * r.f(0.3f, 0.45f);
    skyGradient(c, p.skyTop, p.skyLow, meadow / h);
    const bool sunny = r.chance(0.5f);
    if (sunny) sun(c, {w * r.f(0.1f, 0.9f), meadow * 0.4f}, w * 0.06f, rgb(255, 235, 150));
    std::set<std::string> bloomColours;
    const Col g0 = hsv(r.f(0.22f, 0.36f), 0.6f, 0.75f), g1 = hsv(r.f(0.28f, 0.4f), 0.75f, 0.4f);
    ridge(c, meadow, h * 0.03f, 2, r.next() % 1000, g0, g1);
    for (int i = 0; i < 160; ++i) {
        const float x = w * r.f(0, 1), y = meadow + (h - meadow) * r.f(0, 1);
        line(c, {x, y}, {x + r.f(-4, 4), y - r.f(6, 16)}, 1.6f, withAlpha(mix(g0, g1, r.f(0, 1)), 0.8f));
    }
    // Positions are collected with their y first and sorted, so the far, small flowers are painted
    // before the near, large ones that should cover them.
    std::vector<std::pair<float, V2>> blooms;
    for (int i = 0; i < 26; ++i) {
        const float y = meadow + (h - meadow) * r.f(0.05f, 1);
        blooms.push_back({y, {w * r.f(0, 1), y}});
    }
    std::sort(blooms.begin(), blooms.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [y, at] : blooms) {
        // Runs from 0.05 near the top of the meadow to 1 at the bottom edge, where a bloom is
        // nearly three times the size: 0.025 + 0.05 * 1 = 0.075 of the width against 0.0275,
        // before the random factor.
        const float depth = (y - meadow) / (h - meadow);
        const float s = w * (0.025f + 0.05f * depth) * r.f(0.7f, 1.3f);
        line(c, at, {at.x + r.f(-5, 5), std::min(h, at.y + s * 3)}, std::max(1.5f, s * 0.12f), g1);
        ellipse(c, {at.x + s * 0.5f, at.y + s * 1.4f}, s * 0.4f, s * 0.15f, g0);
        const Col petal = p.extra[static_cast<size_t>(r.i(0, 5))];
        bloomColours.insert(colourName(petal));
        flower(c, at, s, petal, r.chance(0.5f) ? rgb(250, 200, 60) : p.dark, r);
    }
    int butterflies = 0;
    // The chained assignment saves the number for the description before i counts down to zero.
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
    describe("A meadow of " + colours + " flowers with " + countWord(butterflies) +
             (butterflies == 1 ? " butterfly" : " butterflies") + " above the grass, under " +
             withArticle(colourName(p.skyTop)) + (sunny ? " sky and a warm sun." : " sky."));
}

// Picks one of five tilings. None of them calls describe. Loops that start at -1 and run past the
// far edge place partly visible tiles along the borders, so shifted rows leave no bare strip.
void geometric(Canvas& c, Rng& r, const Palette& p) {
    const float w = W(c), h = H(c);
    const int kind = r.i(0, 4);
    // Low-frequency noise makes neighbouring cells favour the same palette entry, and the jitter
    // of up to one step breaks up the patches. For n = 0.5 and jitter 0.7 the value 3.7 picks
    // entry 3. The clamp is needed because the jitter can push the value below 0 or above 5.
    auto colour = [&](int i, int j) {
        const float n = fbm(i * 0.35f, j * 0.35f, static_cast<uint32_t>(p.hue * 1000), 2);
        return p.extra[static_cast<size_t>(std::clamp(static_cast<int>(n * 6 + r.f(-1, 1)), 0, 5))];
    };
    if (kind == 0) {  // triangles
        const int n = r.i(6, 12);
        const float s = w / n, th = s * 0.866f;
        for (int j = -1; j <= h / th + 1; ++j)
            for (int i = -1; i <= n * 2 + 1; ++i) {
                // Triangles overlap by half a side and alternate point up and point down, which
                // closes each row. 0.866 is the height of an equilateral triangle of side 1. The
                // test j % 2 also works for j = -1, since -1 is non-zero.
                const float x = i * s / 2 + (j % 2 ? s / 2 : 0), y = j * th;
                const bool up = i % 2 == 0;
                std::vector<V2> t = up ? std::vector<V2>{{x, y + th}, {x + s, y + th}, {x + s / 2, y}}
                                       : std::vector<V2>{{x, y}, {x + s, y}, {x + s / 2, y + th}};
                poly(c, t, colour(i, j));
            }
    } else if (kind == 1) {  // hexagons with a motif inside
        box(c, 0, 0, w, h, p.dark);
        // Centres are 1.732 radii apart within a row and 1.5 between rows, with odd rows moved by
        // half a step: the spacing of a honeycomb. The hexagons are drawn at 94% of full size so
        // that the dark background shows as joints.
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
        // From the largest ring inwards, because each is a full disc and would otherwise cover the
        // smaller ones.
        for (int k = rings; k >= 1; --k) {
            const float rad = maxR * k / rings;
            // An even number, so the two alternating colours meet correctly where the circle
            // closes. It also covers the angle of exactly 2 pi, whose index equals `sectors` and
            // gets the same colour as sector 0.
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
        // A std::function because a lambda held in `auto` cannot call itself by name. Each call
        // either paints one cell or cuts its rectangle across the longer side, at 30% to 70%, and
        // handles both halves.
        std::function<void(float, float, float, float, int)> split = [&](float x, float y, float bw, float bh,
                                                                         int depth) {
            const bool small = bw < w * 0.35f && bh < h * 0.35f;
            // Stops at depth 6, at a side under a tenth of the picture, or by chance once both
            // sides are under 35%. The depth limit alone caps the picture at 64 cells. The chance
            // is drawn just for small cells, as && skips it for the rest.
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
                            // Adding 0.3 of the vertical offset slants the stripes, and fmod
                            // repeats them each `period`. The maximum with the box keeps them
                            // inside their own cell.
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
                // Drawn after both halves are complete, otherwise the cells would paint over half
                // of the line's width.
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
                // Two opposite corners of the tile; `flip` chooses which diagonal. The arcs have
                // radius s / 2 and so meet the edges at their midpoints whichever way a tile is
                // turned, which joins them to the arcs next door into longer curves.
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
    // Multiplies each horizontal offset, so the tail goes behind and the eye in front for either
    // direction. The fish reaches one s ahead of its centre and 1.4 s behind.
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

// Paints backdrop, plants, fish and then the visitor, which has to know where the fish are. The
// bubbles come last and lie over everything else.
void underwater(Canvas& c, Rng& r, const Palette& p) {
    const float w = W(c), h = H(c);
    skyGradient(c, hsv(r.f(0.45f, 0.55f), 0.6f, 0.85f), hsv(r.f(0.58f, 0.66f), 0.85f, 0.3f), 1);
    for (int i = 0; i < 6; ++i) {
        const float x = w * r.f(0, 1), spread = w * r.f(0.04f, 0.1f);
        poly(c, {{x - spread * 0.3f, 0}, {x + spread * 0.3f, 0}, {x + spread * 2, h}, {x - spread, h}},
             withAlpha(rgb(255, 255, 255), 0.07f));
    }
    ridge(c, h * 0.85f, h * 0.04f, 2, r.next() % 1000, rgb(230, 205, 150), rgb(190, 160, 110));
    for (int i = r.i(4, 8); i > 0; --i) {
        float x = w * r.f(0, 1), y = h * 0.9f;
        const float tall = h * r.f(0.2f, 0.45f), ph = r.f(0, 6);
        const Col weed = hsv(r.f(0.25f, 0.4f), 0.7f, r.f(0.4f, 0.7f));
        // Grows a strand from twelve short segments, each starting where the last ended. The
        // sideways step follows a sine, which makes it sway, and the width falls to about a fifth
        // at the tip: 1 - 11 / 14 = 0.21.
        for (int k = 0; k < 12; ++k) {
            const float nx = x + std::sin(ph + k * 0.7f) * w * 0.015f, ny = y - tall / 12;
            line(c, {x, y}, {nx, ny}, w * 0.018f * (1 - k / 14.f), weed);
            x = nx;
            y = ny;
        }
    }
    std::string coralColour;
    for (int i = r.i(2, 4); i > 0; --i) {
        const V2 base{w * r.f(0.1f, 0.9f), h * 0.9f};
        const Col coral = p.extra[static_cast<size_t>(r.i(0, 5))];
        // Just the first coral's colour goes into the sentence. At least two corals are drawn, so
        // the name is not empty by the time it is used.
        if (coralColour.empty()) coralColour = colourName(coral);
        // Each branch forks into two at 75% of its length until depth 4, which makes 1 + 2 + 4 + 8
        // + 16 = 31 segments. The minimum widths keep the twigs visible on small canvases. The
        // first call passes -pi / 2, which points up because y grows downwards.
        std::function<void(V2, float, float, int)> branch = [&](V2 a, float ang, float l, int depth) {
            const V2 b{a.x + std::cos(ang) * l, a.y + std::sin(ang) * l};
            line(c, a, b, std::max(2.f, l * 0.3f), coral);
            circle(c, b, std::max(1.5f, l * 0.18f), lighter(coral, 0.3f));
            if (depth < 4) {
                branch(b, ang - r.f(0.2f, 0.6f), l * 0.75f, depth + 1);
                branch(b, ang + r.f(0.2f, 0.6f), l * 0.75f, depth + 1);
            }
        };
        branch(base, -kPi / 2, h * 0.08f, 0);
    }
    // Each fish keeps clear of the others (its tail reaches about 1.4 body lengths).
    const auto fishes = spacedSpots(r, r.i(4, 9), w, h, 0.1f, 0.9f, 0.12f, 0.7f, 0.03f, 0.07f, 1.6f);
    const int shoal = static_cast<int>(fishes.size());
    for (const auto& f : fishes)
        fish(c, f.at, f.size, p.extra[static_cast<size_t>(r.i(0, 5))], p.accent, r.chance(0.5f));
    const bool starfish = r.chance(0.6f);
    if (starfish)
        poly(c, starPoints({w * r.f(0.1f, 0.9f), h * 0.92f}, w * 0.05f, w * 0.02f, 5), rgb(240, 120, 70));
    // A turtle or a jellyfish in the open water above, where no fish swims.
    const int visitor = r.i(0, 2);
    std::string visitorText;
    // Tries up to 24 places and stops as soon as the visitor is drawn, since its text is then no
    // longer empty. If each place is too near a fish there is no visitor and the sentence ends
    // without one, so the description stays true.
    for (int attempt = 0; attempt < 24 && visitor > 0 && visitorText.empty(); ++attempt) {
        const V2 at{w * r.f(0.15f, 0.85f), h * r.f(0.1f, 0.45f)};
        const float s2 = w * 0.07f;
        if (!std::all_of(fishes.begin(), fishes.end(),
                         [&](const Spot& f) { return len(f.at - at) > (f.size * 1.5f + s2 * 1.4f); }))
            continue;
        if (visitor == 1) {
            const Col shell = hsv(0.28f, 0.5f, 0.45f);
            // Flippers and head are drawn before the shell so that it covers the ends where they
            // join.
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
    describe(capitalised(countWord(shoal)) + " fish with " + colourName(p.accent) + " fins swimming over " +
             coralColour + " coral and swaying seaweed on a sandy sea floor" +
             (starfish ? ", an orange starfish on the sand" : ", bubbles rising in the light") +
             (visitorText.empty() ? "." : visitorText));
    for (int i = 0; i < 25; ++i)
        ringShape(c, {w * r.f(0, 1), h * r.f(0, 0.8f)}, r.f(2, 7), 1.5f, withAlpha(rgb(230, 250, 255), 0.6f));
}

void planet(Canvas& c, V2 o, float rad, Col a, Col b, bool rings, uint32_t seed) {
    const float tilt = 0.35f;
    // The ring is drawn in two halves round the body: the far half first, then the planet, then
    // the near half. One ring in a single pass would lie wholly behind or wholly in front.
    auto ringPart = [&](bool front) {
        c.fill(
            o.x - rad * 2.2f, o.y - rad, o.x + rad * 2.2f, o.y + rad,
            [&](V2 q) {
                // Turning the sample point back by the tilt lets upright ellipses describe a
                // tilted ring. The tilted outer ellipse reaches about 1.89 rad sideways and 0.86
                // rad up and down, which fits the box of 2.2 by 1.
                const V2 l = rotate(q, o, -tilt);
                const float d = sd::ellipse(l, o, rad * 2, rad * 0.55f),
                            d2 = -sd::ellipse(l, o, rad * 1.45f, rad * 0.38f);
                // Negative for the half to keep. With y growing downwards, o.y - l.y is negative
                // below the centre, which is the part nearer to the viewer. The maximum then
                // combines inside the outer ellipse, outside the inner one and the right half.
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
            // Light comes from the upper left, at 0.4 rad from the centre each way. Near that
            // point the value 1.1 is cut to full brightness; the opposite rim is about 1.57 rad
            // away, where 1.1 - 0.87 = 0.23 is lifted to 0.35 so the dark side stays visible.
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
        // The first cloud appears where its noise exceeds 0.45 and is strongest from about 0.81,
        // where it covers 80%. Below the threshold the clamp leaves the dark sky, which gives
        // separate patches and not an even haze.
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
    // The first planet is the large one and supplies the colour and ring words of the sentence;
    // the rest are small and are described as moons whether or not they have rings.
    for (int i = 0; i < planets; ++i) {
        const float rad = w * (i == 0 ? r.f(0.16f, 0.26f) : r.f(0.05f, 0.1f));
        const V2 at{w * r.f(0.2f, 0.8f), h * r.f(0.2f, 0.8f)};
        const Col a = p.extra[static_cast<size_t>(r.i(0, 5))], b = p.extra[static_cast<size_t>(r.i(0, 5))];
        const bool rings = r.chance(0.5f);
        if (i == 0) {
            bigPlanet = colourName(a);
            bigRings = rings;
        }
        planet(c, at, rad, a, b, rings, seed + static_cast<uint32_t>(i));
    }
    const bool comet = r.chance(0.5f);
    describe(std::string(bigRings ? "A ringed " : "A banded ") + bigPlanet + " planet" +
             (planets > 1 ? " and " + countWord(planets - 1) + (planets == 2 ? " small moon" : " small moons")
                          : "") +
             " among the stars of " + withArticle(colourName(n1)) + " and " + colourName(n2) + " nebula" +
             (comet ? ", a comet streaking past." : "."));
    if (comet) {
        // The head b lies to the right of the tail a by 30% of the width, so the division by b.x -
        // a.x is not by zero. Along the way the half-width grows from 1 to 7 pixels and the
        // opacity from 0.2 to 1; the 10 pixel margin leaves room for the head.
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
        // The minimum of two distances joins the round envelope with the funnel below it. The
        // funnel starts 0.4 s under the centre with half-width 0.92 s, which is where the circle
        // is about as wide, so the outline has no step.
        const float a = sd::circle(q, o, s);
        const float b = sd::polygon(q, {{o.x - s * 0.92f, o.y + s * 0.4f},
                                        {o.x + s * 0.92f, o.y + s * 0.4f},
                                        {tip.x + s * 0.25f, tip.y},
                                        {tip.x - s * 0.25f, tip.y}});
        return std::min(a, b);
    };
    c.fill(o.x - s, o.y - s, o.x + s, tip.y, shape, [&](V2 q) {
        const float u = (q.x - o.x) / s;
        // The arcsine spaces the seven stripes evenly round a globe, so they look narrower towards
        // the sides. At u = 0 the value 3.5 gives stripe 3 and at u = 0.5 it is 4.67, stripe 4; at
        // u = 1 it reaches 7, which is clamped to 6. `stripes` must not be empty because of the
        // modulo.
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
    skyGradient(c, p.skyTop, p.skyLow, 0.9f);
    for (int i = r.i(3, 6); i > 0; --i)
        cloud(c, {w * r.f(0, 1), h * r.f(0.1f, 0.6f)}, w * r.f(0.05f, 0.1f), r,
              withAlpha(rgb(255, 255, 255), 0.8f));
    ridge(c, h * 0.8f, h * 0.05f, 2, r.next() % 1000, hsv(r.f(0.2f, 0.35f), 0.5f, 0.7f),
          hsv(0.3f, 0.6f, 0.4f));
    ridge(c, h * 0.9f, h * 0.03f, 3, r.next() % 1000, hsv(r.f(0.2f, 0.35f), 0.6f, 0.55f),
          hsv(0.3f, 0.7f, 0.3f));
    std::vector<std::pair<float, V2>> list;
    std::set<std::string> stripeColours;
    // A balloon with its basket reaches about 1.8 radii below its centre; they keep clear of each other.
    for (const auto& spot : spacedSpots(r, r.i(4, 8), w, h, 0.1f, 0.9f, 0.15f, 0.6f, 0.05f, 0.13f, 1.25f))
        list.push_back({spot.size, spot.at});
    // spacedSpots returns the biggest first; this reverses it so that small, distant balloons are
    // painted before large, near ones.
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [s, o] : list) {
        std::vector<Col> stripes;
        const Col a = p.extra[static_cast<size_t>(r.i(0, 5))],
                  b = r.chance(0.5f) ? p.light : p.extra[static_cast<size_t>(r.i(0, 5))];
        // Seven stripes match the seven bands in balloon. Even places take b, so b is on both
        // outer edges and in four stripes; the sentence names colour a alone.
        for (int k = 0; k < 7; ++k) stripes.push_back(k % 2 ? a : b);
        stripeColours.insert(colourName(a));
        balloon(c, o, s, stripes);
    }
    const std::string colours = listed(stripeColours);
    describe(capitalised(countWord(static_cast<int>(list.size()))) + " hot-air balloons striped in " +
             colours + " drifting over green hills through " + withArticle(colourName(p.skyTop)) +
             " sky with white clouds.");
}

// Square patches, n to a row, with the bottom row running off the canvas when the height is not a
// multiple of s. The two colours are picked independently, so a patch can come out plain when both
// are the same.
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
                    // Painting the patch colour a over the middle turns the disc into a ring.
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
                            // A disc centred on the patch's top left corner, intersected with the
                            // patch, leaves a quarter disc that cannot spill into the patches
                            // already painted above and to the left.
                            return std::max(sd::circle(q, {x, y}, s * 0.7f),
                                            sd::box(q, {x + s / 2, y + s / 2}, s / 2, s / 2));
                        },
                        b);
                    break;
            }
            // Stitches have fixed pixel sizes, so they do not scale with the canvas. Each patch
            // gets them on its top and left edges; the other two edges are served by the
            // neighbouring patches.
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
        // Three concentric discs from large to small, so each smaller one stays visible. They are
        // slightly translucent and let what lies beneath tint them.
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

// Passes r on by reference, so the caller's generator moves forward by however many numbers the
// painter used. Count shares the abstract branch, so that value still yields a picture.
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

// Chooses the scene for a mosaic entry. A path from 0 to 14 has a fixed theme and takes nothing
// from r; any other value uses the entry's number and takes one number from r, so the palette that
// follows depends on which way was used.
Scene sceneOfPicture(const ArtEntry& e, Rng& r) {
    // Jigsaw pictures are scenes: quilts, tilings and abstract patterns repeat one motif all over, so their
    // pieces cannot be told apart, and they are left out.
    static const Scene kScenes[] = {Scene::Landscape,  Scene::Seascape, Scene::City,     Scene::Flowers,
                                    Scene::Underwater, Scene::Space,    Scene::Balloons, Scene::Mountains,
                                    Scene::Village,    Scene::Desert};
    // Taken from the table itself, so adding a scene needs no other edit. The spacing rule used
    // for the main sequence needs at least 7 entries.
    constexpr int kCount = static_cast<int>(sizeof(kScenes) / sizeof(kScenes[0]));
    static const Scene pathThemes[15] = {
        Scene::Landscape, Scene::Flowers,    Scene::Seascape,  Scene::City,    Scene::Space,
        Scene::Balloons,  Scene::Underwater, Scene::Mountains, Scene::Village, Scene::Desert,
        Scene::Landscape, Scene::Seascape,   Scene::Village,   Scene::Space,   Scene::Mountains};
    if (e.path >= 0 && e.path < 15) return pathThemes[e.path];
    // The main sequence walks the families in a shuffled order, so that neighbours never share one.
    const int shift = static_cast<int>(r.next() % 3);
    // The step from one number to the next is 3, plus 1 when number / 10 changes, plus a
    // difference in shift from -2 to 2. That totals 1 to 6, which is not a multiple of 10, so
    // neighbours differ. Number 4 with shift 1 gives 12 + 0 + 1 = 13, entry 3, Flowers. The number
    // must be zero or more to give a valid index.
    return kScenes[(e.number * 3 + e.number / kCount + shift) % kCount];
}

// Returns false for other looks before touching the canvas or `description`. One generator serves
// scene, palette, painting and grain in that order, so the same entry, seed and canvas size repeat
// the same picture.
bool drawMosaicPicture(Canvas& c, const ArtEntry& e, uint64_t seed, std::string* description) {
    if (e.look != "mosaic" && e.look != "mosaicPath" && e.look != "mosaicTournament") return false;
    std::string text;
    // Lets the painters write into the local string through describe. It must be cleared once the
    // scene is drawn, because the pointer would otherwise outlive `text` and later drawing on this
    // thread would write through it.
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
    const uint32_t grain = static_cast<uint32_t>(r.next());
    const float gw = static_cast<float>(c.width()), gh = static_cast<float>(c.height());
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            // Coordinates are relative to the size, so the grain has the same layout at any
            // resolution. The centred noise lies between -0.5 and 0.5, which makes the brightness
            // factor 0.92 to 1.08.
            const float n = fbm(x / gw * 7, y / gh * 7, grain, 3) - 0.5f;
            const float k = 1 + 0.16f * n;
            const Col px = c.at(x, y);
            // With full coverage over an opaque pixel the old value is replaced, not mixed, so the
            // factor applies in full. scaled caps the channels at 1, so near-white areas darken
            // more than they brighten.
            c.blend(x, y, scaled(px, k), 1);
        }
    if (description) *description = text;
    return true;
}

// Draws a checkerboard eight cells wide with a faint full ring and a bright quarter of it on top.
// It uses neither a generator nor an entry, so the two variants look the same each time for a
// given canvas size.
void drawPlaceholder(Canvas& c, bool landmark) {
    const float w = W(c), h = H(c);
    const Col a = landmark ? rgb(70, 80, 100) : rgb(200, 200, 205),
              b = landmark ? rgb(90, 100, 125) : rgb(225, 225, 230);
    const float s = w / 8;
    c.paintAll([&](V2 q) { return (static_cast<int>(q.x / s) + static_cast<int>(q.y / s)) % 2 ? a : b; });
    const V2 o{w / 2, h / 2};
    ringShape(c, o, w * 0.16f, w * 0.05f, withAlpha(rgb(255, 255, 255), 0.35f));
    // The box covers the square up and to the right of the centre, so the intersection keeps that
    // quarter of the ring. The ring's outer edge is at 0.185 w, within the 0.2 w of the fill box.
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
    // Applied per pixel by the Frame helpers, so structure can give its normal colours and one
    // switch restyles the whole building. Shadow and veil drop the colour given and keep its
    // alpha, so the outline remains.
    enum Mode { Normal, Shadow, Veil } mode = Normal;
    Col veil;
    Col operator()(Col c, V2 q) const {
        if (mode == Shadow) return withAlpha(rgb(35, 40, 60), c.a * 0.85f);
        // The sine runs along canvas x, which gives upright folds about 35 pixels apart, with
        // brightness from 0.55 to 1.05 of the veil colour.
        if (mode == Veil) return withAlpha(scaled(veil, 0.8f + 0.25f * std::sin(q.x * 0.18f)), c.a);
        return c;
    }
};

// Draws in the landmark's frame: x from -1 to 1 across, y from 0 at the ground to 1 at the top.
struct Frame {
    // The canvas and the look are held by reference, so both must outlive the frame, and the
    // look's mode has to be set before the first shape is drawn.
    Canvas& c;
    V2 base;
    float s;
    const Look& look;
    // Flips the vertical axis, as canvas rows grow downwards. With base (400, 640) and s = 500,
    // the point (0.5, 1) lands at (650, 140). The horizontal unit is also s, so shapes keep their
    // proportions on any canvas.
    V2 at(float x, float y) const { return {base.x + x * s, base.y - y * s}; }
    // Takes the points by value because it converts them to pixels in place; the distance test
    // below reads the converted ones. At least one point is required, as the bounding box starts
    // from pts[0].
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
    // Corners are given as lower left (x0, y0) and upper right (x1, y1). After the flip the canvas
    // needs the upper left and lower right, hence the swapped y values; giving them in the other
    // order would produce negative half sizes.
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
    // `width` is the full thickness in frame units. The box is widened by half of it because the
    // rounded ends reach that far beyond a and b.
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
        // The straight part stops hw short of the total height and the disc of radius hw adds the
        // rest, so the top is at y0 + h. For hw = 0.15 and h = 0.2 the rectangle is 0.05 high. h
        // must be at least hw. Nothing is cut out: an opening looks see-through when `col` matches
        // the background.
        rect(cx - hw, y0, cx + hw, y0 + h - hw, col);
        disc(cx, y0 + h - hw, hw, col);
    }
};

// Draws one landmark in frame units. Shapes go through the frame, so the look and the canvas's
// clip line apply without any code here, and later shapes cover earlier ones. `level` lights
// windows and lamps and turns moving parts. A kind that matches no branch is drawn as the statue.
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
            // Half the width of the large pyramid at height y, so each course ends on the slopes.
            // At y = 0.4 it is 0.65 * 0.5 = 0.325, and the left slope is then at -0.15 - 0.325 =
            // -0.475.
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
    } else if (kind == "lighthouse") {
        f.poly({{-0.5f, 0}, {0.5f, 0}, {0.35f, 0.08f}, {-0.35f, 0.08f}}, rgb(110, 105, 100));
        for (int k = 0; k < 6; ++k) {
            const float y0 = 0.08f + k * 0.11f, y1 = y0 + 0.11f, w0 = 0.2f - y0 * 0.1f, w1 = 0.2f - y1 * 0.1f;
            f.poly({{-w0, y0}, {w0, y0}, {w1, y1}, {-w1, y1}}, k % 2 ? rgb(245, 245, 240) : rgb(205, 40, 45));
        }
        f.rect(-0.16f, 0.74f, 0.16f, 0.77f, rgb(60, 60, 70));
        f.rect(-0.11f, 0.77f, 0.11f, 0.88f, level >= 2 ? rgb(255, 235, 140) : rgb(150, 200, 220));
        f.poly({{-0.14f, 0.88f}, {0.14f, 0.88f}, {0, 0.99f}}, rgb(60, 60, 70));
        f.archway(0, 0.08f, 0.04f, 0.12f, rgb(80, 50, 40));
    } else if (kind == "castle") {
        const Col wall = rgb(190, 185, 175);
        f.rect(-0.75f, 0, 0.75f, 0.4f, wall);
        for (float x = -0.75f; x < 0.75f; x += 0.12f) f.rect(x, 0.4f, x + 0.07f, 0.46f, wall);
        // The outer pair is listed first, so the taller inner towers are drawn later. The outer
        // ones end at 0.6 and the inner at 0.72, and each roof adds 0.25, which puts the highest
        // tip at 0.97, inside the frame.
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
    } else if (kind == "windmill") {
        f.poly({{-0.3f, 0}, {0.3f, 0}, {0.17f, 0.62f}, {-0.17f, 0.62f}}, rgb(230, 220, 200));
        f.poly({{-0.2f, 0.62f}, {0.2f, 0.62f}, {0, 0.78f}}, rgb(150, 60, 50));
        f.archway(0, 0, 0.07f, 0.18f, rgb(100, 70, 45));
        f.rect(-0.05f, 0.35f, 0.05f, 0.43f, window);
        // Each level sets the sails at a different angle, so successive states of the same mill
        // can be told apart.
        const float turn = 0.3f + level * 0.2f;
        for (int k = 0; k < 4; ++k) {
            const float a = turn + k * kPi / 2;
            const float cx = 0, cy = 0.6f, l = 0.58f;
            const float ex = cx + std::cos(a) * l, ey = cy + std::sin(a) * l;
            f.seg(cx, cy, ex, ey, 0.025f, rgb(110, 80, 55));
            // A vector at right angles to the arm. Adding it to both ends puts the cloth on one
            // side of each arm, the same side all round, as on a real mill.
            const float nx = -std::sin(a) * 0.09f, ny = std::cos(a) * 0.09f;
            f.poly({{cx + std::cos(a) * 0.12f, cy + std::sin(a) * 0.12f},
                    {ex, ey},
                    {ex + nx, ey + ny},
                    {cx + std::cos(a) * 0.12f + nx, cy + std::sin(a) * 0.12f + ny}},
                   withAlpha(rgb(240, 235, 220), 0.95f));
        }
        f.disc(0, 0.6f, 0.04f, rgb(80, 60, 45));
    } else if (kind == "pagoda") {
        const Col wall = rgb(200, 60, 45), roof = rgb(50, 70, 60);
        // Five storeys, each 0.16 higher and 0.055 narrower per side than the last. Drawing
        // upwards lets the next storey's wall cover the top of the roof beneath it.
        for (int k = 0; k < 5; ++k) {
            const float y0 = k * 0.16f, hw = 0.36f - k * 0.055f;
            f.rect(-hw, y0, hw, y0 + 0.12f, wall);
            f.rect(-hw * 0.3f, y0, hw * 0.3f, y0 + 0.09f, window);
            f.poly({{-hw - 0.16f, y0 + 0.12f},
                    {hw + 0.16f, y0 + 0.12f},
                    {hw + 0.04f, y0 + 0.17f},
                    {-hw - 0.04f, y0 + 0.17f}},
                   roof);
            f.poly({{-hw - 0.16f, y0 + 0.12f}, {-hw - 0.2f, y0 + 0.15f}, {-hw - 0.1f, y0 + 0.13f}}, roof);
            f.poly({{hw + 0.16f, y0 + 0.12f}, {hw + 0.2f, y0 + 0.15f}, {hw + 0.1f, y0 + 0.13f}}, roof);
        }
        f.seg(0, 0.8f, 0, 0.98f, 0.02f, rgb(200, 170, 60));
    } else if (kind == "dome") {
        const Col wall = rgb(235, 230, 220);
        for (float x : {-0.78f, 0.78f}) {
            f.rect(x - 0.05f, 0, x + 0.05f, 0.72f, wall);
            f.poly({{x - 0.06f, 0.72f}, {x + 0.06f, 0.72f}, {x, 0.86f}}, wall);
        }
        f.rect(-0.6f, 0, 0.6f, 0.3f, wall);
        f.rect(-0.35f, 0.3f, 0.35f, 0.42f, darker(wall, 0.05f));
        // The frame has no half-ellipse helper, so this fills the canvas directly and must do two
        // things itself: scale by f.s and pass the colour through f.look. Without the latter the
        // dome would keep its blue in the fog or under the veil.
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
    } else if (kind == "arch") {
        f.rect(-0.65f, 0, 0.65f, 0.68f, stone);
        f.rect(-0.7f, 0.68f, 0.7f, 0.8f, lighter(stone, 0.1f));
        f.rect(-0.6f, 0.8f, 0.6f, 0.86f, stoneDark);
        f.archway(0, 0, 0.22f, 0.52f, p.skyLow);
        f.archway(-0.47f, 0, 0.07f, 0.3f, p.skyLow);
        f.archway(0.47f, 0, 0.07f, 0.3f, p.skyLow);
        for (float x : {-0.32f, 0.32f}) f.rect(x - 0.025f, 0.05f, x + 0.025f, 0.66f, stoneDark);
    } else if (kind == "wheel") {
        const V2 hub{0, 0.5f};
        f.seg(-0.35f, 0, hub.x, hub.y, 0.035f, metal);
        f.seg(0.35f, 0, hub.x, hub.y, 0.035f, metal);
        f.ringAt(hub.x, hub.y, 0.45f, 0.025f, rgb(230, 230, 235));
        f.ringAt(hub.x, hub.y, 0.4f, 0.01f, rgb(200, 200, 210));
        for (int k = 0; k < 12; ++k) {
            const float a = k * kPi / 6 + level * 0.1f;
            f.seg(hub.x, hub.y, hub.x + std::cos(a) * 0.45f, hub.y + std::sin(a) * 0.45f, 0.008f,
                  rgb(210, 210, 220));
            // The cabins are boxes hung below their point on the rim and are not rotated, so they
            // stay upright as `level` turns the spokes.
            f.rect(hub.x + std::cos(a) * 0.45f - 0.04f, hub.y + std::sin(a) * 0.45f - 0.07f,
                   hub.x + std::cos(a) * 0.45f + 0.04f, hub.y + std::sin(a) * 0.45f - 0.005f,
                   p.extra[static_cast<size_t>(k % 6)], 0.015f);
        }
        f.disc(hub.x, hub.y, 0.04f, metal);
    } else if (kind == "skyscraper") {
        const Col glass = mix(p.skyTop, rgb(40, 60, 90), 0.5f);
        f.rect(-0.28f, 0, 0.28f, 0.55f, glass);
        f.rect(-0.2f, 0.55f, 0.2f, 0.75f, lighter(glass, 0.1f));
        f.rect(-0.12f, 0.75f, 0.12f, 0.88f, lighter(glass, 0.2f));
        f.seg(0, 0.88f, 0, 1.0f, 0.015f, rgb(190, 190, 200));
        for (float y = 0.03f; y < 0.86f; y += 0.045f)
            for (float x = -0.25f; x < 0.25f; x += 0.06f) {
                // The tower steps in twice, with half-widths 0.28, 0.2 and 0.12. These limits are
                // 0.03 less, so the one window grid fits each block and leaves a margin. Adding
                // 0.02 tests roughly the middle of a window and not its left edge.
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

// Takes its own generator from the caller, so the bursts can differ between states while the
// landmark's setting comes from another one. Each burst has 16 rays that start at 30% of the
// radius, leaving a hollow middle over the glow.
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

// Returns false for an unknown look before it draws anything. The entry's state selects hidden,
// building, veiled or one of the producing levels; the shared background comes first, then the
// landmark, then the extras of that state.
bool drawLandmarkPicture(Canvas& c, const ArtEntry& e, uint64_t seed) {
    static const std::vector<std::string> kinds = {"tower",  "pyramid",    "bridge",  "lighthouse", "castle",
                                                   "temple", "windmill",   "pagoda",  "dome",       "arch",
                                                   "wheel",  "skyscraper", "obelisk", "arena",      "statue"};
    if (std::find(kinds.begin(), kinds.end(), e.look) == kinds.end()) return false;
    Rng r(hashText(e.look, 99));  // the same setting in every state of one landmark
    // Seeded by the caller and used for the fireworks, so they do not draw from the generator that
    // sets the scene.
    Rng stateRng(seed);
    const float w = W(c), h = H(c);
    Palette p = randomPalette(r);
    const int n = std::max(1, e.stages);
    // With 4 stages, state 0 is hidden, states 1 to 4 give -4 to -1, state 5 is the veil at 0 and
    // states 6 to 8 give 1 to 3. Hidden is negative as well, so the code below checks `hidden`
    // separately before treating a negative level as building.
    const int level = e.state - n - 1;  // -1 building or hidden, 0 veiled, 1..3 producing
    const bool hidden = e.state == 0;
    const float ground = h * 0.8f;

    // The sky tells the level: day, golden evening, festive night.
    Col top = p.skyTop, low = p.skyLow;
    // The comma joins both assignments into one statement, so each pair belongs to its own branch
    // without braces.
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
    // The ground is at 0.8 h and one unit is 0.62 h, so a landmark of full height ends at 0.18 h
    // and leaves sky above it. The frame keeps a reference to `look`, whose mode has just been
    // settled.
    const Frame f{c, {w / 2, ground}, h * 0.62f, look};
    if (level >= 2)
        glow(c, {w / 2, ground - h * 0.3f}, w * 0.5f,
             withAlpha(rgb(255, 230, 150), level >= 3 ? 0.45f : 0.25f));
    const bool building = !hidden && level < 0;
    // Divides by n + 1, so the last building state still lacks its top: with 4 stages the visible
    // part grows 0.2, 0.4, 0.6, 0.8, and the whole shape first appears under the veil.
    const float done = building ? static_cast<float>(e.state) / (n + 1) : 1.f;
    // The complete landmark is drawn in each state and fill skips the rows above this line, so the
    // walls already built stay identical from stage to stage. It has to be reset afterwards, or
    // the crane and the upper scaffolding would be cut off too.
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
            // A stage counts as finished once the next has begun, so state 3 shows two gold
            // markers. The row is centred: with 4 stages the offsets are -1.5, -0.5, 0.5 and 1.5
            // steps.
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
            // Keeps trees from standing in front of the landmark. On a square canvas the limit is
            // about 0.34 of the width, so of the seven places just the first and the last are
            // used.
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
        // A haze of 25% to 50% over all that was drawn, so it also softens the dark shape. The
        // question mark follows so that it stays clear; if the font is not found, the result of
        // text is ignored and the picture simply lacks the mark.
        c.paintAll([&](V2 q) {
            return withAlpha(
                rgb(190, 195, 215),
                0.25f + 0.25f * fbm(q.x / 60, q.y / 60, 7u + static_cast<uint32_t>(e.landmark), 4));
        });
        text(c, "?", w / 2, h * 0.45f, h * 0.4f, rgb(255, 255, 255, 0.9f), 4);
    }
    // One gold star per producing level, centred under the landmark: level 1 puts it at 0.5 of the
    // width, level 3 at 0.4, 0.5 and 0.6.
    if (level >= 1)
        for (int s = 0; s < level; ++s)
            poly(c,
                 starPoints({w * (0.5f + (s - (level - 1) / 2.f) * 0.1f), h * 0.92f}, w * 0.035f, w * 0.015f,
                            5),
                 rgb(255, 215, 60));
    return true;
}

}  // namespace art
