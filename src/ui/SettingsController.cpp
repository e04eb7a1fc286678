// The settings panes: the player's preferences shown and changed, their immediate effects, the links,
// restore, sign-in and the privacy options.
#include "ui/SettingsController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "commerce/IAPManager.h"
#include "commerce/MobileAdController.h"
#include "content/SkinsDB.h"
#include "model/GameModel.h"
#include "model/SupportMail.h"
#include "online/GameCore.h"
#include "platform/Audio.h"
#include "platform/ComponentFields.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/Settings.h"
#include "platform/VerticalLayout.h"
#include "progression/SceneLookup.h"
#include "puzzle/Playboard.h"
#include "storage/Prefs.h"
#include "ui/SoundtrackController.h"
#include "ui/UIController.h"
#include "ui/UIGradient.h"
#include "ui/UIStateMachineSupport.h"

namespace {

// Built-in defaults of the maker's addresses; the shipped settings carry the same values.
constexpr const char* kMakerSite = "https://www.kestrelvale.com";
constexpr const char* kSocialPage = "https://www.facebook.com/kestrelvale";
constexpr const char* kSupportAddress = "support@kestrelvale.com";
// Shader given to the banner image of a season that is switched off.
constexpr const char* kDisabledMaterial = "Shaders/GUIDisabledMaterial";

// Null until preferences exist, so callers test the result before using it.
Prefs* prefs() {
    return GameModel::gamePrefs.get();
}

engine::GameObject* sceneObject(std::string_view name) {
    engine::Engine* eng = engine::Engine::current();
    return eng ? eng->findQuiet(name) : nullptr;
}

// Accepts the text only if all of it is one number that fits 32 bits: "12" gives 12, while "12a"
// and an empty text fail. On failure out keeps its value, which receiveCall relies on for
// musicPrefToggle.
bool parseInt(const std::string& text, int32_t& out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

// Null is accepted here and in setLabel, so a pane whose scene leaves out a control still works.
void setShown(engine::GameObject* go, bool shown) {
    if (go) go->setActive(shown);
}

void setLabel(engine::GameObject* go, const std::string& text) {
    if (auto* t = go ? go->getComponent<engine::Text>() : nullptr) t->text = text;
}

// The soundtrack player: on the "Soundtrack" object kept from the first scene, which the main scene's own
// stand-in of that name (a bare audio source, for runs that start in the main scene) would hide.
SoundtrackController* findSoundtrack() {
    engine::Engine* eng = engine::Engine::current();
    if (!eng) return nullptr;
    // The active scene is searched first, and only among root objects. A root with the right name
    // but no SoundtrackController does not end the search, which is how the kept scene is reached.
    for (engine::Scene* scene : {&eng->activeScene(), &eng->keptScene()})
        for (const auto& root : scene->roots())
            if (root->name() == "Soundtrack")
                if (auto* st = root->getComponent<SoundtrackController>()) return st;
    return nullptr;
}

// Banners carry their id as their object name, so "17" gives 17. A name that does not start with a
// number gives 0, which is also the id of the default skin's banner.
int32_t childId(const engine::GameObject& go) {
    return std::atoi(go.name().c_str());
}

}  // namespace

// ---- scene bindings and life cycle ----

bool SettingsController::readFields(engine::ComponentFields& f) {
// The reference list is a macro that is expanded once here and once in remapReferences. A
// reference added to the list is therefore both read and remapped, with the member's own name as
// its field name.
#define VANTORIL_SETTINGS_READ_REF(name) f.ref(#name, &name);
    VANTORIL_SETTINGS_REFS(VANTORIL_SETTINGS_READ_REF)
#undef VANTORIL_SETTINGS_READ_REF
    f.get("skinBannerTemplate", skinBannerTemplate);
    return f.ok();
}

void SettingsController::remapReferences(
    const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
// Each reference must follow the copied objects, or the clone would drive the original's controls.
// The cached UIController is dropped for the same reason and found again on demand by ui().
#define VANTORIL_SETTINGS_REMAP_REF(name) name = remap(name);
    VANTORIL_SETTINGS_REFS(VANTORIL_SETTINGS_REMAP_REF)
#undef VANTORIL_SETTINGS_REMAP_REF
    ui_ = nullptr;
}

UIController* SettingsController::ui() {
    // Only a successful lookup is remembered; after a failed one, the next call tries again.
    if (!ui_) ui_ = neighbours::componentOn<UIController>(uiController, neighbours::kInterfaceObject);
    return ui_;
}

void SettingsController::onEnable() {
    // Subscribing comes before the first refresh. That refresh gives up if the skin atlas is not
    // there within a few frames, and the atlas event is then what starts another one.
    GameCore::GCSignedInWithAccount.subscribe(this, [this] { setSignInButtons(); });
    GameModel::GMSkinAtlasLoaded.subscribe(this, [this](int32_t skin) { externalSetPrefsControls(skin); });
    setShown(siwaButton, false);
    // The Google button is shown here first because setSignInButtons only hides buttons. Calling
    // it earlier would have its result overwritten.
    setShown(siwgButton, true);
    setShown(restorePurchasesButton, false);
    setShown(exitGameButton, true);
    soundtrackController = findSoundtrack();
    startPrefsControlsUpdate();
    setSignInButtons();
    setupAppearanceSkins();
}

void SettingsController::onDisable() {
    // The subscriptions and routines end with the component's disable.
    refresh_ = {};
}

// Maps a method name given as text to the member function. The result says whether the name is
// known, not whether the call did anything: a known name with a bad argument still returns true,
// and false is left for unknown names.
bool SettingsController::receiveCall(const std::string& method, const std::string& arg) {
    using Plain = void (SettingsController::*)();
    static const std::vector<std::pair<const char*, Plain>> kPlain = {
        {"decSkillLevel", &SettingsController::decSkillLevel},
        {"incSkillLevel", &SettingsController::incSkillLevel},
        {"toggleLocalization", &SettingsController::toggleLocalization},
        {"sfxPrefToggle", &SettingsController::sfxPrefToggle},
        {"showCluesPrefToggle", &SettingsController::showCluesPrefToggle},
        {"holdForHintsPrefToggle", &SettingsController::holdForHintsPrefToggle},
        {"pacPrefToggle", &SettingsController::pacPrefToggle},
        {"susMosaicPrefToggle", &SettingsController::susMosaicPrefToggle},
        {"rateMosaicsPrefToggle", &SettingsController::rateMosaicsPrefToggle},
        {"landmarksPrefToggle", &SettingsController::landmarksPrefToggle},
        {"particlesPrefToggle", &SettingsController::particlesPrefToggle},
        {"celebrationsPrefToggle", &SettingsController::celebrationsPrefToggle},
        {"showPickerPrefToggle", &SettingsController::showPickerPrefToggle},
        {"showMosaicBGPrefToggle", &SettingsController::showMosaicBGPrefToggle},
        {"exactCoinsBalanaceToggle", &SettingsController::exactCoinsBalanaceToggle},
        {"seasonalThemesPrefToggle", &SettingsController::seasonalThemesPrefToggle},
        {"restorePurchases", &SettingsController::restorePurchases},
        {"signInApple", &SettingsController::signInApple},
        {"signInWithGoogle", &SettingsController::signInWithGoogle},
        {"updateGDPRSettings", &SettingsController::updateGDPRSettings},
        {"updateAllTextLocalizations", &SettingsController::updateAllTextLocalizations},
        {"startPrefsControlsUpdate", &SettingsController::startPrefsControlsUpdate},
        {"setSignInButtons", &SettingsController::setSignInButtons},
        {"setupAppearanceSkins", &SettingsController::setupAppearanceSkins},
    };
    for (const auto& [name, fn] : kPlain)
        if (method == name) {
            (this->*fn)();
            return true;
        }
    using WithInt = void (SettingsController::*)(int32_t);
    static const std::vector<std::pair<const char*, WithInt>> kWithInt = {
        {"musicPrefToggle", &SettingsController::musicPrefToggle},
        {"toggleWordPackEnabled", &SettingsController::toggleWordPackEnabled},
        {"toggleSeasonEnabled", &SettingsController::toggleSeasonEnabled},
        {"enableDefaultSkin", &SettingsController::enableDefaultSkin},
        {"enableSkin", &SettingsController::enableSkin},
        {"openLink", &SettingsController::openLink},
        {"externalSetPrefsControls", &SettingsController::externalSetPrefsControls},
    };
    for (const auto& [name, fn] : kWithInt) {
        if (method != name) continue;
        int32_t n = 0;
        // musicPrefToggle ignores its argument, so it runs with n at 0 even when the text is empty
        // or not a number. The other methods here need a real id and are not called without one.
        if (!parseInt(arg, n) && method != "musicPrefToggle") {
            engine::Log::error("Settings: " + method + " needs a whole number, not \"" + arg + "\"");
            return true;
        }
        (this->*fn)(n);
        return true;
    }
    if (method == "mosaicZoomValueChanged") {
        char* end = nullptr;
        const float v = std::strtof(arg.c_str(), &end);
        // The whole text must be a finite number. Text such as "nan" or "inf" parses as a float
        // but is refused here, which matters because mosaicZoomValueChanged converts the value to
        // an integer.
        if (!arg.empty() && *end == '\0' && std::isfinite(v)) mosaicZoomValueChanged(v);
        return true;
    }
    return false;
}

// ---- handlers ----

void SettingsController::decSkillLevel() {
    Prefs* p = prefs();
    if (!p) return;
    // A stored value outside the range counts from the nearer end of it.
    const int32_t skill = std::clamp(p->skill, -2, 1);
    // At the lowest level nothing is stored and only the button is redrawn. A stored 5 counts as 1
    // and goes down to 0.
    if (skill > -2) {
        p->skill = skill - 1;
        GameModel::prefsChanged = true;
    }
    setSkillLevelButton();
}

void SettingsController::incSkillLevel() {
    Prefs* p = prefs();
    if (!p) return;
    const int32_t skill = std::clamp(p->skill, -2, 1);
    // The mirror of decSkillLevel: 0 goes up to 1, and 1 stays. A stored -5 counts as -2 and
    // becomes -1.
    if (skill <= 0) {
        p->skill = skill + 1;
        GameModel::prefsChanged = true;
    }
    setSkillLevelButton();
}

void SettingsController::toggleLocalization() {
    Prefs* p = prefs();
    if (!p) return;
    const int32_t last = static_cast<int32_t>(locStrs.size()) - 1;
    // Steps through locStrs and wraps round: with three entries, 0, 1, 2 and back to 0. A negative
    // value is shown as entry 0 by setLocalizationButton, so the step after it is 1.
    if (p->cLoc < 0)
        p->cLoc = 1;
    else if (p->cLoc >= last)
        p->cLoc = 0;
    else
        ++p->cLoc;
    GameModel::SavePrefs(true, true);
    setLocalizationButton();
}

// The argument is unused; the new state comes from the stored one, and any value other than 1
// counts as off. The player is paused or started at once, and stVolumeShouldBe is set along with
// it so that the wanted volume agrees with the preference. Without a soundtrack player the
// preference still changes.
void SettingsController::musicPrefToggle(int32_t) {
    Prefs* p = prefs();
    if (!p) return;
    if (p->musOn == 1) {
        p->musOn = 0;
        if (soundtrackController) {
            soundtrackController->pauseSoundtrack();
            soundtrackController->stVolumeShouldBe = 0;
        }
    } else {
        p->musOn = 1;
        if (soundtrackController) {
            soundtrackController->playSoundtrack();
            soundtrackController->stVolumeShouldBe = SoundtrackController::kMusicOnVolume;
        }
    }
    triggerPrefSelectSFX();
    GameModel::prefsChanged = true;
    refreshControls();
    setAdMute();
}

void SettingsController::sfxPrefToggle() {
    Prefs* p = prefs();
    if (!p) return;
    // The flip comes before triggerPrefSelectSFX, which plays only when sfxOn is 1. Switching
    // effects on is therefore heard and switching them off is silent.
    p->sfxOn = p->sfxOn != 0 ? 0 : 1;
    triggerPrefSelectSFX();
    GameModel::prefsChanged = true;
    refreshControls();
    setAdMute();
}

// Unpacks a stored board into scratch, swaps the word state c between 0 and 4, and packs it again.
// Showing clues turns 4 into 0 and hiding them turns 0 into 4; words with other values are left
// alone. An empty text, or one that cannot be unpacked, stays unchanged. Whatever scratch held
// before is lost.
void SettingsController::rewriteStoredBoardClues(std::string& boardText, bool cluesShown,
                                                 Playboard& scratch) {
    if (boardText.empty() || !scratch.unBundlePlayboard(boardText)) return;
    for (PlayWord& w : scratch.playWords) {
        if (cluesShown && w.c == 4)
            w.c = 0;
        else if (!cluesShown && w.c == 0)
            w.c = 4;
    }
    boardText = scratch.bundlePlayboard();
}

void SettingsController::showCluesPrefToggle() {
    Prefs* p = prefs();
    if (!p) return;
    p->sCl = !p->sCl;
    // One board serves as the workspace for all three texts and is made on first use. Its contents
    // afterwards are those of the last board unpacked.
    if (!GameModel::tempboard) GameModel::tempboard = std::make_shared<Playboard>();
    // The tournament board keeps its clues as they are.
    for (std::string* board : {&p->dpBrd, &p->pbrd, &GameModel::nextPlayboard})
        rewriteStoredBoardClues(*board, p->sCl, *GameModel::tempboard);
    GameModel::SavePrefs(true, true);
    setOnOffToggle(showCluesToggle, p->sCl);
}

// Takes a pointer to the member, so one function serves all the plain yes/no preferences. It
// returns false when there are no preferences. Callers rely on this: after true they use prefs()
// without testing it again.
bool SettingsController::flipPref(bool Prefs::*field) {
    Prefs* p = prefs();
    if (!p) return false;
    p->*field = !(p->*field);
    GameModel::prefsChanged = true;
    return true;
}

void SettingsController::holdForHintsPrefToggle() {
    if (flipPref(&Prefs::hFH)) setOnOffToggle(holdForHintsToggle, prefs()->hFH);
}

void SettingsController::pacPrefToggle() {
    if (flipPref(&Prefs::pac)) setOnOffToggle(pacToggle, prefs()->pac);
}

void SettingsController::susMosaicPrefToggle() {
    // The label says whether mosaic pieces come, which is when the mosaic is not switched off.
    if (flipPref(&Prefs::mSus)) setOnOffToggle(mSusToggle, !prefs()->mSus);
}

void SettingsController::mosaicZoomValueChanged(float value) {
    Prefs* p = prefs();
    if (!p) return;
    // The value is limited before the cast, because converting a float outside the integer range
    // is undefined. The fraction is dropped, so 12.9 becomes 12.
    p->mZm = static_cast<int32_t>(std::trunc(std::clamp(value, -1e6f, 1e6f)));
    GameModel::prefsChanged = true;
    setMosaicZoomMultLabel();
}

void SettingsController::rateMosaicsPrefToggle() {
    if (flipPref(&Prefs::sMR)) setOnOffToggle(mRateToggle, prefs()->sMR);
}

void SettingsController::landmarksPrefToggle() {
    if (flipPref(&Prefs::lmksOn)) setOnOffToggle(landmarksToggle, prefs()->lmksOn);
}

// A pack is enabled when its id is in aWPs, so toggling adds or removes the id. Ownership is kept
// apart in oWPs and is not checked here; updateWordPackBanner hides the banner of a pack that is
// not owned.
void SettingsController::toggleWordPackEnabled(int32_t id) {
    Prefs* p = prefs();
    if (!p) return;
    auto it = std::find(p->aWPs.begin(), p->aWPs.end(), id);
    if (it != p->aWPs.end())
        p->aWPs.erase(it);
    else
        p->aWPs.push_back(id);
    GameModel::prefsChanged = true;
    if (wordpacksFrame)
        if (engine::GameObject* banner = wordpacksFrame->findQuiet(std::to_string(id)))
            updateWordPackBanner(banner);
}

void SettingsController::particlesPrefToggle() {
    if (!flipPref(&Prefs::spart)) return;
    refreshControls();
    // The label alone would leave the running effects as they were, so the UI controller is told
    // to set them again for the current skin.
    if (UIController* u = ui()) u->setPFX(GameModel::currentSkin());
}

void SettingsController::celebrationsPrefToggle() {
    if (flipPref(&Prefs::celebOn)) refreshControls();
}

void SettingsController::showPickerPrefToggle() {
    if (flipPref(&Prefs::sPick)) refreshControls();
}

void SettingsController::showMosaicBGPrefToggle() {
    if (flipPref(&Prefs::sMBG)) refreshControls();
}

void SettingsController::exactCoinsBalanaceToggle() {
    if (!flipPref(&Prefs::ecb)) return;
    refreshControls();
    // The gold display lies outside this pane, so the change is passed on as an event instead of a
    // direct call.
    STUpdateGoldBalance.raise("gp", -99);
}

void SettingsController::seasonalThemesPrefToggle() {
    if (!flipPref(&Prefs::sst)) return;
    refreshControls();
    if (UIController* u = ui()) u->setSkin();
}

void SettingsController::toggleSeasonEnabled(int32_t n) {
    Prefs* p = prefs();
    if (!p) return;
    // Brings any number into 0 to 31 so the shift stays defined: 33 gives 1 and -1 gives 31. The
    // number is an offset, not a banner id: 3 flips the bit that updateSeasonBanners reads for
    // banner 903.
    const int32_t bit = ((n % 32) + 32) % 32;
    // The flip is done on an unsigned value so that bit 31 can be used without touching signed
    // overflow rules.
    p->estf = static_cast<int32_t>(static_cast<uint32_t>(p->estf) ^ (1u << bit));
    GameModel::prefsChanged = true;
    refreshControls();
    if (UIController* u = ui()) u->setSkin();
    // The default skin can depend on the enabled seasons, so its banner is drawn again after the
    // skin has been set.
    redrawDefaultSkinBanner();
}

void SettingsController::enableDefaultSkin(int32_t id) {
    Prefs* p = prefs();
    if (!p) return;
    // The limits match the eight buttons, Button0 to Button7, that updateDefaultSkinMarks goes
    // through. Any other id is logged and leaves the preferences as they were.
    if (id < 0 || id > 7) {
        engine::Log::error("Not a default background: " + std::to_string(id));
        return;
    }
    engine::Log::info("Enable default skin " + std::to_string(id));
    p->dSkin = id;
    GameModel::SavePrefs(true, true);
    if (UIController* u = ui()) u->setSkin();
    updateDefaultSkinMarks();
    redrawDefaultSkinBanner();
}

void SettingsController::enableSkin(int32_t id) {
    Prefs* p = prefs();
    if (!p) return;
    engine::Log::info("Enable skin " + std::to_string(id));
    p->cSkin = id;
    GameModel::SavePrefs(true, true);
    // Choosing the skin that is being tried out ends the trial. This is done before setSkin, so
    // the UI controller finds the trial values already cleared.
    if (GameModel::trySkin == id) {
        GameModel::trySkin = 0;
        GameModel::trySkinStop = 0;
    }
    if (UIController* u = ui()) u->setSkin();
    if (skinsFrame)
        for (const auto& banner : skinsFrame->children())
            if (!banner->destroyPending())
                uisupport::setActiveAt(banner.get(), "Button", childId(*banner) != id);
}

// ---- other operations ----

std::string SettingsController::feedbackMailLink(const std::string& address, const std::string& profileId,
                                                 const std::string& scoresFile,
                                                 const std::string& prefsFile) {
    return supportmail::mailLink(address, "vAntoril%20Feedback%20(", profileId, profileId.empty(), scoresFile,
                                 prefsFile);
}

void SettingsController::openLink(int32_t link) {
    triggerPrefSelectSFX();
    // The site, support address and social page come from the settings, and the constants above
    // serve when a setting is missing.
    const std::string site = engine::Settings::getString("makerSite", kMakerSite);
    std::string url;
    switch (link) {
        case 0:
            url = site + "/vantoril/faq";
            break;
        case 1:
            url = site + "/vantoril/privacy-policy";
            break;
        case 2:
            url = site + "/vantoril/terms-of-service";
            break;
        case 3:
            url = feedbackMailLink(engine::Settings::getString("supportAddress", kSupportAddress),
                                   GameModel::myProfileID, GameModel::getScoresFile(),
                                   GameModel::getPrefsFile());
            break;
        case 4:
            url = engine::Settings::getString("socialPage", kSocialPage);
            break;
        default:
            // An unknown number opens nothing, though the click sound has already played.
            return;
    }
    engine::Services::urlOpener().open(url);
}

void SettingsController::restorePurchases() {
    engine::GameObject* go = sceneObject("StoreListener");
    if (auto* iap = go ? go->getComponent<IAPManager>() : nullptr) iap->RestorePurchases();
}

void SettingsController::signInApple() {
    GameCore::DoAppleSignIn(true);
}

void SettingsController::signInWithGoogle() {
    GameCore::SignInWithGoogle(true);
}

void SettingsController::updateGDPRSettings() {
    // The callback captures nothing from this controller, so it may run after the pane is gone.
    engine::Services::consent().showPrivacyOptionsForm([](const std::optional<std::string>& error) {
        if (error) engine::Log::error("Error showing privacy options form with error: " + *error);
    });
}

void SettingsController::updateAllTextLocalizations() {
    // The flag works as a pulse: raised here and lowered by clearUpdateAllTextLoc a tenth of a
    // second later.
    GameModel::updateTextLoc = true;
    startRoutine(clearUpdateAllTextLoc());
}

engine::Routine SettingsController::clearUpdateAllTextLoc() {
    co_await engine::wait(0.1);
    GameModel::updateTextLoc = false;
}

// Starts a refresh with a full set of retries. The running one is stopped first, so two refreshes
// do not share and use up the same counter.
void SettingsController::startPrefsControlsUpdate() {
    updateRetries = 0;
    if (refresh_) stopRoutine(refresh_);
    refresh_ = startRoutine(setPrefsControls());
}

// The skin number is not needed, as writeControls reads the preferences afresh.
void SettingsController::externalSetPrefsControls(int32_t) {
    startPrefsControlsUpdate();
}

// Unlike startPrefsControlsUpdate, this keeps the retry count. If the atlas wait was already given
// up, a toggle does not begin another long wait; it checks once and stops.
void SettingsController::refreshControls() {
    if (refresh_) stopRoutine(refresh_);
    refresh_ = startRoutine(setPrefsControls());
}

void SettingsController::setSignInButtons() {
    const Prefs* p = prefs();
    if (!p) return;
    // Three things must hold together: an account id from either provider, a known profile id and
    // no sign-in trouble. Otherwise the buttons are left as they are, so this function cannot
    // bring a hidden one back.
    if ((!p->appleUID.empty() || !p->googleUID.empty()) && !GameModel::myProfileID.empty() &&
        !GameModel::authIssue) {
        setShown(siwaButton, false);
        setShown(siwgButton, false);
    }
}

void SettingsController::triggerPrefSelectSFX() {
    const Prefs* p = prefs();
    if (!p || p->sfxOn != 1) return;
    engine::GameObject* go = sceneObject("ButtonSFX");
    if (auto* src = go ? go->getComponent<engine::AudioSource>() : nullptr) src->play();
}

// Called by the music and effects toggles after their new value is stored, so that the ad
// controller can act on the current preferences.
void SettingsController::setAdMute() {
    engine::GameObject* go = sceneObject("AdController");
    if (auto* ads = go ? go->getComponent<MobileAdController>() : nullptr) ads->setAppMute();
}

// ---- the control refresh ----

engine::Routine SettingsController::setPrefsControls() {
    for (;;) {
        // Controls are written at the end of the frame, so several changes made in one frame lead
        // to a single write: each new refresh stops the one before it.
        co_await engine::endOfFrame();
        if (GameModel::skinMainAtlas) break;
        // The pane is drawn in the skin's art: wait for it, a few frames at most; its arrival
        // starts a fresh refresh.
        if (++updateRetries > 4) co_return;
    }
    writeControls();
}

// Copies the stored preferences into the controls and changes none of them, so it can be repeated
// at will. Anything added to the pane must be written here as well as in its own handler, or it
// shows a stale state when the pane opens.
void SettingsController::writeControls() {
    const Prefs* p = prefs();
    if (!p) return;
    setSkillLevelButton();
    setOnOffToggle(suMusicToggle, p->musOn == 1);
    setOnOffToggle(sfxToggle, p->sfxOn == 1);
    setLocalizationButton();
    setOnOffToggle(showCluesToggle, p->sCl);
    setOnOffToggle(holdForHintsToggle, p->hFH);
    setOnOffToggle(pacToggle, p->pac);
    setOnOffToggle(mSusToggle, !p->mSus);
    if (auto* slider = mZoomSlider ? mZoomSlider->getComponent<engine::Slider>() : nullptr)
        slider->setValueWithoutNotify(static_cast<float>(p->mZm));
    setMosaicZoomMultLabel();
    setOnOffToggle(mRateToggle, p->sMR);
    setOnOffToggle(landmarksToggle, p->lmksOn);
    setOnOffToggle(particlesToggle, p->spart);
    setOnOffToggle(celebrationsToggle, p->celebOn);
    setOnOffToggle(showPickerToggle, p->sPick);
    setOnOffToggle(showMosaicBGToggle, p->sMBG);
    setOnOffToggle(exactCoinsBalanceToggle, p->ecb);
    updateDefaultSkinMarks();
    updateSeasonBanners();
    updateWordPackBanners();
    if (gdprSettingsButton)
        gdprSettingsButton->setActive(engine::Services::consent().privacyOptionsRequirementStatus() ==
                                      engine::ConsentService::kRequired);
}

void SettingsController::setOnOffToggle(engine::GameObject* label, bool state) {
    auto* t = label ? label->getComponent<engine::Text>() : nullptr;
    if (!t) return;
    t->text = state ? "ON" : "off";
    t->color = state ? engine::Color{1, 1, 1, 1} : engine::Color{0.5f, 0.5f, 0.5f, 1};
}

void SettingsController::setSkillLevelButton() {
    const Prefs* p = prefs();
    if (!p || skillStrs.empty()) return;
    const int32_t last = static_cast<int32_t>(skillStrs.size()) - 1;
    // Skill runs from -2 while the list starts at 0, so 2 is added: -2 shows entry 0 and 1 shows
    // entry 3. The arrow that would lead past either end is hidden.
    const int32_t idx = std::clamp(p->skill + 2, 0, last);
    setLabel(skillToggle, skillStrs[static_cast<size_t>(idx)]);
    setShown(skillDecButton, idx != 0);
    setShown(skillIncButton, idx != last);
}

void SettingsController::setLocalizationButton() {
    const Prefs* p = prefs();
    // An empty list must be caught here: the upper limit below would be -1, and std::clamp is
    // undefined when its limits cross.
    if (!p || locStrs.empty()) return;
    const int32_t idx = std::clamp(p->cLoc, 0, static_cast<int32_t>(locStrs.size()) - 1);
    setLabel(localizationToggle, locStrs[static_cast<size_t>(idx)]);
}

void SettingsController::setMosaicZoomMultLabel() {
    const Prefs* p = prefs();
    if (!p) return;
    // A stored factor outside the slider's range shows at the nearer end, as the slider does.
    const int32_t zoom = std::clamp(p->mZm, kZoomMin, kZoomMax);
    char text[32];
    // The factor is stored in tenths: 20 shows as "2x" and 25 as "2.5x".
    if (zoom % 10 == 0)
        std::snprintf(text, sizeof text, "%dx", zoom / 10);
    else
        std::snprintf(text, sizeof text, "%gx", zoom / 10.0);
    setLabel(mZoomMultLabel, text);
}

void SettingsController::updateDefaultSkinMarks() {
    const Prefs* p = prefs();
    if (!p || !defaultsFrame) return;
    // All eight marks are written each time, so the previous choice loses its mark without being
    // remembered.
    for (int32_t i = 0; i <= 7; ++i)
        uisupport::setActiveAt(defaultsFrame, "Button" + std::to_string(i) + "/Sel", p->dSkin == i);
}

void SettingsController::updateSeasonBanners() {
    const Prefs* p = prefs();
    if (!p || !seasonsFrame) return;
    const SkinsDB* db = GameModel::theSkinsDB.get();
    for (const auto& banner : seasonsFrame->children()) {
        const int32_t id = childId(*banner);
        const SkinElement* skin = db ? db->skins.find(id) : nullptr;
        // A season banner shows if its skin is in the database and belongs to the chosen
        // localization. Region 99 passes for every localization.
        if (!skin || (skin->region != 99 && skin->region != p->cLoc)) {
            banner->setActive(false);
            continue;
        }
        banner->setActive(true);
        // Banners 900 to 931 map to bits 0 to 31 of estf. The range test stands before the shift
        // because shifting a 32-bit value by 32 or more, or by a negative amount, is undefined. An
        // id outside the range shows as off.
        const bool on = id >= 900 && id - 900 < 32 && ((static_cast<uint32_t>(p->estf) >> (id - 900)) & 1u);
        setOnOffToggle(banner->findQuiet("Toggle/Label"), on);
        if (auto* img = banner->getComponent<engine::Image>()) {
            // The material is reset first, so a banner switched on again loses the disabled shader
            // it had.
            img->material = engine::MaterialParams{};
            if (!on) img->material.shader = kDisabledMaterial;
        }
    }
}

void SettingsController::updateWordPackBanner(engine::GameObject* banner) {
    const Prefs* p = prefs();
    if (!p || !banner) return;
    const int32_t id = childId(*banner);
    // Ownership decides whether the banner is visible, and only then does aWPs decide between on
    // and off. A pack that is enabled but not owned stays hidden.
    if (std::find(p->oWPs.begin(), p->oWPs.end(), id) == p->oWPs.end()) {
        banner->setActive(false);
        return;
    }
    banner->setActive(true);
    const bool on = std::find(p->aWPs.begin(), p->aWPs.end(), id) != p->aWPs.end();
    if (auto* grad = banner->getComponent<UIGradient>()) {
        // An enabled pack takes its gradient from the last skin's colours. Without a skin database
        // the gradient keeps its present colours, while a disabled pack gets fixed greys that need
        // no database.
        if (on && GameModel::theSkinsDB) {
            grad->m_color1 = GameModel::theSkinsDB->elementColor(GameModel::lastSkin, "stfg", 1);
            grad->m_color2 = GameModel::theSkinsDB->elementColor(GameModel::lastSkin, "stfg", 2);
        } else if (!on) {
            grad->m_color1 = {64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1};
            grad->m_color2 = {16 / 255.0f, 16 / 255.0f, 16 / 255.0f, 1};
        }
    }
    setOnOffToggle(banner->findQuiet("Toggle/Label"), on);
}

void SettingsController::updateWordPackBanners() {
    const Prefs* p = prefs();
    if (!p || !wordpacksFrame) return;
    // The banners come first, because the layout below has to know which of them are hidden.
    for (const auto& banner : wordpacksFrame->children()) updateWordPackBanner(banner.get());
    setShown(wordpacksLabel, !p->oWPs.empty());
    // Hidden banners leave no gap in the list.
    if (auto* grid = wordpacksFrame->getComponent<engine::GridLayout>()) grid->layout();
    rebuildAppearanceLayout();
}

// ---- owned skins ----

void SettingsController::setupAppearanceSkins() {
    const Prefs* p = prefs();
    if (!skinsLabel || !p) return;
    // The old banners are hidden right away and destroyed, then built anew from the owned list.
    // Those still waiting to be destroyed can be met by other methods, which test destroyPending
    // for that reason.
    if (skinsFrame)
        for (const auto& child : skinsFrame->children()) {
            child->setActive(false);
            child->destroy();
        }
    // Without owned skins the whole section disappears, the default skin's banner included, and
    // the layout closes the gap at once. Otherwise the layout is rebuilt by updateSkinBanners,
    // once the new banners exist.
    if (p->oSkin.empty()) {
        skinsLabel->setActive(false);
        setShown(skinsFrame, false);
        rebuildAppearanceLayout();
        return;
    }
    skinsLabel->setActive(true);
    setShown(skinsFrame, true);
    startRoutine(updateSkinBanners());
}

engine::Routine SettingsController::updateSkinBanners() {
    co_await engine::endOfFrame();
    // The preferences are fetched again after the wait, since a pointer taken before it might no
    // longer hold.
    const Prefs* p = prefs();
    if (!p) co_return;
    // Banner 0 stands for the default skin and comes first, giving the player a way back from an
    // owned one.
    addSkinBanner(0);
    for (int32_t id : p->oSkin) addSkinBanner(id);
    rebuildAppearanceLayout();
}

void SettingsController::addSkinBanner(int32_t id) {
    engine::Engine* eng = engine::Engine::current();
    if (!eng || !skinsFrame) return;
    engine::GameObject* banner = eng->activeScene().instantiate(skinBannerTemplate, skinsFrame);
    if (!banner) {
        engine::Log::error("Settings: no skin banner template \"" + skinBannerTemplate + "\"");
        return;
    }
    // The id as name is how enableSkin and redrawDefaultSkinBanner find this banner later.
    banner->setName(std::to_string(id));
    const Prefs* p = prefs();
    if (engine::GameObject* button = banner->findQuiet("Button")) {
        if (auto* b = button->getComponent<engine::Button>())
            b->onClick.addListener([this, id] { enableSkin(id); });
        // The chosen skin needs no button; without preferences the button is shown.
        button->setActive(!p || id != p->cSkin);
    }
    // Banner 0 keeps 0 as its name and as the id it enables, but shows the picture and title of
    // whichever default skin is current.
    const int32_t shown = id == 0 && GameModel::theSkinsDB ? GameModel::theSkinsDB->currentDefaultSkin() : id;
    showSkinBanner(banner, shown, true);
}

void SettingsController::showSkinBanner(engine::GameObject* banner, int32_t skin, bool lineBreaks) {
    if (!banner) return;
    const std::string sprite = "ThemeBanner" + std::to_string(skin);
    if (auto* img = banner->getComponent<engine::Image>()) {
        const auto atlas = engine::Resources::loadAtlas("Atlases/ThemeBanners");
        img->spriteAsset = atlas ? atlas->sprite(sprite) : nullptr;
        // The sprite name is set only when the atlas has the sprite, so the image does not name a
        // picture it could not load.
        img->sprite = img->spriteAsset ? sprite : "";
    }
    std::string name = GameModel::theSkinsDB ? GameModel::theSkinsDB->skinName(skin) : std::string();
    // Turns each "[lb]" in the title into a line break, so "Dark[lb]Wood" takes two lines. The
    // search goes on just behind the inserted break.
    if (lineBreaks)
        for (size_t at = name.find("[lb]"); at != std::string::npos; at = name.find("[lb]", at + 1))
            name.replace(at, 4, "\n");
    uisupport::setTextAt(banner, "Name", name);
}

void SettingsController::redrawDefaultSkinBanner() {
    if (!skinsFrame || !GameModel::theSkinsDB) return;
    // Matching by name leaves the banners of owned skins alone, and one that is waiting to be
    // destroyed is not worth drawing.
    for (const auto& banner : skinsFrame->children())
        if (!banner->destroyPending() && banner->name() == "0")
            showSkinBanner(banner.get(), GameModel::theSkinsDB->currentDefaultSkin(), false);
}

void SettingsController::rebuildAppearanceLayout() {
    // The list is found by its path below this object, so renaming a step of that path in the
    // scene turns the whole rebuild off without an error.
    engine::GameObject* content = uisupport::childAt(gameObject(), "Scroll View/Viewport/Content");
    if (!content) return;
    // The grids inside the list first, then the list itself, which stacks them.
    for (engine::GameObject* frame : {skinsFrame, wordpacksFrame})
        if (auto* grid = frame ? frame->getComponent<engine::GridLayout>() : nullptr) grid->layout();
    if (auto* stack = content->getComponent<engine::VerticalLayout>()) stack->layout();
}
