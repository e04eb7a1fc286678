// The gallery of completed pictures: the lazy thumbnail window, the zoomed view and the replay item.
#include "mosaic/GalleryController.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

#include "content/MosDescDB.h"
#include "model/GameModel.h"
#include "mosaic/MosaicController.h"
#include "mosaic/PopulateGallery.h"
#include "onboarding/OnboardingController.h"
#include "platform/Animation.h"
#include "platform/ComponentFields.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/UiLayout.h"
#include "progression/SceneLookup.h"
#include "puzzle/ItemController.h"
#include "storage/Prefs.h"
#include "ui/UIController.h"

namespace {

// Shows finished pictures in a scrolling grid, opens one in a zoomed view and turns it into a
// replay. The frame step compares a row-based scroll key with the last one and, on a change,
// requests pictures near the view and releases far ones; pictures that load later arrive through
// an event. viewImage and dismissImage open and close the zoom, with cImg naming the picture and
// inImg and inItem recording what is open. A replay goes from preExecuteItem through the size
// choice to selectReplayPuzzleSize, and executeItem then leaves for the mosaic screen. Delayed
// steps keep handles so that a later call can cancel them.
constexpr float kViewDelay = 0.35f;
constexpr float kItemDelay = 0.3f;
constexpr float kSizePaneDelay = 0.2f;
constexpr float kSwitchStep = 0.15f;
constexpr float kZoomOpen = 0.2f;
constexpr float kZoomClose = 0.1f;
// Scale and height at which the opened picture rests. The opening clip ends on them and the
// closing clip starts from them, so a change here keeps the two joined.
constexpr float kZoomScale = 1.06f;
constexpr float kZoomRestY = -40;
constexpr const char* kThumbnailPath = "ScrollView/Viewport/Content/";

// Two keys, v0 at t0 and v1 at t1. Equal values hold a property still for the length of a clip, as
// playZoomClip does for z.
engine::AnimationCurve curve(float t0, float v0, float t1, float v1) {
    return engine::AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

// A picture name of four digits as its number; nothing for any other text.
std::optional<int32_t> pictureNumber(const std::string& name) {
    // The length test refuses "12" and "00012"; "0012" passes and becomes 12.
    if (name.size() != 4) return std::nullopt;
    int32_t n = 0;
    // from_chars stops at the first character that is not a digit, so "12a4" would give 12;
    // comparing the end pointer refuses it. The sign test refuses "0000" and "-123", which leaves
    // 0 free to mean no picture.
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
    if (ec != std::errc() || end != name.data() + name.size() || n <= 0) return std::nullopt;
    return n;
}

engine::Image* imageOf(engine::GameObject* go) {
    return go ? go->getComponent<engine::Image>() : nullptr;
}

// Sets the asset and its name together. If the picture is not loaded yet, updateMosaicSprite calls
// this again once it is.
void showPicture(engine::GameObject* go, int32_t number) {
    if (engine::Image* img = imageOf(go)) {
        img->spriteAsset = GameModel::mosaicSprite(number);
        img->sprite = GameModel::pictureKey(number);
    }
}

void clearPicture(engine::GameObject* go) {
    if (engine::Image* img = imageOf(go)) {
        img->spriteAsset = nullptr;
        img->sprite.clear();
    }
}

}  // namespace

// The interface and the mosaic controller are bound as objects; ui() and mosaic() find the
// components on them at first use.
bool GalleryController::readFields(engine::ComponentFields& f) {
    f.ref("uiController", &uiObject_);
    f.ref("mosaicController", &mosaicObject_);
    f.ref("zoomImage", &zoomImage);
    f.ref("zoomShade", &zoomShade);
    f.ref("replayItem", &replayItem);
    f.ref("replaySizePane", &replaySizePane);
    f.ref("galleryImageList", &galleryImageList);
    f.ref("mosaicDescription", &mosaicDescription);
    return f.ok();
}

// Covers the same object references that readFields binds. A reference added there needs a line
// here too, or it would go on pointing at the object from before the remap.
void GalleryController::remapReferences(
    const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    uiObject_ = remap(uiObject_);
    mosaicObject_ = remap(mosaicObject_);
    zoomImage = remap(zoomImage);
    zoomShade = remap(zoomShade);
    replayItem = remap(replayItem);
    replaySizePane = remap(replaySizePane);
    galleryImageList = remap(galleryImageList);
    mosaicDescription = remap(mosaicDescription);
}

// Turns a call given as text into a method call. False means the method is unknown or its number
// could not be read.
bool GalleryController::receiveCall(const std::string& method, const std::string& arg) {
    if (method == "dismissImage") {
        dismissImage();
        return true;
    }
    // Handled before the number parsing because its argument is a picture name, whose leading
    // zeros matter: "0012" must not become "12".
    if (method == "viewImage") {
        viewImage(arg);
        return true;
    }
    // The remaining methods take a whole number, so an empty argument or "4x" is refused here
    // whatever the method is.
    int32_t n = 0;
    const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), n);
    if (ec != std::errc() || end != arg.data() + arg.size()) return false;
    if (method == "selectReplayPuzzleSize") {
        selectReplayPuzzleSize(n);
        return true;
    }
    if (method == "replaceReplayMosaic") {
        replaceReplayMosaic(n != 0);
        return true;
    }
    return false;
}

// A successful lookup is cached; one that finds nothing leaves the pointer null, so the next call
// tries again. Callers have to check for null.
UIController* GalleryController::ui() {
    if (!uiController)
        uiController = neighbours::componentOn<UIController>(uiObject_, neighbours::kInterfaceObject);
    return uiController;
}

MosaicController* GalleryController::mosaic() {
    if (!mosaicController)
        mosaicController = neighbours::componentOn<MosaicController>(mosaicObject_, "MosaicSolver");
    return mosaicController;
}

OnboardingController* GalleryController::onboarding() {
    // The tutorial is the interface's neighbour; a scene without the binding has it beside the interface.
    if (!onboardingController && ui()) onboardingController = ui()->theOnboardingController;
    // Reached when there is no interface and also when the interface has no tutorial bound. With a
    // null object, the lookup has just the name to go by.
    if (!onboardingController)
        onboardingController =
            neighbours::componentOn<OnboardingController>(nullptr, neighbours::kInterfaceObject);
    return onboardingController;
}

ItemController* GalleryController::item() const {
    return replayItem ? replayItem->getComponent<ItemController>() : nullptr;
}

// Without a replay item the change is dropped, so callers need no check of their own.
void GalleryController::setItemState(int32_t state) {
    if (ItemController* ic = item()) ic->state = state;
}

// ---------------------------------------------------------------- life cycle and the lazy window

void GalleryController::start() {
    if (galleryImageList) galleryImageList->rect().anchoredPosition = {0, 0};
}

void GalleryController::onEnable() {
    GameModel::GMMosaicSpriteLoaded.subscribe(this, [this](int32_t mImg) { updateMosaicSprite(mImg); });
    // scrollKey yields even numbers, so -1 matches none of them and the next frame runs a full
    // pass.
    lastIdx = -1;
    setDescription("");
}

void GalleryController::update(float) {
    windowPass();
}

// Integer division makes the key change once per row: y = 334 gives 0, y = 700 gives 2 * 2 = 4.
// Small negative positions, as when the grid is pulled past its top, also round to 0.
int32_t GalleryController::scrollKey() const {
    const int32_t y =
        galleryImageList ? static_cast<int32_t>(galleryImageList->rect().anchoredPosition.y) : 0;
    return 2 * (y / kRowStep);
}

// Walks the thumbnails when the scroll key has changed, comparing each one's stored y value with a
// band around the scroll position. Between changes it costs one comparison per frame.
void GalleryController::windowPass() {
    if (!galleryImageList) return;
    const int32_t key = scrollKey();
    if (key == lastIdx) return;
    const int32_t y = static_cast<int32_t>(galleryImageList->rect().anchoredPosition.y);
    // At y = 2000 the band runs from 500 to 4500. It reaches further below than above, so more
    // rows are requested ahead of a downward scroll.
    const int32_t top = std::max(0, y - kKeepAbove);
    const int32_t bottom = y + kKeepBelow;
    const Prefs* p = GameModel::gamePrefs.get();
    // Without preferences both numbers are 0, which pictureNumber does not return, so no thumbnail
    // is spared by accident.
    const int32_t mainImg = p ? p->mImg : 0;
    const int32_t replayImg = p ? p->rpImg : 0;
    for (const auto& child : galleryImageList->children()) {
        // Children without a stored position or a four-digit name are left as they are.
        const auto it = GameModel::galleryImgYVal.find(child->name());
        if (it == GameModel::galleryImgYVal.end()) continue;
        const std::optional<int32_t> number = pictureNumber(it->first);
        if (!number) continue;
        const int32_t d = it->second;
        if (d < top || d > bottom) {
            // The pictures of the main puzzle and of the replay stay loaded and on their
            // thumbnails, however far away they are.
            if (*number == mainImg || *number == replayImg) continue;
            // Most of a long grid is far away and holds nothing: only cached pictures are released.
            if (GameModel::mosaicSprites.count(it->first)) GameModel::purgeMosaicSprite(*number);
            clearPicture(child.get());
        } else {
            showPicture(child.get(), *number);
        }
    }
    // Stored after the loop. A picture still loading at this point is delivered by
    // updateMosaicSprite, not by another pass at the same key.
    lastIdx = key;
}

void GalleryController::updateMosaicSprite(int32_t mImg) {
    const std::string key = GameModel::pictureKey(mImg);
    if (galleryImageList)
        if (engine::GameObject* thumb = galleryImageList->findQuiet(key)) showPicture(thumb, mImg);
    // Both tests are needed: cImg keeps its name after the view closes, and a different picture
    // may finish loading while the view is open.
    if (inImg && cImg == key) showPicture(zoomImage, mImg);
}

void GalleryController::rePopulateGallery() {
    if (!galleryImageList) return;
    if (auto* pop = galleryImageList->getComponent<PopulateGallery>()) pop->Populate();
    // New thumbnails have no picture until the next window pass.
    lastIdx = -1;
}

// ---------------------------------------------------------------- the zoomed view

int32_t GalleryController::rowForImage(int32_t iIdx, int32_t mMax) {
    // Two pictures to a row: 1 and 2 are in row 0, 3 and 4 in row 1, 5 and 6 in row 2.
    int32_t row = iIdx < 3 ? 0 : (iIdx - 1) / 2;
    // Pictures in the last row scroll one row less. With mMax 7, picture 6 is the last and 5 is
    // its odd-numbered row partner, so both go from row 2 to row 1.
    if (iIdx == mMax - 1 || (iIdx == mMax - 2 && iIdx % 2 == 1)) row -= 1;
    return row;
}

void GalleryController::externalViewImage(int32_t iIdx) {
    if (iIdx <= 0 || iIdx > 9998 || inImg) return;
    // A newer request replaces one that is still waiting, so the last picture asked for is the one
    // that opens.
    if (viewRoutine_.running()) stopRoutine(viewRoutine_);
    viewRoutine_ = startRoutine(viewImageAfterDelay(kViewDelay, iIdx));
}

engine::Routine GalleryController::viewImageAfterDelay(float delay, int32_t iIdx) {
    co_await engine::wait(delay);
    // The wait is over and there is no pending opening left to cancel, so the handle is emptied
    // before the view opens.
    viewRoutine_.clear();
    const Prefs* p = GameModel::gamePrefs.get();
    const int32_t row = rowForImage(iIdx, p ? p->mMax : 1);
    if (galleryImageList) {
        float cell = static_cast<float>(kRowStep);
        // The grid's own cell height takes precedence over kRowStep. With a height of 335, row 3
        // scrolls to 1005.
        if (auto* grid = galleryImageList->getComponent<engine::GridLayout>()) cell = grid->cellSize.y;
        const engine::Vec2 to{0, cell * static_cast<float>(row)};
        // The scroll view keeps the grid within its range; a row beyond the end shows the end.
        engine::ScrollView* scroll = nullptr;
        // Climbs to the nearest ancestor with a scroll view. If there is none, or it scrolls some
        // other content, the grid is positioned directly.
        for (engine::GameObject* o = galleryImageList->parent(); o && !scroll; o = o->parent())
            scroll = o->getComponent<engine::ScrollView>();
        if (scroll && scroll->content == galleryImageList)
            scroll->setContentOffset(to);
        else
            galleryImageList->rect().anchoredPosition = to;
    }
    viewImage(GameModel::pictureKey(iIdx));
}

// Converts the thumbnail's screen position into the zoom image's local units: the screen distance
// between the two, divided by the parent's scale. A distance of 200 at scale 2 gives 100. If
// something cannot be measured the result is {0, 0}, and the zoom starts or ends there.
engine::Vec2 GalleryController::thumbnailPlace(const std::string& name) const {
    engine::GameObject* pane = gameObject();
    engine::GameObject* thumb = pane ? pane->findQuiet(kThumbnailPath + name) : nullptr;
    if (!thumb || !zoomImage || !zoomImage->parent()) return {0, 0};
    const auto at = engine::UiLayout::screenTransform(*thumb);
    const auto parent = engine::UiLayout::screenTransform(*zoomImage->parent());
    if (!at || !parent || parent->scale.x == 0 || parent->scale.y == 0) return {0, 0};
    // Where the zoom image rests without its own offset, in its parent's units.
    engine::Transform& t = zoomImage->transform();
    const engine::Vec3 kept = t.localPosition;
    t.localPosition = {0, 0, kept.z};
    const auto home = engine::UiLayout::screenTransform(*zoomImage);
    // Put back before the result is checked, so a failed measurement also leaves the image where
    // it was.
    t.localPosition = kept;
    if (!home) return {0, 0};
    return {(at->offset.x - home->offset.x) / parent->scale.x,
            (at->offset.y - home->offset.y) / parent->scale.y};
}

// Opening grows the picture from nothing at the thumbnail to its resting place in 0.2 s while it
// fades in; closing runs the same path backwards in 0.1 s. An image that is not active in the
// scene is left alone.
void GalleryController::playZoomClip(engine::Vec2 from, bool open) {
    if (!zoomImage || !zoomImage->activeInHierarchy()) return;
    auto* anim = zoomImage->getComponent<engine::Animation>();
    if (!anim) {
        anim = zoomImage->addComponent<engine::Animation>();
        anim->playAutomatically = false;
    }
    const float len = open ? kZoomOpen : kZoomClose;
    const float s0 = open ? 0 : kZoomScale, s1 = open ? kZoomScale : 0;
    const float a0 = open ? 0 : 1, a1 = open ? 1 : 0;
    const engine::Vec2 p0 = open ? from : engine::Vec2{0, kZoomRestY};
    const engine::Vec2 p1 = open ? engine::Vec2{0, kZoomRestY} : from;
    engine::AnimationClip clip(open ? "ZoomIn" : "ZoomOut");
    clip.setCurve("", "localScale.x", curve(0, s0, len, s1));
    clip.setCurve("", "localScale.y", curve(0, s0, len, s1));
    clip.setCurve("", "localScale.z", curve(0, 1, len, 1));
    clip.setCurve("", "color.a", curve(0, a0, len, a1));
    clip.setCurve("", "localPosition.x", curve(0, p0.x, len, p1.x));
    clip.setCurve("", "localPosition.y", curve(0, p0.y, len, p1.y));
    clip.setCurve("", "localPosition.z", curve(0, 1, len, 1));
    // Copied because the clip is moved away on the next line and play still needs the name.
    const std::string name = clip.name;
    anim->addClip(std::move(clip), name);
    anim->play(name);
}

void GalleryController::viewImage(const std::string& name) {
    if (inImg) return;
    // While a tutorial runs, a picture opens just in the step that asks for a picture tap; in
    // other steps the tap is ignored.
    const bool pictureStep = GameModel::runningOB && GameModel::demoATT == kPictureTapCode;
    if (GameModel::runningOB && !pictureStep) return;
    cImg = name;
    const engine::Vec2 from = thumbnailPlace(name);
    if (const auto number = pictureNumber(name))
        showPicture(zoomImage, *number);
    else
        clearPicture(zoomImage);
    playZoomClip(from, true);
    if (zoomShade) zoomShade->setActive(true);
    inImg = true;
    // The offer comes 0.3 s later, after the 0.2 s opening clip has ended. An earlier timer is
    // stopped first so that one runs at a time.
    if (GameModel::localGamesPlayed() > kReplayGames) {
        if (enableItemsCR.running()) stopRoutine(enableItemsCR);
        enableItemsCR = startRoutine(enableItems());
    }
    if (pictureStep)
        if (OnboardingController* ob = onboarding()) ob->advanceState();
    const MosDescDB* db = GameModel::theMosDescDB.get();
    setDescription(db ? db->description(name) : "");
}

engine::Routine GalleryController::enableItems() {
    co_await engine::wait(kItemDelay);
    setItemState(ItemController::kOffered);
    enableItemsCR.clear();
}

void GalleryController::setDescription(const std::string& text) {
    if (!mosaicDescription) return;
    if (auto* t = mosaicDescription->getComponent<engine::Text>()) t->text = text;
}

void GalleryController::dismissImage() {
    // Also cancels an opening that is still waiting, which would otherwise bring the view up after
    // this call.
    if (viewRoutine_.running()) stopRoutine(viewRoutine_);
    viewRoutine_.clear();
    if (inImg) {
        if (inItem) {
            inItem = false;
            // Hidden at once: leaving the gallery would stop a delayed hide.
            if (sizePaneRoutine_.running()) stopRoutine(sizePaneRoutine_);
            if (replaySizePane) {
                if (auto* a = replaySizePane->getComponent<engine::Animator>()) a->setBool("Show", false);
                replaySizePane->setActive(false);
            }
        }
        playZoomClip(thumbnailPlace(cImg), false);
    }
    // From here on the steps run with no view open as well, so a repeated call ends in the same
    // closed state. switchRoutine_ is left alone because switchToReplay calls this from inside
    // that routine.
    if (zoomShade) zoomShade->setActive(false);
    inImg = false;
    setDescription("");
    resetItemState();
}

void GalleryController::resetItemState() {
    // The timer has to stop before the item is hidden, or it would offer the item again shortly
    // afterwards.
    if (enableItemsCR.running()) stopRoutine(enableItemsCR);
    enableItemsCR.clear();
    setItemState(ItemController::kHidden);
}

// ---------------------------------------------------------------- the replay item

void GalleryController::showHideMosaicReplaySizeButtons(bool show) {
    if (!replaySizePane) return;
    // A hide still pending from an earlier close would switch off a pane that has just been
    // reopened.
    if (sizePaneRoutine_.running()) stopRoutine(sizePaneRoutine_);
    if (show) replaySizePane->setActive(true);
    if (auto* a = replaySizePane->getComponent<engine::Animator>()) a->setBool("Show", show);
    // Deactivation waits 0.2 s so that the animator has time to react to the cleared flag.
    if (!show) sizePaneRoutine_ = startRoutine(dismissMosaicReplaySizePane());
}

engine::Routine GalleryController::dismissMosaicReplaySizePane() {
    co_await engine::wait(kSizePaneDelay);
    if (replaySizePane) replaySizePane->setActive(false);
    sizePaneRoutine_.clear();
}

// Without a stored replay the size choice opens at once. With one, the dialog opens instead and
// its answer comes in through replaceReplayMosaic.
void GalleryController::preExecuteItem(int32_t itemNum) {
    if (itemNum != kItemReplay) return;
    if (GameModel::runningOB && GameModel::demoATT == kReplayTapCode)
        if (OnboardingController* ob = onboarding()) ob->advanceState();
    const Prefs* p = GameModel::gamePrefs.get();
    if (p && p->rpImg != 0) {
        // A replay already exists: the player decides first whether it is replaced.
        if (UIController* u = ui()) u->showReplaceReplayMosaicDialog();
        return;
    }
    inItem = true;
    showHideMosaicReplaySizeButtons(true);
}

void GalleryController::replaceReplayMosaic(bool accept) {
    if (accept) {
        inItem = true;
        showHideMosaicReplaySizeButtons(true);
        return;
    }
    // Declined: the item goes back to being offered, and the stored replay is not touched.
    setItemState(ItemController::kOffered);
}

void GalleryController::cancelItem(int32_t itemNum) {
    if (itemNum != kItemReplay) return;
    inItem = false;
    showHideMosaicReplaySizeButtons(false);
}

// Tries a tutorial step, then stock, then gold. The index is checked first because nItems may be
// too short to have an entry for this item; without an item controller the price counts as 0.
bool GalleryController::replayAffordable() const {
    if (GameModel::runningOB) return true;
    const Prefs* p = GameModel::gamePrefs.get();
    if (p && static_cast<size_t>(kItemReplay) < p->nItems.size() && p->nItems[kItemReplay] > 0) return true;
    const ItemController* ic = item();
    const int32_t price = ic ? ic->loadCost : 0;
    return GameModel::myGold >= price;
}

void GalleryController::selectReplayPuzzleSize(int32_t size) {
    const std::optional<int32_t> number = pictureNumber(cImg);
    if (!number) {
        engine::Log::info("Replay refused: picture name \"" + cImg + "\" is not four digits");
        return;
    }
    Prefs* p = GameModel::gamePrefs.get();
    MosaicController* m = mosaic();
    if (!p || !m || size < 2) return;
    // The balance may have fallen since the item was armed (a cloud reply, a replayed spend): the old
    // replay is kept unless this one can be paid.
    if (!replayAffordable()) {
        inItem = false;
        showHideMosaicReplaySizeButtons(false);
        setItemState(ItemController::kOffered);
        showOutOfGoldDialog();
        return;
    }
    engine::Log::info("Replay image " + cImg);
    // Picture and size are set before the build call and rpHld is emptied after it, so the save
    // that follows covers all three. The item's state changes after that save.
    p->rpImg = *number;
    p->rpSze = size;
    m->buildNextPuzzle(true);
    p->rpHld.clear();
    GameModel::SavePrefs(true, true);
    setItemState(ItemController::kExecuteNow);
    inItem = false;
    showHideMosaicReplaySizeButtons(false);
}

void GalleryController::executeItem(int32_t itemNum, Coord, bool trackUse, bool accountedFor) {
    if (itemNum != kItemReplay) return;
    if (switchRoutine_.running()) stopRoutine(switchRoutine_);
    switchRoutine_ = startRoutine(switchToReplay());
    // The tracked number is the item number plus 201, so the replay item is reported as 206.
    if (trackUse && !accountedFor) GameModel::analyticsConsumeVC(0, itemNum + 201, 1);
}

// Closes the view after 0.15 s and leaves the gallery 0.15 s later, which gives the 0.1 s closing
// clip time to finish.
engine::Routine GalleryController::switchToReplay() {
    co_await engine::wait(kSwitchStep);
    dismissImage();
    co_await engine::wait(kSwitchStep);
    switchRoutine_.clear();
    UIController* u = ui();
    if (!u) co_return;
    u->hitButtonDebounced("back");
    // Has to be set before the mosaic screen opens, since showPuzzle reads mShow.
    if (Prefs* p = GameModel::gamePrefs.get()) p->mShow = 1;
    u->hitButtonDebounced("mosaicmain");
}

void GalleryController::showOutOfGoldDialog() {
    if (UIController* u = ui()) u->showOutOfGoldDialog();
}
