// Interface controls: grid layout, toggles, sliders, text inputs, label bounds and scene-file bindings.
#include <gtest/gtest.h>

#include "platform/Camera.h"
#include "platform/ComponentFields.h"
#include "platform/ComponentRegistry.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Presentation.h"
#include "platform/Scene.h"
#include "platform/UiLayout.h"
#include "platform/Widgets.h"

namespace {

using engine::Vec2;

// Expected positions are cell centres measured from the list's top left corner, with y going down
// as negative. The first is x 5 + 200 / 2 = 105 and y -(7 + 100 / 2) = -57; the next column adds
// 210 and the next row takes off 120.
TEST(GridLayoutTest, LaysActiveChildrenOutInRowsFromTheTopLeft) {
    engine::GameObject list("LBScoreList");
    list.rect().sizeDelta = {700, 0};
    auto* grid = list.addComponent<engine::GridLayout>();
    grid->cellSize = {200, 100};
    grid->spacing = {10, 20};
    grid->paddingLeft = 5;
    grid->paddingTop = 7;
    // Lets the grid write the list's own height, which starts at 0 above.
    grid->fitHeight = true;
    for (int i = 0; i < 5; ++i) list.createChild("Row" + std::to_string(i));
    // With child 1 hidden, child 2 moves into the second cell and child 4 becomes the first cell
    // of the second row.
    list.child(1)->setActive(false);  // hidden rows take no cell
    grid->layout();
    EXPECT_EQ(grid->columnCount(), 3);  // 5 + 3 x 200 + 2 x 10 fits in 700, a fourth does not
    struct Case {
        int child;
        Vec2 pos;
    } cases[] = {{0, {105, -57}}, {2, {315, -57}}, {3, {525, -57}}, {4, {105, -177}}};
    for (const auto& c : cases) {
        EXPECT_EQ(list.child(c.child)->rect().anchoredPosition, c.pos) << c.child;
        EXPECT_EQ(list.child(c.child)->rect().sizeDelta, (Vec2{200, 100}));
    }
    // Top padding, two rows of 100 and one gap of 20 give 227. Only the gap between rows counts,
    // none after the last.
    EXPECT_FLOAT_EQ(list.rect().sizeDelta.y, 7 + 2 * 100 + 20);
    // A set column count replaces the one worked out from the width. Child 4 is the fourth visible
    // row, so it lies three steps of 120 down: -7 - 360 - 50 = -417.
    grid->columns = 1;  // the leaderboard: one column of cells
    grid->layout();
    EXPECT_EQ(list.child(4)->rect().anchoredPosition, (Vec2{105, -7 - 3 * 120 - 50}));
}

// The group lets one toggle be on at a time, and each change is recorded as a name with + or -, so
// the order of the reports can be checked as well.
TEST(ToggleTest, AGroupKeepsOneOnAndReportsChanges) {
    engine::Scene scene;
    auto* root = scene.createRoot("Settings");
    auto* groupObj = root->createChild("Regions");
    auto* group = groupObj->addComponent<engine::ToggleGroup>();
    std::vector<engine::Toggle*> toggles;
    std::vector<std::string> changes;
    for (const char* name : {"US", "GB", "AU"}) {
        auto* t = root->createChild(name)->addComponent<engine::Toggle>();
        // Takes the object that carries the ToggleGroup, not the component.
        t->setGroup(groupObj);
        // The name is captured by value because the loop variable is gone when the listener runs;
        // it points to a string literal, which stays valid.
        t->onValueChanged.addListener(
            [&changes, name](bool on) { changes.push_back(std::string(name) + (on ? "+" : "-")); });
        toggles.push_back(t);
    }
    toggles[0]->setIsOn(true);
    toggles[1]->setIsOn(true);
    EXPECT_FALSE(toggles[0]->isOn());
    // Switching GB on first switches US off, so US- is reported before GB+.
    EXPECT_EQ(changes, (std::vector<std::string>{"US+", "US-", "GB+"}));
    // The player cannot switch the only toggle that is on off...
    toggles[1]->onPointerClick({});
    EXPECT_TRUE(toggles[1]->isOn());
    // ...unless the group allows it.
    group->allowSwitchOff = true;
    toggles[1]->onPointerClick({});
    EXPECT_FALSE(group->anyOn());
    // The state changes but no listener hears of it, so the last record must not be AU+.
    toggles[2]->setIsOnWithoutNotify(true);
    EXPECT_NE(changes.back(), "AU+");
}

// Covers both ways to set a value, from code and by finger, and both have to end within 10 to 30
// on a whole number.
TEST(SliderTest, ValuesStayInRangeAndFollowTheFinger) {
    engine::Screen::set(1080, 1920, 420);
    engine::Scene scene;
    auto* canvas = scene.createRoot("Canvas");
    canvas->addComponent<engine::Canvas>();
    auto* obj = canvas->createChild("ZoomSlider");
    obj->rect().sizeDelta = {400, 40};
    auto* s = obj->addComponent<engine::Slider>();
    s->minValue = 10;
    s->maxValue = 30;
    s->wholeNumbers = true;
    std::vector<float> seen;
    s->onValueChanged.addListener([&](float v) { seen.push_back(v); });
    s->setValue(24.6f);
    s->setValue(99);
    s->setValue(NAN);
    // 24.6 is rounded to 25 and 99 is cut to 30. NaN ends at the minimum, 10; it compares false
    // with every number, so a plain pair of range checks would let it through.
    EXPECT_EQ(seen, (std::vector<float>{25, 30, 10}));
    auto r = engine::UiLayout::screenRect(*obj);
    ASSERT_TRUE(r);
    // Three quarters of the width gives 10 + 0.75 x 20 = 25. The point is taken from the screen
    // rectangle because pointer events are in pixels, not canvas units.
    s->onPointerDown({0, {r->x + r->width * 0.75f, r->y + 10}, {}, {}});
    EXPECT_FLOAT_EQ(s->value(), 25);
    engine::Screen::reset();
}

// Walks one edit through its life: ignored while unfocused, typed and cut to the limit, shortened
// by Backspace, ended by Return, and at last refused because the field is not interactable.
TEST(TextInputTest, TypingRespectsTheLimitAndReturnEndsTheEdit) {
    engine::Scene scene;
    engine::Input::reset();
    auto* field = scene.createRoot("NameField");
    auto* label = field->createChild("Text")->addComponent<engine::Text>();
    auto* input = field->addComponent<engine::TextInput>();
    input->textComponent = label->gameObject();
    input->characterLimit = 5;
    std::string ended;
    // Starts as Visible so that the Done checked at the end can only come from the listener.
    engine::KeyboardStatus status = engine::KeyboardStatus::Visible;
    input->onEndEdit.addListener([&](std::string t) { ended = t; });
    input->onKeyboardStatus.addListener([&](engine::KeyboardStatus s) { status = s; });

    engine::Input::beginFrame();
    engine::Input::injectText("J\xC3\xBCrgen\n");  // six characters, one of them two bytes, and a new line
    input->update(0.016f);
    EXPECT_EQ(input->text(), "");  // not focused: typing goes nowhere
    input->activate();
    // No new frame has begun, so the text injected above is still there and the same typing is now
    // taken in.
    input->update(0.016f);
    // The limit counts characters, not bytes: these five take six bytes. The n is cut off, and the
    // new line in the typed text is not stored.
    EXPECT_EQ(input->text(), "J\xC3\xBCrge");
    EXPECT_EQ(label->text, input->text());

    // A new frame, so that update sees the Backspace alone and not the earlier typing again.
    engine::Input::beginFrame();
    engine::Input::injectKey(engine::Key::Backspace, true);
    input->update(0.016f);
    EXPECT_EQ(input->text(), "J\xC3\xBCrg");
    engine::Input::beginFrame();
    engine::Input::injectKey(engine::Key::Return, true);
    input->update(0.016f);
    EXPECT_FALSE(input->isFocused());
    EXPECT_EQ(ended, "J\xC3\xBCrg");
    // Return does three things at once: it drops the focus, hands the final text to onEndEdit and
    // reports Done.
    EXPECT_EQ(status, engine::KeyboardStatus::Done);

    input->interactable = false;
    input->activate();
    EXPECT_FALSE(input->isFocused());
    engine::Input::reset();
}

TEST(TextTest, RenderedBoundsComeFromTheMeasurerAndTheAlignment) {
    engine::GameObject obj("UpgradeLabel");
    obj.rect().sizeDelta = {400, 100};
    auto* t = obj.addComponent<engine::Text>();
    t->fontSize = 20;
    t->text = "Build  ";  // trailing blanks take no room
    EXPECT_FLOAT_EQ(t->renderedWidth(), 0.55f * 20 * 5);
    EXPECT_FLOAT_EQ(t->renderedHeight(), 24);
    t->alignment = engine::Text::Alignment::TopLeft;
    // Bounds are relative to the centre of the 400 x 100 rectangle and start at their lower left
    // corner. Top left alignment gives x -200 and y 50 - 24 = 26; bottom right gives x 145 and y
    // -50.
    EXPECT_EQ(t->renderedBounds(), (engine::Rect{-200, 50 - 24, 55, 24}));
    t->alignment = engine::Text::Alignment::BottomRight;
    EXPECT_EQ(t->renderedBounds(), (engine::Rect{200 - 55, -50, 55, 24}));
    t->text = "ab\nabcd";
    // The longest line sets the width, 4 x 11 = 44, and the two lines add up to 48.
    EXPECT_EQ(t->renderedSize(), (Vec2{0.55f * 20 * 4, 48}));
    t->text.clear();
    // Empty text has no height either, not the height of one blank line.
    EXPECT_EQ(t->renderedSize(), (Vec2{0, 0}));
}

// A call target that records its arguments. Returning false for an unknown method name is what
// lets the binding report that the call found no taker.
struct CommandSink : engine::Behaviour<CommandSink>, engine::CallReceiver {
    std::vector<std::string> got;
    const char* typeName() const override { return "CommandSink"; }
    bool receiveCall(const std::string& method, const std::string& arg) override {
        if (method != "hitButtonDebounced") return false;
        got.push_back(arg);
        return true;
    }
};

TEST(BindingTest, SceneFileBindingsCallTheirTargetByMethodName) {
    // Fills the registry that create() looks names up in, so it has to come first.
    engine::registerPresentationComponents();
    engine::Scene scene;
    auto* ui = scene.createRoot("UIController");
    auto* sink = ui->addComponent<CommandSink>();
    auto* canvas = scene.createRoot("Canvas");
    auto comp = engine::ComponentRegistry::create("Button");
    ASSERT_TRUE(comp);
    // One binding that works, one with a method the target refuses and one whose target does not
    // exist.
    const auto fields = nlohmann::json::parse(R"({"onClick": [
        {"target": "UIController", "method": "hitButtonDebounced", "arg": "settings"},
        {"target": "UIController", "method": "noSuchMethod"},
        {"target": "Nowhere", "method": "hitButtonDebounced", "arg": "x"}]})");
    engine::ComponentFields f(fields, "Canvas/PrefsButton", "Button");
    ASSERT_TRUE(comp->readFields(f));
    // The cast holds because the component was created under the name Button; addComponent takes
    // over ownership.
    auto* button =
        static_cast<engine::Button*>(canvas->createChild("PrefsButton")->addComponent(std::move(comp)));
    // Has to exist before the press, since the errors are logged during it.
    engine::LogCapture log;
    // The press counts as done even though two of its three bindings fail; those failures show
    // only in the log.
    EXPECT_TRUE(button->press());
    EXPECT_EQ(sink->got, (std::vector<std::string>{"settings"}));
    EXPECT_TRUE(log.containsError("noSuchMethod"));
    EXPECT_TRUE(log.containsError("Nowhere"));
    // A copied button keeps its bindings but not the listeners code added to the original.
    int codeClicks = 0;
    button->onClick.addListener([&] { ++codeClicks; });
    auto copy = button->gameObject()->clone();
    copy->getComponent<engine::Button>()->onClick.invoke(nullptr);
    EXPECT_EQ(codeClicks, 0);

    // A binding without a method is refused when the fields are read, not later when the button is
    // pressed.
    const auto bad = nlohmann::json::parse(R"({"onClick": [{"target": "UIController"}]})");
    engine::ComponentFields bf(bad, "Canvas/PrefsButton", "Button");
    engine::Button b2;
    EXPECT_FALSE(b2.readFields(bf));
}

// Makes each component by name and asks it for its own name. The two have to agree, so a rename on
// one side alone fails here, with the name shown.
TEST(RegistryTest, EveryPresentationComponentIsKnownByItsSceneName) {
    engine::registerPresentationComponents();
    for (const char* name :
         {"Canvas",         "CanvasGroup", "RectMask2D",    "Image",       "SpriteRenderer",
          "Text",           "Button",      "Toggle",        "ToggleGroup", "Slider",
          "ScrollView",     "TextInput",   "GridLayout",    "Animation",   "Animator",
          "ParticleSystem", "AudioSource", "AudioListener", "Camera",      "CircleCollider2D",
          "BoxCollider2D"}) {
        auto c = engine::ComponentRegistry::create(name);
        ASSERT_TRUE(c) << name;
        EXPECT_STREQ(c->typeName(), name);
    }
}

}  // namespace
