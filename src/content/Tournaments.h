// The tournament schedule: each tournament's dates, boards, mosaic and leaderboard, and its clock rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "storage/RecordJson.h"

struct Tournament {
    int32_t id = 0;
    std::string tstart;  // UTC, "yyyy-MM-dd HH:mm:ss"
    std::string tend;
    std::vector<std::string> pbrds;  // board texts in play order
    int32_t midx = 0;                // tournament mosaic picture (from 9001)
    int32_t msze = 0;
    std::string mbrd;
    std::string mpce;
    std::string mlck;
    std::string lb;
    int32_t lbv = 0;
    int32_t cr = 0;            // gold for completing it
    std::vector<int32_t> wps;  // word packs its boards use
    std::string info0;         // before the start; may hold "<hr>", "<nb>", "<cr>"
    std::string info1;         // while it runs

    static const std::vector<recordjson::Field<Tournament>>& jsonFields();
    bool operator==(const Tournament&) const = default;
};

// Seconds since 1970-01-01 UTC of a "yyyy-MM-dd HH:mm:ss" text; nothing when it is not a real date.
std::optional<int64_t> parseTournamentTime(const std::string& text);

class Tournaments {
  public:
    std::vector<Tournament> tourns;

    // The first tournament that starts within 48 hours (or has started) and ended less than
    // 36 hours ago; -1 when none. A tournament whose dates do not read is never current.
    int32_t curTournamentIdx() const;
    // (state, countdown text): 1/2 before the start, 11/12 while it runs, 21 "Results" up to 36 hours
    // after the end, 0 otherwise, -1 for an index outside the list.
    std::pair<int32_t, std::string> tournamentState(int32_t index) const;
    float tournamentLengthHours() const;
    // Negative after the end.
    float tournamentHoursRemaining() const;
    std::string tournamentCurrentLB() const;

    // {"tourns": [...]} with each tournament's keys in field order.
    std::string bundleTournaments() const;
    // Replaces the schedule with the text's; false (and nothing changes) when the text is not a
    // schedule.
    bool unBundleTournaments(const std::string& text, std::string* why = nullptr);

    static const std::vector<recordjson::Field<Tournaments>>& jsonFields();
    bool operator==(const Tournaments&) const = default;
};
