// The store's product table, parsed once from the text the build embeds.
#include "service/StoreCatalog.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace backend {
namespace {

// Turns embedded JSON into a product list on first use and answers lookups from it by linear
// search.
constexpr const char* kProductsText =
#include "StoreProductsText.inc"
    ;

std::vector<StoreProduct> parse() {
    // Malformed JSON, a missing key or a wrong type throws here or below, out of the
    // storeCatalog() call that triggered the parse.
    const auto j = nlohmann::json::parse(kProductsText);
    const std::string prefix = j.at("idPrefix").get<std::string>();
    std::vector<StoreProduct> out;
    for (const auto& p : j.at("products")) {
        StoreProduct s;
        s.id = prefix + p.at("suffix").get<std::string>();
        s.title = p.at("title").get<std::string>();
        s.price = p.at("price").get<std::string>();
        s.consumable = p.at("consumable").get<bool>();
        s.gold = p.at("gold").get<int64_t>();
        s.tokens = p.at("tokens").get<int64_t>();
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace

const std::vector<StoreProduct>& storeCatalog() {
    // Initialised once even with concurrent callers and not changed after that, so pointers from
    // storeProduct stay valid.
    static const std::vector<StoreProduct> products = parse();
    return products;
}

const StoreProduct* storeProduct(const std::string& id) {
    for (const auto& p : storeCatalog())
        if (p.id == id) return &p;
    return nullptr;
}

}  // namespace backend
