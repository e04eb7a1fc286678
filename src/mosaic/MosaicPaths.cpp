// The mosaic paths pane: a progress banner per path, the choice of the next picture's path and the
// side of path pictures.
#include "mosaic/MosaicPaths.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "content/SkinsDB.h"
#include "model/GameModel.h"
#include "platform/ComponentFields.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/Resources.h"
#include "storage/Prefs.h"
#include "ui/UIGradient.h"

namespace {

constexpr float kTabletArrowRise = 20;

void setActive(engine::GameObject* go, bool on) {
    if (go) go->setActive(on);
}

void setText(engine::GameObject* go, const std::string& text) {
    if (!go) return;
    if (auto* t = go->getComponent<engine::Text>()) t->text = text;
}

// Sets the sprite name together with the atlas's own asset. Without a loaded atlas the image keeps
// what it already shows.
void showAtlasSprite(engine::GameObject* go, const std::string& name) {
    auto* img = go ? go->getComponent<engine::Image>() : nullptr;
    if (!img || !GameModel::skinMainAtlas) return;
    img->sprite = name;
    img->spriteAsset = GameModel::skinMainAtlas->sprite(name);
}

// Clearing the asset drops any atlas sprite set earlier, leaving the name alone to tell which
// picture is meant.
void showResourceSprite(engine::GameObject* go, const std::string& name) {
    auto* img = go ? go->getComponent<engine::Image>() : nullptr;
    if (!img) return;
    img->sprite = name;
    img->spriteAsset = nullptr;
}

}  // namespace

bool MosaicPathsController::readFields(engine::ComponentFields& f) {
    f.ref("mosaicPathsContent", &mosaicPathsContent);
    f.ref("sizeLabel", &sizeLabel);
    f.ref("sizeDecButton", &sizeDecButton);
    f.ref("sizeIncButton", &sizeIncButton);
    f.ref("arrow", &arrow);
    return f.ok();
}

// Each object reference goes through remap, null ones included. A new reference field needs a line
// both here and in readFields, or it keeps pointing at the old object.
void MosaicPathsController::remapReferences(
    const std::function<engine::GameObject*(engine::GameObject*)>& remap) {
    mosaicPathsContent = remap(mosaicPathsContent);
    sizeLabel = remap(sizeLabel);
    sizeDecButton = remap(sizeDecButton);
    sizeIncButton = remap(sizeIncButton);
    arrow = remap(arrow);
}

// Returns true once a known method has been run, even if that method then ignored the request, as
// setMosaicPath does with a number out of range. False means an unknown method or an argument that
// is no number.
bool MosaicPathsController::receiveCall(const std::string& method, const std::string& arg) {
    if (method == "decPuzzleSize") {
        decPuzzleSize();
        return true;
    }
    if (method == "incPuzzleSize") {
        incPuzzleSize();
        return true;
    }
    if (method != "setMosaicPath") return false;
    int32_t n = 0;
    const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), n);
    // The whole argument must be one integer: "-1" and "07" pass, while "", "+3" and "3 " are
    // refused.
    if (ec != std::errc() || end != arg.data() + arg.size()) return false;
    setMosaicPath(n);
    return true;
}

void MosaicPathsController::start() {
    // The rise is added to the current position, so arrowPlaced_ keeps a second start from lifting
    // the arrow twice.
    if (arrowPlaced_ || !arrow || GameModel::deviceType != 1) return;
    arrowPlaced_ = true;
    arrow->transform().localPosition.y += kTabletArrowRise;
}

void MosaicPathsController::onEnable() {
    setPuzzleSizeButton();
    updateMosaicPaths();
}

// Path 3 gives "03" and path 12 gives "12"; any negative number gives "-1". These must equal the
// names of the content's children, which updateMosaicPathBanner parses back into path numbers.
std::string MosaicPathsController::bannerName(int32_t p) {
    if (p < 0) return "-1";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(p));
    return buf;
}

engine::GameObject* MosaicPathsController::bannerFor(int32_t p) const {
    return mosaicPathsContent ? mosaicPathsContent->findQuiet(bannerName(p)) : nullptr;
}

// ---------------------------------------------------------------- side

void MosaicPathsController::setPuzzleSizeButton() {
    const Prefs* p = GameModel::gamePrefs.get();
    // The clamp affects only what is drawn: a stored side outside 6 to 9 stays as it is in the
    // record. With no record the label reads "7 x 7".
    const int32_t n = std::clamp(p ? p->mpSze : 7, kMinSide, kMaxSide);
    setText(sizeLabel, std::to_string(n) + " x " + std::to_string(n));
    setActive(sizeDecButton, n > kMinSide);
    setActive(sizeIncButton, n < kMaxSide);
}

// receiveCall reaches this by method name, so the bound is tested here too and does not rest on
// the hidden button alone.
void MosaicPathsController::decPuzzleSize() {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return;
    if (p->mpSze > kMinSide) p->mpSze -= 1;
    GameModel::prefsChanged = true;
    setPuzzleSizeButton();
}

void MosaicPathsController::incPuzzleSize() {
    Prefs* p = GameModel::gamePrefs.get();
    if (!p) return;
    if (p->mpSze < kMaxSide) p->mpSze += 1;
    GameModel::prefsChanged = true;
    setPuzzleSizeButton();
}

// ---------------------------------------------------------------- banners

void MosaicPathsController::updateMosaicPaths() {
    if (!mosaicPathsContent) return;
    // The banners skip their own gradient refresh because the whole content is switched off and on
    // just below.
    for (const auto& banner : mosaicPathsContent->children()) updateMosaicPathBanner(banner.get(), false);
    startRoutine(disableMosaicPathsFrame());
}

// First half of the fresh layout: the content goes off at the end of this frame, after the banners
// were redrawn, and a second routine brings it back. The content is tested again after the wait,
// since the reference may have been cleared meanwhile.
engine::Routine MosaicPathsController::disableMosaicPathsFrame() {
    co_await engine::endOfFrame();
    if (!mosaicPathsContent) co_return;
    mosaicPathsContent->setActive(false);
    startRoutine(reenableMosaicPathsFrame());
}

// Switched off at the end of frame N, the content returns at the end of frame N+1.
engine::Routine MosaicPathsController::reenableMosaicPathsFrame() {
    co_await engine::nextFrame();
    co_await engine::endOfFrame();
    if (mosaicPathsContent) mosaicPathsContent->setActive(true);
}

// Draws one banner from the record and the path tables. The object's name is the only link to its
// path, so a child whose name is not entirely a number is left untouched.
void MosaicPathsController::updateMosaicPathBanner(engine::GameObject* banner, bool refreshGrad) {
    if (!banner) return;
    const std::string& name = banner->name();
    int32_t path = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), path);
    if (ec != std::errc() || end != name.data() + name.size()) return;
    const Prefs* p = GameModel::gamePrefs.get();
    int32_t done = 0, total = 0;
    if (path == -1) {
        // mMax is one past the last finished picture of the main sequence, so an mMax of 12 shows
        // 11 done.
        done = p ? p->mMax - 1 : 0;
        total = GameModel::maxMosaics;
    } else if (path >= 0) {
        const auto i = static_cast<size_t>(path);
        // A path beyond the end of either list counts as 0, so a record with fewer entries than
        // there are banners is still drawn.
        done = p && i < p->mpIdx.size() ? p->mpIdx[i] : 0;
        total = i < GameModel::mpMax.size() ? GameModel::mpMax[i] : 0;
    } else {
        return;
    }
    if (GameModel::skinMainAtlas) {
        showAtlasSprite(banner->findQuiet("ProgressBar"), "ProgressBG");
        showAtlasSprite(banner->findQuiet("ProgressBar/ProgressFrame"), "ProgressFrame");
        showAtlasSprite(banner->findQuiet("ProgressBar/Progress"), "ProgressBG");
        // The fill is looked up by resource name with the skin's number, such as "ProgressFill3"
        // for skin 3, while the other parts come from the skin's atlas.
        showResourceSprite(banner->findQuiet("ProgressBar/Progress/Fill"),
                           "ProgressFills/ProgressFill" + std::to_string(GameModel::currentSkin()));
    }
    setText(banner->findQuiet("ProgressBar/PBText"), std::to_string(done) + "/" + std::to_string(total));
    // The fill's own image is cut to the same share, so the skin's fill colour shows as far as the bar.
    const float share = total > 0 ? static_cast<float>(done) / static_cast<float>(total) : 0.0f;
    // With 30 of 120 pictures done both images are filled to 0.25. A total of 0 gives 0, which
    // avoids the division.
    for (const char* part : {"ProgressBar/Progress", "ProgressBar/Progress/Fill"})
        if (engine::GameObject* bar = banner->findQuiet(part))
            if (auto* img = bar->getComponent<engine::Image>()) img->setFillAmount(share);
    auto* grad = banner->getComponent<UIGradient>();
    // Without a record no banner counts as chosen, so all of them take the grey look.
    const bool chosen = p && path == p->nMP;
    if (chosen) {
        // The chosen banner takes two colours of the current skin. Without the skins table the
        // gradient keeps the colours it had.
        if (grad && GameModel::theSkinsDB) {
            const int32_t skin = GameModel::currentSkin();
            grad->m_color1 = GameModel::theSkinsDB->elementColor(skin, "stfg", 1);
            grad->m_color2 = GameModel::theSkinsDB->elementColor(skin, "stfg", 2);
        }
        setActive(banner->findQuiet("SetButton"), false);
        setActive(banner->findQuiet("Selected"), true);
    } else {
        if (grad) {
            grad->m_color1 = {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1};
            grad->m_color2 = {64 / 255.0f, 64 / 255.0f, 64 / 255.0f, 1};
        }
        // A finished path, or one without pictures, cannot be chosen.
        setActive(banner->findQuiet("SetButton"), path == -1 || done < total);
        setActive(banner->findQuiet("Selected"), false);
    }
    // Comes last so that the image is toggled after the gradient has its new colours.
    if (refreshGrad) refreshGradient(banner);
}

// Switches the banner's image off now and on again at the end of the frame through
// reEnableGradient. The serial travels with the pointer so that the routine can tell this banner
// from a later object at the same address.
void MosaicPathsController::refreshGradient(engine::GameObject* banner) {
    auto* img = banner ? banner->getComponent<engine::Image>() : nullptr;
    if (!img) return;
    img->setEnabled(false);
    startRoutine(reEnableGradient(banner, banner->serial()));
}

// The pointer may be stale after the wait, so it is only compared with the content's present
// children. The image is reached through the child that matches in both address and serial.
engine::Routine MosaicPathsController::reEnableGradient(engine::GameObject* banner, uint64_t serial) {
    co_await engine::endOfFrame();
    // The banner may have gone with its pane's content meanwhile.
    if (!mosaicPathsContent) co_return;
    for (const auto& b : mosaicPathsContent->children())
        if (b.get() == banner && b->serial() == serial)
            if (auto* img = b->getComponent<engine::Image>()) img->setEnabled(true);
}

// ---------------------------------------------------------------- choosing

void MosaicPathsController::setMosaicPath(int32_t mpID) {
    Prefs* p = GameModel::gamePrefs.get();
    // Only the main sequence or a path of the tables can be chosen.
    if (!p || mpID < -1 || mpID >= static_cast<int32_t>(GameModel::mpMax.size())) return;
    // The old choice is read before it is overwritten, because its banner has to lose the selected
    // look as well.
    const int32_t old = p->nMP;
    p->nMP = mpID;
    // Leaving the pane saves the record only when it changed: the choice is such a change.
    GameModel::prefsChanged = true;
    // Both redraws must follow the change of nMP, which updateMosaicPathBanner reads to decide
    // which banner is chosen. A path without a banner yields null and is skipped there.
    updateMosaicPathBanner(bannerFor(old), true);
    updateMosaicPathBanner(bannerFor(mpID), true);
}
