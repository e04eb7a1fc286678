// Touch dispatch: the topmost touchable object takes the touch, and buttons click only when released inside.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/Camera.h"
#include "platform/Colliders.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/InputSystem.h"
#include "platform/Scene.h"
#include "platform/UiLayout.h"
#include "platform/Widgets.h"

namespace {

using engine::Input;
using engine::InputSystem;
using engine::TouchPhase;
using engine::Vec2;

// A phone-sized screen with one canvas (768 x 1365.33 units, 1.40625 pixels per unit).
class TouchFixture : public ::testing::Test {
  public:
    // Public, because the build functions in the first test reach these members through a
    // TouchFixture&, and a derived test class may not use protected members of its base that way.
    engine::Scene scene;
    // The scene holds the object and this only points at it. The first test swaps in a new canvas
    // for each case, so read it through the fixture and don't keep a copy.
    engine::GameObject* canvas = nullptr;

    // Input, InputSystem and Screen keep static state that outlives a test. Resetting it here
    // keeps a finger or a pressed button of an earlier test out of this one.
    void SetUp() override {
        engine::Screen::set(1080, 1920, 420);
        Input::reset();
        InputSystem::reset();
        canvas = scene.createRoot("Canvas");
        canvas->addComponent<engine::Canvas>();
    }
    // Screen goes back too, so that tests elsewhere in the same program don't inherit the phone
    // size.
    void TearDown() override {
        Input::reset();
        InputSystem::reset();
        engine::Screen::reset();
    }

    // A 200 x 200 unit panel centred at `pos` (canvas units from the canvas centre).
    engine::GameObject* panel(engine::GameObject* parent, const std::string& name, Vec2 pos = {}) {
        auto* go = parent->createChild(name);
        go->rect().sizeDelta = {200, 200};
        go->rect().anchoredPosition = pos;
        // The Image is what a raycast can land on; with it disabled the touch falls through to
        // whatever lies behind.
        go->addComponent<engine::Image>();
        return go;
    }
    // Adds a Button to a panel and counts its clicks. The listener keeps the pointer, so the
    // counter has to live as long as the button can still be clicked.
    engine::Button* button(engine::GameObject* parent, const std::string& name, int* clicks, Vec2 pos = {}) {
        auto* b = panel(parent, name, pos)->addComponent<engine::Button>();
        b->onClick.addListener([clicks] { ++*clicks; });
        return b;
    }
    // The screen pixel of a canvas point given from the canvas centre.
    static Vec2 px(Vec2 canvasPoint) {
        // (540, 960) is the middle of the 1080 x 1920 screen. Canvas point (300, 0) becomes pixel
        // (961.875, 960), while a centred 200-unit panel ends at 540 + 100 x 1.40625 = 680.625, so
        // that point is well off it.
        return {540 + canvasPoint.x * 1.40625f, 960 + canvasPoint.y * 1.40625f};
    }

    // Plays one frame in the order the engine needs: open the frame, add the events, then let the
    // dispatcher hand them out. Events injected after dispatch would not be seen in that frame.
    void frame(const std::function<void()>& inject) {
        Input::beginFrame();
        inject();
        InputSystem::dispatch(scene);
    }
    // Spreads a touch over three frames, one phase in each. The Moved phase is sent even when both
    // points are equal, so a plain tap also passes through the move handling without travelling.
    void tap(Vec2 at, Vec2 releaseAt) {
        frame([&] { Input::injectTouch(1, at, TouchPhase::Began); });
        frame([&] { Input::injectTouch(1, releaseAt, TouchPhase::Moved); });
        frame([&] { Input::injectTouch(1, releaseAt, TouchPhase::Ended); });
    }
    void tap(Vec2 at) { tap(at, at); }
    // Asks the raycaster directly and injects no touch, so no click or press state is involved.
    // The point is in canvas units; an empty hit reads "none".
    std::string topAt(Vec2 canvasPoint) {
        auto hit = InputSystem::raycast(scene, px(canvasPoint));
        return hit ? hit.object->name() : std::string("none");
    }
};

// Each case builds its own small tree and asks what lies at the canvas centre. Panels are centred
// there by default, so they overlap completely and only the rule under test can decide.
TEST_F(TouchFixture, TheTopmostTouchableObjectTakesTheTouch) {
    struct Case {
        const char* name;
        std::function<void(TouchFixture&)> build;
        const char* expected;
    } cases[] = {
        {"later sibling over earlier",
         [](TouchFixture& f) {
             f.panel(f.canvas, "Back");
             f.panel(f.canvas, "Front");
         },
         "Front"},
        {"child over its parent", [](TouchFixture& f) { f.panel(f.panel(f.canvas, "Parent"), "Child"); },
         "Child"},
        {"inactive sibling skipped",
         [](TouchFixture& f) {
             f.panel(f.canvas, "Back");
             // Front was made last and would win by the sibling rule, so getting Back shows that
             // the inactive object was passed over. The next cases use the same setup.
             f.panel(f.canvas, "Front")->setActive(false);
         },
         "Back"},
        {"disabled image skipped",
         [](TouchFixture& f) {
             f.panel(f.canvas, "Back");
             // Only the component is switched off here; the object itself stays active.
             f.panel(f.canvas, "Front")->getComponent<engine::Image>()->setEnabled(false);
         },
         "Back"},
        {"image that is no raycast target skipped",
         [](TouchFixture& f) {
             f.panel(f.canvas, "Back");
             f.panel(f.canvas, "Front")->getComponent<engine::Image>()->raycastTarget = false;
         },
         "Back"},
        {"pane group that lets touches through",
         [](TouchFixture& f) {
             f.panel(f.canvas, "Back");
             auto* pane = f.panel(f.canvas, "Pane");
             pane->addComponent<engine::CanvasGroup>()->blocksRaycasts = false;
             // The group sits on the pane, but this child has an Image of its own and lies above
             // Back too. The answer is Back only if the setting also reaches the children.
             f.panel(pane, "PaneChild");
         },
         "Back"},
        {"list row scrolled out of the viewport",
         [](TouchFixture& f) {
             f.panel(f.canvas, "Back");
             // A plain child without an Image, as is the viewport below, so the row is the only
             // part of the list that could be hit.
             auto* scroll = f.canvas->createChild("Scroll View");
             scroll->rect().sizeDelta = {200, 100};
             scroll->rect().anchoredPosition = {0, 100};  // covers y 50..150
             auto* view = scroll->createChild("Viewport");
             // Anchors at opposite corners with no extra size make the viewport fill its parent,
             // 200 x 100 units.
             view->rect().anchorMin = {0, 0};
             view->rect().anchorMax = {1, 1};
             view->rect().sizeDelta = {0, 0};
             scroll->addComponent<engine::ScrollView>()->viewport = view;
             auto* row = f.panel(view, "Row");
             // The row is centred at y 100 and 400 high, so it spans y -100 to 300 and covers the
             // probed point at 0. The viewport spans only 50 to 150, so the row must be cut off
             // there.
             row->rect().sizeDelta = {200, 400};  // reaches down over the centre, outside the viewport
         },
         "Back"},
        {"nothing under the finger",
         [](TouchFixture& f) {
             // Spans x 200 to 400 and y 400 to 600, clear of the centre.
             f.panel(f.canvas, "Far", {300, 500});
         },
         "none"},
    };
    for (auto& c : cases) {
        // The last case's tree has to go first, or its panels would still be under the probed
        // point. The new canvas must be in place before build runs, since the build functions read
        // f.canvas.
        scene.detachRoot(canvas);
        canvas = scene.createRoot("Canvas");
        canvas->addComponent<engine::Canvas>();
        c.build(*this);
        EXPECT_EQ(topAt({0, 0}), c.expected) << c.name;
    }
}

TEST_F(TouchFixture, AButtonClicksOnlyWhenReleasedOverItself) {
    int clicks = 0;
    button(canvas, "PlayButton", &clicks);
    tap(px({0, 0}));
    EXPECT_EQ(clicks, 1);
    tap(px({0, 0}), px({300, 0}));  // dragged off before lifting
    EXPECT_EQ(clicks, 1);
    tap(px({300, 0}), px({0, 0}));  // went down elsewhere
    EXPECT_EQ(clicks, 1);
    // A finger that moves away and comes back still clicks.
    frame([&] { Input::injectTouch(2, px({0, 0}), TouchPhase::Began); });
    // Leaving the button must not drop the touch for good. What counts is where the finger started
    // and where it lifts: x 10 is inside the half width of 100.
    frame([&] { Input::injectTouch(2, px({300, 0}), TouchPhase::Moved); });
    frame([&] { Input::injectTouch(2, px({10, 0}), TouchPhase::Moved); });
    frame([&] { Input::injectTouch(2, px({10, 0}), TouchPhase::Ended); });
    EXPECT_EQ(clicks, 2);
    // A cancelled touch never clicks.
    frame([&] { Input::injectTouch(3, px({0, 0}), TouchPhase::Began); });
    // Cancelled right over the button, so the position cannot be the reason that no click comes.
    frame([&] { Input::injectTouch(3, px({0, 0}), TouchPhase::Canceled); });
    EXPECT_EQ(clicks, 2);
}

TEST_F(TouchFixture, ALabelOnAButtonPassesTheTouchToTheButtonAndABlockerSwallowsIt) {
    int clicks = 0;
    auto* b = button(canvas, "Buy", &clicks);
    auto* label = b->gameObject()->createChild("Text");
    label->rect().sizeDelta = {100, 40};
    // The label is a raycast target and lies on top, so it is what gets hit. It has no click
    // handler, and the touch passes up to its parent, the button.
    label->addComponent<engine::Text>()->raycastTarget = true;
    tap(px({0, 0}));
    EXPECT_EQ(clicks, 1);
    // The blocker is a sibling and not a child of the button. A touch is passed on to ancestors,
    // not to what lies beneath, so it ends here.
    panel(canvas, "PriceBlocker");  // full overlay without a handler
    tap(px({0, 0}));
    EXPECT_EQ(clicks, 1);
}

// Tries the two switches one at a time, the button's own and that of the group above it. The count
// stays 0 until both are on.
TEST_F(TouchFixture, NonInteractableButtonsAndDimmedPanesDoNotClick) {
    int clicks = 0;
    auto* pane = canvas->createChild("StorePane");
    pane->rect().anchorMin = {0, 0};
    pane->rect().anchorMax = {1, 1};
    pane->rect().sizeDelta = {0, 0};
    auto* group = pane->addComponent<engine::CanvasGroup>();
    auto* b = button(pane, "Gold1", &clicks);
    b->interactable = false;
    tap(px({0, 0}));
    // press() needs no touch, yet it obeys the same switch and reports the refusal by its result.
    EXPECT_FALSE(b->press());
    b->interactable = true;
    // The button's own switch is on again, so only the group can hold this tap back.
    group->interactable = false;
    tap(px({0, 0}));
    EXPECT_EQ(clicks, 0);
    group->interactable = true;
    EXPECT_TRUE(b->press());
    EXPECT_EQ(clicks, 1);
}

TEST_F(TouchFixture, DraggingAListTakesTheTouchFromTheRowButton) {
    int clicks = 0;
    auto* scroll = canvas->createChild("Scroll View");
    scroll->rect().sizeDelta = {400, 400};
    auto* sv = scroll->addComponent<engine::ScrollView>();
    panel(canvas, "Unused")->setActive(false);
    auto* content = scroll->createChild("Content");
    // Hangs the content from the top left corner of the scroll view. It is 1000 high in a 400-high
    // view, which leaves 600 units to scroll.
    content->rect().anchorMin = content->rect().anchorMax = {0, 1};
    content->rect().pivot = {0, 1};
    content->rect().sizeDelta = {400, 1000};
    sv->content = content;
    auto* row = button(content, "Row", &clicks);
    row->gameObject()->rect().anchorMin = row->gameObject()->rect().anchorMax = {0.5f, 1};
    row->gameObject()->rect().anchoredPosition = {0, -200};  // row centre at the scroll view's centre

    // The row reaches from y -100 to 100, so the finger still lifts at 60 within its starting
    // bounds. Without the list taking over the touch this could count as a click.
    tap(px({0, 0}), px({0, 60}));  // the finger moves 84 px up: a scroll, not a click
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(sv->contentOffset().y, 60, 1e-3f);
    // The position runs from 1 at the top to 0 at the bottom: 60 of 600 units scrolled gives 0.9.
    EXPECT_NEAR(sv->verticalNormalizedPosition(), 1 - 60.0f / 600, 1e-5f);
    sv->setContentOffset({0, 5000});
    EXPECT_FLOAT_EQ(sv->contentOffset().y, 600);  // kept within the list
}

TEST_F(TouchFixture, TheMouseActsAsFingerZeroWhenNoFingerIsDown) {
    int clicks = 0;
    button(canvas, "Settings", &clicks);
    frame([&] {
        // The position is set before the button goes down, so the press lands on the object.
        Input::setMousePosition(px({0, 0}));
        Input::injectMouseButton(0, true);
    });
    ASSERT_EQ(Input::pointers().size(), 1u);
    EXPECT_EQ(Input::pointers()[0].fingerId, 0);
    EXPECT_EQ(Input::touchCount(), 0);  // the game's own touch list stays empty
    // No new position is given: the mouse stays where it was and lifts over the button.
    frame([&] { Input::injectMouseButton(0, false); });
    EXPECT_EQ(clicks, 1);
}

TEST_F(TouchFixture, InterfaceCoversWorldAndTheNearestColliderWins) {
    auto* camObj = scene.createRoot("Main Camera");
    camObj->transform().localPosition = {0, 0, -10};
    camObj->addComponent<engine::Camera>()->orthographicSize = 10;
    // All boxes share the same x, y and size and differ only in z, so depth alone decides. From
    // the camera at z -10, Tray is 5 away, Board 10 and Background 20.
    auto collider = [&](const char* name, float z) {
        auto* go = scene.createRoot(name);
        go->transform().localPosition = {0, 0, z};
        go->addComponent<engine::BoxCollider2D>()->size = {2, 2};
        return go;
    };
    collider("Board", 0);
    collider("Tray", -5);  // nearer the viewer
    collider("Background", 10);
    EXPECT_EQ(topAt({0, 0}), "Tray");
    const auto all = InputSystem::raycastAll(scene, px({0, 0}));
    ASSERT_EQ(all.size(), 3u);
    // Hits come sorted from near to far, so the farthest is last. Tray was created between the
    // others, so its place in front does not come from creation order.
    EXPECT_EQ(all[2].object->name(), "Background");
    panel(canvas, "Pane");
    EXPECT_EQ(topAt({0, 0}), "Pane");
    EXPECT_TRUE(InputSystem::raycast(scene, px({0, 0})).ui);
    // A driver finds where to tap a named object, world or interface.
    auto* tray = scene.findGlobal("Tray");
    // The move takes the tray out from under the pane, which would otherwise cover it and take the
    // hit.
    tray->transform().localPosition = {3, -4, -5};
    const auto at = InputSystem::screenPointOf(*tray);
    ASSERT_TRUE(at);
    EXPECT_EQ(InputSystem::raycast(scene, *at).object, tray);
}

TEST_F(TouchFixture, AHandlerDestroyedMidTouchIsForgotten) {
    int clicks = 0;
    auto* b = button(canvas, "Close", &clicks);
    frame([&] { Input::injectTouch(1, px({0, 0}), TouchPhase::Began); });
    // Detaching hands over ownership, and the reset below frees the button while finger 1 is still
    // down on it. From then on b points at nothing and must not be used.
    auto doomed = canvas->detachChild(b->gameObject());
    doomed.reset();
    frame([&] { Input::injectTouch(1, px({0, 0}), TouchPhase::Ended); });  // must not touch the freed button
    EXPECT_EQ(clicks, 0);
}

}  // namespace
