// The local store: products from the authored table, the purchase sheet, signed tokens and the order file.
#include "platform/desktop/LocalStore.h"

#include <openssl/rand.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Scene.h"
#include "platform/UiLayout.h"
#include "platform/Widgets.h"
#include "platform/desktop/SheetParts.h"
#include "platform/headless/HeadlessCommerce.h"
#include "service/ReceiptToken.h"
#include "service/StoreCatalog.h"

namespace engine {
namespace {

using Json = nlohmann::json;
// Above every canvas of the game.
constexpr int kSheetSortingOrder = 1000;

// The cart's third value is not written; orderOf() sets it to 1 when the order is read back.
Json toJson(const Order& o) {
    Json cart = Json::array();
    for (const auto& c : o.cart)
        cart.push_back({{"productId", c.productId}, {"storeSpecificId", c.storeSpecificId}});
    return {{"id", o.id}, {"cart", cart}, {"receipt", o.receipt}};
}

// Gives nothing unless id and receipt are strings and the cart is an array. One cart entry that is
// no object rejects the whole order, while a missing product id in an entry only becomes an empty
// string.
std::optional<Order> orderOf(const Json& j) {
    if (!j.is_object() || !j.contains("id") || !j["id"].is_string() || !j.contains("receipt") ||
        !j["receipt"].is_string() || !j.contains("cart") || !j["cart"].is_array())
        return std::nullopt;
    Order o;
    o.id = j["id"].get<std::string>();
    o.receipt = j["receipt"].get<std::string>();
    for (const auto& c : j["cart"]) {
        if (!c.is_object()) return std::nullopt;
        o.cart.push_back({c.value("productId", std::string()), c.value("storeSpecificId", std::string()), 1});
    }
    return o;
}

// Eight random bytes as four groups of hex digits: bytes 01 AB 00 FF 10 20 30 40 give
// "GPA.LOCAL-01AB-00FF-1020-3040", 29 characters and so within the buffer. An empty string means
// that no random bytes were to be had, and buy() then refuses the order.
std::string newOrderId() {
    unsigned char b[8];
    if (RAND_bytes(b, sizeof b) != 1) return "";
    char text[40];
    std::snprintf(text, sizeof text, "GPA.LOCAL-%02X%02X-%02X%02X-%02X%02X-%02X%02X", b[0], b[1], b[2], b[3],
                  b[4], b[5], b[6], b[7]);
    return text;
}

using sheet::child;
using sheet::fill;
using sheet::label;
using SheetLink = sheet::Link;

}  // namespace

// Earlier orders are read before any handler can be set, so they are only kept here; the first
// fetchProducts() offers the unconfirmed ones.
LocalStore::LocalStore(std::string signingKey) : signingKey_(std::move(signingKey)) {
    load();
}

// An open sheet goes with its engine.
LocalStore::~LocalStore() = default;

// No file is the normal first start and passes silently. Text that does not parse, or is no
// object, is logged and leaves both lists empty.
void LocalStore::load() {
    const auto text = DataFolder::read(kOrdersFile);
    if (!text) return;
    const Json j = Json::parse(*text, nullptr, false);
    if (!j.is_object()) {
        Log::error(std::string("Local store: ") + kOrdersFile + " does not read; no orders offered from it");
        return;
    }
    // Each key is paired with the list it fills. A missing key or a wrong type skips that list
    // only, and an order that does not read is dropped while its neighbours are kept.
    for (auto [key, into] : {std::pair{"unconfirmed", &unconfirmed_}, std::pair{"confirmed", &confirmed_}}) {
        const auto list = j.find(key);
        if (list == j.end() || !list->is_array()) continue;
        for (const auto& o : *list)
            if (auto order = orderOf(o)) into->push_back(std::move(*order));
    }
}

// Writes both lists whole, so it has to follow each change to either of them. A failed write is
// logged and the lists in memory stay as they are.
void LocalStore::save() const {
    Json j;
    j["unconfirmed"] = Json::array();
    j["confirmed"] = Json::array();
    for (const auto& o : unconfirmed_) j["unconfirmed"].push_back(toJson(o));
    for (const auto& o : confirmed_) j["confirmed"].push_back(toJson(o));
    if (!DataFolder::write(kOrdersFile, j.dump()))
        Log::error(std::string("Local store: cannot write ") + kOrdersFile);
}

void LocalStore::connect(Done done) {
    MainThread::post([done = std::move(done)] {
        if (done) done(true, "");
    });
}

void LocalStore::fetchProducts(const std::vector<ProductDefinition>& catalog) {
    std::vector<Product> products;
    // An id the backend's catalogue does not know is left out, so a later purchase() of it ends as
    // "ProductUnavailable". The store's own id is the product id behind "gp.", which cancel()
    // relies on too.
    for (const auto& def : catalog)
        if (const backend::StoreProduct* p = backend::storeProduct(def.id))
            products.push_back({def, "gp." + def.id, p->price, p->title});
    fetched_ = products;
    MainThread::post([done = handlers_.productsFetched, products] {
        if (done) done(products);
    });
    // As a real store does once it is ready: what was bought and never confirmed comes back.
    if (!offeredThisRun_) {
        // Set once per run, so fetching the products again does not offer the same orders twice;
        // restore() can still do so at any time.
        offeredThisRun_ = true;
        offerUnconfirmed();
    }
}

void LocalStore::offerUnconfirmed() {
    HeadlessPurchases::reportPending(handlers_, unconfirmed_);
}

void LocalStore::fetchExistingPurchases() {
    HeadlessPurchases::reportExisting(handlers_, unconfirmed_, confirmed_);
}

void LocalStore::purchase(const std::string& productId) {
    const auto product = std::find_if(fetched_.begin(), fetched_.end(),
                                      [&](const Product& p) { return p.definition.id == productId; });
    // A refused order carries the product but no id or receipt, since no order was made.
    Order refused;
    refused.cart.push_back({productId, product == fetched_.end() ? "" : product->storeSpecificId, 1});
    // The first reason that applies wins: an unknown product is reported as such even while a
    // sheet is open. A missing engine is looked at last, as there is then no scene to draw the
    // sheet in.
    const char* reason = product == fetched_.end() ? "ProductUnavailable"
                         : sheet_                  ? "ExistingPurchasePending"
                                                   : nullptr;
    if (!reason && !Engine::current()) reason = "PurchasingUnavailable";
    if (reason) {
        MainThread::post([done = handlers_.failed, refused, reason = std::string(reason)] {
            if (done) done(refused, reason);
        });
        return;
    }
    // Buy, Cancel and the loss of the scene all read the product from here, so it must be set
    // before the sheet can be answered.
    sheetProduct_ = productId;
    showSheet(*product);
}

void LocalStore::buy() {
    if (!sheet_) return;
    const std::string productId = sheetProduct_;
    closeSheet();
    // Looked up again, because fetchProducts() may have replaced fetched_ while the sheet was
    // open. If the product is gone the order still goes through with an empty store id.
    const auto product = std::find_if(fetched_.begin(), fetched_.end(),
                                      [&](const Product& p) { return p.definition.id == productId; });
    Order order;
    order.id = newOrderId();
    order.cart.push_back({productId, product == fetched_.end() ? "" : product->storeSpecificId, 1});
    const auto token = backend::receipts::signToken(signingKey_, {productId, order.id});
    // Either failure ends the purchase before anything is stored, so no order without an id or a
    // token reaches the file.
    if (order.id.empty() || !token) {
        Log::error("Local store: the order cannot be signed (check the setting storeSigningKey)");
        MainThread::post([done = handlers_.failed, order] {
            if (done) done(order, "PurchasingUnavailable");
        });
        return;
    }
    order.receipt = HeadlessPurchases::platformReceipt(productId, order.id, *token);
    // Stored before the pending handler is posted: if the game ends before the order is confirmed,
    // the next start finds it in the file and offers it again.
    unconfirmed_.push_back(order);
    save();
    MainThread::post([done = handlers_.pending, order] {
        if (done) done(order);
    });
}

// The order is filled in before the sheet closes and has no id. Nothing was stored for it, so
// there is nothing to save.
void LocalStore::cancel() {
    if (!sheet_) return;
    Order order;
    order.cart.push_back({sheetProduct_, "gp." + sheetProduct_, 1});
    closeSheet();
    MainThread::post([done = handlers_.failed, order] {
        if (done) done(order, "UserCancelled");
    });
}

// Matched by id alone, and what is kept is the stored order, not the one passed in. An id that is
// not among the unconfirmed orders, such as one confirmed before, is answered with "Unknown
// order".
void LocalStore::confirm(const Order& order) {
    const auto it = std::find_if(unconfirmed_.begin(), unconfirmed_.end(),
                                 [&](const Order& o) { return o.id == order.id; });
    if (it == unconfirmed_.end()) {
        MainThread::post([done = handlers_.confirmationFailed, order] {
            if (done) done(order, "Unknown order");
        });
        return;
    }
    // Only the ad removal stays on the player's account; consumed orders are done with.
    const bool keep = std::any_of(it->cart.begin(), it->cart.end(), [](const CartItem& c) {
        const backend::StoreProduct* p = backend::storeProduct(c.productId);
        return p && !p->consumable;
    });
    // Copied before the erase, which ends the iterator's validity.
    if (keep) confirmed_.push_back(*it);
    unconfirmed_.erase(it);
    save();
    MainThread::post([done = handlers_.confirmed, order] {
        if (done) done(order);
    });
}

// Reports success even when there was nothing to offer.
void LocalStore::restore(Done done) {
    offerUnconfirmed();
    MainThread::post([done = std::move(done)] {
        if (done) done(true, "");
    });
}

// ---- the sheet ----

void LocalStore::showSheet(const Product& product) {
    Engine* engine = Engine::current();
    // In the scene it covers, where touches are dispatched; it goes with that scene.
    GameObject* root = engine->activeScene().createRoot("PurchaseSheet");
    // Acts only while this root is still the open sheet. closeSheet() clears sheet_ first, so a
    // bought or cancelled sheet does not also report "UserCancelled" when it is destroyed.
    root->addComponent<SheetLink>()->gone = [this, root] {
        if (sheet_ == root) {
            sheet_ = nullptr;
            Order order;
            order.cart.push_back({sheetProduct_, "gp." + sheetProduct_, 1});
            MainThread::post([done = handlers_.failed, order] {
                if (done) done(order, "UserCancelled");
            });
        }
    };
    auto* canvas = root->addComponent<Canvas>();
    canvas->sortingOrder = kSheetSortingOrder;
    // The veil takes every touch outside the sheet, as the platform's sheet does.
    GameObject* veil = root->createChild("Veil");
    veil->rect().anchorMin = {0, 0};
    veil->rect().anchorMax = {1, 1};
    veil->rect().sizeDelta = {0, 0};
    fill(veil, "Atlases/FixedAtlas/WhiteBG", {0, 0, 0, 0.55f});
    GameObject* panel = root->createChild("Sheet");
    panel->rect().anchorMin = {0, 0};
    panel->rect().anchorMax = {1, 0};
    panel->rect().pivot = {0.5f, 0};
    panel->rect().anchoredPosition = {0, 0};
    // Fixed height, with the children placed from the middle: the edges are at 220 and -220, and
    // Cancel at -150 with a height of 80 ends at -190, 30 above the bottom.
    panel->rect().sizeDelta = {0, 440};
    fill(panel, "Atlases/FixedAtlas/WhiteBG", {0.97f, 0.97f, 0.98f, 1});
    label(child(panel, "Store", {0, 180}, {700, 40}), "Vantoril Store", 26, {0.35f, 0.38f, 0.42f, 1});
    label(child(panel, "Title", {0, 120}, {700, 60}), product.title, 42, {0.1f, 0.1f, 0.12f, 1});
    label(child(panel, "Price", {0, 55}, {700, 50}), product.localizedPrice, 36, {0.1f, 0.45f, 0.2f, 1});
    GameObject* buyButton = child(panel, "Buy", {0, -40}, {600, 90});
    fill(buyButton, "Atlases/FixedAtlas/WhiteBG", {0.1f, 0.55f, 0.3f, 1});
    buyButton->addComponent<Button>()->onClick.addListener([this] { buy(); });
    label(child(buyButton, "Label", {0, 0}, {560, 70}), "Buy", 40, {1, 1, 1, 1});
    GameObject* cancelButton = child(panel, "Cancel", {0, -150}, {600, 80});
    fill(cancelButton, "Atlases/FixedAtlas/WhiteBG", {0.86f, 0.87f, 0.9f, 1});
    cancelButton->addComponent<Button>()->onClick.addListener([this] { cancel(); });
    label(child(cancelButton, "Label", {0, 0}, {560, 60}), "Cancel", 36, {0.15f, 0.15f, 0.2f, 1});
    sheet_ = root;
}

void LocalStore::closeSheet() {
    if (!sheet_) return;
    GameObject* sheet = sheet_;
    // Cleared before destroy() so that the link's callback stays silent. Without an engine the
    // object is not touched at all.
    sheet_ = nullptr;
    if (Engine::current()) sheet->destroy();
}

}  // namespace engine
