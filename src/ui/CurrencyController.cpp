// A currency indicator's balance redraw and coin fly-in.
#include "ui/CurrencyController.h"

#include "model/GameModel.h"
#include "platform/ComponentFields.h"

void CurrencyController::updateBalance(const std::string& code, int32_t /*direction*/) {
    if (!code.empty() && code != currencyCode) return;
    shownBalance = currencyCode == "mt" ? GameModel::myMTokens : GameModel::myGold;
}

void CurrencyController::rewardAnimation(int32_t /*addValue*/, float, float, float, bool, int32_t,
                                         int32_t endValue) {
    // The coins themselves come with the indicator's presentation; the count ends on endValue.
    shownBalance = endValue;
}

bool CurrencyController::readFields(engine::ComponentFields& fields) {
    return fields.get("currencyCode", currencyCode);
}
