// The report-a-clue dialog: reason boxes, one report per showing, analytics only.
#include "puzzle/ReportClueController.h"

#include <algorithm>

#include "model/GameModel.h"
#include "platform/ComponentFields.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Services.h"
#include "storage/Prefs.h"
#include "ui/UIController.h"

// Connects the report dialog to its scene objects, keeps the chosen reason and lets one report
// through per showing. readFields and remapReferences deal in plain objects; bind then looks up
// the components on them. Button presses arrive by name in receiveCall: setRating turns Submit on,
// and submitReport notes the clue, closes the dialog and logs the event. onEnable clears the
// choice for the next showing.
bool ReportClueController::readFields(engine::ComponentFields& f) {
    return f.ref("uiController", &uiObject_) && f.ref("check1", &checkObjects_[0]) &&
           f.ref("check2", &checkObjects_[1]) && f.ref("check3", &checkObjects_[2]) &&
           f.ref("check4", &checkObjects_[3]) && f.ref("submitButton", &submitObject_);
}

void ReportClueController::remapReferences(
    const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    uiObject_ = remap(uiObject_);
    for (auto& o : checkObjects_) o = remap(o);
    submitObject_ = remap(submitObject_);
    // bind fills only null pointers, so these must be cleared here; otherwise they would go on
    // pointing at components of the objects held before the remap.
    uiController = nullptr;
    check1 = check2 = check3 = check4 = nullptr;
    submitButton = nullptr;
}

void ReportClueController::bind() {
    if (!uiController && uiObject_) uiController = uiObject_->getComponent<UIController>();
    // Addresses of the members, so that the loop can write to the four separate fields.
    engine::Image** images[4] = {&check1, &check2, &check3, &check4};
    for (size_t i = 0; i < 4; ++i)
        if (!*images[i] && checkObjects_[i]) *images[i] = checkObjects_[i]->getComponent<engine::Image>();
    if (!submitButton && submitObject_) submitButton = submitObject_->getComponent<engine::Button>();
}

void ReportClueController::awake() {
    bind();
}

void ReportClueController::onEnable() {
    bind();
    rating = 0;
    ratingEntered = false;
    if (submitButton) submitButton->interactable = false;
    showChecks();
}

void ReportClueController::setClueID(int32_t id) {
    engine::Log::info("Report Clue ID = " + std::to_string(id));
    clueID = id;
}

void ReportClueController::setRating(int32_t r) {
    rating = r;
    showChecks();
    if (submitButton) submitButton->interactable = true;
}

void ReportClueController::showChecks() {
    const auto boxes = checks();
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (!boxes[i]) continue;
        // Boxes count from 0 and reasons from 1: rating 3 ticks boxes[2], and rating 0 ticks none.
        const std::string name = static_cast<int32_t>(i) + 1 == rating ? "Check1" : "CheckB";
        boxes[i]->sprite = name;
        boxes[i]->spriteAsset = engine::Resources::findSprite("Atlases/FixedAtlas/" + name);
    }
}

// Reason 3, locale 2 and clue 1045 give "321045"; with locale -1 the text is "301045". The single
// digits in front are what lets the clue id be split off again.
std::string ReportClueController::reportText(int32_t rating, int32_t clueLocale, int32_t clueID) {
    // The default locale (-1) shows the first locale's clues; the text keeps one digit per field.
    const int32_t locale = clueLocale >= 0 && clueLocale <= 9 ? clueLocale : 0;
    const int32_t reason = rating >= 0 && rating <= 9 ? rating : 0;
    return std::to_string(reason) + std::to_string(locale) + std::to_string(clueID);
}

void ReportClueController::submitReport() {
    if (ratingEntered) return;
    // Set before anything else, so that a second press in the same showing does nothing.
    ratingEntered = true;
    const int32_t locale = GameModel::gamePrefs ? GameModel::gamePrefs->cLoc : -1;
    const std::string text = reportText(rating, locale, clueID);
    auto& reported = GameModel::reportedClues;
    if (std::find(reported.begin(), reported.end(), clueID) == reported.end()) reported.push_back(clueID);
    cancelReport();
    // By now the clue is in reportedClues and the dialog has been told to close; without analytics
    // just the event is dropped.
    if (!GameModel::analyticsReady) return;
    engine::Services::analytics().logEvent("report_clue", {{"cluerep", text}});
}

void ReportClueController::cancelReport() {
    if (uiController) uiController->hitButtonForced("back");
}

bool ReportClueController::receiveCall(const std::string& method, const std::string& arg) {
    if (method == "setRating") {
        // Text that is not a number becomes 0, which ticks no box.
        setRating(std::atoi(arg.c_str()));
        return true;
    }
    if (method == "submitReport") {
        submitReport();
        return true;
    }
    if (method == "cancelReport") {
        cancelReport();
        return true;
    }
    return false;
}
