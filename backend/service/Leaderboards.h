// The service's social side: names and pictures, the ranked boards with their resets and rank rewards,
// the mailbox, friends, user search and user files.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "service/Storage.h"

namespace backend::leaderboards {

using Json = nlohmann::ordered_json;

// A request this part refuses: nothing it asked for was done.
struct Refused {
    int status;
    int reason;
    std::string message;
};

// One tournament of the schedule: its board code and UTC start and end in seconds.
struct Tournament {
    std::string board;
    int64_t start = 0;
    int64_t end = 0;
};

struct Options {
    std::vector<Tournament> tournaments;
    // Upper-case words a name may not hold, and stems it may not hold anywhere.
    std::vector<std::string> blockedWords;
    std::vector<std::string> blockedStems;
};
// The shipped tournament schedule and the shipped block list.
Options shippedOptions();
// Reads block-list text: one word a line, "*stem*" for a stem, '#' for comments.
void readBlocklist(const std::string& text, Options& into);

// The schema step of these tables.
std::vector<std::string> schema();

// The requests served here (paths as GameService gets them).
bool handles(const std::string& request);
// Requests before which ended boards are settled (their rewards paid).
bool settlesFirst(const std::string& request);
// Serves one request for the signed-in `profile`; the "data" of the reply. Throws Refused.
Json handle(SqlSession& s, const Options& o, const std::string& request, const std::string& profile,
            const Json& body, int64_t t);

// Books one "ldb" value of a score upload on the ranked boards it feeds.
void post(SqlSession& s, const Options& o, const std::string& profile, const std::string& board,
          int64_t value, int64_t t);
// Pays the rank rewards of every board period that has ended by `t` and is not yet paid: one
// transaction per period, the gold and its reports together.
void settle(Storage& storage, const Options& o, int64_t t);

// What a login payload carries: rewards not yet reported (marked reported now) and the inbox.
Json takeRewardReports(SqlSession& s, const std::string& profile);
Json inbox(SqlSession& s, const std::string& profile);
// Removes a deleted profile's rows.
void forget(SqlSession& s, const std::string& profile);

// ---- the board calendar, public for the tests ----

// Highest first ("TWF", "MWF", "DWF") or lowest first (tournaments).
enum class Kind { Standing, Monthly, Daily, Tournament, None };
Kind kindOf(const Options& o, const std::string& board);
// The period a post at `t` goes to and when it ends (end 0: never); period -1 when the board takes no
// post at `t` (no tournament running).
struct Period {
    int64_t start = 0;
    int64_t end = 0;
};
Period periodAt(const Options& o, const std::string& board, int64_t t, bool forReading);
// Gold for a rank at a period's end: the "DWF" and tournament columns; 0 for no reward.
int64_t rewardFor(Kind kind, int64_t rank);

// "ChangeName"'s verdict on a name: 0 free, 1 taken (decided by the caller), 400 refused.
bool nameAllowed(const Options& o, const std::string& name);

}  // namespace backend::leaderboards
