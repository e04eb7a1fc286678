// Interface controls and the grid layout.
#include "platform/Widgets.h"

#include <utf8proc.h>

#include <algorithm>
#include <cmath>

#include "platform/ComponentFields.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/UiLayout.h"

namespace engine {
namespace {

// Byte lengths of the UTF-8 characters of `s`; a byte that is not UTF-8 counts as one character.
std::vector<size_t> characterSizes(std::string_view s) {
    // The sizes add up to the length of s, which lets callers cut at a character border. An accent
    // sent as its own code point counts as its own character.
    std::vector<size_t> sizes;
    const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(s.data());
    utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(s.size());
    while (left > 0) {
        utf8proc_int32_t cp = 0;
        utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
        // utf8proc answers a negative number for a bad sequence; stepping one byte keeps the loop
        // moving and inside the text.
        if (n <= 0) n = 1;
        sizes.push_back(static_cast<size_t>(n));
        p += n;
        left -= n;
    }
    return sizes;
}

// The first `limit` characters of `s` (all of it for limit 0).
std::string cutToCharacters(std::string s, int limit) {
    if (limit <= 0) return s;
    auto sizes = characterSizes(s);
    if (sizes.size() <= static_cast<size_t>(limit)) return s;
    size_t bytes = 0;
    // For "aéb" and limit 2 this adds 1 + 2 bytes, so the cut does not split the é.
    for (int i = 0; i < limit; ++i) bytes += sizes[static_cast<size_t>(i)];
    s.resize(bytes);
    return s;
}

// Typed text without control characters (new lines, tabs, escapes never enter a one-line field).
std::string printable(std::string_view typed) {
    // Bytes from 0x80 up pass, so UTF-8 sequences stay whole. The cast matters: where char is
    // signed those bytes are negative and would fail the comparison.
    std::string out;
    for (char c : typed)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out.push_back(c);
    return out;
}

// An empty path means the owner itself, "./" searches from the owner, and other paths are looked
// up in the owner's scene. An owner without a scene finds nothing for those.
GameObject* resolveTarget(GameObject* owner, const std::string& path) {
    if (!owner) return nullptr;
    if (path.empty()) return owner;
    if (path.rfind("./", 0) == 0) return owner->findQuiet(std::string_view(path).substr(2));
    Scene* scene = owner->scene();
    return scene ? scene->findQuiet(path) : nullptr;
}

}  // namespace

// Offers the call to the target's components in order and stops at the first active one whose
// receiveCall returns true. A missing object or a call that nobody takes is logged, not thrown, so
// the caller carries on.
void invokePersistentCall(GameObject* owner, const PersistentCall& call, const std::string& value) {
    GameObject* target = resolveTarget(owner, call.target);
    const std::string from = owner ? owner->path() : std::string("?");
    if (!target) {
        Log::error("Binding of " + from + ": no object " + call.target + " for " + call.method);
        return;
    }
    // hasArg decides, not the text: an argument bound as empty text still wins over the control's
    // value.
    const std::string& arg = call.hasArg ? call.arg : value;
    for (auto& c : target->components()) {
        auto* r = dynamic_cast<CallReceiver*>(c.get());
        if (r && c->isActiveAndEnabled() && r->receiveCall(call.method, arg)) return;
    }
    Log::error("Binding of " + from + ": nothing on " + target->path() + " takes " + call.method);
}

// A missing key counts as success and leaves out as it was, while an empty list clears it. The
// bindings gather in a local list first, so a bad entry halfway leaves out untouched.
bool readPersistentCalls(ComponentFields& f, const char* key, std::vector<PersistentCall>& out) {
    const auto* j = f.raw(key);
    if (!j) return true;
    const std::string where = std::string("field '") + key + "'";
    if (!j->is_array()) {
        f.fail(where + " must be a list of bindings");
        return false;
    }
    std::vector<PersistentCall> calls;
    for (const auto& e : *j) {
        if (!e.is_object() || !e.contains("method") || !e["method"].is_string()) {
            f.fail(where + ": every binding needs a \"method\"");
            return false;
        }
        PersistentCall c;
        c.method = e["method"].get<std::string>();
        if (e.contains("target")) {
            if (!e["target"].is_string()) {
                f.fail(where + ": \"target\" must be an object path");
                return false;
            }
            c.target = e["target"].get<std::string>();
        }
        if (e.contains("arg")) {
            const auto& a = e["arg"];
            if (a.is_string()) {
                c.arg = a.get<std::string>();
            } else if (a.is_boolean() || a.is_number()) {
                // Receivers take text, so JSON values are written out: true becomes "true" and 3
                // becomes "3".
                c.arg = a.dump();
            } else {
                f.fail(where + ": \"arg\" must be text, a number or a boolean");
                return false;
            }
            c.hasArg = true;
        }
        calls.push_back(std::move(c));
    }
    out = std::move(calls);
    return true;
}

// --- Selectable ---

bool Selectable::isInteractable() const {
    // The object is dereferenced for its groups only after isActiveAndEnabled has passed.
    if (!interactable || !isActiveAndEnabled()) return false;
    return UiLayout::groupState(*gameObject()).interactable;
}

bool Selectable::readSelectableFields(ComponentFields& f) {
    f.get("interactable", interactable);
    return f.ok();
}

// --- Button ---

bool Button::readFields(ComponentFields& f) {
    // The results of the two readers are not checked here, because f.ok() at the end covers a
    // failure in either.
    readSelectableFields(f);
    readPersistentCalls(f, "onClick", onClick.persistent);
    return f.ok();
}

// Returns whether the press was accepted; a control that is not interactable runs no listener.
bool Button::press() {
    if (!isInteractable()) return false;
    onClick.invoke(gameObject());
    return true;
}

void Button::onPointerDown(const PointerEvent&) {
    // Records the state at the moment of touch, so a touch on a blocked button also clears an
    // earlier true.
    pressed_ = isInteractable();
}

// --- Toggle and ToggleGroup ---

Toggle::Toggle(const Toggle& o)
    : CloneAs<Toggle, Selectable>(o), onValueChanged(o.onValueChanged), isOn_(o.isOn_), group_(o.group_) {}

// The group holds plain pointers, so a toggle has to leave the list before it goes.
Toggle::~Toggle() {
    if (auto* g = groupComponent()) g->delist(this);
}

bool Toggle::readFields(ComponentFields& f) {
    readSelectableFields(f);
    f.get("isOn", isOn_);
    f.ref("group", &group_);
    readPersistentCalls(f, "onValueChanged", onValueChanged.persistent);
    return f.ok();
}

void Toggle::remapReferences(const std::function<GameObject*(GameObject*)>& remap) {
    group_ = remap(group_);
}

ToggleGroup* Toggle::groupComponent() const {
    return group_ ? group_->getComponent<ToggleGroup>() : nullptr;
}

// The old group is left first, because groupComponent reads group_. An inactive toggle only stores
// the new group and joins it in onEnable.
void Toggle::setGroup(GameObject* g) {
    if (auto* old = groupComponent()) old->delist(this);
    group_ = g;
    if (auto* now = groupComponent(); now && isActiveAndEnabled()) {
        now->enlist(this);
        if (isOn_) now->turnedOn(this);
    }
}

// A toggle that arrives switched on turns the others off. If two members are saved as on, the one
// enabled last stays on and the first is told it went off.
void Toggle::onEnable() {
    if (auto* g = groupComponent()) {
        g->enlist(this);
        if (isOn_) g->turnedOn(this);
    }
}

void Toggle::onDisable() {
    if (auto* g = groupComponent()) g->delist(this);
}

// isOn_ changes before anyone is told, so listeners read the new state and a repeated call with
// the same value ends at once. The other toggles go off, and notify, before this one's own
// listeners run; going off does not touch the group, so the calls do not circle.
void Toggle::apply(bool on, bool notify) {
    if (on == isOn_) return;
    isOn_ = on;
    if (on) {
        if (auto* g = groupComponent()) {
            g->enlist(this);
            g->turnedOn(this);
        }
    }
    if (notify) onValueChanged.invoke(gameObject(), on);
}

void Toggle::setIsOn(bool on) {
    apply(on, true);
}
void Toggle::setIsOnWithoutNotify(bool on) {
    apply(on, false);
}

// The group's rule binds clicks only: setIsOn(false) from code can leave the group with none on.
void Toggle::onPointerClick(const PointerEvent&) {
    if (!isInteractable()) return;
    // The player cannot switch off the one toggle of a group that has to keep one on.
    if (isOn_) {
        if (auto* g = groupComponent(); g && !g->allowSwitchOff) return;
    }
    setIsOn(!isOn_);
}

ToggleGroup::~ToggleGroup() {
    // Clears the back pointers of the enlisted toggles, so their destructors do not reach for this
    // group.
    for (Toggle* t : toggles_) t->group_ = nullptr;
}

bool ToggleGroup::readFields(ComponentFields& f) {
    f.get("allowSwitchOff", allowSwitchOff);
    return f.ok();
}

void ToggleGroup::enlist(Toggle* t) {
    // onEnable, setGroup and apply can each enlist the same toggle, so a second entry is refused.
    if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.push_back(t);
}

void ToggleGroup::delist(Toggle* t) {
    std::erase(toggles_, t);
}

void ToggleGroup::turnedOn(Toggle* on) {
    // Works on a copy, because switching a toggle off runs its listeners, and those may enlist or
    // delist toggles.
    auto members = toggles_;
    for (Toggle* t : members)
        if (t != on && t->isOn()) t->setIsOn(false);
}

// Looks at enlisted toggles only; an empty group answers false.
bool ToggleGroup::anyOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](Toggle* t) { return t->isOn(); });
}

// --- Slider ---

bool Slider::readFields(ComponentFields& f) {
    readSelectableFields(f);
    f.get("minValue", minValue);
    f.get("maxValue", maxValue);
    f.get("wholeNumbers", wholeNumbers);
    f.get("step", step);
    f.ref("handle", &handle);
    if (step < 0 || !std::isfinite(step)) f.fail("field 'step' must not be negative");
    float v = value_;
    f.get("value", v);
    readPersistentCalls(f, "onValueChanged", onValueChanged.persistent);
    if (maxValue < minValue) f.fail("field 'maxValue' must not be below 'minValue'");
    // Constrained last, once the bounds, step and wholeNumbers are known, whatever the order of
    // the fields in the file. Listeners are not told.
    value_ = constrain(v);
    return f.ok();
}

// Non-finite input becomes minValue before the clamp, and sorting the bounds gives std::clamp the
// order it requires. Steps count from the lower bound: with 0..10 and step 4, 5 becomes 4, while
// 10 rounds to 3 steps, 12, and is capped at 10.
float Slider::constrain(float v) const {
    if (!std::isfinite(v)) v = minValue;
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (step > 0) v = std::min(hi, lo + std::round((v - lo) / step) * step);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::setValue(float v) {
    v = constrain(v);
    // Compared after constraining, so a drag that stays within the same step tells nobody.
    if (v == value_) return;
    value_ = v;
    onValueChanged.invoke(gameObject(), v);
}

void Slider::setValueWithoutNotify(float v) {
    value_ = constrain(v);
}

float Slider::normalizedValue() const {
    // Equal bounds would divide by zero, so they answer 0.
    return maxValue > minValue ? (value_ - minValue) / (maxValue - minValue) : 0;
}

void Slider::setNormalizedValue(float t) {
    // With bounds 10 and 20, 0.25 asks for 12.5, which setValue may still round to a step.
    setValue(minValue + std::clamp(t, 0.0f, 1.0f) * (maxValue - minValue));
}

void Slider::placeHandle() {
    if (!handle) return;
    auto& r = handle->rect();
    // Equal anchors pin the handle to one point of its parent's width, so the value 5 of 0..20
    // puts it at 0.25 at any slider size.
    r.anchorMin.x = r.anchorMax.x = normalizedValue();
    r.anchoredPosition.x = 0;
}

void Slider::slideTo(Vec2 screen) {
    if (!isInteractable()) return;
    auto r = UiLayout::screenRect(*gameObject());
    if (!r || r->width <= 0) return;
    // For a rect at x 100 and 400 pixels wide, a touch at x 200 gives 0.25; touches beyond the
    // ends are clamped by setNormalizedValue.
    setNormalizedValue((screen.x - r->x) / r->width);
}

// --- ScrollView ---

bool ScrollView::readFields(ComponentFields& f) {
    f.ref("content", &content);
    f.ref("viewport", &viewport);
    f.get("horizontal", horizontal);
    f.get("vertical", vertical);
    return f.ok();
}

void ScrollView::remapReferences(const std::function<GameObject*(GameObject*)>& remap) {
    content = remap(content);
    viewport = remap(viewport);
}

GameObject* ScrollView::viewportObject() const {
    // Without a viewport of its own the view measures against its own object.
    return viewport ? viewport : gameObject();
}

Vec2 ScrollView::scrollRange() const {
    if (!content || !viewportObject()) return {};
    const Vec2 c = UiLayout::size(*content), v = UiLayout::size(*viewportObject());
    // How far the content overhangs: 1000 units in a 600 unit viewport leave 400. Content that
    // fits gives 0, not a negative range that would upset the clamps.
    return {std::max(0.0f, c.x - v.x), std::max(0.0f, c.y - v.y)};
}

Vec2 ScrollView::contentOffset() const {
    return content ? content->rect().anchoredPosition : Vec2{};
}

void ScrollView::setContentOffset(Vec2 offset) {
    if (!content) return;
    const Vec2 range = scrollRange();
    // The signs differ by axis: content moves left (negative x) to show its right part and up
    // (positive y) to show its lower part.
    content->rect().anchoredPosition = {std::clamp(offset.x, -range.x, 0.0f),
                                        std::clamp(offset.y, 0.0f, range.y)};
}

Vec2 ScrollView::normalizedPosition() const {
    const Vec2 range = scrollRange(), o = contentOffset();
    // x runs from 0 at the left to 1 at the right, y from 1 at the top to 0 at the bottom. With a
    // range of 400, an offset of 100 gives y 0.75. An axis with nothing to scroll reports its
    // start.
    return {range.x > 0 ? -o.x / range.x : 0, range.y > 0 ? 1 - o.y / range.y : 1};
}

void ScrollView::setNormalizedPosition(Vec2 p) {
    const Vec2 range = scrollRange();
    setContentOffset({-std::clamp(p.x, 0.0f, 1.0f) * range.x, (1 - std::clamp(p.y, 0.0f, 1.0f)) * range.y});
}

void ScrollView::onPointerDrag(const PointerEvent& e) {
    if (!isActiveAndEnabled() || !content) return;
    auto* canvas = UiLayout::canvasOf(*gameObject());
    auto t = UiLayout::screenTransform(*content);
    // Converts pixels to canvas units: at scale 2 a drag of 20 pixels moves 10 units. Without a
    // usable screen scale it falls back to the canvas factor, then to 1, so it does not divide by
    // a zero scale from the transform.
    const float kx = t && t->scale.x != 0 ? t->scale.x : (canvas ? canvas->scaleFactor() : 1);
    const float ky = t && t->scale.y != 0 ? t->scale.y : kx;
    const Vec2 o = contentOffset();
    setContentOffset({horizontal ? o.x + e.delta.x / kx : o.x, vertical ? o.y + e.delta.y / ky : o.y});
}

// --- TextInput ---

TextInput::TextInput(const TextInput& o)
    : CloneAs<TextInput, Selectable>(o),
      characterLimit(o.characterLimit),
      textComponent(o.textComponent),
      onValueChanged(o.onValueChanged),
      onEndEdit(o.onEndEdit),
      onKeyboardStatus(o.onKeyboardStatus),
      text_(o.text_) {}

TextInput::~TextInput() {
    // focused_ is shared by all fields, so the one being destroyed must not stay in it. No
    // end-of-edit listener runs here.
    if (focused_ == this) focused_ = nullptr;
}

bool TextInput::readFields(ComponentFields& f) {
    readSelectableFields(f);
    f.get("characterLimit", characterLimit);
    std::string t;
    f.get("text", t);
    f.ref("textComponent", &textComponent);
    readPersistentCalls(f, "onValueChanged", onValueChanged.persistent);
    readPersistentCalls(f, "onEndEdit", onEndEdit.persistent);
    if (characterLimit < 0) f.fail("field 'characterLimit' must not be negative");
    // Cut only after the limit is read, so the order of the two fields in the file does not
    // matter.
    text_ = cutToCharacters(std::move(t), characterLimit);
    return f.ok();
}

void TextInput::remapReferences(const std::function<GameObject*(GameObject*)>& remap) {
    textComponent = remap(textComponent);
}

void TextInput::onDisable() {
    // A field that is switched off while being edited ends its edit, with onEndEdit, instead of
    // keeping the focus.
    if (isFocused()) deactivate(KeyboardStatus::LostFocus);
}

void TextInput::showText() {
    if (!textComponent) return;
    if (auto* label = textComponent->getComponent<Text>()) label->text = text_;
}

void TextInput::setTextWithoutNotify(std::string t) {
    text_ = cutToCharacters(std::move(t), characterLimit);
    showText();
}

void TextInput::setText(std::string t) {
    t = cutToCharacters(std::move(t), characterLimit);
    // Compared after the cut: with limit 3, adding "d" to "abc" gives "abc" again and raises no
    // event.
    if (t == text_) return;
    text_ = std::move(t);
    showText();
    onValueChanged.invoke(gameObject(), text_);
}

void TextInput::activate() {
    if (!isInteractable()) return;
    // The previous field finishes first, so its onEndEdit runs before this one takes the focus.
    if (focused_ && focused_ != this) focused_->deactivate(KeyboardStatus::LostFocus);
    focused_ = this;
    status_ = KeyboardStatus::Visible;
    onKeyboardStatus.invoke(gameObject(), status_);
}

void TextInput::deactivate(KeyboardStatus status) {
    if (focused_ != this) return;
    // Focus is dropped before the listeners run, so a listener that deactivates or disables the
    // field does not end the edit twice.
    focused_ = nullptr;
    status_ = status;
    onEndEdit.invoke(gameObject(), text_);
    onKeyboardStatus.invoke(gameObject(), status_);
}

// Applies one frame of keys in a fixed order: Backspace, typed text, then Enter. setText gets the
// combined result, so a frame raises at most one change from here, and onEndEdit receives the text
// typed in the same frame as Enter.
void TextInput::update(float) {
    if (!isFocused()) return;
    std::string t = text_;
    if (Input::getKeyDown(Key::Backspace) && !t.empty()) {
        auto sizes = characterSizes(t);
        // Removes the whole last character, for example both bytes of an é.
        t.resize(t.size() - sizes.back());
    }
    t += printable(Input::inputString());
    setText(std::move(t));
    if (Input::getKeyDown(Key::Return) || Input::getKeyDown(Key::KeypadEnter))
        deactivate(KeyboardStatus::Done);
}

// --- GridLayout ---

bool GridLayout::readFields(ComponentFields& f) {
    f.get("cellSize", cellSize);
    f.get("spacing", spacing);
    std::vector<float> padding;
    f.get("padding", padding);  // [left, right, top, bottom]
    if (!padding.empty()) {
        if (padding.size() != 4) {
            f.fail("field 'padding' must be [left, right, top, bottom]");
        } else {
            paddingLeft = padding[0];
            paddingRight = padding[1];
            paddingTop = padding[2];
            paddingBottom = padding[3];
        }
    }
    f.get("columns", columns);
    f.get("fitHeight", fitHeight);
    if (columns < 0) f.fail("field 'columns' must not be negative");
    if (cellSize.x < 0 || cellSize.y < 0) f.fail("field 'cellSize' must not be negative");
    return f.ok();
}

int GridLayout::columnCount() const {
    if (columns > 0) return columns;
    if (!gameObject()) return 1;
    const float width = UiLayout::size(*gameObject()).x - paddingLeft - paddingRight;
    const float step = cellSize.x + spacing.x;
    if (step <= 0) return 1;
    // n cells need n widths but only n - 1 gaps, so one gap is added to the width: 320 units with
    // cells of 100 and gaps of 10 give 330 / 110 = 3. The minimum of 1 keeps layout from dividing
    // by zero.
    return std::max(1, static_cast<int>(std::floor((width + spacing.x) / step)));
}

void GridLayout::layout() {
    GameObject* go = gameObject();
    if (!go) return;
    const int cols = columnCount();
    int i = 0;
    for (auto& ch : go->children()) {
        // Inactive children take no slot, so the ones after them close the gap.
        if (!ch->activeSelf()) continue;
        const int col = i % cols, row = i / cols;
        auto& r = ch->rect();
        r.anchorMin = r.anchorMax = {0, 1};
        r.sizeDelta = cellSize;
        // Places the pivot, measured from the top-left corner. With 3 columns, child 4 lands in
        // column 1, row 1; with cells of 100, gaps of 10, no padding and a centred pivot its x is
        // 110 + 50 = 160.
        r.anchoredPosition = {paddingLeft + col * (cellSize.x + spacing.x) + cellSize.x * r.pivot.x,
                              -(paddingTop + row * (cellSize.y + spacing.y) + cellSize.y * (1 - r.pivot.y))};
        ++i;
    }
    if (fitHeight) {
        // Rounds up, so 7 children in 3 columns make 9 / 3 = 3 rows, and no children make 0. The
        // gap count is held at 0 for that empty case.
        const int rows = (i + cols - 1) / cols;
        const float h = paddingTop + paddingBottom + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
        // The height the anchors give plus sizeDelta is what shows; set sizeDelta so the total fits.
        const Vec2 full = UiLayout::size(*go);
        go->rect().sizeDelta.y += h - full.y;
    }
}

}  // namespace engine
