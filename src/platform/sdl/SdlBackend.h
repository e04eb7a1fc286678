// The desktop run of the game in a window: its options and its entry point (no SDL types here).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct DrawList;

// The mouse as a driver of the window (the play bot) works it: each call goes into SDL's own event
// queue, so it takes the same path as the player's mouse. Points are screen pixels from the lower-left
// corner, as the engine's input has them.
class WindowMouse {
  public:
    virtual ~WindowMouse() = default;
    virtual void move(float x, float y) = 0;
    // The primary button goes down or up at a point.
    virtual void button(float x, float y, bool down) = 0;
};

struct WindowOptions {
    std::string scene = "Sample";
    // Tablet shape (3:4) instead of the phone's 9:19.5.
    bool tablet = false;
    // Window size in pixels; 0 fits the chosen shape on the display.
    int width = 0;
    int height = 0;
    // Quits after this many seconds of real time; 0 runs until the window is closed.
    double seconds = 0;
    // Writes a PNG of the window after `screenshotAfter` seconds and quits.
    std::string screenshotFile;
    double screenshotAfter = 1;
    // More than one: that many screenshots `screenshotEvery` seconds apart, FILE-01.png, FILE-02.png, ...
    int screenshotCount = 1;
    double screenshotEvery = 0.5;
    // When set, the screenshot also waits for this to answer true (or for the driver to end the run):
    // a driver that brings a screen up says when it is there.
    std::function<bool()> screenshotReady;
    // Runs this many frames at the target frame rate, prints frame rate and CPU time, and quits.
    int benchFrames = 0;
    // Seconds of the run before the benchmark starts counting frames (a screen reached by the bot).
    double benchAfter = 0;
    // Prints the colour of these pixels (x, y from the top-left corner) of a PNG file and quits;
    // no window is opened. Tests read screenshots with it.
    std::string probeFile;
    std::vector<std::pair<int, int>> probePoints;
    // Called once when the player closes the window (or the run ends), before the scene goes:
    // the program saves here.
    std::function<void()> onQuit;
    // Called once a frame before the window's events are read; a value ends the run with that exit
    // status (after the screenshot, when one is asked for and not yet taken).
    std::function<std::optional<int>(WindowMouse&)> onFrame;
};

// Reads one windowed-run argument at argv[i], moving i past its value. False when argv[i] is not one
// of them; `error` is set when it is but its value is bad.
bool parseWindowArgument(int argc, char** argv, int& i, WindowOptions& options, std::string& error);
extern const char* const kWindowUsage;

// Asks the window for a PNG of the next frame it draws, written to `file`; `describe` is then called
// with that frame's draw list (what lies where). A later request replaces one not yet taken.
void requestWindowShot(std::string file, std::function<void(const DrawList&)> describe);

// Runs the game in a window until it is closed; returns the exit status. Without a display it says so,
// pointing to --headless, and returns 3.
int runWindowed(const WindowOptions& options);

}  // namespace engine
