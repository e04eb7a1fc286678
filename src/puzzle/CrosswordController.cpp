// The crossword play screen: references, board load and save, clues and the per-frame state step.
#include "puzzle/CrosswordController.h"

#include "platform/ComponentFields.h"

void CrosswordController::awake() {}
void CrosswordController::onEnable() {}
void CrosswordController::update(float) {}
bool CrosswordController::readFields(engine::ComponentFields&) {
    return true;
}
void CrosswordController::remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>&) {}
void CrosswordController::wordTouched(int32_t) {}
void CrosswordController::saveBoardState() {}
void CrosswordController::showReportClueButton() {}
void CrosswordController::resetBoardState(bool) {}
void CrosswordController::updateNumMoves() {}
void CrosswordController::dropCurrentTile() {}
void CrosswordController::reportClue() {}
void CrosswordController::changeFrameInterval(int32_t) {}
void CrosswordController::fastAnimationDoneExternal(float) {}
void CrosswordController::externalAdvanceOnboarding() {}
void CrosswordController::wordFound(int32_t) {}
void CrosswordController::coinAwarded(engine::Vec3) {}
void CrosswordController::checkBoardComplete() {}
int32_t CrosswordController::dailySeriesComplete(int32_t) {
    return 0;
}
void CrosswordController::continueAfterPAC() {}
void CrosswordController::completeGame() {}
void CrosswordController::showDefButtonIfAble(int32_t) {}
void CrosswordController::revealTileTouched(Coord) {}
std::string CrosswordController::fixedBoardText(int32_t) {
    return {};
}
ItemController* CrosswordController::itemButton(int32_t) const {
    return nullptr;
}
