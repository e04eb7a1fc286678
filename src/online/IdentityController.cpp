// The profile pane: nickname editor and avatar choice.
#include "online/IdentityController.h"

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "model/GameModel.h"
#include "online/GameCore.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/ComponentFields.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/Widgets.h"

namespace {
// Grid children are "Avatar" + id.
constexpr size_t kAvatarPrefix = 6;
// Width of the field and its border while the name is being edited; with the editor closed,
// setNicknameBorderSize fits both to the text instead.
constexpr float kEditWidth = 300;
constexpr float kBorderHeight = 50;
constexpr float kFieldHeight = 60;
// A local refusal, answered as the backend would.
constexpr const char* kRefusedReply = R"({"data":{"response":{"error":400}}})";

// Plays the click through the "ButtonSFX" object's audio source. Without loaded prefs, with sfxOn
// other than 1, or with the engine, object or source missing, it stays silent, so callers need no
// checks of their own.
void playButtonSound() {
    const Prefs* p = GameModel::gamePrefs.get();
    if (!p || p->sfxOn != 1) return;
    engine::Engine* eng = engine::Engine::current();
    engine::GameObject* go = eng ? eng->findQuiet("ButtonSFX") : nullptr;
    if (auto* src = go ? go->getComponent<engine::AudioSource>() : nullptr) src->play();
}

// The code at "data" -> "response" -> "error": whole, or a finite number cut to a whole one; nothing for
// anything else (which counts as a failure).
std::optional<int64_t> errorCodeOf(const std::string& reply) {
    // With exceptions turned off, a malformed reply parses to a discarded value, which is not an
    // object and so ends at the next check.
    const auto j = nlohmann::json::parse(reply, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    const auto d = j.find("data");
    if (d == j.end() || !d->is_object()) return std::nullopt;
    const auto r = d->find("response");
    if (r == d->end() || !r->is_object()) return std::nullopt;
    const auto e = r->find("error");
    if (e == r->end()) return std::nullopt;
    if (e->is_number_integer()) {
        // An unsigned value above INT64_MAX would not fit the signed result and could come out
        // negative, so it counts as no code.
        if (e->is_number_unsigned() && e->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
            return std::nullopt;
        return e->get<int64_t>();
    }
    if (e->is_number_float()) {
        const double v = e->get<double>();
        // Casting a double outside the int64_t range is undefined. 9e18 lies just under the limit
        // of about 9.22e18, so what passes here fits; 400.7 then becomes 400.
        if (!std::isfinite(v) || std::fabs(v) > 9e18) return std::nullopt;
        return static_cast<int64_t>(v);
    }
    return std::nullopt;
}

// True for "me" in either case of both letters. onEnable shows "Me" for a player without a name,
// so a stored "Me" would look the same as having none.
bool isReservedName(const std::string& name) {
    return name.size() == 2 && (name[0] == 'm' || name[0] == 'M') && (name[1] == 'e' || name[1] == 'E');
}
}  // namespace

// The chain stops at the first reference that cannot be read, leaving the later pointers null.
bool IdentityController::readFields(engine::ComponentFields& f) {
    return f.ref("nicknameField", &nicknameField) && f.ref("nicknameBorder", &nicknameBorder) &&
           f.ref("avatarContent", &avatarContent);
}

// Swaps each scene pointer for the object that remap returns for it. A new GameObject field has to
// be added here as well as in readFields, or it keeps its old target.
void IdentityController::remapReferences(
    const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    nicknameField = remap(nicknameField);
    nicknameBorder = remap(nicknameBorder);
    avatarContent = remap(avatarContent);
}

// Returns false for a method it does not know, so the caller can tell that nothing ran.
bool IdentityController::receiveCall(const std::string& method, const std::string& arg) {
    if (method == "changeButtonHit") {
        changeButtonHit();
        return true;
    }
    if (method == "setNickname") {
        setNickname();
        return true;
    }
    if (method == "setAvatar") {
        // std::atoi gives 0 for text that does not begin with a number, so such an argument asks
        // for avatar 0.
        setAvatar(std::atoi(arg.c_str()));
        return true;
    }
    return false;
}

engine::TextInput* IdentityController::field() const {
    return nicknameField ? nicknameField->getComponent<engine::TextInput>() : nullptr;
}

// The label is the Text on the button's first child; when a link on the way to it is missing,
// nothing changes.
void IdentityController::setLabel(const char* text) {
    engine::GameObject* button = nicknameField ? nicknameField->findQuiet("ChangeButton") : nullptr;
    if (!button || button->children().empty()) return;
    if (auto* t = button->children().front()->getComponent<engine::Text>()) t->text = text;
}

void IdentityController::setSizes(float width) {
    if (nicknameBorder) nicknameBorder->rect().sizeDelta = {width, kBorderHeight};
    if (nicknameField) nicknameField->rect().sizeDelta = {width, kFieldHeight};
}

void IdentityController::onEnable() {
    // Without its name field this is not a profile pane: it has no name to change.
    if (!nicknameField) return;
    // The handler captures this and is registered under it; onDisable drops it by the same key, so
    // a reply does not reach a disabled pane.
    GameCore::GCChangeNameResult.subscribe(this,
                                           [this](const std::string& reply) { ChangeNameResult(reply); });
    engine::TextInput* f = field();
    if (f) {
        // The id is kept because onDisable needs it to remove this listener; -1 means none is
        // registered.
        keyboardListener_ =
            f->onKeyboardStatus.addListener([this](engine::KeyboardStatus s) { ProcessDonePressed(s); });
        const Prefs* p = GameModel::gamePrefs.get();
        f->setTextWithoutNotify(p && !p->nickname.empty() ? p->nickname : "Me");
        f->interactable = false;
    }
    setLabel("Change");
    nameEntryState = 0;
    // Has to follow setTextWithoutNotify, since the width is measured from the text the field
    // holds now.
    setNicknameBorderSize();
    // The request is cleared once the routine is started, so enabling the pane again does not
    // reopen the editor.
    if (GameModel::forceNameEntry) {
        startRoutine(hitChangeButtonAfterDelay());
        GameModel::forceNameEntry = false;
    }
}

void IdentityController::onDisable() {
    GameCore::GCChangeNameResult.unsubscribeAll(this);
    if (engine::TextInput* f = field(); f && keyboardListener_ >= 0)
        f->onKeyboardStatus.removeListener(keyboardListener_);
    keyboardListener_ = -1;
}

// Goes through the same path as a press of the button, click sound included.
engine::Routine IdentityController::hitChangeButtonAfterDelay() {
    co_await engine::wait(0.1);
    changeButtonHit();
}

// Return counts only while editing; otherwise the key would open the editor through
// changeButtonHit.
void IdentityController::update(float) {
    if (nameEntryState != 1) return;
    if (engine::Input::getKeyDown(engine::Key::Return) || engine::Input::getKeyDown(engine::Key::KeypadEnter))
        acceptFromKeyboard();
}

void IdentityController::ProcessDonePressed(engine::KeyboardStatus status) {
    if (status == engine::KeyboardStatus::Done) acceptFromKeyboard();
}

void IdentityController::acceptFromKeyboard() {
    // Return both closes the field's keyboard (Done) and is seen here: one press submits once.
    const int64_t frame = engine::Time::frameCount();
    // Without this check a second call in the same frame could undo the first: an unchanged name
    // closes the editor and sets state 0, and the next changeButtonHit would open it again.
    if (frame == keyFrame_) return;
    keyFrame_ = frame;
    changeButtonHit();
}

// The order matters: "Zoë" first becomes "Zoe" and stays whole, while dropping non-ASCII
// characters first would leave "Zo".
std::string IdentityController::cleanName(const std::string& typed) {
    return GameModel::removeUnicode(GameModel::removeDiacritics(typed));
}

// Returns to the display state: focus released, field locked, label back to "Change", and border
// and field shrunk from the editing width to the text.
void IdentityController::closeEditor() {
    if (engine::TextInput* f = field()) {
        if (f->isFocused()) f->deactivate(engine::KeyboardStatus::Done);
        f->interactable = false;
    }
    setLabel("Change");
    nameEntryState = 0;
    setNicknameBorderSize();
}

// One button, two states. In state 0 it opens the editor; in state 1 it submits. Submitting does
// not leave state 1 by itself: ChangeNameResult closes the editor on success, and after a refusal
// it stays open for another try.
void IdentityController::changeButtonHit() {
    playButtonSound();
    engine::TextInput* f = field();
    if (nameEntryState == 0) {
        setSizes(kEditWidth);
        if (f) {
            f->interactable = true;
            f->activate();
        }
        setLabel("Accept");
        nameEntryState = 1;
        return;
    }
    if (nameEntryState != 1) return;
    // Kept in a member because the reply is read for its code alone; ChangeNameResult stores this
    // name when the code is 0.
    tempName = cleanName(f ? f->text() : std::string());
    // A name that cleans down to nothing is refused even for a player without a name yet, rather than
    // taken as unchanged.
    if (tempName.empty() || isReservedName(tempName)) {
        // Handing the refusal to the reply handler shows the same message as a backend 400,
        // without a call to the backend.
        ChangeNameResult(kRefusedReply);
        return;
    }
    const Prefs* p = GameModel::gamePrefs.get();
    // An unchanged name closes the editor at once, with no request and no result message.
    if (p && tempName == p->nickname) {
        closeEditor();
        return;
    }
    GameCore::setUserName(tempName);
}

// Keeps the name in tempName for ChangeNameResult, as changeButtonHit does, but does not look at
// nameEntryState. Without prefs there is nothing to compare with and nothing is sent.
void IdentityController::setNickname() {
    const std::string name = cleanName(field() ? field()->text() : std::string());
    const Prefs* p = GameModel::gamePrefs.get();
    if (p && name != p->nickname) {
        tempName = name;
        GameCore::setUserName(name);
    }
}

// Callers pass -1 when a reply has no usable code, which lands in the default message.
const char* IdentityController::resultMessage(int64_t code) {
    switch (code) {
        case 0:
            return "Name Changed";
        case 1:
            return "Name already taken. Try again.";
        case 400:
            return "Name unallowed. Try again.";
        default:
            return "Name change failed. Try again.";
    }
}

// Takes backend replies and changeButtonHit's local refusal alike. Only code 0 changes stored
// data; an empty or unreadable reply becomes -1 and ends in the general failure message.
void IdentityController::ChangeNameResult(const std::string& reply) {
    if (reply.empty()) {
        showResult(resultMessage(-1));
        return;
    }
    engine::Log::info("Change Name Result = " + reply);
    const int64_t code = errorCodeOf(reply).value_or(-1);
    if (code == 0) {
        if (Prefs* p = GameModel::gamePrefs.get()) {
            p->nickname = tempName;
            // The field gets the cleaned name before closeEditor, which measures the border from
            // the field's text.
            if (engine::TextInput* f = field()) f->setTextWithoutNotify(tempName);
            closeEditor();
            GameModel::prefsChanged = true;
            GameModel::SavePrefs(true, true);
            GameCore::savePrefsToBackend();
        }
    }
    showResult(resultMessage(code));
}

// Writes the message to "NameResult" and to its first child, then starts the Animation's default
// clip. Since play restarts from time 0, a second result replays it in full.
void IdentityController::showResult(const std::string& message) {
    engine::GameObject* result = gameObject()->findRecursive("NameResult");
    if (!result) return;
    if (auto* t = result->getComponent<engine::Text>()) t->text = message;
    if (!result->children().empty())
        if (auto* t = result->children().front()->getComponent<engine::Text>()) t->text = message;
    if (auto* a = result->getComponent<engine::Animation>()) a->play();
}

void IdentityController::setNicknameBorderSize() {
    engine::TextInput* f = field();
    engine::Text* shown = f && f->textComponent ? f->textComponent->getComponent<engine::Text>() : nullptr;
    std::string text = f ? f->text() : std::string();
    // Only what shows counts: spaces at either end do not widen the border.
    const size_t first = text.find_first_not_of(' ');
    // Trims with positions: in "  Ann " the first letter is at 2 and the last at 4, so substr(2,
    // 3) gives "Ann". Text of spaces alone becomes empty, where substr would throw for npos.
    text = first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
    float width = 0;
    if (shown) width = engine::Text::measurer().measure(text, shown->fontSize, shown->font).x;
    // A measured width of 64 gives 84; without a Text to measure with, the width is 20.
    setSizes(width + 20);
}

// The open name edit is submitted first, and the avatar change goes on whatever becomes of the
// name. Picking the stored avatar again returns before the grid is touched or anything is saved.
void IdentityController::setAvatar(int32_t id) {
    if (nameEntryState == 1) changeButtonHit();
    playButtonSound();
    Prefs* p = GameModel::gamePrefs.get();
    if (!p || id == p->avatar) return;
    if (avatarContent) {
        for (const auto& child : avatarContent->children()) {
            const std::string& name = child->name();
            // Names of six characters or fewer have no id after the prefix. For "Avatar12" the
            // text from index 6 is "12", giving id 12.
            if (name.size() <= kAvatarPrefix) continue;
            const int32_t childId = std::atoi(name.c_str() + kAvatarPrefix);
            engine::GameObject* sel = child->findQuiet("Selection");
            auto* img = sel ? sel->getComponent<engine::Image>() : nullptr;
            // Selection is shown through alpha alone: the chosen child's image becomes opaque and
            // the others transparent, which also clears the previous mark.
            if (img) img->color = childId == id ? engine::Color{1, 1, 1, 1} : engine::Color{1, 1, 1, 0};
        }
    }
    p->avatar = static_cast<int16_t>(id);
    GameModel::prefsChanged = true;
    GameModel::SavePrefs(true, true);
}
