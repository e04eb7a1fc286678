// The report-a-clue dialog: the player flags the clue on show as faulty with one of four reasons.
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

class ReportClueController : public engine::Behaviour<ReportClueController>, public engine::CallReceiver {
  public:
    const char* typeName() const override { return "ReportClueController"; }

    UIController* uiController = nullptr;
    // The four reason boxes; "Check1" shows the chosen one, "CheckB" the others.
    engine::Image* check1 = nullptr;
    engine::Image* check2 = nullptr;
    engine::Image* check3 = nullptr;
    engine::Image* check4 = nullptr;
    engine::Button* submitButton = nullptr;
    int32_t clueID = 0;          // the clue to report
    int32_t rating = 0;          // the chosen reason 1 to 4, 0 none
    bool ratingEntered = false;  // already submitted in this showing

    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;
    void awake() override;
    // Every showing starts with no reason chosen and Submit off.
    void onEnable() override;

    void setClueID(int32_t id);
    void setRating(int32_t r);
    // Sends the report once per showing and closes the dialog.
    void submitReport();
    void cancelReport();

    // What the analytics event carries: the reason, the clue locale (one digit each), then the clue id.
    static std::string reportText(int32_t rating, int32_t clueLocale, int32_t clueID);

    // Scene bindings: "setRating" with 1 to 4, "submitReport", "cancelReport".
    bool receiveCall(const std::string& method, const std::string& arg) override;

  private:
    void bind();
    void showChecks();
    std::array<engine::Image*, 4> checks() const { return {check1, check2, check3, check4}; }

    engine::GameObject* uiObject_ = nullptr;
    std::array<engine::GameObject*, 4> checkObjects_{};
    engine::GameObject* submitObject_ = nullptr;
};
