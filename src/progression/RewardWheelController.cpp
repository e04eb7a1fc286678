// The reward wheel pane: it spins to the prize drawn before it opened (Prefs::ddItem), shows it,
// credits it once, clears it from the player record and closes.
#include "progression/RewardWheelController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/SkinsDB.h"
#include "model/GameModel.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/ComponentFields.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Particles.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/Time.h"
#include "progression/SceneLookup.h"
#include "storage/Prefs.h"
#include "ui/CurrencyController.h"
#include "ui/TouchLatch.h"
#include "ui/UIController.h"

namespace {

// Seconds added to Prefs::gke when the prize is a day without ads.
constexpr uint32_t kAdFreeDay = 86400;
constexpr const char* kSpinProperty = "localEulerAngles.z";
// Length of the spin clips. The 4.5, 5 and 6 second waits further down are written out separately
// and have to move with it.
constexpr float kSpinSeconds = 5;
// The pointer and the prompt shrink away during the first third of a second of a spin.
constexpr double kShrinkTime = 0.33;

// The wheel's phase lives in GameModel, while the member `state` (DS_ values) only selects what
// update() draws. The two change at different moments.
void setState(int16_t s) {
    GameModel::rewardWheelState = s;
}

bool sfxOn() {
    return GameModel::gamePrefs && GameModel::gamePrefs->sfxOn == 1;
}

// Until the skins database exists an empty one answers, so callers can ask for angles without a
// null check.
const SkinsDB& skins() {
    static const SkinsDB empty;
    return GameModel::theSkinsDB ? *GameModel::theSkinsDB : empty;
}

engine::Animator* animatorOf(engine::GameObject* go) {
    return go ? go->getComponent<engine::Animator>() : nullptr;
}

// Adds the component when it is missing, so the result is null only for a null object.
engine::Animation* animationOf(engine::GameObject* go) {
    if (!go) return nullptr;
    auto* a = go->getComponent<engine::Animation>();
    return a ? a : go->addComponent<engine::Animation>();
}

void setScale(engine::GameObject* go, float s) {
    if (go) go->transform().localScale = {s, s, 1};
}

void setRotation(engine::GameObject* go, float degrees) {
    if (go) go->transform().localRotationZ = degrees;
}

// A spin curve: leaves fast (slope 5 degrees per second) and comes to rest at its end.
engine::AnimationCurve spinCurve(float from, float to) {
    return engine::AnimationCurve{{0, from, 0, 5}, {kSpinSeconds, to, 0, 0}};
}

// The clip is built anew for each spin because its angles depend on the prize and the skin. The
// empty path makes it turn `go` itself.
void playSpinClip(engine::GameObject* go, float from, float to) {
    engine::Animation* anim = animationOf(go);
    if (!anim) return;
    engine::AnimationClip clip("Spin");
    clip.setCurve("", kSpinProperty, spinCurve(from, to));
    anim->addClip(std::move(clip), "Spin");
    anim->play("Spin");
}

void stopSpinClip(engine::GameObject* go) {
    if (auto* anim = go ? go->getComponent<engine::Animation>() : nullptr) anim->stop();
}

engine::ParticleSystem* generatorOf(engine::GameObject* ringObject) {
    engine::GameObject* gen = ringObject ? ringObject->findQuiet("PGen") : nullptr;
    return gen ? gen->getComponent<engine::ParticleSystem>() : nullptr;
}

// What the analytics event reports for a prize, empty for a code that is no prize.
std::string rewardItemName(int32_t prize, int32_t quant) {
    if (prize == 31) return "Gold" + std::to_string(quant);
    if (prize == 32) return "MosTok" + std::to_string(quant);
    if (prize == 39) return "NoAds24";
    // Codes 201 to 208 map to items 0 to 7, so 203 with a count of 2 gives the name of item 2
    // followed by "2". dismissRewardWheel() also uses an empty result as its test for a code that
    // is no prize.
    if (prize >= 201 && prize <= 208) return GameModel::itemName(prize - 201) + std::to_string(quant);
    return {};
}

}  // namespace

bool RewardWheelController::readFields(engine::ComponentFields& f) {
    return f.ref("uiController", &uiObject_) && f.ref("goldIndicator", &goldIndicator) &&
           f.ref("mosaicTokenIndicator", &mosaicTokenIndicator) && f.ref("theWheel", &theWheel) &&
           f.ref("dummyWheel", &dummyWheel) && f.ref("rewardHandler", &rewardHandler) &&
           f.ref("lightningController", &lightningController);
}

// Covers the same seven references that readFields() fills; one added there has to be added here,
// or it would keep pointing at the object it was read for.
void RewardWheelController::remapReferences(
    const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    for (engine::GameObject** r : {&uiObject_, &goldIndicator, &mosaicTokenIndicator, &theWheel, &dummyWheel,
                                   &rewardHandler, &lightningController})
        *r = remap(*r);
}

// Looked up on first use and then kept. The result can be null, so callers test it.
UIController* RewardWheelController::ui() {
    if (!uiController)
        uiController = neighbours::componentOn<UIController>(uiObject_, neighbours::kInterfaceObject);
    return uiController;
}

// An empty path gives "WheelMech" itself, which carries the spin's sound.
engine::GameObject* RewardWheelController::mech(const std::string& path) const {
    return gameObject()->findQuiet(path.empty() ? "WheelMech" : "WheelMech/" + path);
}

engine::GameObject* RewardWheelController::ring(int32_t r) const {
    return theWheel ? theWheel->findQuiet("Layer" + std::to_string(r)) : nullptr;
}

engine::GameObject* RewardWheelController::popup(int32_t slot) const {
    return mech("Items/Item" + std::to_string(slot));
}

// Depends on prizePos, which spinWheel() sets, so it names the winning pop-up only once a spin has
// begun.
engine::GameObject* RewardWheelController::rewardObject() const {
    return popup(prizePos);
}

// A ring without a start angle rests at its end angle, which is where spinWheel() starts turning
// it, so the ring does not jump when the spin begins.
float RewardWheelController::ringRestAngle(int32_t r) const {
    const float start = skins().rewardWheelStartAngle(GameModel::currentSkin(), r);
    return start == kNoStartAngle ? skins().rewardWheelEndAngle(GameModel::currentSkin(), r) : start;
}

void RewardWheelController::playAudio(engine::GameObject* go) {
    if (!sfxOn() || !go) return;
    if (auto* a = go->getComponent<engine::AudioSource>()) a->play();
}

// The animators are off during a spin so that they do not compete with update(), which sets the
// pop-ups' scale every frame.
void RewardWheelController::setPopupAnimators(bool enabled) {
    for (int32_t k = 0; k < kSlots; ++k)
        if (engine::Animator* a = animatorOf(popup(k))) a->setEnabled(enabled);
}

void RewardWheelController::onEnable() {
    lastItem = 0;
    // A negative value means no spin has been timed yet; update() stores the time of the first
    // spinning frame.
    startTime = -1;
    // spinComplete() hides the arrow and the prompt, so they are shown again for the next opening.
    if (auto* arrow = mech("Arrow")) arrow->setActive(true);
    if (auto* prompt = mech("Wheel/SpinMe")) prompt->setActive(true);
    for (int32_t r = 1; r <= 3; ++r) setRotation(ring(r), ringRestAngle(r));
    // The pop-ups wait hidden in the middle of the wheel; whatever moved them meanwhile is undone.
    for (int32_t k = 0; k < kSlots; ++k)
        if (engine::GameObject* item = popup(k)) {
            item->transform().localPosition = {0, 0, 0};
            item->transform().localScale = {0, 0, 1};
        }
}

void RewardWheelController::onDisable() {
    // Off screen the wheel is closed; its routines stop with the component. A prize not yet credited
    // stays in the player record.
    setState(RW_CLOSED);
}

// Starts the sequence: presented, ready after half a second, then a spin by touch or by timeout.
// Fingers already down are entered in curTouches before the latch runs, so it starts out knowing
// them.
void RewardWheelController::presentRewardWheel() {
    actTouchID = -1;
    setState(RW_PRESENTED);
    touchDown = touchUp = false;
    curTouches.clear();
    for (const engine::Touch& t : engine::Input::touches()) curTouches[t.fingerId] = true;
    startRoutine(rewardWheelPresented());
}

// Touches during this half second do nothing, because rewardWheelTouch() reacts only to RW_READY
// and RW_SPINNING.
engine::Routine RewardWheelController::rewardWheelPresented() {
    co_await engine::wait(0.5);
    setState(RW_READY);
    startRoutine(rewardWheelSpinTimeout());
}

engine::Routine RewardWheelController::rewardWheelSpinTimeout() {
    co_await engine::wait(5.0);
    // A touch has already started the spin, or the pane has moved on; a second start would replace
    // the stored handles and leave the earlier routines running.
    if (GameModel::rewardWheelState != RW_READY) co_return;
    startRewardWheelSpin();
    // startRewardWheelSpin() leaves the state at RW_SPIN_HELD, which ends when a finger lifts. No
    // finger began this spin, so the state moves on here, after the call, and a touch can stop the
    // wheel.
    setState(RW_SPINNING);
}

// Maps a prize code to its slot on the wheel. Code 32 has no case of its own and shares slot 9
// with every unlisted code, including the -1 of an empty record.
int32_t RewardWheelController::prizePosForIndex(int32_t prizeIdx) {
    switch (prizeIdx) {
        case 201:
            return 0;
        case 39:
            return 1;
        case 202:
            return 2;
        case 31:
            return 3;
        case 203:
            return 4;
        case 204:
            return 5;
        case 205:
            return 6;
        case 206:
            return 7;
        case 207:
            return 8;
        case 208:
            return 10;
        default:
            return 9;
    }
}

void RewardWheelController::updateTouchInput() {
    if (GameModel::rewardWheelState == RW_CLOSED) return;
    touchlatch::update(curTouches, actTouchID, touchDown, touchUp);
}

// The first touch starts the spin and a later one cuts it short. While the state is RW_SPIN_HELD
// touches are ignored, so the starting finger has to lift first.
void RewardWheelController::rewardWheelTouch() {
    if (GameModel::rewardWheelState == RW_READY)
        startRewardWheelSpin();
    else if (GameModel::rewardWheelState == RW_SPINNING)
        stopRewardWheelSpin();
}

void RewardWheelController::update(float dt) {
    updateTouchInput();
    // The press is handled before the release, so a quick tap that brings both in one frame starts
    // the spin and also leaves RW_SPIN_HELD.
    if (touchDown) {
        touchDown = false;
        if (GameModel::rewardWheelState >= 0) rewardWheelTouch();
    }
    if (touchUp) {
        touchUp = false;
        if (GameModel::rewardWheelState == RW_SPIN_HELD) setState(RW_SPINNING);
    }
    // The prize stays up for a second after the stop. dismissRewardWheel() changes the state at
    // once, so this branch calls it a single time per spin.
    if (GameModel::rewardWheelState == RW_STOPPED) {
        rewardWheelDTime += dt;
        if (rewardWheelDTime > 1.0f) dismissRewardWheel();
    }

    const double t = engine::Time::time();
    engine::GameObject* arrow = mech("Arrow");
    engine::GameObject* prompt = mech("Wheel/SpinMe");
    // While idle the arrow and the prompt pulse between 0.75 and 1.25, a quarter period apart
    // because one follows the sine and the other the cosine.
    if (state == DS_IDLE) {
        setScale(arrow, static_cast<float>(1 + 0.25 * std::sin(3 * t)));
        setScale(prompt, static_cast<float>(1 + 0.25 * std::cos(3 * t)));
    } else if (state == DS_SPINNING) {
        if (startTime < 0) startTime = t;
        const double since = t - startTime;
        if (since < kShrinkTime) {
            // Falls from 1 at the start through 0.5 at 0.125 s to 0 at 0.25 s. The window runs on
            // to 0.33 s so that a later frame can still write the zero, with max() holding
            // negative values there.
            const double shrink = 4 * (0.25 - since);
            setScale(arrow, static_cast<float>(std::max(0.0, (1 + 0.25 * std::sin(3 * t)) * shrink)));
            setScale(prompt, static_cast<float>(std::max(0.0, (1 + 0.25 * std::cos(3 * t)) * shrink)));
        }
        // The pop-ups follow dummyWheel, which turns from 0 to finalRot whatever the skin does
        // with its own rings. The angle is brought into positive range before it is divided into
        // slots.
        float theta = dummyWheel ? std::fmod(dummyWheel->transform().localRotationZ, 360.0f) : 0;
        if (theta < 0) theta += 360;
        const int32_t k = static_cast<int32_t>(theta / kSlotRead);
        const float r = theta - kSlotRead * static_cast<float>(k);
        // Scale of the pop-up under the pointer, by degrees into its slot: it grows over the first
        // 9, holds 1.75 up to 24, then shrinks to 0 at 33. Both 3 and 30 degrees give about 0.58.
        float b = 1.75f;
        if (r < 9)
            b = 1.75f * r / 9;
        else if (r > 24)
            b = 1.75f * (1 - (r - 24) / 9);
        // One tick for each change of slot, with the pitch varied from 0.95 to at most 1.05 so
        // that the ticks do not all sound alike.
        if (k != lastItem) {
            if (sfxOn() && theWheel)
                if (auto* tick = theWheel->getComponent<engine::AudioSource>()) {
                    tick->setPitch(0.95f + static_cast<float>(GameModel::rnd.range(0, 50)) / 500.0f);
                    tick->play();
                }
            lastItem = k;
        }
        // Every other slot is set to 0, so one pop-up at most is visible during the spin.
        for (int32_t slot = 0; slot < kSlots; ++slot) {
            const float s = slot == k ? std::max(b, 0.0f) : 0.0f;
            setScale(popup(slot), s);
        }
    }
}

// Shared by the touch and the timeout. The prize was settled beforehand in ddItem, so the spin
// only displays it. The handle is kept because an early stop has to cancel the closing routine.
void RewardWheelController::startRewardWheelSpin() {
    setState(RW_SPIN_HELD);
    spinWheel(GameModel::gamePrefs ? GameModel::gamePrefs->ddItem : -1);
    doneSpinHandle_ = startRoutine(rewardWheelDoneSpin());
}

engine::Routine RewardWheelController::rewardWheelDoneSpin() {
    // One second longer than the spin, which leaves the winning pop-up time to show before the
    // state becomes RW_STOPPED and update() starts its own one second count.
    co_await engine::wait(6.0);
    setState(RW_STOPPED);
    rewardWheelDTime = 0;
}

void RewardWheelController::spinWheel(int32_t prizeIdx) {
    setPopupAnimators(false);
    prizePos = prizePosForIndex(prizeIdx);
    // The resting angle grows by kSlotSpin per slot: slot 3 stops at 3 x kSlotSpin + kSpinBase.
    // stopWheelEarly() reuses the stored value to jump to the same place.
    finalRot = static_cast<float>(prizePos) * kSlotSpin + kSpinBase;
    playSpinClip(dummyWheel, 0, finalRot);
    const int32_t skin = GameModel::currentSkin();
    for (int32_t r = 1; r <= 3; ++r) {
        if (!skins().rewardWheelDoesSpin(skin, r)) continue;
        const float start = skins().rewardWheelStartAngle(skin, r);
        const float end = skins().rewardWheelEndAngle(skin, r);
        // A ring without a start angle turns by finalRot and so ends according to the prize. A
        // ring that has one moves between the skin's two fixed angles, whatever the prize.
        if (start == kNoStartAngle)
            playSpinClip(ring(r), end, finalRot + end);
        else
            playSpinClip(ring(r), start, end);
        if (auto* ps = generatorOf(ring(r))) {
            ps->setEmissionEnabled(true);
            ps->play();
        }
    }
    state = DS_SPINNING;
    playAudio(mech(""));
    // Both handles are kept so that stopWheelEarly() can cancel the timed ending and run those
    // steps at once.
    particlesHandle_ = startRoutine(stopParticlesWithDelay());
    completeHandle_ = startRoutine(spinCompleteWithDelay());
}

engine::Routine RewardWheelController::stopParticlesWithDelay() {
    // Emission ends half a second before the wheel comes to rest.
    co_await engine::wait(4.5);
    stopParticles();
}

engine::Routine RewardWheelController::spinCompleteWithDelay() {
    co_await engine::wait(5.0);
    spinComplete();
}

void RewardWheelController::stopParticles() {
    const int32_t skin = GameModel::currentSkin();
    for (int32_t r = 1; r <= 3; ++r)
        if (skins().rewardWheelDoesSpin(skin, r))
            if (auto* ps = generatorOf(ring(r))) ps->setEmissionEnabled(false);
}

// Reached from the five second timer or from an early stop. Only the winning pop-up gets its
// animator back; the others stay off.
void RewardWheelController::spinComplete() {
    if (auto* arrow = mech("Arrow")) arrow->setActive(false);
    if (auto* prompt = mech("Wheel/SpinMe")) prompt->setActive(false);
    if (engine::Animator* a = animatorOf(rewardObject())) a->setEnabled(true);
    startRoutine(spinCompleteCleanUp());
}

engine::Routine RewardWheelController::spinCompleteCleanUp() {
    // The animator was enabled just before, so "Activate" is set at the end of the frame rather
    // than in the same call. DS_PRIZE then stops update() from scaling the pop-ups, leaving the
    // winner to its animator.
    co_await engine::endOfFrame();
    engine::GameObject* prize = rewardObject();
    if (engine::Animator* a = animatorOf(prize)) a->setBool("Activate", true);
    playAudio(prize);
    state = DS_PRIZE;
}

void RewardWheelController::stopRewardWheelSpin() {
    setState(RW_STOPPED);
    // Left running, this routine would set RW_STOPPED again up to six seconds after the start, and
    // update() would dismiss the wheel a second time.
    stopRoutine(doneSpinHandle_);
    stopWheelEarly();
    rewardWheelDTime = 0;
}

// Jumps to the end of the spin. Both timers are cancelled first, or spinComplete() would run again
// when its wait ended.
void RewardWheelController::stopWheelEarly() {
    stopRoutine(particlesHandle_);
    stopRoutine(completeHandle_);
    // The clip stops before the angle is set, since a running clip would overwrite it.
    stopSpinClip(dummyWheel);
    setRotation(dummyWheel, finalRot);
    const int32_t skin = GameModel::currentSkin();
    for (int32_t r = 1; r <= 3; ++r) {
        if (!skins().rewardWheelDoesSpin(skin, r)) continue;
        stopSpinClip(ring(r));
        const float start = skins().rewardWheelStartAngle(skin, r);
        const float end = skins().rewardWheelEndAngle(skin, r);
        // The same end angles that spinWheel() gave the clips, so a cut-short spin and a full one
        // leave the rings alike.
        setRotation(ring(r), start == kNoStartAngle ? finalRot + end : end);
    }
    stopParticles();
    spinComplete();
    if (auto* spin = mech(""))
        if (auto* a = spin->getComponent<engine::AudioSource>(); a && sfxOn()) a->stop();
}

// Copies the winning pop-up under rewardHandler so that the prize stays on screen while the wheel
// hides and is reset. Crediting follows in postRewardWheelCollectReward().
void RewardWheelController::dismissRewardWheel() {
    setState(RW_COLLECTING);
    engine::GameObject* prize = rewardObject();
    engine::Scene* scene = gameObject()->scene();
    if (prize && rewardHandler && scene) {
        // Later steps find the copy by the name "Reward", so one left from an earlier prize is
        // removed first.
        if (auto* old = rewardHandler->findQuiet("Reward")) old->destroy();
        engine::GameObject* clone = scene->instantiate(*prize, rewardHandler);
        if (clone) {
            clone->setName("Reward");
            clone->setWorldPosition(prize->worldPosition());
            clone->transform().localRotationZ = prize->worldRotationZ() - rewardHandler->worldRotationZ();
            const engine::Vec3 ws = prize->worldScale();
            const engine::Vec3 hs = rewardHandler->worldScale();
            // Cancels the new parent's scale so the copy keeps its size on screen: a world scale
            // of 2 under a parent of 0.5 needs a local 4. A parent scale of 0 is not divided by.
            clone->transform().localScale = {hs.x != 0 ? ws.x / hs.x : ws.x, hs.y != 0 ? ws.y / hs.y : ws.y,
                                             hs.z != 0 ? ws.z / hs.z : ws.z};
            const Prefs* p = GameModel::gamePrefs.get();
            const int32_t item = p ? p->ddItem : -1;
            // A day without ads has no count, and a code that is no prize shows none either.
            auto* quant = clone->findQuiet("Quant");
            // Without a record `item` is -1, whose name is empty, so `p` is read only when it is
            // not null.
            if (auto* text = quant ? quant->getComponent<engine::Text>() : nullptr)
                text->text =
                    item != 39 && !rewardItemName(item, 0).empty() ? "x" + std::to_string(p->ddQuant) : "";
            if (engine::Animator* a = animatorOf(clone)) {
                a->setEnabled(true);
                a->setBool(GameModel::deviceType == 1 ? "Present" : "PresentLarge", true);
            }
        }
    }
    startRoutine(playRewardItemAfterDelay(1.0f));
    if (engine::Animator* a = animatorOf(gameObject())) a->setBool("Show", false);
    startRoutine(postRewardWheelCollectReward());
}

// Runs one second after the dismissal, while ddItem still holds the prize;
// postRewardWheelCollectReward() clears it at two seconds. For code 202 a lightning strike ends at
// the icon.
engine::Routine RewardWheelController::playRewardItemAfterDelay(float delay) {
    co_await engine::wait(delay);
    engine::GameObject* icon = rewardHandler ? rewardHandler->findQuiet("Reward/Icon") : nullptr;
    if (!icon) co_return;
    const Prefs* p = GameModel::gamePrefs.get();
    if (p && p->ddItem == 202) {
        const engine::Vec3 to = icon->worldPosition();
        engine::Services::lightning().strike({to.x, 16 * neighbours::kCanvasUnitsPerWorldUnit, 10}, to);
    }
    playAudio(icon);
}

// Credits the prize, starts the closing animation and saves. The prize is read after the wait, so
// a record that is missing by then ends the routine with nothing credited.
engine::Routine RewardWheelController::postRewardWheelCollectReward() {
    startRoutine(deactivateRewardWheel());
    co_await engine::wait(2.0);
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) co_return;
    const int32_t prize = p->ddItem;
    // A damaged record's negative count credits nothing.
    const int32_t quant = std::max(0, p->ddQuant);
    engine::GameObject* icon = rewardHandler ? rewardHandler->findQuiet("Reward/Icon") : nullptr;
    const engine::Vec3 from = icon ? icon->worldPosition() : engine::Vec3{};
    // Gold and mosaic tokens raise this to 1.5 s, leaving their reward animation time to play
    // before the icon goes.
    float dismissAfter = 0.5f;
    if (prize == 31) {
        GameModel::awardVC(true, quant, AwardSource::WheelPrize, true);
        if (auto* gold = goldIndicator ? goldIndicator->getComponent<CurrencyController>() : nullptr)
            gold->rewardAnimation(quant, from.x, from.y, from.z, false, 0, GameModel::myGold);
        dismissAfter = 1.5f;
    } else if (prize == 32) {
        GameModel::awardMT(true, quant, AwardSource::WheelPrize, true);
        if (auto* mt =
                mosaicTokenIndicator ? mosaicTokenIndicator->getComponent<CurrencyController>() : nullptr)
            mt->rewardAnimation(quant, from.x, from.y, from.z, false, 0, GameModel::myMTokens);
        dismissAfter = 1.5f;
    } else if (prize == 39) {
        const uint32_t now = GameModel::timestamp();
        // Extends time still running, otherwise counts from now: with one hour left the result is
        // 25 hours ahead, with none left 24.
        p->gke = (p->gke >= now ? p->gke : now) + kAdFreeDay;
        GameModel::adFire = false;
        if (UIController* u = ui()) u->updateFullDisplay();
    } else if (prize >= 201 && prize <= 208) {
        GameModel::awardItem(prize - 201, quant);
    }
    startRoutine(dismissRewardWheelItem(dismissAfter));
    const std::string name = rewardItemName(prize, quant);
    if (!name.empty() && GameModel::analyticsReady)
        engine::Services::analytics().logEvent("daily_reward_collected", {{"reward_item", name}});
    // Cleared before SavePrefs() so that the save holds the credit and the empty prize together.
    // Saved in the other order, the record would still offer the prize at the next start.
    p->ddItem = -1;
    GameModel::prefsChanged = true;
    GameModel::SavePrefs(true, true);
}

engine::Routine RewardWheelController::dismissRewardWheelItem(float delay) {
    co_await engine::wait(delay);
    if (engine::Animator* a = animatorOf(rewardHandler)) a->setTrigger("Dismiss");
    // The copy is destroyed two seconds later, which gives the "Dismiss" animation time to play.
    if (auto* shown = rewardHandler ? rewardHandler->findQuiet("Reward") : nullptr) shown->destroy(2.0f);
    playAudio(rewardHandler);
    startRoutine(doneCollectingWheelReward());
}

// Last step of the sequence: marks the wheel closed and leaves the pane through the interface's
// "back" button.
engine::Routine RewardWheelController::doneCollectingWheelReward() {
    co_await engine::wait(0.5);
    setState(RW_CLOSED);
    if (UIController* u = ui()) u->hitButtonDebounced("back");
}

engine::Routine RewardWheelController::deactivateRewardWheel() {
    // Gives the hiding animation, begun by clearing "Show", half a second before the angles jump
    // back.
    co_await engine::wait(0.5);
    resetWheel();
}

// Returns the wheel to its resting angles. The pop-ups take two steps: "Activate" is cleared here,
// and setItemDeactivated() switches their animators off half a second later.
void RewardWheelController::resetWheel() {
    setRotation(theWheel, 0);
    for (int32_t r = 1; r <= 3; ++r) setRotation(ring(r), ringRestAngle(r));
    setRotation(dummyWheel, 0);
    for (int32_t k = 0; k < kSlots; ++k)
        if (engine::Animator* a = animatorOf(popup(k))) a->setBool("Activate", false);
    startRoutine(setItemDeactivated());
    state = DS_IDLE;
}

engine::Routine RewardWheelController::setItemDeactivated() {
    co_await engine::wait(0.5);
    for (int32_t k = 0; k < kSlots; ++k) {
        engine::GameObject* item = popup(k);
        // The animator goes off before the scale is zeroed, since an active one could write its
        // own scale over it.
        if (engine::Animator* a = animatorOf(item)) a->setEnabled(false);
        if (item) item->transform().localScale = {0, 0, 1};
    }
}
