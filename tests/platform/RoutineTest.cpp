// Timed routines: when waits resume, frame phases, awaiting, stopping and the owner's life cycle.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Routine.h"
#include "platform/Time.h"
#include "platform/headless/HeadlessDriver.h"

namespace {

using engine::Routine;
using engine::RoutineHandle;
using engine::Time;

// Gives the tests an owner whose frame hooks can be watched. The hooks write only once a test has
// set `log`, so tests that look at routines alone see no extra entries.
struct Host : engine::Behaviour<Host> {
    const char* typeName() const override { return "Host"; }
    std::vector<std::string>* log = nullptr;
    void update(float) override {
        if (log) log->push_back("update");
    }
    void lateUpdate(float) override {
        if (log) log->push_back("late");
    }
};

// Coroutine parameters are copied into the routine, so these outlive the call that made them.
Routine waitThenRecord(engine::Wait w, int64_t* frame, double* time) {
    // The clock is read only after this wait, so the caller's start values stand until the routine
    // resumes. Both pointers must outlive the routine.
    co_await w;
    *frame = Time::frameCount();
    *time = w.realtime() ? Time::unscaledTime() : Time::time();
}

// `text` is held by value for the routine's whole life, while `log` stays the caller's and must
// still exist when the wait ends.
Routine note(std::vector<std::string>* log, std::string text, engine::Wait w) {
    co_await w;
    log->push_back(text);
}

// Has no end of its own: the count stops growing only when something stops the routine. The wait
// comes first, so starting it adds nothing and n frames add n.
Routine loopEveryFrame(int* count) {
    for (;;) {
        co_await engine::nextFrame();
        ++*count;
    }
}

// Each test gets its own engine with one root object carrying a `Host`. The scene owns the
// component, so `host` is a plain pointer that is never deleted here.
class RoutineTest : public ::testing::Test {
  protected:
    void SetUp() override { host = engine.activeScene().createRoot("Host")->addComponent<Host>(); }
    Host* addHost(const std::string& name) {
        return engine.activeScene().createRoot(name)->addComponent<Host>();
    }
    // One step is one frame. Tests that wait for seconds pass a round `dt`, so that the frame a
    // wait ends on can be worked out by hand.
    void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine.step(dt);
    }

    engine::Engine engine;
    Host* host = nullptr;
};

// One wait and the frame it must end on. `dt` is the unscaled step; a scaled wait sees `dt *
// timeScale` pass in each frame.
struct WaitCase {
    float dt;
    float timeScale;
    double seconds;
    bool realtime;
    int64_t frame;  // the first frame at or after the wait's end
};

// With steps of 0.3 the clock reads 0.3 and then 0.6, so a wait of 0.5 ends on frame 2. At half
// scale a step of 0.1 adds only 0.05, so the same wait takes 10 frames, but 5 in real time. With
// scale 0 only a real-time wait can end.
TEST_F(RoutineTest, WaitResumesOnTheFirstFrameAtOrAfterItsTime) {
    const WaitCase cases[] = {
        {1.0f / 60, 1, 0.5, false, 30}, {0.1f, 1, 0.5, false, 5},    {0.3f, 1, 0.5, false, 2},
        {0.2f, 1, 0.5, false, 3},       {1.0f / 60, 1, 0, false, 1},  // zero still waits a frame
        {0.1f, 0.5f, 0.5, false, 10},   {0.1f, 0.5f, 0.5, true, 5},   // real time ignores the scale
        {0.1f, 0, 0.05, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "dt " << c.dt << " scale " << c.timeScale << " wait " << c.seconds
                                        << (c.realtime ? " real" : " scaled"));
        // Expected frame numbers count from the engine's first step, so each case needs a new
        // engine rather than the fixture's.
        engine::Engine fresh;
        Host* h = fresh.activeScene().createRoot("H")->addComponent<Host>();
        Time::setTimeScale(c.timeScale);
        int64_t frame = -1;
        double at = -1;
        h->startRoutine(waitThenRecord(engine::Wait(c.seconds, c.realtime), &frame, &at));
        // The limit lies above the largest expected frame, 30, so a wait that never ends fails the
        // check below instead of hanging the test.
        for (int i = 0; i < 40 && frame < 0; ++i) fresh.step(c.dt);
        EXPECT_EQ(frame, c.frame);
        // The small margin absorbs rounding in a time summed from float steps.
        EXPECT_GE(at + 1e-6, c.seconds);
        // The scale is set through a static call, not on `fresh`, so it is put back before the
        // next case or test.
        Time::setTimeScale(1);
    }
}

TEST_F(RoutineTest, WaitCountsFromWhenItIsAwaitedAndAReusedWaitServesEachRoutineApart) {
    // One object serves both routines. If its end were fixed when it was made, both would be due
    // at 0.25; counted from each `co_await`, the second is due at 0.1 + 0.25 = 0.35.
    const engine::Wait quarter(0.25);
    std::vector<std::string> log;
    host->startRoutine(note(&log, "first", quarter));
    frames(1, 0.1f);  // t = 0.1
    host->startRoutine(note(&log, "second", quarter));
    frames(1, 0.1f);  // 0.2
    EXPECT_TRUE(log.empty());
    frames(1, 0.1f);  // 0.3: first due at 0.25
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    frames(1, 0.1f);  // 0.4: second due at 0.35
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

Routine phases(std::vector<std::string>* log) {
    co_await engine::nextFrame();
    log->push_back("routine");
    co_await engine::endOfFrame();
    log->push_back("end of frame");
    co_await engine::endOfFrame();  // awaited at the end of a frame: the end of the next one
    log->push_back("next end of frame");
}

// The last wait begins inside frame 1's end phase. Were it served in that same phase, "next end of
// frame" would come before the second "update".
TEST_F(RoutineTest, RoutinesRunAfterUpdatesAndEndOfFrameAfterLateHooks) {
    std::vector<std::string> log;
    // Component hooks, late hook and routine all write to one list, which is what makes the order
    // between the phases visible.
    host->log = &log;
    engine.addLateHook([&](float) { log.push_back("late hook"); });
    host->startRoutine(phases(&log));
    frames(2);
    // Started between frames, so frame 1 is its next frame.
    EXPECT_EQ(log, (std::vector<std::string>{"update", "routine", "late", "late hook", "end of frame",
                                             "update", "late", "late hook", "next end of frame"}));
}

// Each pass of the loop waits again while the end phase is still running. That new wait must be
// left for the next frame, or the loop would never let the frame finish. Started before frame 1,
// it counts 1, 2, 3 over three frames.
TEST_F(RoutineTest, EndOfFrameLoopResumesOncePerFrame) {
    int ends = 0;
    struct Counter {
        static Routine run(int* n) {
            for (;;) {
                co_await engine::endOfFrame();
                ++*n;
            }
        }
    };
    host->startRoutine(Counter::run(&ends));
    frames(3);
    EXPECT_EQ(ends, 3);
}

TEST_F(RoutineTest, RoutinesResumeInStartOrderWhateverTheirOwnersPlace) {
    std::vector<std::string> log;
    // `host` was created first, in `SetUp`, so going by the owners' place would put "b" first, and
    // grouping by owner would put "a" and "c" side by side. Only start order gives a, b, c.
    Host* later = addHost("Later");
    later->startRoutine(note(&log, "a", engine::wait(0.1)));
    host->startRoutine(note(&log, "b", engine::wait(0.1)));
    later->startRoutine(note(&log, "c", engine::wait(0.1)));
    frames(1, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

Routine waitUntil(bool* flag, int64_t* frame) {
    // The lambda copies the pointer, not the bool, so each check reads the current value. The flag
    // must outlive the routine.
    co_await engine::until([flag] { return *flag; });
    *frame = Time::frameCount();
}

TEST_F(RoutineTest, UntilGoesOnAtOnceWhenTrueElseOnTheFrameItIsSeen) {
    bool yes = true, later = false;
    int64_t atOnce = -1, seen = -1;
    host->startRoutine(waitUntil(&yes, &atOnce));
    // No frame has run yet: `startRoutine` runs the body up to its first real wait, and a
    // condition that already holds is no wait at all.
    EXPECT_EQ(atOnce, 0);
    host->startRoutine(waitUntil(&later, &seen));
    frames(3);
    EXPECT_EQ(seen, -1);
    // Set between frames 3 and 4, so the next check, in frame 4, is the first that can see it.
    later = true;
    frames(1);
    EXPECT_EQ(seen, 4);
}

Routine child(std::vector<std::string>* log) {
    log->push_back("child starts");
    co_await engine::wait(0.2);
    log->push_back("child ends");
}

Routine parent(std::vector<std::string>* log) {
    log->push_back("parent starts");
    // The child's body starts at this point, within the parent's turn, and the parent resumes only
    // when the child has finished.
    co_await child(log);
    log->push_back("parent goes on at " + std::to_string(Time::frameCount()));
}

Routine awaitHandle(RoutineHandle other, std::vector<std::string>* log) {
    // Waits for a routine that was started elsewhere. The handle does not start it again.
    co_await other;
    log->push_back("other done at " + std::to_string(Time::frameCount()));
}

TEST_F(RoutineTest, AwaitingARoutineRunsItInsideAndGoesOnTheFrameItEnds) {
    std::vector<std::string> log;
    RoutineHandle h = host->startRoutine(parent(&log));
    // Both first lines appear before any frame, because starting the parent runs straight on into
    // the child up to the child's own wait.
    EXPECT_EQ(log, (std::vector<std::string>{"parent starts", "child starts"}));
    host->startRoutine(awaitHandle(h, &log));
    frames(2, 0.1f);
    // The child's 0.2 is over after two steps of 0.1. The parent goes on in that same frame, and
    // so does the routine waiting on the handle, since it was started later and has its turn after
    // the parent.
    EXPECT_EQ(log, (std::vector<std::string>{"parent starts", "child starts", "child ends",
                                             "parent goes on at 2", "other done at 2"}));
    EXPECT_FALSE(h.running());
}

// Stops the routine `victim` of `owner` once its wait is over.
Routine stopper(engine::Component* owner, RoutineHandle* victim, engine::Wait w) {
    co_await w;
    // The handle is read through the pointer only now, so a caller may start this routine first
    // and fill in `*victim` afterwards.
    owner->stopRoutine(*victim);
}

Routine stopsItself(engine::Component* owner, RoutineHandle* self, std::vector<std::string>* log) {
    co_await engine::nextFrame();
    // The body is executing at this moment, so the stop cannot cut it off here. It takes effect at
    // the next `co_await`, from which the routine does not return.
    owner->stopRoutine(*self);
    log->push_back("runs on to its next wait");
    co_await engine::nextFrame();
    log->push_back("never");
}

TEST_F(RoutineTest, StoppingFromInsideARoutineIsSafe) {
    std::vector<std::string> log;
    Host* other = addHost("Other");
    // Both due in the same frame: the earlier one stops the later one before its turn.
    RoutineHandle victim;
    // Must be started before its victim: routines due in the same frame run in start order, and
    // the stop has to come first. `victim` is still empty here and is filled by the next
    // statement.
    other->startRoutine(stopper(host, &victim, engine::wait(0.1)));
    victim = host->startRoutine(note(&log, "victim ran", engine::wait(0.1)));
    // Declared apart from its assignment because the routine receives its address. The routine
    // waits a frame before reading it, by which time the handle is set.
    RoutineHandle self;
    self = host->startRoutine(stopsItself(host, &self, &log));
    // A routine awaited by another is stopped: the waiting one goes on.
    RoutineHandle awaited = other->startRoutine(note(&log, "awaited ran", engine::wait(5)));
    host->startRoutine(awaitHandle(awaited, &log));
    // A copied handle refers to the same routine, so stopping through the copy also ends the wait
    // on `awaited`.
    RoutineHandle awaitedCopy = awaited;
    // With steps of 0.1, a wait of 0.15 ends at 0.2, in frame 2. The awaited routine's own 5
    // seconds are far beyond the 0.5 run here, so only the stop can end it.
    host->startRoutine(stopper(other, &awaitedCopy, engine::wait(0.15)));

    frames(5, 0.1f);
    // The waiting routine was checked before the stop in frame 2, so it sees it in frame 3.
    EXPECT_EQ(log, (std::vector<std::string>{"runs on to its next wait", "other done at 3"}));
    EXPECT_FALSE(victim.running());
    EXPECT_FALSE(self.running());
    EXPECT_EQ(host->runningRoutines(), 0);
    EXPECT_EQ(other->runningRoutines(), 0);
}

TEST_F(RoutineTest, AHandleStopsOnlyItsOwnComponentsRoutine) {
    int count = 0;
    Host* other = addHost("Other");
    RoutineHandle h = other->startRoutine(loopEveryFrame(&count));
    // The refusal must also leave the routine alone, which the count of 2 after two frames
    // confirms.
    EXPECT_FALSE(host->stopRoutine(h));
    frames(2);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(other->stopRoutine(h));
    // Stopping a routine that has already stopped returns false and does no harm.
    EXPECT_FALSE(other->stopRoutine(h));
}

Routine restartingPoll(engine::Component* owner, const int* state, int* polls) {
    co_await engine::wait(1);
    ++*polls;
    // The successor is started while this run is still finishing. It goes at once to its own wait,
    // counted from now, so polls come one second apart and one routine remains.
    if (*state == -1) owner->startRoutine(restartingPoll(owner, state, polls));
}

TEST_F(RoutineTest, ARoutineThatStartsItselfAgainPollsUntilDone) {
    int state = -1, polls = 0;
    host->startRoutine(restartingPoll(host, &state, &polls));
    frames(3, 1.0f);
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(host->runningRoutines(), 1);
    // A successor is already waiting, so one more poll follows, the fourth. It then sees the new
    // state and starts nothing, and the last two frames add no poll.
    state = 1;
    frames(3, 1.0f);
    EXPECT_EQ(polls, 4);
    EXPECT_EQ(host->runningRoutines(), 0);
}

TEST_F(RoutineTest, DisablingDeactivatingOrDestroyingTheOwnerStopsItsRoutines) {
    enum class Act { DisableComponent, DeactivateObject, DeactivateParent, Destroy };
    for (Act act : {Act::DisableComponent, Act::DeactivateObject, Act::DeactivateParent, Act::Destroy}) {
        SCOPED_TRACE(static_cast<int>(act));
        engine::Engine fresh;
        auto* parentObject = fresh.activeScene().createRoot("Pane");
        auto* go = parentObject->createChild("Button");
        Host* h = go->addComponent<Host>();
        int count = 0;
        RoutineHandle r = h->startRoutine(loopEveryFrame(&count));
        fresh.step(0.1f);
        // Proves the routine was running before the act. Otherwise an unchanged count later would
        // mean nothing.
        ASSERT_EQ(count, 1);
        switch (act) {
            case Act::DisableComponent:
                h->setEnabled(false);
                break;
            case Act::DeactivateObject:
                go->setActive(false);
                break;
            case Act::DeactivateParent:
                parentObject->setActive(false);
                break;
            case Act::Destroy:
                go->destroy();
                break;
        }
        fresh.step(0.1f);
        fresh.step(0.1f);
        // The destroyed owner still gets its turn in the first of the two frames, hence 2; the
        // other acts stop the routine before that frame, hence 1.
        EXPECT_EQ(count, act == Act::Destroy ? 2 : 1) << "a destroy takes effect at the end of its frame";
        // The handle may still be asked after its owner is destroyed.
        EXPECT_FALSE(r.running());
        // After a destroy, `h` and `go` no longer point to live objects, so the steps below must
        // not run.
        if (act == Act::Destroy) continue;
        // Coming back does not bring the old routine back.
        h->setEnabled(true);
        go->setActive(true);
        parentObject->setActive(true);
        fresh.step(0.1f);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(h->runningRoutines(), 0);
    }
}

TEST_F(RoutineTest, AnInactiveComponentStartsNoRoutine) {
    host->setEnabled(false);
    // Has to exist before the start attempt, since the refusal is logged during that call.
    engine::LogCapture log;
    int count = 0;
    RoutineHandle h = host->startRoutine(loopEveryFrame(&count));
    // A refused start is reported by an empty handle and a log line, not by an exception. Had the
    // routine started, the two frames would have counted to 2.
    EXPECT_TRUE(h.empty());
    EXPECT_TRUE(log.containsError("Routine not started: Host on Host"));
    frames(2);
    EXPECT_EQ(count, 0);
}

Routine throws(int* reached) {
    // Puts the throw inside a frame step rather than inside `startRoutine`.
    co_await engine::nextFrame();
    ++*reached;
    throw std::runtime_error("board missing");
}

TEST_F(RoutineTest, AnErrorInsideARoutineEndsItWithALogLineAndTheFrameGoesOn) {
    engine::LogCapture log;
    int reached = 0, count = 0;
    // Started first, so it throws before the loop has its turn in frame 1. A count of 3 shows that
    // the frame went on to the loop even then.
    host->startRoutine(throws(&reached));
    host->startRoutine(loopEveryFrame(&count));
    frames(3);
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(log.containsError("stopped by an error: board missing"));
    EXPECT_EQ(host->runningRoutines(), 1);
}

}  // namespace
