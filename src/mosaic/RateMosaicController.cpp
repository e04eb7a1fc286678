// The picture-rating pane: five stars, one rating per opening, analytics only.
#include "mosaic/RateMosaicController.h"

#include <cstdio>

#include "model/GameModel.h"
#include "platform/ComponentFields.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Resources.h"
#include "platform/Services.h"
#include "ui/UIController.h"

// Only the scene objects are stored here; bind fetches their components later. The stars are read
// as "star1" to "star5", and the first failed reference stops the reading.
bool RateMosaicController::readFields(engine::ComponentFields& f) {
    bool ok = f.ref("uiController", &uiObject_) && f.ref("rateButton", &rateObject_);
    for (size_t i = 0; i < starObjects_.size() && ok; ++i)
        ok = f.ref("star" + std::to_string(i + 1), &starObjects_[i]);
    return ok;
}

void RateMosaicController::remapReferences(
    const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    // The cached components belong to the objects before the remap, so they are cleared below and
    // the next bind looks them up on the new ones.
    uiObject_ = remap(uiObject_);
    for (auto& o : starObjects_) o = remap(o);
    rateObject_ = remap(rateObject_);
    uiController = nullptr;
    stars.fill(nullptr);
    rateButton = nullptr;
}

// Fills only what is still null, so it can be called again at little cost from awake, onEnable and
// cancelRating.
void RateMosaicController::bind() {
    if (!uiController && uiObject_) uiController = uiObject_->getComponent<UIController>();
    for (size_t i = 0; i < stars.size(); ++i)
        if (!stars[i] && starObjects_[i]) stars[i] = starObjects_[i]->getComponent<engine::Image>();
    if (!rateButton && rateObject_) rateButton = rateObject_->getComponent<engine::Button>();
}

void RateMosaicController::awake() {
    bind();
}

void RateMosaicController::onEnable() {
    bind();
    rating = 0;
    ratingEntered = false;
    if (rateButton) rateButton->interactable = false;
    showStars();
}

// Can be called repeatedly before the rating is sent; the last value counts. The rate button comes
// on with the first choice.
void RateMosaicController::setRating(int32_t r) {
    rating = r;
    showStars();
    if (rateButton) rateButton->interactable = true;
}

void RateMosaicController::showStars() {
    for (size_t i = 0; i < stars.size(); ++i) {
        if (!stars[i]) continue;
        // Index 0 is the first star: a rating of 3 lights indexes 0, 1 and 2 and leaves 3 and 4
        // dark.
        const std::string name = static_cast<int32_t>(i) + 1 <= rating ? "Star1" : "Star0";
        stars[i]->sprite = "Atlases/FixedAtlas/" + name;
        stars[i]->spriteAsset = engine::Resources::findSprite("Atlases/FixedAtlas/" + name);
    }
}

void RateMosaicController::enterRating() {
    if (ratingEntered) return;
    // Set before anything else so a second press in the same opening is dropped; onEnable clears
    // it.
    ratingEntered = true;
    // Closing comes before the analytics test, so the pane closes even when nothing can be sent.
    cancelRating();
    if (!GameModel::analyticsReady) return;
    char image[16];
    // Picture 42 is reported as "0042".
    std::snprintf(image, sizeof image, "%04d", mIdx);
    engine::Services::analytics().logEvent(
        "rate_mosaic", {{"rate_image", std::string(image)}, {"star_rating", static_cast<long long>(rating)}});
}

void RateMosaicController::cancelRating() {
    GameModel::presentingMosaicRating = false;
    bind();
    if (uiController) uiController->hitButtonForced("back");
}

bool RateMosaicController::receiveCall(const std::string& method, const std::string& arg) {
    if (method == "setRating") {
        // atoi turns text that is not a number into 0, which shows no star lit.
        setRating(std::atoi(arg.c_str()));
        return true;
    }
    if (method == "enterRating") {
        enterRating();
        return true;
    }
    if (method == "cancelRating") {
        cancelRating();
        return true;
    }
    return false;
}
