// The screenshot description of the play screen.
#include "bot/ShotReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "bot/PlayBot.h"
#include "model/GameModel.h"
#include "platform/Camera.h"
#include "platform/DrawList.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Scene.h"
#include "puzzle/Playboard.h"
#include "puzzle/PlayboardController.h"

namespace {

// Passes "Item" followed by a digit, so "Item3" and "Item3b" match while "Item" and "Items" do
// not. The size test has to come before the look at name()[4], and the cast keeps isdigit defined
// for a negative char.
bool itemButton(const engine::GameObject* go) {
    return go && go->name().size() > 4 && go->name().rfind("Item", 0) == 0 &&
           std::isdigit(static_cast<unsigned char>(go->name()[4]));
}

// The name a piece is reported by; empty for the pieces a test does not look at.
std::string reportedName(const engine::GameObject* go) {
    // These names are reported wherever the object sits in the tree; the other cases below depend
    // on its parent.
    static const std::set<std::string> pane = {"ClueBubble", "Clue",       "LevelInfo",
                                               "WordsInfo",  "WordBubble", "WordsRemain"};
    if (!go) return "";
    const engine::GameObject* parent = go->parent();
    // The first case that fits decides the name. An item button under Canvas keeps its bare name,
    // and a child "Icon" of "Item2" becomes "Item2/Icon".
    if (pane.count(go->name()) || itemButton(go)) return go->name();
    if (itemButton(parent)) return parent->name() + "/" + go->name();
    if (parent && parent->name() == "Canvas") return go->name();
    // The tutorial's panes and hands: "Pane402/Copy", "Pointer402/Hand".
    if (parent && parent->parent() && parent->parent()->name() == "Onboarding")
        return parent->name() + "/" + go->name();
    // Second level under Canvas only. Anything deeper that no earlier case caught gets the empty
    // name, which keeps it out of the "draw" lines.
    if (parent && parent->parent() && parent->parent()->name() == "Canvas" && !parent->name().empty())
        return parent->name() + "/" + go->name();
    return "";
}

// The walk starts at the object itself, so an object bearing the name counts as under it; null
// gives false.
bool under(const engine::GameObject* go, const char* name) {
    for (; go; go = go->parent())
        if (go->name() == name) return true;
    return false;
}

int channel(float v) {
    // 0.5 becomes 127.5, rounds to 128 and prints as 80. The clamp holds values such as 1.2 to
    // 255, so each channel stays two hex digits.
    return std::clamp(static_cast<int>(std::lround(v * 255)), 0, 255);
}

}  // namespace

std::string describePlayScreenShot(const engine::DrawList& list, const PlayboardController& view) {
    std::string out;
    // snprintf cuts a line at 255 characters. Label text is therefore appended to the result
    // directly, not formatted in here.
    char line[256];
    const float height = static_cast<float>(engine::Screen::height());
    const Playboard* pb = GameModel::playboard.get();
    const auto cells = PlayBot::cellScreenPoints(view);
    float step = 0;
    if (pb && !cells.empty()) {
        const engine::Vec2 a = PlayBot::cellScreenPoint(view, {1, 1});
        const engine::Vec2 b = PlayBot::cellScreenPoint(view, {2, 1});
        // The pitch is the screen distance between columns 1 and 2 of row 1. It stays 0 when there
        // is no playboard or no cell.
        step = std::fabs(b.x - a.x);
    }
    for (const auto& [cell, p] : cells) {
        const bool movable = pb && pb->controlCharAtXY(cell.x, cell.y) == '0';
        // Held wins over movable below, since the tile in the hand may also carry the control
        // character '0'.
        const bool held = view.hlInDrag && cell.x == view.startX && cell.y == view.startY;
        std::snprintf(line, sizeof line, "cell %d,%d %s %.1f,%.1f %.1f\n", cell.x, cell.y,
                      held      ? "held"
                      : movable ? "movable"
                                : "fixed",
                      p.x, height - p.y, step);
        out += line;
    }

    struct Seen {
        engine::DrawItem::Source source;
        engine::Rect bounds;
        engine::Color color;
        bool outline = false;
        bool face = false;  // the colour is the label's own, not its outline's
        std::string text;
    };
    // The map sorts by name, so this list is what keeps the report in order of first drawing.
    std::vector<std::string> order;
    std::map<std::string, Seen> seen;
    for (const engine::DrawItem& item : list.items) {
        const std::string name = reportedName(item.object);
        // Items without vertices must be dropped here, because the code below reads
        // vertices.front().
        if (name.empty() || item.vertices.empty()) continue;
        const engine::Rect b = item.bounds();
        auto it = seen.find(name);
        if (it == seen.end()) {
            order.push_back(name);
            const bool outline = item.outlinePixels > 0;
            // When the outline pass is drawn first, its colour is stored only for now: face stays
            // false until an item without an outline brings the real one.
            seen[name] = {item.source, b, item.vertices.front().color, outline, !outline, item.text};
            continue;
        }
        // The lines of one label (and its outline pass) make one piece.
        Seen& s = it->second;
        // The first draw settles the kind of piece. A text item under a name first seen as a
        // texture changes nothing.
        if (s.source != item.source) continue;
        // Grows the rectangle to hold both. A piece from x 10, 20 wide, joined by one from x 25,
        // 30 wide, gives x 10 and width 55 - 10 = 45.
        const float x0 = std::min(s.bounds.x, b.x), y0 = std::min(s.bounds.y, b.y);
        const float x1 = std::max(s.bounds.x + s.bounds.width, b.x + b.width);
        const float y1 = std::max(s.bounds.y + s.bounds.height, b.y + b.height);
        s.bounds = {x0, y0, x1 - x0, y1 - y0};
        if (item.outlinePixels > 0) {
            s.outline = true;
        } else if (!s.face) {
            s.face = true;
            s.color = item.vertices.front().color;
        } else if (item.source == engine::DrawItem::Source::Text &&
                   s.text.find(item.text) == std::string::npos) {
            // Only text not yet contained is added, so the second pass over a label does not
            // double its lines.
            s.text += " " + item.text;
        }
    }
    // The tiles as drawn, where they are (the board may be on its way out), and every piece of the reward
    // sequence's counters.
    for (const engine::DrawItem& item : list.items) {
        const engine::GameObject* go = item.object;
        // Nearly invisible items are left out, judged by the alpha of their first vertex.
        if (!go || item.vertices.empty() || item.vertices.front().color.a < 0.02f) continue;
        const bool tile = item.source != engine::DrawItem::Source::Text && go->name().size() == 8 &&
                          go->name().rfind("char", 0) == 0;
        // Counter pieces are found at any depth and include text. Unlike the named pieces, each
        // draw gets its own line and nothing is merged.
        const bool counter = under(go, "WordsObject") || under(go, "ProgressBarComp");
        if (!tile && !counter) continue;
        const engine::Rect b = item.bounds();
        // The top edge is y plus height from the bottom: in a window 1000 high, y 200 and height
        // 50 are reported as 750.
        std::snprintf(line, sizeof line, "%s %.0f,%.0f,%.0f,%.0f\n", tile ? "tile" : "counter", b.x,
                      height - (b.y + b.height), b.width, b.height);
        out += line;
    }
    for (const std::string& name : order) {
        const Seen& s = seen[name];
        const char* source = s.source == engine::DrawItem::Source::Texture ? "texture"
                             : s.source == engine::DrawItem::Source::Text  ? "text"
                                                                           : "flat";
        // Drawn from the lower-left; reported from the top-left.
        const float top = height - (s.bounds.y + s.bounds.height);
        std::snprintf(line, sizeof line, "draw %s %s %.0f,%.0f,%.0f,%.0f %02x%02x%02x%02x%s", name.c_str(),
                      source, s.bounds.x, top, s.bounds.width, s.bounds.height, channel(s.color.r),
                      channel(s.color.g), channel(s.color.b), channel(s.color.a),
                      s.outline ? " outline" : "");
        out += line;
        if (!s.text.empty()) out += " " + s.text;
        out += "\n";
    }
    return out;
}

bool tutorialDragHandShown() {
    engine::Engine* engine = engine::Engine::current();
    // With no engine or no tutorial running there is no hand to wait for, so the picture may be
    // taken.
    if (!engine || !GameModel::runningOB) return true;
    for (int pane = 402; pane <= 404; ++pane) {
        const std::string n = std::to_string(pane);
        const engine::GameObject* shown = engine->activeScene().findQuiet("Canvas/Onboarding/Pane" + n);
        // Hidden panes are passed over. The first active one decides the answer alone, and if none
        // is active the result is true.
        if (!shown || !shown->activeInHierarchy()) continue;
        const engine::GameObject* hand =
            engine->activeScene().findQuiet("Canvas/Onboarding/Pointer" + n + "/Hand");
        const auto* sprite = hand ? hand->getComponent<engine::SpriteRenderer>() : nullptr;
        // A missing hand or sprite counts as not shown, and so does one still fading below 0.9
        // alpha.
        return sprite && hand->activeInHierarchy() && sprite->color.a >= 0.9f;
    }
    return true;
}
