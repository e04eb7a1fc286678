// Skin application on the main screen: element codes landing on the objects they dress, the overlay,
// the fallback to skin 0, two quick changes, the theme effects of skins 0, 11, 12 and 905, the storm
// cycle with its full-rate request, and the skin music through the real asset cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/SkinsDB.h"
#include "model/GameModel.h"
#include "platform/Animation.h"
#include "platform/AssetDelivery.h"
#include "platform/AsyncTestSupport.h"
#include "platform/Audio.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Particles.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/headless/HeadlessDriver.h"
#include "storage/Prefs.h"
#include "support/GameTestFixture.h"
#include "ui/SoundtrackController.h"
#include "ui/UIController.h"
#include "ui/UIGradient.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec3;

// At 0.05 s a frame, the four frames several tests run after settling add up to 0.2 s, enough to
// outlast the overlay's 0.15 s fade.
constexpr float kFrame = 0.05f;

// Every sprite the screens take from a skin's main atlas, but the optional foreground.
const char* kSkinSprites[] = {"SetupBackground", "WordsSolvedBG",  "WordsFoundBubble",  "ProgressBG",
                              "ProgressFrame",   "ButSettings",    "ButBack",           "ButPlayNext",
                              "ButTournamentsP", "MosaicSel0",     "ButLeaderboard",    "ButTournaments",
                              "ButMosaic",       "ButLandmarks",   "ButGallery",        "RewardsWheel",
                              "RewardsWheelL2",  "RewardsWheelL3", "ButMPath",          "GoldCoin",
                              "MosaicToken",     "BoardTop",       "WordsRemainBubble", "Starburst"};

// Builds the JSON of an atlas in which each sprite is one pixel in its own column: the 24 listed
// names take columns 0 to 23 and the foreground, when asked for, takes 24. The distinct rectangles
// keep the sprites apart, and all of them fit the 64-pixel-wide texture that writeAssets()
// provides.
std::string atlasJson(bool withForeground) {
    std::string s = R"({"texture": "Theme.png", "sprites": [)";
    int x = 0;
    auto add = [&](const std::string& name) {
        // The counter doubles as the separator flag: it is zero only for the first sprite, so no
        // comma precedes it. The test must stay ahead of the increment in the next statement.
        if (x) s += ",";
        s += R"({"name": ")" + name + R"(", "rect": [)" + std::to_string(x++) + ", 0, 1, 1]}";
    };
    for (const char* name : kSkinSprites) add(name);
    if (withForeground) add("SetupForeground");
    return s + "]}";
}

// The interface controller as the main scene has it, with the two neighbours' calls recorded. It
// listens to the skin loads itself unless the controller's own enable already does.
class RecordingUI : public UIController {
  public:
    // Compares the listener count before and after the base enable. If the base has already
    // subscribed, adding these three listeners would run stageSkin() twice for one load and could
    // hide ordering mistakes in the tests. If it has not, each of the three load events is routed
    // to stageSkin() here.
    void onEnable() override {
        const size_t before = GameModel::GMSkinAtlasLoaded.listenerCount();
        UIController::onEnable();
        if (GameModel::GMSkinAtlasLoaded.listenerCount() != before) return;
        GameModel::GMSkinAtlasLoaded.subscribe(this, [this](int32_t s) { stageSkin(s); });
        GameModel::GMSkinChestAtlasLoaded.subscribe(this, [this](int32_t s) { stageSkin(s); });
        GameModel::GMSkinSoundtrackLoaded.subscribe(this, [this](int32_t s) { stageSkin(s); });
    }
    // Only records the name and does not call the base, so a forced press leaves curState as it
    // was. Tests that need the state to change afterwards must set it themselves.
    void hitButtonForced(const std::string& name) override { pressed.push_back(name); }
    void changeFrameInterval(int32_t fi) override { intervals.push_back(fi); }

    std::vector<std::string> pressed;
    std::vector<int32_t> intervals;
};

// Walks a slash-separated path below the parent, reusing a child that exists and creating one that
// does not, and returns the last object. Reuse lets buildScene() name "Hud/WheelButton" first and
// "Hud/WheelButton/Layer2" later and still get a single button with the layer under it.
GameObject* make(GameObject* parent, const std::string& path) {
    GameObject* at = parent;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string name =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        GameObject* next = at->findQuiet(name);
        at = next ? next : at->createChild(name);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return at;
}

// Returns the component already on the object or adds one, so dressing the same object twice does
// not stack duplicates. The object keeps ownership, and the pointer is good only as long as the
// object lives.
template <class T>
T* with(GameObject* go) {
    if (auto* c = go->getComponent<T>()) return c;
    return go->addComponent<T>();
}

class SkinApplicationTest : public GameTest {
  protected:
    // The asset, main-thread and model state is static and outlives a test, so it is cleared or
    // replaced before anything is built. The skins and their files must be ready before the scene,
    // and one frame runs so that the test body starts with a scene that is already live.
    void SetUp() override {
        GameTest::SetUp();
        engine::MainThread::clear();
        engine::AssetDelivery::reset();
        engine::Resources::clear();
        GameModel::gamePrefs = std::make_shared<Prefs>();
        GameModel::theSkinsDB = std::make_shared<SkinsDB>();
        addSkins();
        writeAssets();
        // The lock picture is absent from the skins' own sprite list, so a match on it can only
        // come from this fixed atlas.
        engine::Resources::registerAtlas(std::make_shared<engine::SpriteAtlas>(
            "Atlases/FixedAtlas", "FixedAtlas.png",
            std::vector<engine::Sprite>{engine::pictureSprite("ButMPathLock", "FixedAtlas.png", 4, 4)}));
        // Progress fills are registered one by one because they come from the resources and not
        // from a skin's atlas. The list matches the skins that have a complete set of files in
        // writeAssets().
        for (int s : {0, 3, 11, 12, 905})
            engine::Resources::registerSprite("ProgressFills/ProgressFill" + std::to_string(s),
                                              engine::pictureSprite("ProgressFill", "fill.png", 4, 4));
        driver_ = std::make_unique<engine::HeadlessDriver>(kFrame);
        buildScene();
        frames(1);
    }
    void TearDown() override {
        // Background reads must finish before the scene and the delivery state go, or a late
        // result could arrive for objects that no longer exist. Some tests end with loads still
        // under way and depend on this wait.
        engine::AssetDelivery::waitForReads();
        driver_.reset();
        engine::AssetDelivery::reset();
        engine::MainThread::clear();
        engine::Resources::clear();
        GameTest::TearDown();
    }

    // Registers a skin under its number with the given element codes. The equal "0000" dates are
    // the setting for a skin without a season; the seasonal test overwrites them on skin 905 to
    // bring it into its period.
    void addSkin(int32_t id, std::map<std::string, std::string> codes) {
        SkinElement s;
        s.id = id;
        s.name = "Skin" + std::to_string(id);
        s.actStart = "0000";
        s.actEnd = "0000";
        s.region = 99;
        s.colors = std::move(codes);
        GameModel::theSkinsDB->skins.insert(id, std::move(s));
    }
    // Skin 3 carries a value for nearly every element, while skin 0 has none. Skins 7 and 8, which
    // the fallback tests request, are not entered here at all.
    void addSkins() {
        addSkin(0, {});
        // Colours are written as three decimal digits a channel, so "128128128" is one grey. An
        // eighteen-digit code holds two colours: "001002003004005006" gives (1, 2, 3) and (4, 5,
        // 6), which the gradient test expects as colour 1 and colour 2. Other codes append numbers
        // of their own widths, worked out where they are checked.
        addSkin(3, {{"pric", "128128128"},
                    {"ctxt", "250250250"},
                    {"mgbg", "001002003004005006"},
                    {"mgfg", "010020030040050060"},
                    {"stbg", "100100100200200200"},
                    {"idbg", "011011011022022022"},
                    {"wnbg", "033033033044044044"},
                    {"trbg", "055055055066066066"},
                    {"obbg", "200201202203204205"},
                    {"stfg", "100110120130140150"},
                    {"pbhl", "2550000003.5202.5"},
                    {"gept", "000500100015002000000010001000100010000000000000"},
                    {"wfpt", "000255000"},
                    {"lcp", "1250"},
                    {"rwl1", "1x0004500090150255000000"},
                    {"rwl2", "0x9999900180120000255000"},
                    {"rwl3", "0x00030"}});
        // The red channel 51 is 0.2 of full scale, which makes the clue text dark; skins 3 and 12
        // use 250 and count as light. The label tint test needs both kinds.
        addSkin(905, {{"pric", "128128128"}, {"ctxt", "051051051"}});
        addSkin(11, {{"pric", "000000255"}});
        addSkin(12, {{"pric", "255000000"}, {"ctxt", "250250250"}});
    }
    // Only skin 12 gets the foreground sprite, which lets a test see it appear and then be
    // cleared. The soundtrack files hold only a short marker and the skin number, enough to be
    // delivered without being real music.
    void writeAssets() {
        for (int s : {0, 3, 11, 12, 905}) {
            const std::string n = std::to_string(s);
            folder_.write("Assets/Skins/Atlases/Theme" + n + ".atlas.json", atlasJson(s == 12));
            folder_.write("Assets/Skins/Atlases/ChestTheme" + n + ".atlas.json", atlasJson(false));
            folder_.write("Assets/Skins/Soundtracks/Theme" + n + ".ogg", "OggS music " + n);
        }
        // Skin 8 has its art but not its music.
        folder_.write("Assets/Skins/Atlases/Theme8.atlas.json", atlasJson(false));
        folder_.write("Assets/Skins/Atlases/ChestTheme8.atlas.json", atlasJson(false));
        // Every atlas names this same texture, so a single file serves them all.
        folder_.write("Assets/Skins/Atlases/Theme.png", testsupport::pngHeader(64, 64));
        // Points the delivery at the temporary folder, which is why the files above are written
        // with their full "Assets/Skins/..." paths. One test later moves this root to a folder
        // that does not exist, to make all loads fail.
        engine::AssetDelivery::setRoot(folder_.path().string());
    }

    // The objects the skin dresses, under the names and paths the main scene gives them.
    void buildScene() {
        // The scene is assembled while this function still owns it and is handed to the engine in
        // the last line. The raw pointers stored in the fixture and in the controller refer to
        // objects the scene owns.
        auto scene = std::make_unique<engine::Scene>("Setup_Main");
        with<engine::SpriteRenderer>(scene->createRoot("Background"));
        with<engine::SpriteRenderer>(scene->createRoot("Foreground"));
        with<engine::AudioSource>(scene->createRoot("WordsUpdateSFX"))->playOnAwake = false;
        GameObject* sound = scene->createRoot("Soundtrack");
        auto* music = with<engine::AudioSource>(sound);
        // Automatic playback is off so that the play calls a test counts come from the code under
        // test and not from the source waking up.
        music->playOnAwake = false;
        soundtrack_ = with<SoundtrackController>(sound);
        canvas_ = scene->createRoot("Canvas");
        pfxRoot_ = scene->createRoot("PFXRoot");

        GameObject* block = make(canvas_, "SkinSwapIBlock");
        with<engine::Image>(block);
        auto* anim = with<engine::Animation>(block);
        anim->playAutomatically = false;
        engine::AnimationClip fade("IBlockFade");
        // The alpha falls from 1 to 0 in 0.15 s. The overlay tests depend on this length: one
        // frame after the dress it must still be running, and four more must end it.
        fade.setCurve("", "color.a", engine::AnimationCurve{{0, 1}, {0.15f, 0}});
        anim->addClip(fade, "IBlockFade");
        // The overlay starts hidden, so finding it active shows that a skin change turned it on.
        block->setActive(false);

        // These four helpers return the object so that one line can both build it and assign it to
        // a controller field. Calls whose result is dropped create children that the controller
        // has to find beneath a parent it already holds.
        auto img = [&](const std::string& path) {
            GameObject* go = make(canvas_, path);
            with<engine::Image>(go);
            return go;
        };
        auto text = [&](const std::string& path) {
            GameObject* go = make(canvas_, path);
            with<engine::Text>(go);
            return go;
        };
        auto grad = [&](const std::string& path) {
            GameObject* go = make(canvas_, path);
            with<UIGradient>(go);
            return go;
        };
        auto particles = [&](const std::string& path) {
            GameObject* go = make(canvas_, path);
            with<engine::ParticleSystem>(go);
            return go;
        };

        GameObject* ui = scene->createRoot("GameSetup");
        ui_ = ui->addComponent<RecordingUI>();
        ui_->skinSwapIBlock = block;
        ui_->pfxRoot = pfxRoot_;
        ui_->theCanvas = canvas_;
        ui_->wordsObject = img("Hud/WordsObject");
        img("Hud/WordsObject/WordsBubble");
        ui_->progressBar = make(canvas_, "Hud/ProgressBar");
        img("Hud/ProgressBar/BG");
        img("Hud/ProgressBar/Frame");
        img("Hud/ProgressBar/Fill");
        ui_->prefsButton = img("Hud/PrefsButton");
        ui_->backButton = img("Hud/BackButton");
        ui_->playNextLevelButton = img("Hud/PlayNext");
        ui_->tournamentsInfoButton = img("Hud/TourInfo");
        ui_->tournamentsMainButton = img("Hud/TourMain");
        ui_->tournamentsMainButtonTime = text("Hud/TourMain/Time");
        ui_->swapMosaicButton = img("Hud/SwapMosaic");
        ui_->leaderboardButton = img("Hud/Leaderboard");
        ui_->mosaicMainButton = img("Hud/MosaicMain");
        ui_->landmarksMainButton = img("Hud/LandmarksMain");
        ui_->mosaicButton = img("Hud/Mosaic");
        ui_->galleryButton = img("Hud/Gallery");
        ui_->rewardWheelButton = img("Hud/WheelButton");
        img("Hud/WheelButton/Layer2");
        img("Hud/WheelButton/Layer3");
        ui_->mosaicPathButton = img("Hud/MosaicPath");
        ui_->rewardButton = make(canvas_, "Hud/Reward");
        img("Hud/Reward/Icon");
        ui_->goldIndicator = make(canvas_, "Hud/Gold");
        img("Hud/Gold/Icon");
        ui_->mosaicTokenIndicator = make(canvas_, "Hud/Tokens");
        img("Hud/Tokens/Icon");
        ui_->rewardWheel = make(canvas_, "Wheel");
        // Each ring gets its own emitter as a child, because the skin moves the emitter to the
        // ring's radius and tints it separately from the ring's image.
        for (const char* layer : {"Layer1", "Layer2", "Layer3"}) {
            img(std::string("Wheel/WheelMech/Wheel/") + layer);
            particles(std::string("Wheel/WheelMech/Wheel/") + layer + "/PGen");
        }
        ui_->crosswordSolverPane = make(canvas_, "Crossword");
        img("Crossword/ClueBubble");
        img("Crossword/WordBubble");
        for (const char* label : {"WordsRemain", "LevelInfo", "WordsInfo", "Clue"})
            text(std::string("Crossword/") + label);
        // This object is a scene root and not under the canvas, so the path helpers, which search
        // from the canvas, cannot reach it. Tests look up its parts through the controller's
        // field.
        ui_->mosaicSolver = scene->createRoot("MosaicSolver");
        with<engine::Text>(make(ui_->mosaicSolver, "Board/MosaicLabel"));
        for (const char* gen : {"PGenPiece0", "PGenPiece1", "PGenPiece2", "PHintPiece"})
            with<engine::ParticleSystem>(make(ui_->mosaicSolver, gen));
        ui_->wordParticlesRoot = scene->createRoot("WordParticlesRoot");
        auto* words = with<engine::ParticleSystem>(make(ui_->wordParticlesRoot, "WordParticles"));
        // All four keys start white at uneven times. The gradient test can then tell that a skin
        // replaced the colours while the times 0.2 and 0.6 stayed.
        words->setColorOverLifetime({{Color{1, 1, 1, 1}, 0},
                                     {Color{1, 1, 1, 1}, 0.2f},
                                     {Color{1, 1, 1, 1}, 0.6f},
                                     {Color{1, 1, 1, 1}, 1}});
        ui_->galleryPane = make(canvas_, "Gallery");
        grad("Gallery/Frame");
        grad("Gallery/ScrollView");
        ui_->mosaicPathPane = make(canvas_, "MosaicPath");
        grad("MosaicPath/Frame");
        ui_->avatarPane = make(canvas_, "Avatar");
        grad("Avatar/Frame");
        ui_->whatsNewPane = make(canvas_, "WhatsNew");
        grad("WhatsNew/Frame");
        ui_->tournamentRewardPane = make(canvas_, "TourReward");
        grad("TourReward/Frame");
        ui_->invitePane = make(canvas_, "Invite");
        grad("Invite/Frame");
        img("Invite/Icon");
        // Here the gradient sits on the pane itself, whereas most of the other panes carry it on a
        // child called Frame.
        ui_->rateMosaicPane = grad("RateMosaic");
        ui_->completeMosaicPane = make(canvas_, "CompleteMosaic");
        grad("CompleteMosaic/Frame");
        img("CompleteMosaic/CompleteGold/Icon");
        grad("PickTileDialog");
        ui_->storeContent = make(canvas_, "Store/Content");
        img("Store/Content/Item1/Bonus");
        img("Store/Content/Item1/Coin");
        grad("Store/Content/Item1/PriceOval");
        grad("Store/Content/Item1/Banner");
        // Deactivated before its coin is added, so that the coin lies under an inactive parent.
        // The sprite test checks this coin to show that hidden store items are dressed too.
        make(canvas_, "Store/Content/Item2")->setActive(false);
        img("Store/Content/Item2/Coin");
        ui_->rulesPane = make(canvas_, "Rules");
        grad("Rules/Scroll View/Viewport/Content/Rule1");

        // Theme effects: skin 0's single emitter, and the parts the other skins place.
        auto effect = [&](int32_t skin, std::vector<std::string> parts) {
            auto root = std::make_unique<GameObject>("Theme" + std::to_string(skin));
            if (parts.empty()) root->addComponent<engine::ParticleSystem>();
            for (const std::string& p : parts) {
                GameObject* part = root->createChild(p);
                part->addComponent<engine::ParticleSystem>();
                auto* src = part->addComponent<engine::AudioSource>();
                src->playOnAwake = false;
            }
            scene->addTemplate("PFX/Theme" + std::to_string(skin), std::move(root));
        };
        // Skin 0 takes the branch with the emitter on the root. Skin 3 gets no template at all, so
        // its changes exercise a skin without an effect.
        effect(0, {});
        effect(905, {"Theme905-1", "Theme905-2", "Theme905-3"});
        effect(11, {"Theme11-1", "Theme11-2", "Theme11-3", "Theme11-4", "Theme11-5"});
        effect(12, {"Theme12-1", "Theme12-2", "Theme12-3", "Theme12-4", "Theme12-5"});
        driver_->engine().setScene(std::move(scene));
    }

    void frames(int n) { driver_->advanceFrames(n); }
    // A handle counts as outstanding while it is valid. All three must be checked, since the main
    // atlas, the chest atlas and the soundtrack load separately and may finish in different
    // frames.
    static bool loading() {
        return GameModel::skinMainAtlasLoading.valid() || GameModel::skinChestAtlasLoading.valid() ||
               GameModel::skinSoundtrackLoading.valid();
    }
    // Runs frames until every skin load asked for has reported, then one more for the theme effect.
    void settle() {
        // The limit of 400 turns a load that never reports into a failed assertion below and not
        // an endless loop.
        for (int i = 0; i < 400 && loading(); ++i) {
            // Waiting for the reads first means their results are ready for the frame that
            // follows, so the number of frames does not depend on disk speed.
            engine::AssetDelivery::waitForReads();
            frames(1);
        }
        // A fatal assertion in a helper leaves only the helper, so the calling test carries on
        // after this failure.
        ASSERT_FALSE(loading());
        frames(1);
    }
    // setSkin() takes no argument, so the wanted number has to be in the preferences before the
    // call. After the return GameModel::lastSkin may still differ from the argument, because a
    // failed load falls back to skin 0.
    void apply(int32_t skin) {
        GameModel::gamePrefs->cSkin = skin;
        ui_->setSkin();
        settle();
    }

    // The image, text and gradient helpers use the result without a null check, so a path given to
    // them must have been created in buildScene().
    GameObject* at(const std::string& path) const { return canvas_->findQuiet(path); }
    engine::Image* image(const std::string& path) const { return at(path)->getComponent<engine::Image>(); }
    Color textColor(const std::string& path) const { return at(path)->getComponent<engine::Text>()->color; }
    UIGradient* gradient(const std::string& path) const { return at(path)->getComponent<UIGradient>(); }
    GameObject* overlay() const { return ui_->skinSwapIBlock; }
    // The effect instances under the effect parent that live on.
    std::vector<GameObject*> effects() const {
        // A replaced effect can remain a child for a while after it has been marked for
        // destruction. Skipping those leaves the instances that count, and a test can expect
        // exactly one right after a change.
        std::vector<GameObject*> out;
        for (const auto& ch : pfxRoot_->children())
            if (!ch->destroyPending()) out.push_back(ch.get());
        return out;
    }
    // Needs a live effect whose emitter is on the named child. Skin 0 has its emitter on the root,
    // so its test fetches the component directly.
    engine::ParticleSystem* part(const char* name) const {
        return ui_->curPFXRoot->findQuiet(name)->getComponent<engine::ParticleSystem>();
    }

    testsupport::TempFolder folder_;
    std::unique_ptr<engine::HeadlessDriver> driver_;
    RecordingUI* ui_ = nullptr;
    SoundtrackController* soundtrack_ = nullptr;
    GameObject* canvas_ = nullptr;
    GameObject* pfxRoot_ = nullptr;
};

// The tolerance of 0.002 is about half of one 8-bit colour step (1/255 is roughly 0.0039). It
// absorbs rounding but still fails when a channel is off by one.
void expectColor(Color actual, Color expected, const std::string& what) {
    EXPECT_NEAR(actual.r, expected.r, 0.002f) << what;
    EXPECT_NEAR(actual.g, expected.g, 0.002f) << what;
    EXPECT_NEAR(actual.b, expected.b, 0.002f) << what;
    EXPECT_NEAR(actual.a, expected.a, 0.002f) << what;
}

Color rgb(int r, int g, int b) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, 1};
}

// Multiplies the colour channels and sets alpha to 1, since the labels stay opaque. Grey 128
// scaled by 0.4 gives about 0.2008.
Color scaled(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, 1};
}

TEST_F(SkinApplicationTest, SpritesComeFromTheSkinsAtlasWithTheFixedAndBuiltInExceptions) {
    apply(3);
    // Rules out a silent fallback to skin 0, whose atlas has the same sprite names and would
    // satisfy the name checks below.
    ASSERT_EQ(GameModel::lastSkin, 3);
    // This refers to the atlas that is current now. The later steps read GameModel::skinMainAtlas
    // again because each change of skin replaces it.
    const auto& atlas = *GameModel::skinMainAtlas;
    ASSERT_EQ(atlas.name(), "Assets/Skins/Atlases/Theme3");
    struct Case {
        const char* path;
        const char* sprite;
    } cases[] = {
        {"Hud/WordsObject", "WordsSolvedBG"},
        {"Hud/WordsObject/WordsBubble", "WordsFoundBubble"},
        {"Hud/ProgressBar/BG", "ProgressBG"},
        {"Hud/PrefsButton", "ButSettings"},
        {"Hud/SwapMosaic", "MosaicSel0"},
        {"Hud/WheelButton/Layer3", "RewardsWheelL3"},
        {"Hud/Gold/Icon", "GoldCoin"},
        {"Hud/Tokens/Icon", "MosaicToken"},
        {"Invite/Icon", "GoldCoin"},
        {"CompleteMosaic/CompleteGold/Icon", "GoldCoin"},
        {"Wheel/WheelMech/Wheel/Layer2", "RewardsWheelL2"},
        {"Crossword/ClueBubble", "BoardTop"},
        {"Store/Content/Item1/Bonus", "Starburst"},
        {"Store/Content/Item2/Coin", "GoldCoin"},
    };
    // The sprite name alone would match in any skin's atlas, so the asset pointer is compared too;
    // it proves that the picture came from skin 3.
    for (const Case& c : cases) {
        const engine::Image* i = image(c.path);
        EXPECT_EQ(i->sprite, c.sprite) << c.path;
        EXPECT_EQ(i->spriteAsset, atlas.sprite(c.sprite)) << c.path;
    }
    auto* bg = driver_->find("Background")->getComponent<engine::SpriteRenderer>();
    EXPECT_EQ(bg->spriteAsset, atlas.sprite("SetupBackground"));
    EXPECT_EQ(image("Hud/ProgressBar/Fill")->spriteAsset,
              engine::Resources::loadSprite("ProgressFills/ProgressFill3"));
    EXPECT_EQ(image("Hud/MosaicPath")->sprite, "ButMPathLock") << "mosaic paths locked up to 5 pictures";
    EXPECT_EQ(image("Hud/MosaicPath")->spriteAsset->atlas, "Atlases/FixedAtlas");

    // Skin 12's atlas has a foreground; going back to skin 3 clears it rather than keeping 12's.
    GameModel::gamePrefs->mMax = 6;
    // The preference was just raised to 6, one above the lock limit of 5, so this dress also has
    // to switch the mosaic path button from the fixed lock picture to the skin's own sprite.
    apply(12);
    auto* fg = driver_->find("Foreground")->getComponent<engine::SpriteRenderer>();
    EXPECT_EQ(fg->spriteAsset, GameModel::skinMainAtlas->sprite("SetupForeground"));
    EXPECT_EQ(image("Hud/MosaicPath")->spriteAsset, GameModel::skinMainAtlas->sprite("ButMPath"));
    apply(3);
    // Skin 3's atlas has no foreground, so both the asset and the name must be emptied. Leaving
    // either would keep skin 12's picture, or its name, on the renderer.
    EXPECT_EQ(fg->spriteAsset, nullptr);
    EXPECT_EQ(fg->sprite, "");
}

TEST_F(SkinApplicationTest, LabelTintsFollowThePrimaryColourAndTheClueTextsDarkness) {
    // For light clue text the tints are the primary colour times 0.4, 0.7 and 0.4. For skin 905
    // the primary is p = 128/255 = 0.502, and two labels move toward white: p + 0.1 × (1 − p) =
    // 0.5518 for LevelInfo and p + 0.3 × (1 − p) = 0.6514 for WordsInfo. WordsRemain keeps the
    // plain 0.4 × p = 0.2008.
    struct Case {
        int32_t skin;
        Color levelInfo, wordsInfo, wordsRemain, clue;
        bool blackTime;
    } cases[] = {
        // Skin 3 has light clue text, yet its tournament time is always black.
        {3, scaled(rgb(128, 128, 128), 0.4f), scaled(rgb(128, 128, 128), 0.7f),
         scaled(rgb(128, 128, 128), 0.4f), rgb(250, 250, 250), true},
        // Dark clue text (red channel 0.2) lightens the tints toward white.
        {905,
         {0.5518f, 0.5518f, 0.5518f, 1},
         {0.6514f, 0.6514f, 0.6514f, 1},
         {0.2008f, 0.2008f, 0.2008f, 1},
         rgb(51, 51, 51),
         true},
        {12, {0.4f, 0, 0, 1}, {0.7f, 0, 0, 1}, {0.4f, 0, 0, 1}, rgb(250, 250, 250), false},
    };
    // The skins follow one another on the same scene, so each pass also shows that the previous
    // skin's tints, such as the black tournament time before skin 12, are overwritten.
    for (const Case& c : cases) {
        apply(c.skin);
        const std::string s = "skin " + std::to_string(c.skin);
        expectColor(textColor("Crossword/LevelInfo"), c.levelInfo, s + " LevelInfo");
        expectColor(textColor("Crossword/WordsInfo"), c.wordsInfo, s + " WordsInfo");
        expectColor(textColor("Crossword/WordsRemain"), c.wordsRemain, s + " WordsRemain");
        expectColor(textColor("Crossword/Clue"), c.clue, s + " Clue");
        expectColor(ui_->mosaicSolver->findQuiet("Board/MosaicLabel")->getComponent<engine::Text>()->color,
                    c.clue, s + " mosaic label");
        expectColor(textColor("Hud/TourMain/Time"), c.blackTime ? Color{0, 0, 0, 1} : Color{1, 1, 1, 1},
                    s + " tournament time");
        expectColor(ui_->playboardColor(), GameModel::theSkinsDB->elementColor(c.skin, "pric", 1),
                    s + " board colour");
    }
}

TEST_F(SkinApplicationTest, GradientsParticlesPitchWheelAndProgressFillTakeTheElementCodes) {
    apply(3);
    // Several panes share a code: WhatsNew and Invite take "wnbg", while RateMosaic,
    // CompleteMosaic and PickTileDialog take "obbg". The store banner and the price oval both use
    // "stfg", but the oval has the two colours swapped.
    struct GradientCase {
        const char* path;
        Color c1, c2;
    } gradients[] = {
        {"Gallery/Frame", rgb(1, 2, 3), rgb(4, 5, 6)},
        {"Gallery/ScrollView", rgb(10, 20, 30), rgb(40, 50, 60)},
        {"MosaicPath/Frame", rgb(100, 100, 100), rgb(200, 200, 200)},
        {"Avatar/Frame", rgb(11, 11, 11), rgb(22, 22, 22)},
        {"WhatsNew/Frame", rgb(33, 33, 33), rgb(44, 44, 44)},
        {"Invite/Frame", rgb(33, 33, 33), rgb(44, 44, 44)},
        {"TourReward/Frame", rgb(55, 55, 55), rgb(66, 66, 66)},
        {"RateMosaic", rgb(200, 201, 202), rgb(203, 204, 205)},
        {"CompleteMosaic/Frame", rgb(200, 201, 202), rgb(203, 204, 205)},
        {"PickTileDialog", rgb(200, 201, 202), rgb(203, 204, 205)},
        {"Store/Content/Item1/Banner", rgb(100, 110, 120), rgb(130, 140, 150)},
        {"Store/Content/Item1/PriceOval", rgb(130, 140, 150), rgb(100, 110, 120)},
        {"Rules/Scroll View/Viewport/Content/Rule1", rgb(100, 110, 120), rgb(130, 140, 150)},
    };
    for (const GradientCase& g : gradients) {
        expectColor(gradient(g.path)->m_color1, g.c1, std::string(g.path) + " colour 1");
        expectColor(gradient(g.path)->m_color2, g.c2, std::string(g.path) + " colour 2");
    }
    EXPECT_TRUE(at("PickTileDialog")->activeSelf()) << "re-activated at the end of the frame";

    // Word-found particles keep their key times and take the four HDR colours.
    const auto& keys = ui_->wordParticlesRoot->findQuiet("WordParticles")
                           ->getComponent<engine::ParticleSystem>()
                           ->colorOverLifetime();
    // Stops the test before the indexing below if the number of keys changed.
    ASSERT_EQ(keys.size(), 4u);
    // The "gept" code holds four colours with four digits a channel, in tenths: 0005, 0010, 0015
    // gives 0.5, 1.0, 1.5. Channels can exceed 1, so values such as 1.5 and 2.0 must not be
    // clamped.
    expectColor(keys[0].color, {0.5f, 1.0f, 1.5f, 1}, "key 0");
    expectColor(keys[1].color, {2.0f, 0, 1.0f, 1}, "key 1");
    expectColor(keys[3].color, {0, 0, 0, 1}, "key 3");
    EXPECT_FLOAT_EQ(keys[1].time, 0.2f);
    EXPECT_FLOAT_EQ(keys[2].time, 0.6f);
    for (const char* gen : {"PGenPiece0", "PHintPiece"})
        expectColor(ui_->mosaicSolver->findQuiet(gen)->getComponent<engine::ParticleSystem>()->startColor(),
                    rgb(0, 255, 0), gen);
    // The "lcp" code is in thousandths, so "1250" becomes a pitch of 1.25.
    EXPECT_FLOAT_EQ(driver_->find("WordsUpdateSFX")->getComponent<engine::AudioSource>()->pitch(), 1.25f);

    // Progress-bar fill: colour 1 and the parameter block "3.5202.5".
    const auto& m = image("Hud/ProgressBar/Fill")->material;
    // The first nine digits of "pbhl" are the colour. The rest, "3.5202.5", splits into "3.5",
    // "20" and "2.5"; the first and last are divided by ten, giving 0.35 and 0.25, and the middle
    // one is used as it is.
    expectColor(m.getColor("AmpColor"), rgb(255, 0, 0), "AmpColor");
    EXPECT_FLOAT_EQ(m.getFloat("Brightness"), 0.35f);
    EXPECT_FLOAT_EQ(m.getFloat("Size"), 20);
    EXPECT_FLOAT_EQ(m.getFloat("Speed"), 0.25f);

    // Wheel rings: angles (ring 2 has no start angle and rests at its end angle), radii and colours.
    EXPECT_FLOAT_EQ(at("Hud/WheelButton/Layer2")->transform().localRotationZ, 180);
    EXPECT_FLOAT_EQ(at("Hud/WheelButton/Layer3")->transform().localRotationZ, 30);
    // In a ring code the prefix and two five-digit angles come before the radius in hundredths and
    // the colour. "0x9999900180120000255000" therefore gives no start angle (99999), end angle
    // 180, radius 1.20 and green. "0x00030" stops after its first angle, so ring 3 falls back to
    // radius 2.91 and white.
    struct Ring {
        const char* gen;
        float radius;
        Color colour;
    } rings[] = {{"Wheel/WheelMech/Wheel/Layer1/PGen", 1.5f, rgb(255, 0, 0)},
                 {"Wheel/WheelMech/Wheel/Layer2/PGen", 1.2f, rgb(0, 255, 0)},
                 {"Wheel/WheelMech/Wheel/Layer3/PGen", 2.91f, {1, 1, 1, 1}}};
    for (const Ring& r : rings) {
        EXPECT_FLOAT_EQ(at(r.gen)->transform().localPosition.y, r.radius) << r.gen;
        expectColor(at(r.gen)->getComponent<engine::ParticleSystem>()->startColor(), r.colour, r.gen);
    }
}

TEST_F(SkinApplicationTest, TheOverlayCoversAChangeAndIsHiddenShortlyAfterTheDress) {
    GameModel::gamePrefs->cSkin = 3;
    // Called without apply(), because the overlay has to be checked before any frame has run.
    ui_->setSkin();
    EXPECT_TRUE(overlay()->activeSelf()) << "a new skin number shows the overlay at once";
    settle();
    EXPECT_EQ(GameModel::lastSkin, 3);
    EXPECT_TRUE(overlay()->activeSelf()) << "still fading";
    // Four frames make 0.2 s, longer than the 0.15 s fade.
    frames(4);
    EXPECT_FALSE(overlay()->activeSelf()) << "hidden 0.15 s after the fade started";

    // The same skin again dresses the scene again, with no overlay at the start.
    image("Hud/PrefsButton")->sprite = "Stale";
    // A made-up sprite name was put on the button just before this. Its return to "ButSettings"
    // proves that the same skin number is applied again and not skipped.
    ui_->setSkin();
    EXPECT_FALSE(overlay()->activeSelf());
    settle();
    EXPECT_EQ(image("Hud/PrefsButton")->sprite, "ButSettings");
}

TEST_F(SkinApplicationTest, AFailedLoadFallsBackOnceToSkinZero) {
    apply(3);
    // Capturing starts after skin 3 is on, so the messages checked below belong to the failed
    // change alone.
    engine::LogCapture log;
    apply(7);  // skin 7 has no assets at all
    EXPECT_TRUE(log.containsError("Load Skin Exception for skin 7Reload Skin 0"));
    EXPECT_TRUE(log.contains("Set Skin 0"));
    EXPECT_EQ(GameModel::lastSkin, 0);
    EXPECT_EQ(GameModel::skinMainAtlas->name(), "Assets/Skins/Atlases/Theme0");
    // The mark records that skin 0 is standing in for a skin that failed. It is also what limits
    // the fallback to one attempt, as the next test needs when skin 0 fails as well.
    EXPECT_TRUE(ui_->skin0Restore);
    frames(4);
    EXPECT_FALSE(overlay()->activeSelf());

    // A later good skin clears the fallback mark.
    apply(12);
    EXPECT_EQ(GameModel::lastSkin, 12);
    EXPECT_FALSE(ui_->skin0Restore);
}

TEST_F(SkinApplicationTest, WhenTheFallbackFailsTooTheSceneKeepsItsDressAndTheOverlayGoes) {
    apply(3);
    const auto shown = image("Hud/PrefsButton")->spriteAsset;
    // With the root in a folder that does not exist, both skin 12 and the fallback to skin 0 fail.
    // Everything shown before must then survive.
    engine::AssetDelivery::setRoot((folder_.path() / "nowhere").string());
    engine::LogCapture log;
    apply(12);
    EXPECT_TRUE(log.containsError("Load Skin Exception for skin 12Reload Skin 0"));
    EXPECT_EQ(GameModel::lastSkin, 3) << "nothing was applied";
    EXPECT_EQ(image("Hud/PrefsButton")->spriteAsset, shown);
    frames(4);
    EXPECT_FALSE(overlay()->activeSelf()) << "the player is not locked out";
}

TEST_F(SkinApplicationTest, TwoQuickChangesApplyTheSkinAskedLast) {
    apply(0);
    std::vector<int32_t> applied;
    GameModel::gamePrefs->cSkin = 11;
    // No frame runs between the two requests, so the load of skin 11 is still outstanding when
    // skin 12 is asked for.
    ui_->setSkin();
    GameModel::gamePrefs->cSkin = 12;
    ui_->setSkin();
    // Runs at least ten frames, 0.5 s, even if the loads finish sooner. That leaves time for a
    // late dress by skin 11 to show up and for the overlay to finish its fade. The applied skin is
    // noted each frame, since a brief appearance of 11 would be invisible at the end.
    for (int i = 0; i < 400 && (loading() || i < 10); ++i) {
        engine::AssetDelivery::waitForReads();
        frames(1);
        applied.push_back(GameModel::lastSkin);
    }
    for (int32_t s : applied) EXPECT_NE(s, 11) << "the superseded skin never dressed the scene";
    EXPECT_EQ(GameModel::lastSkin, 12);
    EXPECT_EQ(GameModel::skinMainAtlas->name(), "Assets/Skins/Atlases/Theme12");
    const auto fx = effects();
    ASSERT_EQ(fx.size(), 1u) << "only the last skin's effect";
    EXPECT_EQ(fx[0]->name(), "Theme12");
    // The controller must point at the instance that lives, not at one from the superseded change.
    EXPECT_EQ(ui_->curPFXRoot, fx[0]);
    EXPECT_FALSE(overlay()->activeSelf());
}

TEST_F(SkinApplicationTest, ThemeEffectsArePlacedForTheirSkin) {
    GameModel::bgOffset = 0.5f;
    struct Case {
        int32_t skin;
        const char* part;
        Vec3 position;
    } cases[] = {
        {905, "Theme905-2", {0, 6, 9}},      {905, "Theme905-3", {0, 6, 9}},
        {11, "Theme11-1", {0, -2.5f, 10}},   {11, "Theme11-2", {0, 6, 9}},
        {11, "Theme11-4", {0, -1.2f, 9.5f}}, {11, "Theme11-5", {6, -0.5f, 9.3f}},
        {12, "Theme12-3", {0, -2.7f, 0}},    {12, "Theme12-4", {6, -2.2f, -20}},
    };
    for (const Case& c : cases) {
        // The cases are grouped by skin, so each skin is applied once and its parts are checked on
        // the same instance. Skin 12 has to remain last because the calm-weather checks after the
        // loop read its effect.
        if (GameModel::lastSkin != c.skin) apply(c.skin);
        ASSERT_NE(ui_->curPFXRoot, nullptr);
        const Vec3 p = ui_->curPFXRoot->findQuiet(c.part)->transform().localPosition;
        EXPECT_FLOAT_EQ(p.x, c.position.x) << c.part;
        EXPECT_FLOAT_EQ(p.y, c.position.y) << c.part;
        EXPECT_FLOAT_EQ(p.z, c.position.z) << c.part;
        // Exactly one live effect shows that the previous skin's instance was removed and the new
        // one was not created twice.
        EXPECT_EQ(effects().size(), 1u) << c.part;
    }
    // Skin 12 starts calm: rain at 75, clouds of size 1.5-2 at 12, no storm and its sound stopped.
    EXPECT_FLOAT_EQ(part("Theme12-1")->rateOverTime(), 75);
    EXPECT_FLOAT_EQ(part("Theme12-2")->rateOverTime(), 12);
    EXPECT_FLOAT_EQ(part("Theme12-2")->startSizeMin(), 1.5f);
    EXPECT_FLOAT_EQ(part("Theme12-2")->startSizeMax(), 2.0f);
    EXPECT_FLOAT_EQ(part("Theme12-5")->rateOverTime(), 0);
    EXPECT_FALSE(ui_->curPFXRoot->findQuiet("Theme12-5")->getComponent<engine::AudioSource>()->isPlaying());
}

TEST_F(SkinApplicationTest, SkinTwelvesStormFollowsItsCycleAndAsksForFullRateOnce) {
    apply(12);
    // Rates are whole numbers, which is why the rain halfway through its fall is 37 and not 37.5.
    // The storm rises by 100 a second from 60: 250 at 62.5 and 1000 at 70. It has reached 2000 by
    // 90 and is still there at 98, then drops to 300 at 117, while rain and clouds return.
    struct Case {
        float t;
        int rain, storm, clouds;
    } cases[] = {
        {57, 75, 0, 12},  {62.5f, 37, 250, 9}, {70, 0, 1000, 2}, {90, 0, 2000, 0},
        {98, 0, 2000, 1}, {117, 30, 300, 10},  {122, 75, 0, 12},
    };
    // Sets the clock and calls manageParticles() directly, so no frame advances the time between
    // the setting and the check.
    auto expectRates = [&](const Case& c) {
        ui_->skinTime = c.t;
        ui_->manageParticles();
        EXPECT_FLOAT_EQ(part("Theme12-1")->rateOverTime(), c.rain) << c.t;
        EXPECT_FLOAT_EQ(part("Theme12-5")->rateOverTime(), c.storm) << c.t;
        EXPECT_FLOAT_EQ(part("Theme12-2")->rateOverTime(), c.clouds) << c.t;
    };
    // The times must stay in ascending order: the storm begins at the second case and persists
    // through several more, so a trigger that fired on each call would show up in the counts
    // below.
    for (const Case& c : cases) expectRates(c);
    auto* thunder = ui_->curPFXRoot->findQuiet("Theme12-5")->getComponent<engine::AudioSource>();
    auto plays = [&] { return std::count(thunder->calls().begin(), thunder->calls().end(), "play"); };
    // One full-rate request and one storm sound per cycle.
    EXPECT_EQ(ui_->intervals, std::vector<int32_t>{1});
    EXPECT_EQ(plays(), 1);
    ui_->skinTime = 200;  // calm: re-arms the trigger
    ui_->manageParticles();
    // 362.5 is 62.5 plus 300, so the same rates show that the cycle repeats every 300 s. The calm
    // call just before is needed, because without it the trigger would still be set and no second
    // request would come.
    expectRates({362.5f, 37, 250, 9});
    EXPECT_EQ(ui_->intervals, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(plays(), 2);

    // Outside the storm nothing changes and the trigger is re-armed.
    part("Theme12-1")->setRateOverTime(5);
    // The rain was set to 5 by hand, a rate the cycle does not use here, so finding it unchanged
    // shows that no rates are written at this time.
    ui_->skinTime = 130;
    ui_->manageParticles();
    EXPECT_FLOAT_EQ(part("Theme12-1")->rateOverTime(), 5);
    EXPECT_FALSE(ui_->skinSoundTrig);

    // With effect sounds off the storm is silent but the frame rate still goes up.
    GameModel::gamePrefs->sfxOn = 0;
    thunder->clearCalls();
    // The trigger was re-armed at 130, so going back to 61 starts a new storm. That makes the
    // third request in the list, while the sound list, just cleared, has to stay empty.
    ui_->skinTime = 61;
    ui_->manageParticles();
    EXPECT_TRUE(thunder->calls().empty());
    EXPECT_EQ(ui_->intervals.size(), 3u);
}

// The state is set by hand and the check called directly. Leaving the main screen switches
// emission off and raises the partSusp mark; coming back undoes both on the same emitter, without
// creating the effect anew.
TEST_F(SkinApplicationTest, SkinElevensEmitterRunsOnlyOverTheMainScreen) {
    apply(11);
    auto* emitter = part("Theme11-3");
    ui_->curState = UIController::UI_IN_STORE;
    ui_->checkSuspendedParticles();
    EXPECT_FALSE(emitter->emissionEnabled());
    EXPECT_TRUE(ui_->partSusp);
    ui_->curState = UIController::UI_IN_MAIN;
    ui_->checkSuspendedParticles();
    EXPECT_TRUE(emitter->emissionEnabled());
    EXPECT_FALSE(ui_->partSusp);
}

TEST_F(SkinApplicationTest, SkinZeroGustsOnlyOnTheMainScreen) {
    apply(0);
    auto* ps = ui_->curPFXRoot->getComponent<engine::ParticleSystem>();
    ui_->curState = UIController::UI_IN_MAIN;
    // Four slots so that the speeds 1, 2 and 3 can serve as indices; slot 0 is unused.
    std::vector<int> seen(4, 0);
    // A single call says nothing about how often gusts occur, so 200 are tallied. The fatal check
    // on the speed also protects the index into the tally.
    for (int i = 0; i < 200; ++i) {
        ui_->manageParticles();
        const float s = ps->simulationSpeed();
        ASSERT_TRUE(s == 1 || s == 2 || s == 3) << s;
        ++seen[static_cast<int>(s)];
    }
    EXPECT_GT(seen[1], seen[2] + seen[3]) << "gusts are the exception";
    EXPECT_GT(seen[3], 0);
    ui_->curState = UIController::UI_IN_SETTINGS;
    // Whatever speed the last call on the main screen left behind, another screen must bring it
    // back to 1.
    ui_->manageParticles();
    EXPECT_FLOAT_EQ(ps->simulationSpeed(), 1);
}

TEST_F(SkinApplicationTest, WithParticlesOffTheEffectGoesAndNothingIsManaged) {
    apply(12);
    ASSERT_EQ(effects().size(), 1u);
    GameModel::gamePrefs->spart = false;
    // Called directly, since only the particle setting changed and no new skin has to be loaded.
    ui_->setPFX(12);
    // The check after this looks at the raw child list and not at effects(), so the old instance
    // must really be gone; the frames give the engine time to destroy it.
    frames(2);
    EXPECT_TRUE(pfxRoot_->children().empty());
    EXPECT_EQ(ui_->curPFXRoot, nullptr);
    // At 90 skin 12 would be in full storm and would ask for the full frame rate. The empty list
    // shows that management ends early when there is no effect, and does not touch a missing one.
    ui_->skinTime = 90;
    ui_->manageParticles();
    EXPECT_TRUE(ui_->intervals.empty());
}

TEST_F(SkinApplicationTest, AChangeDuringPlayLeavesTheCrosswordThroughBack) {
    ui_->curState = UIController::UI_IN_CROSSWORD;
    GameModel::gamePrefs->cSkin = 3;
    ui_->setSkin();
    // Checked right after the call: leaving the crossword happens at the request and does not wait
    // for the loads.
    EXPECT_EQ(ui_->pressed, std::vector<std::string>{"back"});
    ui_->curState = UIController::UI_IN_MAIN;
    ui_->setSkin();
    // The count stays at one because the second request comes from the main screen, where there is
    // no play to leave.
    EXPECT_EQ(ui_->pressed.size(), 1u);
}

// Uses setSkin() and settle() in place of apply(), because the remembered seasonal skin must be
// reset along with the chosen one.
TEST_F(SkinApplicationTest, ASeasonalSkinComingIntoSeasonReplacesTheChosenOneOnce) {
    SkinElement* winter = GameModel::theSkinsDB->skins.find(905);
    // Dates are month and day, so the season runs from 20 December to 5 January. It crosses the
    // year's end, where the start is greater than the end as a number, and 1 January must still
    // count as inside.
    winter->actStart = "1220";
    winter->actEnd = "0105";  // the test clock stands on 1 January
    GameModel::gamePrefs->cSkin = 3;
    GameModel::gamePrefs->lsSkin = 0;
    ui_->setSkin();
    settle();
    EXPECT_EQ(GameModel::lastSkin, 905);
    // The seasonal number is now remembered and the player's choice is back at 0. A remembered
    // number equal to the seasonal skin is what marks the replacement as already done.
    EXPECT_EQ(GameModel::gamePrefs->lsSkin, 905);
    EXPECT_EQ(GameModel::gamePrefs->cSkin, 0);
    EXPECT_TRUE(fileExists("/prefsV2.dat")) << "the change is saved";
}

TEST_F(SkinApplicationTest, SkinMusicFollowsTheLoadsAndAMissingTrackStopsTheOldOne) {
    auto* music = driver_->find("Soundtrack")->getComponent<engine::AudioSource>();
    apply(3);
    EXPECT_EQ(music->clip(), "Assets/Skins/Soundtracks/Theme3");
    EXPECT_TRUE(music->isPlaying());
    music->clearCalls();  // skin 0's music at start-up may or may not have played by now
    // Skin 8's art loads but its music does not: the cache still holds skin 3's track, which must
    // not start again under skin 8's name; the change then falls back to skin 0's music.
    GameModel::gamePrefs->cSkin = 8;
    ui_->setSkin();
    // Stops as soon as the soundtrack controller has taken up skin 8, not when all loads are over,
    // so the test can confirm that this stage was reached before the fallback moves on to skin 0.
    for (int i = 0; i < 400 && soundtrack_->lastSkin != 8; ++i) {
        engine::AssetDelivery::waitForReads();
        frames(1);
    }
    ASSERT_EQ(soundtrack_->lastSkin, 8);
    settle();
    // Only skin 0's music after the fallback: a restart of skin 3's track under skin 8 would be a second.
    EXPECT_EQ(std::count(music->calls().begin(), music->calls().end(), "play"), 1);
    // The clip name identifies the single counted play as skin 0's, not a restart of skin 3's
    // track.
    EXPECT_EQ(music->clip(), "Assets/Skins/Soundtracks/Theme0");
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(GameModel::lastSkin, 0);
}

}  // namespace
