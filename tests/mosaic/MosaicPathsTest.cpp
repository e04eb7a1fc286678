// The mosaic paths pane: banners drawn from the player record, the path choice and its save on
// leaving the pane, and the side of path pictures.
#include <gtest/gtest.h>

#include "content/SkinsDB.h"
#include "mosaic/MosaicPaths.h"
#include "platform/Graphics.h"
#include "progression/NeighbourScene.h"
#include "ui/UIGradient.h"

namespace {

using engine::GameObject;

// Builds a paths pane with a reduced set of banners and reads back what the controller draws on
// them. A banner's name is its path number in two digits, and "-1" is the main sequence. Tests set
// the record, call open() to have the pane drawn from it, then make choices through the controller
// and inspect the same objects.
class MosaicPathsTest : public NeighbourSceneTest {
  protected:
    void SetUp() override {
        NeighbourSceneTest::SetUp();
        auto skins = std::make_shared<SkinsDB>();
        GameModel::theSkinsDB = skins;
        pane = root("MosaicPathPane");
        // The pane is off before the controller is added, so the drawing waits for open() and sees
        // the record each test has prepared.
        pane->setActive(false);
        content = pane->createChild("Content");
        for (const char* name : {"-1", "00", "02", "03", "09", "13"}) banner(name);
        sizeLabel = pane->createChild("SizeLabel");
        sizeLabel->addComponent<engine::Text>();
        dec = pane->createChild("SizeDec");
        inc = pane->createChild("SizeInc");
        paths = pane->addComponent<MosaicPathsController>();
        paths->mosaicPathsContent = content;
        paths->sizeLabel = sizeLabel;
        paths->sizeDecButton = dec;
        paths->sizeIncButton = inc;
    }
    // The child names form the paths used by the lookups below, such as
    // "ProgressBar/Progress/Fill", so a renamed part has to change in both places. The gradient
    // sits on the banner itself, beside its image.
    void banner(const char* name) {
        GameObject* b = content->createChild(name);
        b->addComponent<engine::Image>();
        b->addComponent<UIGradient>();
        GameObject* bar = b->createChild("ProgressBar");
        bar->addComponent<engine::Image>();
        bar->createChild("ProgressFrame")->addComponent<engine::Image>();
        GameObject* progress = bar->createChild("Progress");
        progress->addComponent<engine::Image>();
        progress->createChild("Fill")->addComponent<engine::Image>();
        bar->createChild("PBText")->addComponent<engine::Text>();
        b->createChild("SetButton");
        b->createChild("Selected");
    }
    void open() {
        pane->setActive(true);
        run(0.1);
    }
    // Without a part the banner itself is returned. A part may be a path with slashes, leading
    // down through several children.
    GameObject* at(const std::string& name, const char* part = nullptr) {
        GameObject* b = content->findQuiet(name);
        return part ? b->findQuiet(part) : b;
    }
    std::string progressText(const std::string& name) {
        return at(name, "ProgressBar/PBText")->getComponent<engine::Text>()->text;
    }
    float fill(const std::string& name) {
        return at(name, "ProgressBar/Progress")->getComponent<engine::Image>()->fillAmount();
    }
    // Both halves matter: the marker is on and the button is off, so a chosen banner cannot be
    // chosen again.
    bool chosenLook(const std::string& name) {
        return at(name, "Selected")->activeSelf() && !at(name, "SetButton")->activeSelf();
    }
    // Compares one channel of each gradient colour, with a small tolerance for the division by
    // 255, and wants the marker off. The button is left out because a grey banner may or may not
    // offer a choice.
    bool greyLook(const std::string& name) {
        const auto* g = at(name)->getComponent<UIGradient>();
        return std::abs(g->m_color1.r - 128 / 255.0f) < 1e-4f &&
               std::abs(g->m_color2.g - 64 / 255.0f) < 1e-4f && !at(name, "Selected")->activeSelf();
    }

    GameObject* pane = nullptr;
    GameObject* content = nullptr;
    GameObject* sizeLabel = nullptr;
    GameObject* dec = nullptr;
    GameObject* inc = nullptr;
    MosaicPathsController* paths = nullptr;
};

TEST_F(MosaicPathsTest, ANewPlayerSeesTheMainSequenceChosenAndEveryPathOpen) {
    open();
    EXPECT_TRUE(chosenLook("-1"));
    EXPECT_EQ(progressText("-1"), "0/750");
    struct Case {
        const char* banner;
        const char* text;
        bool choosable;
    } cases[] = {{"00", "0/80", true},
                 {"02", "0/30", true},
                 {"03", "0/30", true},
                 {"13", "0/20", true},
                 {"09", "0/0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.banner);
        EXPECT_TRUE(greyLook(c.banner));
        EXPECT_EQ(progressText(c.banner), c.text);
        EXPECT_FLOAT_EQ(fill(c.banner), 0);
        EXPECT_EQ(at(c.banner, "SetButton")->activeSelf(), c.choosable);
    }
    // The content is laid out afresh: off at the end of the frame, on again a frame later.
    EXPECT_TRUE(content->activeSelf());
}

TEST_F(MosaicPathsTest, ChoosingAPathTakesTheSkinColoursAndIsSavedOnLeaving) {
    // mMax is the next picture, not the number finished, so 9 shows as 8 of 750 further down.
    prefs().mMax = 9;
    prefs().mpIdx[3] = 12;
    open();
    // Cleared after opening, so the check at the end can only be met by what happens from the
    // choice onwards.
    GameModel::prefsChanged = false;
    paths->setMosaicPath(3);
    EXPECT_EQ(prefs().nMP, 3);
    EXPECT_TRUE(chosenLook("03"));
    EXPECT_TRUE(greyLook("-1"));
    // The banner that loses the choice turns grey and gets its button back in the same call, so
    // the player can return to it.
    EXPECT_TRUE(at("-1", "SetButton")->activeSelf());
    EXPECT_EQ(progressText("03"), "12/30");
    // 12 of 30 is 0.4, and both the progress image and its inner fill carry that value.
    EXPECT_FLOAT_EQ(fill("03"), 0.4f);
    EXPECT_FLOAT_EQ(at("03", "ProgressBar/Progress/Fill")->getComponent<engine::Image>()->fillAmount(), 0.4f);
    EXPECT_EQ(progressText("-1"), "8/750");
    // The banner's image goes off for the end of the frame so its new colours take effect.
    EXPECT_FALSE(at("03")->getComponent<engine::Image>()->enabled());
    run(0.05);
    EXPECT_TRUE(at("03")->getComponent<engine::Image>()->enabled());
    // The choice marks the record changed, so leaving the pane writes it.
    EXPECT_TRUE(GameModel::prefsChanged);
}

TEST_F(MosaicPathsTest, AFinishedPathCannotBeChosenButKeepsItsChoiceUntilTheNextPicture) {
    // The path is finished, 30 of 30, while the record still has it as the current choice. mMax
    // 751 likewise stands one past the last of the 750 main pictures.
    prefs().mpIdx[2] = 30;
    prefs().nMP = 2;
    prefs().mMax = 751;
    open();
    EXPECT_EQ(progressText("02"), "30/30");
    EXPECT_FLOAT_EQ(fill("02"), 1);
    EXPECT_TRUE(chosenLook("02"));
    paths->setMosaicPath(-1);
    // Once another choice is made, the finished path offers no button, so this step cannot be
    // undone from the pane.
    EXPECT_FALSE(at("02", "SetButton")->activeSelf());
    EXPECT_TRUE(chosenLook("-1"));
    // All 750 done: the main banner is full, and still choosable while a path is chosen.
    EXPECT_EQ(progressText("-1"), "750/750");
    // Path 0 is chosen only to take the choice away from the main banner, whose button then has to
    // come back despite its full bar.
    paths->setMosaicPath(0);
    EXPECT_TRUE(at("-1", "SetButton")->activeSelf());
}

TEST_F(MosaicPathsTest, AStoredChoiceOutsideThePathTablesShowsNoBannerChosen) {
    prefs().nMP = 40;
    open();
    for (const char* name : {"-1", "00", "02", "13"}) EXPECT_TRUE(greyLook(name)) << name;
    // A choice outside the tables is refused.
    for (int32_t bad : {-2, 15, 99}) {
        paths->setMosaicPath(bad);
        EXPECT_EQ(prefs().nMP, 40) << bad;
    }
}

// The label and the buttons both work from the side after limiting it: a stored 3 reads as "6 x 6"
// with the smaller button hidden, and 12 reads as "9 x 9" with the larger one hidden.
TEST_F(MosaicPathsTest, TheSideStaysWithinSixToNineAndStoredSidesShowAsTheNearerBound) {
    struct Case {
        int32_t stored;
        const char* label;
        bool decShown, incShown;
    } cases[] = {{6, "6 x 6", false, true},
                 {7, "7 x 7", true, true},
                 {9, "9 x 9", true, false},
                 {3, "6 x 6", false, true},
                 {12, "9 x 9", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        prefs().mpSze = c.stored;
        // Called directly without opening the pane, since the label and the two buttons are all it
        // has to refresh here.
        paths->setPuzzleSizeButton();
        EXPECT_EQ(sizeLabel->getComponent<engine::Text>()->text, c.label);
        EXPECT_EQ(dec->activeSelf(), c.decShown);
        EXPECT_EQ(inc->activeSelf(), c.incShown);
        // Only shown, not repaired.
        EXPECT_EQ(prefs().mpSze, c.stored);
    }
    prefs().mpSze = 8;
    GameModel::prefsChanged = false;
    paths->incPuzzleSize();
    // The first step goes from 8 to 9 and the second is ignored at the bound.
    paths->incPuzzleSize();
    EXPECT_EQ(prefs().mpSze, 9);
    EXPECT_TRUE(GameModel::prefsChanged);
    // Three of the five steps take 9 down to 6, and the last two change nothing.
    for (int i = 0; i < 5; ++i) paths->decPuzzleSize();
    EXPECT_EQ(prefs().mpSze, 6);
}

}  // namespace
