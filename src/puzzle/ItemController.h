// A hint-item button: price or stock, in and out animations, finger tracking, hold-for-hints, payment
// and the hand-over of the item's effect to its screen.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "puzzle/Playboard.h"

class CrosswordController;
namespace engine {
class AnimationClip;
class GameObject;
}  // namespace engine

class ItemController : public engine::Behaviour<ItemController> {
  public:
    const char* typeName() const override { return "ItemController"; }

    // What the owning screen asks of the button.
    enum : int32_t {
        kHiddenNow = -1,  // hidden at once
        kHidden = 0,      // hidden with its out animation
        kOffered = 1,     // offered at its price or from stock
        kActiveLook = 2,
        kArmed = 11,       // waiting for a target on the board
        kExecuteNow = 12,  // pay for the armed item and apply it now
        kOfferedFree = 21,
    };

    // Hint item ids.
    enum : int32_t {
        kBulb = 0,
        kZap = 1,
        kGlass = 2,
        kSwap = 3,
        kMBulb = 4,
        kReplay = 5,
        kPiece = 6,
        kMWand = 7,
        kDefinition = 10,
    };

    // A gold spend on an item: ("gp", -1). The gold indicator redraws on it.
    using UpdateGoldBalance = engine::Event<std::string, int32_t>;
    static inline UpdateGoldBalance ICUpdateGoldBalance;

    // ---- scene fields ----
    int32_t itemNum = 0;
    float scale = 1;  // the button's scale when shown
    int32_t cost = 0;
    // Set by the owning screen; the button follows it.
    int32_t state = kHidden;
    // Non-zero: the item needs a target (a press arms it, a second press disarms).
    int32_t cancellable = 0;
    // The board cell the armed item was pointed at.
    Coord boardTouch;
    // The object of the screen's controller; the nearest crossword pane above when not set.
    engine::GameObject* controller = nullptr;

    // ---- press tracking ----
    bool touchDown = false;
    bool touchUp = false;
    engine::Vec3 curTouchPoint;
    bool touchInItem = false;
    int32_t actTouchID = -1;
    int32_t pressedState = 0;  // 0 none, 1 press on an offered button, 11 press on an armed one
    bool inBut = false;        // the pressed look is showing
    int32_t loadCost = 0;      // the price shown and charged
    int32_t stateSet = -1;     // the state whose look was last applied
    int32_t lastState = -1;    // the state 0.3 s after the last change
    int32_t inventory = 0;     // owned count last shown; -1 in the free look
    bool blanking = false;     // presses ignored until the re-arm time after a release ends
    float holdLen = 0;
    bool hfhTouch = false;  // the current press is still short of the hold time
    float lastTouchTime = 0;
    int32_t consecPress = 0;

    // ---- life cycle ----
    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;
    void start() override;
    void onEnable() override;
    void update(float dt) override;

    // ---- operations ----
    // Pays (free, stock, then gold) and hands the item to its screen; out of gold opens the dialog.
    void executeItem();
    // Free, in stock, affordable, or a tutorial step runs.
    bool canExecuteItem() const;
    // The idle reminder wiggle.
    void bumpItem();
    void showItem(bool show);

    // Seconds a button ignores presses after a release, by item id.
    static float rearmTime(int32_t item);

  private:
    // The controller of the button's screen: the `controller` object's, else the nearest one above.
    template <class T>
    T* screen() const;
    CrosswordController* crossword() const;
    bool onMosaic() const;
    void applyStateLook();
    void refreshInventory();
    void trackPointer(float dt);
    void trackTouches(float dt);
    void trackMouse(float dt);
    // Hold-for-hints or a plain press for a pointer held at `inside`.
    void holdOrPress(bool inside, float dt);
    void countShortPress();
    bool hfhApplies() const;
    bool pointInside(engine::Vec2 screen, engine::Vec3& world) const;
    // False for a button that is not on a screen-space canvas; else `inside` tells whether it is hit.
    bool pointInsideOnScreen(engine::Vec2 screen, bool& inside) const;
    void startPress();
    void showPressedLook();
    void release();
    void outOfGold();
    void setSprite(const std::string& name);
    void setChildActive(const char* child, bool active);
    void setChildText(const char* child, const std::string& text);
    void playClip(const std::shared_ptr<engine::AnimationClip>& clip);
    void onSkinAtlasLoaded();
    engine::Routine noteStateAfter(float delay);
    engine::Routine unblankAfter(float delay);
    engine::Routine dropTileAtEndOfFrame();

    bool pressSent_ = false;      // the tracked press already raised its touchDown
    bool mouseTracking_ = false;  // the mouse went down inside the button
    engine::RoutineHandle lastStateCR_;
    engine::RoutineHandle blankingCR_;
};
