// The profile pane's avatar grid in the shipped main scene: open and locked avatars, the mark, a pick,
// and a special avatar earned while the game runs.
#include "content/AvatarDB.h"
#include "platform/Resources.h"
#include "platform/Widgets.h"
#include "ui/InterfaceTestFixture.h"
#include "ui/PopulateAvatars.h"

namespace {

// Opens the profile pane through the same buttons a player uses and inspects the grid built under
// this path. The earned series count in dpAvR and the chosen id in avatar decide how each item
// looks, so tests set them before the pane opens. Items are found by name, "Avatar" plus the id,
// and are looked up again on each call because reopening the pane replaces them.
const std::string kGrid = "Canvas/AvatarPane/Frame/Scroll View/Viewport/Content/AvatarGrid";

class PopulateAvatarsTest : public InterfaceTest {
  protected:
    void SetUp() override {
        InterfaceTest::SetUp();
        // The list must be loaded before the pane is filled. A fatal failure in SetUp makes the
        // test framework skip the test body, so no test goes on without it.
        ASSERT_TRUE(GameModel::loadAvatarDB());
    }
    // The avatar pane is reached through settings, and each press waits out the debounce. The two
    // extra frames let the grid settle before it is read.
    void openProfile() {
        press("settings");
        press("avatar");
        driver_->advanceFrames(2);
    }
    // Two steps back, one for each press that opened the pane.
    void closeProfile() {
        press("back");
        press("back");
    }
    // Gives null for an id that is not in the grid; the helpers below do not check for it.
    engine::GameObject* item(int id) {
        return driver_->engine().findQuiet(kGrid + "/Avatar" + std::to_string(id));
    }
    engine::Image* picture(int id) { return item(id)->findQuiet("Avatar")->getComponent<engine::Image>(); }
    engine::Button* button(int id) { return item(id)->findQuiet("Avatar")->getComponent<engine::Button>(); }
    // The mark is switched by the image's transparency: 1 when chosen, 0 otherwise.
    float mark(int id) { return item(id)->findQuiet("Selection")->getComponent<engine::Image>()->color.a; }
    std::vector<std::string> liveItems() {
        std::vector<std::string> out;
        // Items waiting to be destroyed can still be among the children after a rebuild. Counting
        // them could give 176 instead of 88.
        for (const auto& ch : driver_->engine().findQuiet(kGrid)->children())
            if (ch->activeSelf() && !ch->destroyPending()) out.push_back(ch->name());
        return out;
    }
};

TEST_F(PopulateAvatarsTest, EveryAvatarOfTheListWithSpecialOnesLockedUntilEarned) {
    prefs().dpAvR = 0;
    prefs().avatar = 4003;
    load();
    openProfile();
    const auto items = liveItems();
    // The first check ties the grid to the loaded list, the second pins the shipped list's length,
    // so adding an avatar means changing the 88.
    ASSERT_EQ(items.size(), GameModel::theAvatarDB->avatars.size());
    EXPECT_EQ(items.size(), 88u);
    EXPECT_EQ(items.front(), "Avatar4001");

    const auto atlas = engine::Resources::loadAtlas("Atlases/AvatarAtlas");
    // Compares pointers, which relies on the atlas handing out the same sprite object for the same
    // name.
    EXPECT_EQ(picture(4001)->spriteAsset, atlas->sprite("4001"));
    EXPECT_TRUE(button(4001)->interactable) << "an ordinary avatar is always open";
    EXPECT_EQ(picture(4201)->spriteAsset, atlas->sprite("4201D"))
        << "a special avatar shows its locked picture";
    EXPECT_FALSE(button(4201)->interactable);
    EXPECT_EQ(mark(4003), 1.0f);
    EXPECT_EQ(mark(4001), 0.0f);

    // A pick moves the mark and is saved.
    ASSERT_TRUE(button(4007)->press());
    EXPECT_EQ(prefs().avatar, 4007);
    EXPECT_EQ(mark(4007), 1.0f);
    EXPECT_EQ(mark(4003), 0.0f);
    EXPECT_NE(GameModel::getPrefsFile().size(), 1u) << "saved";
    // A locked one cannot be picked.
    EXPECT_FALSE(button(4201)->press());
    // The refused press must leave the earlier pick, 4007, in place.
    EXPECT_EQ(prefs().avatar, 4007);
}

TEST_F(PopulateAvatarsTest, OneEarnedSeriesOpensTheFirstSpecialAvatarAndAnUnknownAvatarIsNotMarked) {
    // One earned series opens 4201 only; 4202 stays locked.
    prefs().dpAvR = 1;
    prefs().avatar = 9999;
    load();
    openProfile();
    const auto atlas = engine::Resources::loadAtlas("Atlases/AvatarAtlas");
    EXPECT_EQ(picture(4201)->spriteAsset, atlas->sprite("4201"));
    EXPECT_TRUE(button(4201)->interactable);
    EXPECT_FALSE(button(4202)->interactable);
    // Dropping the six letters of "Avatar" leaves the id, so "Avatar4001" gives 4001. With 9999
    // saved, no item may carry the mark.
    for (const auto& name : liveItems()) EXPECT_EQ(mark(std::stoi(name.substr(6))), 0.0f) << name;
}

TEST_F(PopulateAvatarsTest, AnAvatarMissingFromTheAtlasShowsTheDefaultOne) {
    // Added before the pane is opened, so the grid creates an item for an id without a picture.
    GameModel::theAvatarDB->avatars.push_back({4099, 0});
    load();
    openProfile();
    const auto atlas = engine::Resources::loadAtlas("Atlases/AvatarAtlas");
    // Makes sure the atlas really lacks this picture; otherwise the next check would not be
    // testing the fallback to 4001.
    ASSERT_EQ(atlas->sprite("4099"), nullptr);
    EXPECT_EQ(picture(4099)->spriteAsset, atlas->sprite("4001"));
}

TEST_F(PopulateAvatarsTest, ASeriesCompletedWhileTheGameRunsOpensItsAvatarWhenThePaneOpensAgain) {
    prefs().dpAvR = 0;
    load();
    openProfile();
    // Establishes the locked state first, so the later check proves a change and not a starting
    // condition.
    EXPECT_FALSE(button(4201)->interactable);
    closeProfile();
    prefs().dpAvR = 1;  // a daily series was completed meanwhile
    openProfile();
    EXPECT_EQ(liveItems().size(), 88u) << "the grid was built anew, not added to";
    EXPECT_TRUE(button(4201)->interactable);
    // The rebuilt button must work as well as look open: pressing it has to save 4201.
    ASSERT_TRUE(button(4201)->press());
    EXPECT_EQ(prefs().avatar, 4201);
}

}  // namespace
