// The settings panes of the shipped main scene: each control's field, save, label and side effect, the
// clue rewrite of the stored boards, the refresh, skins and seasons, the links and the feedback mail.
#include <httplib.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "content/SkinsDB.h"
#include "platform/Audio.h"
#include "platform/Resources.h"
#include "platform/Widgets.h"
#include "platform/headless/HeadlessAccounts.h"
#include "platform/headless/HeadlessCommerce.h"
#include "platform/headless/HeadlessDevice.h"
#include "puzzle/Playboard.h"
#include "storage/RecordJson.h"
#include "support/BoardTexts.h"
#include "ui/InterfaceTestFixture.h"
#include "ui/SettingsController.h"
#include "ui/SoundtrackController.h"
#include "ui/UIGradient.h"

namespace {

// Goes between a pane's name and a row's name, as in "Canvas/PrefsPane" + kContent + "MusicRow".
const std::string kContent = "/Scroll View/Viewport/Content/";

// Drives the settings panes by their buttons in the main scene and compares three views of a
// setting: the live record, the saved file and the label. A test that needs certain owned items
// sets them in the record before open().
class SettingsControllerTest : public InterfaceTest {
  protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        // The skins table is loaded before any scene, as the panes take colours and banners from
        // it.
        ASSERT_TRUE(GameModel::loadSkinsDB());
    }
    // The main scene with the interface up and the skin's art in.
    void open() {
        // The second of game time lets the skin's art arrive. The pane refresh writes no labels
        // without it. A failed assertion here leaves just this helper and the test itself goes on.
        load();
        seconds(1.0);
        ASSERT_NE(GameModel::skinMainAtlas, nullptr);
    }
    // Gives null for a missing object, so the helpers below can report it in their own way.
    engine::GameObject* find(const std::string& path) { return driver_->engine().findQuiet(path); }
    SettingsController* pane(const std::string& name) {
        engine::GameObject* go = find("Canvas/" + name);
        return go ? go->getComponent<SettingsController>() : nullptr;
    }
    std::string label(const std::string& path) {
        engine::GameObject* go = find(path);
        auto* t = go ? go->getComponent<engine::Text>() : nullptr;
        // A missing object or text gives a marker that differs from an empty label, so the
        // comparison fails with a readable message instead of a crash.
        return t ? t->text : "<none>";
    }
    void tap(const std::string& path) {
        engine::GameObject* go = find(path);
        ASSERT_NE(go, nullptr) << path;
        auto* b = go->getComponent<engine::Button>();
        ASSERT_NE(b, nullptr) << path;
        // A press that the button refuses fails too, not just a missing one. The two frames after
        // it give the pane time to write its labels.
        ASSERT_TRUE(b->press()) << path;
        driver_->advanceFrames(2);
    }
    // The player record as last saved.
    nlohmann::json saved() {
        const std::string bytes = GameModel::getPrefsFile();
        // No file, or one too short to hold a record, gives a JSON null. Text that does not parse
        // gives a discarded value instead of an exception.
        if (bytes.size() < 16) return {};
        return nlohmann::json::parse(opened(bytes), nullptr, false);
    }
    // Opens the pane of `command` ("" the settings pane) from the main screen.
    void openPane(const std::string& command) {
        // Must start from the main screen, since the panes are reached through its settings
        // button.
        press("settings");
        if (!command.empty()) press(command);
        driver_->advanceFrames(2);
    }
};

struct ControlCase {
    const char* command;  // opens the pane from the settings pane
    const char* pane;
    const char* row;  // the control tapped, under the pane's list
    const char* key;  // the player-record field
    // JSON keeps numbers and booleans apart, so 0 and false do not compare equal. The value here
    // has to be of the type the field is written with: musOn is a number, sCl a boolean.
    nlohmann::json after;
    // True for a change written to the file during the press. Otherwise it just sets prefsChanged
    // and is written when the pane is left.
    bool savedAtOnce;
    const char* labelText;  // what the row's label shows after the tap
};

TEST_F(SettingsControllerTest, EachControlChangesItsFieldSavesOrMarksAndRelabels) {
    // mSus holds the opposite of its label: switching the mosaic off sets it to true while the row
    // reads "off". The rows for region and clues are the two that save at once.
    const ControlCase cases[] = {
        {"", "PrefsPane", "MusicRow", "musOn", 0, false, "off"},
        {"", "PrefsPane", "SfxRow", "sfxOn", 0, false, "off"},
        {"gameset", "GameSettingsPane", "SkillRow/Dec", "skill", -1, false, "Easy"},
        {"gameset", "GameSettingsPane", "SkillRow/Inc", "skill", 1, false, "Hard"},
        {"gameset", "GameSettingsPane", "RegionRow", "cLoc", 1, true, "Canada"},
        {"gameset", "GameSettingsPane", "CluesRow", "sCl", false, true, "off"},
        {"gameset", "GameSettingsPane", "HfhRow", "hFH", true, false, "ON"},
        {"gameset", "GameSettingsPane", "PacRow", "pac", true, false, "ON"},
        {"gameset", "GameSettingsPane", "MosaicRow", "mSus", true, false, "off"},
        {"gameset", "GameSettingsPane", "RateRow", "sMR", false, false, "off"},
        {"gameset", "GameSettingsPane", "LandmarksRow", "lmksOn", false, false, "off"},
        {"appearanceset", "AppearancePane", "ParticlesRow", "spart", false, false, "off"},
        {"appearanceset", "AppearancePane", "CelebrationsRow", "celebOn", false, false, "off"},
        {"appearanceset", "AppearancePane", "PickerRow", "sPick", false, false, "off"},
        {"appearanceset", "AppearancePane", "MosaicBGRow", "sMBG", false, false, "off"},
        {"appearanceset", "AppearancePane", "ExactRow", "ecb", true, false, "ON"},
    };
    open();
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(std::string(c.pane) + " " + c.row);
        // Each case starts from a default record, no pending change and no save file, so anything
        // saved() finds was written by this case.
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::prefsChanged = false;
        std::filesystem::remove(dir_ / "prefsV2.dat");
        openPane(c.command);
        const std::string row = std::string("Canvas/") + c.pane + kContent + c.row;
        // Another second of the game clock, so that no save of this case falls in the last one's.
        clock().advance(2);
        auto* button = find(row) ? find(row)->getComponent<engine::Button>() : nullptr;
        ASSERT_NE(button, nullptr);
        // Pressed directly and not through tap(), so that no frame passes between the press and
        // the checks of record and file.
        ASSERT_TRUE(button->press());
        recordjson::OrderedJson live;
        // The live record goes through the record writer, so it is looked up under the same keys
        // as the saved file.
        recordjson::writeRecord(prefs(), live);
        EXPECT_EQ(nlohmann::json(live[c.key]), c.after);
        if (c.savedAtOnce) {
            EXPECT_EQ(saved().value(c.key, nlohmann::json()), c.after) << "saved at once";
        } else {
            EXPECT_TRUE(GameModel::prefsChanged) << "marked for the save when the pane is left";
            // With the file removed above, no record at all is the usual outcome here. The null
            // check comes first because a JSON null has no fields to look up.
            EXPECT_TRUE(saved().is_null() || saved().value(c.key, nlohmann::json()) != c.after);
        }
        driver_->advanceFrames(2);
        // The skill buttons sit inside their row and the label belongs to the row, so for
        // "SkillRow/Dec" the label is looked up under SkillRow.
        const std::string rowObject = std::string(c.row).find('/') == std::string::npos
                                          ? row
                                          : std::string("Canvas/") + c.pane + kContent + "SkillRow";
        EXPECT_EQ(label(rowObject + "/Label"), c.labelText);
        // Moves the clock again, so the save on leaving does not share a second with one made by
        // the press.
        clock().advance(2);
        press("main");
        // Leaving the pane saves what was marked.
        if (!c.savedAtOnce) {
            EXPECT_EQ(saved().value(c.key, nlohmann::json()), c.after) << "saved on leaving";
        }
    }
}

// Nothing is tapped here. The default record has clues on and the other row off, which shows both
// looks side by side.
TEST_F(SettingsControllerTest, OnAndOffLabelsAreWhiteAndGrey) {
    open();
    openPane("gameset");
    const auto* on =
        find("Canvas/GameSettingsPane" + kContent + "CluesRow/Label")->getComponent<engine::Text>();
    const auto* off =
        find("Canvas/GameSettingsPane" + kContent + "HfhRow/Label")->getComponent<engine::Text>();
    EXPECT_EQ(on->text, "ON");
    EXPECT_EQ(on->color, (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(off->text, "off");
    EXPECT_EQ(off->color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));
}

// The levels run from -2 (Basic) to 1 (Hard). A stored 7 shows as Hard and -9 as Basic, and the
// button that would lead past the end is hidden.
TEST_F(SettingsControllerTest, SkillButtonsStopAtTheEndsAndStoredValuesOutOfRangeShowAtTheNearerEnd) {
    struct Case {
        int32_t skill;
        const char* shown;
        bool dec, inc;
    };
    const Case cases[] = {{-2, "Basic", false, true},
                          {1, "Hard", true, false},
                          {0, "Normal", true, true},
                          {7, "Hard", true, false},
                          {-9, "Basic", false, true}};
    open();
    openPane("gameset");
    SettingsController* gs = pane("GameSettingsPane");
    const std::string row = "Canvas/GameSettingsPane" + kContent + "SkillRow";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill);
        prefs().skill = c.skill;
        // The field was changed behind the pane's back, so the refresh has to be started by hand.
        // The labels follow within the next frames.
        gs->startPrefsControlsUpdate();
        driver_->advanceFrames(2);
        EXPECT_EQ(label(row + "/Label"), c.shown);
        EXPECT_EQ(find(row + "/Dec")->activeSelf(), c.dec);
        EXPECT_EQ(find(row + "/Inc")->activeSelf(), c.inc);
    }
    prefs().skill = -2;
    gs->decSkillLevel();
    EXPECT_EQ(prefs().skill, -2) << "lowering at the lowest level changes nothing";
    prefs().skill = 7;
    // 7 is first brought down to the top level 1 and then lowered by one, which gives 0. Plain
    // counting down would store 6 and the label would not move.
    gs->decSkillLevel();
    EXPECT_EQ(prefs().skill, 0) << "a stored level past the top counts from the top";
}

// A value is brought into 0 to 5 before the step. So -7 counts as 0 and goes to 1, while 9 counts
// as 5 and wraps to 0.
TEST_F(SettingsControllerTest, RegionStepsThroughTheSixAndWrapsWithBadValuesShownAtTheNearerEnd) {
    struct Case {
        int32_t from, to;
        const char* shown;
    };
    const Case cases[] = {{-1, 1, "Canada"}, {-7, 1, "Canada"}, {1, 2, "UK"}, {5, 0, "USA"}, {9, 0, "USA"}};
    open();
    openPane("gameset");
    SettingsController* gs = pane("GameSettingsPane");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        prefs().cLoc = c.from;
        // The label is read right after the call with no frame in between, so the toggle has to
        // write it itself.
        gs->toggleLocalization();
        EXPECT_EQ(prefs().cLoc, c.to);
        EXPECT_EQ(label("Canvas/GameSettingsPane" + kContent + "RegionRow/Label"), c.shown);
    }
    // 12 is past the last region, so a refresh shows the last one, New Zealand.
    prefs().cLoc = 12;
    gs->startPrefsControlsUpdate();
    driver_->advanceFrames(2);
    EXPECT_EQ(label("Canvas/GameSettingsPane" + kContent + "RegionRow/Label"), "New Zealand");
}

// The value is rounded to the nearest multiple of five and then kept within 10 to 30. 17.4 becomes
// 15, 23 becomes 25, 99 becomes 30 and 0 becomes 10. The label is the stored number divided by
// ten, so 15 reads "1.5x".
TEST_F(SettingsControllerTest, MagnifierSliderMovesInStepsOfFiveFromTenToThirty) {
    open();
    openPane("gameset");
    auto* slider =
        find("Canvas/GameSettingsPane" + kContent + "ZoomRow/Slider")->getComponent<engine::Slider>();
    const std::string mult = "Canvas/GameSettingsPane" + kContent + "ZoomRow/Label";
    struct Case {
        float value;
        int32_t stored;
        const char* shown;
    };
    for (const Case& c : {Case{17.4f, 15, "1.5x"}, Case{30, 30, "3x"}, Case{99, 30, "3x"}, Case{0, 10, "1x"},
                          Case{23, 25, "2.5x"}}) {
        SCOPED_TRACE(c.value);
        // Setting the value has to reach the pane's change handler at once, as record and label
        // are read without a frame in between.
        slider->setValue(c.value);
        EXPECT_EQ(prefs().mZm, c.stored);
        EXPECT_EQ(label(mult), c.shown);
    }
    // A stored factor outside the range shows at the nearer end and stays stored as it was.
    for (const Case& c : {Case{0, 55, "3x"}, Case{0, 3, "1x"}}) {
        // The slider value of these cases is not used; just the stored factor and its label
        // matter.
        prefs().mZm = c.stored;
        pane("GameSettingsPane")->startPrefsControlsUpdate();
        driver_->advanceFrames(2);
        EXPECT_EQ(label(mult), c.shown);
        // The refresh moves the slider to an end of its range. That move must not come back as a
        // player's change and overwrite the stored 55 or 3.
        EXPECT_EQ(prefs().mZm, c.stored);
        EXPECT_GE(slider->value(), 10);
        EXPECT_LE(slider->value(), 30);
    }
}

// Ads are muted while music and sounds are both off. The test turns sounds off, then music off
// (muted), then sounds on (not muted), then music on again.
TEST_F(SettingsControllerTest, SoundClickOnlyWhenTurnedOnAndAdsMutedWithMusicAndSoundsOff) {
    open();
    openPane("");
    auto* click = find("ButtonSFX")->getComponent<engine::AudioSource>();
    SettingsController* sp = pane("PrefsPane");
    if (!sp->soundtrackController) {
        // The soundtrack player as the first scene leaves it to the main scene.
        auto* kept = new engine::GameObject("Soundtrack");
        kept->addComponent<engine::AudioSource>();
        kept->addComponent<SoundtrackController>();
        // The kept scene takes ownership here, so the object is not deleted by the test. Its
        // components are added before that, while it is still loose.
        driver_->engine().keptScene().addRoot(std::unique_ptr<engine::GameObject>(kept));
        // The pane has to be left and opened again before it finds the new player. sp still points
        // to the same pane.
        press("back");
        openPane("");
    }
    SoundtrackController* soundtrack = sp->soundtrackController;
    ASSERT_NE(soundtrack, nullptr) << "the music switch finds the soundtrack player";
    auto& ads = engine::Services::headless<engine::HeadlessAds>();
    auto plays = [&] {
        return std::count(click->calls().begin(), click->calls().end(), std::string("play"));
    };

    // Opening the panes may have played the click already, so counting starts from here.
    click->clearCalls();
    sp->sfxPrefToggle();  // on -> off
    EXPECT_EQ(plays(), 0) << "turning sounds off is silent";
    EXPECT_FALSE(ads.appMuted());
    sp->musicPrefToggle(0);  // on -> off: now both are off
    // The music switch sets the volume that the player should reach, so the target is checked and
    // not the sound itself.
    EXPECT_EQ(soundtrack->stVolumeShouldBe, 0);
    EXPECT_TRUE(ads.appMuted());
    sp->sfxPrefToggle();  // off -> on
    EXPECT_EQ(plays(), 1) << "turning sounds on plays the click";
    EXPECT_FALSE(ads.appMuted());
    sp->musicPrefToggle(0);
    EXPECT_FLOAT_EQ(soundtrack->stVolumeShouldBe, SoundtrackController::kMusicOnVolume);
}

// A stored board with words in the four clue states.
std::string boardWithClues(std::array<int32_t, 3> states) {
    nlohmann::json j = nlohmann::json::parse(testboards::kThreeWords);
    // One state for each of the board's three words. 0 is a clue on show and 4 a hidden one; the
    // setting leaves 1 and 2 alone.
    for (size_t i = 0; i < 3; ++i) j["playWords"][i]["c"] = states[i];
    return j.dump();
}

std::vector<int32_t> clueStates(const std::string& text) {
    std::vector<int32_t> out;
    const auto j = nlohmann::json::parse(text, nullptr, false);
    // Text that is not a board gives an empty list, so a missing saved board fails the comparison
    // instead of throwing.
    if (j.is_discarded()) return out;
    for (const auto& w : j["playWords"]) out.push_back(w["c"].get<int32_t>());
    return out;
}

// Hiding turns 0 into 4 and showing turns 4 back into 0. The daily board goes from {0, 1, 4} to
// {4, 1, 4} and then to {0, 1, 0}. Its last word does not get its 4 back, as a 4 from before
// cannot be told from one just written.
TEST_F(SettingsControllerTest, HidingCluesRewritesDailyLevelAndNextBoardsButNotTheTournamentBoard) {
    open();
    openPane("gameset");
    prefs().dpBrd = boardWithClues({0, 1, 4});
    prefs().pbrd = boardWithClues({0, 2, 0});
    GameModel::nextPlayboard = boardWithClues({4, 0, 1});
    // All three are 0, so a rewrite of the tournament board would show up at once as fours.
    prefs().tcBrd = boardWithClues({0, 0, 0});
    SettingsController* gs = pane("GameSettingsPane");

    gs->showCluesPrefToggle();
    EXPECT_FALSE(prefs().sCl);
    EXPECT_EQ(clueStates(prefs().dpBrd), (std::vector<int32_t>{4, 1, 4}));
    EXPECT_EQ(clueStates(prefs().pbrd), (std::vector<int32_t>{4, 2, 4}));
    EXPECT_EQ(clueStates(GameModel::nextPlayboard), (std::vector<int32_t>{4, 4, 1}));
    EXPECT_EQ(clueStates(prefs().tcBrd), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(clueStates(saved().value("pbrd", std::string())), (std::vector<int32_t>{4, 2, 4})) << "saved";

    gs->showCluesPrefToggle();
    EXPECT_TRUE(prefs().sCl);
    EXPECT_EQ(clueStates(prefs().dpBrd), (std::vector<int32_t>{0, 1, 0}));
    EXPECT_EQ(clueStates(prefs().pbrd), (std::vector<int32_t>{0, 2, 0}));
    EXPECT_EQ(clueStates(GameModel::nextPlayboard), (std::vector<int32_t>{0, 0, 1}));
}

TEST_F(SettingsControllerTest, ABoardThatDoesNotReadOrIsEmptyIsLeftAsItIs) {
    Playboard scratch;
    // The scratch board starts with a readable board in it. If a failed read were ignored, that
    // content would be written over the stored text and the comparison would catch it.
    ASSERT_TRUE(scratch.unBundlePlayboard(boardWithClues({0, 0, 0})));
    for (const std::string& text :
         {std::string(), std::string("{not a board"), std::string(R"({"sX":99})")}) {
        // Works on a copy, since the rewrite changes the string it is given.
        std::string stored = text;
        SettingsController::rewriteStoredBoardClues(stored, false, scratch);
        EXPECT_EQ(stored, text) << "the scratch board's content never replaces a stored board";
    }
}

// The refresh needs the skin's art and tries again on later frames while it is missing. After five
// tries it stops, and just the atlas event starts it again with the count back at 0.
TEST_F(SettingsControllerTest, RefreshGivesUpAfterFiveAttemptsWithoutTheAtlasAndRestartsOnItsEvent) {
    open();
    openPane("gameset");
    SettingsController* gs = pane("GameSettingsPane");
    const std::string clues = "Canvas/GameSettingsPane" + kContent + "CluesRow/Label";
    // Held here so the same art can be put back later in the test.
    const auto atlas = GameModel::skinMainAtlas;
    GameModel::skinMainAtlas = nullptr;
    prefs().sCl = false;
    gs->startPrefsControlsUpdate();
    // Twenty frames are well more than the five tries need, so a count above five would show.
    driver_->advanceFrames(20);
    EXPECT_EQ(gs->updateRetries, 5);
    // The record already says off, so a label still reading "ON" proves the refresh did not get to
    // write it.
    EXPECT_EQ(label(clues), "ON") << "nothing written without the skin's art";
    GameModel::skinMainAtlas = atlas;
    // The art is back but nothing announced it. The refresh must not start again by itself.
    driver_->advanceFrames(5);
    EXPECT_EQ(label(clues), "ON") << "the refresh gave up";
    GameModel::GMSkinAtlasLoaded.raise(GameModel::currentSkin());
    driver_->advanceFrames(2);
    EXPECT_EQ(gs->updateRetries, 0);
    EXPECT_EQ(label(clues), "off");
}

TEST_F(SettingsControllerTest, DefaultSkinMovesTheMarkAndOwnedSkinEndsATryOutOfItself) {
    // Set before open(), so the owned skins are in the record when the pane is first filled.
    prefs().oSkin = {12, 15};
    open();
    openPane("appearanceset");
    const std::string defaults = "Canvas/AppearancePane" + kContent + "DefaultsFrame/";
    tap(defaults + "Button5");
    EXPECT_EQ(prefs().dSkin, 5);
    EXPECT_EQ(saved().value("dSkin", -1), 5);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(find(defaults + "Button" + std::to_string(i) + "/Sel")->activeSelf(), i == 5);

    // The owned-skin banners: the current default first, then the owned ones in order.
    driver_->advanceFrames(2);
    engine::GameObject* frame = find("Canvas/AppearancePane" + kContent + "SkinsFrame");
    std::vector<std::string> names;
    // Inactive children are left out, so the list holds the banners the player can see, in the
    // order of the frame.
    for (const auto& ch : frame->children())
        if (ch->activeSelf()) names.push_back(ch->name());
    EXPECT_EQ(names, (std::vector<std::string>{"0", "12", "15"}));
    EXPECT_FALSE(frame->findQuiet("0/Button")->activeSelf()) << "the chosen skin has no Use button";

    // A try-out of skin 12 is running. Choosing 15 leaves it alone; choosing 12 itself ends it and
    // clears both the skin and its stop time.
    GameModel::trySkin = 12;
    GameModel::trySkinStop = 999;
    tap("Canvas/AppearancePane" + kContent + "SkinsFrame/15/Button");
    EXPECT_EQ(prefs().cSkin, 15);
    EXPECT_EQ(GameModel::trySkin, 12) << "a try-out of another skin goes on";
    tap("Canvas/AppearancePane" + kContent + "SkinsFrame/12/Button");
    EXPECT_EQ(prefs().cSkin, 12);
    EXPECT_EQ(saved().value("cSkin", -1), 12);
    EXPECT_EQ(GameModel::trySkin, 0);
    EXPECT_EQ(GameModel::trySkinStop, 0u);
    // The Use button is missing on the chosen skin alone, so after the switch 15 and 0 have theirs
    // again.
    EXPECT_FALSE(frame->findQuiet("12/Button")->activeSelf());
    EXPECT_TRUE(frame->findQuiet("15/Button")->activeSelf());
    EXPECT_TRUE(frame->findQuiet("0/Button")->activeSelf());
}

TEST_F(SettingsControllerTest, SeasonsAreHiddenByRegionAndLookOffWhenSwitchedOff) {
    open();
    openPane("appearanceset");
    SettingsController* ap = pane("AppearancePane");
    const std::string seasons = "Canvas/AppearancePane" + kContent + "SeasonsFrame/";
    prefs().cLoc = 1;  // Canada
    // Bit n of estf switches season 900 + n. 0xFFFE sets bits 1 to 15, and clearing bit 3 leaves
    // 0xFFF6, so 903 is the one season switched off.
    prefs().estf = 0xFFFE & ~(1 << 3);
    ap->startPrefsControlsUpdate();
    driver_->advanceFrames(2);
    for (int id : {901, 903, 907, 910, 915})
        EXPECT_TRUE(find(seasons + std::to_string(id))->activeSelf()) << id;
    // Their bits are set in estf, so it is the region that hides them and not the switch.
    for (int id : {908, 911, 912, 913, 914})
        EXPECT_FALSE(find(seasons + std::to_string(id))->activeSelf()) << id;
    EXPECT_EQ(label(seasons + "903/Toggle/Label"), "off");
    // A season that is switched off keeps its banner but is drawn with the disabled shader. One
    // that is on has no shader of its own set.
    EXPECT_EQ(find(seasons + "903")->getComponent<engine::Image>()->material.shader,
              "Shaders/GUIDisabledMaterial");
    EXPECT_EQ(label(seasons + "901/Toggle/Label"), "ON");
    EXPECT_TRUE(find(seasons + "901")->getComponent<engine::Image>()->material.shader.empty());

    tap(seasons + "903");
    EXPECT_TRUE((prefs().estf >> 3) & 1);
    // The tap marks the change for a later save, as with the other appearance rows.
    EXPECT_TRUE(GameModel::prefsChanged);
    driver_->advanceFrames(2);
    EXPECT_EQ(label(seasons + "903/Toggle/Label"), "ON");
}

// oWPs holds the owned packs and aWPs those in use. Pack 13 is in both and reads "ON", 21 is owned
// but not in use, and 14 is in neither and has no banner.
TEST_F(SettingsControllerTest, WordPackBannersShowOwnedPacksOnlyWithTheirState) {
    prefs().oWPs = {13, 21};
    prefs().aWPs = {13};
    open();
    openPane("gameset");
    const std::string packs = "Canvas/GameSettingsPane" + kContent + "WordPacksFrame/";
    EXPECT_TRUE(find("Canvas/GameSettingsPane" + kContent + "WordPacksLabel")->activeSelf());
    EXPECT_FALSE(find(packs + "14")->activeSelf()) << "a pack not owned has no banner";
    EXPECT_EQ(label(packs + "13/Toggle/Label"), "ON");
    EXPECT_EQ(label(packs + "21/Toggle/Label"), "off");
    // The pointer is read again after the tap, so the banner has to be recoloured in place: dark
    // grey while off, the skin's own colour once on.
    auto* grad = find(packs + "21")->getComponent<UIGradient>();
    EXPECT_EQ(grad->m_color1, (engine::Color{64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1}));
    tap(packs + "21");
    EXPECT_EQ(prefs().aWPs, (std::vector<int32_t>{13, 21}));
    EXPECT_EQ(label(packs + "21/Toggle/Label"), "ON");
    EXPECT_EQ(grad->m_color1, GameModel::theSkinsDB->elementColor(GameModel::lastSkin, "stfg", 1));
    tap(packs + "13");
    // Switching a pack off takes it out of the list in use and leaves the other one there.
    EXPECT_EQ(prefs().aWPs, (std::vector<int32_t>{21}));

    prefs().oWPs.clear();
    pane("GameSettingsPane")->startPrefsControlsUpdate();
    driver_->advanceFrames(2);
    // With no pack owned the heading goes too, so no empty section is left.
    EXPECT_FALSE(find("Canvas/GameSettingsPane" + kContent + "WordPacksLabel")->activeSelf());
}

TEST_F(SettingsControllerTest, LinksSignInAndPrivacyOptionsGoToTheirServices) {
    open();
    openPane("");
    auto& urls = engine::Services::headless<engine::HeadlessUrlOpener>();
    SettingsController* sp = pane("PrefsPane");
    for (int link = 0; link <= 5; ++link) sp->openLink(link);
    // Must stop the test on failure, because the lines below index into the list.
    ASSERT_EQ(urls.opened().size(), 5u) << "link 5 opens nothing";
    EXPECT_EQ(urls.opened()[0], "https://www.kestrelvale.com/vantoril/faq");
    EXPECT_EQ(urls.opened()[1], "https://www.kestrelvale.com/vantoril/privacy-policy");
    EXPECT_EQ(urls.opened()[2], "https://www.kestrelvale.com/vantoril/terms-of-service");
    // A search from position 0 that returns 0 means the link begins with this text. What follows
    // in the link is not checked here.
    EXPECT_EQ(urls.opened()[3].rfind("mailto:support@kestrelvale.com?subject=vAntoril%20Feedback%20(", 0),
              0u);
    EXPECT_EQ(urls.opened()[4], "https://www.facebook.com/kestrelvale");

    // Signed in with Google: both sign-in buttons go.
    const std::string google = "Canvas/PrefsPane" + kContent + "GoogleSignIn";
    EXPECT_TRUE(find(google)->activeSelf());
    EXPECT_FALSE(find("Canvas/PrefsPane" + kContent + "AppleSignIn")->activeSelf());
    EXPECT_FALSE(find("Canvas/PrefsPane" + kContent + "RestoreButton")->activeSelf());
    prefs().googleUID = "g-1";
    GameModel::myProfileID = "P1";
    // The event alone has to hide the button. No frame is stepped before the check.
    GameCore::GCSignedInWithAccount.raise();
    EXPECT_FALSE(find(google)->activeSelf());

    press("back");
    auto& consent = engine::Services::headless<engine::HeadlessConsent>();
    // Set before the pane is opened, which is when it decides whether to show the button. For the
    // second value the pane is left and opened again.
    consent.setPrivacyOptionsRequirement(engine::ConsentService::kNotRequired);
    press("settings");
    press("privacyset");
    driver_->advanceFrames(2);
    EXPECT_FALSE(find("Canvas/PrivacyPane" + kContent + "PrivacyOptions")->activeSelf());
    press("back");
    consent.setPrivacyOptionsRequirement(engine::ConsentService::kRequired);
    // Even a form that ends in an error has been asked for once, and the pane has to cope with the
    // error.
    consent.setFormError(std::string("no form"));
    press("privacyset");
    driver_->advanceFrames(2);
    tap("Canvas/PrivacyPane" + kContent + "PrivacyOptions");
    EXPECT_EQ(consent.privacyFormsShown(), 1);
}

// The Base64 bodies of the feedback mail, decoded back to bytes.
std::vector<std::string> mailFiles(const std::string& link) {
    const size_t body = link.find("&body=");
    if (body == std::string::npos) return {};
    // Skips the six characters of "&body=". The false keeps a '+' as it is, so one that was left
    // unencoded is not turned into a space unnoticed.
    const std::string text = httplib::detail::decode_url(link.substr(body + 6), false);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The files are the last two lines of the body, scores first and then the player record. With
    // fewer lines there are no files to return.
    if (lines.size() < 2) return {};
    return {*CustCrypto::fromBase64(lines[lines.size() - 2]), *CustCrypto::fromBase64(lines.back())};
}

TEST_F(SettingsControllerTest, FeedbackMailCarriesBothSaveFilesExactlyOnlyWithoutAProfileId) {
    // Bytes whose Base64 holds '+', '/' and '=' (0xFB 0xFF, 0xFE ...).
    const std::string scores("\xfb\xff\xfe\x00\x3e\x3f", 6);
    // The length is passed because the scores text above holds a zero byte, where a plain C string
    // would end. In Base64 the two read "+//+AD4/" and "/+++AQ==", so all three special characters
    // occur.
    const std::string prefsFile("\xff\xef\xbe\x01", 4);
    // Without a profile id the brackets in the subject stay empty and the body with the files
    // follows.
    const std::string link = SettingsController::feedbackMailLink("help@example.com", "", scores, prefsFile);
    EXPECT_EQ(link.rfind("mailto:help@example.com?subject=vAntoril%20Feedback%20()&body=", 0), 0u);
    // These characters have to be percent-encoded in the body. A mail program could otherwise read
    // a '+' as a space and damage the files.
    for (char bad : {'+', '/', '='})
        EXPECT_EQ(link.substr(link.find("&body=") + 6).find(bad), std::string::npos) << bad;
    EXPECT_EQ(mailFiles(link), (std::vector<std::string>{scores, prefsFile}));

    // The profile id comes from the backend: encoded, and no files with it.
    const std::string withId =
        SettingsController::feedbackMailLink("help@example.com", "A1 &b=c", scores, prefsFile);
    // The space, '&' and '=' of the id come out as %20, %26 and %3D. A bare '&' would end the
    // subject and start a new field of the mail. The link stops after the bracket, so no file is
    // attached.
    EXPECT_EQ(withId, "mailto:help@example.com?subject=vAntoril%20Feedback%20(A1%20%26b%3Dc)");
}

}  // namespace
