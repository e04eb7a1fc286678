// The settings panes' controller: one copy per pane (settings, game settings, appearance, privacy), each
// bound to the controls its pane shows.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Routine.h"
#include "platform/Widgets.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine
class Playboard;
struct Prefs;
class SoundtrackController;
class UIController;

class SettingsController : public engine::Behaviour<SettingsController>, public engine::CallReceiver {
  public:
    const char* typeName() const override { return "SettingsController"; }

    // The balance-change notification; raised only with ("gp", -99) when the exact-balance choice flips.
    using UpdateGoldBalance = engine::Event<std::string, int32_t>;
    static inline UpdateGoldBalance STUpdateGoldBalance;

    // The magnifier slider's range and step (factor x 10; 10 is off).
    static constexpr int32_t kZoomMin = 10;
    static constexpr int32_t kZoomMax = 30;
    static constexpr int32_t kZoomStep = 5;

// Scene bindings, each may be absent: labels, buttons, frames.
#define VANTORIL_SETTINGS_REFS(X)                                                                          \
    X(gameController)                                                                                      \
    X(uiController)                                                                                        \
    X(skillToggle)                                                                                         \
    X(skillDecButton)                                                                                      \
    X(skillIncButton) X(localizationToggle) X(suMusicToggle) X(sfxToggle) X(showCluesToggle)               \
        X(holdForHintsToggle) X(pacToggle) X(mSusToggle) X(mZoomSlider) X(mZoomMultLabel) X(mRateToggle)   \
            X(landmarksToggle) X(wordpacksLabel) X(wordpacksFrame) X(particlesToggle) X(showPickerToggle)  \
                X(celebrationsToggle) X(showMosaicBGToggle) X(exactCoinsBalanceToggle) X(siwaButton)       \
                    X(siwgButton) X(defaultsFrame) X(seasonsFrame) X(restorePurchasesButton) X(skinsLabel) \
                        X(skinsFrame) X(gdprSettingsButton) X(exitGameButton)

#define VANTORIL_SETTINGS_DECLARE_REF(name) engine::GameObject* name = nullptr;
    VANTORIL_SETTINGS_REFS(VANTORIL_SETTINGS_DECLARE_REF)
#undef VANTORIL_SETTINGS_DECLARE_REF

    // The scene template of one owned-skin banner.
    std::string skinBannerTemplate = "SkinBanner";
    SoundtrackController* soundtrackController = nullptr;
    engine::Wait wQs{0.25};
    // Region names by Prefs::cLoc, skill names by Prefs::skill + 2.
    std::vector<std::string> locStrs = {"USA", "Canada", "UK", "Ireland", "Australia", "New Zealand"};
    std::vector<std::string> skillStrs = {"Basic", "Easy", "Normal", "Hard"};
    // Attempts of the control refresh while the skin's atlas is missing.
    int32_t updateRetries = 0;

    bool readFields(engine::ComponentFields& fields) override;
    void remapReferences(const std::function<engine::GameObject*(engine::GameObject*)>& remap) override;
    void onEnable() override;
    void onDisable() override;
    // Scene bindings call the handlers by name; those that take a number get it as the argument.
    bool receiveCall(const std::string& method, const std::string& arg) override;

    // ---- handlers ----
    void decSkillLevel();
    void incSkillLevel();
    void toggleLocalization();
    void musicPrefToggle(int32_t mode);
    void sfxPrefToggle();
    void showCluesPrefToggle();
    void holdForHintsPrefToggle();
    void pacPrefToggle();
    void susMosaicPrefToggle();
    void mosaicZoomValueChanged(float value);
    void rateMosaicsPrefToggle();
    void landmarksPrefToggle();
    void toggleWordPackEnabled(int32_t id);
    void particlesPrefToggle();
    void celebrationsPrefToggle();
    void showPickerPrefToggle();
    void showMosaicBGPrefToggle();
    void exactCoinsBalanaceToggle();
    void seasonalThemesPrefToggle();
    void toggleSeasonEnabled(int32_t n);
    void enableDefaultSkin(int32_t id);
    void enableSkin(int32_t id);

    // ---- other operations ----
    // 0 FAQ, 1 privacy policy, 2 terms, 3 the feedback mail, 4 the social page; others do nothing.
    void openLink(int32_t link);
    void restorePurchases();
    void signInApple();
    void signInWithGoogle();
    void updateGDPRSettings();
    void updateAllTextLocalizations();
    // A fresh refresh of every control (the count of attempts starts again).
    void startPrefsControlsUpdate();
    // The skin-atlas listener: the same fresh refresh.
    void externalSetPrefsControls(int32_t skin);
    void setSignInButtons();
    void setupAppearanceSkins();

    // The feedback mail: the subject carries the profile id; without one the body carries both save files.
    static std::string feedbackMailLink(const std::string& address, const std::string& profileId,
                                        const std::string& scoresFile, const std::string& prefsFile);
    // The show-clues rewrite of one stored board text, read through `scratch`: clue state 4 becomes 0
    // when clues are shown, 0 becomes 4 when hidden. A text that does not read is left as it is.
    static void rewriteStoredBoardClues(std::string& boardText, bool cluesShown, Playboard& scratch);

    // The label texts of the controls, for the ON/off convention.
    static void setOnOffToggle(engine::GameObject* label, bool state);

  private:
    UIController* ui();
    // Flips a yes/no preference of the live record and marks it for the save; false without a record.
    static bool flipPref(bool Prefs::*field);
    engine::Routine setPrefsControls();
    engine::Routine updateSkinBanners();
    engine::Routine clearUpdateAllTextLoc();
    void writeControls();
    void setSkillLevelButton();
    void setLocalizationButton();
    void setMosaicZoomMultLabel();
    void updateDefaultSkinMarks();
    void updateSeasonBanners();
    void updateWordPackBanner(engine::GameObject* banner);
    void updateWordPackBanners();
    void addSkinBanner(int32_t id);
    // The banner named "0" shows the current default skin's picture and name.
    void redrawDefaultSkinBanner();
    void showSkinBanner(engine::GameObject* banner, int32_t skin, bool lineBreaks);
    void rebuildAppearanceLayout();
    void triggerPrefSelectSFX();
    void setAdMute();
    void refreshControls();

    engine::RoutineHandle refresh_;
    UIController* ui_ = nullptr;
};
