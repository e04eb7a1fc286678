// Tournament schedule: the current tournament, states and countdown texts at the exact start and end
// instants, the 48-hour lead and 36-hour results windows, and the schedule's JSON form.
#include <gtest/gtest.h>

#include "content/Tournaments.h"
#include "platform/WallClock.h"

namespace {

// 2026-07-03 06:00:00 UTC.
constexpr double kStart = 1783058400.0;
// Clock values and offsets are in seconds, so a number of hours is multiplied by this.
constexpr double kHour = 3600.0;

// Sets only the id, the dates and the leaderboard name; other fields keep their defaults until a
// test fills them.
Tournament tournament(int32_t id, const char* start, const char* end, const char* lb) {
    Tournament t;
    t.id = id;
    t.tstart = start;
    t.tend = end;
    t.lb = lb;
    return t;
}

// Each test gets a fresh schedule and a clock set to the first start. Ids 7 and 8 sit at indexes 0
// and 1, so a mix-up of id and index shows.
class TournamentsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Three days long, then a one-hour one a week later.
        schedule.tourns = {tournament(7, "2026-07-03 06:00:00", "2026-07-06 06:00:00", "T7"),
                           tournament(8, "2026-07-10 06:00:00", "2026-07-10 07:00:00", "T8")};
    }
    void at(double utc) { clock->set(utc); }

    engine::ScopedManualClock clock{kStart};
    Tournaments schedule;
};

// One row of the table below; current is the expected list index, with -1 for none.
struct Instant {
    const char* name;
    double offset;  // seconds from the first tournament's start
    int32_t current;
    int32_t state;
    const char* text;
};

class TournamentInstants : public TournamentsTest, public ::testing::WithParamInterface<Instant> {};

TEST_P(TournamentInstants, StateTextAndCurrentIndex) {
    const Instant& c = GetParam();
    // Sets the clock before any query, since the results depend on the current time.
    at(kStart + c.offset);
    EXPECT_EQ(schedule.curTournamentIdx(), c.current);
    const auto [state, text] = schedule.tournamentState(0);
    EXPECT_EQ(state, c.state);
    EXPECT_EQ(text, c.text);
}

// Rows sit on both sides of each limit. The end is at 72 hours and the results close at 108, which
// is 72 + 36. At 45 hours less 5 minutes, 27 hours 5 minutes remain, hence "1d 3h 5m". The names
// become test names, so they must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Clock, TournamentInstants,
    ::testing::Values(Instant{"FortyEightHoursAndOneSecondBefore", -48 * kHour - 1, -1, 0, ""},
                      Instant{"ExactlyFortyEightHoursBefore", -48 * kHour, 0, 1, "2d 0h 0m"},
                      Instant{"ExactlyOneDayBefore", -24 * kHour, 0, 1, "1d 0h 0m"},
                      Instant{"OneSecondUnderADayBefore", -24 * kHour + 1, 0, 2, "23h 59m 59s"},
                      Instant{"SevenHoursFortyTwoSecondsBefore", -7 * kHour - 42, 0, 2, "7h 0m 42s"},
                      Instant{"ExactlyAtTheStart", 0, 0, 11, "3d 0h 0m"},
                      Instant{"OneDayThreeHoursFiveMinutesLeft", 45 * kHour - 5 * 60, 0, 11, "1d 3h 5m"},
                      Instant{"LastSecond", 72 * kHour - 1, 0, 12, "0h 0m 1s"},
                      Instant{"ExactlyAtTheEnd", 72 * kHour, 0, 21, "Results"},
                      Instant{"LastSecondOfResults", 108 * kHour - 1, 0, 21, "Results"},
                      Instant{"ThirtySixHoursAfterTheEnd", 108 * kHour, -1, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TournamentsTest, AShortTournamentCountsDownInSecondsFromItsStart) {
    at(kStart + 7 * 24 * kHour);  // the second one, 2026-07-10 06:00
    ASSERT_EQ(schedule.curTournamentIdx(), 1);
    // State 12 applies from the first second, because less than a day remains.
    EXPECT_EQ(schedule.tournamentState(1), (std::pair<int32_t, std::string>{12, "1h 0m 0s"}));
    EXPECT_FLOAT_EQ(schedule.tournamentLengthHours(), 1.0f);
    EXPECT_FLOAT_EQ(schedule.tournamentHoursRemaining(), 1.0f);
    EXPECT_EQ(schedule.tournamentCurrentLB(), "T8");
    // Index 2 is one past the end, and gives -1 just as a negative index does.
    EXPECT_EQ(schedule.tournamentState(2).first, -1);
    EXPECT_EQ(schedule.tournamentState(-1).first, -1);
}

TEST_F(TournamentsTest, TheEarlierInTheListWinsWhileItShowsResults) {
    // The second starts one day after the first ends: both qualify during the first's results.
    schedule.tourns[1] = tournament(8, "2026-07-07 06:00:00", "2026-07-08 06:00:00", "T8");
    // Six hours after the first ends and 18 before the second starts, so the remaining hours below
    // are negative.
    at(kStart + 72 * kHour + 6 * kHour);
    EXPECT_EQ(schedule.curTournamentIdx(), 0);
    EXPECT_EQ(schedule.tournamentState(1).first, 2) << "the second is counting down all the same";
    EXPECT_FLOAT_EQ(schedule.tournamentHoursRemaining(), -6.0f);
    // The first's results close at this instant, while the second has been running for 12 hours.
    at(kStart + 108 * kHour);
    EXPECT_EQ(schedule.curTournamentIdx(), 1);
}

TEST_F(TournamentsTest, NothingCurrentAnswersNeutrally) {
    // Well outside the 48-hour lead of the first tournament.
    at(kStart - 100 * kHour);
    EXPECT_EQ(schedule.curTournamentIdx(), -1);
    EXPECT_EQ(schedule.tournamentCurrentLB(), "");
    EXPECT_FLOAT_EQ(schedule.tournamentLengthHours(), 0);
    EXPECT_FLOAT_EQ(schedule.tournamentHoursRemaining(), 0);
}

TEST_F(TournamentsTest, DatesThatDoNotReadNeverMakeATournamentCurrent) {
    // The first date has the right shape but no such day, the second the wrong shape. One
    // unreadable end of the window is enough to rule a tournament out.
    schedule.tourns[0].tstart = "2026-02-30 06:00:00";
    schedule.tourns[1].tend = "10/07/2026 07:00";
    at(kStart);
    EXPECT_EQ(schedule.curTournamentIdx(), -1);
    EXPECT_EQ(schedule.tournamentState(0), (std::pair<int32_t, std::string>{0, ""}));
    EXPECT_FALSE(parseTournamentTime("2026-07-03T06:00:00"));
    EXPECT_EQ(parseTournamentTime("2026-07-03 06:00:00"), static_cast<int64_t>(kStart));
}

TEST_F(TournamentsTest, BundleKeepsFieldOrderAndReadsBack) {
    Tournament& t = schedule.tourns[0];
    t.pbrds = {"board one", "board two"};
    t.midx = 9001;
    t.msze = 5;
    t.wps = {1, 21};
    t.cr = 500;
    t.info0 = "Starts in <hr> hours: <nb> boards for <cr> gold";
    const std::string text = schedule.bundleTournaments();
    // rfind with position 0 tests for a prefix, so this pins the order of the first fields.
    EXPECT_EQ(text.rfind(R"({"tourns":[{"id":7,"tstart":"2026-07-03 06:00:00","tend":)", 0), 0u) << text;
    EXPECT_LT(text.find("\"info0\""), text.find("\"info1\""));

    Tournaments back;
    ASSERT_TRUE(back.unBundleTournaments(text));
    EXPECT_EQ(back, schedule);

    std::string why;
    // The text is valid JSON with an id of the wrong type, while the next one is not JSON at all.
    EXPECT_FALSE(back.unBundleTournaments(R"({"tourns": [{"id": "seven"}]})", &why));
    EXPECT_FALSE(back.unBundleTournaments("not json"));
    EXPECT_EQ(back, schedule) << "a refused text leaves the schedule as it was";
}

}  // namespace
