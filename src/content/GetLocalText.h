// The label component that shows a localised text by its code, and the registration of content components.
#pragma once

#include <string>

#include "platform/Component.h"

class GetLocalText : public engine::Behaviour<GetLocalText> {
  public:
    std::string code;
    // 1: the label's rect follows the rendered text; other values leave the rect alone.
    int type = 0;
    // 1: shown upper-cased.
    int forceCaps = 0;
    // The rect a type-1 label takes before its text is laid out.
    int maxWidth = 0;
    int maxHeight = 0;

    const char* typeName() const override { return "GetLocalText"; }
    bool readFields(engine::ComponentFields& fields) override;
    void onEnable() override;
    // Refreshes while the interface language is being switched.
    void update(float dt) override;

    // Shows the text of `code` in the player's interface language ("!NOTXT!" when there is none,
    // also when the text table did not load).
    void updateText();
};

// Makes the content components known to scene files; safe to call more than once.
void registerContentComponents();
