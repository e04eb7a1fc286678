// Drawing the interface sprites, icons, chests, avatars, banners, cutter masks and fills.
#include "Sprites.h"

#include <functional>

namespace art {
namespace {

using Dist = std::function<float(V2)>;

// The canvas size comes back as float so that ratios such as w / 2 or w * 0.46f in the drawing
// code don't fall into integer division.
float W(const Canvas& c) {
    return static_cast<float>(c.width());
}
float H(const Canvas& c) {
    return static_cast<float>(c.height());
}

// Distance of a symbol centred on o, s its half size.
Dist iconShape(const std::string& name, V2 o, float s) {
    // Maps symbol coordinates to canvas pixels: (0, 0) is the centre, 1 is the half size s, and y
    // grows downwards, so at(0, -0.8f) lies near the top. The returned closures copy this helper,
    // o and s, so they stay valid after iconShape returns. In every shape below a negative
    // distance means inside: std::min joins parts, std::max keeps their overlap, and std::max with
    // a negated distance cuts a part away.
    auto at = [o, s](float x, float y) { return V2{o.x + x * s, o.y + y * s}; };
    if (name == "gear")
        return [=](V2 p) {
            // The disc reaches 0.55 s and the teeth start at 0.68 - 0.16 = 0.52 s, so they overlap
            // slightly and no gap opens at their roots.
            float d = sd::circle(p, o, s * 0.55f);
            for (int k = 0; k < 8; ++k) {
                // The sample point is turned about the centre instead of the tooth, so one upright
                // box at the top serves for eight teeth, 45 degrees apart.
                const V2 l = rotate(p, o, -k * kPi / 4);
                d = std::min(d, sd::box(l, {o.x, o.y - s * 0.68f}, s * 0.13f, s * 0.16f, s * 0.03f));
            }
            // The hole is cut last, from the finished union of disc and teeth.
            return std::max(d, -sd::circle(p, o, s * 0.22f));
        };
    if (name == "back")
        return [=](V2 p) {
            // The shaft runs from x = 0.3 - 0.42 = -0.12 to 0.72, so it starts inside the
            // arrowhead, whose flat side is at -0.05.
            return std::min(sd::polygon(p, {at(-0.75f, 0), at(-0.05f, -0.6f), at(-0.05f, 0.6f)}),
                            sd::box(p, at(0.3f, 0), s * 0.42f, s * 0.18f, s * 0.05f));
        };
    if (name == "play")
        return [=](V2 p) {
            // Subtracting a constant from the distance pushes the outline outwards by that amount,
            // here 4% of s.
            return sd::polygon(p, {at(-0.4f, -0.6f), at(0.6f, 0), at(-0.4f, 0.6f)}) - s * 0.04f;
        };
    if (name == "clock")
        return [=](V2 p) {
            return std::min({sd::ring(p, o, s * 0.58f, s * 0.09f), sd::segment(p, o, at(0, -0.4f), s * 0.07f),
                             sd::segment(p, o, at(0.3f, 0.1f), s * 0.07f)});
        };
    if (name == "trophy")
        return [=](V2 p) {
            // The cup is an ellipse cut off flat: p.y minus the limit is positive below y = -0.25
            // + 0.3 = 0.05, so std::max drops what hangs under that line. The stem, centred on
            // 0.25 with half height 0.2, begins at that same 0.05.
            const float cup = std::max(sd::ellipse(p, at(0, -0.25f), s * 0.42f, s * 0.5f),
                                       p.y - at(0, -0.25f).y - s * 0.3f);
            const float top = sd::box(p, at(0, -0.62f), s * 0.45f, s * 0.08f);
            const float handles = std::min(sd::ring(p, at(-0.45f, -0.3f), s * 0.18f, s * 0.05f),
                                           sd::ring(p, at(0.45f, -0.3f), s * 0.18f, s * 0.05f));
            return std::min({cup, top, handles, sd::box(p, at(0, 0.25f), s * 0.08f, s * 0.2f),
                             sd::box(p, at(0, 0.55f), s * 0.35f, s * 0.1f, s * 0.03f)});
        };
    if (name == "podium")
        return [=](V2 p) {
            // The three bars differ in height but share a floor: 0.15 + 0.5, 0.35 + 0.3 and 0.45 +
            // 0.2 all come to 0.65. Changing a bar's height means moving its centre by the same
            // amount.
            return std::min({sd::box(p, at(0, 0.15f), s * 0.22f, s * 0.5f),
                             sd::box(p, at(-0.48f, 0.35f), s * 0.22f, s * 0.3f),
                             sd::box(p, at(0.48f, 0.45f), s * 0.22f, s * 0.2f),
                             sd::polygon(p, starPoints(at(0, -0.6f), s * 0.22f, s * 0.1f, 5))});
        };
    if (name == "grid")
        return [=](V2 p) {
            // Starts far above any distance on a canvas, so the first cell replaces it. Cells sit
            // 0.42 apart and are 0.34 wide, which leaves gaps of 0.08.
            float d = 1e9f;
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i)
                    d = std::min(d, sd::box(p, at(-0.42f + i * 0.42f, -0.42f + j * 0.42f), s * 0.17f,
                                            s * 0.17f, s * 0.04f));
            return d;
        };
    if (name == "tower")
        return [=](V2 p) {
            const float body = sd::polygon(
                p, {at(-0.5f, 0.7f), at(-0.08f, -0.5f), at(0, -0.8f), at(0.08f, -0.5f), at(0.5f, 0.7f)});
            // The arch is a circle centred at 0.75, just below the tower's foot at 0.7, so the
            // opening reaches the lower edge instead of floating as a hole.
            return std::max(std::min(body, sd::box(p, at(0, 0.05f), s * 0.38f, s * 0.05f)),
                            -sd::circle(p, at(0, 0.75f), s * 0.25f));
        };
    if (name == "frame")
        return [=](V2 p) {
            // The inner box is cut from the outline alone. The hill and the circle lie within that
            // opening, so they have to be joined afterwards or the cut would remove them.
            const float outline =
                std::max(sd::box(p, o, s * 0.7f, s * 0.55f, s * 0.05f), -sd::box(p, o, s * 0.55f, s * 0.4f));
            const float hill = sd::polygon(
                p, {at(-0.55f, 0.4f), at(-0.15f, -0.1f), at(0.15f, 0.2f), at(0.3f, 0.05f), at(0.55f, 0.4f)});
            return std::min({outline, hill, sd::circle(p, at(0.3f, -0.2f), s * 0.1f)});
        };
    if (name == "path")
        return [=](V2 p) {
            return std::min({sd::circle(p, at(-0.55f, 0.45f), s * 0.16f), sd::circle(p, at(0, 0), s * 0.16f),
                             sd::circle(p, at(0.5f, -0.35f), s * 0.16f),
                             sd::segment(p, at(-0.55f, 0.45f), at(0, 0), s * 0.06f),
                             sd::segment(p, at(0, 0), at(0.5f, -0.35f), s * 0.06f),
                             sd::segment(p, at(0.5f, -0.35f), at(0.5f, -0.85f), s * 0.05f),
                             sd::polygon(p, {at(0.5f, -0.85f), at(0.85f, -0.72f), at(0.5f, -0.6f)})});
        };
    if (name == "replay")
        return [=](V2 p) {
            // The cut box covers x from 0.05 to 0.65 and y from -0.65 to -0.05, the ring's upper
            // right part. The arrowhead is then placed at that gap, so it reads as the end of the
            // arc.
            const float arc = std::max(sd::ring(p, o, s * 0.5f, s * 0.11f),
                                       -sd::box(p, at(0.35f, -0.35f), s * 0.3f, s * 0.3f));
            return std::min(arc, sd::polygon(p, {at(0.15f, -0.75f), at(0.55f, -0.5f), at(0.15f, -0.22f)}));
        };
    if (name == "wand")
        return [=](V2 p) {
            return std::min(sd::segment(p, at(-0.6f, 0.6f), at(0.2f, -0.2f), s * 0.09f),
                            sd::polygon(p, starPoints(at(0.35f, -0.35f), s * 0.4f, s * 0.17f, 5)));
        };
    if (name == "noads")
        return [=](V2 p) {
            return std::min(sd::ring(p, o, s * 0.62f, s * 0.12f),
                            sd::segment(p, at(-0.44f, -0.44f), at(0.44f, 0.44f), s * 0.12f));
        };
    if (name == "lock")
        return [=](V2 p) {
            // Only the ring's part above y = -0.1 is kept as the bow. Two straight segments at x =
            // -0.33 and 0.33, the ring's radius, carry it down to the body, whose top is at 0.3 -
            // 0.38 = -0.08.
            const float shackle =
                std::max(sd::ring(p, at(0, -0.2f), s * 0.33f, s * 0.09f), p.y - at(0, -0.1f).y);
            const float body = std::max(sd::box(p, at(0, 0.3f), s * 0.5f, s * 0.38f, s * 0.08f),
                                        -sd::circle(p, at(0, 0.25f), s * 0.1f));
            return std::min({shackle, body, sd::segment(p, at(-0.33f, -0.2f), at(-0.33f, -0.05f), s * 0.09f),
                             sd::segment(p, at(0.33f, -0.2f), at(0.33f, -0.05f), s * 0.09f)});
        };
    if (name == "bulb" || name == "mbulb")
        return [=](V2 p) {
            float d = std::min(
                {sd::circle(p, at(0, -0.15f), s * 0.42f),
                 sd::box(p, at(0, 0.38f), s * 0.2f, s * 0.16f, s * 0.05f),
                 sd::polygon(p, {at(-0.3f, 0.1f), at(0.3f, 0.1f), at(0.2f, 0.25f), at(-0.2f, 0.25f)})});
            // Five short rays fan out around straight up, which is -pi/2 because y grows
            // downwards. The steps are 0.55 radians, so the outer rays lean 1.1 radians (about 63
            // degrees) to either side.
            for (int k = 0; k < 5; ++k) {
                const float a = -kPi / 2 + (k - 2) * 0.55f;
                d = std::min(d,
                             sd::segment(p, at(std::cos(a) * 0.62f, -0.15f + std::sin(a) * 0.62f),
                                         at(std::cos(a) * 0.85f, -0.15f + std::sin(a) * 0.85f), s * 0.05f));
            }
            // The two bulb names share one closure, which holds its own copy of the name. This
            // variant adds a block of two by two small squares at the lower right.
            if (name == "mbulb")
                for (int j = 0; j < 2; ++j)
                    for (int i = 0; i < 2; ++i)
                        d = std::min(
                            d, sd::box(p, at(0.5f + i * 0.22f, 0.5f + j * 0.22f), s * 0.09f, s * 0.09f));
            return d;
        };
    if (name == "zap")
        return [=](V2 p) {
            return sd::polygon(p, {at(0.1f, -0.85f), at(-0.45f, 0.1f), at(-0.02f, 0.1f), at(-0.15f, 0.85f),
                                   at(0.45f, -0.15f), at(0.02f, -0.15f)});
        };
    if (name == "glass")
        return [=](V2 p) {
            return std::min(sd::ring(p, at(-0.15f, -0.15f), s * 0.4f, s * 0.1f),
                            sd::segment(p, at(0.17f, 0.17f), at(0.6f, 0.6f), s * 0.13f));
        };
    if (name == "swap")
        return [=](V2 p) {
            return std::min({sd::segment(p, at(-0.55f, -0.25f), at(0.3f, -0.25f), s * 0.09f),
                             sd::polygon(p, {at(0.25f, -0.55f), at(0.7f, -0.25f), at(0.25f, 0.05f)}),
                             sd::segment(p, at(0.55f, 0.3f), at(-0.3f, 0.3f), s * 0.09f),
                             sd::polygon(p, {at(-0.25f, 0), at(-0.7f, 0.3f), at(-0.25f, 0.6f)})});
        };
    if (name == "piece")
        return [=](V2 p) {
            // The tabs at the top and right are joined to the body before the notch on the left is
            // cut out.
            const float body = sd::box(p, at(0, 0.08f), s * 0.45f, s * 0.45f, s * 0.04f);
            return std::max(std::min({body, sd::circle(p, at(0, -0.5f), s * 0.17f),
                                      sd::circle(p, at(0.55f, 0.08f), s * 0.17f)}),
                            -sd::circle(p, at(-0.45f, 0.08f), s * 0.15f));
        };
    if (name == "cancel")
        return [=](V2 p) {
            return std::min(sd::segment(p, at(-0.45f, -0.45f), at(0.45f, 0.45f), s * 0.13f),
                            sd::segment(p, at(0.45f, -0.45f), at(-0.45f, 0.45f), s * 0.13f));
        };
    if (name == "book")
        return [=](V2 p) {
            return std::min(
                {sd::polygon(p, {at(-0.7f, -0.45f), at(-0.05f, -0.35f), at(-0.05f, 0.55f), at(-0.7f, 0.45f)}),
                 sd::polygon(p, {at(0.05f, -0.35f), at(0.7f, -0.45f), at(0.7f, 0.45f), at(0.05f, 0.55f)})});
        };
    // "star" has no branch of its own and ends here, and so does any name not listed above: a
    // misspelled icon name gives a star, not an error.
    return [=](V2 p) { return sd::polygon(p, starPoints(o, s * 0.7f, s * 0.3f, 5)); };
}

// Turns an item number into an icon name by its place in the table, so the order of the names is
// part of the contract with the item numbers. A number outside the table gives "star", which is
// also the regular entry for item 8.
const char* itemIconName(int item) {
    static const char* names[11] = {"bulb",  "zap",  "glass", "swap",   "mbulb", "replay",
                                    "piece", "wand", "star",  "cancel", "book"};
    // The upper bound is written out separately from the array size, so a twelfth name needs both
    // numbers changed.
    return item >= 0 && item <= 10 ? names[item] : "star";
}

// Draws the named symbol in one flat colour, with a soft black copy beneath it unless shadow is
// false. The copy goes first so that the symbol covers it.
void drawIcon(Canvas& c, const std::string& name, V2 o, float s, Col col, bool shadow = true) {
    // The fill boxes reach 1.2 s from the centre. The tallest symbol, the bulb, has a ray up to y
    // = -0.15 - 0.85 = -1.0 plus its line width, so a symbol that reaches much further would be
    // clipped.
    const Dist d = iconShape(name, o, s);
    if (shadow)
        c.fillSolid(
            o.x - s * 1.2f, o.y - s * 1.2f + 2, o.x + s * 1.2f, o.y + s * 1.2f + 3,
            [&](V2 p) {
                // Sampling 2.5 pixels higher shifts the shape 2.5 pixels down: an edge at y = 10
                // appears at 12.5. The box around this fill is moved by 2 and 3 pixels to hold it.
                return d({p.x, p.y - 2.5f});
            },
            rgb(0, 0, 0, 0.3f));
    c.fillSolid(o.x - s * 1.2f, o.y - s * 1.2f, o.x + s * 1.2f, o.y + s * 1.2f, d, col);
}

// A round glossy button in the skin's colour.
void roundButton(Canvas& c, Col base, float pressed) {
    const float w = W(c), h = H(c);
    // A pressed value of 1 lowers the centre by 2 pixels and takes 2 off the radius, so the lower
    // edge stays put. On a 100-pixel canvas the shadow ends at 50 + 3 + 46 = 99 at rest and at 52
    // + 3 + 44 = 99 when pressed, in both cases within the canvas.
    const V2 o{w / 2, h / 2 + pressed * 2};
    const float r = std::min(w, h) * 0.46f - pressed * 2;
    circle(c, {o.x, o.y + 3}, r, rgb(0, 0, 0, 0.3f));
    c.fill(
        o.x - r, o.y - r, o.x + r, o.y + r, [&](V2 p) { return sd::circle(p, o, r); },
        [&](V2 p) {
            // The blend factor runs from 0 at the top of the disc to 1 at its bottom, and the
            // clamp covers samples just outside it. Pressing darkens the lower end from 0.25 to
            // 0.45.
            return mix(lighter(base, 0.25f), darker(base, 0.25f + pressed * 0.2f),
                       std::clamp((p.y - o.y + r) / (2 * r), 0.f, 1.f));
        });
    ringShape(c, o, r - 2, 3, withAlpha(lighter(base, 0.5f), 0.7f));
    ellipse(c, {o.x, o.y - r * 0.5f}, r * 0.6f, r * 0.25f, rgb(255, 255, 255, 0.22f));
}

// Paints a raised rounded card: a shadow, then the face 2 pixels higher, then a light line inside
// its edge. The insets used here are what sliceBorder adds to the corner radius, so the two belong
// together.
void panel(Canvas& c, Col base, float radius) {
    const float w = W(c), h = H(c);
    boxGradient(c, 2, 4, w - 4, h - 6, rgb(0, 0, 0, 0.35f), rgb(0, 0, 0, 0.35f), radius);
    boxGradient(c, 2, 2, w - 4, h - 6, lighter(base, 0.3f), darker(base, 0.15f), radius);
    c.fillSolid(
        0, 0, w, h,
        [&](V2 p) {
            // Taking the absolute distance minus 1.2 turns the filled box into a line about 2.4
            // pixels wide along its edge. The line's box spans y from 3 to h - 7, inside the face,
            // which spans 2 to h - 4.
            return std::fabs(sd::box(p, {w / 2, h / 2 - 2}, w / 2 - 4, h / 2 - 5, radius - 2)) - 1.2f;
        },
        rgb(255, 255, 255, 0.5f));
}

// The panel's corner radius for a sprite of that size, as drawSprite draws the "panel" look.
float panelRadius(float w, float h) {
    // Both drawSprite and sliceBorder take the radius from here. The first passes the canvas size
    // and the second the sprite's stated size, so they agree as long as the canvas is made in that
    // size.
    return std::min(w, h) * 0.3f;
}

// Draws one frame of the chest. lift raises it in pixels, squash flattens and widens it, lidOpen
// is the lid's angle in radians with 0 for closed, and light from 0 to 1 sets the strength of the
// glow from inside.
void chest(Canvas& c, const Palette& p, float lift, float squash, float lidOpen, float light) {
    const float w = W(c), h = H(c);
    // Squashing widens the body by half of what it takes from the height, as a fraction: 0.25
    // gives 112.5% of the width and 75% of the height.
    const float bw = w * 0.7f * (1 + squash * 0.5f), bh = h * 0.36f * (1 - squash);
    const float cx = w / 2, bottom = h * 0.9f - lift;
    const Col wood = mix(rgb(150, 95, 50), p.main, 0.35f), band = rgb(235, 190, 70);
    // The ground shadow ignores the lift and stays at 0.92 h, but narrows as the chest rises: a
    // lift of 0.12 h leaves 88% of its width. That is what makes the jump read as height.
    ellipse(c, {cx, h * 0.92f}, w * 0.36f * (1 - lift / h), h * 0.04f, rgb(0, 0, 0, 0.3f));
    // The light is painted before the wood, so the body covers the part of the glow that falls
    // over it.
    if (light > 0) {
        for (int k = 0; k < 9; ++k) {
            // Nine thin triangles fan out from the middle of the body's top edge, 0.22 radians
            // apart and 0.14 wide. Their sides are a full canvas height long, so the upright ones
            // run off the top.
            const float a = -kPi / 2 + (k - 4) * 0.22f;
            const V2 o{cx, bottom - bh};
            poly(c,
                 {o,
                  {o.x + std::cos(a - 0.07f) * h, o.y + std::sin(a - 0.07f) * h},
                  {o.x + std::cos(a + 0.07f) * h, o.y + std::sin(a + 0.07f) * h}},
                 withAlpha(rgb(255, 240, 170), 0.35f * light));
        }
        glow(c, {cx, bottom - bh}, w * 0.45f, withAlpha(rgb(255, 235, 150), 0.8f * light));
    }
    boxGradient(c, cx - bw / 2, bottom - bh, bw, bh, lighter(wood, 0.1f), darker(wood, 0.3f), 4);
    for (float x : {cx - bw * 0.32f, cx + bw * 0.32f})
        box(c, x - bw * 0.05f, bottom - bh, bw * 0.1f, bh, band);
    // The lid turns on its back edge: its front face shortens as it opens, then its inside shows.
    const float lidH = h * 0.2f * (1 - squash);
    // The cosine serves as the lid's visible front height: 1 when closed, 0 when upright at pi/2,
    // negative once it leans back. Its sign also picks which of the two drawings below is used.
    const float k = std::cos(lidOpen);
    const float lidTop = bottom - bh - lidH * std::max(k, 0.f);
    if (k >= 0) {
        // The lid overhangs the body by 2 pixels on either side and overlaps it by 2 below, which
        // hides the seam. Its corner radius shrinks from 10 to 2 together with its height, so a
        // nearly upright lid isn't rounder than it is tall.
        boxGradient(c, cx - bw / 2 - 2, lidTop, bw + 4, bottom - bh - lidTop + 2, lighter(wood, 0.25f), wood,
                    8 * k + 2);
        for (float x : {cx - bw * 0.32f, cx + bw * 0.32f})
            box(c, x - bw * 0.05f, lidTop, bw * 0.1f, bottom - bh - lidTop + 2, band);
        // The clasp goes on after lid and body because it straddles their seam, from 0.05 h above
        // it to 0.04 h below.
        box(c, cx - bw * 0.08f, bottom - bh - h * 0.05f, bw * 0.16f, h * 0.09f, band, 3);
        circle(c, {cx, bottom - bh - h * 0.01f}, h * 0.015f, rgb(90, 60, 30));
    } else {
        // Past upright the lid leans back: its inside shows above the chest, widening towards its edge.
        const float rise = lidH * (0.5f + 0.7f * -k), y0 = bottom - bh;
        poly(c,
             {{cx - bw / 2, y0},
              {cx + bw / 2, y0},
              {cx + bw / 2 + bw * 0.06f, y0 - rise},
              {cx - bw / 2 - bw * 0.06f, y0 - rise}},
             darker(wood, 0.45f));
        line(c, {cx - bw / 2 - bw * 0.06f, y0 - rise}, {cx + bw / 2 + bw * 0.06f, y0 - rise}, 5, band);
        // A bright strip along the opening ties the lid to the body. Its opacity goes from 0.2
        // without light to 1 at full light.
        box(c, cx - bw / 2 + 6, y0 - 4, bw - 12, 6, rgb(255, 220, 120, 0.8f * light + 0.2f));
    }
}

void avatar(Canvas& c, int number, bool special) {
    // The generator is seeded from the avatar's number alone, so the picture doesn't depend on
    // what was drawn before it. Later features take their values from the same stream, so a random
    // draw added or removed here changes what follows it for existing avatars.
    Rng r(hashText("avatar", static_cast<uint64_t>(number)));
    const float w = W(c), h = H(c);
    const V2 o{w / 2, h / 2};
    const float rad = w * 0.46f;
    const Col bg = hsv(r.f(0, 1), r.f(0.4f, 0.7f), 0.9f);
    c.fill(
        0, 0, w, h, [&](V2 p) { return sd::circle(p, o, rad); },
        [&](V2 p) { return mix(lighter(bg, 0.2f), darker(bg, 0.15f), p.y / h); });
    const int kind = r.i(0, 5);  // person, cat, bear, fox, owl, robot
    // A person picks one of four skin tones. The others get a random warm hue, which the robot
    // shifts by 0.55 into the blues. The branches use different numbers of draws, so the stream
    // differs by kind from here on.
    const Col fur = kind == 0
                        ? r.pick(std::vector<Col>{rgb(255, 220, 185), rgb(230, 180, 140), rgb(180, 125, 85),
                                                  rgb(120, 80, 55)})
                        : hsv(r.f(0, 0.15f) + (kind == 5 ? 0.55f : 0), r.f(0.3f, 0.7f), r.f(0.55f, 0.9f));
    // The face sits a little below the centre of the badge to leave room for ears, hair or an
    // antenna above it.
    const V2 face{o.x, o.y + h * 0.06f};
    const float fr = w * 0.27f;
    auto inside = [&](V2 p) { return sd::circle(p, o, rad); };
    // The shoulders are an ellipse cut to the badge's disc by std::max with inside, otherwise they
    // would stick out below the rim. They go in before the head, which covers their top.
    c.fillSolid(
        0, h * 0.7f, w, h,
        [&](V2 p) {
            return std::max(sd::ellipse(p, {o.x, h * 0.98f}, w * 0.32f, h * 0.2f), inside(p));
        },
        hsv(r.f(0, 1), 0.6f, 0.6f));
    // Ears, tufts and antenna are painted before the head so that it hides their inner ends. The
    // factor d of -1 and 1 mirrors a single set of coordinates to both sides.
    if (kind == 1 || kind == 3) {
        for (float d : {-1.f, 1.f})
            poly(c,
                 {{face.x + d * fr * 0.9f, face.y - fr * 0.2f},
                  {face.x + d * fr * 0.8f, face.y - fr * 1.35f},
                  {face.x + d * fr * 0.2f, face.y - fr * 0.85f}},
                 fur);
    } else if (kind == 2) {
        for (float d : {-1.f, 1.f}) circle(c, {face.x + d * fr * 0.75f, face.y - fr * 0.8f}, fr * 0.35f, fur);
    } else if (kind == 4) {
        for (float d : {-1.f, 1.f})
            poly(c,
                 {{face.x + d * fr * 0.3f, face.y - fr * 0.8f},
                  {face.x + d * fr * 0.9f, face.y - fr * 1.2f},
                  {face.x + d * fr * 0.95f, face.y - fr * 0.4f}},
                 fur);
    } else if (kind == 5) {
        line(c, {face.x, face.y - fr}, {face.x, face.y - fr * 1.45f}, 3, darker(fur, 0.3f));
        circle(c, {face.x, face.y - fr * 1.5f}, fr * 0.13f, rgb(250, 80, 80));
    }
    if (kind == 5)
        box(c, face.x - fr, face.y - fr, fr * 2, fr * 1.9f, fur, fr * 0.3f);
    else
        circle(c, face, fr, fur);
    if (kind == 0) {
        const Col hair = r.pick(std::vector<Col>{rgb(60, 40, 30), rgb(200, 150, 60), rgb(140, 60, 30),
                                                 rgb(30, 30, 35), rgb(230, 230, 230)});
        c.fillSolid(
            face.x - fr * 1.1f, face.y - fr * 1.2f, face.x + fr * 1.1f, face.y,
            [&](V2 p) {
                // The hair is a circle slightly larger than the head and shifted up, kept only
                // above face.y - 0.35 fr. That line stays clear of the eyes, which are at face.y -
                // 0.05 fr.
                return std::max(sd::circle(p, {face.x, face.y - fr * 0.2f}, fr * 1.05f),
                                p.y - (face.y - fr * 0.35f));
            },
            hair);
    }
    // The pale muzzle goes on before the nose and mouth, which are drawn on top of it.
    if (kind == 3) ellipse(c, {face.x, face.y + fr * 0.45f}, fr * 0.55f, fr * 0.4f, rgb(250, 245, 240));
    // Owl and robot eyes get a white disc underneath, and the owl a larger pupil. The tiny
    // highlight is moved the same way on both eyes, not mirrored by d, so the light seems to come
    // from one side.
    for (float d : {-1.f, 1.f}) {
        const V2 eye{face.x + d * fr * 0.38f, face.y - fr * 0.05f};
        if (kind == 4 || kind == 5) circle(c, eye, fr * 0.3f, rgb(255, 255, 255));
        circle(c, eye, fr * (kind == 4 ? 0.17f : 0.12f), rgb(30, 30, 40));
        circle(c, {eye.x + fr * 0.04f, eye.y - fr * 0.04f}, fr * 0.04f, rgb(255, 255, 255));
    }
    if (kind == 4)
        poly(c,
             {{face.x - fr * 0.12f, face.y + fr * 0.2f},
              {face.x + fr * 0.12f, face.y + fr * 0.2f},
              {face.x, face.y + fr * 0.45f}},
             rgb(240, 170, 50));
    else
        circle(c, {face.x, face.y + fr * 0.3f}, fr * 0.09f, kind == 0 ? darker(fur, 0.3f) : rgb(60, 40, 40));
    // The mouth is a ring around the nose point of which only the part below face.y + 0.38 fr is
    // kept, since the second distance is positive above that line. The remaining lower arc makes a
    // smile.
    c.fillSolid(
        face.x - fr * 0.4f, face.y + fr * 0.3f, face.x + fr * 0.4f, face.y + fr * 0.75f,
        [&](V2 p) {
            return std::max(sd::ring(p, {face.x, face.y + fr * 0.3f}, fr * 0.3f, fr * 0.05f),
                            face.y + fr * 0.38f - p.y);
        },
        rgb(90, 40, 40));
    // The rim is drawn after the figure so that it covers whatever touches the badge's edge. The
    // special star comes last because it overlaps the rim.
    ringShape(c, o, rad - 2, 4, special ? rgb(245, 195, 50) : withAlpha(lighter(bg, 0.5f), 0.9f));
    if (special) poly(c, starPoints({w * 0.8f, h * 0.2f}, w * 0.14f, w * 0.06f, 5), rgb(255, 210, 60));
}

// Paints one of three wheel pictures around the canvas centre: layer 1 is the outer disc with its
// lamps, 2 the striped middle ring, and any other value the hub with its upward pointer.
void wheelLayer(Canvas& c, const Palette& p, int layer) {
    const float w = W(c), h = H(c);
    const V2 o{w / 2, h / 2};
    if (layer == 1) {
        const float r = w * 0.48f;
        c.fill(
            0, 0, w, h, [&](V2 q) { return sd::circle(q, o, r); },
            [&](V2 q) {
                // Adding pi moves the angle from -pi..pi to 0..2 pi. A point straight to the right
                // has a = pi, which gives 5.5 and so segment 5.
                const float a = std::atan2(q.y - o.y, q.x - o.x) + kPi;
                // The remainder folds the one case a = 2 pi, which would give 11, back to segment
                // 0.
                const int seg = static_cast<int>(a / (2 * kPi) * 11) % 11;
                // With eleven segments, two alternating colours would meet as equals where the
                // circle closes. The third colour prevents it: odd segments take main, 0 and 6
                // accent, and 2, 4, 8 and 10 light, so segment 10 next to segment 0 still differs.
                return seg % 2 ? p.main : (seg % 3 ? p.light : p.accent);
            });
        ringShape(c, o, r - 4, 8, darker(p.dark, 0.2f));
        // Twenty-two lamps make two per segment; they fall in turn on a segment's middle and on a
        // border.
        for (int k = 0; k < 22; ++k)
            circle(c, {o.x + std::cos(k * kPi / 11) * (r - 4), o.y + std::sin(k * kPi / 11) * (r - 4)}, 3.5f,
                   rgb(255, 240, 180));
    } else if (layer == 2) {
        c.fill(
            0, 0, w, h, [&](V2 q) { return sd::ring(q, o, w * 0.3f, w * 0.06f); },
            [&](V2 q) {
                // The ring is split into 16 stripes of 22.5 degrees. At an angle of exactly 2 pi
                // the index is 16, which is even like 0, so the pattern closes without a further
                // remainder.
                return static_cast<int>((std::atan2(q.y - o.y, q.x - o.x) + kPi) / (2 * kPi) * 16) % 2
                           ? p.second
                           : lighter(p.second, 0.4f);
            });
        for (int k = 0; k < 8; ++k)
            circle(c, {o.x + std::cos(k * kPi / 4) * w * 0.3f, o.y + std::sin(k * kPi / 4) * w * 0.3f},
                   w * 0.025f, p.accent);
    } else {
        circle(c, o, w * 0.16f, darker(p.dark, 0.1f));
        poly(c, starPoints(o, w * 0.14f, w * 0.06f, 8), rgb(250, 210, 80));
        circle(c, o, w * 0.04f, p.light);
        poly(c,
             {{o.x - w * 0.05f, o.y - w * 0.15f}, {o.x + w * 0.05f, o.y - w * 0.15f}, {o.x, o.y - w * 0.26f}},
             p.accent);
    }
}

// Draws either a violet hexagon with a puzzle piece, for a token, or a round gold coin with a
// star, rim line and highlight. Both derive their sizes from the width and centre themselves on
// the canvas.
void coin(Canvas& c, bool token) {
    const float w = W(c), h = H(c);
    const V2 o{w / 2, h / 2};
    const float r = w * 0.44f;
    // The token returns early, so none of the coin's layers below are painted over it.
    if (token) {
        const auto hex = regularPoints(o, r, 6, 0);
        c.fill(
            0, 0, w, h, [&](V2 q) { return sd::polygon(q, hex); },
            [&](V2 q) { return mix(rgb(200, 140, 250), rgb(110, 50, 170), q.y / h); });
        drawIcon(c, "piece", o, r * 0.55f, rgb(255, 255, 255), false);
        return;
    }
    circle(c, o, r, rgb(190, 130, 20));
    c.fill(
        0, 0, w, h, [&](V2 q) { return sd::circle(q, o, r * 0.86f); },
        [&](V2 q) { return mix(rgb(255, 225, 90), rgb(230, 160, 30), q.y / h); });
    poly(c, starPoints(o, r * 0.5f, r * 0.22f, 5), rgb(250, 200, 50));
    ringShape(c, o, r * 0.7f, 2, rgb(200, 140, 20, 0.8f));
    ellipse(c, {o.x - r * 0.25f, o.y - r * 0.45f}, r * 0.3f, r * 0.12f, rgb(255, 255, 255, 0.5f));
}

// Draws one of four marks: 0 is a green disc with a tick, 1 a disc whose left half is filled, 2 a
// ring with a dot, and any other value a grey ring. Sizes and centre come from the width alone, so
// the canvas is expected to be square.
void dailyCheck(Canvas& c, const Palette& p, int variant) {
    const float w = W(c);
    const V2 o{w / 2, w / 2};
    const float r = w * 0.42f;
    if (variant == 0) {
        circle(c, o, r, rgb(70, 180, 90));
        c.fillSolid(
            0, 0, w, w,
            [&](V2 q) {
                // Both strokes of the tick share the point at (-0.1 r, 0.35 r), so the corner
                // closes without a gap.
                return std::min(
                    sd::segment(q, {o.x - r * 0.45f, o.y}, {o.x - r * 0.1f, o.y + r * 0.35f}, r * 0.12f),
                    sd::segment(q, {o.x - r * 0.1f, o.y + r * 0.35f}, {o.x + r * 0.5f, o.y - r * 0.35f},
                                r * 0.12f));
            },
            rgb(255, 255, 255));
    } else if (variant == 1) {
        circle(c, o, r, p.light);
        // q.x - o.x is positive to the right of the centre, so std::max keeps just the left half
        // of the inner disc.
        c.fillSolid(
            0, 0, w, w, [&](V2 q) { return std::max(sd::circle(q, o, r * 0.8f), q.x - o.x); }, p.accent);
        ringShape(c, o, r, 4, p.accent);
    } else {
        ringShape(c, o, r - 2, 5, variant == 2 ? p.main : rgb(170, 170, 175, 0.7f));
        if (variant == 2) circle(c, o, r * 0.2f, withAlpha(p.main, 0.5f));
    }
}

void logo(Canvas& c, const Palette& p) {
    const float w = W(c), h = H(c);
    const std::string word = "VANTORIL";
    // One step per letter plus half a step, split into a margin of a quarter step at either end.
    // For eight letters on 850 pixels the step is 100, the first tile starts at 25 and the last
    // ends at 725 + 92 = 817.
    const float s = w / (word.size() + 0.5f);
    for (size_t i = 0; i < word.size(); ++i) {
        // Odd letters sit 6% of the height above the middle line and even ones as much below it,
        // which gives the word its bounce.
        const float x = s * 0.25f + i * s, y = h * 0.5f + (i % 2 ? -h * 0.06f : h * 0.06f);
        boxGradient(c, x + 2, y - s * 0.45f + 3, s * 0.92f, s * 0.92f, rgb(0, 0, 0, 0.35f),
                    rgb(0, 0, 0, 0.35f), s * 0.15f);
        boxGradient(c, x, y - s * 0.45f, s * 0.92f, s * 0.92f, rgb(255, 248, 230), rgb(235, 215, 180),
                    s * 0.15f);
        text(c, word.substr(i, 1), x + s * 0.46f, y, s * 0.62f,
             i % 3 == 0 ? p.accent : darker(p.main, 0.35f));
    }
}

void progressFill(Canvas& c, const Palette& p) {
    const float w = W(c), h = H(c);
    const Col a = lighter(p.accent, 0.15f), b = p.main;
    c.fill(
        0, 0, w, h,
        [&](V2 q) {
            return sd::box(q, {w / 2, h / 2}, w / 2 - 1, h / 2 - 2, h * 0.4f);
        },
        [&](V2 q) {
            // x + y is constant along a diagonal, so the remainder by h gives slanted stripes that
            // repeat every h pixels, half of each period dimmed to 0.88.
            const float stripe = std::fmod(q.x + q.y, h) < h / 2 ? 1.f : 0.88f;
            // The colour blends from left to right, then is scaled by the stripe and by a vertical
            // shade falling from 1.1 at the top to 0.8 at the bottom, which makes the bar look
            // round.
            return scaled(mix(a, b, q.x / w), stripe * (1.1f - 0.3f * q.y / h));
        });
    box(c, h * 0.4f, h * 0.2f, w - h * 0.8f, h * 0.18f, rgb(255, 255, 255, 0.35f), h * 0.09f);
}

void houseArt(Canvas& c, int variant, bool banner) {
    const float w = W(c), h = H(c);
    Rng r(hashText("house-ad", static_cast<uint64_t>(variant)));
    Palette p = randomPalette(r);
    // Only the hue is replaced. The palette's finished colours stay as randomPalette made them, so
    // code that reads p.main or p.accent doesn't follow this change, while the hsv calls below do.
    p.hue = variant ? 0.33f : 0.08f;
    const char* title = variant ? "WORD GARDEN" : "LETTER QUEST";
    if (banner) {
        boxGradient(c, 0, 0, w, h, hsv(p.hue, 0.6f, 0.9f), hsv(p.hue + 0.05f, 0.8f, 0.55f), 12);
        // Takes the first four letters of the title for the tiles, so a title needs at least that
        // many. The tiles end at 0.2 + 3 * 0.55 + 0.5 = 2.35 heights, which suits only a canvas
        // much wider than it is high.
        for (int i = 0; i < 4; ++i) {
            const float x = h * 0.2f + i * h * 0.55f;
            boxGradient(c, x, h * 0.22f, h * 0.5f, h * 0.56f, rgb(255, 250, 235), rgb(230, 210, 170), 6);
            text(c, std::string(1, title[i]), x + h * 0.25f, h * 0.5f, h * 0.36f,
                 darker(hsv(p.hue, 0.7f, 0.6f), 0.2f));
        }
        text(c, title, w * 0.68f, h * 0.36f, h * 0.3f, rgb(255, 255, 255), 2);
        text(c, "Free word puzzles - tap to play", w * 0.68f, h * 0.72f, h * 0.15f, rgb(255, 250, 220));
        return;
    }
    // The full-page version paints a scene first, then a dark band under the title so that white
    // letters read on any background.
    drawScene(c, variant ? Scene::Flowers : Scene::Landscape, r, p);
    box(c, 0, h * 0.08f, w, h * 0.22f, rgb(0, 0, 0, 0.35f));
    text(c, title, w / 2, h * 0.16f, w * 0.085f, rgb(255, 255, 255), 3);
    text(c, "The new word puzzle", w / 2, h * 0.25f, h * 0.035f, rgb(255, 245, 210));
    for (int i = 0; i < 5; ++i) {
        // Tiles are spaced around the middle one, i = 2. The first starts at 0.5 - 0.33 - 0.075 =
        // 0.095 of the width and the last ends at 0.905, so the row is centred.
        const float s = w * 0.15f, x = w / 2 + (i - 2) * s * 1.1f - s / 2, y = h * 0.52f + (i % 2) * s * 0.2f;
        boxGradient(c, x, y, s, s, rgb(255, 250, 235), rgb(230, 210, 170), 10);
        text(c, std::string(1, "WORDS"[i]), x + s / 2, y + s / 2, s * 0.6f, hsv(p.hue + 0.5f, 0.7f, 0.5f));
    }
    boxGradient(c, w * 0.2f, h * 0.8f, w * 0.6f, h * 0.09f, rgb(120, 220, 90), rgb(50, 150, 40), h * 0.045f);
    text(c, "PLAY NOW", w / 2, h * 0.845f, h * 0.045f, rgb(255, 255, 255), 2);
}

// Draws a globe coloured from the bottom up: tenths from 0 to 10 says how much of its height is
// tinted gold, while the rest is greyed.
void globe(Canvas& c, int tenths) {
    const float w = W(c);
    const V2 o{w / 2, w / 2};
    const float r = w * 0.42f;
    // Height of the boundary in pixels, counted downwards: 0 tenths puts it at the bottom of the
    // disc and 10 at its top. On a 100-pixel canvas with 3 tenths it is 50 + 42 - 84 * 0.3 = 66.8.
    const float level = o.y + r - 2 * r * tenths / 10.f;
    c.fill(
        0, 0, w, w, [&](V2 q) { return sd::circle(q, o, r); },
        [&](V2 q) {
            // The noise seed is fixed, so the land stays in place from one stage to the next and
            // only the tint moves. The noise is sampled in pixels, so a canvas of another size
            // shows another stretch of coast.
            const bool land = fbm(q.x / 18, q.y / 18, 77, 3) > 0.52f;
            const Col sea = rgb(70, 130, 200), ground = rgb(90, 170, 90);
            Col col = land ? ground : sea;
            if (q.y < level)
                col = mix(col, rgb(120, 120, 130), 0.8f);
            else
                col = mix(col, rgb(255, 200, 40), 0.55f);
            return col;
        });
    ringShape(c, o, r, 3, rgb(60, 60, 80));
    // At 0 and 10 the boundary merely touches the disc's edge, so no dividing line is drawn.
    if (tenths > 0 && tenths < 10) line(c, {o.x - r, level}, {o.x + r, level}, 2, rgb(250, 210, 80));
}

void mosaicFrame(Canvas& c, const Palette& p, bool tray) {
    const float w = W(c), h = H(c);
    // The border thickness follows the height for a tray and the width otherwise. It also sets the
    // corner radii and the place of the light line, so the frame changes as a whole.
    const float t = tray ? h * 0.12f : w * 0.06f;
    c.fill(
        0, 0, w, h,
        [&](V2 q) {
            // Cutting the inner box out of the outer one leaves the middle unpainted, so what is
            // already on the canvas shows through. drawSprite relies on this when it lays the
            // frame over a finished banner scene.
            return std::max(sd::box(q, {w / 2, h / 2}, w / 2 - 1, h / 2 - 1, t),
                            -sd::box(q, {w / 2, h / 2}, w / 2 - t, h / 2 - t, t * 0.3f));
        },
        [&](V2 q) { return mix(lighter(p.main, 0.3f), darker(p.main, 0.3f), q.y / h); });
    c.fillSolid(
        0, 0, w, h,
        [&](V2 q) {
            // The line's box is inset by half the thickness, so the light line runs along the
            // middle of the border.
            return std::fabs(sd::box(q, {w / 2, h / 2}, w / 2 - t * 0.5f, h / 2 - t * 0.5f, t * 0.6f)) - 1;
        },
        rgb(255, 255, 255, 0.4f));
}

}  // namespace

// Draws a white puzzle-piece silhouette from a packed edge value with two bits per side: 1 adds a
// knob, 2 cuts a notch, and 0 or 3 leaves the side straight. For example 0x61, binary 01 10 00 01,
// has a knob on the left, a notch at the top, a straight right side and a knob at the bottom.
void drawPieceMask(Canvas& c, int edge) {
    const float w = W(c);
    // The canvas is 1.7094 cells wide so that knobs fit around the cell. A knob reaches 0.12 +
    // 0.17 = 0.29 of a cell beyond its edge, so a piece with knobs on opposite sides spans 1.58
    // cells.
    const float cell = w / 1.7094f, half = cell / 2;
    const V2 o{w / 2, w / 2};
    const float knob = cell * 0.17f, reach = cell * 0.12f;
    // Edges in bit order from the top bit: left, top, right, bottom; outward directions in picture rows.
    const V2 dirs[4] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    c.fillSolid(
        0, 0, w, w,
        [&](V2 q) {
            float d = sd::box(q, o, half, half);
            for (int k = 0; k < 4; ++k) {
                // Side k sits at bit 6 - 2k: shifts of 6, 4, 2 and 0 for left, top, right and
                // bottom, matching the order of dirs.
                const int form = (edge >> (6 - 2 * k)) & 3;
                const V2 mid = o + dirs[k] * half;
                // A knob's circle lies reach outside its edge and a notch's circle reach inside,
                // with the same radius. For two pieces side by side these are the same circle, so
                // knob and notch fit exactly; changing just one of the two lines breaks that.
                if (form == 1) d = std::min(d, sd::circle(q, mid + dirs[k] * reach, knob));
                if (form == 2) d = std::max(d, -sd::circle(q, mid + dirs[k] * reach * -1.f, knob));
            }
            return d;
        },
        rgb(255, 255, 255));
}

// A country's flag, simplified to its bands, crosses and one emblem, by ISO country code.
void flag(Canvas& c, const std::string& code) {
    const float w = W(c), h = H(c);
    const Col red = rgb(206, 32, 41), white = rgb(250, 250, 250), blue = rgb(0, 56, 147),
              navy = rgb(0, 36, 125);
    const Col green = rgb(0, 146, 70), yellow = rgb(255, 206, 0), orange = rgb(255, 136, 62),
              black = rgb(20, 20, 20);
    // Three upright bands. The first two are a pixel wider than a third so that no gap shows when
    // w / 3 isn't whole; the next band then paints over the extra pixel.
    auto vertical = [&](Col a, Col b, Col d) {
        box(c, 0, 0, w / 3 + 1, h, a);
        box(c, w / 3, 0, w / 3 + 1, h, b);
        box(c, 2 * w / 3, 0, w / 3, h, d);
    };
    // Three level bands, where middle is the centre band's share of the height and the outer two
    // split the rest. With h = 60 and middle = 0.5 the bands are 15, 30 and 15 high. The extra
    // pixel hides seams as in the upright version.
    auto horizontal = [&](Col a, Col b, Col d, float middle) {
        const float edge = (h - h * middle) / 2;
        box(c, 0, 0, w, edge + 1, a);
        box(c, 0, edge, w, h * middle + 1, b);
        box(c, 0, edge + h * middle, w, edge, d);
    };
    // Paints the crosses into any rectangle, so the same code serves for a whole flag and for a
    // corner quarter. Order matters: the diagonals go first, then the broad white cross over them,
    // then the narrower red one centred on the white.
    auto unionCross = [&](float x, float y, float cw, float ch) {
        box(c, x, y, cw, ch, navy);
        line(c, {x, y}, {x + cw, y + ch}, ch * 0.14f, white);
        line(c, {x + cw, y}, {x, y + ch}, ch * 0.14f, white);
        box(c, x, y + ch * 0.38f, cw, ch * 0.24f, white);
        box(c, x + cw * 0.42f, y, cw * 0.16f, ch, white);
        box(c, x, y + ch * 0.43f, cw, ch * 0.14f, red);
        box(c, x + cw * 0.455f, y, cw * 0.09f, ch, red);
    };
    auto star = [&](V2 o, float r, Col col) { poly(c, starPoints(o, r, r * 0.42f, 5), col); };
    // The code has to match exactly in upper case; anything else falls through to the pennant at
    // the end.
    if (code == "FR") {
        vertical(blue, white, red);
    } else if (code == "IT") {
        vertical(green, white, red);
    } else if (code == "IE") {
        vertical(green, white, orange);
    } else if (code == "PE") {
        vertical(red, white, red);
    } else if (code == "DE") {
        horizontal(black, red, yellow, 1.0f / 3);
    } else if (code == "ES") {
        horizontal(red, yellow, red, 0.5f);
    } else if (code == "EG") {
        horizontal(red, white, black, 1.0f / 3);
        circle(c, {w / 2, h / 2}, h * 0.11f, rgb(192, 147, 0));
    } else if (code == "IN") {
        horizontal(orange, white, green, 1.0f / 3);
        ringShape(c, {w / 2, h / 2}, h * 0.12f, h * 0.03f, navy);
    } else if (code == "CA") {
        box(c, 0, 0, w, h, white);
        box(c, 0, 0, w / 4, h, red);
        box(c, 3 * w / 4, 0, w / 4, h, red);
        poly(c, starPoints({w / 2, h * 0.52f}, h * 0.3f, h * 0.14f, 11), red);
    } else if (code == "GB") {
        unionCross(0, 0, w, h);
    } else if (code == "AU" || code == "NZ") {
        box(c, 0, 0, w, h, navy);
        unionCross(0, 0, w / 2, h / 2);
        // The two flags share one layout and differ here only in the colour of the four stars on
        // the right.
        const Col s = code == "AU" ? white : red;
        star({w * 0.25f, h * 0.76f}, h * 0.12f, white);
        for (V2 o : {V2{w * 0.75f, h * 0.25f}, V2{w * 0.64f, h * 0.5f}, V2{w * 0.86f, h * 0.45f},
                     V2{w * 0.75f, h * 0.8f}})
            star(o, h * 0.08f, s);
    } else if (code == "US") {
        // Even stripes are red, so the first and the thirteenth both are. Each stripe is a pixel
        // too high to avoid seams, and the next covers the excess.
        for (int i = 0; i < 13; ++i) box(c, 0, h * i / 13.f, w, h / 13.f + 1, i % 2 == 0 ? red : white);
        // The blue field is 7/13 of the height, so its lower edge falls on the border between two
        // stripes.
        box(c, 0, 0, w * 0.4f, h * 7 / 13.f, navy);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                circle(c, {w * (0.05f + 0.1f * j), h * (0.1f + 0.18f * i)}, h * 0.03f, white);
    } else if (code == "BR") {
        box(c, 0, 0, w, h, green);
        poly(c, {{w * 0.08f, h / 2}, {w / 2, h * 0.1f}, {w * 0.92f, h / 2}, {w / 2, h * 0.9f}}, yellow);
        circle(c, {w / 2, h / 2}, h * 0.22f, navy);
    } else if (code == "CN") {
        box(c, 0, 0, w, h, red);
        star({w * 0.17f, h * 0.27f}, h * 0.17f, yellow);
        for (V2 o : {V2{w * 0.33f, h * 0.1f}, V2{w * 0.4f, h * 0.2f}, V2{w * 0.4f, h * 0.35f},
                     V2{w * 0.33f, h * 0.45f}})
            star(o, h * 0.05f, yellow);
    } else {
        // A code without a design: a plain pennant, so a new landmark is never left without a flag.
        box(c, 0, 0, w, h, rgb(120, 130, 150));
        poly(c, {{w * 0.2f, h * 0.2f}, {w * 0.8f, h / 2}, {w * 0.2f, h * 0.8f}}, white);
    }
    // The thin dark outline goes on last for every design, so a white band still has a visible
    // edge on a pale background.
    c.fillSolid(
        0, 0, w, h,
        [&](V2 q) {
            return std::fabs(sd::box(q, {w / 2, h / 2}, w / 2 - 1, h / 2 - 1)) - 0.8f;
        },
        rgb(40, 40, 50, 0.6f));
}

// Tells how many pixels at each edge of a sprite must stay unstretched. Looks other than "panel"
// give 0, including those that are painted through panel() under another name. A 200 x 64 panel
// has a radius of 19.2, rounded up to 20, plus 4, which makes 24.
int sliceBorder(const ArtSprite& s) {
    if (s.look != "panel") return 0;
    // The corner's curve, the 2-pixel inset and the shadow below it.
    return static_cast<int>(
               std::ceil(panelRadius(static_cast<float>(s.width), static_cast<float>(s.height)))) +
           4;
}

// Paints the picture named by s.look onto the canvas and returns true, or returns false with
// nothing painted for an unknown look. What variant, number and icon mean depends on the look. The
// generator r is read only by "skinForeground"; the scenes and other seeded pictures make their
// own, so they don't depend on the order of drawing.
bool drawSprite(Canvas& c, const ArtSprite& s, int skin, Rng& r) {
    // A negative skin takes the palette of skin 0.
    const Palette p = skinPalette(skin < 0 ? 0 : skin);
    const float w = W(c), h = H(c);
    const V2 o{w / 2, h / 2};
    const std::string& look = s.look;
    if (look == "skinBackground" || look == "themeBanner") {
        // A banner shows the skin named by s.number, not the one being drawn for. As the seed
        // depends on that number alone, a banner and the background of the same skin start from
        // the same scene and random stream.
        const int k = look == "themeBanner" ? s.number : skin;
        static const Scene bg[8] = {Scene::Landscape,  Scene::Seascape, Scene::City,     Scene::Flowers,
                                    Scene::Underwater, Scene::Space,    Scene::Balloons, Scene::Abstract};
        Rng sr(hashText("skin-scene", static_cast<uint64_t>(k)));
        // Since 5 and 8 share no factor, eight skins in a row get eight different scenes: 0 to 7
        // map to 0, 5, 2, 7, 4, 1, 6, 3. The term k / 900 moves this sequence on by one after
        // every 900 skins.
        drawScene(c, bg[(k * 5 + k / 900) % 8], sr, skinPalette(k));
        if (look == "themeBanner") mosaicFrame(c, skinPalette(k), true);
        if (look == "skinBackground") {
            // Behind the board and the clue the scene goes quiet under a soft light veil, faded in and
            // out, so tiles and labels stand out; the skin's scene still shows above and below.
            // It keeps the skin's hue, so blank cells never look like a tile's cream face.
            const Col veil = lighter(p.skyTop, 0.4f);
            c.paintAll([&](V2 q) {
                const float t = q.y / h;
                // The product of two clamped ramps rises from 0 to 1 between 6% and 14% of the
                // height and falls back between 78% and 86%. At 10% it is 0.5, which gives the
                // veil an opacity of 0.45.
                const float in =
                    std::clamp((t - 0.06f) / 0.08f, 0.f, 1.f) * std::clamp((0.86f - t) / 0.08f, 0.f, 1.f);
                return withAlpha(veil, 0.9f * in);
            });
        }
    } else if (look == "skinForeground") {
        // A faint silhouette that fades out towards its lower edge: it lies across the board, which
        // must stay calm, and no band may end in a hard edge there.
        c.fill(
            0, 0, w, h,
            [&](V2 q) {
                // A wavy height minus q.y is negative below the curve, so everything under it is
                // filled. The skin number shifts the wave and seeds the noise, which gives skins
                // different outlines.
                return h * 0.45f + h * 0.12f * std::sin(q.x / w * 6 + skin) +
                       h * 0.08f * fbm(q.x / 40, 1, static_cast<uint32_t>(skin), 3) - q.y;
            },
            [&](V2 q) { return withAlpha(p.dark, 0.2f * std::clamp(1 - q.y / h, 0.f, 1.f)); });
        // Nine faint triangles stand on random base lines. Each takes three values from the
        // caller's generator in the order place, base, height, so changing the count or order
        // alters what is drawn from r afterwards.
        for (int i = 0; i < 9; ++i) {
            const float x = w * r.f(0, 1), base = h * r.f(0.55f, 0.85f), th = h * r.f(0.2f, 0.4f);
            poly(c, {{x - th * 0.3f, base}, {x + th * 0.3f, base}, {x, base - th}}, withAlpha(p.dark, 0.12f));
        }
    } else if (look == "logo") {
        logo(c, p);
    } else if (look == "panel") {
        // The radius must come from panelRadius, because sliceBorder computes its border from the
        // same function.
        panel(c, p.main, panelRadius(w, h));
    } else if (look == "bubble") {
        panel(c, p.light, h * 0.45f);
        circle(c, {w * 0.22f, h * 0.5f}, h * 0.18f, withAlpha(p.main, 0.5f));
    } else if (look == "counterBubble") {
        // Stretched to the width of the number it holds, so it carries no round mark to distort.
        panel(c, p.light, h * 0.45f);
    } else if (look == "barBack") {
        box(c, 1, 1, w - 2, h - 2, withAlpha(darker(p.dark, 0.3f), 0.85f), h * 0.45f);
    } else if (look == "barFrame") {
        c.fill(
            0, 0, w, h,
            [&](V2 q) { return std::fabs(sd::box(q, o, w / 2 - 3, h / 2 - 3, h * 0.42f)) - 2.5f; },
            [&](V2 q) { return mix(rgb(255, 255, 255), lighter(p.main, 0.3f), q.y / h); });
    } else if (look == "button" || look == "wideButton") {
        if (look == "wideButton") {
            boxGradient(c, 2, 5, w - 4, h - 8, rgb(0, 0, 0, 0.3f), rgb(0, 0, 0, 0.3f), h * 0.4f);
            boxGradient(c, 2, 2, w - 4, h - 8, lighter(p.accent, 0.2f), darker(p.accent, 0.25f), h * 0.4f);
        } else {
            // The lock icon also changes the button itself: it turns grey instead of taking the
            // skin's colour.
            roundButton(c, s.icon == "lock" ? rgb(140, 140, 150) : p.main, 0);
        }
        // The test for an empty name is needed because iconShape would answer an empty name with
        // its fallback star.
        if (!s.icon.empty()) drawIcon(c, s.icon, {o.x, o.y - 1}, std::min(w, h) * 0.26f, rgb(255, 255, 255));
    } else if (look == "playButton") {
        // The main screen's play button: a deep face in the skin's hue, so its white labels read at
        // every tint of the pulse (the tint only darkens the face).
        const float rad = std::min(w, h) * 0.22f;
        boxGradient(c, 2, 8, w - 4, h - 10, rgb(0, 0, 0, 0.35f), rgb(0, 0, 0, 0.35f), rad);
        boxGradient(c, 2, 2, w - 4, h - 10, hsv(p.hue, 0.55f, 0.42f), hsv(p.hue, 0.65f, 0.26f), rad);
        c.fillSolid(
            0, 0, w, h,
            [&](V2 q) {
                return std::fabs(sd::box(q, {o.x, o.y - 3}, w / 2 - 6, h / 2 - 9, rad)) - 2.5f;
            },
            rgb(255, 255, 255, 0.55f));
    } else if (look == "pane") {
        // A screen's or dialog's card: light and quiet, so dark labels read on it in every skin.
        boxGradient(c, 2, 5, w - 4, h - 7, rgb(0, 0, 0, 0.3f), rgb(0, 0, 0, 0.3f), std::min(w, h) * 0.12f);
        boxGradient(c, 2, 2, w - 4, h - 7, rgb(252, 250, 244), rgb(236, 232, 222), std::min(w, h) * 0.12f);
    } else if (look == "quantCircle") {
        // The stock badge of an item button: white count on a deep red disc.
        circle(c, {o.x, o.y + 1.5f}, w * 0.46f, rgb(0, 0, 0, 0.3f));
        circle(c, o, w * 0.46f, rgb(255, 255, 255));
        circle(c, o, w * 0.38f, rgb(190, 30, 45));
    } else if (look == "itemButton" || look == "itemIcon") {
        const int item = s.number;
        // Item 9, which itemIconName maps to "cancel", is red in either look. Otherwise icons get
        // a hue of their own from the item number, while buttons share the skin's second colour.
        const Col base = item == 9 ? rgb(220, 70, 60)
                                   : (look == "itemIcon" ? hsv(item * 0.13f + 0.55f, 0.6f, 0.85f) : p.second);
        // Variant 1 is the pressed state and variant 2 the lit one. The glow goes under the
        // button, so it shows mainly around its rim.
        if (s.variant == 2) glow(c, o, w * 0.5f, withAlpha(rgb(255, 240, 150), 0.9f));
        roundButton(c, base, s.variant == 1 ? 1.f : 0.f);
        // The icon moves down by the same 2 pixels as the pressed button, so it stays centred on
        // the disc.
        drawIcon(c, itemIconName(item), {o.x, o.y + (s.variant == 1 ? 2 : 0)}, w * 0.27f,
                 s.variant == 2 ? rgb(255, 245, 170) : rgb(255, 255, 255));
    } else if (look == "wheelOuter" || look == "wheelMiddle" || look == "wheelInner") {
        wheelLayer(c, p, look == "wheelOuter" ? 1 : (look == "wheelMiddle" ? 2 : 3));
    } else if (look == "wheelArrow") {
        c.fill(
            0, 0, w, h,
            [&](V2 q) {
                return sd::polygon(q, {{w * 0.08f, h * 0.1f}, {w * 0.92f, h * 0.1f}, {w * 0.5f, h * 0.95f}});
            },
            [&](V2 q) { return mix(rgb(255, 240, 170), rgb(230, 150, 40), q.y / h); });
    } else if (look == "pointerHand") {
        // A hand whose index finger points to the left; the fingertip is the picture's centre, so
        // turning the sprite about its pivot keeps the tip on the cell it points at.
        const V2 tip{w * 0.5f, h * 0.5f};
        const auto hand = [&](V2 q) {
            const float finger =
                sd::segment(q, {tip.x + w * 0.06f, tip.y}, {tip.x + w * 0.3f, tip.y}, h * 0.07f);
            const float fist = sd::box(q, {w * 0.84f, h * 0.47f}, w * 0.14f, h * 0.17f, w * 0.07f);
            const float thumb = sd::segment(q, {w * 0.74f, h * 0.62f}, {w * 0.86f, h * 0.66f}, h * 0.055f);
            return std::min({finger, fist, thumb});
        };
        // The outline is the hand's own shape grown by 2.5% of the width and painted dark; the
        // same shape at its true size then covers all but the border.
        c.fill(
            0, 0, w, h, [&](V2 q) { return hand(q) - w * 0.025f; }, [](V2) { return rgb(60, 40, 30); });
        c.fill(0, 0, w, h, hand, [&](V2 q) { return mix(rgb(255, 226, 196), rgb(238, 190, 150), q.y / h); });
    } else if (look == "coin" || look == "token") {
        coin(c, look == "token");
    } else if (look == "starburst") {
        c.fill(
            0, 0, w, h, [&](V2 q) { return sd::circle(q, o, w * 0.49f); },
            [&](V2 q) {
                const float a = std::atan2(q.y - o.y, q.x - o.x);
                // The cosine of twelve times the angle gives twelve soft rays with values from 0
                // to 1. The factor has to be a whole number, or a seam would show on the left
                // where atan2 jumps from pi to -pi.
                const float ray = 0.5f + 0.5f * std::cos(a * 12);
                // Opacity runs from 0.25 between rays to 0.85 on them, multiplied by a fade that
                // reaches 0 at the disc's edge, so the burst has no visible outline.
                return withAlpha(rgb(255, 235, 140),
                                 (0.25f + 0.6f * ray) * std::clamp(1 - len(q - o) / (w * 0.49f), 0.f, 1.f));
            });
    } else if (look == "tile" || look == "tileMovable") {
        const Col face = look == "tile" ? rgb(250, 244, 228) : lighter(p.main, 0.55f);
        boxGradient(c, 2, 5, w - 4, h - 7, rgb(0, 0, 0, 0.3f), rgb(0, 0, 0, 0.3f), w * 0.16f);
        boxGradient(c, 2, 2, w - 4, h - 7, face, darker(face, 0.12f), w * 0.16f);
        box(c, w * 0.18f, h * 0.1f, w * 0.64f, h * 0.08f, rgb(255, 255, 255, 0.5f), h * 0.04f);
    } else if (look == "mosaicBack") {
        c.paintAll([&](V2 q) {
            // The product of two sines lies between -1 and 1, so t stays within 0 to 1. The soft
            // checks repeat about every 79 pixels, which is 2 pi / 0.08.
            const float t = 0.5f + 0.5f * std::sin(q.x * 0.08f) * std::sin(q.y * 0.08f);
            return mix(lighter(p.main, 0.6f), lighter(p.second, 0.45f), t);
        });
    } else if (look == "mosaicFrame" || look == "trayFrame") {
        mosaicFrame(c, p, look == "trayFrame");
    } else if (look == "swatch") {
        static const Col swatches[3] = {rgb(255, 255, 255), rgb(150, 150, 155), rgb(40, 40, 48)};
        circle(c, o, w * 0.44f, rgb(255, 255, 255));
        // The clamp keeps the index inside the table: a variant below 0 gives the first colour and
        // one above 2 the last.
        circle(c, o, w * 0.36f, swatches[std::clamp(s.variant, 0, 2)]);
        ringShape(c, o, w * 0.4f, 3, p.main);
    } else if (look == "dailyCheck") {
        dailyCheck(c, p, s.variant);
    } else if (look == "chestJump" || look == "chestOpen" || look == "chestClose") {
        // The animation has ten frames, numbered 0 to 9, so t runs from 0 to exactly 1.
        const float t = s.number / 9.f;
        // The jump follows half a sine wave, with a slight squash in the first and last frame
        // where the chest is on the ground and a lid that flaps twice. Opening turns the lid by
        // 1.9 / 9 radians a frame: up to frame 7, at 1.48, its front is still seen, and from frame
        // 8, at 1.69, its inside. Closing runs the same poses backwards.
        if (look == "chestJump")
            chest(c, p, std::sin(t * kPi) * h * 0.12f, (s.number == 0 || s.number == 9) ? 0.1f : 0,
                  std::fabs(std::sin(t * 2 * kPi)) * 0.25f, 0);
        else if (look == "chestOpen")
            chest(c, p, 0, 0, t * 1.9f, t);
        else
            chest(c, p, 0, 0, (1 - t) * 1.9f, 1 - t);
    } else if (look == "houseBanner" || look == "houseInterstitial") {
        houseArt(c, s.variant, look == "houseBanner");
    } else if (look == "checkbox") {
        // Variant 0 has a dark field and all others a white one, while the tick is added for
        // variant 1 alone.
        box(c, 4, 4, w - 8, h - 8, s.variant == 0 ? rgb(90, 95, 110) : rgb(255, 255, 255), w * 0.18f);
        c.fillSolid(
            0, 0, w, h, [&](V2 q) { return std::fabs(sd::box(q, o, w / 2 - 5, h / 2 - 5, w * 0.16f)) - 2; },
            rgb(70, 75, 90));
        if (s.variant == 1)
            c.fillSolid(
                0, 0, w, h,
                [&](V2 q) {
                    return std::min(sd::segment(q, {w * 0.28f, h * 0.5f}, {w * 0.45f, h * 0.68f}, w * 0.07f),
                                    sd::segment(q, {w * 0.45f, h * 0.68f}, {w * 0.75f, h * 0.3f}, w * 0.07f));
                },
                rgb(60, 170, 80));
    } else if (look == "white") {
        box(c, 0, 0, w, h, rgb(255, 255, 255));
    } else if (look == "globe") {
        globe(c, s.number);
    } else if (look == "flag") {
        // The icon field carries the country code for this look, not the name of a symbol.
        flag(c, s.icon);
    } else if (look == "star") {
        const auto pts = starPoints(o, w * 0.46f, w * 0.2f, 5);
        // Variant 1 is the golden star; any other value gives the translucent grey one with an
        // outline.
        if (s.variant == 1) {
            c.fill(
                0, 0, w, h, [&](V2 q) { return sd::polygon(q, pts); },
                [&](V2 q) { return mix(rgb(255, 230, 90), rgb(240, 160, 30), q.y / h); });
        } else {
            c.fillSolid(
                0, 0, w, h, [&](V2 q) { return sd::polygon(q, pts); }, rgb(200, 200, 210, 0.5f));
            c.fillSolid(
                0, 0, w, h, [&](V2 q) { return std::fabs(sd::polygon(q, pts)) - 1.5f; }, rgb(150, 150, 160));
        }
    } else if (look == "avatar" || look == "avatarLocked") {
        // Numbers from 4201 up get the golden rim and star.
        avatar(c, s.number, s.number >= 4201);
        if (look == "avatarLocked") {
            // Turns what is on the canvas so far into dark grey with a faint blue tint. The
            // weights add up to 1 and the factor 0.6 dims the result, so white ends at 60%
            // brightness; opacity is kept. The lock has to be drawn afterwards to stay white.
            c.recolour([](Col k) {
                const float g = (k.r * 0.3f + k.g * 0.59f + k.b * 0.11f) * 0.6f;
                return Col{g, g, g * 1.05f, k.a};
            });
            drawIcon(c, "lock", {w * 0.5f, h * 0.55f}, w * 0.22f, rgb(255, 255, 255));
        }
    } else {
        return false;
    }
    return true;
}

// Draws a picture described by an ArtEntry. The mask, the progress fill and the two placeholders
// are handled here because drawSprite doesn't know these looks; the rest is passed on, and its
// false for an unknown look reaches the caller.
bool drawSingleSprite(Canvas& c, const ArtEntry& e, Rng& r) {
    if (e.look == "pieceMask") {
        // The entry's number holds the packed edge value that drawPieceMask decodes.
        drawPieceMask(c, e.number);
    } else if (e.look == "progressFill") {
        progressFill(c, skinPalette(e.skin));
    } else if (e.look == "mosaicPlaceholder" || e.look == "landmarkPlaceholder") {
        drawPlaceholder(c, e.look == "landmarkPlaceholder");
    } else {
        // The fields are filled by position, so this list must follow the order in which ArtSprite
        // declares them. Neighbours of the same type, such as width and height, could be swapped
        // without an error from the compiler.
        const ArtSprite sprite{e.key, e.width, e.height, e.look, e.icon, e.variant, e.number};
        return drawSprite(c, sprite, e.skin, r);
    }
    return true;
}

}  // namespace art
