// Stacks its active children from the top down.
#include "platform/VerticalLayout.h"

#include "platform/ComponentFields.h"
#include "platform/GameObject.h"
#include "platform/UiLayout.h"

namespace engine {

bool VerticalLayout::readFields(ComponentFields& f) {
    f.get("spacing", spacing);
    f.get("paddingTop", paddingTop);
    f.get("paddingBottom", paddingBottom);
    f.get("fitHeight", fitHeight);
    return f.ok();
}

void VerticalLayout::layout() {
    GameObject* go = gameObject();
    if (!go) return;
    float y = paddingTop;
    bool first = true;
    for (auto& ch : go->children()) {
        if (!ch->activeSelf() || ch->destroyPending()) continue;
        if (!first) y += spacing;
        first = false;
        auto& r = ch->rect();
        // Top-anchored, so the height is the child's own: its pivot sits (1 - pivot.y) of it below
        // its top edge.
        r.anchorMin.y = r.anchorMax.y = 1;
        const float h = UiLayout::size(*ch).y;
        r.anchoredPosition.y = -(y + h * (1 - r.pivot.y));
        y += h;
    }
    if (fitHeight) {
        const float total = y + paddingBottom;
        go->rect().sizeDelta.y += total - UiLayout::size(*go).y;
    }
}

}  // namespace engine
