// The score record: one Scores copy, and GameScores with its five copies and their merge rules.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "storage/RecordJson.h"

// One score copy: play counters, currency moves, categories and leaderboard values to post.
struct Scores {
    uint32_t timestamp = 0;
    int32_t tgp = 0;
    int32_t twf = 0;
    int32_t tmp = 0;
    int32_t gps = 0;
    int32_t gpc = 0;
    int32_t mts = 0;
    int32_t mtc = 0;
    std::map<std::string, int32_t> cat;
    std::map<std::string, int32_t> ldb;
    std::map<std::string, std::string> ldd;
    bool ack = true;

    bool operator==(const Scores&) const = default;
    static const std::vector<recordjson::Field<Scores>>& jsonFields();

    // Any counter, currency move, category or leaderboard value (extra data and time do not count).
    bool hasChanges() const;
};

// Leaderboard codes starting with this hold totals (newest wins); all others hold increments.
inline constexpr const char* kTotalBoardPrefix = "TWF";

class GameScores {
  public:
    Scores local;    // the device's totals
    Scores cloud;    // what the backend last accepted
    Scores diff;     // changes since `cloud` while signed in
    Scores offline;  // changes while signed out
    Scores temp;     // the copy being uploaded
    // The board whose finish these totals last counted (its key): a start after a kill between the
    // two saves of a finish takes a stored board with this key as finished, never plays it again.
    std::string lbc;

    bool operator==(const GameScores&) const = default;
    static const std::vector<recordjson::Field<GameScores>>& jsonFields();

    void resetDiff() { diff = Scores{}; }
    void resetOffline() { offline = Scores{}; }
    bool diffsHasChanges() const { return diff.hasChanges(); }
    bool offlineHasChanges() const { return offline.hasChanges(); }

    // Folds one copy into another; `merge` (two accounts being joined) keeps maxima of the
    // play counters instead of adding them.
    void integrateOfflineIntoDiffs(bool merge) { integrate(offline, diff, merge); }
    void integrateDiffsIntoTemp(bool merge) { integrate(diff, temp, merge); }
    static void integrate(const Scores& from, Scores& into, bool merge);

    void copyCloudToLocal();
    void copyLocalToDiff();
    void copyCloudToTemp();
    void copyTempToCloud();

    // What `now` gained over `sent`: the changes made to the pending copy while an upload of
    // `sent` was in flight, so that a commit of that upload can keep them.
    static Scores gainedSince(const Scores& sent, const Scores& now);
};

// Adds without overflowing: a damaged or huge counter saturates at the int32 limits.
int32_t addClamped(int32_t a, int64_t b);
