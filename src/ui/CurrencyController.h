// A currency indicator (gold or mosaic tokens): the balance, its up and down feedback and the coin fly-in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Routine.h"

namespace engine {
class GameObject;
}

class CurrencyController : public engine::Behaviour<CurrencyController> {
  public:
    const char* typeName() const override { return "CurrencyController"; }

    // "gp" for gold, "mt" for mosaic tokens.
    std::string curType = "gp";
    // Scene template of one flying coin (a sprite with an animation component).
    std::string coinTemplate = "CoinTemplate";
    // Parent of the flying coins; the indicator itself when the scene names none.
    engine::GameObject* animRoot = nullptr;
    // The store's new-items badge with its "Quant" text; none on most indicators.
    engine::GameObject* newItemsBadge = nullptr;
    // The balance the indicator last showed or is counting towards.
    int32_t lastBalance = 0;

    // The balance-change notification: code "" concerns every indicator; direction -99 redraws
    // silently, 1 awarded, -1 consumed, anything else compares with the balance last shown.
    virtual void updateBalance(const std::string& code, int32_t direction);
    // Flies coins from the world point into the indicator while the shown balance counts to endValue.
    virtual void rewardAnimation(int32_t addValue, float x, float y, float z, bool forceIncr,
                                 int32_t burstOverride, int32_t endValue);
    // Writes the number without feedback; -1 the current balance.
    void setBalance(int32_t value);
    void currencyAwarded(float delay, int32_t value, bool playSound);
    void currencyConsumed(float delay, int32_t value, bool playSound);
    int32_t currentCurrencyBalance() const;
    // New word packs and skins not yet seen in the store, on the badge.
    void updateNewItemsBadge();

    // The number as the indicator writes it: exact, or shortened to five characters.
    static std::string formatBalance(int32_t value);

    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;
    void onEnable() override;
    void onDisable() override;

  private:
    void showValue(int32_t value);
    void countStep(int32_t value);
    engine::Routine awardedAfter(float delay, int32_t value, bool playSound);
    engine::Routine consumedAfter(float delay, int32_t value, bool playSound);
    engine::Routine countStepAfter(float delay, int32_t value);
    engine::Routine flyCoinAfter(float delay, engine::Vec3 from, int32_t burst);
};
