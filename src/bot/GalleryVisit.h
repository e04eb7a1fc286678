// The play bot's visit of the gallery and the mosaic paths: it opens the gallery with its button,
// scrolls the grid by dragging and back, zooms a thumbnail, and past 28 games buys a replay of it
// (answering the replace dialog with yes) at the smallest size; with five main pictures done it
// then chooses a mosaic path and a larger side in the paths pane.
#pragma once

#include <cstdint>
#include <string>

#include "bot/BotErrand.h"

namespace engine {
class GameObject;
}
class GalleryController;
class MosaicPathsController;

class GalleryVisit : public BotErrand {
  public:
    // Where the bot stays for a screenshot: "" nowhere, "gallery" the grid's top, "zoom" the zoomed
    // picture with its replay item, "paths" the paths pane after its choice.
    explicit GalleryVisit(std::string hold = "") : hold_(std::move(hold)) {}
    static bool knownHold(const std::string& hold) {
        return hold == "gallery" || hold == "zoom" || hold == "paths";
    }

    void step(PlayBot& bot) override;
    bool finished() const override { return stage_ == Stage::Done; }
    bool started() const override { return pressed_; }
    std::string failure() const override { return failure_; }
    bool holding() const { return stage_ == Stage::Stay; }

    // Where the grid's thumbnails and labels and the zoomed picture show on the screen, a line each.
    static std::string describe(const GalleryController& g);

    // The path the bot chooses and the side it sets.
    static constexpr int32_t kPath = 2;
    static constexpr int32_t kReplaySide = 4;

    // What the visit did, for its report and for tests.
    bool scrolled = false;
    bool bought = false;
    bool replaced = false;
    bool pathChosen = false;
    std::string zoomed;

  private:
    enum class Stage {
        Open,
        ScrollDown,
        ScrollUp,
        Zoom,
        Zoomed,
        Item,
        Dialog,
        Size,
        Replay,
        Dismiss,
        Leave,
        Paths,
        Choose,
        LeavePaths,
        Stay,
        Done
    };
    void next(Stage s);
    bool waitedTooLong(PlayBot& bot);
    bool holdHere(const char* where);
    GalleryController* gallery(PlayBot& bot) const;
    MosaicPathsController* paths(PlayBot& bot) const;
    // A drag across the grid's middle by `rows` rows (positive scrolls down).
    void drag(PlayBot& bot, float rows);
    void afterGallery();
    // Taps beside the gallery pane, where the dimmed screen closes it.
    void leaveGallery(PlayBot& bot);

    std::string hold_;
    Stage stage_ = Stage::Open;
    std::string failure_;
    int32_t frames_ = 0;
    int32_t drags_ = 0;
    bool pressed_ = false;
};
