// Real-time frame pacing: frames one interval apart, no catch-up bursts, bounded deltas.
#include <gtest/gtest.h>

#include "platform/FramePacer.h"

namespace {

using engine::FramePacer;

TEST(FramePacerTest, FramesStartOneIntervalApartEvenWhenSleepsOvershoot) {
    FramePacer pacer;
    double now = 100;
    EXPECT_EQ(pacer.beginFrame(now), 0);
    int frames = 0;
    // Each frame works 4 ms and every sleep wakes 1 ms late.
    while (now < 101) {
        now += 0.004;
        now += pacer.waitAfterFrame(now, 60) + 0.001;
        pacer.beginFrame(now);
        ++frames;
    }
    EXPECT_NEAR(frames, 60, 1);
}

TEST(FramePacerTest, AFrameThatRunsLongStartsTheScheduleAfreshInsteadOfRushing) {
    FramePacer pacer;
    pacer.beginFrame(0);
    EXPECT_NEAR(pacer.waitAfterFrame(0.005, 30), 1.0 / 30 - 0.005, 1e-9);
    pacer.beginFrame(1.0 / 30);
    // This frame took 200 ms: the next starts at once, and the one after a whole interval later.
    EXPECT_EQ(pacer.waitAfterFrame(0.25, 30), 0);
    EXPECT_NEAR(pacer.beginFrame(0.25), 0.25 - 1.0 / 30, 1e-9);
    EXPECT_NEAR(pacer.waitAfterFrame(0.26, 30), 0.25 + 1.0 / 30 - 0.26, 1e-9);
}

TEST(FramePacerTest, DeltasAreBoundedAndTheDefaultRateApplies) {
    FramePacer pacer;
    pacer.beginFrame(10);
    EXPECT_DOUBLE_EQ(pacer.beginFrame(15), FramePacer::kMaxDelta)
        << "a stall of 5 s steps the game once by the cap";
    EXPECT_DOUBLE_EQ(pacer.beginFrame(14), 0) << "a clock going back gives no negative delta";
    EXPECT_DOUBLE_EQ(FramePacer::intervalFor(-1), 1.0 / FramePacer::kDefaultFrameRate);
    EXPECT_DOUBLE_EQ(FramePacer::intervalFor(0), 1.0 / FramePacer::kDefaultFrameRate);
    EXPECT_DOUBLE_EQ(FramePacer::intervalFor(30), 1.0 / 30);
}

}  // namespace
