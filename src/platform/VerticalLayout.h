// Stacks its active children from the top down, each keeping its own height (a list of sections).
#pragma once

#include "platform/Component.h"

namespace engine {

class VerticalLayout : public Behaviour<VerticalLayout> {
  public:
    const char* typeName() const override { return "VerticalLayout"; }
    bool readFields(ComponentFields& fields) override;
    // Frame step: lays the children out again.
    void lateUpdate(float) override { layout(); }

    float spacing = 0;
    float paddingTop = 0, paddingBottom = 0;
    // Grow or shrink this object's height to fit the children (a list inside a scroll view).
    bool fitHeight = true;

    // Places every active child now: its top edge below the previous one, horizontally as its own
    // anchors say.
    void layout();
};

}  // namespace engine
