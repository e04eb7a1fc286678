// The mosaic board view without a window: the pooled pieces drawn from the record's strings, each
// piece's picture window and outline mask, the title, the skin's art and the picture's arrival.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "mosaic/MosaicController.h"
#include "platform/Graphics.h"
#include "platform/Resources.h"
#include "progression/NeighbourScene.h"

namespace {

using engine::GameObject;

// The fixture gives the controller a bare board and a stored 3 x 3 mosaic whose contents the tests
// know piece by piece. The tests then change the record or the skin and read the result from the
// pieces' transforms and materials, so no window is needed.
class MosaicBoardViewTest : public NeighbourSceneTest {
  protected:
    void SetUp() override {
        NeighbourSceneTest::SetUp();
        // A fixed seed makes the random choices the same on each run.
        GameModel::rnd = engine::Random(3);
        // Only the masks a test registers exist.
        std::filesystem::create_directories(dir_ / "resources");
        engine::Resources::setRoot((dir_ / "resources").string());
        solver = root("MosaicSolver");
        board = solver->createChild("Board");
        for (const char* name : {"BG", "Frame", "HoldFrame", "BGToggle", "MWand"})
            board->createChild(name)->addComponent<engine::SpriteRenderer>();
        mosaic = solver->addComponent<MosaicController>();
        mosaic->uiController = ui_;
        // 3 x 3 main mosaic: 11 and 31 home, 22 on (1, 2), the rest empty; 33 and 13 in the tray.
        prefs().mbrd =
            "110031"
            "220000"
            "000000";
        // The outlines are cut for the same size as the board. The locks take one character a
        // cell, hence nine.
        prefs().mpce = GameModel::jigsawCutPuzzle(3);
        prefs().mlck = std::string(9, '0');
        // The tray string is read two digits at a time in slot order: 33 in slot 1, then 13 in
        // slot 2. As on the board, the first digit is the home column and the second the home row.
        prefs().mhld = "3313";
        prefs().mImg = prefs().mMax = 4;
        run(0.05);
    }
    void TearDown() override {
        engine::Resources::clear();
        NeighbourSceneTest::TearDown();
    }
    // Registers a mask by name alone, with no image behind it. 256 pixels at 100 to the unit give
    // the size of 2.56.
    static void addMask(const std::string& entry) {
        engine::Resources::registerSprite(
            "PuzzlePieces/" + entry,
            engine::Sprite{entry, "", entry + ".png", {0, 0, 256, 256}, {2.56f, 2.56f}});
    }
    // Pooled pieces not in use are inactive, so the active children are the pieces on show.
    std::vector<GameObject*> shown(GameObject* parent) {
        std::vector<GameObject*> out;
        for (const auto& child : parent->children())
            if (child->activeSelf()) out.push_back(child.get());
        return out;
    }
    // The object must have a sprite renderer, as the pieces and the board's parts do; there is no
    // null check.
    static engine::SpriteRenderer& look(GameObject* go) {
        return *go->getComponent<engine::SpriteRenderer>();
    }

    GameObject* solver = nullptr;
    GameObject* board = nullptr;
    MosaicController* mosaic = nullptr;
};

TEST_F(MosaicBoardViewTest, TheStoredBoardAndTrayAreDrawnFromThePoolAndNothingIsSaved) {
    ASSERT_EQ(mosaic->pooledPieces.size(), 100u);
    mosaic->externalShowPuzzle();
    run(1.5);
    const auto onBoard = shown(mosaic->piecesRoot);
    ASSERT_EQ(onBoard.size(), 3u);
    // The scale of a piece on the board: its window is wider than its cell, leaving room for the
    // tabs, and is divided by the three cells of a side.
    const float a = MosaicController::kPieceWindow / 3;
    struct Expect {
        const char* name;
        int cx, cy;  // the cell it lies on
        int hx, hy;  // its home
    };
    // The board is 9.5 wide and centred on 0, so the cells are 3.167 apart. Column 1 lies at 0.5 x
    // 3.167 - 4.75 = -3.167, and row 2 at 4.75 - 1.5 x 3.167 = 0. Piece 22 is the telling case, as
    // it lies away from its home cell.
    for (const Expect& e : {Expect{"11", 1, 1, 1, 1}, Expect{"31", 3, 1, 3, 1}, Expect{"22", 1, 2, 2, 2}}) {
        GameObject* go = mosaic->piecesRoot->findQuiet(e.name);
        ASSERT_NE(go, nullptr) << e.name;
        const engine::Vec3 at = go->transform().localPosition;
        EXPECT_NEAR(at.x, (e.cx - 0.5f) * 9.5f / 3 - 4.75f, 1e-4f) << e.name;
        EXPECT_NEAR(at.y, 4.75f - (e.cy - 0.5f) * 9.5f / 3, 1e-4f) << e.name;
        EXPECT_FLOAT_EQ(at.z, -1);
        EXPECT_NEAR(go->transform().localScale.x, a, 1e-4f) << e.name;
        const auto& sr = look(go);
        EXPECT_FLOAT_EQ(sr.color.a, 1) << e.name;
        EXPECT_FLOAT_EQ(sr.material.getFloat("_Border"), 0) << e.name;
        // The window of its home cell, wherever it lies.
        const float cell = 1.0f / 3, b = (MosaicController::kPieceWindow * cell - cell) / 2;
        // The window starts b before the cell, where b is half of what the window has beyond it.
        const auto offset = sr.material.getVector("_Offset");
        EXPECT_NEAR(offset[0], cell * (e.hx - 1) - b, 1e-5f) << e.name;
        // Picture rows are counted from the bottom while board rows are counted from the top,
        // hence 3 - hy: home row 1 starts at 2/3 of the height.
        EXPECT_NEAR(offset[1], cell * (3 - e.hy) - b, 1e-5f) << e.name;
        EXPECT_NEAR(sr.material.getVector("_Scale")[0], MosaicController::kPieceWindow * cell, 1e-5f);
    }
    const auto inTray = shown(mosaic->holderPieces);
    ASSERT_EQ(inTray.size(), 2u);
    for (auto [name, slot] : {std::pair{"33", 1}, {"13", 2}}) {
        GameObject* go = mosaic->holderPieces->findQuiet(name);
        ASSERT_NE(go, nullptr) << name;
        // Slots are one unit apart and slot 1 is at -2.5, so slot 2 is at -1.5.
        EXPECT_FLOAT_EQ(go->transform().localPosition.x, slot - 1 - 2.5f) << name;
        EXPECT_FLOAT_EQ(go->transform().localScale.x, MosaicController::kTrayScale) << name;
        EXPECT_FLOAT_EQ(look(go).material.getFloat("_Border"), 1) << name;
    }
    // Opening the stored state and opening it again write nothing.
    mosaic->dismissBoard();
    run(0.5);
    mosaic->externalShowPuzzle();
    run(1.5);
    EXPECT_EQ(shown(mosaic->piecesRoot).size(), 3u);
    // A save would have created this file, so its absence shows that drawing and closing the board
    // leave the record unwritten.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "prefsV2.dat"));
}

// With the board empty all nine pieces are in the tray, more than its six open slots can show side
// by side.
TEST_F(MosaicBoardViewTest, HiddenTrayPiecesLieOnThePilesBehindTheEndSlots) {
    prefs().mbrd = std::string(18, '0');
    prefs().mhld = "11213112223213233300";  // nine pieces and a stray empty the repair drops
    mosaic->externalShowPuzzle();
    run(1.5);
    ASSERT_EQ(shown(mosaic->holderPieces).size(), 9u);
    // Slots 7 to 9 lie on the right pile, behind slot 6, a little askew.
    for (const char* name : {"13", "23", "33"}) {
        GameObject* go = mosaic->holderPieces->findQuiet(name);
        ASSERT_NE(go, nullptr) << name;
        // 2.5 is the place of slot 6 (6 - 1 - 2.5). The tolerance leaves room for the small shift
        // of each piece, and the higher z puts it behind the front pieces at -1.
        EXPECT_NEAR(go->transform().localPosition.x, 2.5f, 0.061f) << name;
        EXPECT_GT(go->transform().localPosition.z, -1) << name;
        EXPECT_LE(std::abs(go->transform().localRotationZ), 10) << name;
    }
}

TEST_F(MosaicBoardViewTest, EachOutlineUsesTheFirstMaskOfItsQuarterTurnsThatExists) {
    struct Case {
        const char* shape;
        std::vector<std::string> masks;
        const char* cutter;
        float rotation;
    };
    // An exact mask wins even when a turned one exists, as in the first case. Otherwise a turned
    // mask is used together with the rotation that makes it fit. With no match, or no outline
    // stored, the plain mask 00 is used unturned.
    const Case cases[] = {
        {"81", {"81", "06"}, "PuzzlePieces/81", 0}, {"81", {"60"}, "PuzzlePieces/60", 90},
        {"81", {"18"}, "PuzzlePieces/18", 180},     {"81", {"06"}, "PuzzlePieces/06", -90},
        {"81", {}, "PuzzlePieces/00", 0},           {"", {"81"}, "PuzzlePieces/00", 0},
    };
    mosaic->repairHoldingPieces();
    for (const Case& c : cases) {
        // Drops the masks of the case before, which could otherwise be found first. The root has
        // to be set again afterwards.
        engine::Resources::clear();
        engine::Resources::setRoot((dir_ / "resources").string());
        for (const auto& m : c.masks) addMask(m);
        // Cell (1, 1) has the outline; an empty string has none at all.
        prefs().mpce = std::string(c.shape).empty() ? "" : std::string(c.shape) + std::string(16, '0');
        // A new piece for each case, so no cutter or rotation is carried over from the last one.
        GameObject* go = mosaic->GetPooledPiece();
        ASSERT_NE(go, nullptr);
        mosaic->setMosaicPieceCharacteristics(go, "11");
        EXPECT_EQ(look(go).material.getTexture("_Cutter"), c.cutter) << c.shape << " " << c.masks.size();
        EXPECT_FLOAT_EQ(look(go).material.getFloat("_Rotation"), c.rotation) << c.shape;
    }
}

TEST_F(MosaicBoardViewTest, TheTitleNamesThePictureByItsSeries) {
    struct Case {
        int32_t picture;
        bool shortScreen;
        bool tournament;
        const char* title;
    };
    // A path's pictures are numbered from 0 within blocks of 200, and the title counts from 1:
    // 1007 is number 8 and 3999, in the block from 3800, is number 200. Tournament pictures drop
    // the 9000, and main pictures keep their number. A short screen shortens the word, and a
    // running tournament shows the moves instead.
    const Case cases[] = {
        {1007, false, false, "Critters 8"}, {1007, true, false, "Crit 8"},
        {1200, false, false, "Vibrant 1"},  {9003, false, false, "Tourn 3"},
        {9003, true, false, "Tour 3"},      {500, false, false, "Mosaic 500"},
        {500, true, false, "Mos 500"},      {3999, false, false, "Asia 200"},
        {12, false, true, "57 Moves"},
    };
    prefs().tMvs = 57;
    for (const Case& c : cases) {
        GameModel::reducedHeight = c.shortScreen;
        GameModel::inTournament = c.tournament;
        mosaic->mosaicIdx = c.picture;
        EXPECT_EQ(mosaic->mosaicName(), c.title) << c.picture;
    }
    // The last case leaves reducedHeight false already, so this is the one static flag to put
    // back.
    GameModel::inTournament = false;
}

TEST_F(MosaicBoardViewTest, TheSkinDressesTheBoardOnceItsAtlasHasLoaded) {
    // No skin atlas yet (a test before may have left one).
    GameModel::skinMainAtlas = nullptr;
    engine::SpriteRenderer& bg = look(board->findQuiet("BG"));
    // A marker: without an atlas the call below must leave the old sprite in place.
    bg.sprite = "before";
    mosaic->setMosaicBackgrounds(GameModel::lastSkin);
    EXPECT_EQ(bg.sprite, "before");

    std::vector<engine::Sprite> sprites;
    for (const char* name : {"MosaicBG", "MosaicFrame", "MosaicHoldFrame", "MBGTog2", "MWand"})
        sprites.push_back({name, "Theme5", "theme5.png", {0, 0, 8, 8}, {0.08f, 0.08f}});
    GameModel::skinMainAtlas = std::make_shared<engine::SpriteAtlas>("Theme5", "theme5.png", sprites);
    engine::Resources::registerAtlas(std::make_shared<engine::SpriteAtlas>(
        "Atlases/FixedAtlas", "fixed.png",
        std::vector<engine::Sprite>{
            {"WhiteBG", "Atlases/FixedAtlas", "fixed.png", {0, 0, 8, 8}, {0.08f, 0.08f}}}));
    prefs().mBG = 2;
    // The event alone has to dress the board; setMosaicBackgrounds is not called again by the test
    // here.
    GameModel::GMSkinAtlasLoaded.raise(5);
    EXPECT_EQ(bg.sprite, "MosaicBG");
    EXPECT_EQ(look(board->findQuiet("Frame")).sprite, "MosaicFrame");
    EXPECT_EQ(look(board->findQuiet("HoldFrame")).sprite, "MosaicHoldFrame");
    // The toggle's sprite follows the brightness setting, here mBG 2.
    EXPECT_EQ(look(board->findQuiet("BGToggle")).sprite, "MBGTog2");
    EXPECT_EQ(look(board->findQuiet("MWand")).sprite, "MWand");
    run(0.5);
    // The skin's background at brightness 2: full colour, strength 0.8.
    EXPECT_FLOAT_EQ(bg.color.r, 1);
    EXPECT_NEAR(bg.material.getFloat("Strength"), 0.8f, 1e-4f);

    // The plain background, dark.
    prefs().sMBG = false;
    prefs().mBG = 0;
    // With the skin's background turned off the plain one comes from the fixed atlas, and
    // brightness 0 takes its colour down to black over the following frames.
    mosaic->setMosaicBackgrounds(5);
    run(1.5);
    EXPECT_EQ(bg.sprite, "WhiteBG");
    EXPECT_NEAR(bg.color.r, 0, 1e-4f);
    // The atlas is static, so it is removed before other tests can find it.
    GameModel::skinMainAtlas = nullptr;
}

TEST_F(MosaicBoardViewTest, APictureArrivingForAnotherSlotChangesNothing) {
    // The placeholder the pieces show until a picture is in.
    engine::Resources::registerSprite(
        "Sprites/0000", engine::Sprite{"0000", "", "0000.png", {0, 0, 512, 512}, {5.12f, 5.12f}});
    mosaic->externalShowPuzzle();
    run(1.5);
    // Cleared as a marker, so that a piece touched by the event can be told from one left alone.
    for (GameObject* go : shown(mosaic->piecesRoot)) look(go).spriteAsset = nullptr;
    // 77 is the replay's picture while the main mosaic is on show, so its arrival must not reach
    // these pieces.
    prefs().rpImg = 77;
    GameModel::GMMosaicSpriteLoaded.raise(77);
    for (GameObject* go : shown(mosaic->piecesRoot)) EXPECT_EQ(look(go).spriteAsset, nullptr);
    // The same event with the main mosaic's own number, 4, gives the pieces a sprite again.
    GameModel::GMMosaicSpriteLoaded.raise(prefs().mImg);
    for (GameObject* go : shown(mosaic->piecesRoot)) EXPECT_NE(look(go).spriteAsset, nullptr);
}

}  // namespace
