// Receipt verification of the game service: a store purchase token is checked, credited once and
// recorded in the purchase ledger; the ledger also tells the login whether the ad removal is owned.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "service/Storage.h"

namespace backend::purchases {

// The reason code of a receipt the service will never accept (forged, for another order or product).
constexpr int kReceiptRefused = 100;
// The ledger's table.
const std::vector<std::string>& schema();

struct Refused {
    int status;
    int reason;
    std::string message;
};
struct Verified {
    nlohmann::ordered_json data;  // "currency" and "transactionSummary"
    std::optional<Refused> refused;
};

// Checks and credits one "/verifyPurchase" body for the profile whose balances are `gold` and `tokens`
// (its row is held by the caller's transaction). A token already in the ledger is answered
// "processed" false and credits nothing.
Verified verify(SqlSession& s, const std::string& profile, int64_t gold, int64_t tokens,
                const nlohmann::ordered_json& body, int64_t now, const std::string& publicKey);

// The profile's ledger holds the ad removal.
bool ownsUnlock(SqlSession& s, const std::string& profile);

}  // namespace backend::purchases
