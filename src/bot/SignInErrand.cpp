// The play bot's Google sign-in and nickname.
#include "bot/SignInErrand.h"

#include "bot/PlayBot.h"
#include "model/GameModel.h"
#include "online/GameCore.h"
#include "online/IdentityController.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "ui/UIController.h"

namespace {
// Both prefixes end in a slash, so a control's name can be appended directly.
const std::string kSettings = "Canvas/PrefsPane/Scroll View/Viewport/Content/";
const std::string kProfile = "Canvas/AvatarPane/Frame/Scroll View/Viewport/Content/";
}  // namespace

SignInErrand::SignInErrand(std::string holdAt, size_t account, std::string nickname)
    : hold_(std::move(holdAt)), nickname_(std::move(nickname)), account_(account) {}

// Gives null when there is no engine, so a stage can ask for an object at any time.
engine::GameObject* SignInErrand::find(const std::string& path) const {
    engine::Engine* eng = engine::Engine::current();
    return eng ? eng->findQuiet(path) : nullptr;
}

// The count restarts with each stage, which gives every stage its full patience and lets Type use
// the count as its place in the script. held_ is not reset; each hold that counts it ends the
// errand.
void SignInErrand::next(Stage s) {
    stage_ = s;
    tries_ = 0;
}

void SignInErrand::holdThenFinish() {
    // Counts calls, not time: the fortieth call ends the errand, about 0.67 s at 60 steps a
    // second.
    if (++held_ >= 40) next(Stage::Done);
}

void SignInErrand::waitedTooLong(PlayBot& bot, int patience) {
    // Counts the steps without progress. With the default patience the 600th such call fails the
    // errand.
    if (++tries_ < patience) return;
    // The message is built before stage_ changes, so it names the stage that got stuck; Google,
    // for example, is step 1.
    failure_ = "the sign-in found no way on from " + UIController::stateName(GameModel::theUIState) +
               " (step " + std::to_string(static_cast<int>(stage_)) + ")";
    bot.say("Play bot: " + failure_);
    stage_ = Stage::Done;
}

bool SignInErrand::tapOn(PlayBot& bot, int32_t state, engine::GameObject* button) {
    // A negative state skips the test for a certain screen, but a tap is still refused while the
    // screen is changing.
    if ((state >= 0 && GameModel::theUIState != state) || GameModel::inUIStateChange) return false;
    if (!bot.tapIfShown(button)) return false;
    // The wait is queued only after a tap that landed; a refused one can be tried again on the
    // next step.
    bot.queueWait(20);
    return true;
}

void SignInErrand::step(PlayBot& bot) {
    UIController* ui = bot.interface();
    const Prefs* p = GameModel::gamePrefs.get();
    // Steps without an interface or preferences are not counted, so they use up no patience.
    if (!ui || !p || stage_ == Stage::Done) return;
    using UI = UIController;
    const int32_t s = GameModel::theUIState;
    // One stage is handled per call. next() only records the new stage, whose code first runs on
    // the following step.
    switch (stage_) {
        case Stage::OpenSettings:
            if (s == UI::UI_IN_SETTINGS) return next(Stage::Google);
            // begun_ is set by the tap itself, not by the settings opening, so started() is
            // already true during the change of screen.
            if (tapOn(bot, UI::UI_IN_MAIN, ui->prefsButton))
                begun_ = true;
            else
                waitedTooLong(bot);
            return;
        case Stage::Google:
            // A returning player already signed in goes straight on.
            if (!tappedGoogle_ && !p->googleUID.empty() && GameModel::authenticated)
                return next(Stage::Outcome);
            // Looked for before the button, so the step after the touch can find it. The "chooser"
            // hold ends the errand at once and leaves the chooser open.
            if (find("AccountChooser")) {
                bot.say("Sign-in: the account chooser is open");
                if (hold_ == "chooser") return next(Stage::Done);
                return next(Stage::Choose);
            }
            // One touch: the chooser then comes in a later frame.
            if (!tappedGoogle_ && tapOn(bot, UI::UI_IN_SETTINGS, find(kSettings + "GoogleSignIn"))) {
                // From here only the chooser leads on, as the shortcut for a signed-in player also
                // requires this to be false.
                tappedGoogle_ = true;
                return;
            }
            waitedTooLong(bot);
            return;
        case Stage::Choose:
            // The state is -1 because the chooser is not tied to one screen of the game. Account 2
            // is looked up as "Account2".
            if (tapOn(bot, -1, find("AccountChooser/Chooser/Account" + std::to_string(account_))))
                return next(Stage::Outcome);
            waitedTooLong(bot);
            return;
        case Stage::Outcome:
            // Once the switch is accepted, switched_ sends the step past this block to the test
            // below, which itself waits for the dialog to be gone.
            if (s == UI::UI_IN_SWITCH_DIALOG && !switched_) {
                if (hold_ == "switch") {
                    // Held once the dialog has come in (it pops up over about half a second).
                    if (++held_ == 1)
                        bot.say("Sign-in: the account is another profile's; the switch dialog is open");
                    if (held_ >= 60) next(Stage::Done);
                    return;
                }
                bot.say("Sign-in: the account is another profile's; the switch dialog is open");
                if (tapOn(bot, UI::UI_IN_SWITCH_DIALOG, find("Canvas/SwitchDialog/SwitchButton")))
                    switched_ = true;
                return;
            }
            // All of these must hold together, so the profile and gold are reported only when no
            // sign-in or account switch is still running.
            if (GameModel::authenticated && !GameModel::authenticating && !p->googleUID.empty() &&
                !GameCore::switchingAccount && s != UI::UI_IN_SWITCH_DIALOG) {
                bot.say("Sign-in: signed in as " + p->googleUID + ", profile " + GameModel::myProfileID +
                        ", gold " + std::to_string(GameModel::myGold) + ", nickname \"" + p->nickname + "\"");
                // Deleting goes by the profile pane even without a nickname. With one, the name
                // and the avatar come first and Delete follows the Avatar stage.
                if (deleting()) return next(Stage::OpenProfile);
                return next(nickname_.empty() ? Stage::LeaveSettings : Stage::OpenProfile);
            }
            waitedTooLong(bot, 1800);
            return;
        case Stage::OpenProfile:
            // The pane can be reached from two screens: from the main screen the settings are
            // opened first, and a later step taps the avatar button there.
            if (s == UI::UI_IN_AVATAR) return next(nickname_.empty() ? Stage::Delete : Stage::Change);
            if (s == UI::UI_IN_SETTINGS) {
                if (!tapOn(bot, UI::UI_IN_SETTINGS, find(kSettings + "AvatarButton"))) waitedTooLong(bot);
            } else if (s == UI::UI_IN_MAIN) {
                if (!tapOn(bot, UI::UI_IN_MAIN, ui->prefsButton)) waitedTooLong(bot);
            } else {
                waitedTooLong(bot);
            }
            return;
        case Stage::Change:
            if (tapOn(bot, UI::UI_IN_AVATAR, find(kProfile + "NameRow/NicknameField/ChangeButton")))
                return next(Stage::Type);
            waitedTooLong(bot);
            return;
        // tries_ is the place in a script here: below 40 erase, 40 type, 41 press Return, 42 and
        // up release it and wait.
        case Stage::Type: {
            engine::GameObject* pane = find("Canvas/AvatarPane");
            auto* ic = pane ? pane->getComponent<IdentityController>() : nullptr;
            // Compared only after Return has gone up, and against the cleaned name, since cleaning
            // may change what was typed.
            if (tries_ > 42 && p->nickname == IdentityController::cleanName(nickname_)) {
                engine::Input::injectKey(engine::Key::Return, false);
                bot.say("Sign-in: nickname " + p->nickname);
                return next(Stage::Avatar);
            }
            // Keys are sent only while the name entry is open. After Return the entry may close,
            // so the test no longer applies.
            if (!ic || (tries_ <= 42 && ic->nameEntryState != 1)) return waitedTooLong(bot);
            // Key events as a keyboard gives them: the old name erased, the new one typed, then Return.
            if (tries_ < 40) {
                ++tries_;
                // Odd counts press and even ones release, one event a step. A run from 1 to 40 is
                // twenty full strokes and ends with the key up.
                engine::Input::injectKey(engine::Key::Backspace, tries_ % 2 == 1);
                return;
            }
            if (tries_ == 40) {
                ++tries_;
                // The whole name goes in as one piece of text, on a step of its own between the
                // erasing and Return.
                engine::Input::injectText(nickname_);
                return;
            }
            if (tries_ == 41) {
                ++tries_;
                // Pressed on this step and released on the next, so the two events fall in
                // different steps.
                engine::Input::injectKey(engine::Key::Return, true);
                return;
            }
            // This hold moves on without comparing the stored nickname, because it is the pane's
            // answer that is wanted.
            if (hold_ == "name") {
                engine::Input::injectKey(engine::Key::Return, false);
                return next(Stage::NameShown);
            }
            engine::Input::injectKey(engine::Key::Return, false);
            waitedTooLong(bot);
            return;
        }
        case Stage::NameShown: {
            engine::GameObject* result = find(kProfile + "NameResult");
            auto* text = result ? result->getComponent<engine::Text>() : nullptr;
            if (text && !text->text.empty()) {
                // held_ is still 0 on the first step with a message, so it is logged once.
                if (held_ == 0) bot.say("Sign-in: the profile pane says \"" + text->text + "\"");
                // Held while the message is at full strength (it fades in over 0.2 s).
                return holdThenFinish();
            }
            waitedTooLong(bot);
            return;
        }
        case Stage::Avatar:
            // If the avatar is already the wanted one, no tap is made. Otherwise the stage repeats
            // until the preferences show it.
            if (p->avatar == kAvatar) {
                bot.say("Sign-in: avatar " + std::to_string(kAvatar));
                return next(deleting() ? Stage::Delete : Stage::Leave);
            }
            if (!tapOn(bot, UI::UI_IN_AVATAR,
                       find(kProfile + "AvatarGrid/Avatar" + std::to_string(kAvatar) + "/Avatar")))
                waitedTooLong(bot);
            return;
        case Stage::Delete:
            if (s == UI::UI_IN_DELETE_DIALOG && !GameModel::inUIStateChange) {
                if (held_ == 0 && tries_ == 0) bot.say("Sign-in: the delete confirmation is open");
                // Stays on the dialog and ends there, so this hold never confirms the deletion.
                if (hold_ == "delete") return holdThenFinish();
                // Held a moment as a player reads it, then confirmed.
                if (++tries_ < 30) return;
                // The id must be kept before the tap, because the Deleted stage tells the new
                // profile from the old one by it.
                deletedProfile_ = GameModel::myProfileID;
                if (tapOn(bot, UI::UI_IN_DELETE_DIALOG, find("Canvas/DeleteDialog/ConfirmButton")))
                    return next(Stage::Deleted);
                // Both this call and the count above raise tries_, so it grows by two a step. From
                // 31 at the first failed tap it reaches 61 at the sixteenth, which ends the
                // errand.
                return waitedTooLong(bot, 60);
            }
            if (s == UI::UI_IN_AVATAR && !tapOn(bot, UI::UI_IN_AVATAR, find(kProfile + "DeleteButton")))
                waitedTooLong(bot);
            else if (s != UI::UI_IN_AVATAR)
                waitedTooLong(bot);
            return;
        // The old sign-in may still be in place just after the tap; the comparison with
        // deletedProfile_ keeps it from passing as the new one.
        case Stage::Deleted:
            // Signed out at once, then signed in again anonymously as a new profile.
            // A new player's first board then starts by itself.
            if (GameModel::authenticated && !GameModel::myProfileID.empty() &&
                GameModel::myProfileID != deletedProfile_ && p->googleUID.empty()) {
                bot.say("Sign-in: account " + deletedProfile_ + " deleted; now profile " +
                        GameModel::myProfileID + ", gold " + std::to_string(GameModel::myGold));
                return next(Stage::Done);
            }
            waitedTooLong(bot, 1800);
            return;
        // Both stages go back screen by screen until the main one shows, from the settings or from
        // the profile pane.
        case Stage::LeaveSettings:
        case Stage::Leave:
            if (s == UI::UI_IN_MAIN) return next(Stage::Done);
            // Passing the current state makes the screen test always hold, so only a running
            // change of screen blocks the tap.
            if (!tapOn(bot, s, ui->backButton)) waitedTooLong(bot);
            return;
        case Stage::Done:
            return;
    }
}
