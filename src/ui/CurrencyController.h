// A currency indicator (gold or mosaic tokens): for now the balance redraw and the coin fly-in.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Component.h"

class CurrencyController : public engine::Behaviour<CurrencyController> {
  public:
    const char* typeName() const override { return "CurrencyController"; }

    // "gp" for gold, "mt" for mosaic tokens.
    std::string currencyCode = "gp";
    // The balance the indicator shows.
    int32_t shownBalance = 0;

    // A balance changed: −99 redraws silently; an empty code concerns every indicator.
    virtual void updateBalance(const std::string& code, int32_t direction);
    // Flies coins from the world point into the indicator while the shown balance counts to endValue.
    virtual void rewardAnimation(int32_t addValue, float x, float y, float z, bool forceIncr,
                                 int32_t burstOverride, int32_t endValue);

    bool readFields(engine::ComponentFields& fields) override;
};
