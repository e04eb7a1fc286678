// What a screenshot of the play screen shows where, written as lines a test reads next to the picture.
#pragma once

#include <string>

namespace engine {
struct DrawList;
}
class PlayboardController;

// Lines, each in window pixels from the top-left corner (as the PNG has them):
//   cell X,Y movable|fixed|held PX,PY STEP  each letter cell's screen point and the cell pitch (held: the
//                                          tile in the player's hand, drawn under the finger)
//   tile X,Y,W,H                          each letter tile as drawn in that frame
//   counter X,Y,W,H                       each drawn piece of the words counter and the progress bar
//   draw NAME texture|flat|text X,Y,W,H RRGGBB [outline] [TEXT]
// for the play screen's and the HUD's pieces as drawn in that frame (the first draw of each object).
std::string describePlayScreenShot(const engine::DrawList& list, const PlayboardController& view);

// Whether a picture of the first board may be taken now: no first-game tutorial pane waits on a drag,
// or its hand is fully shown (its loop hides it most of the time, and a loaded machine shifts when).
bool tutorialDragHandShown();
