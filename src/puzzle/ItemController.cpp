// A hint-item button: its looks by state, finger and mouse tracking, hold-for-hints, payment and dispatch.
#include "puzzle/ItemController.h"

#include <algorithm>

#include "model/GameModel.h"
#include "mosaic/GalleryController.h"
#include "mosaic/MosaicController.h"
#include "online/GameCore.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Colliders.h"
#include "platform/ComponentFields.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/UiLayout.h"
#include "puzzle/CrosswordController.h"
#include "storage/Prefs.h"
#include "ui/UIController.h"

namespace {

constexpr float kHoldForHints = 1.0f;    // seconds a press must be held with hold-for-hints on
constexpr float kShortPressGap = 2.0f;   // short presses closer than this count as a row
constexpr int32_t kShortPressRow = 3;    // a row this long opens the hold-for-hints notice
constexpr int32_t kSpendTypeBase = 201;  // spend type of an item: its id + 201
constexpr int32_t kSwitchClueStep = GameModel::OB_SWITCH_CLUE;

// Builds a curve from (time, value) pairs and leaves the last two Keyframe fields at zero on every
// key. The show, hide and bump clips all get their curves here.
engine::AnimationCurve flat(std::initializer_list<std::pair<float, float>> keys) {
    std::vector<engine::Keyframe> frames;
    for (const auto& [t, v] : keys) frames.push_back({t, v, 0, 0});
    return engine::AnimationCurve(std::move(frames));
}

// startPress needs either this or inPlayOnMosaic to hold. Both check the UI state and that
// screen's own input flag, so a button left on view does not react while its screen blocks input.
bool inPlayOnCrossword() {
    return GameModel::pbInputAllowed && GameModel::theUIState == UIController::UI_IN_CROSSWORD;
}

bool inPlayOnMosaic() {
    return GameModel::theUIState == UIController::UI_IN_MOSAIC && GameModel::mosInputAllowed;
}

}  // namespace

// Seconds the button ignores the pointer after a release; release hands the value to unblankAfter.
// Item 4, for example, stays deaf for 0.666 s, while an id without a case gets 0.
float ItemController::rearmTime(int32_t item) {
    switch (item) {
        case 0:
        case 2:
            return 0.3f;
        case 1:
        case 5:
        case 10:
            return 1.0f;
        case 3:
            return 0.1f;
        case 4:
            return 0.666f;
        case 6:
            return 0.5f;
        case 9:
            return 0.2f;
        default:
            return 0;
    }
}

// ---------------------------------------------------------------- scene fields and life cycle

bool ItemController::readFields(engine::ComponentFields& f) {
    // The && chain stops at the first read that reports false, so the fields after it are then not
    // read at all.
    return f.get("itemNum", itemNum) && f.get("scale", scale) && f.get("cost", cost) &&
           f.get("state", state) && f.get("cancellable", cancellable) && f.ref("controller", &controller);
}

// controller is the one object reference that readFields takes from the scene, so it is the one
// pointer to translate here.
void ItemController::remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    controller = remap(controller);
}

void ItemController::start() {
    // loadCost is the price shown and charged, while cost stays the base value. executeItem copies
    // cost back into loadCost after a use.
    loadCost = cost;
    setChildText("Cost", std::to_string(loadCost));
    setChildActive("Quant", false);
    setChildActive("QuantCircle", false);
    setChildActive("Cost", true);
    setChildActive("Coin", true);
    // Overrides whatever state readFields loaded: a button begins hidden and waits for another
    // state to be set.
    state = kHidden;
    // Scaled to nothing at once, without the hide animation. showItem starts from the current x
    // scale, so the first show grows from 0.
    if (engine::GameObject* go = gameObject()) go->transform().localScale = {0, 0, 1};
}

void ItemController::onEnable() {
    GameModel::GMSkinAtlasLoaded.subscribe(this, [this](int32_t) { onSkinAtlasLoaded(); });
    // A press under way when the button went away does not survive it.
    actTouchID = -1;
    pressedState = 0;
    touchDown = touchUp = false;
    pressSent_ = mouseTracking_ = false;
    // A release may have left the button blanked with its rearm wait unfinished. Without this
    // reset trackPointer would go on ignoring the pointer after the button is enabled again.
    blanking = false;
}

// Runs on the atlas event and again whenever the button enters kOffered, so a coin that missed the
// event still gets its picture. Without an atlas, a Coin child or its Image it changes nothing.
void ItemController::onSkinAtlasLoaded() {
    if (!GameModel::skinMainAtlas) return;
    engine::GameObject* coin = gameObject() ? gameObject()->findQuiet("Coin") : nullptr;
    auto* image = coin ? coin->getComponent<engine::Image>() : nullptr;
    if (!image) return;
    image->sprite = "GoldCoin";
    image->spriteAsset = GameModel::skinMainAtlas->sprite("GoldCoin");
}

// Finds the screen component this button reports to: first on the controller object, then on the
// nearest ancestor that has one. The result can be null, so callers check it before use.
template <class T>
T* ItemController::screen() const {
    // A controller that lacks the wanted component is no dead end; the search goes on through the
    // parents.
    if (controller)
        if (auto* c = controller->getComponent<T>()) return c;
    for (engine::GameObject* o = gameObject() ? gameObject()->parent() : nullptr; o; o = o->parent())
        if (auto* c = o->getComponent<T>()) return c;
    return nullptr;
}

CrosswordController* ItemController::crossword() const {
    return screen<CrosswordController>();
}

// Decided by the item id alone, not by the UI state. Payment dialogs, hints and dispatch use it to
// choose MosaicController over the crossword.
bool ItemController::onMosaic() const {
    return itemNum == kMBulb || itemNum == kPiece;
}

// ---------------------------------------------------------------- frame step

void ItemController::update(float dt) {
    // State is changed by plain assignment, and the change is noticed here on the next frame. The
    // look is therefore applied once per change, not every frame.
    if (state != stateSet) {
        // Saved first because applyStateLook may itself change state: kExecuteNow turns into
        // kOffered. Recording the entered value leaves the two different, so the next frame
        // applies the offered look.
        const int32_t entered = state;
        applyStateLook();
        stateSet = entered;
        // A newer change restarts the 0.3 s wait, so at most one such routine is pending. Until it
        // ends lastState still names the earlier state, which refreshInventory relies on during
        // the 0.24 s hide animation.
        if (lastStateCR_) stopRoutine(lastStateCR_);
        lastStateCR_ = startRoutine(noteStateAfter(0.3f));
    }
    refreshInventory();
    // trackPointer only raises touchDown and touchUp; the steps below act on them. The press is
    // handled before the release, so a tap that begins and ends within one frame still has a
    // pressedState for release to act on.
    trackPointer(dt);
    if (touchDown) startPress();
    if (pressedState != 0 && touchInItem != inBut) {
        // Sliding off the button shows it unpressed; sliding back presses it again.
        inBut = touchInItem;
        if (inBut)
            showPressedLook();
        else
            setSprite(pressedState == 11 ? "Item9Nor" : "Item" + std::to_string(itemNum) + "Nor");
    }
    if (touchUp) release();
}

// Reads state after the wait, not when started. Clearing the handle keeps update from stopping a
// routine that has already finished.
engine::Routine ItemController::noteStateAfter(float delay) {
    co_await engine::wait(delay);
    lastState = state;
    lastStateCR_.clear();
}

void ItemController::applyStateLook() {
    const std::string base = "Item" + std::to_string(itemNum);
    switch (state) {
        case kHiddenNow:
            // Hides at once, with no shrinking clip, so itemShowing has to be cleared here; the
            // animated paths leave that to showItem.
            if (engine::GameObject* go = gameObject()) go->transform().localScale = {0, 0, 1};
            if (itemNum >= 0 && itemNum < static_cast<int32_t>(GameModel::itemShowing.size()))
                GameModel::itemShowing[static_cast<size_t>(itemNum)] = false;
            break;
        case kHidden:
            setSprite(base + "Nor");
            showItem(false);
            break;
        case kOffered:
            setSprite(base + "Nor");
            onSkinAtlasLoaded();
            showItem(true);
            // A newly offered button takes presses straight away, even if the rearm time of an
            // earlier release is still running.
            blanking = false;
            break;
        case kActiveLook:
            setSprite(base + "Act");
            break;
        case kArmed:
            // An armed button of any item wears the item 9 picture; its pressed form is Item9Prs,
            // chosen when pressedState is 11.
            setSprite("Item9Nor");
            break;
        case kExecuteNow:
            // Set before the call so that a state assigned during the dispatch is not overwritten
            // afterwards. It also means this path is never taken for a free offer, so the normal
            // payment rules apply.
            state = kOffered;
            executeItem();
            break;
        case kOfferedFree:
            setSprite(base + "Nor");
            for (const char* child : {"Quant", "QuantCircle", "Cost", "Coin"}) setChildActive(child, false);
            // Marks that neither stock nor price is on show. The next ordinary offer then finds a
            // count that differs from -1 and switches the right children back on, while a hide in
            // between keeps the bare look.
            inventory = -1;
            showItem(true);
            blanking = false;
            break;
        default:
            break;
    }
}

void ItemController::refreshInventory() {
    // A free offer keeps its bare look, also while it animates out.
    if (state == kOfferedFree || (state == kHidden && (lastState == kOfferedFree || inventory == -1))) return;
    const Prefs* p = GameModel::gamePrefs.get();
    // Without a record, or for an id outside the stock table, the children stay as they are.
    if (!p || itemNum < 0 || itemNum >= static_cast<int32_t>(p->nItems.size())) return;
    const int32_t count = p->nItems[static_cast<size_t>(itemNum)];
    // Runs every frame, so the children are touched only when the count changes. Going from 0 to 2
    // replaces the price and coin with the count; dropping back to 0 restores them.
    if (count == inventory) return;
    inventory = count;
    const bool owned = count >= 1;
    setChildActive("Quant", owned);
    setChildActive("QuantCircle", owned);
    setChildActive("Cost", !owned);
    setChildActive("Coin", !owned);
    if (owned) setChildText("Quant", GameModel::numberToShorterString(count, 3));
}

// ---------------------------------------------------------------- pointer tracking

// A button on a screen-space interface canvas (the gallery's replay item) is hit within the circle
// its rect holds on the screen.
bool ItemController::pointInsideOnScreen(engine::Vec2 screen, bool& inside) const {
    const engine::GameObject* go = gameObject();
    const engine::Canvas* canvas = go ? engine::UiLayout::canvasOf(*go) : nullptr;
    // The return value tells whether this test applies, and inside carries the answer. False sends
    // pointInside on to the collider test.
    if (!canvas || canvas->renderMode != engine::Canvas::RenderMode::ScreenSpace) return false;
    const auto r = engine::UiLayout::screenRect(*go);
    inside = false;
    // A button with no rect or an inactive one counts as handled but not hit, so the collider is
    // not tried either.
    if (!r || !go->activeInHierarchy()) return true;
    const float dx = screen.x - (r->x + r->width / 2), dy = screen.y - (r->y + r->height / 2);
    // The shorter side sets the radius. In a 100 by 60 rect it is 30, so a point 25 across and 20
    // down from the centre misses: 625 + 400 is more than 900.
    const float radius = std::min(r->width, r->height) / 2;
    inside = dx * dx + dy * dy <= radius * radius;
    return true;
}

// world is written only on the collider path; for a screen-space button it keeps its earlier
// value.
bool ItemController::pointInside(engine::Vec2 screen, engine::Vec3& world) const {
    if (bool inside = false; pointInsideOnScreen(screen, inside)) return inside;
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return false;
    world = camera->screenToWorld({screen.x, screen.y, 0});
    engine::GameObject* go = gameObject();
    auto* circle = go ? go->getComponent<engine::CircleCollider2D>() : nullptr;
    return circle && circle->isActiveAndEnabled() && circle->overlapPoint({world.x, world.y});
}

// True while the press still has to be held. Disarming an armed button and the definition item
// need no hold, and neither does anything when the preference is off or there is no record.
bool ItemController::hfhApplies() const {
    const bool hfhOn = GameModel::gamePrefs && GameModel::gamePrefs->hFH;
    return holdLen < kHoldForHints && hfhOn && state != kArmed && itemNum != kDefinition;
}

void ItemController::holdOrPress(bool inside, float dt) {
    // Sends one press per gesture; the flag is cleared only when a new touch or click begins on
    // the button or the button is enabled again.
    if (pressSent_) return;
    if (hfhApplies()) {
        // Time off the button is not added, but time already gathered is kept. With frames of 0.25
        // s, four frames inside bring holdLen to 1.0 and the fifth raises touchDown.
        if (inside) {
            holdLen += dt;
            hfhTouch = true;
        }
        return;
    }
    touchDown = true;
    pressSent_ = true;
    hfhTouch = false;  // held long enough: no longer a short press
}

void ItemController::trackPointer(float dt) {
    // While a tile is in hand or the button is blanked, no pointer event is read at all, so
    // neither a press nor a release can be raised.
    if (GameModel::haveTile || blanking) return;
    if (engine::Input::touchCount() > 0) {
        trackTouches(dt);
    } else if (actTouchID != -1) {
        // Every finger is up: the tracked one was lifted.
        actTouchID = -1;
        touchUp = true;
        if (hfhTouch) countShortPress();
    } else {
        trackMouse(dt);
    }
}

void ItemController::trackTouches(float dt) {
    const auto& touches = engine::Input::touches();
    if (actTouchID == -1) {
        for (const engine::Touch& t : touches) {
            engine::Vec3 world;
            // Only a finger that first lands on the button is taken up; one that slides in from
            // elsewhere is ignored. From then on it is followed by its id, wherever it moves.
            if (t.phase == engine::TouchPhase::Began && pointInside(t.position, world)) {
                actTouchID = t.fingerId;
                pressSent_ = false;
                holdLen = 0;
                break;
            }
        }
        if (actTouchID == -1) return;
    }
    const engine::Touch* tracked = nullptr;
    for (const engine::Touch& t : touches)
        if (t.fingerId == actTouchID) tracked = &t;
    if (!tracked) {
        // The tracked finger is gone while others stay down: its press ends all the same.
        actTouchID = -1;
        holdLen = 0;
        touchUp = true;
        // Cleared without counting: a finger that vanished with no end phase is not taken as a
        // short press.
        hfhTouch = false;
        return;
    }
    // Refreshed before the end phase is checked, because release later uses touchInItem to decide
    // whether the finger was lifted on the button.
    touchInItem = pointInside(tracked->position, curTouchPoint);
    holdOrPress(touchInItem, dt);
    if (tracked->phase == engine::TouchPhase::Ended || tracked->phase == engine::TouchPhase::Canceled) {
        actTouchID = -1;
        holdLen = 0;
        touchUp = true;
        if (hfhTouch) countShortPress();
    }
}

void ItemController::trackMouse(float dt) {
    const bool inside = pointInside(engine::Input::mousePosition(), curTouchPoint);
    // As with fingers, a click must start on the button; dragging in with the mouse already down
    // does nothing.
    if (engine::Input::getMouseButtonDown(0) && inside) {
        mouseTracking_ = true;
        pressSent_ = false;
        holdLen = 0;
    }
    if (!mouseTracking_) return;
    touchInItem = inside;
    // Once a press has been accepted pressedState is nonzero, so no more hold time is gathered
    // while the mouse stays down.
    if (engine::Input::getMouseButton(0) && pressedState == 0) holdOrPress(inside, dt);
    if (!engine::Input::getMouseButton(0)) {
        mouseTracking_ = false;
        holdLen = 0;
        touchUp = true;
        // Only a click let go on the button counts as short, but the flag is cleared either way so
        // it cannot leak into the next click.
        if (hfhTouch && inside) countShortPress();
        hfhTouch = false;
    }
}

void ItemController::countShortPress() {
    hfhTouch = false;
    const auto now = static_cast<float>(engine::Time::time());
    // Each tap is measured against the one before it, not against the first. Taps at 10, 11.5 and
    // 13 s count 1, 2, 3 and open the notice, whereas a gap of 2 s or more starts again at 1.
    consecPress = (now - lastTouchTime < kShortPressGap) ? consecPress + 1 : 1;
    lastTouchTime = now;
    if (consecPress < kShortPressRow) return;
    // Reset so that the notice needs three more short presses before it can open again.
    consecPress = 0;
    // Three quick taps with hold-for-hints on: the player does not know a hold is needed.
    UIController* ui = nullptr;
    if (onMosaic()) {
        if (auto* mc = screen<MosaicController>()) ui = mc->ui();
    } else if (itemNum == kReplay) {
        if (auto* gc = screen<GalleryController>()) ui = gc->ui();
    } else if (CrosswordController* cc = crossword()) {
        ui = cc->uiController;
    }
    if (ui) ui->hitButtonDebounced("hfhactive");
}

// ---------------------------------------------------------------- press and release

void ItemController::startPress() {
    // Turns the raised flag into a pressedState: 1 for an offered button, 11 for an armed one, and
    // release picks its action from that value. A refused press leaves it at 0, so the later
    // release does nothing.
    touchDown = false;
    holdLen = 0;
    if (pressedState != 0) return;
    if (state == kOffered || state == kOfferedFree) {
        if (GameModel::pbInputType == 1) return;  // the glass is picking a cell
        // While runningOB is set, an item responds only if its own bit in demoATT is set, ten
        // places above its id. Item 2 needs bit 12, a mask of 4096.
        if (GameModel::runningOB && !(GameModel::demoATT & (1 << (itemNum + 10)))) return;
        if (!touchInItem) return;
        // The replay item belongs to the gallery, where neither play check holds, so it is exempt.
        if (!inPlayOnCrossword() && !inPlayOnMosaic() && itemNum != kReplay) return;
        pressedState = 1;
    } else if (state == kArmed) {
        if (!touchInItem) return;
        pressedState = 11;
    } else {
        return;
    }
    // Matches touchInItem, which is true here, so the slide check in update does not redraw the
    // button in the same frame.
    inBut = true;
    showPressedLook();
}

void ItemController::showPressedLook() {
    setSprite(pressedState == 11 ? "Item9Prs" : "Item" + std::to_string(itemNum) + "Prs");
}

void ItemController::release() {
    touchUp = false;
    // Every lift blanks the button, even one that pressed nothing. The old wait is stopped first,
    // or it could end the new rearm time early.
    blanking = true;
    if (blankingCR_) stopRoutine(blankingCR_);
    blankingCR_ = startRoutine(unblankAfter(rearmTime(itemNum)));
    // Copied before the press is cleared, so every exit below leaves the button ready for a new
    // one.
    const bool inside = touchInItem;
    const int32_t pressed = pressedState;
    pressedState = 0;
    inBut = false;
    // Lifting the finger away from the button abandons the press: nothing is armed, cancelled or
    // paid.
    if (!inside || pressed == 0) return;
    if (pressed == 11) {
        // Disarm; the mosaic items never arm.
        if (itemNum == kReplay) {
            if (auto* gc = screen<GalleryController>()) gc->cancelItem(itemNum);
        } else if (!onMosaic()) {
            if (CrosswordController* cc = crossword()) cc->cancelItem(itemNum);
        }
        state = kOffered;
        return;
    }
    // A cancellable item is only armed by this tap. The means to pay are checked but nothing is
    // taken; payment happens in executeItem, which the kExecuteNow state triggers, and a second
    // tap disarms it.
    if (cancellable != 0) {
        if (!canExecuteItem()) {
            outOfGold();
            return;
        }
        if (itemNum == kReplay) {
            if (auto* gc = screen<GalleryController>()) gc->preExecuteItem(itemNum);
        } else if (!onMosaic()) {
            if (CrosswordController* cc = crossword()) cc->preExecuteItem(itemNum);
        }
        state = kArmed;
        return;
    }
    if (itemNum == kMBulb && GameModel::incorrectMosaicPieces().empty()) {
        // Nothing to fix on the mosaic: the hint is not spent, the placed pieces lock instead.
        setSprite("Item4Nor");
        bumpItem();
        if (auto* mc = screen<MosaicController>()) mc->externalLockExistingPieces(0.5f);
        return;
    }
    executeItem();
}

engine::Routine ItemController::unblankAfter(float delay) {
    co_await engine::wait(delay);
    blanking = false;
    // Forgets the finished routine so that release does not try to stop it.
    blankingCR_.clear();
}

// Shows the dialog on whichever screen owns the item, and does nothing when that screen is not
// found.
void ItemController::outOfGold() {
    if (onMosaic()) {
        if (auto* mc = screen<MosaicController>()) mc->showOutOfGoldDialog();
    } else if (itemNum == kReplay) {
        if (auto* gc = screen<GalleryController>()) gc->showOutOfGoldDialog();
    } else if (CrosswordController* cc = crossword()) {
        cc->showOutOfGoldDialog();
    }
}

// Checks only, and charges nothing. It goes by the count last shown, while executeItem looks at
// the record again. With no stock, gold equal to loadCost is enough.
bool ItemController::canExecuteItem() const {
    if (state == kOfferedFree || GameModel::runningOB) return true;
    if (inventory > 0) return true;
    return GameModel::myGold >= loadCost;
}

// ---------------------------------------------------------------- payment and dispatch

void ItemController::executeItem() {
    // Settles payment first, then hands the item to its screen with two flags: trackUse for a use
    // that is not free, and accountedFor for one paid in gold. Each early return comes before any
    // stock, gold or counter has changed.
    CrosswordController* cc = crossword();
    // A clue switch with no word to switch would take the player's stock or gold for nothing.
    if (itemNum == kSwap && (!cc || !cc->canSwapClues())) {
        engine::Log::info("Clue switch pressed with no word in hand; nothing charged");
        return;
    }
    Prefs* p = GameModel::gamePrefs.get();
    const bool free = state == kOfferedFree;
    const bool inRange = p && itemNum >= 0 && itemNum < static_cast<int32_t>(p->nItems.size());
    bool trackUse = false;
    bool accountedFor = false;
    // Free offers and the definition item skip payment altogether, so both flags stay false for
    // them.
    if (!free && itemNum != kDefinition) {
        // The stock in the record decides, not the count last shown.
        const int32_t stock = inRange ? p->nItems[static_cast<size_t>(itemNum)] : 0;
        // Stock is used before gold, and that path leaves accountedFor false. During runningOB an
        // item without stock is neither refused nor charged, yet trackUse is still set.
        if (stock > 0) {
            p->nItems[static_cast<size_t>(itemNum)] = static_cast<int16_t>(stock - 1);
        } else if (GameModel::myGold < loadCost && !GameModel::runningOB) {
            outOfGold();
            return;
        } else if (!GameModel::runningOB) {
            // Adds up the gold spent on this item, separately from the number of uses counted in
            // uItems below.
            if (inRange) p->cItems[static_cast<size_t>(itemNum)] += loadCost;
            // The spend type follows from the id: item 3 is charged under 204.
            GameCore::consumeVirtualCurrencyImmediate(loadCost, itemNum + kSpendTypeBase, 1);
            ICUpdateGoldBalance.raise("gp", -1);
            accountedFor = true;
        }
        trackUse = true;
        GameModel::prefsChanged = true;
    }
    // Uses are counted whether stock or gold paid. dH grows by the base cost, not loadCost, and
    // only for ids up to kSwap.
    if (!free && inRange && itemNum <= kMWand) {
        p->uItems[static_cast<size_t>(itemNum)] += 1;
        if (itemNum <= kSwap) p->dH += cost;
        GameModel::prefsChanged = true;
    }
    if (onMosaic()) {
        if (auto* mc = screen<MosaicController>()) mc->executeItem(itemNum, Coord{}, trackUse, accountedFor);
    } else if (itemNum == kReplay) {
        if (auto* gc = screen<GalleryController>())
            gc->executeItem(itemNum, boardTouch, trackUse, accountedFor);
        GameModel::SavePrefs(true, true);
    } else if (cc) {
        // Everything that is neither a mosaic item nor the replay ends here, with the cell in
        // boardTouch passed along. Without a crossword screen nothing is dispatched.
        cc->executeItem(itemNum, boardTouch, trackUse, accountedFor);
    }
    // A loadCost that differs from cost lasts for one use; the label is rewritten with it so the
    // price shown stays the price charged.
    loadCost = cost;
    setChildText("Cost", std::to_string(loadCost));
    setSprite("Item" + std::to_string(itemNum) + "Nor");
}

// ---------------------------------------------------------------- looks and animations

void ItemController::setSprite(const std::string& name) {
    // Without an atlas even the sprite name stays unchanged, so the name and the picture never
    // disagree through this method.
    if (!GameModel::skinMainAtlas) return;
    auto* image = gameObject() ? gameObject()->getComponent<engine::Image>() : nullptr;
    if (!image) return;
    image->sprite = name;
    image->spriteAsset = GameModel::skinMainAtlas->sprite(name);
}

void ItemController::setChildActive(const char* child, bool active) {
    if (engine::GameObject* o = gameObject() ? gameObject()->findQuiet(child) : nullptr) o->setActive(active);
}

void ItemController::setChildText(const char* child, const std::string& text) {
    engine::GameObject* o = gameObject() ? gameObject()->findQuiet(child) : nullptr;
    if (auto* t = o ? o->getComponent<engine::Text>() : nullptr) t->text = text;
}

void ItemController::playClip(const std::shared_ptr<engine::AnimationClip>& clip) {
    engine::GameObject* go = gameObject();
    // An inactive button gets no animation, so callers that need the end result must set it
    // themselves, as showItem does.
    if (!go || !go->activeInHierarchy()) return;
    auto* anim = go->getComponent<engine::Animation>();
    if (!anim) {
        anim = go->addComponent<engine::Animation>();
        // The component is made on first use and told not to start by itself; clips run only when
        // play is called below.
        anim->playAutomatically = false;
    }
    anim->addClip(clip, clip->name);
    anim->play(clip->name);
}

void ItemController::showItem(bool show) {
    engine::GameObject* go = gameObject();
    if (!go) return;
    // Starting from the present scale lets a show interrupt a hide, or the reverse, without a
    // jump.
    const float from = go->transform().localScale.x;
    // With scale 1 a show from nothing rises to 1.2 at 0.16 s and settles at 1 by 0.24 s. A hide
    // from 1 swells to 1.2 at 0.08 s and then shrinks to 0. The clip name is what bumpItem checks
    // for.
    auto clip = std::make_shared<engine::AnimationClip>("ItemScale");
    const engine::AnimationCurve curve = show ? flat({{0, from}, {0.16f, scale * 1.2f}, {0.24f, scale}})
                                              : flat({{0, from}, {0.08f, from * 1.2f}, {0.24f, 0}});
    clip->setCurve("", "localScale.x", curve);
    clip->setCurve("", "localScale.y", curve);
    clip->setCurve("", "localScale.z", flat({{0, 1}, {0.24f, 1}}));
    playClip(clip);
    // playClip does nothing on an inactive button, so the final scale is set directly.
    if (!go->activeInHierarchy()) go->transform().localScale = {show ? scale : 0, show ? scale : 0, 1};
    // Changes at once rather than when the animation ends, so readers see the new state while the
    // button is still growing or shrinking.
    if (itemNum >= 0 && itemNum < static_cast<int32_t>(GameModel::itemShowing.size()))
        GameModel::itemShowing[static_cast<size_t>(itemNum)] = show;
    // Holds only while localGamesPlayed is exactly 1 and the clue step has not been flagged.
    const bool clueTutorialDue =
        GameModel::localGamesPlayed() == 1 && !GameModel::obFlagIsSet(kSwitchClueStep);
    if (show && itemNum == kSwap && clueTutorialDue && go->activeInHierarchy())
        startRoutine(dropTileAtEndOfFrame());
}

engine::Routine ItemController::dropTileAtEndOfFrame() {
    // Waits until the frame's other work is done, and looks up the crossword only afterwards.
    co_await engine::endOfFrame();
    // The clue tutorial starts with no tile in the player's hand.
    if (CrosswordController* cc = crossword()) cc->dropCurrentTile();
}

void ItemController::bumpItem() {
    engine::GameObject* go = gameObject();
    if (!go) return;
    // The shake is built around the current position and its last key returns there, so the button
    // ends where it began.
    const engine::Vec3 p = go->transform().localPosition;
    auto clip = std::make_shared<engine::AnimationClip>("ItemBump");
    clip->setCurve("", "localPosition.x",
                   flat({{0, p.x},
                         {0.06f, p.x + 0.2f},
                         {0.12f, p.x - 0.15f},
                         {0.18f, p.x + 0.1f},
                         {0.24f, p.x - 0.05f},
                         {0.3f, p.x}}));
    clip->setCurve("", "localPosition.y", flat({{0, p.y}, {0.3f, p.y}}));
    clip->setCurve("", "localPosition.z", flat({{0, p.z}, {0.3f, p.z}}));
    auto* anim = go->getComponent<engine::Animation>();
    // A wiggle never cuts a show or hide short: the button would be left half grown.
    if (anim && anim->isPlaying("ItemScale")) return;
    playClip(clip);
    if (!GameModel::gamePrefs || GameModel::gamePrefs->sfxOn != 1) return;
    if (auto* sound = go->getComponent<engine::AudioSource>()) {
        // Varies the pitch a little on each bump: a draw of 0 gives 0.95 and a draw of 10 gives
        // 1.05.
        sound->setPitch(0.95f + static_cast<float>(GameModel::rnd.range(0, 20)) / 100.0f);
        sound->play();
    }
}
