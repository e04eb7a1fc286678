// The play bot's hand on the mosaic: it puts pieces home by touches, scrolls the tray by its end slots
// to reach the pieces lying beyond the window, and rates a finished picture with a star.
#pragma once

#include <cstdint>

class PlayBot;
class MosaicController;

class MosaicPlacer {
  public:
    // Acts on the mosaic screen and the rating pane; true when it queued a touch (or waits for the
    // board), false when it has nothing to do there and the bot may go on.
    bool step(PlayBot& bot, int32_t uiState);

    int32_t placed = 0;     // drops made
    int32_t scrolls = 0;    // taps on the tray's end slots
    int32_t ratings = 0;    // pictures rated
    int32_t completed = 0;  // pictures seen complete

  private:
    bool place(PlayBot& bot, MosaicController& mosaic);
    bool rate(PlayBot& bot);
    int32_t lastPicture_ = -1;
    bool sawComplete_ = false;
};
