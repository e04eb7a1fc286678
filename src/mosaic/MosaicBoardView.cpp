// The mosaic board as the player sees it: the pool of piece objects, each piece's picture window and
// jigsaw outline, the board's opening and pop-in, the tray, the move and pane clips, the label, the
// skin's backgrounds and the screen's frame step.
#include <algorithm>
#include <cstdio>

#include "content/LandmarksDB.h"
#include "model/GameModel.h"
#include "mosaic/MosaicClips.h"
#include "mosaic/MosaicController.h"
#include "mosaic/MosaicSlot.h"
#include "platform/Animation.h"
#include "platform/Audio.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Particles.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "platform/Widgets.h"
#include "ui/UIController.h"

namespace {

// Draws the current puzzle slot with piece objects taken from a fixed pool and animates them with
// clips built in code. showPuzzle sets up the screen and, after its delay, starts drawPlayboard,
// which flies in newly issued pieces, pops in those already on the board or in the tray, records
// the issued ones and schedules a check of the puzzle. A piece's two-character tile name decides
// its picture window and outline, while its cell or tray index decides where it lies. Delayed
// steps are routines, some with handles so that they can be restarted or kept from doubling. The
// frame step runs just while the mosaic screen is showing.
constexpr auto curve = mosaic::keys;
constexpr auto playClip = mosaic::playOn;

// The value of GameModel::theUIState at which update does its work.
constexpr int32_t kMosaicState = 18;
// The outline used when the slot stores none or when no turn of the stored one has a sprite.
constexpr const char* kPlainCutter = "PuzzlePieces/00";
// Seconds of the pop-ins and flights.
constexpr float kPop = 0.333f;
// The frame sweep runs 0.4 s along each pair of edges.
constexpr float kSweepLeg = 0.4f;

engine::SpriteRenderer* rendererOf(engine::GameObject* go) {
    return go ? go->getComponent<engine::SpriteRenderer>() : nullptr;
}

engine::GameObject* childOf(engine::GameObject* root, const char* path) {
    return root ? root->findQuiet(path) : nullptr;
}

void showObject(engine::GameObject* go, bool show) {
    if (go) go->setActive(show);
}

}  // namespace

// ---- life cycle ----

void MosaicController::awake() {
    findSceneObjects();
}

void MosaicController::start() {
    fillPool();
}

void MosaicController::onEnable() {
    GameModel::GMMosaicSpriteLoaded.subscribe(this, [this](int32_t img) { updateMosaicSprite(img); });
    GameModel::GMSkinAtlasLoaded.subscribe(this, [this](int32_t skin) { setMosaicBackgrounds(skin); });
    // Repeated here although awake has done it: the search fills just the members that are still
    // null, so it can run any number of times.
    findSceneObjects();
    showObject(zoomMask, false);
}

// Pairs with onEnable. Both subscriptions capture this object and have to end when it is disabled.
void MosaicController::onDisable() {
    GameModel::GMMosaicSpriteLoaded.unsubscribeAll(this);
    GameModel::GMSkinAtlasLoaded.unsubscribeAll(this);
}

void MosaicController::findSceneObjects() {
    engine::GameObject* self = gameObject();
    if (!self) return;
    // A reference that is already set is kept; the search by name is for missing ones.
    if (!mosaicBoard) mosaicBoard = childOf(self, "Board");
    // Without a "Board" child, this object itself stands in as the root of the searches below.
    engine::GameObject* board = mosaicBoard ? mosaicBoard : self;
    if (!piecesRoot) piecesRoot = childOf(board, "PiecesRoot");
    if (!piecesRoot) piecesRoot = board->createChild("PiecesRoot");
    if (!holderPieces) holderPieces = childOf(board, "HolderPieces");
    // Both piece roots are created when the scene lacks them, and the tray's root is put at the
    // tray row's height.
    if (!holderPieces) {
        holderPieces = board->createChild("HolderPieces");
        holderPieces->transform().localPosition = {0, kTrayRowY, 0};
    }
    if (!holderOrigin) holderOrigin = childOf(board, "HolderOrigin");
    // Has to follow the step above, which guarantees that holderPieces exists.
    if (!mosaicTray) mosaicTray = holderPieces;
    if (!boardBG) boardBG = childOf(board, "BG");
    if (!mosaicLabel) mosaicLabel = childOf(board, "MosaicLabel");
    if (!mosaicDesc) mosaicDesc = childOf(self, "MosaicDesc");
    if (!framePE1) framePE1 = childOf(board, "FramePE1");
    if (!framePE2) framePE2 = childOf(board, "FramePE2");
    if (!zoomMask) zoomMask = childOf(self, "ZoomMask");
}

engine::GameObject* MosaicController::makePiece(engine::GameObject* parent) {
    engine::Scene* scene = gameObject() ? gameObject()->scene() : nullptr;
    if (const engine::GameObject* templ = scene ? scene->findTemplate(pieceTemplate) : nullptr)
        return scene->instantiate(*templ, parent);
    // A scene without the template (a test's): the same piece, built here.
    engine::GameObject* piece = parent->createChild("XX");
    auto* sr = piece->addComponent<engine::SpriteRenderer>();
    // The sprite is as wide as the whole board, so a scale of kPieceWindow / n makes it
    // kPieceWindow cells wide. drawPlayboard relies on this.
    sr->size = {kBoardWidth, kBoardWidth};
    sr->sortingOrder = 30;
    piece->addComponent<engine::Animation>()->playAutomatically = false;
    return piece;
}

void MosaicController::fillPool() {
    findSceneObjects();
    // The pool is filled once; later calls return here.
    if (!pooledPieces.empty() || !piecesRoot) return;
    pooledPieces.reserve(kPoolSize);
    for (int32_t i = 0; i < kPoolSize; ++i) {
        engine::GameObject* piece = makePiece(piecesRoot);
        if (!piece) break;
        piece->setName("XX");
        // Inactive means free: GetPooledPiece goes by this flag alone.
        piece->setActive(false);
        pooledPieces.push_back(piece);
    }
}

// Returns the first inactive piece without reserving it, so the caller must activate it before
// asking again or it will get the same one. Null means all pieces are in use. The test looks at
// the piece's own flag, so hiding the whole board does not free its pieces.
engine::GameObject* MosaicController::GetPooledPiece() {
    for (engine::GameObject* piece : pooledPieces)
        if (piece && !piece->activeSelf()) return piece;
    return nullptr;
}

// ---- geometry ----

engine::Vec3 MosaicController::piecePosForXY(int32_t x, int32_t y, bool lifted) const {
    // Cells count from 1, with y going down from the top, and the result is the cell's centre
    // relative to the board's middle. On a 4 by 4 board of width W, cell (1, 1) is at -3W/8, 3W/8.
    // A size below 1 is treated as 1, which avoids a division by zero.
    const float n = static_cast<float>(std::max(bSize, 1));
    const float cell = kBoardWidth / n;
    return {(static_cast<float>(x) - 0.5f) * cell - kBoardWidth / 2,
            kBoardWidth / 2 - (static_cast<float>(y) - 0.5f) * cell, lifted ? -2.0f : -1.0f};
}

engine::Vec3 MosaicController::holderPiecePosForIdx(int32_t idx, bool lifted, int32_t shift) const {
    // Indexes outside the visible part of the tray are clamped to its first or last slot, where
    // they form two piles. With holderStartIdx 1 and no shift, index 3 lands in slot 2, at x =
    // -0.5.
    const int32_t slot = std::clamp(idx + shift - holderStartIdx, 0, kTraySlots - 1);
    float z = -1;
    if (lifted)
        z = -5;
    else if (idx > holderStartIdx + kTraySlots - 1)
        z = static_cast<float>(idx - holderStartIdx - (kTraySlots - 1)) / 100 - 1;
    else if (idx < holderStartIdx)
        z = static_cast<float>(holderStartIdx - idx) / 100 - 1;
    return {static_cast<float>(slot) - 2.5f, 0, z};
}

int32_t MosaicController::numHolderPieces() const {
    return GameModel::numHolderPieces();
}

std::string MosaicController::holderPieceAtIndex(int32_t i) const {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p || i < 0) return {};
    const mosaic::Slot slot = mosaic::currentSlot(*p);
    // The tray text holds two characters per piece and i counts from 0 here, so i = 2 reads
    // characters 4 and 5. An index beyond the end gives an empty string.
    const size_t at = static_cast<size_t>(i) * 2;
    return at + 2 <= slot.hld->size() ? slot.hld->substr(at, 2) : std::string();
}

// ---- a piece's look ----

std::shared_ptr<const engine::Sprite> MosaicController::slotPicture() const {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return nullptr;
    return GameModel::mosaicSprite(*mosaic::currentSlot(*p).img);
}

void MosaicController::setMaterialForPiece(engine::GameObject* go, int32_t x, int32_t y) {
    engine::SpriteRenderer* sr = rendererOf(go);
    if (!sr) return;
    const float n = static_cast<float>(std::max(bSize, 1));
    const float a = 1 / n;
    // The window is kPieceWindow cells wide, so b is the margin it has on each side of its cell,
    // leaving room for the tabs of the outline.
    const float b = (kPieceWindow * a - a) / 2;
    // On a 4 by 4 picture a is 0.25. Tile (1, 1) gets the offset -b, 0.75 - b: rows count down
    // from the top while the offset grows upwards, hence n - y.
    sr->material.setVector("_Scale", {kPieceWindow * a, kPieceWindow * a, 0, 0});
    sr->material.setVector("_Offset",
                           {a * static_cast<float>(x - 1) - b, a * (n - static_cast<float>(y)) - b, 0, 0});
    sr->material.setFloat("_Rotation", 0);
}

void MosaicController::setMosaicPieceCharacteristics(engine::GameObject* go, const std::string& boardTile) {
    engine::SpriteRenderer* sr = rendererOf(go);
    Prefs* p = GameModel::gamePrefs.get();
    if (!sr || !p || boardTile.size() < 2) return;
    // The tile names the piece's home cell in the picture, column first: "23" is column 2, row 3.
    // It need not be the cell where the piece is lying.
    const int32_t x = GameModel::hexToNum(boardTile[0]);
    const int32_t y = GameModel::hexToNum(boardTile[1]);
    sr->spriteAsset = slotPicture();
    // Has to come before the outline is chosen, because it sets the rotation to 0 and the final
    // value is written at the end.
    setMaterialForPiece(go, x, y);
    const mosaic::Slot slot = mosaic::currentSlot(*p);
    std::string cutter = kPlainCutter;
    float rotation = 0;
    if (!slot.pce->empty()) {
        const int32_t n = std::max(bSize, 1);
        // A home cell outside the board gets the text's length as its index, which fails the next
        // test and leads to the entry "00".
        const size_t at =
            x >= 1 && y >= 1 && x <= n && y <= n ? mosaic::cellIndex(n, x, y) : slot.pce->size();
        std::string entry = at + 2 <= slot.pce->size() ? slot.pce->substr(at, 2) : std::string("00");
        // One mask serves the four quarter turns of an outline: the first that exists, turned back.
        static const float kTurns[4] = {0, 90, 180, -90};
        // Tries the stored outline, then the same outline turned a quarter further each time. If
        // the third try finds a sprite, it is used with a rotation of 180. If none of the four
        // exists, the plain cutter stays, with rotation 0.
        for (float turn : kTurns) {
            const std::string name = std::string("PuzzlePieces/") + entry;
            if (engine::Resources::findSprite(name)) {
                cutter = name;
                rotation = turn;
                break;
            }
            entry = pieceRotate90(entry);
        }
    }
    sr->material.setTexture("_Cutter", cutter);
    sr->material.setFloat("_Rotation", rotation);
}

// ---- clips ----

void MosaicController::animatePiece(engine::GameObject* go, engine::Vec3 fromPos, engine::Vec3 toPos,
                                    float fScale, float fRot, bool addGlow) {
    if (!go) return;
    // Seconds for the whole move; the glow further down starts at the same moment the move ends.
    constexpr float kMove = 0.15f;
    engine::AnimationClip clip("PieceMove");
    clip.setCurve("", "localPosition.x", curve({{0, fromPos.x}, {kMove, toPos.x}}));
    clip.setCurve("", "localPosition.y", curve({{0, fromPos.y}, {kMove, toPos.y}}));
    clip.setCurve("", "localPosition.z", curve({{0, fromPos.z}, {kMove, toPos.z}}));
    // The short way round.
    float tilt = std::fmod(go->transform().localRotationZ, 360.0f);
    // Brings the starting angle into the range -180 to 180: 270 becomes -90, so the piece turns a
    // quarter back to upright instead of three quarters forward.
    if (tilt < 0) tilt += 360;
    if (tilt > 180) tilt -= 360;
    clip.setCurve("", "localRotation.z", curve({{0, tilt}, {kMove, fRot}}));
    // A scale of -1 leaves the size as it is, and then the border changes just when a glow is
    // asked for.
    if (fScale != -1) {
        const float s = go->transform().localScale.x;
        clip.setCurve("", "localScale.x", curve({{0, s}, {kMove, fScale}}));
        clip.setCurve("", "localScale.y", curve({{0, s}, {kMove, fScale}}));
        clip.setCurve("", "localScale.z", curve({{0, 1}, {kMove, 1}}));
        // The border is 1 at tray scale and 0 at other sizes, so it fades in or out as a piece
        // moves between tray and board. The exact comparison works for pieces set to kTrayScale
        // itself. With a glow this curve is left out, since the glow drives the same property.
        if (!addGlow)
            clip.setCurve(
                "", "material._Border",
                curve({{0, s == kTrayScale ? 1.0f : 0.0f}, {kMove, fScale == kTrayScale ? 1.0f : 0.0f}}));
    }
    // Starts when the move ends at 0.15 s, peaks at 2 shortly afterwards and is gone by 0.65 s.
    if (addGlow) clip.setCurve("", "material._Border", curve({{0.15f, 0}, {0.2f, 2}, {0.65f, 0}}));
    playClip(go, std::move(clip));
}

void MosaicController::animatePieceAfterDelay(engine::GameObject* go, float delay, engine::Vec3 oPos,
                                              engine::Vec3 fPos, float fScale, float fRot, bool addGlow) {
    startRoutine(animatePieceRoutine(go, delay, oPos, fPos, fScale, fRot, addGlow));
}

engine::Routine MosaicController::animatePieceRoutine(engine::GameObject* go, float delay, engine::Vec3 oPos,
                                                      engine::Vec3 fPos, float fScale, float fRot,
                                                      bool addGlow) {
    // The object must outlive this wait, as just its pointer is kept. Its tilt and scale are read
    // after the wait, whereas both positions were fixed by the caller.
    co_await engine::wait(delay);
    animatePiece(go, oPos, fPos, fScale, fRot, addGlow);
}

void MosaicController::animatePane(engine::GameObject* go, float delay, float audiodelay, bool show,
                                   float scale) {
    startRoutine(animatePaneRoutine(go, delay, audiodelay, show, scale));
}

engine::Routine MosaicController::animatePaneRoutine(engine::GameObject* go, float delay, float audiodelay,
                                                     bool show, float scale) {
    if (delay > 0) co_await engine::wait(delay);
    if (!go) co_return;
    playClip(go, UIController::paneClip(show, scale));
    // An audiodelay of -1 means no sound.
    if (audiodelay != -1 && go->getComponent<engine::AudioSource>())
        playAudioElementAfterDelay(go, audiodelay);
}

// ---- opening and drawing ----

engine::Routine MosaicController::showPuzzle(float delay, std::vector<IssuedMosaicPiece> pieces) {
    engine::Log::info("Show puzzle");
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) co_return;
    // Touch state left over from the previous puzzle is dropped, and -1 stands for no active
    // touch.
    touchDown = touchUp = false;
    actTouchID = -1;
    isLandmarkMosaic = false;
    GameModel::lmMosaicShowing = false;
    engine::GameObject* board = mosaicBoard ? mosaicBoard : gameObject();
    showObject(childOf(board, "MWand"), p->mMax >= 6 && !GameModel::inTournament);
    // The tray is hidden just at the very start, when mMax is at most 1 and neither another
    // mosaic, a replay nor a tournament is being shown.
    const bool trayShown = p->mMax > 1 || p->cMP != -1 || p->mShow == 1 || GameModel::inTournament;
    showObject(childOf(board, "HoldFrame"), trayShown);
    showObject(holderOrigin, trayShown);
    if (engine::GameObject* star = childOf(board, "LMStarInd")) {
        // The star is for the newest picture of the main sequence. Older pictures, replays and
        // tournaments do not get it, even if the picture belongs to a landmark.
        const bool newest =
            p->cMP == -1 && p->mMax == p->mImg && p->mShow == 0 && p->lmksOn && !GameModel::inTournament;
        isLandmarkMosaic =
            newest && GameModel::theLandmarksDB && GameModel::theLandmarksDB->isLandmarkMosaic(p->mImg);
        star->setActive(isLandmarkMosaic);
        GameModel::lmMosaicShowing = isLandmarkMosaic;
    }
    if (engine::GameObject* self = gameObject()) {
        boardOrigin = self->worldPosition();
        boardScale = self->transform().localScale.x;
    }
    if (delay > 0) co_await engine::wait(delay);
    if (UIController* u = ui()) u->externalShowProgressBar(false);
    if (piecesRoot) {
        // piecePosForXY computes positions for a root that is neither moved nor scaled, so any
        // change left on it is undone before drawing.
        piecesRoot->transform().localPosition = {0, 0, 0};
        piecesRoot->transform().localScale = {1, 1, 1};
    }
    if (engine::GameObject* drop = childOf(board, "DropBoard")) drop->transform().localScale = {0, 0, 1};
    GameModel::mosaicBoardSize = bSize;
    if (mosaicBoard) animatePane(mosaicBoard, 0, 0, true, 1);
    externalShowMosaicLabel(0.275f, true);
    // Drawing runs as its own routine, which takes over the list of issued pieces and starts 0.1 s
    // later.
    drawCR = startRoutine(drawPlayboard(std::move(pieces)));
    if (auto* desc = mosaicDesc ? mosaicDesc->getComponent<engine::Text>() : nullptr) desc->text.clear();
    // The reveal card of the next landmark shows at once when its picture is already in.
    if (p->lmksOn && GameModel::theLandmarksDB) {
        for (int32_t i = 0; i < static_cast<int32_t>(p->lmSt.size()); ++i) {
            const int32_t id = i + 1;
            const int32_t reveal = GameModel::theLandmarksDB->landmarkMosaicNum(id);
            // Skips landmarks whose state is not 0 and those whose picture lies beyond mMax, then
            // stops at the first one left. Index 2 is landmark 3, whose sprite is requested as
            // 301.
            if (p->lmSt[static_cast<size_t>(i)] != 0 || reveal <= 0 || reveal > p->mMax) continue;
            GameModel::landmarkSprite(id * 100 + 1, 0);
            break;
        }
    }
}

engine::Routine MosaicController::drawPlayboard(std::vector<IssuedMosaicPiece> pieces) {
    co_await engine::wait(0.1);
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) co_return;
    // Stored in tenths: 15 means a factor of 1.5.
    zoomMult = static_cast<float>(p->mZm) / 10;
    puzzleCleared = false;
    // Reset before any tray position is computed, since holderPiecePosForIdx measures from it.
    holderStartIdx = 1;
    const int32_t n = std::max(bSize, 1);
    const float a = kPieceWindow / static_cast<float>(n);
    mosaic::Slot slot = mosaic::currentSlot(*p);

    // The new pieces fly on from where they were handed out, 0.2 s apart.
    std::vector<int32_t> newSlots;
    // These two lists keep the loops further down from drawing a second object for a piece that is
    // still flying in.
    std::vector<Coord> newCells;
    for (size_t i = 0; i < pieces.size(); ++i) {
        engine::GameObject* go = pieces[i].piece;
        const Coord to = pieces[i].position;
        if (!go) continue;
        const float t0 = 0.2f * static_cast<float>(i);
        const float s = go->transform().localScale.x;
        engine::Vec3 target;
        engine::AnimationClip clip("PieceIssue");
        engine::AnimationCurve xy;
        // A negative x stands for a tray place: -3 is the third piece in the tray. Otherwise the
        // position is a board cell.
        if (to.x < 0) {
            newSlots.push_back(-to.x);
            if (holderPieces && go->parent() != holderPieces) {
                // The tray's root sits at its own height, so that height is taken off before the
                // piece changes parent; without this it would jump as the flight begins.
                engine::Vec3 at = go->transform().localPosition;
                at.y -= holderPieces->transform().localPosition.y;
                go->setParent(holderPieces);
                go->transform().localPosition = at;
            }
            target = holderPiecePosForIdx(-to.x, false, 0);
            // Swells by a fifth on the way and settles at tray size, with the border fading in.
            // Pieces bound for the board swell by half, settle at a and get no border.
            xy = curve({{t0, s}, {t0 + 0.2f, 1.2f * s}, {t0 + kPop, kTrayScale}});
            clip.setCurve("", "material._Border", curve({{t0, 0}, {t0 + kPop, 1}}));
        } else {
            newCells.push_back(to);
            if (piecesRoot && go->parent() != piecesRoot) {
                const engine::Vec3 at = go->transform().localPosition;
                go->setParent(piecesRoot);
                go->transform().localPosition = at;
            }
            target = piecePosForXY(to.x, to.y, false);
            xy = curve({{t0, s}, {t0 + 0.2f, 1.5f * s}, {t0 + kPop, a}});
            clip.setCurve("", "material._Border", curve({{t0, 0}, {t0 + kPop, 0}}));
        }
        const engine::Vec3 from = go->transform().localPosition;
        clip.setCurve("", "localScale.x", xy);
        clip.setCurve("", "localScale.y", xy);
        clip.setCurve("", "localScale.z", curve({{t0, 1}, {t0 + kPop, 1}}));
        clip.setCurve("", "localPosition.x", curve({{t0, from.x}, {t0 + kPop, target.x}}));
        clip.setCurve("", "localPosition.y", curve({{t0, from.y}, {t0 + kPop, target.y}}));
        clip.setCurve("", "localPosition.z", curve({{t0, -1}, {t0 + kPop, -1}}));
        playClip(go, std::move(clip));
    }
    // Called just when no pieces were issued, and before the tray text is read further down.
    if (pieces.empty()) repairHoldingPieces();

    // The board's pieces pop in at random moments.
    for (int32_t y = 1; y <= n; ++y) {
        for (int32_t x = 1; x <= n; ++x) {
            const size_t at = mosaic::cellIndex(n, x, y);
            // Cells beyond the end of a short board text are passed over; "00" marks an empty
            // cell.
            if (at + 2 > slot.brd->size()) continue;
            const std::string entry = slot.brd->substr(at, 2);
            if (entry == "00") continue;
            if (std::find(newCells.begin(), newCells.end(), Coord{x, y}) != newCells.end()) continue;
            engine::GameObject* go = GetPooledPiece();
            if (!go) continue;
            go->setActive(true);
            go->setParent(piecesRoot);
            // The place comes from the cell and the look from the entry, so a misplaced piece
            // shows its own part of the picture in the wrong cell.
            go->transform().localPosition = piecePosForXY(x, y, false);
            go->transform().localRotationZ = 0;
            go->transform().localScale = {a, a, 1};
            setMosaicPieceCharacteristics(go, entry);
            go->setName(entry);
            engine::SpriteRenderer* sr = rendererOf(go);
            if (sr) {
                sr->material.setFloat("_Border", 0);
                // Transparent until its own start time, or the piece would stand there at full
                // size before popping in.
                sr->color.a = 0;
            }
            // Starts between 0.333 s and about 0.83 s, a different moment for each piece.
            const float t = static_cast<float>(GameModel::rnd.range(0, 50)) / 100 + kPop;
            engine::AnimationClip clip("PiecePop");
            const engine::AnimationCurve xy = curve({{t, 1.4f * a}, {t + 0.25f, 1.6f * a}, {t + kPop, a}});
            clip.setCurve("", "localScale.x", xy);
            clip.setCurve("", "localScale.y", xy);
            clip.setCurve("", "localScale.z", curve({{t, 1}, {t + kPop, 1}}));
            clip.setCurve("", "m_Color.a", curve({{0, 0}, {t, 0}, {t + kPop, 1}}));
            playClip(go, std::move(clip));
        }
    }

    // The tray's older pieces, the hidden ones tumbled on their piles.
    float t = 0.5f;
    const int32_t held = static_cast<int32_t>(slot.hld->size() / 2);
    for (int32_t k = 1; k <= held; ++k) {
        if (std::find(newSlots.begin(), newSlots.end(), k) != newSlots.end()) continue;
        engine::GameObject* go = GetPooledPiece();
        if (!go) continue;
        // Pieces outside the visible slots are drawn as well, on the piles at either end of the
        // tray.
        const bool visible = k >= holderStartIdx && k <= holderStartIdx + kTraySlots - 1;
        // The delay adds up along the tray: the first visible piece starts at 0.56 s and the next
        // at 0.62 s, while hidden ones add just 0.01 s so that a long tray does not hold things
        // up.
        t += visible ? 0.06f : 0.01f;
        engine::Vec3 pos = holderPiecePosForIdx(k, false, 0);
        float tilt = 0;
        if (!visible) {
            pos.x += static_cast<float>(GameModel::rnd.range(0, 120)) / 10000 - 0.06f;
            pos.y += static_cast<float>(GameModel::rnd.range(0, 120)) / 10000 - 0.06f;
            // A tilt between -10 and 10 degrees makes the pile look untidy.
            tilt = static_cast<float>(GameModel::rnd.range(0, 200)) / 10 - 10;
        }
        go->setActive(true);
        go->setParent(holderPieces);
        go->transform().localPosition = pos;
        go->transform().localRotationZ = tilt;
        go->transform().localScale = {kTrayScale, kTrayScale, 1};
        // k counts from 1, so piece 3 is read from characters 4 and 5.
        const std::string name = slot.hld->substr(static_cast<size_t>(k - 1) * 2, 2);
        setMosaicPieceCharacteristics(go, name);
        go->setName(name);
        engine::SpriteRenderer* sr = rendererOf(go);
        if (sr) {
            sr->material.setFloat("_Border", 1);
            sr->color.a = 0;
        }
        engine::AnimationClip clip("PiecePop");
        // Visible pieces grow and settle, while those on the piles keep their size and just fade
        // in.
        const engine::AnimationCurve xy = visible
                                              ? curve({{t, 0.16f}, {t + 0.25f, 0.2f}, {t + kPop, kTrayScale}})
                                              : curve({{t, kTrayScale}, {t + kPop, kTrayScale}});
        clip.setCurve("", "localScale.x", xy);
        clip.setCurve("", "localScale.y", xy);
        clip.setCurve("", "localScale.z", curve({{t, 1}, {t + kPop, 1}}));
        clip.setCurve("", "m_Color.a", curve({{0, 0}, {t, 0}, {t + kPop, 1}}));
        playClip(go, std::move(clip));
    }

    // Pieces that went straight onto the board are written there; a presentation is saved.
    if (!pieces.empty()) {
        // In a replay the board text is not changed here, but the save below still happens.
        if (slot.kind != mosaic::SlotKind::Replay) {
            for (const IssuedMosaicPiece& piece : pieces) {
                const Coord c = piece.position;
                // Pieces bound for the tray have a negative x and fall out here, so just real
                // board cells are written.
                if (c.x < 1 || c.y < 1 || c.x > n || c.y > n || !piece.piece) continue;
                const size_t at = mosaic::cellIndex(n, c.x, c.y);
                // The piece's name supplies the text, so it has to begin with its two-character
                // tile.
                if (at + 2 <= slot.brd->size()) slot.brd->replace(at, 2, piece.piece->name().substr(0, 2));
            }
        }
        GameModel::SavePrefs(true, true);
    }
    // Move count and start time are reset once the board has been set up, so the opening delay is
    // not counted.
    GameModel::mosaicMoves = 0;
    GameModel::mosaicStartTime = GameModel::timestamp();
    firstCheck = true;
    checkPuzzleCR = startRoutine(checkAfter(1));
    fastAnimationDoneExternal(3);
    drawCR.clear();
    ++boardsDrawn;
}

void MosaicController::checkPuzzleAfter(float delay) {
    // A repeated call starts the wait again, so several moves in quick succession lead to one
    // check after the last of them.
    if (checkPuzzleCR.running()) stopRoutine(checkPuzzleCR);
    checkPuzzleCR = startRoutine(checkAfter(delay));
}

engine::Routine MosaicController::checkAfter(float delay) {
    co_await engine::wait(delay);
    // Emptied before the check runs, so that a new check scheduled from within it would keep its
    // handle.
    checkPuzzleCR.clear();
    checkPuzzle();
}

// ---- label, backgrounds, pacing ----

std::string MosaicController::mosaicName() const {
    const Prefs* p = GameModel::gamePrefs.get();
    // In a tournament the label shows the number of moves in place of a name.
    if (GameModel::inTournament) return std::to_string(p ? p->tMvs : 0) + " Moves";
    const int32_t n = mosaicIdx;
    const bool shortScreen = GameModel::reducedHeight;
    // Tournament pictures are numbered from 9001: 9012 is shown as "Tourn 12".
    if (n > 9000) return (shortScreen ? "Tour " : "Tourn ") + std::to_string(n - 9000);
    if (n >= 1000 && n < 4000) {
        // Each path covers 200 numbers from 1000 on. 1405 is path 2 with j = 5, shown as that
        // path's name and 6; a path without a name is shown as "Unknown 6".
        const int32_t path = (n - 1000) / 200;
        const int32_t j = n - 1000 - 200 * path;
        const auto& names = shortScreen ? GameModel::mpShortName : GameModel::mpLongName;
        if (path >= static_cast<int32_t>(names.size())) return "Unknown " + std::to_string(j + 1);
        return std::string(names[static_cast<size_t>(path)]) + " " + std::to_string(j + 1);
    }
    return (shortScreen ? "Mos " : "Mosaic ") + std::to_string(n);
}

void MosaicController::externalShowMosaicLabel(float delay, bool show) {
    startRoutine(showMosaicLabel(delay, show));
}

engine::Routine MosaicController::showMosaicLabel(float delay, bool show) {
    if (delay > 0) co_await engine::wait(delay);
    if (!mosaicLabel) co_return;
    auto* anim = mosaicLabel->getComponent<engine::Animation>();
    // Rewinds a label clip that may still be part way through before the next one starts.
    if (anim) anim->rewind();
    const bool shortScreen = GameModel::reducedHeight;
    // The text changes just on the way in, so a label on its way out keeps its old name.
    if (show) {
        if (auto* text = mosaicLabel->getComponent<engine::Text>()) text->text = mosaicName();
    }
    const char* clip = show ? (shortScreen ? "MosaicLabelInRH" : "MosaicLabelIn")
                            : (shortScreen ? "MosaicLabelOutRH" : "MosaicLabelOut");
    if (anim) anim->play(clip);
}

void MosaicController::updateNumMoves() {
    const Prefs* p = GameModel::gamePrefs.get();
    // The same wording as mosaicName gives in a tournament, so the label can be updated without
    // playing its clip again.
    if (auto* text = mosaicLabel ? mosaicLabel->getComponent<engine::Text>() : nullptr)
        text->text = std::to_string(p ? p->tMvs : 0) + " Moves";
}

void MosaicController::updateMosaicSprite(int32_t mImg) {
    Prefs* p = GameModel::gamePrefs.get();
    // Pictures loaded for other screens come through the same event and are ignored unless they
    // belong to the current slot.
    if (!p || mImg != *mosaic::currentSlot(*p).img) return;
    const auto picture = GameModel::mosaicSprite(mImg);
    // Pieces may be under either root. Unused ones from the pool are updated too, and get their
    // picture set again when they are next drawn.
    for (engine::GameObject* parent : {piecesRoot, holderPieces}) {
        if (!parent) continue;
        for (const auto& child : parent->children())
            if (auto* sr = child->getComponent<engine::SpriteRenderer>()) sr->spriteAsset = picture;
    }
}

void MosaicController::setMosaicBackgrounds(int32_t skin) {
    // Noted before the checks below, so the skin is recorded even when its atlas is not there yet.
    dressedSkin = skin;
    const auto atlas = GameModel::skinMainAtlas;
    const Prefs* p = GameModel::gamePrefs.get();
    if (!atlas || !p) return;
    findSceneObjects();
    engine::GameObject* board = mosaicBoard ? mosaicBoard : gameObject();
    if (p->sMBG)
        engine::showSprite(boardBG, atlas->sprite("MosaicBG"), "MosaicBG");
    else
        engine::showSprite(boardBG, engine::Resources::sprite("Atlases/FixedAtlas", "WhiteBG"), "WhiteBG");
    engine::showSprite(childOf(board, "Frame"), atlas->sprite("MosaicFrame"), "MosaicFrame");
    engine::showSprite(childOf(board, "HoldFrame"), atlas->sprite("MosaicHoldFrame"), "MosaicHoldFrame");
    // Clamped to one digit, so the name stays between "MBGTog0" and "MBGTog9".
    const std::string toggle = "MBGTog" + std::to_string(std::clamp(p->mBG, 0, 9));
    engine::showSprite(childOf(board, "BGToggle"), atlas->sprite(toggle), toggle);
    engine::showSprite(childOf(board, "MWand"), atlas->sprite("MWand"), "MWand");
    // Comes last, so that the brightness is applied to the background that has just been set.
    swapBGColor();
}

void MosaicController::swapBGColor() {
    const Prefs* p = GameModel::gamePrefs.get();
    engine::SpriteRenderer* sr = rendererOf(boardBG);
    if (!p || !sr) return;
    float v = 1, w = 0;
    // On the skin's background, setting 0 halves the brightness and 2 turns Strength up to 0.8. On
    // the plain white one the same settings give black for 0, mid grey for 2 and white for the
    // others.
    if (p->sMBG) {
        v = p->mBG == 0 ? 0.5f : 1.0f;
        w = p->mBG == 2 ? 0.8f : 0.0f;
    } else {
        v = p->mBG == 0 ? 0.0f : p->mBG == 2 ? 0.5f : 1.0f;
    }
    // The fade starts from the present brightness, read from the red channel and capped at 1.
    const float from = std::min(sr->color.r, 1.0f);
    engine::AnimationClip clip("BGColor");
    for (const char* channel : {"color.r", "color.g", "color.b"})
        clip.setCurve("", channel, curve({{0, from}, {kPop, v}}));
    clip.setCurve("", "color.a", curve({{0, 1}, {kPop, 1}}));
    clip.setCurve("", "material.Strength", curve({{0, sr->material.getFloat("Strength")}, {kPop, w}}));
    if (boardBG->activeInHierarchy()) {
        playClip(boardBG, std::move(clip));
    } else {
        // Not on screen: the colour is simply set.
        sr->color = {v, v, v, 1};
        sr->material.setFloat("Strength", w);
    }
}

void MosaicController::fastAnimationDoneExternal(float delay) {
    // Unlike checkPuzzleAfter, a call made while the timer is running is ignored, so the first
    // delay stands.
    if (fastAnimationCR.running()) return;
    fastAnimationCR = startRoutine(fastAnimationDone(delay));
}

engine::Routine MosaicController::fastAnimationDone(float delay) {
    co_await engine::wait(delay);
    fastAnimationCR.clear();
    if (UIController* u = ui()) u->externalFastAnimationDoneAfterDelay(0);
}

// ---- frame step ----

void MosaicController::update(float dt) {
    if (GameModel::theUIState != kMosaicState) return;
    // Counts down in seconds and stops at 0.
    holderExpandBlanking = std::max(0.0f, holderExpandBlanking - dt);
    inputHandling(dt);
    // States 2 and 5 last for at most one pass of inputHandling, because they move on right after
    // it.
    if (state == 2) state = 3;
    if (state == 5) state = 6;
    frameSweep(dt);
}

void MosaicController::frameSweep(float dt) {
    // -1 means no sweep is running; setting frameTime to 0 starts one.
    if (frameTime == -1) return;
    const float t = frameTime;
    const float half = kBoardWidth / 2;
    auto place = [](engine::GameObject* go, float x, float y) {
        if (go) go->transform().localPosition = {x, y, 3};
    };
    // On the first leg one emitter crosses the top edge to the right and the other the bottom edge
    // to the left. At t = 0.2 both are halfway, at x = 0. On the second leg they go down the right
    // side and up the left, starting from the corners just reached.
    if (t <= kSweepLeg) {
        place(framePE1, t / kSweepLeg * kBoardWidth - half, half);
        place(framePE2, half - t / kSweepLeg * kBoardWidth, -half);
    } else {
        place(framePE1, half, half - (t - kSweepLeg) / kSweepLeg * kBoardWidth);
        place(framePE2, -half, (t - kSweepLeg) / kSweepLeg * kBoardWidth - half);
    }
    // Past 0.8 s both emitters are stopped and the timer goes back to idle.
    if (t > 2 * kSweepLeg) {
        for (engine::GameObject* go : {framePE1, framePE2})
            if (auto* ps = go ? go->getComponent<engine::ParticleSystem>() : nullptr) ps->stop();
        frameTime = -1;
        return;
    }
    // Advanced after placing, so a sweep started at 0 is drawn at its starting corners first.
    frameTime += dt;
}
