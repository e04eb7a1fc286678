// The play bot's visit of the gallery and the mosaic paths.
#include "bot/GalleryVisit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "bot/PlayBot.h"
#include "model/GameModel.h"
#include "mosaic/GalleryController.h"
#include "mosaic/MosaicController.h"
#include "mosaic/MosaicPaths.h"
#include "platform/Animation.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphics.h"
#include "platform/InputSystem.h"
#include "platform/UiLayout.h"
#include "puzzle/ItemController.h"
#include "storage/Prefs.h"
#include "ui/UIController.h"

namespace {

// Frames the visit waits for a screen before it gives up (30 s at 60 frames a second).
constexpr int32_t kPatience = 1800;
// Frames between two looks at a screen that has just changed, and a press held for hold-for-hints.
constexpr int32_t kSettle = 30;
// A little over a second at 60 frames a second. The Item stage uses it in place of a 2-frame tap
// when the player's hFH is set.
constexpr int32_t kHoldFrames = 70;
// Also the base of the limit in ScrollUp, since drags_ goes on counting there.
constexpr int32_t kDragsDown = 3;

// A missing root and a missing child both give null, so callers need no check of their own for a
// pane that is not there yet.
engine::GameObject* child(engine::GameObject* root, const std::string& path) {
    return root ? root->findQuiet(path) : nullptr;
}

}  // namespace

// Restarting the count gives each stage its own patience and its own settling time. drags_ is left
// as it is.
void GalleryVisit::next(Stage s) {
    stage_ = s;
    frames_ = 0;
}

// Each call counts one frame, so a waiting stage calls it once per step. The 1800th count of a
// stage ends the visit and gives true; the caller must then return without touching the screen.
bool GalleryVisit::waitedTooLong(PlayBot& bot) {
    if (++frames_ < kPatience) return false;
    failure_ = "the gallery visit found no way on from " + UIController::stateName(GameModel::theUIState);
    bot.say("Play bot: " + failure_);
    stage_ = Stage::Done;
    return true;
}

// Stay has no way out in step(), so the screen named by hold_ remains up. A true result tells the
// caller not to choose a next stage.
bool GalleryVisit::holdHere(const char* where) {
    if (hold_ != where) return false;
    next(Stage::Stay);
    return true;
}

// Looked up on each use rather than kept, and null while the interface, the pane or its controller
// is missing.
GalleryController* GalleryVisit::gallery(PlayBot& bot) const {
    UIController* ui = bot.interface();
    return ui && ui->galleryPane ? ui->galleryPane->getComponent<GalleryController>() : nullptr;
}

MosaicPathsController* GalleryVisit::paths(PlayBot& bot) const {
    UIController* ui = bot.interface();
    return ui && ui->mosaicPathPane ? ui->mosaicPathPane->getComponent<MosaicPathsController>() : nullptr;
}

// Screen y grows upwards, so positive rows push the finger up and bring lower rows into view, and
// negative rows go back towards the top.
void GalleryVisit::drag(PlayBot& bot, float rows) {
    GalleryController* g = gallery(bot);
    engine::GameObject* view = g && g->galleryImageList ? g->galleryImageList->parent() : nullptr;
    const auto rect = view ? engine::UiLayout::screenRect(*view) : std::nullopt;
    const auto t = g ? engine::UiLayout::screenTransform(*g->galleryImageList) : std::nullopt;
    if (!rect || !t) return;
    const float cx = rect->x + rect->width / 2, cy = rect->y + rect->height / 2;
    // Within the grid's own rect, or the finger lands on something else.
    const float most = rect->height * 0.6f;
    // The scale turns canvas units into pixels. With a row step of 200 and a scale of 0.5, 2 rows
    // make 200 pixels, from 100 below the centre to 100 above it. A view 1000 pixels high caps the
    // drag at 600.
    const float dy = std::clamp(rows * static_cast<float>(GalleryController::kRowStep) * std::abs(t->scale.y),
                                -most, most);
    bot.queueSwipe({cx, cy - dy / 2}, {cx, cy + dy / 2}, 12);
    // The errand is stepped only while the hand is idle, so this pause puts off the next look
    // until the grid has come to rest.
    bot.queueWait(kSettle);
}

// Lists what can be seen of the gallery, one line per item, and gives an empty text when the
// grid's view has no screen rect.
std::string GalleryVisit::describe(const GalleryController& g) {
    std::string out;
    const engine::GameObject* list = g.galleryImageList;
    const engine::GameObject* view = list ? list->parent() : nullptr;
    const auto shown = view ? engine::UiLayout::screenRect(*view) : std::nullopt;
    if (!shown) return out;
    const float h = static_cast<float>(engine::Screen::height());
    char line[200];
    // Rects in screenshot pixels (from the top-left corner): x, y, width, height.
    auto add = [&](const char* kind, const std::string& name, const engine::Rect& r,
                   const std::string& extra) {
        // Turns a rect measured from the bottom into one from the top: on a screen 1920 high, y
        // 1500 with height 200 becomes 220. Lines longer than the buffer are cut.
        std::snprintf(line, sizeof line, "%s %s at %.0f,%.0f %.0fx%.0f%s\n", kind, name.c_str(), r.x,
                      h - r.y - r.height, r.width, r.height, extra.c_str());
        out += line;
    };
    add("Grid", "view", *shown, "");
    for (const auto& c : list->children()) {
        if (!c->activeSelf() || c->name().empty()) continue;
        // The grid mixes pictures and texts under one parent; a child whose name is a key of
        // galleryImgYVal is a picture, and the others are tried as labels.
        const bool thumb = GameModel::galleryImgYVal.count(c->name()) != 0;
        engine::Rect r;
        if (thumb) {
            const auto sr = engine::UiLayout::screenRect(*c);
            if (!sr) continue;
            r = *sr;
        } else {
            const auto* t = c->getComponent<engine::Text>();
            const auto tr = engine::UiLayout::screenTransform(*c);
            if (!t || !tr) continue;
            // A label is measured by its drawn text, not its layout rect. Those bounds are local,
            // so the transform has to bring them to the screen.
            const engine::Rect b = t->renderedBounds();
            r = tr->apply(b);
        }
        // Drops what lies wholly above or below the view; a row that is partly cut off stays in
        // the list.
        if (r.y + r.height < shown->y || r.y > shown->y + shown->height) continue;
        std::string extra;
        if (thumb) {
            // Three cases: a sprite named "0000" is the placeholder, another sprite is a picture,
            // and no sprite is empty.
            const auto* img = c->getComponent<engine::Image>();
            extra = img && img->spriteAsset ? (img->spriteAsset->name == "0000" ? " placeholder" : " picture")
                                            : " empty";
        }
        add(thumb ? "Thumbnail" : "Label", c->name(), r, extra);
    }
    if (g.inImg && g.zoomImage)
        if (const auto zr = engine::UiLayout::screenRect(*g.zoomImage)) add("Zoom", g.cImg, *zr, "");
    if (g.inImg && g.mosaicDescription)
        if (const auto* t = g.mosaicDescription->getComponent<engine::Text>(); t && !t->text.empty())
            if (const auto tr = engine::UiLayout::screenTransform(*g.mosaicDescription))
                add("Description", "text", tr->apply(t->renderedBounds()), "");
    if (g.replayItem && g.replayItem->activeInHierarchy() && g.replayItem->transform().localScale.x > 0.99f)
        if (const auto ir = engine::UiLayout::screenRect(*g.replayItem)) add("Item", "Item5", *ir, "");
    return out;
}

// Closes the gallery by a tap on the fade button that lies behind the pane.
void GalleryVisit::leaveGallery(PlayBot& bot) {
    UIController* ui = bot.interface();
    engine::GameObject* pane = ui ? ui->galleryPane : nullptr;
    const auto r = pane ? engine::UiLayout::screenRect(*pane) : std::nullopt;
    if (!r) return;
    // 85% across the pane and 20 pixels above its top edge: for a pane at 100,200 of 800x1400 that
    // is 780,1620.
    const engine::Vec2 beside{r->x + r->width * 0.85f, r->y + r->height + 20};
    // Something else may cover that point, so the tap goes there only if the fade button would
    // receive it; otherwise the button itself is tried.
    const engine::RaycastHit hit = engine::InputSystem::raycast(bot.engine()->activeScene(), beside);
    if (hit.object == ui->backgroundFadeButton)
        bot.queueTapAt(beside);
    else
        bot.tapIfShown(ui->backgroundFadeButton);
    bot.queueWait(kSettle);
}

void GalleryVisit::afterGallery() {
    // The paths are visited from an mMax of 6 on. Below that, or without a player record, the
    // visit ends here.
    const Prefs* p = GameModel::gamePrefs.get();
    next(p && p->mMax >= 6 ? Stage::Paths : Stage::Done);
}

// Handles one stage per call. The grid is scrolled down and up, then a picture is zoomed. From
// there an offered replay goes through Item, perhaps Dialog, then Size and Replay, and without an
// offer Dismiss closes the picture. Both ways meet in Leave, and the path stages follow if the
// player has come far enough.
void GalleryVisit::step(PlayBot& bot) {
    UIController* ui = bot.interface();
    GalleryController* g = gallery(bot);
    // Waiting for the interface is not counted, so it uses up none of the stage's patience.
    if (!ui || !g) return;
    const int32_t state = GameModel::theUIState;
    const Prefs* p = GameModel::gamePrefs.get();
    ItemController* item = g->replayItem ? g->replayItem->getComponent<ItemController>() : nullptr;
    // These three stages expect the open grid. The test has to run before the switch, or they
    // would drag or tap on a grid that a zoomed picture covers.
    const bool browsing = stage_ == Stage::ScrollDown || stage_ == Stage::ScrollUp || stage_ == Stage::Zoom;
    if (browsing && g->inImg) {
        // With the replay on show the gallery opens on the replay picture by itself.
        bot.say("Gallery opened zoomed on " + g->cImg);
        zoomed = g->cImg;
        next(Stage::Zoomed);
        return;
    }
    // Zoom is not included: it has its own wait, which ends the visit if no thumbnail can be
    // tapped.
    if ((stage_ == Stage::ScrollDown || stage_ == Stage::ScrollUp) && state != UIController::UI_IN_GALLERY) {
        failure_ = "the gallery closed while the bot scrolled it";
        bot.say("Play bot: " + failure_);
        next(Stage::Done);
        return;
    }
    switch (stage_) {
        case Stage::Open:
            if (state == UIController::UI_IN_GALLERY) {
                bot.say("Gallery open");
                next(Stage::ScrollDown);
                return;
            }
            // The wait has just counted this frame, so the remainder is 1 on the first try and
            // then once every 60 frames. That leaves a tap time to act before the next one, and
            // none is made during a screen change.
            if (waitedTooLong(bot)) return;
            if (state == UIController::UI_IN_MAIN && !GameModel::inUIStateChange && frames_ % 60 == 1 &&
                bot.tapIfShown(ui->galleryButton))
                pressed_ = true;
            return;
        case Stage::ScrollDown:
            // The grid builds on its first frame; the pane grows in a moment.
            if (++frames_ < kSettle) return;
            // frames_ is not reset between drags, so the settling time above applies to the first
            // one; later drags rely on the pause that drag() queues.
            if (drags_ < kDragsDown) {
                drag(bot, 2);
                ++drags_;
                return;
            }
            {
                const float y = g->galleryImageList->rect().anchoredPosition.y;
                char line[96];
                std::snprintf(line, sizeof line, "Gallery scrolled to %.0f, window key %d", y, g->lastIdx);
                bot.say(line);
                // A y above 0 means that the grid has left its top, which shows that the drags
                // took hold.
                scrolled = y > 0;
            }
            next(Stage::ScrollUp);
            return;
        case Stage::ScrollUp:
            // drags_ still holds the 3 drags down, so up to 20 drags up are made and the 21st try
            // gives up. The count rises even when drag() finds no view to drag, so the stage still
            // ends.
            if (g->galleryImageList->rect().anchoredPosition.y > 0) {
                // Each try is a whole drag; a grid that does not follow the finger is given up on.
                if (++drags_ > kDragsDown + 20) {
                    failure_ = "the gallery grid does not scroll back to its top";
                    bot.say("Play bot: " + failure_);
                    next(Stage::Done);
                    return;
                }
                drag(bot, -3);
                return;
            }
            bot.say("Gallery back at the top");
            bot.say(describe(*g));
            if (!holdHere("gallery")) next(Stage::Zoom);
            return;
        case Stage::Zoom: {
            if (waitedTooLong(bot)) return;
            // The choice follows the player's progress: "0001" with an mMax above 1, else "9001".
            // The tap is tried on each call until it is accepted.
            const char* first = p && p->mMax > 1 ? "0001" : "9001";
            engine::GameObject* thumb = child(g->galleryImageList, first);
            if (bot.tapIfShown(thumb)) {
                zoomed = first;
                next(Stage::Zoomed);
            }
            return;
        }
        case Stage::Zoomed: {
            if (!g->inImg) {
                // The result can be ignored, since this step ends here either way and a timeout
                // has already set the stage to Done.
                waitedTooLong(bot);
                return;
            }
            auto* anim = g->zoomImage ? g->zoomImage->getComponent<engine::Animation>() : nullptr;
            // While the zoom animation plays, the right-hand side is not evaluated, so those
            // frames do not count towards settling.
            if ((anim && anim->isPlaying()) || ++frames_ < kSettle) return;
            // With enough games played the replay item must be ready before the visit goes on:
            // offered, its shown state caught up with its state, and grown to nearly full size. A
            // tap before that could miss it.
            const bool offered = GameModel::localGamesPlayed() > GalleryController::kReplayGames;
            if (offered &&
                (!item || item->state != ItemController::kOffered || item->stateSet != item->state ||
                 item->gameObject()->transform().localScale.x < 0.99f)) {
                waitedTooLong(bot);
                return;
            }
            bot.say("Gallery zoomed on " + g->cImg + (offered ? " with the replay item" : ""));
            bot.say(describe(*g));
            if (holdHere("zoom")) return;
            next(offered ? Stage::Item : Stage::Dismiss);
            return;
        }
        case Stage::Item: {
            // The item needs no null check here, because Zoomed leads to this stage only after
            // finding it.
            const auto point = engine::InputSystem::screenPointOf(*item->gameObject());
            if (!point) {
                waitedTooLong(bot);
                return;
            }
            bot.queueTapAt(*point, p && p->hFH ? kHoldFrames : 2);
            bot.queueWait(kSettle);
            // The tap is only queued so far, so rpImg still tells of an earlier replay. If there
            // is one, the game asks before replacing it, and the Dialog stage must answer first.
            replaced = p && p->rpImg != 0;
            next(replaced ? Stage::Dialog : Stage::Size);
            return;
        }
        case Stage::Dialog:
            if (state != UIController::UI_IN_REPLACEMOSAIC_DIALOG) {
                waitedTooLong(bot);
                return;
            }
            // The stage moves on only once the tap is accepted; until then the button is tried on
            // each call.
            if (bot.tapIfShown(child(ui->replaceReplayMosaicDialog, "YesButton"))) {
                bot.say("Replace dialog answered yes");
                next(Stage::Size);
            }
            return;
        case Stage::Size: {
            // This call and the test below both count once the item is open. If it is open from
            // the start, the 30 settling frames are reached on the 15th call, and patience runs
            // twice as fast.
            if (waitedTooLong(bot)) return;
            if (!g->inItem || ++frames_ < kSettle) return;
            engine::GameObject* button = child(g->replaySizePane, "Size" + std::to_string(kReplaySide));
            if (bot.tapIfShown(button)) next(Stage::Replay);
            return;
        }
        case Stage::Replay:
            // The mosaic screen alone is not proof of the purchase; mShow must also be 1, which
            // puts the replay on show.
            if (state == UIController::UI_IN_MOSAIC && p && p->mShow == 1) {
                bought = true;
                char line[96];
                std::snprintf(line, sizeof line, "Replay bought: picture %d at %d x %d, on show", p->rpImg,
                              p->rpSze, p->rpSze);
                bot.say(line);
                next(Stage::Leave);
                return;
            }
            waitedTooLong(bot);
            return;
        case Stage::Dismiss:
            if (!g->inImg) {
                next(Stage::Leave);
                return;
            }
            if (waitedTooLong(bot)) return;
            // Tapping the zoomed picture closes it, tried at once and then every 60 frames until
            // inImg drops.
            if (frames_ % 60 == 1) bot.tapIfShown(g->zoomImage);
            return;
        // Reached from the gallery after Dismiss and from the mosaic screen after a replay, so the
        // way out is chosen by the current screen and may take several rounds until the main
        // screen shows.
        case Stage::Leave:
            if (state == UIController::UI_IN_MAIN) {
                afterGallery();
                return;
            }
            if (waitedTooLong(bot)) return;
            if (GameModel::inUIStateChange || frames_ % 30 != 1) return;
            if (state == UIController::UI_IN_GALLERY) {
                // The gallery has no back button: a tap beside the pane closes it.
                leaveGallery(bot);
                return;
            }
            bot.tapIfShown(ui->backButton);
            return;
        case Stage::Paths:
            if (state == UIController::UI_IN_MOSAICPATH) {
                if (++frames_ < kSettle) return;
                next(Stage::Choose);
                return;
            }
            if (waitedTooLong(bot)) return;
            if (state == UIController::UI_IN_MAIN && !GameModel::inUIStateChange && frames_ % 60 == 1)
                bot.tapIfShown(ui->mosaicPathButton);
            return;
        // Settles one thing at a time: first the path, then the side, then a pause before the
        // report. Each is read back from the player record, so a tap that did not take is tried
        // again.
        case Stage::Choose: {
            MosaicPathsController* mp = paths(bot);
            if (!mp || waitedTooLong(bot)) return;
            engine::GameObject* banner = mp->bannerFor(kPath);
            if (p && p->nMP != kPath) {
                bot.tapIfShown(child(banner, "SetButton"));
                return;
            }
            // Below 9 the side is raised by a single accepted tap; pathChosen then blocks a second
            // one, even if the side is still under 9.
            if (p && p->mpSze < 9 && !pathChosen) {
                if (bot.tapIfShown(mp->sizeIncButton)) pathChosen = true;
                return;
            }
            // Also covers a side of 9 or more, where no tap was needed.
            pathChosen = true;
            if (++frames_ < kSettle) return;
            char line[96];
            // Without a player record the line shows -2 and 0.
            std::snprintf(line, sizeof line, "Mosaic path %d chosen, side %d", p ? p->nMP : -2,
                          p ? p->mpSze : 0);
            bot.say(line);
            // Where each banner shows, in screenshot pixels.
            for (const auto& b : mp->mosaicPathsContent->children()) {
                const auto r = engine::UiLayout::screenRect(*b);
                if (!r) continue;
                std::snprintf(line, sizeof line, "Banner %s at %.0f,%.0f %.0fx%.0f", b->name().c_str(), r->x,
                              static_cast<float>(engine::Screen::height()) - r->y - r->height, r->width,
                              r->height);
                bot.say(line);
            }
            if (!holdHere("paths")) next(Stage::LeavePaths);
            return;
        }
        case Stage::LeavePaths:
            if (state == UIController::UI_IN_MAIN) {
                bot.say("Gallery visit done");
                next(Stage::Done);
                return;
            }
            if (waitedTooLong(bot)) return;
            // The back button is tried on the first frame and every 30 frames after it, but not
            // while a screen change is under way.
            if (!GameModel::inUIStateChange && frames_ % 30 == 1) bot.tapIfShown(ui->backButton);
            return;
        case Stage::Stay:
        case Stage::Done:
            return;
    }
}
