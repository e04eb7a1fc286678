// The account chooser and the id tokens of the desktop sign-in.
#include "platform/desktop/LocalGoogleSignIn.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Scene.h"
#include "platform/UiLayout.h"
#include "platform/Widgets.h"
#include "platform/desktop/SheetParts.h"
#include "service/IdToken.h"

namespace engine {
namespace {

// Desktop sign-in: signIn() needs an earlier configure(), keeps the caller's callback in done_ and
// draws the account chooser into the active scene. The chooser's buttons lead to choose() or
// cancel(), and both close it and hand one result to finish(), which posts it through MainThread.
// If the scene goes first, the link on the chooser's root reports a cancel instead. chooser_ tells
// these paths apart: whichever clears it gives the answer, so each chooser is answered once.
constexpr const char* kAccountsText =
#include "TestAccountsText.inc"
    ;

// Above every canvas of the game.
constexpr int kChooserSortingOrder = 1000;
constexpr const char* kWhite = "Atlases/FixedAtlas/WhiteBG";

using sheet::child;
using sheet::label;
using ChooserLink = sheet::Link;

void fill(GameObject* go, Color color) {
    sheet::fill(go, kWhite, color);
}

GoogleSignInResult cancelled() {
    GoogleSignInResult r;
    r.outcome = GoogleSignInResult::Outcome::Cancelled;
    return r;
}

}  // namespace

// Parsed once, on the first call, without exceptions: text that does not parse gives a value that
// is no object, and so an empty list.
const std::vector<LocalGoogleSignIn::Account>& LocalGoogleSignIn::accounts() {
    static const std::vector<Account> list = [] {
        std::vector<Account> out;
        const auto j = nlohmann::json::parse(kAccountsText, nullptr, false);
        if (!j.is_object() || !j.contains("accounts") || !j["accounts"].is_array()) return out;
        // Entries that are no objects are skipped, so an index into this list can differ from the
        // position in the text. A missing field becomes an empty string.
        for (const auto& a : j["accounts"])
            if (a.is_object()) out.push_back({a.value("name", ""), a.value("email", ""), a.value("sub", "")});
        return out;
    }();
    return list;
}

LocalGoogleSignIn::LocalGoogleSignIn(std::string signingKey, std::string issuer)
    : signingKey_(std::move(signingKey)), issuer_(std::move(issuer)) {}

// The chooser belongs to its scene and can outlive this service, while its link holds `this`.
// Clearing the callback keeps a later scene teardown from calling into a destroyed object.
LocalGoogleSignIn::~LocalGoogleSignIn() {
    if (chooser_)
        if (auto* link = chooser_->getComponent<ChooserLink>()) link->gone = nullptr;
}

void LocalGoogleSignIn::signIn(std::function<void(const GoogleSignInResult&)> done) {
    if (!config_) {
        GoogleSignInResult r;
        r.outcome = GoogleSignInResult::Outcome::Faulted;
        r.errors.push_back({"DeveloperError", "Sign-in was not configured"});
        MainThread::post([done = std::move(done), r] {
            if (done) done(r);
        });
        return;
    }
    // Must come before done_ is replaced, or the new caller would get the cancellation meant for
    // the first.
    if (chooser_) cancel();
    done_ = std::move(done);
    if (!Engine::current()) return finish(cancelled());
    showChooser();
}

void LocalGoogleSignIn::finish(GoogleSignInResult result) {
    // done_ is emptied before the answer is posted, so a sign-in started later can store its own
    // callback without touching this one.
    auto done = std::move(done_);
    done_ = nullptr;
    MainThread::post([done = std::move(done), result = std::move(result)] {
        if (done) done(result);
    });
}

// An index past the list, or a call with no chooser up, is ignored and the pending sign-in stays
// as it was.
void LocalGoogleSignIn::choose(size_t index) {
    if (!chooser_ || index >= accounts().size()) return;
    closeChooser();
    const Account& a = accounts()[index];
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // config_ is set here, since a chooser opens only after signIn() has checked it and nothing
    // resets it. The two times are in whole seconds since the epoch.
    const auto token = backend::idtoken::sign(signingKey_, {issuer_, config_->webClientId, a.sub, a.email,
                                                            now, now + backend::idtoken::kLifetimeSeconds});
    if (!token) {
        Log::error("Google sign-in: the token cannot be signed (check the setting googleSigningKey)");
        GoogleSignInResult r;
        r.outcome = GoogleSignInResult::Outcome::Faulted;
        r.errors.push_back({"InternalError", "The sign-in could not be completed"});
        return finish(r);
    }
    GoogleSignInResult r;
    r.outcome = GoogleSignInResult::Outcome::Success;
    r.email = a.email;
    r.idToken = *token;
    finish(r);
}

void LocalGoogleSignIn::cancel() {
    if (!chooser_) return;
    closeChooser();
    finish(cancelled());
}

void LocalGoogleSignIn::showChooser() {
    Engine* engine = Engine::current();
    // In the scene it covers, where touches are dispatched; it goes with that scene.
    GameObject* root = engine->activeScene().createRoot("AccountChooser");
    // closeChooser() clears chooser_ before destroying the root, so this finds no match after a
    // choice or cancel. It answers only when the root goes by another way, such as with its scene.
    root->addComponent<ChooserLink>()->gone = [this, root] {
        if (chooser_ == root) {
            chooser_ = nullptr;
            finish(cancelled());
        }
    };
    root->addComponent<Canvas>()->sortingOrder = kChooserSortingOrder;
    // The veil takes every touch outside the chooser, as the platform's sheet does.
    GameObject* veil = root->createChild("Veil");
    veil->rect().anchorMin = {0, 0};
    veil->rect().anchorMax = {1, 1};
    veil->rect().sizeDelta = {0, 0};
    fill(veil, {0, 0, 0, 0.55f});
    const auto& list = accounts();
    const float rowHeight = 120;
    // The panel grows by one row per account: two accounts give 250 + 240 + 110 = 600. The title
    // then sits at 300 - 60 = 240, the subtitle at 180, the rows at 60 and -60, and Cancel at -300
    // + 70 = -230.
    const float height = 250 + rowHeight * static_cast<float>(list.size()) + 110;
    GameObject* panel = root->createChild("Chooser");
    panel->rect().anchorMin = {0, 0};
    panel->rect().anchorMax = {1, 0};
    panel->rect().pivot = {0.5f, 0};
    panel->rect().sizeDelta = {0, height};
    fill(panel, {0.98f, 0.98f, 0.99f, 1});
    float y = height / 2 - 60;
    label(child(panel, "Title", {0, y}, {680, 56}), "Choose an account", 40, {0.12f, 0.12f, 0.14f, 1});
    y -= 60;
    label(child(panel, "Subtitle", {0, y}, {680, 40}), "to continue to Vantoril", 28,
          {0.33f, 0.35f, 0.4f, 1});
    y -= 60 + rowHeight / 2;
    for (size_t i = 0; i < list.size(); ++i, y -= rowHeight) {
        const std::string name = "Account" + std::to_string(i);
        GameObject* row = child(panel, name.c_str(), {0, y}, {680, rowHeight - 12});
        fill(row, {0.91f, 0.93f, 0.97f, 1});
        // `i` is captured by value, so each button keeps its own row's index into accounts().
        row->addComponent<Button>()->onClick.addListener([this, i] { choose(i); });
        label(child(row, "Name", {0, 20}, {640, 44}), list[i].name, 32, {0.1f, 0.1f, 0.12f, 1});
        label(child(row, "Email", {0, -22}, {640, 36}), list[i].email, 26, {0.3f, 0.32f, 0.38f, 1});
    }
    GameObject* cancelButton = child(panel, "Cancel", {0, -height / 2 + 70}, {680, 84});
    fill(cancelButton, {0.84f, 0.85f, 0.88f, 1});
    cancelButton->addComponent<Button>()->onClick.addListener([this] { cancel(); });
    label(child(cancelButton, "Label", {0, 0}, {640, 60}), "Cancel", 34, {0.15f, 0.15f, 0.2f, 1});
    chooser_ = root;
}

void LocalGoogleSignIn::closeChooser() {
    if (!chooser_) return;
    GameObject* chooser = chooser_;
    // Cleared before destroy(), so the link's callback does not take this for a lost scene and
    // send a second answer.
    chooser_ = nullptr;
    if (Engine::current()) chooser->destroy();
}

}  // namespace engine
