// A hint-item button: the state its screen sets to offer or withdraw the item.
#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "puzzle/Playboard.h"

class ItemController : public engine::Behaviour<ItemController> {
  public:
    const char* typeName() const override { return "ItemController"; }

    // What the owning screen asks of the button.
    enum : int32_t {
        kHiddenNow = -1,  // hidden at once
        kHidden = 0,      // hidden with its out animation
        kOffered = 1,     // offered at its price or from stock
        kActiveLook = 2,
        kArmed = 11,       // waiting for a target on the board
        kExecuteNow = 12,  // pay for the armed item and apply it now
        kOfferedFree = 21,
    };

    // Hint item id: 0 Bulb, 1 Zap, 2 Glass, 3 Swap, 10 definition lookup.
    int32_t itemNum = 0;
    // Set by the owning screen; the button follows it.
    int32_t state = kHiddenNow;
    // The board cell the armed item was pointed at.
    Coord boardTouch;

    bool readFields(engine::ComponentFields& fields) override;
};
