// Tournament schedule: date reading, the current tournament, its states and countdowns, and its JSON form.
#include "content/Tournaments.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/WallClock.h"

namespace {

// A double, so spans keep their fraction when turned into hours: 172801 seconds give about
// 48.0003, just outside the 48-hour window.
constexpr double kHour = 3600.0;

double nowUtc() {
    return engine::WallClock::current().utcNow();
}

// Reads s[at] and s[at + 1] unchecked, so the caller must have checked the length first. Comparing
// against '0' and '9' by hand refuses signs and spaces, which a library number reader might let
// through.
bool twoDigits(const std::string& s, size_t at, int& out) {
    if (s[at] < '0' || s[at] > '9' || s[at + 1] < '0' || s[at + 1] > '9') return false;
    out = (s[at] - '0') * 10 + (s[at + 1] - '0');
    return true;
}

// Whole days, hours, minutes and seconds of a time span, truncated.
struct Span {
    int64_t days, hours, minutes, seconds;
};

// Each unit is the remainder left by the next larger one: 93784 seconds split into 1 day, 2 hours,
// 3 minutes and 4 seconds. Floor drops the fraction of a second, so the last half second before a
// deadline shows as zero.
Span spanOf(double seconds) {
    const int64_t total = static_cast<int64_t>(std::floor(seconds));
    return {total / 86400, (total / 3600) % 24, (total / 60) % 60, total % 60};
}

std::string daysHoursMinutes(double seconds) {
    const Span s = spanOf(seconds);
    return std::to_string(s.days) + "d " + std::to_string(s.hours) + "h " + std::to_string(s.minutes) + "m";
}

// Leaves the days out, so it suits only spans under 24 hours; tournamentState sends longer ones to
// daysHoursMinutes.
std::string hoursMinutesSeconds(double seconds) {
    const Span s = spanOf(seconds);
    return std::to_string(s.hours) + "h " + std::to_string(s.minutes) + "m " + std::to_string(s.seconds) +
           "s";
}

}  // namespace

// The length and separator test comes first because it makes the fixed positions used by twoDigits
// valid. The fields are then range-checked, and the calendar itself is checked last through
// timegm.
std::optional<int64_t> parseTournamentTime(const std::string& text) {
    // yyyy-MM-dd HH:mm:ss
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':')
        return std::nullopt;
    int y1, y2, mon, day, h, m, s;
    if (!twoDigits(text, 0, y1) || !twoDigits(text, 2, y2) || !twoDigits(text, 5, mon) ||
        !twoDigits(text, 8, day) || !twoDigits(text, 11, h) || !twoDigits(text, 14, m) ||
        !twoDigits(text, 17, s))
        return std::nullopt;
    if (mon < 1 || mon > 12 || day < 1 || day > 31 || h > 23 || m > 59 || s > 59) return std::nullopt;
    std::tm t{};
    // The year is read as two pairs, and std::tm counts years from 1900 and months from 0: "2024"
    // gives 20 * 100 + 24 - 1900 = 124.
    t.tm_year = y1 * 100 + y2 - 1900;
    t.tm_mon = mon - 1;
    t.tm_mday = day;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    // timegm reads the fields as UTC, whatever the device's time zone, and normalises t in place;
    // the test below depends on that rewrite. For 31 April, t comes back as day 1 of month index
    // 4, not 31 and 3.
    const int64_t seconds = static_cast<int64_t>(timegm(&t));
    // timegm rolls 31 April over into May; such a date is not one the schedule means.
    if (t.tm_mday != day || t.tm_mon != mon - 1) return std::nullopt;
    return seconds;
}

const std::vector<recordjson::Field<Tournament>>& Tournament::jsonFields() {
    using recordjson::field;
    using T = Tournament;
    // Built on the first call and kept for the program's run, so the returned reference stays
    // valid. The strings are the stored key names, so changing one changes which texts can be read
    // back.
    static const std::vector<recordjson::Field<T>> fields = {
        field("id", &T::id),       field("tstart", &T::tstart), field("tend", &T::tend),
        field("pbrds", &T::pbrds), field("midx", &T::midx),     field("msze", &T::msze),
        field("mbrd", &T::mbrd),   field("mpce", &T::mpce),     field("mlck", &T::mlck),
        field("lb", &T::lb),       field("lbv", &T::lbv),       field("cr", &T::cr),
        field("wps", &T::wps),     field("info0", &T::info0),   field("info1", &T::info1),
    };
    return fields;
}

const std::vector<recordjson::Field<Tournaments>>& Tournaments::jsonFields() {
    static const std::vector<recordjson::Field<Tournaments>> fields = {
        recordjson::field("tourns", &Tournaments::tourns)};
    return fields;
}

// Goes by list order, not by date: an entry that ended 10 hours ago (E = -10) hides a later entry
// that is already running. The clock is read once, so all entries are measured against the same
// moment.
int32_t Tournaments::curTournamentIdx() const {
    const double now = nowUtc();
    for (size_t i = 0; i < tourns.size(); ++i) {
        const auto start = parseTournamentTime(tourns[i].tstart);
        const auto end = parseTournamentTime(tourns[i].tend);
        if (!start || !end) continue;
        const double S = (static_cast<double>(*start) - now) / kHour;
        const double E = (static_cast<double>(*end) - now) / kHour;
        // The same 48 and 36 hour limits appear in tournamentState; keep them equal, or a current
        // tournament could report state 0.
        if (S <= 48.0 && E > -36.0) return static_cast<int32_t>(i);
    }
    return -1;
}

std::pair<int32_t, std::string> Tournaments::tournamentState(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= tourns.size()) return {-1, ""};
    const auto start = parseTournamentTime(tourns[index].tstart);
    const auto end = parseTournamentTime(tourns[index].tend);
    // Dates that do not read share state 0 with a tournament outside its window; only a bad index
    // gives -1.
    if (!start || !end) return {0, ""};
    const double now = nowUtc();
    const double toStart = static_cast<double>(*start) - now;
    const double toEnd = static_cast<double>(*end) - now;
    const double S = toStart / kHour;
    const double E = toEnd / kHour;
    if (S > 0 && S <= 48.0) {
        // Exactly 24 hours counts as the long form, "1d 0h 0m". Below that the hours stay under
        // 24, so the form without days loses nothing.
        if (S >= 24.0) return {1, daysHoursMinutes(toStart)};
        return {2, hoursMinutesSeconds(toStart)};
    }
    if (S <= 0 && E > 0) {
        if (E >= 24.0) return {11, daysHoursMinutes(toEnd)};
        return {12, hoursMinutesSeconds(toEnd)};
    }
    if (E > -36.0 && E <= 0) return {21, "Results"};
    return {0, ""};
}

float Tournaments::tournamentLengthHours() const {
    const int32_t i = curTournamentIdx();
    if (i < 0) return 0;
    // Both dates can be dereferenced unchecked here, because curTournamentIdx skips entries where
    // either fails to parse.
    const auto start = parseTournamentTime(tourns[i].tstart);
    const auto end = parseTournamentTime(tourns[i].tend);
    return static_cast<float>(static_cast<double>(*end - *start) / kHour);
}

// Counts to the end even before the start: 48 hours ahead of a 72-hour tournament it gives 120. A
// result of 0 can also mean that no tournament is current.
float Tournaments::tournamentHoursRemaining() const {
    const int32_t i = curTournamentIdx();
    if (i < 0) return 0;
    const auto end = parseTournamentTime(tourns[i].tend);
    return static_cast<float>((static_cast<double>(*end) - nowUtc()) / kHour);
}

std::string Tournaments::tournamentCurrentLB() const {
    const int32_t i = curTournamentIdx();
    return i < 0 ? std::string() : tourns[i].lb;
}

std::string Tournaments::bundleTournaments() const {
    return recordjson::toJsonText(*this);
}

bool Tournaments::unBundleTournaments(const std::string& text, std::string* why) {
    std::string reason;
    // Parsed into a separate object and moved over *this only on success, which is what keeps the
    // old schedule after a failed read.
    auto read = recordjson::fromJsonText<Tournaments>(text, reason, nullptr, true);
    if (!read) {
        if (why) *why = reason;
        return false;
    }
    *this = std::move(*read);
    return true;
}
