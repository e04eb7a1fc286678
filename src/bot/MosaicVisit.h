// The play bot's visit of the mosaic: it opens the screen with the main screen's mosaic button, waits
// for the board to be drawn, swaps to the replay picture and back when there is one, and leaves with
// back (or stays, for a screenshot).
#pragma once

#include <cstdint>
#include <string>

#include "bot/BotErrand.h"

class MosaicController;

class MosaicVisit : public BotErrand {
  public:
    // `stay`: the bot keeps the mosaic on screen once it has looked at it.
    explicit MosaicVisit(bool stay = false) : stay_(stay) {}

    void step(PlayBot& bot) override;
    bool finished() const override { return stage_ == Stage::Done; }
    // From the press of the mosaic button on, the visit leads on every screen.
    bool started() const override { return pressed_ || stage_ != Stage::Open; }
    std::string failure() const override { return failure_; }
    // The board is drawn and the bot stays (screenshots wait for this).
    bool holding() const { return stage_ == Stage::Stay; }

    // What the visit saw, for its report and for tests.
    int32_t picturesSeen = 0;
    bool swapped = false;

    // A line of what a drawn board shows: picture, side, pieces on the board and in the tray, title.
    static std::string describe(const MosaicController& mosaic);

  private:
    enum class Stage { Open, Look, Swap, LookAgain, SwapBack, LookLast, Leave, Stay, Done };
    // The board on screen has all its pieces popped in.
    // A board drawn since the last press that opens one, with all its pieces popped in.
    bool boardDrawn(const MosaicController& mosaic) const;
    void expectNewBoard(const MosaicController& mosaic);
    bool waitedTooLong(PlayBot& bot);
    void next(Stage s);

    bool stay_;
    Stage stage_ = Stage::Open;
    std::string failure_;
    int32_t frames_ = 0;
    bool pressed_ = false;
    int32_t drawnBefore_ = 0;
};
