// The board view: scene bindings, the device layouts, the tile pool, drawing a board and the tile look.
#include "puzzle/PlayboardController.h"

bool PlayboardController::readFields(engine::ComponentFields&) {
    return true;
}
void PlayboardController::remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>&) {}
void PlayboardController::awake() {}
void PlayboardController::onEnable() {}
void PlayboardController::start() {}
void PlayboardController::update(float) {}
void PlayboardController::initPlayboardControllerVars() {}
void PlayboardController::drawPlayboard() {}
void PlayboardController::setTileFound(const std::string&, bool) {}
engine::Vec3 PlayboardController::tilePositionFromXY(int32_t, int32_t, bool) const {
    return {};
}
Coord PlayboardController::worldCoordToXY(engine::Vec3) const {
    return {};
}
engine::Vec3 PlayboardController::xyToWorldCoordinate(int32_t, int32_t) const {
    return {};
}
engine::GameObject* PlayboardController::GetPooledTile() {
    return nullptr;
}
float PlayboardController::tileScale() const {
    return 1;
}
std::string PlayboardController::tileName(int32_t, int32_t) {
    return {};
}
void PlayboardController::updateTouchInput() {}
void PlayboardController::inputHandling() {}
void PlayboardController::stopCurrentInput() {}
engine::Routine PlayboardController::checkWord(float, int32_t) {
    co_return;
}
void PlayboardController::checkWordExternal(float, int32_t) {}
void PlayboardController::wordFoundOnPlayboard(int32_t) {}
engine::Routine PlayboardController::inputAllowedAfterDelay(float) {
    co_return;
}
void PlayboardController::swapChars(int32_t, int32_t, int32_t, int32_t, int32_t) {}
void PlayboardController::leftBehindCheck(float) {}
void PlayboardController::defineConstants() {}
void PlayboardController::showTile(engine::GameObject*, int32_t, int32_t) {}
void PlayboardController::animateTile(float, engine::GameObject*, engine::Vec3, engine::Vec3) {}
void PlayboardController::glassAnimateTile(float, engine::GameObject*, engine::Vec3, engine::Vec3) {}
engine::Routine PlayboardController::shakeBoard(float) {
    co_return;
}
void PlayboardController::boardWordBurst(int32_t, bool) {}
engine::Routine PlayboardController::flashTileAfterDelay(float, std::string) {
    co_return;
}
engine::Routine PlayboardController::setTileFoundAfterDelay(float, std::string, bool) {
    co_return;
}
engine::Routine PlayboardController::validateTilePosition(float, engine::GameObject*) {
    co_return;
}
engine::GameObject* PlayboardController::tileAt(int32_t, int32_t) const {
    return nullptr;
}
void PlayboardController::bindScene() {}
void PlayboardController::fullFrameRate() {}
void PlayboardController::idleFrameRateAfter(float) {}
engine::Routine PlayboardController::delayed(float, std::function<void()>) {
    co_return;
}
void PlayboardController::playClip(engine::GameObject*, engine::AnimationClip) {}
engine::Vec3 PlayboardController::mouseWorld() const {
    return {};
}
bool PlayboardController::screenToWorld(engine::Vec2, engine::Vec3&) const {
    return false;
}
void PlayboardController::releaseHeldTile() {}
void PlayboardController::touchDownOnBoard(Playboard&) {}
void PlayboardController::dragHeldTile(Playboard&) {}
