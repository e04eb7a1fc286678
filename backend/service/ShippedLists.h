// Lists the service takes from the shipped content when it is built: the tournament schedule's dates and
// the block list of words no player name may hold.
#pragma once

#include <cstddef>

namespace backend::shipped {

struct TournamentDates {
    const char* board;
    const char* start;  // UTC, "yyyy-MM-dd HH:mm:ss"
    const char* end;
};
extern const TournamentDates kTournaments[];
extern const size_t kTournamentCount;
extern const char* const kNameBlocklist;

}  // namespace backend::shipped
