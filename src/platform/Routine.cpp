// The routine scheduler: started routines in start order, resumed when what they wait for is due.
#include "platform/Routine.h"

#include <algorithm>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Time.h"

namespace engine {
namespace {

// Frame times add up float deltas; a wait due at 0.5 s must not slip a frame over a rounding error.
constexpr double kTimeSlack = 1e-6;

struct Entry {
    uint64_t id;
    Routine::Handle root;
    bool dead;
};

struct Scheduler {
    std::vector<Entry> entries;  // ascending ids, dead ones removed between steps
    uint64_t nextId = 0;
    int stepping = 0;
    int64_t endOfFramePhase = -1;  // the frame whose end-of-frame waits are being or were processed
    size_t live = 0;

    Entry* find(uint64_t id) {
        auto it = std::lower_bound(entries.begin(), entries.end(), id,
                                   [](const Entry& e, uint64_t v) { return e.id < v; });
        if (it == entries.end() || it->id != id || it->dead) return nullptr;
        return &*it;
    }

    void compact() {
        if (stepping > 0) return;
        std::erase_if(entries, [](const Entry& e) { return e.dead; });
    }
};

Scheduler& scheduler() {
    static Scheduler s;
    return s;
}

detail::RoutineState& stateOf(Routine::Handle h) {
    return h.promise().own;
}

std::string describeOwner(const Component* owner) {
    std::string who = owner ? owner->typeName() : "?";
    if (owner && owner->gameObject()) who += " on " + owner->gameObject()->path();
    return who;
}

// Ends a routine whose frame is not running: frees the frame and the owner's count.
void finish(uint64_t id) {
    Scheduler& s = scheduler();
    Entry* e = s.find(id);
    if (!e) return;
    Routine::Handle root = e->root;
    e->dead = true;
    --s.live;
    detail::RoutineState& st = stateOf(root);
    if (st.owner) st.owner->routineEnded();
    if (st.error) {
        try {
            std::rethrow_exception(st.error);
        } catch (const std::exception& ex) {
            Log::error("Routine of " + describeOwner(st.owner) + " stopped by an error: " + ex.what());
        } catch (...) {
            Log::error("Routine of " + describeOwner(st.owner) + " stopped by an error");
        }
    }
    // Destroying the frame may run destructors that reach the scheduler again; the entry is gone by now.
    root.destroy();
}

// Resumes the routine at the innermost point it waits at; ends it when it finished or was stopped.
void resume(uint64_t id, Routine::Handle root) {
    detail::RoutineState& st = stateOf(root);
    st.kind = detail::WaitKind::NextFrame;  // a bare suspension waits a frame
    st.frame = Time::frameCount();
    st.until = nullptr;
    st.running = true;
    ++scheduler().stepping;
    st.leaf.resume();
    --scheduler().stepping;
    st.running = false;
    if (st.finished || st.cancelled || st.error) finish(id);
}

bool due(const detail::RoutineState& st) {
    switch (st.kind) {
        case detail::WaitKind::NextFrame:
            return Time::frameCount() > st.frame;
        case detail::WaitKind::Scaled:
            return Time::frameCount() > st.frame && Time::time() + kTimeSlack >= st.due;
        case detail::WaitKind::Realtime:
            return Time::frameCount() > st.frame && Time::unscaledTime() + kTimeSlack >= st.due;
        case detail::WaitKind::Until:
            return !st.until || st.until();
        case detail::WaitKind::Routine:
            return !Routines::running(st.awaited);
        case detail::WaitKind::EndOfFrame:
            return false;
    }
    return false;
}

}  // namespace

bool RoutineHandle::running() const {
    return Routines::running(id_);
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation && !p.root->error && !p.root->cancelled) {
        p.root->leaf = p.continuation;
        return p.continuation;
    }
    p.root->finished = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::Awaiter::await_suspend(Handle parent) noexcept {
    promise_type& cp = child.promise();
    cp.root = parent.promise().root;
    cp.continuation = parent;
    cp.root->leaf = child;
    return child;
}

void detail::suspendOn(Routine::Handle h, WaitKind kind, double seconds, uint64_t awaited,
                       std::function<bool()> until) {
    RoutineState& st = *h.promise().root;
    st.leaf = h;
    st.kind = kind;
    st.frame = Time::frameCount();
    const double s = seconds > 0 ? seconds : 0;  // negative and NaN delays wait a frame
    switch (kind) {
        case WaitKind::Scaled:
            st.due = Time::time() + s;
            break;
        case WaitKind::Realtime:
            st.due = Time::unscaledTime() + s;
            break;
        case WaitKind::EndOfFrame:
            // The frame whose end is reached next, unless that end is already being processed.
            st.frame = scheduler().endOfFramePhase == Time::frameCount() ? Time::frameCount() + 1
                                                                         : Time::frameCount();
            break;
        case WaitKind::Routine:
            if (awaited == st.id) {
                Log::error("Routine of " + describeOwner(st.owner) +
                           " awaited itself; it goes on next frame");
                st.kind = WaitKind::NextFrame;
            }
            st.awaited = awaited;
            break;
        default:
            break;
    }
    st.until = std::move(until);
}

RoutineHandle Routines::start(Component* owner, Routine routine) {
    if (!routine) return {};
    if (!owner || !owner->isActiveAndEnabled() || !owner->gameObject()->scene()) {
        Log::error("Routine not started: " + describeOwner(owner) + " is not active and enabled");
        return {};
    }
    Scheduler& s = scheduler();
    Routine::Handle root = routine.release();
    detail::RoutineState& st = stateOf(root);
    st.id = ++s.nextId;
    st.owner = owner;
    st.leaf = root;
    s.entries.push_back({st.id, root, false});
    ++s.live;
    owner->routineStarted();
    const uint64_t id = st.id;
    resume(id, root);
    return RoutineHandle(id);
}

bool Routines::stop(uint64_t id) {
    Entry* e = scheduler().find(id);
    if (!e) return false;
    detail::RoutineState& st = stateOf(e->root);
    if (st.cancelled) return false;
    st.cancelled = true;
    if (!st.running) finish(id);
    return true;
}

void Routines::stopAll(const Component* owner) {
    Scheduler& s = scheduler();
    std::vector<uint64_t> ids;
    for (const Entry& e : s.entries)
        if (!e.dead && stateOf(e.root).owner == owner) ids.push_back(e.id);
    for (uint64_t id : ids) stop(id);
}

bool Routines::running(uint64_t id) {
    if (id == 0) return false;
    Entry* e = scheduler().find(id);
    return e && !stateOf(e->root).cancelled;
}

const Component* Routines::ownerOf(uint64_t id) {
    return running(id) ? stateOf(scheduler().find(id)->root).owner : nullptr;
}

void Routines::clockRestarted() {
    Scheduler& s = scheduler();
    s.endOfFramePhase = -1;
    // Frame numbers of waits made before the restart would otherwise hold them back.
    for (const Entry& e : s.entries)
        if (!e.dead) stateOf(e.root).frame = 0;
}

size_t Routines::count() {
    return scheduler().live;
}

void Routines::stepUpdate() {
    Scheduler& s = scheduler();
    ++s.stepping;
    // Routines started during this pass already ran up to their first wait.
    const size_t n = s.entries.size();
    for (size_t i = 0; i < n; ++i) {
        if (s.entries[i].dead) continue;
        const uint64_t id = s.entries[i].id;
        Routine::Handle root = s.entries[i].root;
        detail::RoutineState& st = stateOf(root);
        if (st.running || st.cancelled) continue;
        bool ready = false;
        if (st.kind == detail::WaitKind::Until && st.until) {
            // The condition counts as running: should it stop its own routine, the frame stays
            // alive until it returns.
            st.running = true;
            try {
                ready = st.until();
            } catch (...) {
                st.error = std::current_exception();
            }
            st.running = false;
            if (st.cancelled || st.error) {
                finish(id);
                continue;
            }
        } else {
            ready = due(st);
        }
        if (ready) resume(id, root);
    }
    --s.stepping;
    s.compact();
}

void Routines::stepEndOfFrame() {
    Scheduler& s = scheduler();
    ++s.stepping;
    s.endOfFramePhase = Time::frameCount();
    const size_t n = s.entries.size();
    for (size_t i = 0; i < n; ++i) {
        if (s.entries[i].dead) continue;
        Routine::Handle root = s.entries[i].root;
        const detail::RoutineState& st = stateOf(root);
        if (st.running || st.cancelled || st.kind != detail::WaitKind::EndOfFrame) continue;
        if (st.frame > Time::frameCount()) continue;
        resume(s.entries[i].id, root);
    }
    --s.stepping;
    s.compact();
}

}  // namespace engine
