// Interface controls: buttons, toggles, sliders, scroll views, text inputs and the grid layout.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Graphics.h"
#include "platform/InputSystem.h"
#include "platform/Math.h"

namespace engine {

class GameObject;
class Text;
class ToggleGroup;

// A component that scene-file bindings can call by method name ("hitButtonDebounced" with "settings").
class CallReceiver {
  public:
    virtual ~CallReceiver() = default;
    // True when this receiver knows the method.
    virtual bool receiveCall(const std::string& method, const std::string& arg) = 0;
};

// A binding written in a scene file: call `method` on the object at `target` with `arg`.
// The target is a path from a scene root, "./child" relative to the control's object, or empty for
// the control's own object; it is looked up when the binding fires, so it never dangles.
struct PersistentCall {
    std::string target;
    std::string method;
    std::string arg;
    bool hasArg = false;  // without an argument the control passes its new value ("true", "0.5", the text)
};

// Calls one scene-file binding; a missing target or an unknown method is logged.
void invokePersistentCall(GameObject* owner, const PersistentCall& call, const std::string& value);

// Listeners of one control event. Listeners added from code belong to this instance: a copied
// control keeps only the scene-file bindings.
template <class... Args>
class UiEvent {
  public:
    using Fn = std::function<void(Args...)>;
    UiEvent() = default;
    UiEvent(const UiEvent& o) : persistent(o.persistent) {}
    UiEvent& operator=(const UiEvent& o) {
        persistent = o.persistent;
        listeners_.clear();
        return *this;
    }

    int addListener(Fn fn) {
        listeners_.push_back({++lastId_, std::move(fn)});
        return lastId_;
    }
    void removeListener(int id) {
        std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
    }
    void removeAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    // Calls every code listener (over a copy, so a listener may remove itself) and every binding.
    void invoke(GameObject* owner, Args... args) {
        auto snapshot = listeners_;
        for (auto& l : snapshot) l.second(args...);
        for (auto& p : persistent) invokePersistentCall(owner, p, valueText(args...));
    }

    std::vector<PersistentCall> persistent;

  private:
    static std::string valueText() { return {}; }
    template <class T>
    static std::string valueText(const T& v) {
        if constexpr (std::is_same_v<T, bool>) {
            return v ? "true" : "false";
        } else if constexpr (std::is_enum_v<T>) {
            return std::to_string(static_cast<int>(v));
        } else if constexpr (std::is_arithmetic_v<T>) {
            return std::to_string(v);
        } else {
            return std::string(v);
        }
    }
    std::vector<std::pair<int, Fn>> listeners_;
    int lastId_ = 0;
};

// Reads a list of bindings: [{"target": path, "method": name, "arg": text}, ...].
bool readPersistentCalls(ComponentFields& fields, const char* key, std::vector<PersistentCall>& out);

// A control the player can use; it ignores touches while not interactable or under a
// non-interactable pane group.
class Selectable : public Component, public PointerHandler {
  public:
    bool interactable = true;
    // interactable, active and enabled, and every pane group above allows interaction.
    bool isInteractable() const;

  protected:
    bool readSelectableFields(ComponentFields& fields);
};

// Clicks when the finger is lifted over the button it went down on.
class Button : public CloneAs<Button, Selectable> {
  public:
    const char* typeName() const override { return "Button"; }
    bool readFields(ComponentFields& fields) override;
    void onDisable() override { pressed_ = false; }

    UiEvent<> onClick;
    // Clicks from code (controllers, tests, the keyboard); false when the button is not interactable.
    bool press();
    // A finger is down on the button.
    bool isPressed() const { return pressed_; }

    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override { pressed_ = false; }
    void onPointerClick(const PointerEvent&) override { press(); }

  private:
    bool pressed_ = false;
};

class Toggle : public CloneAs<Toggle, Selectable> {
  public:
    Toggle() = default;
    Toggle(const Toggle& o);
    ~Toggle() override;
    const char* typeName() const override { return "Toggle"; }
    bool readFields(ComponentFields& fields) override;
    void remapReferences(const std::function<GameObject*(GameObject*)>& remap) override;
    void onEnable() override;
    void onDisable() override;

    UiEvent<bool> onValueChanged;
    bool isOn() const { return isOn_; }
    // Switching on turns the other toggles of the group off; a change calls onValueChanged.
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);
    // The object carrying the ToggleGroup, or nullptr.
    GameObject* groupObject() const { return group_; }
    void setGroup(GameObject* groupObject);

    void onPointerClick(const PointerEvent&) override;

  private:
    friend class ToggleGroup;
    ToggleGroup* groupComponent() const;
    void apply(bool on, bool notify);
    bool isOn_ = false;
    GameObject* group_ = nullptr;
};

// Keeps at most one of its toggles on.
class ToggleGroup : public Behaviour<ToggleGroup> {
  public:
    ToggleGroup() = default;
    ToggleGroup(const ToggleGroup& o) : Behaviour<ToggleGroup>(o), allowSwitchOff(o.allowSwitchOff) {}
    ~ToggleGroup() override;
    const char* typeName() const override { return "ToggleGroup"; }
    bool readFields(ComponentFields& fields) override;

    // When clear, the player cannot switch the last toggle that is on off.
    bool allowSwitchOff = false;
    const std::vector<Toggle*>& toggles() const { return toggles_; }
    bool anyOn() const;

  private:
    friend class Toggle;
    void enlist(Toggle* t);
    void delist(Toggle* t);
    void turnedOn(Toggle* t);
    std::vector<Toggle*> toggles_;
};

// A horizontal value slider from left (minValue) to right (maxValue).
class Slider : public CloneAs<Slider, Selectable> {
  public:
    const char* typeName() const override { return "Slider"; }
    bool readFields(ComponentFields& fields) override;

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    // Above 0 the value moves in steps of this size from minValue.
    float step = 0;
    // Optional knob: kept across the slider's width where the value lies.
    GameObject* handle = nullptr;
    UiEvent<float> onValueChanged;
    void remapReferences(const std::function<GameObject*(GameObject*)>& remap) override {
        handle = remap(handle);
    }
    void lateUpdate(float) override { placeHandle(); }

    float value() const { return value_; }
    // Clamped to the range (and rounded with wholeNumbers); a change calls onValueChanged.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float normalizedValue() const;
    void setNormalizedValue(float t);

    void onPointerDown(const PointerEvent& e) override { slideTo(e.position); }
    void onPointerDrag(const PointerEvent& e) override { slideTo(e.position); }
    bool wantsDrag() const override { return true; }

  private:
    float constrain(float v) const;
    void slideTo(Vec2 screen);
    void placeHandle();
    float value_ = 0;
};

// A scrolling area: `content` moves inside `viewport`, which clips what can be touched.
// The content rests with its anchored position at (0, 0) (its top-left at the viewport's top-left);
// scrolling down raises the anchored position up to content height - viewport height, scrolling
// right lowers x down to -(content width - viewport width). Disabling the component stops
// scrolling but keeps the clipping.
class ScrollView : public Component, public PointerHandler {
  public:
    ScrollView() = default;
    ScrollView(const ScrollView&) = default;
    const char* typeName() const override { return "ScrollView"; }
    std::unique_ptr<Component> clone() const override { return std::make_unique<ScrollView>(*this); }
    bool readFields(ComponentFields& fields) override;
    void remapReferences(const std::function<GameObject*(GameObject*)>& remap) override;

    GameObject* content = nullptr;
    GameObject* viewport = nullptr;  // nullptr: the scroll view's own object
    bool horizontal = false;
    bool vertical = true;

    GameObject* viewportObject() const;
    Vec2 contentOffset() const;
    // Kept within the scroll range.
    void setContentOffset(Vec2 offset);
    // 0..1 across the range: x 0 left, 1 right; y 1 top, 0 bottom (as the player sees it).
    Vec2 normalizedPosition() const;
    void setNormalizedPosition(Vec2 p);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void setVerticalNormalizedPosition(float y) { setNormalizedPosition({normalizedPosition().x, y}); }
    // How far the content can move, in canvas units.
    Vec2 scrollRange() const;

    void onPointerDrag(const PointerEvent& e) override;
    bool wantsDrag() const override { return true; }
};

enum class KeyboardStatus { Visible, Done, Canceled, LostFocus };

// A one-line text field. While focused it takes the frame's typed text, Backspace removes the last
// character, Return or keypad Enter ends the edit (keyboard status Done).
class TextInput : public CloneAs<TextInput, Selectable> {
  public:
    TextInput() = default;
    TextInput(const TextInput& o);
    ~TextInput() override;
    const char* typeName() const override { return "TextInput"; }
    bool readFields(ComponentFields& fields) override;
    void remapReferences(const std::function<GameObject*(GameObject*)>& remap) override;
    void onDisable() override;
    // Frame step: reads the typed text and keys while focused.
    void update(float dt) override;

    // Characters (code points) allowed; 0 allows any number.
    int characterLimit = 0;
    // The label that shows the text (kept in step), or nullptr.
    GameObject* textComponent = nullptr;
    UiEvent<std::string> onValueChanged;
    UiEvent<std::string> onEndEdit;
    UiEvent<KeyboardStatus> onKeyboardStatus;

    const std::string& text() const { return text_; }
    // Cut to characterLimit; a change calls onValueChanged.
    void setText(std::string text);
    void setTextWithoutNotify(std::string text);
    bool isFocused() const { return focused_ == this; }
    KeyboardStatus keyboardStatus() const { return status_; }
    // Focuses the field (the on-screen keyboard opens); only while interactable.
    void activate();
    // Ends the edit: onEndEdit with the text, then the keyboard closes with `status`.
    void deactivate(KeyboardStatus status = KeyboardStatus::LostFocus);
    static TextInput* focused() { return focused_; }

    void onPointerClick(const PointerEvent&) override { activate(); }

  private:
    void showText();
    std::string text_;
    KeyboardStatus status_ = KeyboardStatus::LostFocus;
    static inline TextInput* focused_ = nullptr;
};

// Lays its active children out in rows of cells from the top-left corner.
class GridLayout : public Behaviour<GridLayout> {
  public:
    const char* typeName() const override { return "GridLayout"; }
    bool readFields(ComponentFields& fields) override;
    // Frame step: lays the children out again.
    void lateUpdate(float) override { layout(); }

    Vec2 cellSize{100, 100};
    Vec2 spacing;
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    // Cells per row; 0 fits as many as the width allows (at least one).
    int columns = 0;
    // Grow or shrink this object's height to fit the rows (a list inside a scroll view).
    bool fitHeight = false;

    // Places every active child now: anchors at the top-left corner, size = cellSize.
    void layout();
    int columnCount() const;
};

}  // namespace engine
