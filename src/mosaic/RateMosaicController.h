// The picture-rating pane of a finished picture: one to five stars, sent to analytics only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Component.h"
#include "platform/Widgets.h"

class UIController;
namespace engine {
class GameObject;
class Image;
}  // namespace engine

class RateMosaicController : public engine::Behaviour<RateMosaicController>, public engine::CallReceiver {
  public:
    const char* typeName() const override { return "RateMosaicController"; }

    UIController* uiController = nullptr;
    // The five star images: "Star1" up to the rating, "Star0" after it.
    std::array<engine::Image*, 5> stars{};
    engine::Button* rateButton = nullptr;
    // The picture being rated, the chosen stars (0 none yet) and whether this opening sent them.
    int32_t mIdx = 0;
    int32_t rating = 0;
    bool ratingEntered = false;

    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;
    void awake() override;
    // Every opening starts with no star chosen and the rate button off.
    void onEnable() override;

    void setMosaicIndex(int32_t idx) { mIdx = idx; }
    void setRating(int32_t r);
    // Sends the rating once per opening and closes the pane.
    void enterRating();
    // Closes the pane without rating.
    void cancelRating();

    // Scene bindings: "setRating" with 1 to 5, "enterRating", "cancelRating".
    bool receiveCall(const std::string& method, const std::string& arg) override;

  private:
    void bind();
    void showStars();

    engine::GameObject* uiObject_ = nullptr;
    std::array<engine::GameObject*, 5> starObjects_{};
    engine::GameObject* rateObject_ = nullptr;
};
