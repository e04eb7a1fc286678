// The purchase ledger: one row per accepted purchase token, its primary key, so that a receipt sent
// twice, or by many requests at once, is credited exactly once.
#include "service/Purchases.h"

#include <algorithm>
#include <limits>

#include "service/ReceiptToken.h"
#include "service/StoreCatalog.h"

namespace backend::purchases {
namespace {

using Json = nlohmann::ordered_json;
// Upper limit of both balances, 2147483647, though they are computed in 64 bits.
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// Gives nothing for a missing key, a non-string or a text over `maxLength` bytes. An empty text
// passes, which is why `verify` tests for that separately.
std::optional<std::string> text(const Json& o, const char* key, size_t maxLength) {
    const auto it = o.find(key);
    if (it == o.end() || !it->is_string()) return std::nullopt;
    std::string s = it->get<std::string>();
    if (s.size() > maxLength) return std::nullopt;
    return s;
}

// A refusal carries a null Json and the reason; a success in `verify` is the reverse, data and no
// `Refused`.
Verified refused(int status, int reason, std::string message) {
    return {Json(), Refused{status, reason, std::move(message)}};
}

}  // namespace

const std::vector<std::string>& schema() {
    static const std::vector<std::string> statements = {
        "CREATE TABLE purchases (token TEXT PRIMARY KEY, profile_id TEXT NOT NULL, product_id TEXT NOT NULL, "
        "order_id TEXT NOT NULL, created_at BIGINT NOT NULL)",
        "CREATE INDEX purchases_profile ON purchases (profile_id, product_id)"};
    return statements;
}

// `gold` and `tokens` must be the profile's current balances: the UPDATE below stores sums
// computed from them instead of adding in SQL. All refusals come before the first write, so a
// refused receipt leaves no row behind.
Verified verify(SqlSession& s, const std::string& profile, int64_t gold, int64_t tokens, const Json& body,
                int64_t now, const std::string& publicKey) {
    const auto store = text(body, "storeId", 32);
    if (!store || *store != "googlePlay") return refused(400, 40002, "\"storeId\" must be \"googlePlay\"");
    const auto receipt = body.find("receipt");
    if (receipt == body.end() || !receipt->is_object())
        return refused(400, 40002, "\"receipt\" must be an object");
    const auto productId = text(*receipt, "productId", 128);
    const auto orderId = text(*receipt, "orderId", 128);
    const auto token = text(*receipt, "token", 2048);
    if (!productId || !orderId || !token || productId->empty() || orderId->empty() || token->empty())
        return refused(400, 40002, "The receipt needs \"productId\", \"orderId\" and \"token\" texts");

    const auto claims = receipts::checkToken(publicKey, *token);
    if (!claims) return refused(400, kReceiptRefused, "The purchase token does not verify");
    // The product credited is looked up by the receipt's own field, so that field has to match
    // what the token vouches for.
    if (claims->productId != *productId || claims->orderId != *orderId)
        return refused(400, kReceiptRefused, "The purchase token belongs to another order");
    const StoreProduct* product = storeProduct(*productId);
    if (!product) return refused(400, kReceiptRefused, "The store sells no such product");

    // The insert itself decides who is first. A known token adds 0 rows without raising an error,
    // so the transaction stays usable and the reply can still be built.
    const int64_t added = s.execute(
        "INSERT INTO purchases (token, profile_id, product_id, order_id, created_at) VALUES ($1, $2, $3, $4, "
        "$5) ON CONFLICT (token) DO NOTHING",
        {*token, profile, *productId, *orderId, now});
    const bool fresh = added == 1;
    if (fresh && (product->gold || product->tokens)) {
        // With 2147483600 gold, a product worth 100 ends at 2147483647, not 2147483700.
        gold = std::clamp<int64_t>(gold + product->gold, 0, kInt32Max);
        tokens = std::clamp<int64_t>(tokens + product->tokens, 0, kInt32Max);
        s.execute("UPDATE profiles SET gold = $2, tokens = $3 WHERE profile_id = $1",
                  {profile, gold, tokens});
    }
    // A repeated token is answered as a success too: balances as passed in, "processed" false. The
    // row stays with the profile that sent it first.
    Json d;
    d["currency"]["GP"]["balance"] = gold;
    d["currency"]["MT"]["balance"] = tokens;
    Json entry;
    entry["productId"] = *productId;
    entry["processed"] = fresh;
    entry["errorMessage"] = fresh ? "" : "Item already processed";
    d["transactionSummary"]["transactionDetails"] = Json::array({entry});
    return {std::move(d), std::nullopt};
}

// True once the profile has a ledger row for at least one non-consumable product; it stops at the
// first hit. Consumables are skipped without a query.
bool ownsUnlock(SqlSession& s, const std::string& profile) {
    for (const StoreProduct& p : storeCatalog())
        if (!p.consumable &&
            !s.query("SELECT 1 FROM purchases WHERE profile_id = $1 AND product_id = $2 LIMIT 1",
                     {profile, p.id})
                 .empty())
            return true;
    return false;
}

}  // namespace backend::purchases
