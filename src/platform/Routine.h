// Timed routines: coroutine tasks owned by a component and resumed by the frame loop.
//
//     engine::Routine SplashScreenController::loadTournaments() {
//         co_await waitForPoint15Seconds;          // a reusable engine::Wait
//         tournamentsSuccess = GameModel::loadTournaments();
//         startRoutine(loadWordLibrary());
//     }
//
// Calling a routine function only creates the task; Component::startRoutine runs it at once up
// to its first wait, and the frame loop resumes it from there. A routine belongs to the component
// that started it and ends with it: disabling, deactivating or destroying the component stops it.
// Routines run on the main thread only. Arguments are copied into the routine; a coroutine lambda's captures
// are not (they die with the lambda object), so routines take what they need as parameters.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace engine {

class Component;

// Names one started routine; empty when it names none.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    explicit RoutineHandle(uint64_t id) : id_(id) {}

    uint64_t id() const { return id_; }
    bool empty() const { return id_ == 0; }
    explicit operator bool() const { return id_ != 0; }
    void clear() { id_ = 0; }
    // True while the routine has neither finished nor been stopped.
    bool running() const;
    bool operator==(const RoutineHandle&) const = default;

    // `co_await handle` waits until that routine has finished or been stopped.
    struct Awaiter;
    Awaiter operator co_await() const;

  private:
    uint64_t id_ = 0;
};

namespace detail {

enum class WaitKind : uint8_t { NextFrame, Scaled, Realtime, EndOfFrame, Until, Routine };

// What the innermost running part of a routine waits for, kept in the outermost routine's frame.
struct RoutineState {
    std::coroutine_handle<> leaf;
    WaitKind kind = WaitKind::NextFrame;
    double due = 0;
    int64_t frame = 0;
    uint64_t awaited = 0;
    std::function<bool()> until;
    uint64_t id = 0;
    Component* owner = nullptr;
    bool running = false;
    bool cancelled = false;
    bool finished = false;
    std::exception_ptr error;
};

}  // namespace detail

class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        detail::RoutineState own;
        // The outermost routine's state: `own` for a started routine, the awaiting one's otherwise.
        detail::RoutineState* root = &own;
        std::coroutine_handle<> continuation;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept { root->error = std::current_exception(); }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    explicit operator bool() const { return static_cast<bool>(h_); }

    // Awaiting a routine runs it inside the awaiting one, from its start to its end.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const noexcept { return {h_}; }

    // The engine takes the task over when it starts it.
    Handle release() { return std::exchange(h_, {}); }

  private:
    explicit Routine(Handle h) : h_(h) {}
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

namespace detail {
// Records what a suspending routine waits for.
void suspendOn(Routine::Handle h, WaitKind kind, double seconds, uint64_t awaited = 0,
               std::function<bool()> until = {});
}  // namespace detail

// A wait of a number of seconds of scaled game time (or real time), reusable: a controller keeps
// one per usual delay and several routines may await it at once. The routine resumes on the first
// frame at or after the time, and never in the frame it started waiting, even for 0 s.
class Wait {
  public:
    explicit constexpr Wait(double seconds = 0, bool realtime = false)
        : seconds_(seconds), realtime_(realtime) {}
    double seconds() const { return seconds_; }
    bool realtime() const { return realtime_; }

    struct Awaiter {
        double seconds;
        bool realtime;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Routine::Handle h) const {
            detail::suspendOn(h, realtime ? detail::WaitKind::Realtime : detail::WaitKind::Scaled, seconds);
        }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const noexcept { return {seconds_, realtime_}; }

  private:
    double seconds_;
    bool realtime_;
};

inline Wait wait(double seconds) {
    return Wait(seconds);
}
inline Wait waitRealtime(double seconds) {
    return Wait(seconds, true);
}

// Resumes in the next frame, after the components' updates.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::suspendOn(h, detail::WaitKind::NextFrame, 0); }
    void await_resume() const noexcept {}
};
inline NextFrame nextFrame() {
    return {};
}

// Resumes at the end of the current frame, after late updates and drawing; awaited while the
// end of this frame is already being processed, it resumes at the end of the next one.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::suspendOn(h, detail::WaitKind::EndOfFrame, 0); }
    void await_resume() const noexcept {}
};
inline EndOfFrame endOfFrame() {
    return {};
}

// Goes on at once when the condition already holds, else on the first frame it is found true
// (checked once a frame, after the components' updates).
struct Until {
    std::function<bool()> condition;
    bool await_ready() const { return !condition || condition(); }
    void await_suspend(Routine::Handle h) {
        detail::suspendOn(h, detail::WaitKind::Until, 0, 0, std::move(condition));
    }
    void await_resume() const noexcept {}
};
inline Until until(std::function<bool()> condition) {
    return {std::move(condition)};
}

struct RoutineHandle::Awaiter {
    uint64_t id;
    bool await_ready() const { return !RoutineHandle(id).running(); }
    void await_suspend(Routine::Handle h) const { detail::suspendOn(h, detail::WaitKind::Routine, 0, id); }
    void await_resume() const noexcept {}
};
inline RoutineHandle::Awaiter RoutineHandle::operator co_await() const {
    return {id_};
}

// The frame loop's side of routines: every started routine in start order.
class Routines {
  public:
    // Starts `routine` for `owner` and runs it to its first wait; empty handle when the owner is
    // not active and enabled (the routine is dropped and an error logged).
    static RoutineHandle start(Component* owner, Routine routine);
    // Stops a routine; one that is running right now (it stopped itself, or a routine it
    // started stopped it) ends at its next wait. False when it was not running.
    static bool stop(uint64_t id);
    static void stopAll(const Component* owner);
    static bool running(uint64_t id);
    // The component a running routine belongs to; nullptr when it is not running.
    static const Component* ownerOf(uint64_t id);
    static size_t count();

    // Frame loop steps: waits on time, frames, conditions and other routines; then end-of-frame waits.
    static void stepUpdate();
    static void stepEndOfFrame();
    // The frame clock went back to zero (a new engine): frame counts start over.
    static void clockRestarted();
};

}  // namespace engine
