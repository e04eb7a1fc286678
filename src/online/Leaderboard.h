// One cached leaderboard page and its rows, as the backend's leaderboard replies bring them.
#pragma once

#include <cstdint>
#include <map>
#include <string>

// One row of a page.
struct LeaderboardEntry {
    int32_t rank = 0;
    std::string playerID;
    std::string name;
    // Four-digit avatar id ("0001" when the row has no picture).
    std::string avatar;
    // The board value; on tournament boards the encoded completion, boards left and moves.
    int32_t score = 0;
    int32_t addRPs = 0;
    int32_t addLevel = -1;
};

// One page; GameModel::leaderboards keeps one per board id, a newer page replacing the older.
class Leaderboard {
  public:
    std::string id;
    // Game-clock second at which the page was parsed.
    uint32_t timestamp = 0;
    // The player's own value on this board changed since: fetch again.
    bool dirty = false;
    uint32_t myPos = 0;
    std::map<int32_t, LeaderboardEntry> entries;
};
