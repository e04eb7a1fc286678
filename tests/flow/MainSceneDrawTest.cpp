// What the shipped main scene draws: the play screen's tiles with their letters, the HUD inside the
// screen on phone and tablet, no chest while no reward sequence runs, nothing of the HUD over the board
// while it leaves for the reward sequence, and a words counter that holds its number and label.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bot/PlayBot.h"
#include "flow/GameSetupController.h"
#include "platform/AssetDelivery.h"
#include "platform/Camera.h"
#include "platform/DrawList.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/MainThread.h"
#include "platform/Scene.h"
#include "platform/SceneLoader.h"
#include "platform/Time.h"
#include "platform/Worker.h"
#include "platform/headless/HeadlessDriver.h"
#include "startup/GameComponents.h"
#include "support/GameTestFixture.h"
#include "support/SyntheticLibrary.h"
#include "ui/UIController.h"

namespace {

using engine::DrawItem;
using engine::GameObject;
using engine::Rect;

Rect boundsOf(const DrawItem& item) {
    return item.bounds();
}

// An item passes only if it has some area and lies within the screen to half a pixel on each side,
// so rounding at an edge does not fail it. An item of zero width or height counts as not inside,
// even in the middle of the screen.
bool insideScreen(const DrawItem& item) {
    const Rect b = boundsOf(item);
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    return b.width > 0 && b.height > 0 && b.x >= -0.5f && b.y >= -0.5f && b.x + b.width <= w + 0.5f &&
           b.y + b.height <= h + 0.5f;
}

// The walk starts at the object itself, so an object with the given name counts as under it. Names
// are compared whole, and a null object gives false.
bool under(const GameObject* go, const std::string& name) {
    for (; go; go = go->parent())
        if (go->name() == name) return true;
    return false;
}

// A tile is known by its name alone: lower-case "char" and four characters more. The case matters,
// because the letter object below each tile is called "Char" and must not be taken for a tile.
bool isTile(const GameObject* go) {
    return go && go->name().rfind("char", 0) == 0 && go->name().size() == 8;
}

// The comparisons are strict, so rectangles that only touch do not overlap: with a spanning x 0 to
// 10 and b spanning 10 to 20, b.x < a.x + a.width is 10 < 10 and the answer is false.
bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The first rectangle is the inner one, and swapping the two turns the question round. With the
// default slack, an inner edge at 100.4 still fits an outer edge at 100, while 100.6 does not.
bool inside(const Rect& in, const Rect& out, float slack = 0.5f) {
    return in.x >= out.x - slack && in.y >= out.y - slack && in.x + in.width <= out.x + out.width + slack &&
           in.y + in.height <= out.y + out.height + slack;
}

// The contrast ratio of two colours (WCAG relative luminance, sRGB channels).
double contrast(const engine::Color& a, const engine::Color& b) {
    auto lum = [](const engine::Color& c) {
        auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
    };
    const double x = lum(a), y = lum(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The name becomes the suffix of the generated test names as well as a part of the failure
// messages, so it must be unique and made of letters, digits or underscores only.
struct Device {
    int32_t deviceType;
    int width;
    int height;
    const char* name;
};
const Device kDevices[] = {{0, 1080, 2340, "phone"}, {1, 1536, 2048, "tablet"}};

class MainSceneDrawTest : public GameTest, public ::testing::WithParamInterface<Device> {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        useSourceScenes();
        // The worker is shared by the whole process, so TearDown has to switch this back for the
        // tests that follow.
        engine::Worker::shared().setInline(true);
    }
    void TearDown() override {
        // The engine goes first. Reads still under way are then waited for while the hook and the
        // root they began with are in place, and only after that are the two put back.
        driver_.reset();
        engine::AssetDelivery::waitForReads();
        engine::AssetDelivery::setReadHook(nullptr);
        // Only mainScreen fills this in, so a test that never calls it leaves the root alone.
        // Being optional, it can tell a saved empty path from nothing saved.
        if (restoreDelivered_) engine::AssetDelivery::setRoot(*restoreDelivered_);
        engine::Screen::reset();
        engine::Worker::shared().setInline(false);
        GameTest::TearDown();
    }
    // Builds a fresh game for one device: model, scores and library first, the scene last, so that
    // the scene starts on the finished state. The number of games played picks the course: with 0
    // the first board opens by itself, with 1 the main screen comes up. It returns void because
    // ASSERT_TRUE needs that, and a failed load ends this function only.
    void start(const Device& d, int32_t gamesPlayed) {
        // An engine from an earlier call is destroyed before the model and the screen size it runs
        // on are replaced.
        driver_.reset();
        engine::Screen::set(d.width, d.height, 320);
        GameModel::deviceType = d.deviceType;
        GameModel::InitGameModel();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        GameModel::gameScores->local.tgp = gamesPlayed;
        GameModel::loadWordFreq();
        GameModel::theWordLibrary = std::make_shared<WordLibrary>(testlib::syntheticLibrary());
        driver_ = std::make_unique<engine::HeadlessDriver>(0.05f);
        driver_->setWaitForBackground(true);
        ASSERT_TRUE(driver_->engine().loadSceneNow("Setup_Main")) << driver_->engine().lastLoadError();
    }
    // A returning player's main screen, up and settled; its interface controller.
    UIController* mainScreen(const Device& d) {
        // The skin's atlas, from the build tree's delivered assets.
        const std::string deliveredBefore = engine::AssetDelivery::root();
        engine::AssetDelivery::setRoot(std::filesystem::path(VANTORIL_BUILD_ASSETS).parent_path().string());
        restoreDelivered_ = deliveredBefore;
        start(d, 1);
        driver_->advanceSeconds(2.0);
        // The skin's art arrives from the delivered-asset store, however slowly the machine reads.
        for (int i = 0; i < 200 && !GameModel::skinMainAtlas; ++i) {
            // Waiting for the reads is not enough, since the atlas is set while frames run. Each
            // turn therefore finishes the reads and then runs one frame, up to 200 turns.
            engine::AssetDelivery::waitForReads();
            driver_->advanceFrames(1);
        }
        if (GameModel::theUIState != UIController::UI_IN_MAIN || !GameModel::skinMainAtlas) return nullptr;
        GameObject* setup = driver_->engine().findGlobal("GameSetup");
        return setup ? setup->getComponent<GameSetupController>()->theUIController : nullptr;
    }
    // Each call builds a new list for the present moment. Its items are in drawing order, later
    // ones on top, and point at objects of the running scene, so read a list before the next frame
    // is run.
    engine::DrawList draw() {
        engine::DrawList list;
        drawer_.build(driver_->engine(), list);
        return list;
    }

    std::optional<std::string> restoreDelivered_;
    engine::SceneDrawer drawer_;
    std::unique_ptr<engine::HeadlessDriver> driver_;
};

TEST_P(MainSceneDrawTest, PlayScreenShowsEveryTileWithItsLetterInsideTheScreenAndNoChest) {
    {
        const Device& d = GetParam();
        // A loaded machine: the skin's reads (its art is missing here, so skin 0 is asked for again, which
        // leaves the board) answer only once the board is up, or after 0.2 s. Frames that
        // wait for what they asked take the same course however late the answers come.
        auto released = std::make_shared<std::atomic<bool>>(false);
        engine::AssetDelivery::setReadHook([released](const std::string& path) {
            if (path.rfind("Assets/Skins/", 0) != 0) return;
            // The bounded wait matters when an assertion below ends the test before the flag is
            // set: the reads still finish, and the wait for them in TearDown cannot hang.
            for (int i = 0; i < 40 && !*released; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        start(d, 0);
        // A new player's first board comes up by itself; the tiles have finished appearing 3 s on.
        for (int i = 0; i < 600 && GameModel::theUIState != UIController::UI_IN_CROSSWORD; ++i)
            driver_->advanceFrames(1);
        ASSERT_EQ(GameModel::theUIState, UIController::UI_IN_CROSSWORD) << d.name;
        *released = true;
        // This is real time, not game time. It is ten times the hook's 5 ms sleep, so a waiting
        // read has time to notice the flag and go on before the next frames run.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        driver_->advanceSeconds(3.0);
        ASSERT_EQ(GameModel::gameState, GameModel::GS_IN_GAME) << d.name;
        const engine::DrawList list = draw();

        std::vector<const GameObject*> tiles, letters;
        // These hold positions in the list, side by side with the two vectors above: tileAt[n]
        // belongs to tiles[n], letterAt[n] to letters[n]. A position doubles as the drawing order
        // compared below.
        std::vector<size_t> tileAt, letterAt;
        bool chest = false, gold = false;
        for (size_t i = 0; i < list.items.size(); ++i) {
            const DrawItem& item = list.items[i];
            const GameObject* go = item.object;
            if (!go) continue;
            chest = chest || under(go, "RewardBox");
            if (isTile(go) && item.source != DrawItem::Source::Text) {
                EXPECT_TRUE(insideScreen(item)) << d.name << " " << go->name();
                tiles.push_back(go);
                tileAt.push_back(i);
            }
            if (go->name() == "Char" && isTile(go->parent()) && item.source == DrawItem::Source::Text) {
                EXPECT_TRUE(insideScreen(item)) << d.name << " " << go->parent()->name();
                EXPECT_FALSE(item.text.empty());
                // The parent tile is stored rather than the letter object, so that letters and
                // tiles can be paired by comparing pointers.
                letters.push_back(go->parent());
                letterAt.push_back(i);
            }
            if (under(go, "GoldIndicator") && go->name() == "Balance") {
                gold = true;
                EXPECT_TRUE(insideScreen(item)) << d.name;
            }
        }
        // The first board: "PLAY", "CLUE" and "KEY" on nine cells.
        EXPECT_EQ(tiles.size(), 9u) << d.name;
        // The three words have 4 + 4 + 3 = 11 letters. Two cells are shared where words cross,
        // which leaves nine. A tile drawn in two picture items would be counted twice and break
        // the count above.
        ASSERT_EQ(letters.size(), 9u) << d.name;
        for (size_t k = 0; k < letters.size(); ++k) {
            for (size_t t = 0; t < tiles.size(); ++t) {
                if (tiles[t] != letters[k]) continue;
                EXPECT_LT(tileAt[t], letterAt[k]) << d.name << ": the letter is drawn over its tile";
                const Rect tb = boundsOf(list.items[tileAt[t]]), lb = boundsOf(list.items[letterAt[k]]);
                // Only the horizontal centres are compared, with a quarter of the tile's width
                // allowed: on a tile from 0 to 100 the letter's centre may lie between 25 and 75.
                EXPECT_NEAR(tb.x + tb.width / 2, lb.x + lb.width / 2, tb.width / 4) << d.name;
            }
        }
        EXPECT_TRUE(gold) << d.name << ": the gold balance shows during play";
        EXPECT_FALSE(chest) << d.name << ": no chest while no reward sequence runs";
    }
}

TEST_P(MainSceneDrawTest, MainScreenShowsThePlayButtonAndBalanceInsideTheScreenAndNoIdleSequence) {
    {
        const Device& d = GetParam();
        start(d, 1);
        driver_->advanceSeconds(2.0);
        ASSERT_EQ(GameModel::theUIState, UIController::UI_IN_MAIN) << d.name;
        const engine::DrawList list = draw();
        bool playLabel = false, balance = false, words = false;
        for (const DrawItem& item : list.items) {
            const GameObject* go = item.object;
            if (!go) continue;
            EXPECT_FALSE(under(go, "RewardBox")) << d.name;
            EXPECT_FALSE(under(go, "BackButton")) << d.name << ": no way back from the main screen";
            EXPECT_FALSE(isTile(go)) << d.name << ": the play screen is closed";
            const bool hud =
                under(go, "PlayGameButton") || under(go, "GoldIndicator") || under(go, "WordsObject");
            if (hud) {
                EXPECT_TRUE(insideScreen(item)) << d.name << " " << go->name();
            }
            // The play button's two labels take turns: the level, then "Play".
            if (under(go, "PlayGameButton") && item.source == DrawItem::Source::Text)
                playLabel = playLabel || item.text == "Level 2" || item.text == "Play";
            if (go->name() == "Balance" && under(go, "GoldIndicator")) balance = true;
            if (go->name() == "WordsValue") words = true;
        }
        // If neither label was found, every item drawn under the button is reported with its text,
        // so the log shows what stood there instead.
        if (!playLabel) {
            for (const DrawItem& item : list.items)
                if (item.object && under(item.object, "PlayGameButton"))
                    ADD_FAILURE() << item.object->name() << " '" << item.text << "'";
        }
        EXPECT_TRUE(playLabel) << d.name;
        EXPECT_TRUE(balance) << d.name;
        EXPECT_TRUE(words) << d.name;

        // The play button, grown to the top of its bounce (1.15 of its resting size), stays clear of the
        // progress bar below it.
        Rect button{};
        bool haveButton = false;
        for (const DrawItem& item : list.items) {
            const GameObject* go = item.object;
            if (go && go->name() == "PlayGameButton") button = item.bounds(), haveButton = true;
        }
        ASSERT_TRUE(haveButton) << d.name;
        // The bar's frame, where the camera shows it (its art comes with the skin, which is not loaded here).
        GameObject* frame = driver_->engine().findGlobal("ProgressBarComp");
        frame = frame ? frame->findQuiet("ProgressBar/Frame") : nullptr;
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(engine::Camera::main(), nullptr);
        const engine::Vec3 at = frame->worldPosition();
        // The frame's position is taken as its centre and its height as unscaled, so half the
        // height is added in world units before the camera turns the point into pixels.
        const float barTop =
            engine::Camera::main()->worldToScreen({at.x, at.y + frame->rect().sizeDelta.y / 2, 0}).y;
        // Only the top edge matters here: y + height gives barTop, and the zero width is never
        // read.
        const Rect bar{0, 0, 0, barTop};
        const GameObject* pb = driver_->engine().findGlobal("PlayGameButton");
        ASSERT_NE(pb, nullptr);
        // The button may be caught at any point of its bounce, so the peak is worked out relative
        // to the scale it has now. On the phone the peak is 1.15 * 1.25 = 1.4375. If the scale is
        // now 1.25, the drawn button still has to grow by 1.15.
        const float peak = 1.15f * (d.deviceType == 1 ? 1.0f : 1.25f) / pb->transform().localScale.x;
        // Screen y grows upwards and the button grows about its centre. Drawn at y 1000 with
        // height 200 and a peak of 1.15, its centre is 1100 and its lowest edge 1100 - 115 = 985,
        // which must stay above the bar's top.
        const float bottom = button.y + button.height / 2 - peak * button.height / 2;
        EXPECT_GT(bottom, bar.y + bar.height)
            << d.name << ": the bouncing play button covers the progress bar";
    }
}

TEST_P(MainSceneDrawTest, NoHudPieceDrawsOverTheBoardWhileItLeavesForTheRewards) {
    const Device& d = GetParam();
    start(d, 1);
    TouchHand hand;
    PlayBotOptions options;
    options.levels = 1;
    options.print = [](const std::string&) {};
    PlayBot bot(options, hand);
    int leavingFrames = 0;
    bool counterShown = false;
    // The bot plays one level and then stops running, which ends the loop. The 3000 frames are a
    // limit for a bot that gets stuck.
    for (int i = 0; i < 3000 && bot.status() == PlayBot::Status::Running; ++i) {
        // The bot acts before the frame that takes in its touches, and is given the same 0.05 step
        // that start gives the driver, so both count time alike.
        bot.frame(driver_->engine(), 0.05f);
        driver_->advanceFrames(1);
        if (GameModel::theUIState != UIController::UI_IN_WORDSCOUNT) continue;
        // The hand-over: the board shrinks away while the words counter and the progress bar come in.
        const engine::DrawList list = draw();
        std::vector<Rect> tiles, hud;
        for (const DrawItem& item : list.items) {
            const GameObject* go = item.object;
            // Pieces faded to almost nothing, judged by their first vertex, and pieces shrunk
            // below one pixel cannot be seen, so they may lie over each other without failing the
            // test.
            if (!go || item.vertices.empty() || item.vertices.front().color.a < 0.02f) continue;
            const Rect b = boundsOf(item);
            if (b.width < 1 || b.height < 1) continue;
            if (isTile(go) && item.source != DrawItem::Source::Text) tiles.push_back(b);
            if (under(go, "WordsObject") || under(go, "ProgressBarComp")) hud.push_back(b);
        }
        if (!tiles.empty()) ++leavingFrames;
        counterShown = counterShown || !hud.empty();
        for (const Rect& t : tiles)
            for (const Rect& h : hud)
                ASSERT_FALSE(overlap(t, h)) << d.name << ": a HUD piece is drawn over a leaving tile";
    }
    // Without these two checks the test would also pass if the hand-over never happened or one
    // side of it was never drawn, as there would be no pairs to compare.
    EXPECT_GT(leavingFrames, 0) << d.name << ": the board was never seen leaving";
    EXPECT_TRUE(counterShown) << d.name << ": the words counter never came in";
}

TEST_P(MainSceneDrawTest, WordsCounterHoldsItsNumberAndLabelAtEveryWidth) {
    const Device& d = GetParam();
    UIController* ui = mainScreen(d);
    ASSERT_NE(ui, nullptr) << d.name << ": no main screen";
    GameObject* counter = driver_->engine().findGlobal("WordsObject");
    ASSERT_NE(counter, nullptr);
    // One value of every bubble width, the longest a record can hold last.
    for (const int32_t words : {0, 99, 100, 999, 9999, 99999, 999999, 1000000, 2147483647}) {
        SCOPED_TRACE(std::string(d.name) + " " + std::to_string(words));
        GameModel::gameScores->local.twf = words;
        ui->updateFullDisplay();
        // The display is updated first and one frame is run after it, so the items drawn below
        // show the new number and not that of the previous turn.
        driver_->advanceFrames(1);
        Rect bar{}, bubble{}, value{}, label{};
        std::optional<engine::Color> face, outline;
        // One bit for each part found: 1 bar, 2 bubble, 4 number, 8 label. All four make 15; a
        // missing number, for example, leaves 11.
        int seen = 0;
        // The list is a temporary, but looping over its member keeps the whole list alive until
        // the loop ends.
        for (const DrawItem& item : draw().items) {
            const GameObject* go = item.object;
            if (!go || item.vertices.empty()) continue;
            if (go == counter) bar = boundsOf(item), seen |= 1;
            if (go->name() == "WordsBubble") bubble = boundsOf(item), seen |= 2;
            if (go->name() == "WordsValue" && item.source == DrawItem::Source::Text)
                value = boundsOf(item), seen |= 4;
            // The label arrives as separate text items for its outline and its face. The
            // conditional picks which of the two colours to set, and only the face, with an
            // outline of 0 pixels, supplies the bounds, so the outline's extra width is not
            // measured.
            if (go->name() == "WordsLabel" && item.source == DrawItem::Source::Text) {
                (item.outlinePixels > 0 ? outline : face) = item.vertices[0].color;
                if (item.outlinePixels == 0) label = boundsOf(item), seen |= 8;
            }
        }
        ASSERT_EQ(seen, 15) << "bar, bubble, number and label all drawn";
        EXPECT_TRUE(inside(value, bubble)) << "the number runs out of its bubble";
        EXPECT_TRUE(inside(label, bar)) << "the label runs out of the bar";
        EXPECT_FALSE(overlap(label, bubble)) << "the bubble covers the label";
        // The bar takes each skin's colour, so the label reads against an outline of the opposite
        // lightness, as the clue does.
        ASSERT_TRUE(face && outline) << "the label has no outline";
        // 4.5 is the WCAG level AA minimum for text of normal size. White on a mid grey of 0.5
        // reaches only about 4.0 and would fail.
        EXPECT_GE(contrast(*face, *outline), 4.5);
        const Rect screen{0, 0, static_cast<float>(d.width), static_cast<float>(d.height)};
        EXPECT_TRUE(inside(bubble, screen) && inside(bar, screen)) << "the counter leaves the screen";
    }
}

TEST_P(MainSceneDrawTest, DimmingCoversTheWindowAndLeavesTheBackButtonOnTop) {
    const Device& d = GetParam();
    UIController* ui = mainScreen(d);
    ASSERT_NE(ui, nullptr) << d.name << ": no main screen";
    // The settings screen dims what lies behind it and offers the way back.
    ui->moveToUIState(UIController::UI_IN_SETTINGS, UIController::OP_PUSH, false);
    // The settings screen gets a second of game time to come in, so the dimming is measured at
    // rest.
    driver_->advanceSeconds(1.0);
    const engine::DrawList list = draw();
    // Positions in the drawing order, with -1 for not drawn, which is why they are signed.
    int fadeAt = -1, backAt = -1;
    Rect fade{};
    for (size_t i = 0; i < list.items.size(); ++i) {
        const GameObject* go = list.items[i].object;
        if (!go) continue;
        if (go->name() == "BackgroundFadeButton")
            fadeAt = static_cast<int>(i), fade = boundsOf(list.items[i]);
        // The first item of the back button is kept, but the last one of the dimming. Comparing
        // these two shows that the whole button lies above all of the dimming, not just its
        // topmost piece.
        if (under(go, "BackButton") && backAt < 0) backAt = static_cast<int>(i);
    }
    ASSERT_GE(fadeAt, 0) << d.name << ": no dimming";
    ASSERT_GE(backAt, 0) << d.name << ": no back button";
    EXPECT_GT(backAt, fadeAt) << d.name << ": the back button is dimmed with what lies behind";
    const Rect screen{0, 0, static_cast<float>(d.width), static_cast<float>(d.height)};
    // The screen is the inner rectangle here: the dimming may reach past the window but must not
    // fall short of it by more than half a pixel.
    EXPECT_TRUE(inside(screen, fade)) << d.name << ": the dimming leaves bands of the window bright";
}

// Each test above runs once per device, with the device's name as its suffix, so a new entry in
// kDevices is covered by all of them without further changes.
INSTANTIATE_TEST_SUITE_P(Devices, MainSceneDrawTest, ::testing::ValuesIn(kDevices),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
