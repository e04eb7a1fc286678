// The hint items on the shipped crossword pane: payment from stock or gold and the out-of-gold path,
// hold-for-hints, the re-arm time, each item's effect on a known board, the enabling schedule, the idle
// bump, tournament moves, and the definition pane against the game's own dictionary service.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dictionary/DictionaryIndex.h"
#include "dictionary/DictionaryService.h"
#include "flow/GameSetupController.h"
#include "platform/Animation.h"
#include "platform/AsyncTestSupport.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/MainThread.h"
#include "platform/SceneLoader.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/headless/HeadlessDevice.h"
#include "platform/headless/HeadlessDriver.h"
#include "platform/net/HttplibClient.h"
#include "puzzle/CrosswordController.h"
#include "puzzle/DefinitionLookup.h"
#include "puzzle/ItemController.h"
#include "puzzle/PlayboardController.h"
#include "startup/GameComponents.h"
#include "support/BoardTexts.h"
#include "support/GameTestFixture.h"
#include "ui/UIController.h"

namespace {

// The interface as the hint items see it: the commands pressed and the dialogs asked for.
class RecordingUI : public UIController {
  public:
    std::vector<std::string> commands;
    int outOfGoldDialogs = 0;
    void hitButtonForced(const std::string& name) override { commands.push_back(name); }
    void hitButtonDebounced(const std::string& name) override { commands.push_back(name); }
    void showOutOfGoldDialog() override { ++outOfGoldDialogs; }
    void changeFrameInterval(int32_t) override {}
    void externalShowMosaicButton(bool) override {}
    void externalShowPlayNextLevelButton(bool) override {}
    void externalShowWordCountUpdate(int32_t) override {}
};

constexpr int32_t kEarn = 0, kStar = 1;
constexpr int32_t kBulbPrice = 25, kGlassPrice = 35, kSwapPrice = 15;

// The three-word board (4 x 4) reads, row by row, " R I", " S W", "RAEN", " T  ": EARN across row 3
// (A and N crossings), STAR down column 2, WIN down column 4; the other letters are movable.
class HintItemsTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        useSourceScenes();
        engine::Input::reset();
        GameModel::InitGameModel();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::gameScores = std::make_shared<GameScores>();
        GameModel::theWordLibrary = std::make_shared<WordLibrary>(testboards::threeWordLibrary());
        GameModel::theUIState = UIController::UI_IN_CROSSWORD;
        GameModel::internetState = 1;
        prefs().celebOn = false;
        prefs().nItems = {0, 0, 0, 0, 0, 0, 0, 0};
        driver_ = std::make_unique<engine::HeadlessDriver>(0.05f);
        ASSERT_TRUE(driver_->engine().loadSceneNow("Setup_Main.Crossword"))
            << driver_->engine().lastLoadError();
        engine::GameObject* cam = driver_->engine().activeScene().createRoot("Camera");
        cam->transform().localPosition = {0, 0, -10};
        camera_ = cam->addComponent<engine::Camera>();
        camera_->orthographicSize = 9.6f;
        // The board's letter tile, as the board part of the main scene has it.
        auto tile = std::make_unique<engine::GameObject>("LetterTile");
        tile->createChild("Char")->addComponent<engine::Text>();
        engine::GameObject* coin = tile->createChild("Coin");
        coin->addComponent<engine::SpriteRenderer>();
        coin->setActive(false);
        driver_->engine().activeScene().addTemplate("LetterTile", std::move(tile));
        pane_ = driver_->find("CrosswordSolverPane0");
        ASSERT_NE(pane_, nullptr);
        cc_ = pane_->getComponent<CrosswordController>();
        setup_.theUIController = &ui_;
        cc_->gameController = &setup_;
        cc_->uiController = &ui_;
    }
    void TearDown() override {
        driver_.reset();
        ItemController::ICUpdateGoldBalance.clear();
        engine::Input::reset();
        GameTest::TearDown();
    }

    static Prefs& prefs() { return *GameModel::gamePrefs; }
    static Playboard& board() { return *GameModel::playboard; }
    engine::HeadlessLightning& lightning() {
        return static_cast<engine::HeadlessLightning&>(engine::Services::lightning());
    }

    // Opens the play screen on the board and waits until the buttons of the level are up and input is open.
    void open(int32_t gamesPlayed, const std::string& stored = testboards::kThreeWords) {
        GameModel::gameScores->local.tgp = gamesPlayed;
        prefs().pbrd = stored;
        pane_->setActive(true);
        cc_->rnd.seed(11);  // the same hint cells on every run
        advance(2.0);
        GameModel::pbInputAllowed = true;
    }
    void advance(double seconds) { driver_->advanceSeconds(seconds); }
    ItemController& item(int32_t n) { return *cc_->itemButton(n); }
    // Offers a button and lets its in animation finish, so that it can be touched.
    void offer(int32_t n, int32_t state = ItemController::kOffered) {
        item(n).state = state;
        advance(0.3);
    }
    engine::Vec2 screenOf(int32_t n) {
        const engine::Vec3 s = camera_->worldToScreen(item(n).gameObject()->worldPosition());
        return {s.x, s.y};
    }
    // A finger lands on the button and lifts after `hold` seconds.
    void press(int32_t n, double hold = 0) {
        const engine::Vec2 at = screenOf(n);
        engine::Input::injectTouch(1, at, engine::TouchPhase::Began);
        driver_->advanceFrames(1);
        if (hold > 0) {
            engine::Input::injectTouch(1, at, engine::TouchPhase::Stationary);
            advance(hold);
        }
        engine::Input::injectTouch(1, at, engine::TouchPhase::Ended);
        driver_->advanceFrames(1);
    }
    std::string text(engine::GameObject* parent, const char* child) const {
        engine::GameObject* o = parent->findQuiet(child);
        auto* t = o ? o->getComponent<engine::Text>() : nullptr;
        return t ? t->text : "<none>";
    }
    bool childShown(int32_t n, const char* child) { return item(n).gameObject()->find(child)->activeSelf(); }
    int lockedCells() const {
        int n = 0;
        for (char c : GameModel::playboard->conArr) n += c == 'I';
        return n;
    }
    // Every locked cell shows the letter its word needs there.
    void expectLockedCellsRight() const {
        const Playboard& b = *GameModel::playboard;
        for (int32_t w = 0; w < static_cast<int32_t>(b.playWords.size()); ++w)
            for (int32_t n = 0; n < b.playWords[w].length(); ++n) {
                const Coord c = b.xyForWordCharIndex(w, n);
                if (b.controlCharAtXY(c.x, c.y) != 'I') continue;
                EXPECT_EQ(b.charFromXY(c.x, c.y), b.playWords[w].w[n]) << c.x << "," << c.y;
            }
    }

    std::unique_ptr<engine::HeadlessDriver> driver_;
    engine::Camera* camera_ = nullptr;
    engine::GameObject* pane_ = nullptr;
    CrosswordController* cc_ = nullptr;
    RecordingUI ui_;
    GameSetupController setup_;
};

// ---------------------------------------------------------------- payment

TEST_F(HintItemsTest, ABulbIsPaidFromStockFirstThenWithGoldAndOutOfGoldChargesNothing) {
    open(7);
    std::vector<std::pair<std::string, int32_t>> balanceEvents;
    ItemController::ICUpdateGoldBalance.subscribe(
        [&](const std::string& code, int32_t dir) { balanceEvents.emplace_back(code, dir); });

    // Two owned: the circle shows the count, not the price; a use takes one and no gold.
    prefs().nItems[0] = 2;
    GameModel::myGold = 100;
    advance(0.1);
    EXPECT_EQ(text(item(0).gameObject(), "Quant"), "2");
    EXPECT_TRUE(childShown(0, "QuantCircle"));
    EXPECT_FALSE(childShown(0, "Cost"));
    press(0);
    EXPECT_EQ(prefs().nItems[0], 1);
    EXPECT_EQ(GameModel::myGold, 100);
    EXPECT_GE(lockedCells(), 1);
    EXPECT_EQ(prefs().uItems[0], 1);

    // Stock gone: the price comes back and the next use is paid in gold. (A revealed letter that
    // completes a word closes input while the word bursts, so the presses leave time for that.)
    advance(0.7);
    press(0);
    advance(0.7);
    EXPECT_EQ(prefs().nItems[0], 0);
    advance(0.1);
    EXPECT_TRUE(childShown(0, "Cost"));
    EXPECT_FALSE(childShown(0, "QuantCircle"));
    press(0);
    EXPECT_EQ(GameModel::myGold, 100 - kBulbPrice);
    EXPECT_EQ(prefs().cItems[0], kBulbPrice);
    EXPECT_EQ(prefs().dH, 3 * kBulbPrice);
    EXPECT_EQ(GameModel::gameScores->offline.gpc, kBulbPrice) << "the spend is booked in the pending scores";
    EXPECT_EQ(balanceEvents, (std::vector<std::pair<std::string, int32_t>>{{"gp", -1}}));
    expectLockedCellsRight();

    // Five gold against a price of 25: the dialog, and nothing consumed or revealed.
    advance(0.7);
    GameModel::myGold = 5;
    const int32_t uses = prefs().uItems[0];
    const std::string conArr = board().conArr;
    press(0);
    EXPECT_EQ(ui_.outOfGoldDialogs, 1);
    EXPECT_EQ(GameModel::myGold, 5);
    EXPECT_EQ(prefs().uItems[0], uses);
    EXPECT_EQ(board().conArr, conArr);
    EXPECT_EQ(item(0).state, ItemController::kOffered);

    // The same press during a tutorial step that allows it is free.
    advance(0.7);
    GameModel::runningOB = true;
    GameModel::demoATT = 1 << (0 + 10);
    press(0);
    EXPECT_EQ(GameModel::myGold, 5);
    EXPECT_NE(board().conArr, conArr);
    EXPECT_EQ(ui_.outOfGoldDialogs, 1);
}

TEST_F(HintItemsTest, ATutorialStepBlocksButtonsItDoesNotAllowAndAGlassPickBlocksTheOthers) {
    open(7);
    prefs().nItems[0] = 3;
    GameModel::runningOB = true;
    GameModel::demoATT = 1 << (1 + 10);  // only the zap
    press(0);
    EXPECT_EQ(prefs().nItems[0], 3);
    GameModel::runningOB = false;
    advance(0.4);
    GameModel::pbInputType = 1;
    press(0);
    EXPECT_EQ(prefs().nItems[0], 3);
    GameModel::pbInputType = 0;
    advance(0.4);
    press(0);
    EXPECT_EQ(prefs().nItems[0], 2);
}

TEST_F(HintItemsTest, AfterAReleaseTheButtonIgnoresPressesForItsRearmTime) {
    open(7);
    prefs().nItems[0] = 5;
    prefs().nItems[3] = 0;
    press(0);
    EXPECT_EQ(prefs().nItems[0], 4);
    GameModel::pbInputAllowed = true;  // whatever word the bulb completed
    press(0);                          // 0.05 s after the release, inside the bulb's 0.3 s
    EXPECT_EQ(prefs().nItems[0], 4);
    advance(0.2);
    GameModel::pbInputAllowed = true;
    press(0);
    EXPECT_EQ(prefs().nItems[0], 3);
    EXPECT_FLOAT_EQ(ItemController::rearmTime(1), 1.0f);
    EXPECT_FLOAT_EQ(ItemController::rearmTime(3), 0.1f);
}

TEST_F(HintItemsTest, HoldForHintsNeedsAOneSecondHoldAndThreeQuickTapsOpenTheNotice) {
    open(7);
    prefs().hFH = true;
    prefs().nItems[0] = 5;
    press(0);
    advance(0.4);
    press(0);
    EXPECT_EQ(prefs().nItems[0], 5) << "short taps do nothing with hold-for-hints on";
    EXPECT_TRUE(ui_.commands.empty());
    advance(0.4);
    press(0);
    EXPECT_EQ(ui_.commands, std::vector<std::string>{"hfhactive"});
    EXPECT_EQ(prefs().nItems[0], 5);

    // A pause of more than 2 s starts the count again.
    ui_.commands.clear();
    advance(2.5);
    press(0);
    advance(0.4);
    press(0);
    advance(2.5);
    press(0);
    EXPECT_TRUE(ui_.commands.empty());

    // A held press goes through.
    advance(0.4);
    press(0, 1.1);
    EXPECT_EQ(prefs().nItems[0], 4);

    // The definition button never waits for a hold and never charges.
    GameModel::myGold = 0;
    GameModel::activeWord = -1;
    offer(10, ItemController::kOfferedFree);
    press(10);
    EXPECT_TRUE(ui_.commands.empty()) << "no notice for the definition button";
    EXPECT_EQ(GameModel::myGold, 0);
    EXPECT_EQ(ui_.outOfGoldDialogs, 0);
}

TEST_F(HintItemsTest, AFreeButtonKeepsItsBareLookWhileItAnimatesOut) {
    open(7);
    prefs().nItems[3] = 4;
    offer(3, ItemController::kOfferedFree);
    advance(0.5);
    EXPECT_EQ(item(3).inventory, -1);
    for (const char* child : {"Cost", "Coin", "Quant", "QuantCircle"})
        EXPECT_FALSE(childShown(3, child)) << child;
    item(3).state = ItemController::kHidden;
    advance(0.1);
    for (const char* child : {"Cost", "Coin", "Quant", "QuantCircle"})
        EXPECT_FALSE(childShown(3, child)) << child;
    advance(0.5);
    EXPECT_FLOAT_EQ(item(3).gameObject()->transform().localScale.x, 0);
    EXPECT_FALSE(GameModel::itemShowing[3]);
}

// ---------------------------------------------------------------- the reveal and the bulb

TEST_F(HintItemsTest, ARevealTakesTheLetterFromTheWordAndLocksTheCell) {
    open(3);
    // (1,3) needs E; the E stands on (3,3), where R belongs: one swap puts both right and EARN is done.
    EXPECT_EQ(cc_->revealTileAtXY(0, 1, 3, false), 8);
    EXPECT_EQ(board().charFromXY(1, 3), 'E');
    EXPECT_EQ(board().charFromXY(3, 3), 'R');
    EXPECT_EQ(board().controlCharAtXY(1, 3), 'I');
    EXPECT_EQ(GameModel::activeWord, -1) << "no clue update asked";
    advance(0.5);
    EXPECT_EQ(board().playWords[kEarn].f, 1);

    // STAR reads R T A S: the T on (2,2) already stands right and is locked where it is.
    auto put = [&](int32_t x, int32_t y, char c) { board().charArr[board().boardIndexFromXY(x, y)] = c; };
    put(2, 1, 'R');
    put(2, 2, 'T');
    put(2, 4, 'S');
    const std::string before = board().charArr;
    EXPECT_EQ(cc_->revealTileAtXY(0, 2, 2, true), 5);
    EXPECT_EQ(board().charArr, before);
    EXPECT_EQ(board().controlCharAtXY(2, 2), 'I');
    EXPECT_EQ(GameModel::activeWord, kStar) << "the revealed word is the one the buttons act on";
    advance(0.3);
    EXPECT_EQ(text(pane_, "Clue"), "Shines at night");

    // A crossing or a locked cell reveals nothing.
    EXPECT_EQ(cc_->revealTileAtXY(0, 2, 3, false), -1);
    EXPECT_EQ(cc_->revealTileAtXY(0, 2, 2, false), -1);
    EXPECT_EQ(board().charArr, before);
}

TEST_F(HintItemsTest, ABulbOnABoardWithNothingLeftIsPaidAndAddsNoMove) {
    GameModel::inTournament = true;
    prefs().tcBrd = testboards::kThreeWords;
    open(7);
    prefs().tMvs = 0;
    prefs().nItems[0] = 9;
    press(0);
    EXPECT_EQ(prefs().tMvs, 1);
    EXPECT_EQ(text(pane_, "WordsInfo"), "1 Moves");
    // Lock every movable cell: nothing is left to hint.
    for (char& c : board().conArr)
        if (c == '0') c = 'I';
    advance(0.7);
    GameModel::pbInputAllowed = true;
    press(0);
    EXPECT_EQ(prefs().nItems[0], 7) << "paid all the same";
    EXPECT_EQ(prefs().tMvs, 1) << "a bulb that finds no cell is no move";
}

// ---------------------------------------------------------------- zap

TEST_F(HintItemsTest, AZapRevealsThreeCellsWithBoltsAndOnlyTheThirdMovesTheClue) {
    open(7);
    prefs().nItems[1] = 1;
    cc_->rnd.seed(7);
    press(1);
    int activeAfterSecond = -2;
    std::vector<double> reveals, strikes;
    for (int frame = 0; frame < 40; ++frame) {
        if (cc_->lHintsGiven == 2) activeAfterSecond = GameModel::activeWord;
        const int32_t given = cc_->lHintsGiven;
        const size_t bolts = lightning().bolts().size();
        driver_->advanceFrames(1);
        if (cc_->lHintsGiven != given) reveals.push_back(engine::Time::time());
        if (lightning().bolts().size() != bolts) strikes.push_back(engine::Time::time());
    }
    EXPECT_EQ(cc_->lHintsGiven, 3);
    // Each reveal waits for the bolt of the one before: about 0.25 s apart, the bolt 0.15 s after.
    ASSERT_EQ(reveals.size(), 3u);
    ASSERT_EQ(strikes.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(strikes[i] - reveals[i], 0.15, 0.06) << i;
        if (i > 0) {
            EXPECT_NEAR(reveals[i] - reveals[i - 1], 0.25, 0.06) << i;
        }
    }
    EXPECT_EQ(activeAfterSecond, -1) << "the first two reveals leave the clue alone";
    EXPECT_NE(GameModel::activeWord, -1);
    EXPECT_NE(text(pane_, "Clue"), "");
    ASSERT_EQ(lightning().bolts().size(), 3u);
    for (const auto& bolt : lightning().bolts()) {
        EXPECT_FLOAT_EQ(bolt.from.y, 16);
        EXPECT_FLOAT_EQ(bolt.from.x, bolt.to.x);
    }
    expectLockedCellsRight();
    // The board with its three locks is stored.
    Playboard stored;
    ASSERT_TRUE(stored.unBundlePlayboard(prefs().pbrd));
    EXPECT_EQ(stored.conArr, board().conArr);
}

// ---------------------------------------------------------------- glass

TEST_F(HintItemsTest, TheGlassArmsPicksACellPaysAndReveals) {
    open(7);
    GameModel::myGold = 100;
    engine::GameObject* prompt = driver_->engine().activeScene().createRoot("PickTileDialog");
    cc_->pickTileDialog = prompt;
    press(2);
    EXPECT_EQ(item(2).state, ItemController::kArmed);
    EXPECT_EQ(GameModel::pbInputType, 1);
    EXPECT_EQ(prompt->transform().localPosition.y, 432);
    EXPECT_EQ(GameModel::myGold, 100) << "arming is not paying";

    // A second press disarms.
    advance(0.4);
    press(2);
    EXPECT_EQ(item(2).state, ItemController::kOffered);
    EXPECT_EQ(GameModel::pbInputType, 0);

    // Armed again, the picked cell gets its letter at once and the glass is paid.
    advance(0.4);
    press(2);
    cc_->revealTileTouched({2, 1});  // needs S, shows R
    driver_->advanceFrames(1);
    EXPECT_EQ(board().charFromXY(2, 1), 'S');
    EXPECT_EQ(board().controlCharAtXY(2, 1), 'I');
    EXPECT_EQ(GameModel::myGold, 100 - kGlassPrice);
    EXPECT_EQ(GameModel::pbInputType, 0);
    EXPECT_EQ(GameModel::activeWord, kStar);
    advance(0.1);
    EXPECT_EQ(item(2).state, ItemController::kOffered);
}

TEST_F(HintItemsTest, TheGlassOnACoinCrossingPaysTheCoinAndOnAShownCrossingChangesNothing) {
    std::string coinBoard = testboards::kThreeWords;
    coinBoard.replace(coinBoard.find("00X0X"), 5, "00H0X");  // a coin under the A of EARN and STAR
    open(7, coinBoard);
    GameModel::myGold = 100;
    const std::string letters = board().charArr;
    cc_->executeItem(2, {2, 3}, true, true);
    EXPECT_EQ(board().controlCharAtXY(2, 3), 'X');
    EXPECT_EQ(GameModel::myGold, 101) << "the coin under the crossing";
    cc_->executeItem(2, {2, 3}, true, true);
    cc_->executeItem(2, {4, 3}, true, true);
    EXPECT_EQ(GameModel::myGold, 101);
    EXPECT_EQ(board().charArr, letters);
}

// ---------------------------------------------------------------- clue switch

TEST_F(HintItemsTest, TheClueSwitchIsFreeOnAHiddenCluePricedOnceThenFree) {
    std::string hiddenClue = testboards::kThreeWords;
    hiddenClue.replace(hiddenClue.find(R"("d":5,"f":0,"c":0)"), 17, R"("d":5,"f":0,"c":4)");  // STAR's
    open(7, hiddenClue);
    GameModel::myGold = 100;
    GameModel::activeWord = kStar;
    cc_->wordTouched(kStar);
    advance(0.4);
    EXPECT_EQ(item(3).state, ItemController::kOfferedFree);

    press(3);
    advance(0.3);
    EXPECT_EQ(text(pane_, "Clue"), "Shines at night");
    EXPECT_EQ(cc_->getCurClueID(), 502);
    EXPECT_EQ(item(3).state, ItemController::kOffered);
    EXPECT_EQ(GameModel::myGold, 100);

    press(3);
    advance(0.3);
    EXPECT_EQ(text(pane_, "Clue"), "Film lead");
    EXPECT_EQ(board().playWords[kStar].c, CLUE_SECOND_BOUGHT | CLUE_SECOND_SHOWING);
    EXPECT_EQ(GameModel::myGold, 100 - kSwapPrice);
    EXPECT_EQ(item(3).state, ItemController::kOfferedFree);

    press(3);
    advance(0.3);
    EXPECT_EQ(text(pane_, "Clue"), "Shines at night");
    EXPECT_EQ(board().playWords[kStar].c, CLUE_SECOND_BOUGHT);
    EXPECT_EQ(GameModel::myGold, 100 - kSwapPrice);
    Playboard stored;
    ASSERT_TRUE(stored.unBundlePlayboard(prefs().pbrd));
    EXPECT_EQ(stored.playWords[kStar].c, CLUE_SECOND_BOUGHT) << "the clue state is stored with the board";
}

TEST_F(HintItemsTest, AClueSwitchWithNoWordInHandChargesNothing) {
    open(7);
    GameModel::myGold = 100;
    prefs().nItems[3] = 1;
    GameModel::activeWord = -1;
    offer(3);
    press(3);
    EXPECT_EQ(GameModel::myGold, 100);
    EXPECT_EQ(prefs().nItems[3], 1);
    EXPECT_EQ(prefs().uItems[3], 0);
    GameModel::inTournament = true;
    GameModel::activeWord = kStar;
    prefs().tMvs = 0;
    advance(0.4);
    press(3);
    EXPECT_EQ(prefs().nItems[3], 0);
    EXPECT_EQ(prefs().tMvs, 0) << "a switch is not a move";
}

// ---------------------------------------------------------------- schedule and idle bump

TEST_F(HintItemsTest, TheButtonsComeUpByGamesPlayed) {
    struct Case {
        int32_t gamesPlayed;
        int32_t bulb, glass, zap;
    };
    const int32_t off = ItemController::kHidden, on = ItemController::kOffered;
    for (const Case& c : {Case{1, off, off, off}, Case{2, off, off, off}, Case{3, on, off, off},
                          Case{5, on, on, off}, Case{7, on, on, on}}) {
        SCOPED_TRACE(c.gamesPlayed);
        pane_->setActive(false);
        open(c.gamesPlayed);
        // Hidden at once or with the out animation: either way not on offer.
        auto shown = [&](int32_t n) { return item(n).state > 0 ? on : off; };
        EXPECT_EQ(shown(0), c.bulb);
        EXPECT_EQ(shown(2), c.glass);
        EXPECT_EQ(shown(1), c.zap);
        EXPECT_EQ(item(3).state, off);
        EXPECT_EQ(item(10).state, off);
    }
}

TEST_F(HintItemsTest, TheIdleBumpComesAfter45QuietSecondsFrom7GamesAndNeverWhileTheGlassPicks) {
    auto bumps = [&] {
        int n = 0;
        for (int32_t i : {0, 1, 2}) {
            auto* sound = item(i).gameObject()->getComponent<engine::AudioSource>();
            for (const std::string& call : sound->calls()) n += call == "play";
        }
        return n;
    };
    open(6);
    advance(50);
    EXPECT_EQ(bumps(), 0) << "not before 7 games";

    pane_->setActive(false);
    open(7);
    GameModel::pbInputType = 1;
    advance(50);
    EXPECT_EQ(bumps(), 0) << "not while the glass waits for a cell";
    GameModel::pbInputType = 0;
    advance(1.5);
    EXPECT_EQ(bumps(), 1);
    // The next one comes 25 to 36 s later.
    advance(24);
    EXPECT_EQ(bumps(), 1);
    advance(13);
    EXPECT_EQ(bumps(), 2);
    // A found word restarts the wait at 45 s.
    cc_->wordFound(2);
    advance(44);
    EXPECT_EQ(bumps(), 2);
    advance(2);
    EXPECT_EQ(bumps(), 3);
}

// ---------------------------------------------------------------- definition pane

// The definition lookup from the play screen through the desktop web client to the game's own dictionary
// service on loopback.
class DefinitionPaneTest : public HintItemsTest {
  protected:
    void SetUp() override {
        HintItemsTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(index_.open(VANTORIL_WORDNET_DIR), std::nullopt);
        http_ = std::make_shared<engine::HttplibClient>();
        engine::Services::setHttp(http_);
        service_ = std::make_unique<backend::DictionaryService>(
            [this](const std::string& w) { return index_.lookup(w); });
        ASSERT_EQ(service_->start(), std::nullopt);
        useAddress(service_->address());
        GameModel::analyticsReady = true;
    }
    void TearDown() override {
        if (http_) http_->waitIdle();
        if (service_) service_->stop();
        DefinitionLookup::stopEmbeddedService();
        HintItemsTest::TearDown();
    }
    void useAddress(const std::string& address) {
        folder_.write("settings.json", "{\"dictionaryBaseUrl\": \"" + address + "\"}");
        ASSERT_TRUE(engine::Settings::load((folder_.path() / "settings.json").string()));
    }
    // Presses the definition button on a found word and runs frames until the pane is asked for.
    void lookUp(int32_t word) {
        GameModel::activeWord = word;
        offer(10, ItemController::kOfferedFree);
        press(10);
        EXPECT_TRUE(cc_->gettingDef);
        ASSERT_TRUE(testsupport::drainUntil([&] {
            driver_->advanceFrames(1);
            return !ui_.commands.empty();
        }));
        EXPECT_FALSE(cc_->gettingDef);
        EXPECT_EQ(ui_.commands, std::vector<std::string>{"definition"});
        EXPECT_EQ(analytics().eventsNamed("get_definition").size(), 1u);
    }

    backend::DictionaryIndex index_;
    testsupport::TempFolder folder_;
    std::shared_ptr<engine::HttplibClient> http_;
    std::unique_ptr<backend::DictionaryService> service_;
};

TEST_F(DefinitionPaneTest, AFoundWordShowsItsMeaningsInThePane) {
    open(7);
    lookUp(kEarn);
    EXPECT_EQ(GameModel::defWord, "EARN");
    EXPECT_EQ(GameModel::defDefinition.rfind("<b>verb</b>\n1. ", 0), 0u) << GameModel::defDefinition;
    EXPECT_EQ(GameModel::myGold, 0);
}

TEST_F(DefinitionPaneTest, AnUnknownWordAndADeadServiceShowTheFailureText) {
    open(7);
    board().playWords[kEarn].w = "EAQZ";
    lookUp(kEarn);
    EXPECT_EQ(GameModel::defWord, "EAQZ");
    EXPECT_EQ(GameModel::defDefinition, DefinitionLookup::kFailureText);

    ui_.commands.clear();
    analytics().clear();
    service_->stop();
    advance(1.1);
    lookUp(kStar);
    EXPECT_EQ(GameModel::defWord, "STAR");
    EXPECT_EQ(GameModel::defDefinition, DefinitionLookup::kFailureText);
}

TEST_F(DefinitionPaneTest, AClosedScreenDropsTheAnswerAndCanAskAgain) {
    open(7);
    GameModel::activeWord = kEarn;
    cc_->executeItem(10, {}, false, false);
    EXPECT_TRUE(cc_->gettingDef);
    pane_->setActive(false);
    EXPECT_FALSE(cc_->gettingDef);
    http_->waitIdle();
    driver_->advanceFrames(2);
    EXPECT_TRUE(ui_.commands.empty()) << "no pane over a screen that is gone";
}

}  // namespace
