// The windowed run: SDL window and renderer, events into input, the real-time frame loop, screenshots.
#include "platform/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "platform/Application.h"
#include "platform/Camera.h"
#include "platform/DrawList.h"
#include "platform/Engine.h"
#include "platform/FramePacer.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/InputQueue.h"
#include "platform/Log.h"
#include "platform/Presentation.h"
#include "platform/SystemInfo.h"
#include "platform/Time.h"
#include "platform/Widgets.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlRenderer.h"

namespace engine {

// Turns command-line options into a windowed run of the engine and drives it frame by frame until
// a driver, the player, a time limit, a screenshot count or a benchmark ends it. The argument
// parser fills WindowOptions, and runWindowed either reads pixels from a PNG and returns, or sets
// up SDL, window, renderer, audio and engine in that order. In the loop, a driver's pushed mouse
// events and the player's own go through one SDL queue, are translated into an InputQueue and
// delivered before the engine steps; drawing, screenshots and presenting follow. Engine
// coordinates start at the lower-left in renderer pixels, while SDL's window coordinates start at
// the top-left, so both input classes convert between them. A single pending screenshot slot links
// requestWindowShot to the next drawn frame.
const char* const kWindowUsage =
    "  (no --headless)   opens the game in a window; closing the window quits\n"
    "  --tablet          tablet shape (3:4) instead of the phone's 9:19.5\n"
    "  --window WxH      window size in pixels\n"
    "  --screenshot FILE writes a PNG of the window after --after seconds (default 1) and quits\n"
    "  --after SECONDS   when to take the screenshot\n"
    "  --count N --every SECONDS  N screenshots that many seconds apart: FILE-01.png, FILE-02.png, ...\n"
    "  --bench-frames N  runs N frames, drawing every one, prints the frame rate and CPU time per frame,\n"
    "                    and quits\n"
    "  --bench-after S   starts counting the benchmark's frames S seconds into the run\n"
    "  --pixels FILE X,Y [X,Y ...]  prints the colours of pixels of a PNG (from its top-left) and quits\n";

namespace {

// Accepts the text only when strtod consumes all of it, so "5s" fails at the "s" and an empty
// string fails outright. NaN and infinity are refused before the range test matters, and both
// bounds are inclusive. `out` is written on success alone, so an option keeps its earlier value
// after a bad argument.
bool parseNumber(const std::string& text, double lo, double hi, double& out) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(v) || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Splits at the first separator and parses both halves as whole numbers within the same inclusive
// range. "384x832" with 'x' gives 384 and 832; "384x832x2" fails because the second half, "832x2",
// is not a number. Neither output changes unless both halves pass.
bool parsePair(const std::string& text, char sep, int lo, int hi, int& a, int& b) {
    const size_t at = text.find(sep);
    if (at == std::string::npos) return false;
    double x = 0, y = 0;
    if (!parseNumber(text.substr(0, at), lo, hi, x) || !parseNumber(text.substr(at + 1), lo, hi, y))
        return false;
    // The halves are parsed as doubles, so fractions such as 10.5 have to be turned down here
    // instead of being cut off by the casts below.
    if (x != std::floor(x) || y != std::floor(y)) return false;
    a = static_cast<int>(x);
    b = static_cast<int>(y);
    return true;
}

// Seconds on a monotonic clock whose zero point is arbitrary: only differences between two
// readings mean anything. A change of the system's date cannot make a frame time jump or go
// negative.
double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The clock chooses whose processor time is read: the calling thread's or that of all threads
// together. Time spent sleeping is not counted, so pacing waits do not inflate the figures.
double cpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Reads the file into memory and needs neither a window nor SDL_Init. A point outside the image is
// reported and makes the exit status 1, but the points after it are still printed.
int printPixels(const WindowOptions& o) {
    SDL_Surface* loaded = IMG_Load(o.probeFile.c_str());
    if (!loaded) {
        std::fprintf(stderr, "vantoril: cannot read %s: %s\n", o.probeFile.c_str(), IMG_GetError());
        return 1;
    }
    // Whatever layout the PNG had, the pixels become four bytes in the order red, green, blue,
    // alpha on any byte order, which is what the indexing below relies on.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) {
        std::fprintf(stderr, "vantoril: cannot read %s: %s\n", o.probeFile.c_str(), SDL_GetError());
        return 1;
    }
    int status = 0;
    SDL_LockSurface(s);
    for (auto [x, y] : o.probePoints) {
        if (x < 0 || y < 0 || x >= s->w || y >= s->h) {
            std::printf("%d,%d outside %dx%d\n", x, y, s->w, s->h);
            status = 1;
            continue;
        }
        // Rows are `pitch` bytes apart, which may be more than four times the width, so the row
        // offset must come from the pitch. The product is computed in ptrdiff_t to keep large
        // images from overflowing an int.
        const auto* row = static_cast<const Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
        const Uint8* p = row + x * 4;
        std::printf("%d,%d #%02x%02x%02x\n", x, y, p[0], p[1], p[2]);
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return status;
}

// The window's size when none is asked: the phone or tablet shape, as tall as fits the display.
void pickWindowSize(const WindowOptions& o, int& w, int& h) {
    // An explicit size counts only when both sides are positive, and is then used without fitting
    // it to the display.
    if (o.width > 0 && o.height > 0) {
        w = o.width;
        h = o.height;
        return;
    }
    const double aspect = o.tablet ? 3.0 / 4.0 : 9.0 / 19.5;
    // These values stand in when SDL cannot report the display's usable area and leaves the
    // rectangle alone.
    SDL_Rect usable{0, 0, 1280, 1024};
    SDL_GetDisplayUsableBounds(0, &usable);
    // The height is capped at 90% of the usable height, then lowered again if the resulting width
    // would pass 90% of the usable width. With 1920x1080 usable, the phone shape gets height 900
    // and width 415 (900 x 9 / 19.5, rounded); the tablet gets 972 (1080 x 0.9) and 729.
    double height = std::min(o.tablet ? 1000.0 : 900.0, usable.h * 0.9);
    if (height * aspect > usable.w * 0.9) height = usable.w * 0.9 / aspect;
    h = std::max(200, static_cast<int>(height));
    w = std::max(100, static_cast<int>(std::lround(h * aspect)));
}

// Reads back what has been drawn to the current target, so it has to run after drawing and before
// SDL_RenderPresent, which leaves the back buffer's contents undefined. The size is the renderer's
// output in pixels, which on a high-density display is larger than the window's size in points.
bool savePng(SDL_Renderer* renderer, const std::string& file) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0;
    // A screenshot is opaque, whatever alpha the drawing left behind.
    if (ok) {
        for (int y = 0; y < h; ++y) {
            auto* row = static_cast<Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
            for (int x = 0; x < w; ++x) row[x * 4 + 3] = 255;
        }
    }
    // The file is written only if the read-back worked; the surface is freed either way, and the
    // caller finds the reason in SDL_GetError.
    ok = ok && IMG_SavePNG(s, file.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// Leaves the other fields at their defaults; callers that need `down` or `text` set them
// afterwards.
InputEvent makeEvent(InputEvent::Kind kind, Vec2 position = {}, int id = 0) {
    InputEvent e;
    e.kind = kind;
    e.position = position;
    e.id = id;
    return e;
}

// Window events turned into the engine's input: pixels from the lower-left, fingers by small ids.
class EventPump {
  public:
    EventPump(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}

    // Reads every waiting event into the queue; false once the player closed the window.
    bool pump(InputQueue& queue) {
        SDL_Event e;
        bool open = true;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    // A quit does not stop the loop: the events still waiting behind it are read
                    // too, and the caller learns of the quit from the return value.
                    open = false;
                    break;
                case SDL_MOUSEMOTION:
                    // Mouse events that SDL makes up from touches carry this id. Dropping them
                    // keeps one tap from arriving both as a finger and as a mouse.
                    if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                    queue.push(makeEvent(InputEvent::Kind::MouseMove, fromWindow(e.motion.x, e.motion.y)));
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP: {
                    if (e.button.which == SDL_TOUCH_MOUSEID) break;
                    // Maps SDL's button numbers to the engine's 0, 1 and 2; extra buttons get -1
                    // and are ignored.
                    const int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                                       : e.button.button == SDL_BUTTON_RIGHT  ? 1
                                       : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                              : -1;
                    if (button < 0) break;
                    InputEvent ev =
                        makeEvent(InputEvent::Kind::MouseButton, fromWindow(e.button.x, e.button.y), button);
                    ev.down = e.type == SDL_MOUSEBUTTONDOWN;
                    queue.push(ev);
                    break;
                }
                case SDL_MOUSEWHEEL:
                    queue.push(makeEvent(InputEvent::Kind::Scroll, {e.wheel.preciseX, e.wheel.preciseY}));
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERUP:
                case SDL_FINGERMOTION: {
                    const InputEvent::Kind kind = e.type == SDL_FINGERDOWN ? InputEvent::Kind::FingerDown
                                                  : e.type == SDL_FINGERUP ? InputEvent::Kind::FingerUp
                                                                           : InputEvent::Kind::FingerMove;
                    queue.push(makeEvent(kind, fromTouch(e.tfinger.x, e.tfinger.y),
                                         fingerId(e.tfinger.fingerId, kind)));
                    break;
                }
                case SDL_KEYDOWN:
                case SDL_KEYUP: {
                    // A held key makes SDL send repeated key-downs; only the first press and the
                    // release get through.
                    if (e.key.repeat) break;
                    const char* name = SDL_GetKeyName(e.key.keysym.sym);
                    // SDL gives an empty name for keys it has no name for, and without a name the
                    // engine event would identify nothing.
                    if (!name || !*name) break;
                    InputEvent ev = makeEvent(InputEvent::Kind::Key);
                    ev.down = e.type == SDL_KEYDOWN;
                    ev.text = name;
                    queue.push(ev);
                    break;
                }
                case SDL_WINDOWEVENT:
                    // Focus and pause changes are raised at once, during the pump, whereas input
                    // waits in the queue until deliver() is called. Their handlers therefore run
                    // before this frame's input arrives.
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Application::onFocus.raise(false);
                    if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) Application::onFocus.raise(true);
                    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) Application::onPause.raise(true);
                    if (e.window.event == SDL_WINDOWEVENT_RESTORED) Application::onPause.raise(false);
                    break;
                case SDL_APP_WILLENTERBACKGROUND:
                    Application::onPause.raise(true);
                    break;
                case SDL_APP_DIDENTERFOREGROUND:
                    Application::onPause.raise(false);
                    break;
                case SDL_TEXTINPUT: {
                    InputEvent ev = makeEvent(InputEvent::Kind::Text);
                    ev.text = e.text.text;
                    queue.push(ev);
                    break;
                }
                default:
                    break;
            }
        }
        return open;
    }

  private:
    // Scales window points to renderer pixels and flips y. With a 400x800 window and an 800x1600
    // output, the point (100, 200) becomes (200, 1600 - 400) = (200, 1200). Sizes are asked for on
    // each call because the window can be resized; the max keeps a zero window size from dividing.
    Vec2 fromWindow(float x, float y) const {
        int ww = 1, wh = 1, ow = 1, oh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        const float kx = static_cast<float>(ow) / static_cast<float>(std::max(1, ww));
        const float ky = static_cast<float>(oh) / static_cast<float>(std::max(1, wh));
        return {x * kx, static_cast<float>(oh) - y * ky};
    }
    // SDL reports touches as fractions of the window from its top-left, so only the output size is
    // needed: (0.25, 0.25) on 800x1600 gives (200, 1200).
    Vec2 fromTouch(float x, float y) const {
        int ow = 1, oh = 1;
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        return {x * static_cast<float>(ow), (1 - y) * static_cast<float>(oh)};
    }
    // Finger 0 is the mouse's, so touches count from 1; an id is freed when its finger lifts.
    int fingerId(SDL_FingerID sdlId, InputEvent::Kind kind) {
        auto it = fingers_.find(sdlId);
        int id = 0;
        if (it != fingers_.end()) {
            id = it->second;
        } else {
            id = 1;
            // Tries 1, 2, 3 and so on against each id in the map. The break skips the increment,
            // so `id` stays on the free number it found.
            for (bool taken = true; taken; ++id) {
                taken = false;
                for (auto& [k, v] : fingers_) taken = taken || v == id;
                if (!taken) break;
            }
            fingers_[sdlId] = id;
        }
        if (kind == InputEvent::Kind::FingerUp) fingers_.erase(sdlId);
        return id;
    }

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    std::map<SDL_FingerID, int> fingers_;
};

// The driver's mouse: events pushed into SDL's queue in window coordinates, read back by the pump.
class PushedMouse : public WindowMouse {
  public:
    PushedMouse(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}

    void move(float x, float y) override {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(window_);
        // Any id other than SDL_TOUCH_MOUSEID will do here; with that one the pump would throw the
        // event away.
        e.motion.which = 0;
        e.motion.state = held_ ? SDL_BUTTON_LMASK : 0;
        toWindow(x, y, e.motion.x, e.motion.y);
        e.motion.xrel = e.motion.x - lastX_;
        e.motion.yrel = e.motion.y - lastY_;
        lastX_ = e.motion.x;
        lastY_ = e.motion.y;
        SDL_PushEvent(&e);
    }
    void button(float x, float y, bool down) override {
        // The pointer travels to the point first, so the engine sees a move there before the press
        // or release. `held_` changes only afterwards, so the move before a press reports no
        // button and the move before a release reports the left one held.
        move(x, y);
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(window_);
        e.button.which = 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        toWindow(x, y, e.button.x, e.button.y);
        held_ = down;
        SDL_PushEvent(&e);
    }

  private:
    // From renderer pixels (origin lower-left) to window points (origin top-left).
    void toWindow(float x, float y, Sint32& wx, Sint32& wy) const {
        // The inverse of EventPump::fromWindow: with a 400x800 window and an 800x1600 output,
        // (200, 1200) becomes (100, 200). Window points are whole numbers, so on a high-density
        // display a position can come back a pixel off.
        int ww = 1, wh = 1, ow = 1, oh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        const float kx = static_cast<float>(std::max(1, ww)) / static_cast<float>(std::max(1, ow));
        const float ky = static_cast<float>(std::max(1, wh)) / static_cast<float>(std::max(1, oh));
        wx = static_cast<Sint32>(std::lround(x * kx));
        wy = static_cast<Sint32>(std::lround((static_cast<float>(oh) - y) * ky));
    }
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    bool held_ = false;
    Sint32 lastX_ = 0, lastY_ = 0;
};

// SDL, its image and font libraries, and the window with its renderer; torn down in reverse.
struct Video {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool ttf = false;
    // Each handle is checked because an early return from runWindowed can leave some of them
    // unset. The renderer has to go before its window, and both before SDL_Quit.
    ~Video() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (ttf) TTF_Quit();
        IMG_Quit();
        SDL_Quit();
    }
};

// The file of the n-th screenshot: FILE itself for a single one, else FILE-01.png, FILE-02.png, ...
std::string shotFile(const WindowOptions& o, int n) {
    // `n` counts from 0 while file names count from 1. With a count of 3, "shot.png" and n = 0
    // give "shot-01.png"; a name without ".png" just gets the suffix added.
    if (o.screenshotCount <= 1) return o.screenshotFile;
    std::string base = o.screenshotFile;
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".png") == 0) base.resize(base.size() - 4);
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%02d.png", n + 1);
    return base + suffix;
}

// One screenshot asked for from within the program, apart from those given on the command line.
// `describe` may be empty.
struct ShotRequest {
    std::string file;
    std::function<void(const DrawList&)> describe;
};
// The slot lives in a function-local static so that requestWindowShot can fill it without knowing
// the running window. It has no lock, so requests belong on the thread that runs the frame loop.
std::optional<ShotRequest>& pendingShot() {
    static std::optional<ShotRequest> shot;
    return shot;
}

// Sums in seconds over the counted frames; printBench turns them into milliseconds per frame.
// `firstStart` and `lastStart` are the start times of the first and latest counted frame.
struct BenchTotals {
    int frames = 0;
    double firstStart = 0, lastStart = 0;
    double threadCpu = 0, processCpu = 0, step = 0, build = 0, draw = 0, present = 0;
    double longest = 0;  // the longest time from one frame's start to the next's
};

// Frame starts mark the ends of intervals, so n frames span n - 1 of them: 101 frames whose starts
// lie 2 s apart are 100 / 2 = 50 frames per second. The per-frame costs divide by n instead, since
// each counted frame added to the sums. Fewer than two frames have no span, and nothing is
// printed.
void printBench(const BenchTotals& t, int target) {
    const double span = t.lastStart - t.firstStart;
    if (t.frames < 2 || span <= 0) return;
    const double n = t.frames;
    std::printf(
        "Bench: %d frames in %.2f s, %.1f frames per second (target %d); CPU per frame %.2f ms on the main "
        "thread, %.2f ms in the whole process; wall time per frame: step %.2f ms, draw list %.2f ms, drawing "
        "%.2f ms, presenting %.2f ms; longest frame %.1f ms\n",
        t.frames, span, (n - 1) / span, target, 1000 * t.threadCpu / n, 1000 * t.processCpu / n,
        1000 * t.step / n, 1000 * t.build / n, 1000 * t.draw / n, 1000 * t.present / n, 1000 * t.longest);
    std::fflush(stdout);
}

}  // namespace

// Only stores the request. The frame loop writes the file and calls `describe` during its next
// pass, and a waiting request makes that pass draw even when on-demand rendering would skip it. A
// request still waiting when the run ends is dropped.
void requestWindowShot(std::string file, std::function<void(const DrawList&)> describe) {
    pendingShot() = ShotRequest{std::move(file), std::move(describe)};
}

// A true result means the argument was recognised, not that it was valid, so the caller has to
// look at `error` as well. The checks on `error.empty()` expect it to be empty on entry.
bool parseWindowArgument(int argc, char** argv, int& i, WindowOptions& o, std::string& error) {
    const std::string arg = argv[i];
    // Takes the next argument and moves `i` onto it, so the caller's own increment then lands on
    // the following option. At the end of the list it sets `error` and leaves `i` where it was.
    auto value = [&]() -> std::optional<std::string> {
        if (i + 1 >= argc) {
            error = arg + " needs a value";
            return std::nullopt;
        }
        return std::string(argv[++i]);
    };
    if (arg == "--tablet") {
        o.tablet = true;
    } else if (arg == "--window") {
        auto v = value();
        if (v && !parsePair(*v, 'x', 100, 8192, o.width, o.height))
            error = "--window needs a size like 384x832";
    } else if (arg == "--screenshot") {
        if (auto v = value()) o.screenshotFile = *v;
        // The test on `error` keeps the "needs a value" message from being replaced when the file
        // name is absent altogether.
        if (error.empty() && o.screenshotFile.empty()) error = "--screenshot needs a file name";
    } else if (arg == "--after") {
        auto v = value();
        if (v && !parseNumber(*v, 0, 3600, o.screenshotAfter)) error = "--after needs seconds from 0 to 3600";
    } else if (arg == "--count") {
        double n = 0;
        auto v = value();
        if (v && (!parseNumber(*v, 1, 1000, n) || n != std::floor(n)))
            error = "--count needs a whole number from 1 to 1000";
        o.screenshotCount = static_cast<int>(n);
    } else if (arg == "--every") {
        auto v = value();
        if (v && !parseNumber(*v, 0.01, 3600, o.screenshotEvery))
            error = "--every needs seconds from 0.01 to 3600";
    } else if (arg == "--bench-frames") {
        double n = 0;
        auto v = value();
        if (v && (!parseNumber(*v, 1, 1e6, n) || n != std::floor(n)))
            error = "--bench-frames needs a whole number from 1 to 1000000";
        o.benchFrames = static_cast<int>(n);
    } else if (arg == "--bench-after") {
        auto v = value();
        if (v && !parseNumber(*v, 0, 3600, o.benchAfter))
            error = "--bench-after needs seconds from 0 to 3600";
    } else if (arg == "--pixels") {
        auto v = value();
        if (!v) return true;
        o.probeFile = *v;
        // Takes points until the arguments end or one starts with '-', so other options can
        // follow: "--pixels a.png 10,20 30,40 --tablet" reads two points and leaves --tablet for
        // the next call.
        while (i + 1 < argc && argv[i + 1][0] != '-') {
            int x = 0, y = 0;
            if (!parsePair(argv[++i], ',', 0, 1 << 20, x, y)) {
                error = std::string("--pixels needs points like 10,20, not ") + argv[i];
                return true;
            }
            o.probePoints.emplace_back(x, y);
        }
        if (o.probePoints.empty()) error = "--pixels needs at least one point X,Y";
    } else {
        return false;
    }
    return true;
}

int runWindowed(const WindowOptions& o) {
    // Probing pixels comes before any SDL set-up, so it works on a machine without a display.
    if (!o.probeFile.empty()) return printPixels(o);

    // Declared before everything that uses SDL, so it is destroyed last: the renderer and audio
    // objects below are gone by the time SDL shuts down, on every return path.
    Video video;
    // Mouse and touch stay apart: SDL would otherwise send every tap twice, once as a mouse click.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // Asks for linear filtering when textures are scaled. SDL looks at the hint when a texture is
    // created, so it is set before any exist.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "vantoril: No display available (%s): run with --headless\n", SDL_GetError());
        return 3;
    }
    // With no display SDL falls back to drawing off screen, where nobody would see the game; that is
    // only wanted when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    // An empty variable counts as not asked for, the same as an unset one.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (!asked || !*asked) &&
        (std::string(driver) == "offscreen" || std::string(driver) == "dummy")) {
        std::fprintf(stderr, "vantoril: No display available: run with --headless\n");
        return 3;
    }
    // The game tells phones from tablets by the model name and the window's shape.
    SystemInfo::setDeviceModel(SDL_GetPlatform());
    IMG_Init(IMG_INIT_PNG);
    // Fonts failing to start is not fatal: the run goes on without labels, and the flag tells
    // ~Video whether TTF_Quit is due.
    video.ttf = TTF_Init() == 0;
    if (!video.ttf) Log::error(std::string("Labels cannot be drawn: ") + TTF_GetError());

    int w = 0, h = 0;
    pickWindowSize(o, w, h);
    video.window = SDL_CreateWindow("Vantoril", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!video.window) {
        std::fprintf(stderr,
                     "vantoril: No display available (cannot open a window: %s): run with --headless\n",
                     SDL_GetError());
        return 3;
    }
    video.renderer = SDL_CreateRenderer(video.window, -1, SDL_RENDERER_ACCELERATED);
    // The software renderer is the fallback where no accelerated one can be created.
    if (!video.renderer) video.renderer = SDL_CreateRenderer(video.window, -1, SDL_RENDERER_SOFTWARE);
    if (!video.renderer) {
        std::fprintf(stderr, "vantoril: cannot draw in the window: %s\n", SDL_GetError());
        return 3;
    }
    // SDL may start with text input switched on. Turning it off makes its state match `textInput`,
    // which begins as false in the loop below.
    SDL_StopTextInput();
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(video.renderer, &info) == 0 && info.name)
        Log::info(std::string("Drawing with SDL's ") + info.name + " renderer in a " + std::to_string(w) +
                  "x" + std::to_string(h) + " window.");
    // SDL tells no graphics memory or shader model; a software renderer has no shaders at all.
    if (info.flags & SDL_RENDERER_SOFTWARE) SystemInfo::setGraphics(-1, 0);

    // Run once before the scene loads, so its first layout has a real size, and again each frame
    // to follow resizes. A resolution SDL cannot tell is passed on as 0.
    auto screen = [&] {
        int ow = 1, oh = 1;
        SDL_GetRendererOutputSize(video.renderer, &ow, &oh);
        float ddpi = 0;
        if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(video.window), &ddpi, nullptr, nullptr) != 0)
            ddpi = 0;
        Screen::set(ow, oh, ddpi);
    };
    screen();
    // The quit command leaves the game running in the background: on a desktop, a minimised window.
    Application::setBackgroundHandler([window = video.window] { SDL_MinimizeWindow(window); });
    // The handler holds the raw window pointer. This object is declared after `video`, so it
    // clears the handler before the window is destroyed.
    struct BackgroundHandlerReset {
        ~BackgroundHandlerReset() { Application::setBackgroundHandler({}); }
    } backgroundHandlerReset;

    SdlRenderer renderer(video.renderer);
    SdlAudio audio;
    Text::setMeasurer(std::make_shared<SdlTextMeasurer>(renderer.fonts()));
    AudioSource::setOutput(&audio);
    Input::reset();
    // Held by pointer so that the scene can be destroyed at a chosen moment below, ahead of the
    // audio and text hooks it uses.
    auto engine = std::make_unique<Engine>();
    installPresentationSystems(*engine);

    int status = 0;
    // A scene that fails to load skips the loop, since that runs only while status is 0, but the
    // teardown at the end still happens.
    if (!engine->loadSceneNow(o.scene)) status = 1;

    InputQueue queue;
    EventPump events(video.window, video.renderer);
    PushedMouse mouse(video.window, video.renderer);
    std::optional<int> driverStatus;
    FramePacer pacer;
    SceneDrawer drawer;
    DrawList list;
    BenchTotals bench;
    const double start = steadySeconds();
    bool textInput = false;
    bool quitByPlayer = false;
    int shotsTaken = 0;
    while (status == 0) {
        const double frameStart = steadySeconds();
        const double threadStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double dt = pacer.beginFrame(frameStart);
        // The driver runs before the pump, so mouse events it pushes are read in this same frame.
        // Once it has given a status it is not called again.
        if (o.onFrame && !driverStatus) driverStatus = o.onFrame(mouse);
        // With a screenshot asked for, a finished driver does not end the run here; the loop goes
        // on until the shots are taken, and the status is picked up after it.
        if (driverStatus && o.screenshotFile.empty()) {
            status = *driverStatus;
            break;
        }
        if (!events.pump(queue)) {
            quitByPlayer = true;
            break;
        }
        // Input is delivered and the screen size refreshed before the step, so game code works
        // with this frame's values.
        queue.deliver();
        screen();
        engine->step(static_cast<float>(dt));
        audio.frame();
        const bool wantText = TextInput::focused() != nullptr;
        // SDL is told only when the wish for text input changes, not on each frame.
        if (wantText != textInput) {
            wantText ? SDL_StartTextInput() : SDL_StopTextInput();
            textInput = wantText;
        }
        const double stepEnd = steadySeconds();
        // A frame that is not drawn keeps both at stepEnd, so it adds zero to the benchmark's
        // build and draw times.
        double built = stepEnd, drawn = stepEnd;

        const double elapsed = frameStart - start;
        // Shots are due at fixed times from the start: with 1 s after and 0.5 s between, at 1.0,
        // 1.5 and 2.0 s, each on the first frame starting at or past its time. At most one is
        // taken per frame, so late ones follow on the next frames. Where screenshotReady is set,
        // it must answer true, unless the driver has already finished.
        const bool shoot = !o.screenshotFile.empty() &&
                           elapsed >= o.screenshotAfter + shotsTaken * o.screenshotEvery &&
                           (!o.screenshotReady || driverStatus || o.screenshotReady());
        if (OnDemandRendering::willRenderThisFrame() || shoot || o.benchFrames > 0 || pendingShot()) {
            drawer.build(*engine, list);
            built = steadySeconds();
            renderer.draw(list);
            drawn = steadySeconds();
            // The slot is emptied before the request is served, so a `describe` that asks for
            // another shot queues it for the next frame instead of having it wiped.
            if (auto asked = std::exchange(pendingShot(), std::nullopt)) {
                if (!savePng(video.renderer, asked->file))
                    std::fprintf(stderr, "vantoril: cannot write %s: %s\n", asked->file.c_str(),
                                 SDL_GetError());
                else if (asked->describe)
                    asked->describe(list);
            }
            if (shoot) {
                const std::string file = shotFile(o, shotsTaken++);
                if (savePng(video.renderer, file)) {
                    Log::info("Screenshot written: " + file);
                } else {
                    std::fprintf(stderr, "vantoril: cannot write %s: %s\n", file.c_str(), SDL_GetError());
                    status = 1;
                }
            }
            // Presenting comes after both kinds of screenshot, because they read the buffer that
            // this call hands over.
            SDL_RenderPresent(video.renderer);
        }
        const double frameEnd = steadySeconds();
        // `elapsed` was taken at the start of the frame, so a frame counts only if it began at or
        // after benchAfter.
        if (o.benchFrames > 0 && Time::frameCount() > 10 && elapsed >= o.benchAfter) {
            // The first frames load and warm caches; they are left out.
            ++bench.frames;
            bench.threadCpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart;
            bench.processCpu += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart;
            bench.step += stepEnd - frameStart;
            bench.build += built - stepEnd;
            bench.draw += drawn - built;
            bench.present += frameEnd - drawn;
            if (bench.frames == 1) bench.firstStart = frameStart;
            // Measures start to start, so the pacing wait between two frames is included. The
            // first counted frame has no predecessor to compare with.
            if (bench.frames > 1) bench.longest = std::max(bench.longest, frameStart - bench.lastStart);
            bench.lastStart = frameStart;
            if (bench.frames >= o.benchFrames) break;
        }
        if (shoot && shotsTaken >= o.screenshotCount) break;
        if (o.seconds > 0 && elapsed >= o.seconds) break;
        // The clock is read again here so that the wait takes this frame's whole work into
        // account. The breaks above leave without this last wait.
        const double wait = pacer.waitAfterFrame(steadySeconds(), Application::targetFrameRate());
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    if (o.benchFrames > 0)
        printBench(bench, Application::targetFrameRate() > 0 ? Application::targetFrameRate()
                                                             : FramePacer::kDefaultFrameRate);
    // A driver that gave up before the screenshot was taken still fails the run.
    if (status == 0 && driverStatus) status = *driverStatus;
    // Called while the scene still exists, so the program can save its state. A run that failed,
    // or whose driver returned a nonzero status, skips it.
    if (status == 0 && o.onQuit) o.onQuit();
    if (quitByPlayer) Log::info("Window closed; quitting.");
    // The slot outlives this function, so a leftover request would otherwise carry its callback
    // into a later run.
    pendingShot().reset();
    // The scene goes while audio output and text measuring are still in place; then both hooks are
    // cleared before `audio` and `renderer` leave scope, so no pointer to them stays behind.
    engine.reset();
    AudioSource::setOutput(nullptr);
    Text::setMeasurer(nullptr);
    return status;
}

}  // namespace engine
