// Shelf packing of atlas sprites and the atlas description.
#include "Atlas.h"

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
    while (width < widest || static_cast<long>(width) * width < area * 5 / 4) width *= 2;
    std::vector<size_t> order(boxes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return boxes[a].h > boxes[b].h; });
    int x = pad, y = pad, shelf = 0;
    for (size_t i : order) {
        auto& b = boxes[i];
        if (x + b.w + pad > width) {
            x = pad;
            y += shelf + pad;
            shelf = 0;
        }
        b.x = x;
        b.y = y;
        x += b.w + pad;
        shelf = std::max(shelf, b.h);
    }
    return {width, y + shelf + pad};
}

std::string atlasJson(const std::string& texture, const std::vector<Placed>& sprites) {
    nlohmann::ordered_json doc;
    doc["texture"] = texture;
    doc["pixelsPerUnit"] = 100;
    doc["sprites"] = nlohmann::ordered_json::array();
    for (const auto& s : sprites)
        doc["sprites"].push_back({{"name", s.name}, {"rect", {s.x, s.y, s.w, s.h}}, {"pivot", {0.5, 0.5}}});
    return doc.dump(1) + "\n";
}

}  // namespace art
