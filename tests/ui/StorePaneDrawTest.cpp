// What the store pane draws on phone and tablet: every row's labels inside the row and apart, no
// label too small to read, nothing of the list outside its scrolling area, and the dialogs and the
// no-network text and the restore dialog readable inside the screen.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "DrawChecks.h"
#include "InterfaceTestFixture.h"
#include "commerce/StoreController.h"
#include "platform/Camera.h"
#include "platform/DrawList.h"

namespace {

using drawchecks::childOf;
using drawchecks::inside;
using drawchecks::overlapArea;
using engine::DrawItem;
using engine::GameObject;
using engine::Rect;

using drawchecks::Device;
using drawchecks::kDevices;

// Opens the store in a loaded interface, builds the list of things the engine would draw, and
// measures text and backgrounds in it, once for each device. A test calls open, which loads the
// interface, fills GameModel with prices and presses the store button. It then changes the pane,
// lets time pass and hands the result of draw to a check. checkRows deals with scrolling lists,
// where text may be cut off, while checkShown deals with dialogs and texts that must be wholly on
// screen. Sizes are judged in canvas units, so the same limits hold on every device.
class StorePaneDrawTest : public InterfaceTest, public ::testing::WithParamInterface<Device> {
  protected:
    // The screen size and device type are set after the base setup but before open loads the
    // interface, so the layout is made for this device.
    void SetUp() override {
        InterfaceTest::SetUp();
        const Device& d = GetParam();
        engine::Screen::set(d.width, d.height, 320);
        GameModel::deviceType = d.deviceType;
    }
    void TearDown() override {
        engine::Screen::reset();
        InterfaceTest::TearDown();
    }
    void sell(bool canSell) {
        GameModel::internetState = 1;
        GameModel::myProfileID = canSell ? "profile" : "";
        // The six gold prices run from $9.99 for index 0 to $59.99 for index 5, so labels have
        // both short and longer prices to fit.
        for (int i = 0; i < 6; ++i) GameModel::goldPrices[i] = "$" + std::to_string(i * 10 + 9) + ".99";
        for (int i = 0; i < 4; ++i) GameModel::bundlePrices[i] = GameModel::mpPrices[i] = "$4.99";
        for (int i = 2; i < 5; ++i) GameModel::mtPrices[i] = "$1.99";
        GameModel::unlockPrice = "$2.99";
        // A failed ASSERT leaves only sell, not the test that called it, so the test would go on
        // with the failure recorded.
        ASSERT_TRUE(GameModel::loadSkinsDB());
        GameModel::theWordPackInfo[13] = {13, 300};
        GameModel::theWordPackInfo[21] = {21, 109};
    }
    StoreController* open(bool canSell = true) {
        load();
        sell(canSell);
        press("store");
        // This is an EXPECT because ASSERT needs a function returning void.
        EXPECT_EQ(ui_->curState, UIController::UI_IN_STORE);
        return driver_->engine().findGlobal("StoreController")->getComponent<StoreController>();
    }
    engine::DrawList draw() {
        engine::DrawList list;
        drawer_.build(driver_->engine(), list);
        return list;
    }
    // Pixels per canvas unit, taking the canvas as 768 units wide: on a screen 1536 pixels wide it
    // is 2, so the 20-unit minimum for text becomes 40 pixels.
    float unit() const { return static_cast<float>(engine::Screen::width()) / 768.0f; }
    // The text lines drawn under each child of `parent`: inside that child's own background, not on
    // one another, at least 20 canvas units high; lines clipped by the list stay inside it.
    void checkRows(const engine::DrawList& list, const GameObject* parent, bool mustShow) {
        // The first pass collects one background and the text lines for each row or tile; the
        // second compares them, since a label and its background may come in either order. The
        // stored pointers refer to items in list, which must outlive this call.
        std::map<const GameObject*, Rect> backgrounds;
        std::map<const GameObject*, std::vector<std::pair<Rect, const DrawItem*>>> lines;
        for (const DrawItem& item : list.items) {
            const GameObject* row = childOf(item.object, parent);
            if (!row) continue;
            if (item.clip && overlapArea(item.bounds(), *item.clip) <= 0) continue;
            // A row of tiles: each tile is the background of its own labels.
            const GameObject* tile = row;
            // A row counts as a set of tiles only if it has no Image of its own and the item lies
            // under a child with a Button. Otherwise all its labels are measured against the row.
            if (const GameObject* t = childOf(item.object, row);
                t && t->getComponent<engine::Button>() && row->getComponent<engine::Image>() == nullptr)
                tile = t;
            if (item.object == tile) backgrounds[tile] = item.bounds();
            if (item.source != DrawItem::Source::Text || item.text.empty()) continue;
            if (item.clip && !inside(item.bounds(), *item.clip)) continue;  // half scrolled away
            EXPECT_GE(item.textPixels, 20 * unit()) << item.object->path() << " '" << item.text << "'";
            lines[tile].push_back({item.bounds(), &item});
        }
        if (mustShow) {
            // Without this, a list that drew no text at all would pass every check below.
            ASSERT_FALSE(lines.empty());
        }
        for (const auto& [tile, owned] : lines) {
            if (!backgrounds.count(tile)) continue;  // a plain section title
            for (size_t i = 0; i < owned.size(); ++i) {
                EXPECT_TRUE(inside(owned[i].first, backgrounds[tile], 2))
                    << owned[i].second->object->path() << " '" << owned[i].second->text << "' leaves its row";
                // Lines of the same object are not compared, as they belong to one label.
                // Different labels may overlap by less than 4 square canvas units, which is 16
                // square pixels at two pixels per unit.
                for (size_t j = i + 1; j < owned.size(); ++j)
                    if (owned[j].second->object != owned[i].second->object) {
                        EXPECT_LT(overlapArea(owned[i].first, owned[j].first), 4 * unit() * unit())
                            << owned[i].second->object->path() << " lies on "
                            << owned[j].second->object->path();
                    }
            }
        }
    }
    // A shown dialog or text: its lines readable, inside the screen and apart from each other.
    void checkShown(const engine::DrawList& list, const GameObject* root) {
        const Rect screen{0, 0, static_cast<float>(engine::Screen::width()),
                          static_cast<float>(engine::Screen::height())};
        std::vector<const DrawItem*> texts;
        // The root itself is accepted as well as what lies under it, because a shown text can be
        // the very object passed in.
        for (const DrawItem& item : list.items)
            if (item.object && (item.object == root || childOf(item.object, root)) &&
                item.source == DrawItem::Source::Text && !item.text.empty()) {
                EXPECT_GE(item.textPixels, 20 * unit()) << item.object->path();
                EXPECT_TRUE(inside(item.bounds(), screen)) << item.object->path();
                texts.push_back(&item);
            }
        ASSERT_FALSE(texts.empty()) << root->path();
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j)
                if (texts[i]->object != texts[j]->object) {
                    EXPECT_LT(overlapArea(texts[i]->bounds(), texts[j]->bounds()), 4 * unit() * unit())
                        << texts[i]->object->path() << " lies on " << texts[j]->object->path();
                }
    }
    engine::SceneDrawer drawer_;
};

TEST_P(StorePaneDrawTest, EveryRowIsReadableAndApartFromTopToBottom) {
    StoreController* store = open();
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->storeContent->findQuiet("GoldRow1")->activeSelf());
    seconds(0.2);
    auto* scroll =
        driver_->engine().findQuiet("Canvas/StorePane/Scroll View")->getComponent<engine::ScrollView>();
    // Offsets run from 0 to 5600 in steps of 700, nine positions in all. A frame passes after each
    // move so that the list drawn has the new offset.
    for (float offset = 0; offset < 6000; offset += 700) {
        SCOPED_TRACE(offset);
        scroll->setContentOffset({0, offset});
        driver_->advanceFrames(1);
        const engine::DrawList list = draw();
        checkRows(list, store->storeContent, true);
        // Word packs and skins may be scrolled out of view at a given offset, so only the whole
        // content has to show text each time.
        checkRows(list, store->wordsFrame, false);
        checkRows(list, store->skinsFrame, false);
    }
}

TEST_P(StorePaneDrawTest, DialogsAndTheNoNetworkTextAreReadableOverThePane) {
    StoreController* store = open();
    store->buySkin(16);  // too little gold: the out-of-gold dialog
    store->cancelOutOfGoldDialog();
    // With 5000 gold the token purchase gets as far as the confirmation dialog, where the skin
    // purchase above stopped for lack of gold.
    GameModel::myGold = 5000;
    store->buyMosaicTokens(2);
    seconds(0.2);
    ASSERT_TRUE(store->confirmDialog->activeSelf());
    checkShown(draw(), store->confirmDialog);
    store->cancelPurchase();
    // A long message with a line break puts the error dialog's text area under strain: it must
    // still be readable and inside the screen.
    store->puchaseFailedWithReason(
        "Problem processing purchase receipt. Will try again next launch. If issue persists, contact "
        "support@kestrelvale.com\nThe service's storage is unavailable");
    seconds(0.2);
    ASSERT_TRUE(store->errorDialog->activeSelf());
    checkShown(draw(), store->errorDialog);
    store->dismissErrorMessage();

    ui_->purchasesRestored("Restore purchases failed with error The store could not be reached");
    seconds(0.6);
    ASSERT_EQ(ui_->curState, UIController::UI_RESTORE_PURCHASES_DIALOG);
    checkShown(draw(), ui_->restPurchDialog);
    ui_->hitButtonForced("back");
    seconds(0.6);

    // Clearing the profile is enough to bring up the no-network text: the test leaves
    // internetState at the 1 that sell gave it, and the gold rows must disappear.
    GameModel::myProfileID.clear();
    store->refreshPane();
    seconds(0.2);
    ASSERT_TRUE(store->noNetworkText->activeSelf());
    EXPECT_FALSE(store->storeContent->findQuiet("GoldRow1")->activeSelf());
    checkShown(draw(), store->noNetworkText);
}

// The device name becomes part of the test name, so each entry needs a unique name made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Devices, StorePaneDrawTest, ::testing::ValuesIn(kDevices),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
