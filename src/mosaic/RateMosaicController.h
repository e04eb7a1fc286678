// The picture-rating pane of a finished picture.
#pragma once

#include <cstdint>

#include "platform/Component.h"

class RateMosaicController : public engine::Behaviour<RateMosaicController> {
  public:
    const char* typeName() const override { return "RateMosaicController"; }

    // The picture the pane rates; written before the pane is shown.
    int32_t mIdx = 0;
};
