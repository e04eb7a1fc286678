// What the first scene shows while it starts: the splash skin and tips, the background picker, the issue
// panes with their buttons, and the lost-profile support mail.
#include <array>

#include "content/SkinsDB.h"
#include "model/GameModel.h"
#include "model/SupportMail.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "startup/SplashScreenController.h"
#include "ui/SoundtrackController.h"

namespace {

// Runs the splash scene's visible side: skin artwork, a rotating tip, the background picker and
// the issue panes. A skin goes on in steps: setSkin clears the load flags and starts loading,
// stageSkin waits for skinLoadFlag to reach 5, and updateSkin puts the art up and fades the cover.
// If the load raised an exception, stageSkin goes back to setSkin once instead. The continue
// methods close a pane and update the issue state so that startup can carry on.
constexpr std::array<const char*, 14> kTips = {
    "Keep trying. You'll get it!",
    "Sometimes you just need a hint.",
    "Switcharoo the clue for a new view.",
    "We want to hear from you. Send Feedback in the Settings Pane.",
    "Find the full Game Rules in the Settings Pane.",
    "Choose your experience with new Backgrounds in The Store.",
    "Sample all the Default Backgrounds in Appearance Settings.",
    "Check the FAQ in Settings for Frequently Asked Questions.",
    "Don't forget to collect your Landmark rewards.",
    "Build your library with WordPacks in the Store.",
    "Tap your coins in the top left to reach the Store.",
    "Sample and purchase Seasonal Backgrounds in the Store.",
    "Snap Light + All Pieces Correct = ALL Pieces Locked!",
    "Hold Mosaic piece still to zoom-in.",
};

// The built-in default of the support address; the shipped settings carry the same value.
constexpr const char* kSupportAddress = "support@kestrelvale.com";

engine::GameObject* find(std::string_view path) {
    engine::Engine* eng = engine::Engine::current();
    return eng ? eng->findQuiet(path) : nullptr;
}

void setActive(engine::GameObject* go, bool active) {
    if (go) go->setActive(active);
}

// Sets the sprite of an atlas that an object shows; a name the atlas lacks shows nothing.
void setSprite(engine::GameObject* go, const engine::SpriteAtlas& atlas, const char* name) {
    engine::showSprite(go, atlas.sprite(name), name);
}

}  // namespace

// Valid indices are 0 to 13; anything else gives an empty text. The sign is tested first, as a
// negative index would turn into a huge one in the cast.
std::string SplashScreenController::didYouKnowText(int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < kTips.size() ? kTips[static_cast<size_t>(index)] : "";
}

std::string SplashScreenController::supportMailLink(const std::string& address, const std::string& profileId,
                                                    const std::string& scoresFile,
                                                    const std::string& prefsFile) {
    // The spaces are already written as %20 because this text becomes part of a link.
    return supportmail::mailLink(address, "vantoril%20Lost%20ProfileID%20(", profileId, true, scoresFile,
                                 prefsFile);
}

// ---- splash skin ----

void SplashScreenController::setSkin() {
    const int32_t s = GameModel::currentSkin();
    engine::Log::info("Set Skin " + std::to_string(s));
    // The cover goes up only for a skin other than the one on show. Its fade is held at time 0
    // until updateSkin or stageSkin plays it.
    if (s != GameModel::lastSkin && iBlock) {
        iBlock->setActive(true);
        if (auto* a = iBlock->getComponent<engine::Animation>()) {
            a->stop();
            a->rewind("IBlockFade");
            a->sampleAt("IBlockFade", 0);
        }
    }
    // Has to be read before it is cleared on the next line: skin0Restore outlasts this call only
    // if skinException is set on entry.
    if (!GameModel::skinException) skin0Restore = false;
    GameModel::skinException = false;
    // Cleared before the loads start, so that a result they report is not wiped out.
    GameModel::skinLoadFlag = 0;
    GameModel::skinExceptionFlag = 0;
    GameModel::loadSkinMainAtlas(s);
    GameModel::loadSkinSoundtrack(s);
    // Without a skins database (the player went on past issue 1) there is no seasonal default to
    // compare with, and the chosen skin is left as it is.
    if (s >= 900 && GameModel::gamePrefs && GameModel::theSkinsDB && s != GameModel::gamePrefs->lsSkin &&
        s == GameModel::theSkinsDB->currentDefaultSkin()) {
        // Runs once per seasonal default: with lsSkin equal to s the condition fails from then on,
        // so a cSkin set later is not cleared again.
        GameModel::gamePrefs->lsSkin = s;
        GameModel::gamePrefs->cSkin = 0;
    }
}

// Meant to be called repeatedly: it returns at once until the load flag is 5.
void SplashScreenController::stageSkin(int32_t skin) {
    if (GameModel::skinLoadFlag != 5) return;
    if (GameModel::skinExceptionFlag == 0) {
        updateSkin(skin);
        return;
    }
    // The retry has raised an exception too. The cover is faded without new art, which avoids
    // reloading for ever.
    if (skin0Restore) {
        if (auto* a = iBlock ? iBlock->getComponent<engine::Animation>() : nullptr) a->play("IBlockFade");
        return;
    }
    engine::Log::info("Load Skin Exception for skin " + std::to_string(skin) + "Reload Skin 0");
    skin0Restore = true;
    setSkin();
}

void SplashScreenController::updateSkin(int32_t skin) {
    if (const auto atlas = GameModel::skinMainAtlas) {
        setSprite(find("Background"), *atlas, "SetupBackground");
        setSprite(find("Foreground"), *atlas, "SetupForeground");
        setSprite(find("Logo"), *atlas, "Logo");
        if (GameModel::gamePrefs && GameModel::gamePrefs->spart) setPFX(skin);
    }
    if (GameModel::gamePrefs && GameModel::gamePrefs->musOn == 1)
        if (auto* go = find("Soundtrack")) {
            // Through the player when it is there, so its fade does not pull the volume back.
            if (auto* st = go->getComponent<SoundtrackController>())
                st->setVolume(SoundtrackController::kMusicOnVolume);
            else if (auto* src = go->getComponent<engine::AudioSource>())
                src->setVolume(0.15f);
        }
    // Recorded here and not in setSkin, so a skin counts as shown only once its load came through
    // without an exception.
    GameModel::lastSkin = skin;
    if (auto* a = iBlock ? iBlock->getComponent<engine::Animation>() : nullptr) a->play("IBlockFade");
}

void SplashScreenController::setPFX(int32_t skin) {
    if (!pfxRoot) return;
    // Old effects go before the new template is looked up, so a skin without one ends up with
    // none. Skin 11, for example, looks for "PFX/Theme11".
    for (const auto& ch : pfxRoot->children()) ch->destroy();
    engine::Engine* eng = engine::Engine::current();
    if (!eng) return;
    const std::string name = "PFX/Theme" + std::to_string(skin);
    if (!eng->activeScene().findTemplate(name)) return;
    engine::GameObject* fx = eng->activeScene().instantiate(name, pfxRoot);
    // With a bgOffset of 1 the height is 4 - 4.5 = -0.5.
    if (fx && skin == 11) fx->transform().localPosition = {0, 4 * GameModel::bgOffset - 4.5f, 10};
}

// ---- tip ----

void SplashScreenController::loadDidYouKnowMessage() {
    if (!GameModel::gamePrefs) return;
    Prefs& p = *GameModel::gamePrefs;
    const int32_t skin = GameModel::currentSkin();
    engine::Color colour{250 / 255.0f, 221 / 255.0f, 133 / 255.0f, 1};
    bool backing = false;
    if (skin == 3) {
        colour = {1, 50 / 255.0f, 0, 1};
    } else if (skin == 11) {
        colour = {180 / 255.0f, 130 / 255.0f, 20 / 255.0f, 1};
    } else if (skin == 907 || skin == 908 || skin == 909) {
        colour = {50 / 255.0f, 30 / 255.0f, 0, 1};
        backing = true;
    }
    if (auto* t = loadingText ? loadingText->getComponent<engine::Text>() : nullptr) {
        t->text = didYouKnowText(p.dyki);
        t->color = colour;
    }
    setActive(backingGrad, backing);
    // Moves on to the tip for the next call, unless an update is required, in which case the same
    // tip comes again. The 13 is the last index of kTips: 12 goes to 13, and 13 goes back to 0.
    // Adding a tip means raising it.
    if (!GameModel::updateRequired) {
        p.dyki += 1;
        if (p.dyki > 13) p.dyki = 0;
    }
}

// ---- background picker ----

void SplashScreenController::showSkinPicker() {
    if (showPickerToggle)
        if (auto* img = showPickerToggle->getComponent<engine::Image>())
            img->sprite = GameModel::gamePrefs && GameModel::gamePrefs->sPick ? "Check1" : "Check0";
    setActive(skinPicker, true);
    inSkinPicker = true;
}

void SplashScreenController::showPickerPrefToggle() {
    if (!GameModel::gamePrefs) return;
    GameModel::gamePrefs->sPick = !GameModel::gamePrefs->sPick;
    GameModel::prefsChanged = true;
    if (showPickerToggle)
        if (auto* img = showPickerToggle->getComponent<engine::Image>())
            img->sprite = GameModel::gamePrefs->sPick ? "Check1" : "Check0";
}

void SplashScreenController::pickDefaultSkin(int32_t sID) {
    // Stored before setSkin below, which asks currentSkin() for the skin to load.
    if (GameModel::gamePrefs) GameModel::gamePrefs->dSkin = sID;
    setActive(skinPicker, false);
    // Raised here as well because setSkin leaves the cover alone when the skin has not changed.
    setActive(iBlock, true);
    inSkinPicker = false;
    // Restarts the startup timing from now, leaving out the time spent in the picker.
    lastStartupCheckTime = engine::Time::realtimeSinceStartup();
    setSkin();
    loadDidYouKnowMessage();
}

// ---- issue panes ----

void SplashScreenController::showIssuePane() {
    engine::Log::error("Showing Issue Pane - Issue = " + std::to_string(gameIssue));
    if (auto* t = playerIDText ? playerIDText->getComponent<engine::Text>() : nullptr)
        t->text = GameModel::myProfileID;
    setActive(issuePane, true);
    if (!issuePane) return;
    // Issue 99 has a text of its own; all other issues share Text0.
    setActive(issuePane->findQuiet("Image/Text1"), gameIssue == 99);
    setActive(issuePane->findQuiet("Image/Text0"), gameIssue != 99);
}

void SplashScreenController::continueAfterIssue() {
    setActive(issuePane, false);
    switch (gameIssue) {
        case 99:
            gameIssue = 0;
            lastStartupCheckTime = engine::Time::realtimeSinceStartup();
            break;
        case 2:
            issue2Continued = true;
            // loadingSetup keeps a second press from starting loadSetup twice. gameIssue stays 2
            // here; issue2Continued records that the player chose to go on.
            if (!loadingSetup) {
                loadingSetup = true;
                startRoutine(loadSetup());
            }
            break;
        case 1:
            // Cleared before loadRecords, so that an issue raised from there on is not lost.
            gameIssue = 0;
            loadRecords();
            showPickerOrCover();
            firstFrame();
            break;
        default:
            break;
    }
}

void SplashScreenController::continueAfterProfileIssue() {
    gameIssue = 0;
    setActive(lostProfilePane, false);
}

void SplashScreenController::contactSupport() {
    // The address in the settings wins; the built-in one is the fallback.
    const std::string address = engine::Settings::getString("supportAddress", kSupportAddress);
    engine::Services::urlOpener().open(supportMailLink(
        address, GameModel::myProfileID, GameModel::getScoresFile(), GameModel::getPrefsFile()));
}

void SplashScreenController::updateApp() {
    // Without an update address the button does nothing.
    if (!GameModel::updateURL.empty()) engine::Services::urlOpener().open(GameModel::updateURL);
}
