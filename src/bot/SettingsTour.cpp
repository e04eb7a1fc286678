// The play bot's visit of the settings panes.
#include "bot/SettingsTour.h"

#include <cstdio>
#include <map>

#include "bot/PlayBot.h"
#include "model/GameModel.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/UiLayout.h"
#include "storage/Prefs.h"
#include "ui/UIController.h"

namespace {

// Frames the tour waits for a screen before it gives up (30 s at 60 frames a second).
constexpr int32_t kPatience = 1800;

// Goes straight between a pane's path and a control's name, so it carries a slash at both ends.
const std::string kContent = "/Scroll View/Viewport/Content/";

// "x,y,w,h" of an object's screen rect in pixels from the top-left corner, as screenshots count them.
std::string pixelRect(const engine::GameObject& go) {
    // The rect counts y upward from the bottom, so the top edge is the screen height less y and
    // the rect's own height: on a screen 1000 high, y 100 with height 50 gives 850.
    const auto r = engine::UiLayout::screenRect(go);
    if (!r) return "none";
    char text[96];
    std::snprintf(text, sizeof text, "%.0f,%.0f,%.0f,%.0f", r->x, engine::Screen::height() - r->y - r->height,
                  r->width, r->height);
    return text;
}

// Walks the tree depth first, parent before children, and appends to `out`. An inactive object
// ends its branch, so nothing under a hidden one is listed. Each entry starts with a space, so the
// caller's title needs none at its end.
void collectLayout(const engine::GameObject& go, std::string& out) {
    if (!go.activeSelf()) return;
    const engine::GameObject* parent = go.parent();
    // A label counts only when its parent also holds a "Name" object; both rects are written, the
    // name's first, so their positions can be compared.
    if (go.name() == "Label" && parent && parent->findQuiet("Name"))
        out += " label:" + parent->name() + "@" + pixelRect(*parent->findQuiet("Name")) + "/" + pixelRect(go);
    if (parent && (parent->name() == "SeasonsFrame" || parent->name() == "SkinsFrame" ||
                   parent->name() == "DefaultsFrame" || parent->name() == "AvatarGrid"))
        out += " banner:" + go.name() + "@" + pixelRect(go);
    if (go.name() == "Viewport") out += " viewport@" + pixelRect(go);
    for (const auto& ch : go.children()) collectLayout(*ch, out);
}

}  // namespace

SettingsTour::SettingsTour(std::string stopAtPane) : stopAt_(std::move(stopAtPane)) {}

// These names must match the keys of the pane table in `step`. The constructor takes any text: a
// name not listed here matches no stop, and the full tour runs instead.
bool SettingsTour::knownPane(const std::string& pane) {
    return pane == "settings" || pane == "gameset" || pane == "appearance" || pane == "privacy" ||
           pane == "avatar";
}

std::string SettingsTour::choicesNow() {
    // Reads the record afresh at each call, so the line said at the start and the one said at the
    // end show what the tour changed.
    const Prefs* p = GameModel::gamePrefs.get();
    if (!p) return "no player record";
    return std::string("sound effects ") + (p->sfxOn == 1 ? "on" : "off") + ", clues " +
           (p->sCl ? "shown" : "hidden") + ", default background " + std::to_string(p->dSkin) + ", avatar " +
           std::to_string(p->avatar);
}

engine::GameObject* SettingsTour::find(const std::string& path) const {
    engine::Engine* eng = engine::Engine::current();
    return eng ? eng->findQuiet(path) : nullptr;
}

// Clearing the count gives each stage its own full patience; without it, waits in earlier stages
// would use up the later ones.
void SettingsTour::next(Stage s) {
    stage_ = s;
    tries_ = 0;
}

bool SettingsTour::waitedTooLong(PlayBot& bot) {
    // Counts calls, not time: the first 1799 in a stage answer false and the 1800th gives up. A
    // step that queues a tap is not counted, and it does not clear the count either.
    if (++tries_ < kPatience) return false;
    failure_ = "the settings tour found no way on from " + UIController::stateName(GameModel::theUIState);
    bot.say("Play bot: " + failure_);
    // Giving up also ends in Done, so `finished` turns true either way and only a filled
    // `failure_` tells the two apart.
    stage_ = Stage::Done;
    return true;
}

bool SettingsTour::tapOn(PlayBot& bot, int32_t state, engine::GameObject* button) {
    // A tap in the middle of a screen change, or on another screen, is held back; false means not
    // yet, and the stage tries again on a later step.
    if (GameModel::theUIState != state || GameModel::inUIStateChange) return false;
    if (!bot.tapIfShown(button)) return false;
    bot.queueWait(20);
    return true;
}

// Runs one stage per call. A stage first looks whether its goal is already met, by the screen or
// the player record, and only then taps; the tap itself never moves the tour on, a later step that
// sees its effect does.
void SettingsTour::step(PlayBot& bot) {
    UIController* ui = bot.interface();
    if (!ui || stage_ == Stage::Done) return;
    if (!announced_) {
        announced_ = true;
        bot.say("Settings tour: found " + choicesNow());
    }
    const Prefs* p = GameModel::gamePrefs.get();
    if (!p) return;
    const int32_t s = GameModel::theUIState;
    using UI = UIController;
    // True when the tour ends at this pane. The caller must then return without calling `next`,
    // which would replace Done and walk on from the pane that is to stay open.
    auto stopHere = [&](const char* pane) {
        if (stopAt_ != pane) return false;
        bot.say(std::string("Settings tour: the ") + pane + " pane is open");
        // Where its controls show, for a look at the screen.
        static const std::map<std::string, std::string> kPanes = {{"settings", "Canvas/PrefsPane"},
                                                                  {"gameset", "Canvas/GameSettingsPane"},
                                                                  {"appearance", "Canvas/AppearancePane"},
                                                                  {"privacy", "Canvas/PrivacyPane"},
                                                                  {"avatar", "Canvas/AvatarPane"}};
        std::string layout;
        // `at` throws on a name missing from the table, so each `stopHere` call needs its pane
        // listed there.
        if (engine::GameObject* root = find(kPanes.at(pane))) collectLayout(*root, layout);
        bot.say("Settings layout:" + layout);
        stage_ = Stage::Done;
        return true;
    };
    switch (stage_) {
        case Stage::OpenSettings:
            if (s == UI::UI_IN_SETTINGS) {
                if (stopHere("settings")) return;
                // A walk to one pane skips the stages before it: "appearance" goes directly to
                // OpenAppearance, leaving sound and clues as they are. "privacy" has no stage of
                // its own and is opened from LeaveSettings.
                next(stopAt_ == "gameset"      ? Stage::OpenGame
                     : stopAt_ == "appearance" ? Stage::OpenAppearance
                     : stopAt_ == "avatar"     ? Stage::OpenProfile
                     : stopAt_ == "privacy"    ? Stage::LeaveSettings
                                               : Stage::Sound);
                // The result can be ignored, because LeaveSettings taps the same button again
                // while the privacy pane is not up.
                if (stopAt_ == "privacy")
                    tapOn(bot, UI::UI_IN_SETTINGS, find("Canvas/PrefsPane" + kContent + "PrivacyButton"));
                return;
            }
            // Patience runs only after the first settings tap; until then the tour waits without
            // limit for the main screen.
            if (tapOn(bot, UI::UI_IN_MAIN, ui->prefsButton))
                pressedSettings_ = true;
            else if (pressedSettings_)
                waitedTooLong(bot);
            return;
        case Stage::Sound:
            // A choice that already stands is not tapped.
            if (p->sfxOn != 1) {
                next(Stage::OpenGame);
                return;
            }
            if (!tapOn(bot, UI::UI_IN_SETTINGS, find("Canvas/PrefsPane" + kContent + "SfxRow")))
                waitedTooLong(bot);
            return;
        case Stage::OpenGame:
            if (s == UI::UI_IN_GAMESETTINGS) {
                if (stopHere("gameset")) return;
                next(Stage::Clues);
                return;
            }
            if (!tapOn(bot, UI::UI_IN_SETTINGS, find("Canvas/PrefsPane" + kContent + "GameSetButton")))
                waitedTooLong(bot);
            return;
        case Stage::Clues:
            if (!p->sCl) {
                next(Stage::LeaveGame);
                return;
            }
            if (!tapOn(bot, UI::UI_IN_GAMESETTINGS, find("Canvas/GameSettingsPane" + kContent + "CluesRow")))
                waitedTooLong(bot);
            return;
        case Stage::LeaveGame:
        case Stage::LeaveAppearance:
        case Stage::LeaveProfile:
            if (s == UI::UI_IN_SETTINGS) {
                // The argument is worked out before `next` overwrites `stage_`, so the choice
                // still sees the stage being left: LeaveGame leads to OpenAppearance.
                next(stage_ == Stage::LeaveGame         ? Stage::OpenAppearance
                     : stage_ == Stage::LeaveAppearance ? Stage::OpenProfile
                                                        : Stage::LeaveSettings);
                return;
            }
            // Passing the current state as the wanted one makes that test pass on whatever screen
            // is up; only a running screen change or an unreachable button holds the tap back.
            if (!tapOn(bot, s, ui->backButton)) waitedTooLong(bot);
            return;
        case Stage::OpenAppearance:
            if (s == UI::UI_IN_APPEARSETTINGS) {
                if (stopHere("appearance")) return;
                next(Stage::Skin);
                return;
            }
            if (!tapOn(bot, UI::UI_IN_SETTINGS, find("Canvas/PrefsPane" + kContent + "AppearanceButton")))
                waitedTooLong(bot);
            return;
        case Stage::Skin:
            if (p->dSkin == kDefaultSkin) {
                next(Stage::LeaveAppearance);
                return;
            }
            // With `kDefaultSkin` at 3 the path ends in "DefaultsFrame/Button3".
            if (!tapOn(bot, UI::UI_IN_APPEARSETTINGS,
                       find("Canvas/AppearancePane" + kContent + "DefaultsFrame/Button" +
                            std::to_string(kDefaultSkin))))
                waitedTooLong(bot);
            return;
        case Stage::OpenProfile:
            if (s == UI::UI_IN_AVATAR) {
                if (stopHere("avatar")) return;
                next(Stage::Avatar);
                return;
            }
            if (!tapOn(bot, UI::UI_IN_SETTINGS, find("Canvas/PrefsPane" + kContent + "AvatarButton")))
                waitedTooLong(bot);
            return;
        case Stage::Avatar:
            if (p->avatar == kAvatar) {
                next(Stage::LeaveProfile);
                return;
            }
            // This scroll list sits one level deeper, under "Frame"; with `kAvatar` at 4005 the
            // path ends in "AvatarGrid/Avatar4005/Avatar".
            if (!tapOn(bot, UI::UI_IN_AVATAR,
                       find("Canvas/AvatarPane/Frame" + kContent + "AvatarGrid/Avatar" +
                            std::to_string(kAvatar) + "/Avatar")))
                waitedTooLong(bot);
            return;
        case Stage::LeaveSettings:
            if (stopAt_ == "privacy") {
                if (s == UI::UI_IN_PRIVACY) {
                    // The answer is not needed: `stopAt_` is known to be "privacy" here, so this
                    // ends the tour.
                    stopHere("privacy");
                    return;
                }
                if (!tapOn(bot, UI::UI_IN_SETTINGS, find("Canvas/PrefsPane" + kContent + "PrivacyButton")))
                    waitedTooLong(bot);
                return;
            }
            // Back on the main screen the tour ends with `failure_` still empty.
            if (s == UI::UI_IN_MAIN) {
                bot.say("Settings tour: " + choicesNow());
                stage_ = Stage::Done;
                return;
            }
            if (!tapOn(bot, s, ui->backButton)) waitedTooLong(bot);
            return;
        case Stage::Done:
            return;
    }
}
