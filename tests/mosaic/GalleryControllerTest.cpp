// The gallery: the grid's population figures, the lazy thumbnail window over the shipped pictures,
// the zoomed view and the replay item's flow with its payment.
#include <gtest/gtest.h>

#include <filesystem>

#include "content/MosDescDB.h"
#include "mosaic/GalleryController.h"
#include "mosaic/MosaicController.h"
#include "mosaic/PopulateGallery.h"
#include "onboarding/OnboardingController.h"
#include "platform/AssetDelivery.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Resources.h"
#include "platform/UiLayout.h"
#include "platform/Worker.h"
#include "progression/NeighbourScene.h"
#include "puzzle/ItemController.h"

namespace {

using engine::GameObject;

// The fixture wires a small gallery by hand: a scroll view with the grid, the zoom image, the
// description, the replay item and its size pane. A test first sets the player's record, then
// calls open(), since the population is worked out from that record when the canvas wakes. After
// that it scrolls, presses or calls the controller, and lets time pass with run() before looking
// at the scene.
class GalleryTest : public NeighbourSceneTest {
  protected:
    void SetUp() override {
        NeighbourSceneTest::SetUp();
        engine::Worker::shared().setInline(true);
        // The shipped pictures, as the game finds them.
        engine::AssetDelivery::setRoot(std::filesystem::path(VANTORIL_BUILD_ASSETS).parent_path().string());
        engine::Resources::setRoot(std::string(VANTORIL_BUILD_ASSETS) + "/Resources");
        // The sprite cache is static, so pictures left in it by another test would upset the
        // counts made here.
        GameModel::purgeMosaicSprites();
        ob = ui_->gameObject()->addComponent<OnboardingController>();
        canvas = root("Canvas");
        canvas->addComponent<engine::Canvas>();
        // Kept inactive until open(), so the grid is not built before a test has set its record.
        canvas->setActive(false);
        addTemplates();
        pane = canvas->createChild("GalleryPane");
        GameObject* sv = pane->createChild("ScrollView");
        GameObject* viewport = sv->createChild("Viewport");
        viewport->rect().anchorMin = {0, 0};
        viewport->rect().anchorMax = {1, 1};
        viewport->rect().sizeDelta = {0, 0};
        sv->rect().anchorMin = {0, 0};
        sv->rect().anchorMax = {1, 1};
        sv->rect().sizeDelta = {0, 0};
        content = viewport->createChild("Content");
        // Anchor and pivot sit at the top centre, so a positive anchored y moves the content up
        // and brings deeper rows into view.
        content->rect().anchorMin = content->rect().anchorMax = {0.5f, 1};
        content->rect().pivot = {0.5f, 1};
        auto* grid = content->addComponent<engine::GridLayout>();
        // 335 is the step in both directions: the two columns lie at x 187 and 522, and rows
        // follow each other 335 apart.
        grid->cellSize = {335, 335};
        grid->setEnabled(false);
        populate = content->addComponent<PopulateGallery>();
        // Both names must match the templates registered in addTemplates().
        populate->thumbnailTemplate = "Thumb";
        populate->labelTemplate = "Label";
        populate->controller = pane;
        auto* scroll = sv->addComponent<engine::ScrollView>();
        scroll->content = content;
        scroll->viewport = viewport;
        zoom = pane->createChild("ZoomImage");
        zoom->addComponent<engine::Image>();
        // Scale 0 is the closed state of the zoom; dismissing a picture brings it back to 0.
        zoom->transform().localScale = {0, 0, 1};
        desc = pane->createChild("MosaicDesc")->addComponent<engine::Text>();
        sizePane = pane->createChild("ReplaySizePane");
        sizePane->setActive(false);
        itemObject = root("GalleryItems")->createChild("Item5");
        item = itemObject->addComponent<ItemController>();
        item->itemNum = GalleryController::kItemReplay;
        // The replay tests count on this price: 80 gold leaves 30, and 20 gold is too little.
        item->cost = 50;
        item->cancellable = 1;
        item->controller = pane;
        mosaic = root("MosaicSolver")->addComponent<MosaicController>();
        mosaic->uiController = ui_;
        gallery = pane->addComponent<GalleryController>();
        gallery->uiController = ui_;
        gallery->mosaicController = mosaic;
        gallery->zoomImage = zoom;
        gallery->replayItem = itemObject;
        gallery->replaySizePane = sizePane;
        gallery->galleryImageList = content;
        gallery->mosaicDescription = desc->gameObject();
    }
    // The cache, the worker mode, the main thread's queue and the resources are shared by the
    // whole test program, so they are reset here, before the base fixture takes the scene down.
    void TearDown() override {
        GameModel::purgeMosaicSprites();
        engine::Worker::shared().setInline(false);
        engine::MainThread::clear();
        engine::Resources::clear();
        NeighbourSceneTest::TearDown();
    }
    // Builds the two templates the grid is populated from. A thumbnail needs its image, its button
    // and a text child called ImageIdx, because the tests read the picture, press the button and
    // read the caption through them.
    void addTemplates() {
        auto thumb = std::make_unique<GameObject>("Thumb");
        thumb->rect().anchorMin = thumb->rect().anchorMax = {0, 1};
        thumb->rect().sizeDelta = {320, 320};
        thumb->addComponent<engine::Image>();
        thumb->addComponent<engine::Button>();
        thumb->createChild("ImageIdx")->addComponent<engine::Text>();
        // The scene takes ownership, so thumb is empty after this line.
        driver_->engine().activeScene().addTemplate("Thumb", std::move(thumb));
        auto label = std::make_unique<GameObject>("Label");
        label->addComponent<engine::Text>();
        driver_->engine().activeScene().addTemplate("Label", std::move(label));
    }
    // Opens the gallery: the grid builds on its first frame and the window passes.
    void open() {
        canvas->setActive(true);
        run(0.1);
    }
    // Gives null when nothing has that name, which the tests use to show that a thumbnail was not
    // made.
    GameObject* thumb(const std::string& name) { return content->findQuiet(name); }
    engine::Vec3 placeOf(const std::string& name) {
        GameObject* go = thumb(name);
        // A missing thumbnail gives a place that no test expects, so the check fails with a
        // mismatch and not with a null access.
        return go ? go->transform().localPosition : engine::Vec3{-1, -1, -1};
    }
    // The placeholder counts as a picture here: a true result means the window has served the
    // thumbnail, not that its own picture has loaded.
    static bool hasPicture(GameObject* go) {
        auto* img = go ? go->getComponent<engine::Image>() : nullptr;
        return img && img->spriteAsset != nullptr;
    }
    std::string caption(const std::string& name) {
        GameObject* idx = thumb(name) ? thumb(name)->findQuiet("ImageIdx") : nullptr;
        // The question mark matches no expected caption, so a missing thumbnail shows up as a
        // failed comparison.
        return idx ? idx->getComponent<engine::Text>()->text : "?";
    }
    // Pictures in the cache (loaded or on their way) other than `except`.
    static size_t cachedBesides(std::initializer_list<int32_t> except) {
        size_t n = GameModel::mosaicSprites.size();
        // Each number found in the cache takes one off the count, so the list must not name a
        // picture twice.
        for (int32_t e : except)
            if (GameModel::mosaicSprites.count(GameModel::pictureKey(e))) --n;
        return n;
    }
    // Waits for the pictures asked for and delivers them.
    void load() {
        // The wait must come first: it ends the reads, and the frames run afterwards hand the
        // results to the thumbnails.
        engine::AssetDelivery::waitForReads();
        run(0.05);
    }
    // Moves the content directly, without a drag, and runs a few frames so that the controller
    // notices the new position.
    void scrollTo(float y) {
        content->rect().anchoredPosition = {0, y};
        run(0.05);
    }

    // These are borrowed pointers into the scene tree, which holds the objects; none may be used
    // after TearDown.
    OnboardingController* ob = nullptr;
    GameObject* canvas = nullptr;
    GameObject* pane = nullptr;
    GameObject* content = nullptr;
    GameObject* zoom = nullptr;
    engine::Text* desc = nullptr;
    GameObject* sizePane = nullptr;
    GameObject* itemObject = nullptr;
    ItemController* item = nullptr;
    MosaicController* mosaic = nullptr;
    PopulateGallery* populate = nullptr;
    GalleryController* gallery = nullptr;
};

// ---------------------------------------------------------------- population

TEST_F(GalleryTest, ANewPlayerSeesOnlyTheTournamentSection) {
    // Main pictures are shown for numbers below mMax, so 1 means that none is finished yet.
    prefs().mMax = 1;
    open();
    GameObject* label = thumb("TournamentsLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getComponent<engine::Text>()->text, "Tournaments");
    // An empty main section still takes the room of one row. The label lies 205 below that row's
    // centre: -187 - 205 = -392. The first tournament row lies 397 below it: -187 - 397 = -584.
    EXPECT_FLOAT_EQ(label->transform().localPosition.y, -392);
    EXPECT_FLOAT_EQ(label->transform().localPosition.x, 20);
    // Names run two to a row from the first one. 9021 is the 21st, so it has ten full rows above
    // it and stands in the left column: -584 - 10 x 335 = -3934. Captions count from 1 within the
    // section.
    struct Expect {
        const char* name;
        float x, y;
        const char* caption;
    } cases[] = {{"9001", 187, -584, "0001"},
                 {"9002", 522, -584, "0002"},
                 {"9003", 187, -919, "0003"},
                 {"9021", 187, -3934, "0021"}};
    for (const Expect& e : cases) {
        SCOPED_TRACE(e.name);
        EXPECT_FLOAT_EQ(placeOf(e.name).x, e.x);
        EXPECT_FLOAT_EQ(placeOf(e.name).y, e.y);
        EXPECT_EQ(caption(e.name), e.caption);
        // The depth table holds the same y as a positive whole number, so -584 is stored as 584.
        EXPECT_EQ(GameModel::galleryImgYVal[e.name], static_cast<int32_t>(-e.y));
    }
    // One entry for each tournament picture; the section label has none.
    EXPECT_EQ(GameModel::galleryImgYVal.size(), 21u);
    // 370 for the empty main section, 397 for the step to the tournaments and ten more rows of
    // 335: 370 + 397 + 3350 = 4117.
    EXPECT_FLOAT_EQ(content->rect().sizeDelta.y, 4117);
    EXPECT_FLOAT_EQ(content->rect().sizeDelta.x, 740);
    EXPECT_EQ(thumb("0001"), nullptr);
}

// The main section shows the numbers below mMax, while a path shows as many pictures as its mpIdx
// entry says. With mMax 6 and mpIdx[2] 3 that makes 0001 to 0005 and 1400 to 1402, path 2 starting
// at 1000 + 2 x 200.
TEST_F(GalleryTest, FinishedMainAndPathPicturesFillTheirSectionsTwoARow) {
    prefs().mMax = 6;
    prefs().mpIdx[2] = 3;
    open();
    struct Expect {
        const char* name;
        float x, y;
        const char* caption;
    } cases[] = {{"0001", 187, -187, "0001"},
                 {"0002", 522, -187, "0002"},
                 {"0003", 187, -522, "0003"},
                 {"0004", 522, -522, "0004"},
                 {"0005", 187, -857, "0005"},
                 // Path 2 ("Foods") below the main section, counted from 1.
                 {"1400", 187, -857 - 397, "0001"},
                 {"1401", 522, -857 - 397, "0002"},
                 {"1402", 187, -857 - 397 - 335, "0003"},
                 // The tournaments after the path.
                 {"9001", 187, -857 - 397 - 335 - 397, "0001"}};
    for (const Expect& e : cases) {
        SCOPED_TRACE(e.name);
        EXPECT_FLOAT_EQ(placeOf(e.name).x, e.x);
        EXPECT_FLOAT_EQ(placeOf(e.name).y, e.y);
        EXPECT_EQ(caption(e.name), e.caption);
    }
    // The first picture past each limit must be absent: 0006 equals mMax, and 1403 would be the
    // fourth of a path with three.
    EXPECT_EQ(thumb("0006"), nullptr);
    EXPECT_EQ(thumb("1403"), nullptr);
    GameObject* foods = thumb("Foods");
    ASSERT_NE(foods, nullptr);
    // The last main row is at -857, and a section label lies 205 below the row before it, as it
    // does for the tournaments.
    EXPECT_FLOAT_EQ(foods->transform().localPosition.y, -857 - 205);
    // Main section 1040, the path 397 + 335, the tournaments 397 + 10 rows.
    EXPECT_FLOAT_EQ(content->rect().sizeDelta.y, 1040 + 397 + 335 + 397 + 3350);
}

// Raising mMax from 3 to 4 adds one thumbnail, so the rebuilt grid must hold three main and 21
// tournament pictures, with nothing left from the first build.
TEST_F(GalleryTest, RebuildingReplacesTheGridAndItsDepths) {
    prefs().mMax = 3;
    open();
    ASSERT_NE(thumb("0002"), nullptr);
    prefs().mMax = 4;
    gallery->rePopulateGallery();
    run(0.1);
    // The children are counted one by one because a lookup by name gives a single object and would
    // hide a duplicate.
    size_t named0003 = 0, thumbnails = 0;
    for (const auto& c : content->children()) {
        named0003 += c->name() == "0003";
        // count() is 1 for a child with a recorded depth and 0 for a section label, so the sum is
        // the number of thumbnails.
        thumbnails += GameModel::galleryImgYVal.count(c->name());
    }
    EXPECT_EQ(named0003, 1u);
    EXPECT_EQ(thumbnails, 3u + 21u);
    // The new thumbnails got their pictures without a scroll.
    EXPECT_TRUE(hasPicture(thumb("0003")));
}

// ---------------------------------------------------------------- the lazy window

TEST_F(GalleryTest, TheWindowAsksForNearPicturesOnlyAndPassesOnlyOnANewKey) {
    // 59 main pictures make 30 rows, far more than the window covers at the top.
    prefs().mMax = 60;
    open();
    // At the top: rows down to 2500 units carry pictures, deeper ones none.
    EXPECT_TRUE(hasPicture(thumb("0001")));
    EXPECT_TRUE(hasPicture(thumb("0014")));   // depth 187 + 6 x 335 = 2197
    EXPECT_FALSE(hasPicture(thumb("0016")));  // depth 2532
    EXPECT_FALSE(hasPicture(thumb("0059")));
    // The window keeps the cache at 30 pictures or fewer, counting those still on their way.
    EXPECT_LE(cachedBesides({}), 30u);
    // A scroll within the row does not pass again.
    thumb("0001")->getComponent<engine::Image>()->spriteAsset = nullptr;
    // The picture was cleared by hand as a marker, because a pass would fill it again. 200 is
    // still inside the first row of 335, so it stays empty.
    scrollTo(200);
    EXPECT_FALSE(hasPicture(thumb("0001")));
    // Crossing a row boundary passes.
    scrollTo(340);
    EXPECT_TRUE(hasPicture(thumb("0001")));
    EXPECT_TRUE(hasPicture(thumb("0016")));
    // At 340 one whole row has gone by, and with two pictures a row the key becomes 2. Picture
    // 0016 is now 2532 - 340 = 2192 below the top and so within reach.
    EXPECT_EQ(gallery->lastIdx, 2);
}

TEST_F(GalleryTest, ScrollingReleasesFarPicturesButKeepsTheMainAndReplayPictures) {
    prefs().mMax = 200;
    // These two pictures belong to the main mosaic and the replay. They must stay loaded however
    // far the grid is scrolled, so the counts below leave them out.
    prefs().mImg = 2;
    prefs().rpImg = 4;
    open();
    run(0.5);
    ASSERT_TRUE(GameModel::mosaicSpriteLoaded(1));
    // Scroll through the whole grid a row at a time, as a drag would.
    const float end = content->rect().sizeDelta.y;
    // Steps of exactly one row give a new key each time, so the window passes at every stop. With
    // 199 main pictures the content is 37282 high, which makes 112 stops.
    for (float y = 0; y < end; y += 335) {
        scrollTo(y);
        EXPECT_LE(cachedBesides({2, 4}), 30u) << "at " << y;
    }
    // Picture 1 was loaded at the start, so its absence now shows that it was released. Its
    // thumbnail has to let go of it too.
    EXPECT_FALSE(GameModel::mosaicSpriteLoaded(1));
    EXPECT_FALSE(hasPicture(thumb("0001")));
    EXPECT_TRUE(GameModel::mosaicSpriteLoaded(2));
    EXPECT_TRUE(GameModel::mosaicSpriteLoaded(4));
    // Back at the top the far end goes and the top comes back.
    scrollTo(0);
    run(0.5);
    EXPECT_TRUE(hasPicture(thumb("0001")));
    // 9021 is the last thumbnail in the grid, so it was in reach at the end of the scroll and is
    // far outside the window at the top.
    EXPECT_FALSE(GameModel::mosaicSpriteLoaded(9021));
    EXPECT_FALSE(hasPicture(thumb("9021")));
    EXPECT_LE(cachedBesides({2, 4}), 30u);
}

TEST_F(GalleryTest, ALoadedPictureReplacesThePlaceholderAndAMissingOneKeepsIt) {
    prefs().mMax = 3;
    open();
    const auto placeholder = engine::Resources::loadSprite("Sprites/0000");
    ASSERT_NE(placeholder, nullptr);
    auto* img = thumb("0001")->getComponent<engine::Image>();
    // The window sets the placeholder at once; the real picture takes its place when load() has
    // delivered it.
    EXPECT_EQ(img->spriteAsset, placeholder);
    load();
    ASSERT_NE(img->spriteAsset, nullptr);
    EXPECT_NE(img->spriteAsset, placeholder);
    // The texture is compared as well, since a new sprite object could still draw the
    // placeholder's image.
    EXPECT_NE(img->spriteAsset->texture, placeholder->texture);
    // A picture that cannot be found leaves its thumbnail on the placeholder.
    GameModel::purgeMosaicSprite(2);
    // The root must change before the next pass asks for picture 2 again. SetUp points it back to
    // the shipped pictures for the next test.
    engine::AssetDelivery::setRoot("/nonexistent");
    // Nothing scrolls here, so the key would stay the same and no pass would run; -1 differs from
    // the key of the present position and forces one.
    gallery->lastIdx = -1;
    run(0.05);
    load();
    EXPECT_EQ(thumb("0002")->getComponent<engine::Image>()->spriteAsset, placeholder);
}

// ---------------------------------------------------------------- the zoomed view

TEST_F(GalleryTest, AThumbnailZoomsWithItsDescriptionAndTheReplayItemAfterEnoughGames) {
    // Descriptions are looked up by the picture's four-digit name, the same text that names its
    // thumbnail.
    auto db = std::make_shared<MosDescDB>();
    db->mosdesc["0003"].desc = "A lighthouse at dusk";
    GameModel::theMosDescDB = db;
    prefs().mMax = 5;
    // 29 games is the lowest count that brings the replay item; the next test shows that 28 is not
    // enough.
    GameModel::gameScores->local.tgp = 29;
    open();
    thumb("0003")->getComponent<engine::Button>()->press();
    EXPECT_TRUE(gallery->inImg);
    EXPECT_EQ(gallery->cImg, "0003");
    EXPECT_EQ(desc->text, "A lighthouse at dusk");
    // The zoom is checked after 0.25 seconds, when scale, position and alpha have reached their
    // end values, and the item after another 0.1.
    run(0.25);
    EXPECT_FLOAT_EQ(zoom->transform().localScale.x, 1.06f);
    EXPECT_FLOAT_EQ(zoom->transform().localPosition.y, -40);
    EXPECT_FLOAT_EQ(zoom->getComponent<engine::Image>()->color.a, 1);
    EXPECT_NE(zoom->getComponent<engine::Image>()->spriteAsset, nullptr);
    run(0.1);
    EXPECT_EQ(item->state, ItemController::kOffered);
    // Another thumbnail while zoomed is ignored.
    thumb("0004")->getComponent<engine::Button>()->press();
    EXPECT_EQ(gallery->cImg, "0003");
    gallery->dismissImage();
    run(0.15);
    EXPECT_FALSE(gallery->inImg);
    EXPECT_EQ(desc->text, "");
    EXPECT_EQ(item->state, ItemController::kHidden);
    // Back at scale 0, the state the fixture started from.
    EXPECT_FLOAT_EQ(zoom->transform().localScale.x, 0);
}

// The other side of the limit: with 28 games the picture still opens, and half a second later the
// item is still hidden.
TEST_F(GalleryTest, TheReplayItemStaysHiddenForPlayersOfFewGames) {
    prefs().mMax = 5;
    GameModel::gameScores->local.tgp = 28;
    open();
    gallery->viewImage("0002");
    run(0.5);
    EXPECT_TRUE(gallery->inImg);
    EXPECT_EQ(item->state, ItemController::kHidden);
}

// During a tutorial step the code of the awaited tap decides whether a thumbnail opens. Of the two
// codes tried, 8 opens the picture and moves the tutorial on, while 256 does neither.
TEST_F(GalleryTest, TutorialStepsGateThumbnailsAndThePictureStepAdvances) {
    prefs().mMax = 5;
    open();
    struct Case {
        int32_t tapCode;
        bool opens;
    } cases[] = {{256, false}, {8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tapCode);
        GameModel::runningOB = true;
        GameModel::inOBState = GameModel::OB_REPLAY_MOSAIC;
        GameModel::demoATT = c.tapCode;
        // A new capture for each case, so the line logged by one cannot satisfy the check of
        // another.
        engine::LogCapture log;
        gallery->viewImage("0001");
        EXPECT_EQ(gallery->inImg, c.opens);
        EXPECT_EQ(log.contains("Advance OB State"), c.opens);
        // The picture is closed again because a thumbnail is ignored while another one is zoomed.
        gallery->dismissImage();
        // The tutorial flag is static and has to be off before the next case or test.
        GameModel::runningOB = false;
    }
}

TEST_F(GalleryTest, OpeningFromOutsideWaitsAndScrollsToThePicturesRow) {
    prefs().mMax = 40;
    open();
    // The opening is delayed: nothing is zoomed after 0.3 seconds, and by 0.4 the list has
    // scrolled and the picture is open.
    gallery->externalViewImage(21);
    run(0.3);
    EXPECT_FALSE(gallery->inImg);
    run(0.1);
    EXPECT_TRUE(gallery->inImg);
    EXPECT_EQ(gallery->cImg, "0021");
    // Picture 21 has twenty before it, two to a row, so it stands in row 10 counted from 0.
    EXPECT_FLOAT_EQ(content->rect().anchoredPosition.y, 335 * 10);
    gallery->dismissImage();
    // Numbers outside the pictures open nothing.
    for (int32_t bad : {0, -3, 9999}) {
        gallery->externalViewImage(bad);
        // Longer than the delay of a valid opening, so one that was merely late would be caught.
        run(0.5);
        EXPECT_FALSE(gallery->inImg) << bad;
    }
}

// The expected rows agree with (iIdx - 1) / 2, held to at most two less than the number of rows,
// which is mMax / 2 rounded down. Picture 9 of 10 would be row 4, but five rows limit it to 3.
// With mMax 3 there is one row, and the result is -1.
TEST_F(GalleryTest, TheZoomRowCountsAsTheMainSectionDoes) {
    struct Case {
        int32_t iIdx, mMax, row;
    } cases[] = {{1, 10, 0}, {2, 10, 0}, {3, 10, 1}, {8, 20, 3},
                 {9, 10, 3}, {7, 9, 2},  {8, 10, 3}, {2, 3, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(GalleryController::rowForImage(c.iIdx, c.mMax), c.row) << c.iIdx << " of " << c.mMax;
}

// ---------------------------------------------------------------- the replay flow

class GalleryReplayTest : public GalleryTest {
  protected:
    // Brings the gallery to the point where a replay can start: picture 0007 is zoomed, enough
    // games are played and the item is offered.
    void SetUp() override {
        GalleryTest::SetUp();
        prefs().mMax = 12;
        GameModel::gameScores->local.tgp = 40;
        open();
        gallery->viewImage("0007");
        run(0.4);
        // A failed assertion here keeps the test body from running on a half-prepared gallery.
        ASSERT_EQ(item->state, ItemController::kOffered);
    }
    // The player presses the offered item: armed when it can be paid, as the item button does.
    void pressItem() {
        gallery->preExecuteItem(GalleryController::kItemReplay);
        // The state is set by hand because the item's own button is not pressed in these tests.
        item->state = ItemController::kArmed;
    }
};

// A replay is paid from stock first, then with gold, and costs nothing in the tutorial step that
// asks for it. With stock 2 one is used and the 10 gold stay; with no stock 80 gold become 80 - 50
// = 30.
TEST_F(GalleryReplayTest, ASizeBuildsTheReplayPaysAndSwitchesToIt) {
    struct Case {
        const char* what;
        int16_t stock;
        int64_t gold;
        bool tutorial;
        int16_t stockAfter;
        int64_t goldAfter;
    } cases[] = {{"from stock", 2, 10, false, 1, 10},
                 {"with gold", 0, 80, false, 0, 30},
                 {"free in a tutorial step", 0, 10, true, 0, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No replay is stored, so pressing the item opens the size choice directly, without a
        // question about replacing one.
        prefs().rpImg = 0;
        prefs().mShow = 0;
        prefs().nItems[5] = c.stock;
        GameModel::myGold = c.gold;
        GameModel::runningOB = c.tutorial;
        GameModel::demoATT = c.tutorial ? GalleryController::kReplayTapCode : 0;
        ui_->pressed.clear();
        // A finished replay closes the picture, so the later cases open it again and wait for the
        // item to be offered.
        if (!gallery->inImg) {
            gallery->viewImage("0007");
            run(0.4);
        }
        pressItem();
        EXPECT_TRUE(sizePane->activeSelf());
        gallery->selectReplayPuzzleSize(6);
        EXPECT_EQ(prefs().rpImg, 7);
        EXPECT_EQ(prefs().rpSze, 6);
        // The board takes two characters a cell and the locks one: 6 x 6 cells give 72 and 36. All
        // zeros is an empty board with nothing locked.
        EXPECT_EQ(prefs().rpBrd, std::string(72, '0'));
        EXPECT_EQ(prefs().rpLck, std::string(36, '0'));
        EXPECT_EQ(prefs().rpHld, "");
        // The payment goes through shortly after the size is chosen, so it is read after a few
        // frames, and the switch to the mosaic later still.
        run(0.1);
        EXPECT_EQ(prefs().nItems[5], c.stockAfter);
        EXPECT_EQ(GameModel::myGold, c.goldAfter);
        run(0.5);
        EXPECT_FALSE(gallery->inImg);
        EXPECT_EQ(prefs().mShow, 1);
        // The order counts: the gallery is left first, then the mosaic is opened.
        EXPECT_EQ(ui_->pressed, (std::vector<std::string>{"back", "mosaicmain"}));
        GameModel::runningOB = false;
    }
}

TEST_F(GalleryReplayTest, AnExistingReplayIsReplacedOnlyWhenThePlayerSaysYes) {
    prefs().rpImg = 3;
    prefs().rpSze = 4;
    // Size 4 has 16 cells, so its board is 32 characters; the ones make an unwanted overwrite
    // visible.
    prefs().rpBrd = std::string(32, '1');
    pressItem();
    // With a replay stored, the press opens neither the size choice nor the item's flow until the
    // player has answered.
    EXPECT_FALSE(sizePane->activeSelf());
    EXPECT_FALSE(gallery->inItem);
    // No: the old replay stays and the item can be pressed again.
    gallery->replaceReplayMosaic(false);
    run(0.1);
    EXPECT_EQ(item->state, ItemController::kOffered);
    EXPECT_EQ(prefs().rpImg, 3);
    EXPECT_EQ(prefs().rpBrd, std::string(32, '1'));
    // Yes: the size choice opens and the new replay replaces the old.
    pressItem();
    gallery->replaceReplayMosaic(true);
    EXPECT_TRUE(gallery->inItem);
    EXPECT_TRUE(sizePane->activeSelf());
    prefs().nItems[5] = 1;
    gallery->selectReplayPuzzleSize(8);
    EXPECT_EQ(prefs().rpImg, 7);
    EXPECT_EQ(prefs().rpBrd, std::string(128, '0'));
    run(0.3);
    EXPECT_FALSE(sizePane->activeSelf());
}

// The price is checked again when the size is chosen, before the old replay is overwritten. 80
// gold is enough when the item is pressed, but the 20 left at the choice is not.
TEST_F(GalleryReplayTest, AReplayThatCanNoLongerBePaidChangesNothing) {
    prefs().rpImg = 3;
    prefs().rpSze = 4;
    prefs().rpBrd = std::string(32, '1');
    prefs().nItems[5] = 0;
    GameModel::myGold = 80;
    pressItem();
    gallery->replaceReplayMosaic(true);
    // The balance falls while the size choice is open (a cloud reply, a replayed spend).
    GameModel::myGold = 20;
    gallery->selectReplayPuzzleSize(6);
    run(0.6);
    EXPECT_EQ(ui_->outOfGold, 1);
    EXPECT_EQ(prefs().rpImg, 3);
    EXPECT_EQ(prefs().rpSze, 4);
    EXPECT_EQ(prefs().rpBrd, std::string(32, '1'));
    // The failed attempt takes nothing, reports the lack of gold once and offers the item again.
    EXPECT_EQ(GameModel::myGold, 20);
    EXPECT_FALSE(gallery->inItem);
    EXPECT_EQ(item->state, ItemController::kOffered);
    EXPECT_TRUE(ui_->pressed.empty());
}

TEST_F(GalleryReplayTest, OnlyFourDigitPictureNamesBecomeReplays) {
    prefs().nItems[5] = 3;
    // One name too long, one too short, one of four letters and an empty one.
    for (const char* name : {"12345", "007", "abcd", ""}) {
        SCOPED_TRACE(name);
        // Set directly, since these names belong to no thumbnail that could be pressed.
        gallery->cImg = name;
        gallery->selectReplayPuzzleSize(6);
        EXPECT_EQ(prefs().rpImg, 0);
        EXPECT_EQ(prefs().nItems[5], 3);
    }
}

// Pressing the item moves the tutorial on when the step waits for code 0x8000 and leaves it alone
// for 256.
TEST_F(GalleryReplayTest, TheReplayItemAdvancesOnlyTheTutorialStepWaitingForIt) {
    struct Case {
        int32_t tapCode;
        bool advanced;
    } cases[] = {{0x8000, true}, {256, false}};
    for (const auto& c : cases) {
        GameModel::runningOB = true;
        GameModel::inOBState = GameModel::OB_REPLAY_MOSAIC;
        GameModel::demoATT = c.tapCode;
        engine::LogCapture log;
        gallery->preExecuteItem(GalleryController::kItemReplay);
        EXPECT_EQ(log.contains("Advance OB State"), c.advanced);
        // Leaves the item's flow, so the second case starts from the same state as the first.
        gallery->cancelItem(GalleryController::kItemReplay);
        GameModel::runningOB = false;
    }
}

}  // namespace
