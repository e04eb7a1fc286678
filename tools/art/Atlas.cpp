// Shelf packing of atlas sprites and the atlas description.
#include "Atlas.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numeric>

namespace art {

std::pair<int, int> pack(std::vector<Placed>& boxes) {
    constexpr int pad = 2;
    long area = 0;
    int widest = 0;
    for (const auto& b : boxes) {
        area += static_cast<long>(b.w + pad) * (b.h + pad);
        widest = std::max(widest, b.w + pad * 2);
    }
    int width = 256;
    while (width < widest || static_cast<long>(width) * width < area * 9 / 8) width += 256;
    // Skyline packing: each box, tallest first, goes where its top edge lands lowest (then leftmost).
    std::vector<int> skyline(static_cast<size_t>(width), pad);
    std::vector<size_t> order(boxes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return boxes[a].h != boxes[b].h ? boxes[a].h > boxes[b].h : boxes[a].w > boxes[b].w;
    });
    int height = 0;
    for (size_t i : order) {
        auto& b = boxes[i];
        const int span = b.w + pad;
        int bestX = pad, bestY = 1 << 30;
        for (int x = pad; x + span <= width; ++x) {
            const int y = *std::max_element(skyline.begin() + x, skyline.begin() + x + span);
            if (y < bestY) bestY = y, bestX = x;
        }
        b.x = bestX;
        b.y = bestY;
        std::fill(skyline.begin() + bestX, skyline.begin() + bestX + span, bestY + b.h + pad);
        height = std::max(height, bestY + b.h + pad);
    }
    return {width, height};
}

std::string atlasJson(const std::string& texture, int textureHeight, const std::vector<Placed>& sprites) {
    nlohmann::ordered_json doc;
    doc["texture"] = texture;
    doc["pixelsPerUnit"] = 100;
    doc["sprites"] = nlohmann::ordered_json::array();
    // Packing places boxes from the top of the picture; atlas rects count rows from the bottom.
    for (const auto& s : sprites) {
        nlohmann::ordered_json entry = {
            {"name", s.name}, {"rect", {s.x, textureHeight - s.y - s.h, s.w, s.h}}, {"pivot", {0.5, 0.5}}};
        if (s.border > 0) entry["border"] = {s.border, s.border, s.border, s.border};
        doc["sprites"].push_back(std::move(entry));
    }
    return doc.dump(1) + "\n";
}

}  // namespace art
