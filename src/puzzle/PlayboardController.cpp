// The board view: scene bindings, the device layouts, the tile pool, drawing a board and the tile look.
#include "puzzle/PlayboardController.h"

#include <algorithm>
#include <cstdio>

#include "content/SkinsDB.h"
#include "model/GameModel.h"
#include "onboarding/OnboardingController.h"
#include "platform/ComponentFields.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Particles.h"
#include "platform/Scene.h"
#include "platform/WallClock.h"
#include "puzzle/CrosswordController.h"

namespace {

// A tile's face and letter as the tile template carries them.
engine::SpriteRenderer* faceOf(engine::GameObject* tile) {
    return tile ? tile->getComponent<engine::SpriteRenderer>() : nullptr;
}

engine::Text* letterOf(engine::GameObject* tile) {
    // A tile without a "Char" child or without a text on it gives nullptr, which callers have to
    // test.
    engine::GameObject* c = tile ? tile->findQuiet("Char") : nullptr;
    return c ? c->getComponent<engine::Text>() : nullptr;
}

void setFace(engine::GameObject* tile, const char* spriteName) {
    auto* face = faceOf(tile);
    if (!face) return;
    face->sprite = spriteName;
    // The sprite name is set even without a loaded skin atlas; only the asset stays null then.
    face->spriteAsset = GameModel::skinMainAtlas ? GameModel::skinMainAtlas->sprite(spriteName) : nullptr;
}

uint64_t timeSeed() {
    // Multiplying before the cast keeps three decimals of the clock value, so two seeds can differ
    // within the same whole unit.
    return static_cast<uint64_t>(engine::WallClock::current().utcNow() * 1000.0);
}

}  // namespace

bool PlayboardController::readFields(engine::ComponentFields& fields) {
    // The tile template is named by its scene template; the others are object paths.
    return fields.get("tileTemplate", tileTemplateName_) && fields.ref("solveController", &solveObject_) &&
           fields.ref("playboardRoot", &shakeRoot_);
}

// Only object pointers are exchanged here; bindScene looks up components from solveObject_ and
// shakeRoot_. Unset pointers are passed along too, so remap has to accept null.
void PlayboardController::remapReferences(
    const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    solveObject_ = remap(solveObject_);
    shakeRoot_ = remap(shakeRoot_);
    letters_ = remap(letters_);
    dragTile = remap(dragTile);
    swapTile = remap(swapTile);
    for (auto*& t : pooledTiles) t = remap(t);
}

void PlayboardController::awake() {
    // This has to come before defineConstants, which builds no shake clip unless
    // shakeBoardAnimation is already found.
    bindScene();
    defineConstants();
}

// Can run several times: from awake, from start and from an early layout call. The bindings are
// looked up only while still empty, so a later call fills the gaps left by an earlier one.
void PlayboardController::bindScene() {
    engine::GameObject* self = gameObject();
    if (!self) return;
    if (!letters_) letters_ = self->findQuiet("Letters");
    if (!letters_) letters_ = self->createChild("Letters");
    if (!solveController && solveObject_) solveController = solveObject_->getComponent<CrosswordController>();
    if (!solveController) {
        // The play screen sits on the pane above the board.
        for (engine::GameObject* p = self->parent(); p && !solveController; p = p->parent())
            solveController = p->getComponent<CrosswordController>();
    }
    if (!shakeRoot_) {
        // The board root of this pane first: the phone and tablet panes both hold one.
        for (engine::GameObject* p = self; p && !shakeRoot_; p = p->parent()) {
            // At each level the object itself is tried before its descendants, so the search
            // widens one parent at a time and the nearest board root wins.
            if (p->name() == "PlayboardRoot")
                shakeRoot_ = p;
            else
                shakeRoot_ = p->findRecursive("PlayboardRoot");
        }
    }
    if (!shakeRoot_) {
        // Without a board root of its own the board shakes itself, when it rests where the shake ends.
        const engine::Transform& t = self->transform();
        // The shake clip ends at position 0, rotation 0 and scale 1. An object resting elsewhere
        // would be pulled there, so in that case no root is set and the board does not shake.
        if (t.localPosition == engine::Vec3{} && t.localRotationZ == 0 &&
            t.localScale == engine::Vec3{1, 1, 1})
            shakeRoot_ = self;
    }
    if (shakeRoot_) {
        shakeBoardAnimation = shakeRoot_->getComponent<engine::Animation>();
        if (!shakeBoardAnimation) shakeBoardAnimation = shakeRoot_->addComponent<engine::Animation>();
    }
    if (!tileTemplate && !tileTemplateName_.empty()) {
        if (engine::Scene* scene = self->scene()) tileTemplate = scene->findTemplate(tileTemplateName_);
    }
}

void PlayboardController::onEnable() {
    rnd.seed(timeSeed());
    // The left-behind check starts a full interval again whenever the board is enabled.
    lastRC = 0;
}

void PlayboardController::start() {
    // A second try for whatever was not yet in the scene at awake, such as the tile template.
    bindScene();
    if (!tileTemplate) engine::Log::error("PlayboardController: no tile template " + tileTemplateName_);
    // A pool that already holds tiles is kept, so a repeated start creates no second set.
    if (!letters_ || !tileTemplate || !pooledTiles.empty()) return;
    engine::Scene* scene = gameObject()->scene();
    if (!scene) return;
    pooledTiles.reserve(kPoolSize);
    for (int32_t i = 0; i < kPoolSize; ++i) {
        engine::GameObject* tile = scene->instantiate(*tileTemplate, letters_);
        // A failed instantiate leaves a smaller pool. Drawing copes with that by skipping cells
        // for which no tile is left.
        if (!tile) break;
        // Inactive is what marks a tile as free for GetPooledTile.
        tile->setActive(false);
        pooledTiles.push_back(tile);
    }
}

void PlayboardController::update(float dt) {
    if (!GameModel::playboard) return;
    inputHandling();
    leftBehindCheck(dt);
}

// ---------------------------------------------------------------------------------------------
// Layout

void PlayboardController::initPlayboardControllerVars() {
    // The play screen may call before this component woke.
    if (!letters_) bindScene();
    const int32_t s = GameModel::playboard ? GameModel::playboard->sX : 0;
    // The extra cell leaves a margin of half a cell on each side. It also keeps the divisions
    // below valid when there is no board and s is 0.
    const float cells = static_cast<float>(s + 1);
    if (GameModel::deviceType == 1) {
        playboardLL = {-4.16f, -4.06f, 0};
        playboardUR = {4.16f, 4.26f, 0};
        pbScale = 1.0f;
        cellSize = 639.0f / cells;
    } else {
        playboardLL = {-5.1f, -5.1f, 0};
        playboardUR = {5.1f, 5.1f, 0};
        // This equals 784 / 639, the ratio of the two layouts' interface widths, so tiles grow in
        // step with cellSize. Changing one means changing the other.
        pbScale = 1.226917f;
        cellSize = 784.0f / cells;
    }
    // The pitch comes from the width alone and serves for rows too, so cells are square. A phone
    // board 10 cells wide gets 8.32 / 11, about 0.756.
    worldCellSize = (playboardUR.x - playboardLL.x) / cells;
    // The tiles stand relative to the board's lower-left corner.
    if (letters_) letters_->transform().localPosition = playboardLL;
    GameModel::pbInputType = 0;
    hlInDrag = false;
    // The held and swapped tiles are let go before the tiles are switched off below, so input
    // keeps no pointer to a tile that is back in the pool.
    dragTile = nullptr;
    swapTile = nullptr;
    GameModel::haveTile = false;
    startX = startY = swapX = swapY = endX = endY = 0;
    if (letters_) {
        // drawPlayboard does not clear old tiles itself, so this has to run before a new board is
        // drawn, or the old tiles would stay on it and use up the pool.
        for (const auto& child : letters_->children()) child->setActive(false);
    }
}

float PlayboardController::tileScale() const {
    const int32_t s = GameModel::playboard ? GameModel::playboard->sX : 0;
    if (s <= 0) return pbScale;
    // Larger boards get smaller tiles, though slightly larger than 1 / s alone would give: with
    // pbScale 1, 10 cells give 3.7 / 10 = 0.37 and 5 cells give 3.45 / 5 = 0.69.
    return pbScale * (static_cast<float>(s) / 20.0f + 3.2f) / static_cast<float>(s);
}

std::string PlayboardController::tileName(int32_t x, int32_t y) {
    char buf[16];
    // The remainder keeps both numbers to two digits, and so the name to the eight characters that
    // validateTilePosition reads back.
    std::snprintf(buf, sizeof buf, "char%02d%02d", x % 100, y % 100);
    return buf;
}

engine::Vec3 PlayboardController::tilePositionFromXY(int32_t x, int32_t y, bool local) const {
    const int32_t sY = GameModel::playboard ? GameModel::playboard->sY : 0;
    const float w = worldCellSize;
    // Rows count downwards while y grows upwards, so the row is flipped: with 10 rows, row 1 lies
    // at 10 w and row 10 at w.
    engine::Vec3 p{w * static_cast<float>(x), w * static_cast<float>(sY + 1 - y), 0};
    if (local) return p;
    return {playboardLL.x + p.x, playboardLL.y + p.y, 0};
}

engine::Vec3 PlayboardController::xyToWorldCoordinate(int32_t x, int32_t y) const {
    const int32_t sY = GameModel::playboard ? GameModel::playboard->sY : 0;
    const float z = GameModel::hwsZoom;
    const float w = worldCellSize;
    // The zoom applies to the corner as well as the pitch, because the whole pane scales about the
    // world origin. worldCoordToXY uses the same factors and has to change with it.
    return {playboardLL.x * z + w * z * static_cast<float>(x),
            playboardLL.y * z + w * z * static_cast<float>(sY - y + 1), 40};
}

Coord PlayboardController::worldCoordToXY(engine::Vec3 world) const {
    const Playboard* pb = GameModel::playboard.get();
    // Before the first layout worldCellSize is 0, and the test keeps it from becoming a divisor.
    if (!pb || pb->sX <= 0 || pb->sY <= 0 || !(worldCellSize > 0)) return {};
    const float z = GameModel::hwsZoom;
    const float lx = playboardLL.x * z, ly = playboardLL.y * z;
    const float c = worldCellSize * z;
    const float span = c * static_cast<float>(pb->sX + 1);
    if (!(world.x > lx && world.x < lx + span && world.y > ly && world.y < ly + span)) return {};
    // Adding half a cell before the cast rounds to the nearest centre. With c = 1, an offset of
    // 2.6 becomes 3.1 and so column 3. The row subtracts half a cell because of the flip: with 10
    // rows, 2.6 becomes 2.1 and gives 10 - 2 = row 8.
    int32_t col = static_cast<int32_t>((world.x - lx + c / 2) / c);
    int32_t row = pb->sY - static_cast<int32_t>((world.y - ly - c / 2) / c);
    // A point in the outer margin rounds to column 0 or sX + 1, and the clamp gives it to the edge
    // cell.
    col = std::clamp(col, 1, pb->sX);
    row = std::clamp(row, 1, pb->sY);
    if (pb->controlCharAtXY(col, row) == ' ') return {};
    return {col, row};
}

engine::GameObject* PlayboardController::GetPooledTile() {
    // The tile is not reserved here. The caller has to activate it before asking again, or it gets
    // the same one.
    for (engine::GameObject* t : pooledTiles)
        if (t && !t->activeSelf()) return t;
    return nullptr;
}

engine::GameObject* PlayboardController::tileAt(int32_t x, int32_t y) const {
    if (!letters_ || x <= 0 || y <= 0) return nullptr;
    engine::GameObject* t = letters_->findQuiet(tileName(x, y));
    // An idle pool tile may still carry the name it had on the last board.
    return t && t->activeSelf() ? t : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void PlayboardController::drawPlayboard() {
    // The state is reset and input closed before the board is tested, so input stays closed even
    // when there is nothing to draw.
    GameModel::activeWord = -1;
    touchDown = touchUp = false;
    actTouchID = -1;
    GameModel::pbInputAllowed = false;
    fullFrameRate();
    Playboard* pb = GameModel::playboard.get();
    if (!pb) return;
    // The counters only ever grow, and all of them are zeroed so none carries over from the last
    // board.
    if (wcTest.size() < pb->playWords.size()) wcTest.resize(pb->playWords.size(), 0);
    std::fill(wcTest.begin(), wcTest.end(), 0);

    const float s = tileScale();
    const engine::Color sparkle = GameModel::theSkinsDB
                                      ? GameModel::theSkinsDB->elementColor(GameModel::lastSkin, "wfpt", 1)
                                      : engine::Color{};
    for (int32_t x = 1; x <= pb->sX; ++x) {
        for (int32_t y = 1; y <= pb->sY; ++y) {
            // A hint must never pick a letter that already stands right, so every cell starts with
            // its true mark rather than a blank one.
            pb->setPlayerPlaceArr(x, y, false);
            // A cell where words cross belongs to more than one word, so each word containing it
            // updates the mark.
            for (size_t i = 0; i < pb->playWords.size(); ++i)
                if (pb->xyIsInWord(static_cast<int32_t>(i), x, y))
                    pb->updatePlayerPlaceArr(static_cast<int32_t>(i), x, y);
            if (!pb->letterPresentAtXY(x, y)) continue;
            engine::GameObject* tile = GetPooledTile();
            // When the pool runs out the cell shows no tile, but its mark has already been set
            // above.
            if (!tile) continue;
            const char cc = pb->controlCharAtXY(x, y);
            tile->setActive(true);
            tile->transform().localPosition = tilePositionFromXY(x, y, true);
            // '0' marks a letter with the movable face, the one setTileFound(false) also gives;
            // every other letter starts with the fixed face.
            setFace(tile, cc == '0' ? "TileUS" : "Tile");
            tile->setName(tileName(x, y));
            // A pooled tile keeps the pose, colour and coin of its last use, so each of them is
            // set anew here.
            tile->transform().localScale = {s, s, 1};
            tile->transform().localRotationZ = 0;
            if (auto* letter = letterOf(tile)) {
                letter->text = std::string(1, pb->charFromXY(x, y));
                // On an 'H' cell the letter is there but transparent, with the coin shown in its
                // place until setTileFound uncovers it.
                letter->color = cc == 'H' ? clearColor : blackColor;
            }
            if (engine::GameObject* coin = tile->findQuiet("Coin")) coin->setActive(cc == 'H');
            if (engine::GameObject* ps = tile->findQuiet("CharSetPS")) {
                ps->transform().localScale = {1.25f * s, 1.25f * s, 1};
                if (auto* p = ps->getComponent<engine::ParticleSystem>()) p->setStartColor(sparkle);
            }
            showTile(tile, x, y);
        }
    }

    const auto waits = [](GameModel::obFlagState st) {
        return st == GameModel::OB_BULB_HINT || st == GameModel::OB_GLASS_HINT ||
               st == GameModel::OB_ZAP_HINT;
    };
    // Both the coming and the current step count. For these hints no opening of input is scheduled
    // here, so it stays closed after the drawing.
    if (waits(GameModel::nextOBState) || waits(GameModel::inOBState)) {
        engine::Log::info("Not allowing input... about to run " +
                          OnboardingController::stepName(GameModel::nextOBState));
    } else {
        startRoutine(inputAllowedAfterDelay(1.0f));
    }
    // Two seconds outlast the pop-in: on a square board the corner tile starts at 0.5 s plus at
    // most 0.25 s and takes 0.55 s, about 1.3 s in all.
    idleFrameRateAfter(2.0f);
}

// ---------------------------------------------------------------------------------------------
// Tile look

void PlayboardController::setTileFound(const std::string& name, bool found) {
    engine::GameObject* tile = letters_ ? letters_->findQuiet(name) : nullptr;
    if (!tile) return;
    if (!found) {
        // Only the face goes back; the letter colour and the coin stay as they are.
        setFace(tile, "TileUS");
        return;
    }
    setFace(tile, "Tile");
    // This also makes the letter of a coin cell visible, which was drawn transparent.
    if (auto* letter = letterOf(tile)) letter->color = blackColor;
    engine::GameObject* coin = tile->findQuiet("Coin");
    if (coin && coin->activeSelf()) {
        // Hidden first, so a second call for the same tile pays nothing.
        coin->setActive(false);
        if (solveController) solveController->coinAwarded(coin->worldPosition());
    }
}

// ---------------------------------------------------------------------------------------------
// Play screen calls

void PlayboardController::fullFrameRate() {
    // Callers raise the rate before starting an animation and pair this with idleFrameRateAfter.
    // Without a play screen both do nothing.
    if (solveController) solveController->changeFrameInterval(1);
}

void PlayboardController::idleFrameRateAfter(float delay) {
    if (solveController) solveController->fastAnimationDoneExternal(delay);
}
