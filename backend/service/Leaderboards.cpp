// Names and pictures, ranked boards (resets, ties, rank rewards), the mailbox, friends, user search and
// user files of the game service.
#include "service/Leaderboards.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <ctime>
#include <limits>
#include <optional>

#include "service/GameService.h"
#include "service/Secrets.h"
#include "service/ShippedLists.h"

namespace backend::leaderboards {
namespace {

// Answers the social requests of the game service and keeps its ranked boards. handle picks the
// function for a request path, and these functions work on the caller's SqlSession. Scores come in
// through post, which files them under the period periodAt gives and keeps board_scores and
// board_tallies in step, so that rankOf can count from the tallies. post also registers the
// periods that can pay; settle pays those that have ended and writes reports, which
// takeRewardReports hands out once. Reading, ranking and paying share one order: sort_key,
// posted_at, profile_id.
constexpr int64_t kDay = 86400;
// The game's day, and with it the daily and monthly boards, turns at 06:00 UTC.
constexpr int64_t kDayTurn = 6 * 3600;
constexpr int64_t kTopRows = 100;
// Rows shown above the player; the query below asks for one more because it includes the player's
// own row, so the local list has at most 11 rows.
constexpr int64_t kLocalRows = 5;
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr size_t kMaxNameLength = 16;
constexpr size_t kMaxIdLength = 64;
constexpr size_t kMaxRecipients = 10;
constexpr size_t kMaxFileBytes = 512 * 1024;

[[noreturn]] void bad(const std::string& key, const std::string& what) {
    throw Refused{400, GameService::kBadField, "\"" + key + "\" " + what};
}

// An explicit null counts as a missing key. The pointer refers into the body, so it is valid as
// long as the body is.
const Json* field(const Json& body, const char* key) {
    const auto it = body.find(key);
    return it == body.end() || it->is_null() ? nullptr : &*it;
}

// A missing optional key gives an empty text, and so does an empty one that was sent; callers that
// need content test for it themselves. The length is counted in bytes.
std::string text(const Json& body, const char* key, size_t maxLength, bool required) {
    const Json* v = field(body, key);
    if (!v) {
        if (required) bad(key, "is missing");
        return "";
    }
    if (!v->is_string()) bad(key, "must be a text");
    std::string s = v->get<std::string>();
    if (s.size() > maxLength) bad(key, "is too long");
    return s;
}

int64_t number(const Json& body, const char* key, int64_t lo, int64_t hi, int64_t fallback) {
    const Json* v = field(body, key);
    if (!v) return fallback;
    if (!v->is_number_integer()) bad(key, "must be a whole number");
    // Checked before the signed read, because a value above the signed range would wrap there and
    // could slip past the range test. The bound hi must not be negative for this cast to hold.
    if (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(hi))
        bad(key, "is out of range");
    const int64_t n = v->get<int64_t>();
    if (n < lo || n > hi) bad(key, "is out of range");
    return n;
}

// One bad entry refuses the whole list. An empty list is accepted, and duplicates are kept in
// their order.
std::vector<std::string> idList(const Json& body, const char* key, size_t maxCount) {
    const Json* v = field(body, key);
    if (!v || !v->is_array()) bad(key, "must be a list of ids");
    if (v->size() > maxCount) bad(key, "holds too many ids");
    std::vector<std::string> ids;
    for (const Json& id : *v) {
        if (!id.is_string() || id.get<std::string>().empty() || id.get<std::string>().size() > kMaxIdLength)
            bad(key, "must be a list of ids");
        ids.push_back(id.get<std::string>());
    }
    return ids;
}

// Works byte by byte through unsigned char, since tolower is undefined for negative values. Stored
// name keys and search texts both pass through here, so they compare without regard to case.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Rounds towards minus infinity where C++ division rounds towards zero: -5 / 1024 is 0 with a
// remainder and differing signs, so the result is -1. Sort keys are often negative, and plain
// division would merge the groups on both sides of zero.
int64_t floorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// The month counts from 0, so month 12 of 2024 gives 1 January 2025. The hour is the same 06:00
// turn as kDayTurn, and the two must change together.
int64_t utcMonthStart(int year, int month) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month;  // timegm carries a 13th month into the next year
    tm.tm_mday = 1;
    tm.tm_hour = 6;
    return static_cast<int64_t>(timegm(&tm));
}

bool profileExists(SqlSession& s, const std::string& profile) {
    return !s.query("SELECT profile_id FROM profiles WHERE profile_id = $1", {profile}).empty();
}

Json nullable(const std::optional<std::string>& cell) {
    return cell ? Json(*cell) : Json(nullptr);
}

// A board row as the client reads it.
Json boardRow(int64_t rank, const SqlRow& r) {
    Json row;
    row["rank"] = rank;
    row["playerId"] = r[0] ? *r[0] : "";
    // The cell positions follow the column order of kRowColumns: profile, value, name, picture. A
    // player without a face row gets an empty name and a null picture.
    row["pictureUrl"] = nullable(r[3]);
    row["name"] = r[2] ? *r[2] : "";
    row["score"] = columnInt(r[1]);
    row["data"] = nullptr;
    return row;
}

// Ranks are counted from per-key tallies at three widths (each key, keys / 1024, keys / 1024^2), so a
// rank sums at most about 3 x 1024 tally rows instead of walking every row ahead of the player.
constexpr int64_t kTallySpan = 1024;

// A sort key of -5000 gives -5000, then floor(-5000 / 1024) = -5, then floor(-5 / 1024) = -1.
std::array<int64_t, 3> tallyKeys(int64_t sortKey) {
    const int64_t k1 = floorDiv(sortKey, kTallySpan);
    return {sortKey, k1, floorDiv(k1, kTallySpan)};
}

// Adds `by` to the count of the key at the three levels; callers pass 1 when a row takes a sort
// key and -1 when it leaves one. The counts must match board_scores, or rankOf gives wrong ranks.
void tally(SqlSession& s, const std::string& board, int64_t period, int64_t sortKey, int64_t by) {
    const auto keys = tallyKeys(sortKey);
    for (int64_t level = 0; level < 3; ++level)
        s.execute(
            "INSERT INTO board_tallies (board, period, level, tally_key, n) VALUES ($1, $2, $3, $4, $5) "
            "ON CONFLICT (board, period, level, tally_key) DO UPDATE SET n = board_tallies.n + excluded.n",
            {board, period, level, keys[static_cast<size_t>(level)], by});
}

// The range is half open: `from` is counted, `below` is not. That lets the ranges of the three
// levels meet without overlap.
int64_t tallySum(SqlSession& s, const std::string& board, int64_t period, int64_t level, int64_t from,
                 int64_t below) {
    const auto rows = s.query(
        "SELECT SUM(n) FROM board_tallies WHERE board = $1 AND period = $2 AND level = $3 AND tally_key >= "
        "$4 "
        "AND tally_key < $5",
        {board, period, level, from, below});
    return rows.empty() ? 0 : columnInt(rows[0][0]);
}

// 1-based rank of a row by its sort key, post time and profile.
int64_t rankOf(SqlSession& s, const std::string& board, int64_t period, int64_t key, int64_t posted,
               const std::string& profile) {
    const auto k = tallyKeys(key);
    constexpr int64_t kLowest = std::numeric_limits<int64_t>::min();
    // Counts the rows with smaller keys from coarse to fine. For key -5000 this takes the level 2
    // groups below -1, the level 1 groups from -1024 up to but not including -5, and the single
    // keys from -5120 up to but not including -5000.
    int64_t ahead = tallySum(s, board, period, 2, kLowest, k[2]);
    ahead += tallySum(s, board, period, 1, k[2] * kTallySpan, k[1]);
    ahead += tallySum(s, board, period, 0, k[1] * kTallySpan, k[0]);
    // Tallies know nothing of post times, so rows with an equal key are counted directly. The
    // earlier post is ahead, and the profile id decides between equal times.
    const auto tied = s.query(
        "SELECT COUNT(*) FROM board_scores WHERE board = $1 AND period = $2 AND sort_key = $3 AND "
        "(posted_at, profile_id) < ($4, $5)",
        {board, period, key, posted, profile});
    return ahead + (tied.empty() ? 0 : columnInt(tied[0][0])) + 1;
}

// The left join keeps players who have set neither name nor picture. The text ends inside the
// WHERE clause, so callers append more conditions or an ORDER BY, with parameters numbered from
// $3.
const char* const kRowColumns =
    "SELECT b.profile_id, b.value, f.name, f.picture FROM board_scores b "
    "LEFT JOIN player_faces f ON f.profile_id = b.profile_id WHERE b.board = $1 AND b.period = $2 ";

// Expects the columns profile, name, picture in that order, as findUsers and listFriends select
// them.
Json face(const SqlRow& r) {
    Json j;
    j["profileId"] = r[0] ? *r[0] : "";
    j["playerName"] = r[1] ? *r[1] : "";
    j["pictureUrl"] = nullable(r[2]);
    return j;
}

// ---- the requests ----

Json changeName(SqlSession& s, const Options& o, const std::string& profile, const Json& body) {
    // The current name is checked for type and length and otherwise not used.
    text(body, "curName", 256, false);
    const std::string name = text(body, "newName", 256, true);
    Json d;
    // A name that is not allowed is a normal answer with error 400 inside it, not a thrown
    // refusal; a name held by someone else answers 1 and success answers 0.
    if (!nameAllowed(o, name)) {
        d["response"]["error"] = 400;
        return d;
    }
    // Names are compared by their lower-case key, so "Ann" and "ANN" clash. The player's own row
    // does not count as a clash, which allows a change of letter case.
    const auto holder = s.query("SELECT profile_id FROM player_faces WHERE name_key = $1", {lower(name)});
    if (!holder.empty() && holder[0][0] && *holder[0][0] != profile) {
        d["response"]["error"] = 1;
        return d;
    }
    // Only the name columns are updated on conflict, so a picture set earlier stays.
    s.execute(
        "INSERT INTO player_faces (profile_id, name, name_key) VALUES ($1, $2, $3) ON CONFLICT (profile_id) "
        "DO UPDATE SET name = excluded.name, name_key = excluded.name_key",
        {profile, name, lower(name)});
    d["response"]["error"] = 0;
    d["response"]["name"] = name;
    return d;
}

Json updatePicture(SqlSession& s, const std::string& profile, const Json& body) {
    const std::string picture = text(body, "playerPictureUrl", 4, true);
    // The limit given to text() already stops longer values; this refuses shorter ones and
    // anything but digits, which keeps leading zeros because the id stays a text.
    if (picture.size() != 4 ||
        !std::all_of(picture.begin(), picture.end(), [](unsigned char c) { return std::isdigit(c); }))
        bad("playerPictureUrl", "must be a four-digit avatar id");
    // A player with no name yet gets a row with an empty name and a null name_key. The unique
    // index on name_key allows many nulls, so such players do not clash.
    s.execute(
        "INSERT INTO player_faces (profile_id, picture) VALUES ($1, $2) ON CONFLICT (profile_id) DO UPDATE "
        "SET picture = excluded.picture",
        {profile, picture});
    Json d;
    d["playerPictureUrl"] = picture;
    return d;
}

Json getLeaderboard(SqlSession& s, const Options& o, const std::string& caller, const Json& body, int64_t t) {
    const std::string board = text(body, "leaderboard", kMaxIdLength, true);
    std::string player = text(body, "player", kMaxIdLength, false);
    // Without a "player", the local part of the answer is about the caller.
    if (player.empty()) player = caller;
    const Kind kind = kindOf(o, board);
    if (kind == Kind::None) bad("leaderboard", "names no leaderboard");
    const Period p = periodAt(o, board, t, true);

    Json top;
    top["leaderboardId"] = board;
    // The wait is sent in milliseconds, and a tournament that is already over gives 0. The
    // standing board has end 0 and so gets no such key.
    if (p.end > 0) top["timeBeforeReset"] = std::max<int64_t>(0, p.end - t) * 1000;
    top["leaderboard"] = Json::array();
    Json d;
    // A negative start is how periodAt says that there is no period; the answer then has an empty
    // top list.
    if (p.start < 0) {
        d["response"]["lbTop"] = std::move(top);
        return d;
    }
    const auto rows =
        s.query(std::string(kRowColumns) + "ORDER BY b.sort_key, b.posted_at, b.profile_id LIMIT $3",
                {board, p.start, kTopRows});
    // The query order is the one rankOf counts by, so the index plus one is the rank.
    for (size_t i = 0; i < rows.size(); ++i)
        top["leaderboard"].push_back(boardRow(static_cast<int64_t>(i) + 1, rows[i]));
    d["response"]["lbTop"] = std::move(top);

    const auto mine = s.query(
        "SELECT sort_key, posted_at FROM board_scores WHERE board = $1 AND period = $2 AND profile_id = $3",
        {board, p.start, player});
    // A player with no score in this period gets the top list alone, without "lbLocal".
    if (mine.empty()) return d;
    const int64_t key = columnInt(mine[0][0]), posted = columnInt(mine[0][1]);
    const std::vector<SqlParam> at = {board, p.start, key, posted, player};
    const int64_t rank = rankOf(s, board, p.start, key, posted, player);
    std::vector<SqlParam> withLimit = at;
    withLimit.push_back(kLocalRows);
    // Takes the rows just ahead of the player, nearest first, by comparing the three ordering
    // columns as one value. Sorting upwards here would return the top of the board instead.
    const auto above = s.query(std::string(kRowColumns) +
                                   "AND (b.sort_key, b.posted_at, b.profile_id) < ($3, $4, $5) "
                                   "ORDER BY b.sort_key DESC, b.posted_at DESC, b.profile_id DESC LIMIT $6",
                               withLimit);
    // One more than above, because the >= in the next query returns the player's own row first.
    withLimit.back() = kLocalRows + 1;
    const auto below = s.query(std::string(kRowColumns) +
                                   "AND (b.sort_key, b.posted_at, b.profile_id) >= ($3, $4, $5) "
                                   "ORDER BY b.sort_key, b.posted_at, b.profile_id LIMIT $6",
                               withLimit);
    Json local = Json::array();
    // Walks the nearest-first rows backwards to list them from best to worst. With rank 7 and five
    // rows, index 4 gives 7 - 4 - 1 = 2 and index 0 gives 6; the player's own row follows with 7.
    for (size_t i = above.size(); i-- > 0;)
        local.push_back(boardRow(rank - static_cast<int64_t>(i) - 1, above[i]));
    for (size_t i = 0; i < below.size(); ++i)
        local.push_back(boardRow(rank + static_cast<int64_t>(i), below[i]));
    d["response"]["lbLocal"]["leaderboard"] = std::move(local);
    return d;
}

// Whether the sender's stored player record names `to` as its inviter (before or after its
// acknowledgement mark).
bool invitedBy(SqlSession& s, const std::string& from, const std::string& to) {
    const auto rows =
        s.query("SELECT data FROM entities WHERE profile_id = $1 AND entity_type = $2", {from, "settings"});
    // A sender without a record, or with one that is not a JSON object, has no inviter, so the
    // acknowledgement is refused rather than failing with a parse error.
    if (rows.empty() || !rows[0][0]) return false;
    const Json prefs = Json::parse(*rows[0][0], nullptr, false);
    if (!prefs.is_object()) return false;
    const auto rby = prefs.find("rby");
    if (rby == prefs.end() || !rby->is_string()) return false;
    const std::string named = rby->get<std::string>();
    return named == to || named == "*" + to;
}

Json sendMessage(SqlSession& s, const std::string& profile, const Json& body, int64_t t) {
    const std::vector<std::string> to = idList(body, "toProfileIds", kMaxRecipients);
    const Json* content = field(body, "contentJson");
    if (!content || !content->is_object()) bad("contentJson", "must be an object");
    // Invalid UTF-8 is replaced instead of making dump throw. The limit below applies to this
    // compact text, which is also what gets stored.
    const std::string dumped = content->dump(-1, ' ', false, Json::error_handler_t::replace);
    if (dumped.size() > 4096) bad("contentJson", "is too long");
    const auto kind = content->find("text");
    const bool ack = kind != content->end() && kind->is_string() && kind->get<std::string>() == "RACK";
    // Checks the whole list before anything is written, so one bad recipient means that nobody
    // gets the message.
    for (const std::string& id : to) {
        if (id == profile || !profileExists(s, id)) bad("toProfileIds", "names no other player");
        // An acknowledgement pays its recipient gold: only the player's own inviter gets one, once.
        if (ack && !invitedBy(s, profile, id))
            throw Refused{403, GameService::kBadField, "Not this player's inviter"};
    }
    Json d;
    d["sent"] = Json::array();
    for (const std::string& id : to) {
        // The sender is the primary key of referral_acks, so a second acknowledgement inserts
        // nothing. It is then skipped without an error, and no message id for it appears in
        // "sent".
        if (ack &&
            s.execute("INSERT INTO referral_acks (from_profile, to_profile, created_at) VALUES ($1, $2, $3) "
                      "ON CONFLICT (from_profile) DO NOTHING",
                      {profile, id, t}) == 0)
            continue;
        const std::string messageId = secrets::newUuid();
        s.execute(
            "INSERT INTO messages (message_id, msgbox, to_profile, from_profile, content, created_at) VALUES "
            "($1, $2, $3, $4, $5, $6)",
            {messageId, "inbox", id, profile, dumped, t});
        d["sent"].push_back(messageId);
    }
    return d;
}

// Expects the column order of kMessageColumns. The stored creation time is in seconds and goes out
// in milliseconds; "read" is constant because the messages table holds no read mark.
Json messageItem(const SqlRow& r) {
    Json item;
    item["msgId"] = r[0] ? *r[0] : "";
    item["message"]["content"] = r[2] ? Json::parse(*r[2], nullptr, false) : Json::object();
    item["message"]["from"]["id"] = r[1] ? *r[1] : "";
    item["message"]["from"]["name"] = r[3] ? *r[3] : "";
    item["mbCr"] = columnInt(r[4]) * 1000;
    item["read"] = false;
    return item;
}

// The left join keeps messages whose sender has no face row, and the name is then empty. As with
// kRowColumns, callers append the ordering and number their parameters from $3.
const char* const kMessageColumns =
    "SELECT m.message_id, m.from_profile, m.content, f.name, m.created_at FROM messages m "
    "LEFT JOIN player_faces f ON f.profile_id = m.from_profile WHERE m.to_profile = $1 AND m.msgbox = $2 ";

Json deleteMessages(SqlSession& s, const std::string& profile, const Json& body) {
    const std::string box = text(body, "msgbox", kMaxIdLength, true);
    int64_t deleted = 0;
    // The recipient is part of the condition, so an id from another player's mailbox or another
    // box deletes nothing and adds nothing to the count.
    for (const std::string& id : idList(body, "msgIds", 100))
        deleted += s.execute("DELETE FROM messages WHERE message_id = $1 AND to_profile = $2 AND msgbox = $3",
                             {id, profile, box});
    Json d;
    d["deleted"] = deleted;
    return d;
}

Json messagesPage(SqlSession& s, const std::string& profile, const Json& body) {
    const Json* context = field(body, "context");
    if (!context || !context->is_object()) bad("context", "must be an object");
    const Json* paging = field(*context, "pagination");
    // A named object, because pg may refer to it until the end of the function. With no pagination
    // sent, both numbers fall back to their defaults: page 1 with 10 rows.
    const Json empty = Json::object();
    const Json& pg = paging && paging->is_object() ? *paging : empty;
    const int64_t rows = number(pg, "rowsPerPage", 1, 100, 10);
    const int64_t page = number(pg, "pageNumber", 1, 1'000'000, 1);
    std::string box = "inbox";
    if (const Json* search = field(*context, "searchCriteria"); search && search->is_object())
        if (const Json* b = field(*search, "msgbox"); b && b->is_string()) box = b->get<std::string>();
    // Counts the whole box, not the page, so the client can work out how many pages there are.
    const auto count =
        s.query("SELECT COUNT(*) FROM messages WHERE to_profile = $1 AND msgbox = $2", {profile, box});
    // The message id breaks ties between equal times, so pages do not overlap. Page 3 with 10 rows
    // skips (3 - 1) * 10 = 20 messages. A page past the end has an empty list.
    const auto items =
        s.query(std::string(kMessageColumns) + "ORDER BY m.created_at, m.message_id LIMIT $3 OFFSET $4",
                {profile, box, rows, (page - 1) * rows});
    Json d;
    d["results"]["count"] = count.empty() ? 0 : columnInt(count[0][0]);
    d["results"]["page"] = page;
    d["results"]["items"] = Json::array();
    for (const SqlRow& r : items) d["results"]["items"].push_back(messageItem(r));
    return d;
}

Json findUsers(SqlSession& s, const std::string& profile, const Json& body) {
    // A search text longer than a name can be is refused, since it could not match.
    const std::string prefix = lower(text(body, "searchText", kMaxNameLength, true));
    if (prefix.empty()) bad("searchText", "must not be empty");
    const int64_t most = number(body, "maxResults", 1, 25, 25);
    // Comparing the start of the key with substr keeps % and _ in the search text as plain
    // characters, which LIKE would treat as wildcards. Players without a name have a null key and
    // do not match.
    const auto rows = s.query(
        "SELECT profile_id, name, picture FROM player_faces WHERE substr(name_key, 1, CAST($1 AS INTEGER)) = "
        "$2 "
        "AND profile_id <> $3 ORDER BY name_key LIMIT $4",
        {static_cast<int64_t>(prefix.size()), prefix, profile, most});
    Json d;
    // The number of matches returned, so it is at most maxResults even when more names fit.
    d["matchedCount"] = rows.size();
    d["matches"] = Json::array();
    for (const SqlRow& r : rows) d["matches"].push_back(face(r));
    return d;
}

Json changeFriends(SqlSession& s, const std::string& profile, const Json& body, bool add) {
    int64_t changed = 0;
    for (const std::string& id : idList(body, "profileIds", 50)) {
        if (!add) {
            // Removal does not ask whether the other profile exists; an id that is not in the list
            // just adds 0.
            changed +=
                s.execute("DELETE FROM friends WHERE profile_id = $1 AND friend_id = $2", {profile, id});
        } else if (id != profile && profileExists(s, id)) {
            // Friendship is stored in one direction: the other player's list does not change.
            // Adding an existing friend again changes nothing, and unknown ids or the player's own
            // id are passed over without an error.
            changed += s.execute(
                "INSERT INTO friends (profile_id, friend_id) VALUES ($1, $2) ON CONFLICT (profile_id, "
                "friend_id) "
                "DO NOTHING",
                {profile, id});
        }
    }
    Json d;
    d["changed"] = changed;
    return d;
}

Json listFriends(SqlSession& s, const std::string& profile, const Json& body) {
    // Checked for type and length but not used to filter the list.
    text(body, "platform", kMaxIdLength, false);
    const auto rows = s.query(
        "SELECT fr.friend_id, f.name, f.picture FROM friends fr LEFT JOIN player_faces f ON f.profile_id = "
        "fr.friend_id WHERE fr.profile_id = $1 ORDER BY fr.friend_id",
        {profile});
    Json d;
    d["friends"] = Json::array();
    for (const SqlRow& r : rows) d["friends"].push_back(face(r));
    return d;
}

Json uploadFile(SqlSession& s, const std::string& profile, const Json& body, int64_t t) {
    const std::string path = text(body, "cloudPath", 256, true);
    const std::string name = text(body, "fileName", 128, true);
    if (name.empty() || name.find('/') != std::string::npos) bad("fileName", "must be a plain file name");
    // The limit of 524288 bytes applies to the text as sent, which is stored as it is; "fileSize"
    // below is the length of that same text.
    const std::string bytes = text(body, "bytes", kMaxFileBytes, true);
    const Json* shareable = field(body, "shareable");
    const Json* replace = field(body, "replaceIfExists");
    // A flag that is missing or not a boolean counts as false, so an upload neither shares nor
    // overwrites unless asked to.
    const bool share = shareable && shareable->is_boolean() && shareable->get<bool>();
    const bool overwrite = replace && replace->is_boolean() && replace->get<bool>();
    const auto changed = s.execute(
        std::string(
            "INSERT INTO user_files (profile_id, cloud_path, file_name, bytes, shareable, updated_at) "
            "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (profile_id, cloud_path, file_name) DO ") +
            (overwrite ? "UPDATE SET bytes = excluded.bytes, shareable = excluded.shareable, updated_at = "
                         "excluded.updated_at"
                       : "NOTHING"),
        {profile, path, name, bytes, int64_t{share}, t});
    // Without overwriting, an existing file turns the insert into DO NOTHING with 0 changed rows,
    // and that is how the conflict is noticed. No separate lookup is needed beforehand.
    if (changed == 0) throw Refused{409, GameService::kVersionConflict, "The file exists"};
    Json d;
    d["fileDetails"]["cloudPath"] = path;
    d["fileDetails"]["fileName"] = name;
    d["fileDetails"]["fileSize"] = bytes.size();
    return d;
}

// Must list the same paths that handle tests for: a path added here without a branch there would
// end up in uploadFile.
const char* const kRequests[] = {"/script/ChangeName",
                                 "/script/GetLeaderboard",
                                 "/script/GetLeaderboardMM",
                                 "/updateUserPictureUrl",
                                 "/sendSimpleMessage",
                                 "/deleteMessages",
                                 "/getMessagesPage",
                                 "/findUsers",
                                 "/addFriends",
                                 "/removeFriends",
                                 "/listFriends",
                                 "/uploadFile"};

}  // namespace

// ---- options ----

void readBlocklist(const std::string& text, Options& into) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // Moves on before the line is looked at, so the continue below cannot loop forever. For a
        // last line without a line break this goes one past the end and stops the loop.
        at = end + 1;
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // "*foo*" is stored as the stem FOO, matched anywhere in a name, and "foo" as the whole
        // word FOO. The length test leaves at least one letter between the stars.
        if (line.size() > 2 && line.front() == '*' && line.back() == '*')
            into.blockedStems.push_back(upper(line.substr(1, line.size() - 2)));
        else
            into.blockedWords.push_back(upper(line));
    }
}

Options shippedOptions() {
    Options o;
    readBlocklist(shipped::kNameBlocklist, o);
    for (size_t i = 0; i < shipped::kTournamentCount; ++i) {
        const auto& t = shipped::kTournaments[i];
        std::tm a{}, b{};
        // An entry whose start or end does not parse is left out of the schedule. The times are
        // read as UTC by timegm, whatever the machine's time zone.
        if (!strptime(t.start, "%Y-%m-%d %H:%M:%S", &a) || !strptime(t.end, "%Y-%m-%d %H:%M:%S", &b))
            continue;
        o.tournaments.push_back(
            {t.board, static_cast<int64_t>(timegm(&a)), static_cast<int64_t>(timegm(&b))});
    }
    return o;
}

bool nameAllowed(const Options& o, const std::string& name) {
    // "me" is refused in any letter case, besides empty names and those over 16 bytes.
    if (name.empty() || name.size() > kMaxNameLength || lower(name) == "me") return false;
    for (const unsigned char c : name)
        if (c < 0x20 || c > 0x7e) return false;
    // `word` holds the current run of letters, `letters` the letters of the whole name joined. For
    // "F.o-o" the words are F, O and O, but the joined text is FOO, so a stem FOO is still found
    // there.
    std::string letters, word;
    // Tells whether the finished word is blocked and empties it for the next run. Words must match
    // in full: a blocked word FOO does not stop "Food", while a stem FOO does.
    const auto wordEnds = [&] {
        const bool blocked =
            std::find(o.blockedWords.begin(), o.blockedWords.end(), word) != o.blockedWords.end();
        word.clear();
        return blocked;
    };
    for (const unsigned char c : name) {
        if (std::isalpha(c)) {
            letters += static_cast<char>(std::toupper(c));
            word += static_cast<char>(std::toupper(c));
        } else if (!word.empty() && wordEnds()) {
            return false;
        }
    }
    // A name that ends in a letter has no separator after its last word, so that word is tested
    // here.
    if (!word.empty() && wordEnds()) return false;
    return std::none_of(o.blockedStems.begin(), o.blockedStems.end(),
                        [&](const std::string& stem) { return letters.find(stem) != std::string::npos; });
}

// ---- the board calendar ----

Kind kindOf(const Options& o, const std::string& board) {
    // The three fixed boards are tested first, so a tournament in the schedule with one of these
    // ids would not be seen as a tournament.
    if (board == "TWF") return Kind::Standing;
    if (board == "MWF") return Kind::Monthly;
    if (board == "DWF") return Kind::Daily;
    for (const Tournament& t : o.tournaments)
        if (t.board == board) return Kind::Tournament;
    return Kind::None;
}

// Gives the start and end of the period that holds t; the start also serves as the period's key in
// the tables. The standing board is one endless period {0, 0}, and a negative start means none.
Period periodAt(const Options& o, const std::string& board, int64_t t, bool forReading) {
    switch (kindOf(o, board)) {
        case Kind::Standing:
            return {0, 0};
        case Kind::Daily: {
            // Shifts to the game's day, rounds down and shifts back. For t = 100000 this is
            // floor(78400 / 86400) = 0, so the day runs from 21600 to 108000.
            const int64_t start = floorDiv(t - kDayTurn, kDay) * kDay + kDayTurn;
            return {start, start + kDay};
        }
        case Kind::Monthly: {
            // With the turn taken off, the first six hours of a month fall into the month before:
            // 05:59 on 1 March reads as 23:59 on the last day of February.
            const std::time_t shifted = static_cast<std::time_t>(t - kDayTurn);
            std::tm tm{};
            gmtime_r(&shifted, &tm);
            return {utcMonthStart(tm.tm_year + 1900, tm.tm_mon),
                    utcMonthStart(tm.tm_year + 1900, tm.tm_mon + 1)};
        }
        case Kind::Tournament: {
            // Posts go to the running tournament; reading shows the latest begun, else the next.
            const Tournament* best = nullptr;
            for (const Tournament& x : o.tournaments) {
                if (x.board != board) continue;
                // The end is not part of the tournament, so one that starts at the moment another
                // ends takes over without overlap.
                if (x.start <= t && t < x.end) return {x.start, x.end};
                if (!forReading) continue;
                const bool begun = x.start <= t;
                if (!best) {
                    best = &x;
                } else if (begun != (best->start <= t)) {
                    if (begun) best = &x;
                } else if (begun ? x.start > best->start : x.start < best->start) {
                    best = &x;
                }
            }
            // Stays null for posts outside a running tournament, which post then drops.
            if (best) return {best->start, best->end};
            return {-1, 0};
        }
        case Kind::None:
            break;
    }
    return {-1, 0};
}

// Gold for a rank, or 0 for none; boards other than tournaments and daily ones pay nothing.
int64_t rewardFor(Kind kind, int64_t rank) {
    static const int64_t tournament[] = {2500, 2000, 1600, 1300, 1000, 900, 800, 700, 600, 500};
    static const int64_t daily[] = {800, 700, 600, 500, 400, 300, 250, 250, 200, 200};
    if (rank < 1) return 0;
    if (kind == Kind::Tournament) {
        if (rank <= 10) return tournament[rank - 1];
        // Integer division makes steps of ten ranks: rank 11 gives 400, rank 25 gives 400 - 1 *
        // 100 = 300 and rank 50 gives 400 - 3 * 100 = 100.
        if (rank <= 50) return 400 - (rank - 11) / 10 * 100;
        return 0;
    }
    if (kind == Kind::Daily) {
        if (rank <= 10) return daily[rank - 1];
        if (rank <= 20) return 150;
        if (rank <= 30) return 100;
    }
    return 0;
}

// ---- schema and dispatch ----

std::vector<std::string> schema() {
    // board_scores_rank lists its columns in ranking order, so top lists, neighbours and ties can
    // be read from the index. board_periods_open serves the search for ended, unpaid periods in
    // settle.
    return {
        "CREATE TABLE player_faces (profile_id TEXT PRIMARY KEY, name TEXT NOT NULL DEFAULT '', name_key "
        "TEXT, "
        "picture TEXT)",
        "CREATE UNIQUE INDEX player_faces_name ON player_faces (name_key)",
        "CREATE TABLE board_scores (board TEXT NOT NULL, period BIGINT NOT NULL, profile_id TEXT NOT NULL, "
        "value BIGINT NOT NULL, sort_key BIGINT NOT NULL, posted_at BIGINT NOT NULL, "
        "PRIMARY KEY (board, period, profile_id))",
        "CREATE INDEX board_scores_rank ON board_scores (board, period, sort_key, posted_at, profile_id)",
        "CREATE TABLE board_tallies (board TEXT NOT NULL, period BIGINT NOT NULL, level BIGINT NOT NULL, "
        "tally_key BIGINT NOT NULL, n BIGINT NOT NULL, PRIMARY KEY (board, period, level, tally_key))",
        "CREATE TABLE board_periods (board TEXT NOT NULL, period BIGINT NOT NULL, ends_at BIGINT NOT NULL, "
        "settled BIGINT NOT NULL DEFAULT 0, PRIMARY KEY (board, period))",
        "CREATE INDEX board_periods_open ON board_periods (settled, ends_at)",
        "CREATE TABLE reward_reports (report_id TEXT PRIMARY KEY, profile_id TEXT NOT NULL, board TEXT NOT "
        "NULL, "
        "period BIGINT NOT NULL, rank BIGINT NOT NULL, score BIGINT NOT NULL, gold BIGINT NOT NULL, "
        "reported BIGINT NOT NULL DEFAULT 0, created_at BIGINT NOT NULL)",
        "CREATE INDEX reward_reports_profile ON reward_reports (profile_id, reported)",
        "CREATE TABLE messages (message_id TEXT PRIMARY KEY, msgbox TEXT NOT NULL, to_profile TEXT NOT NULL, "
        "from_profile TEXT NOT NULL, content TEXT NOT NULL, created_at BIGINT NOT NULL)",
        "CREATE INDEX messages_to ON messages (to_profile, msgbox, created_at)",
        "CREATE TABLE referral_acks (from_profile TEXT PRIMARY KEY, to_profile TEXT NOT NULL, "
        "created_at BIGINT NOT NULL)",
        "CREATE TABLE friends (profile_id TEXT NOT NULL, friend_id TEXT NOT NULL, "
        "PRIMARY KEY (profile_id, friend_id))",
        "CREATE TABLE user_files (profile_id TEXT NOT NULL, cloud_path TEXT NOT NULL, file_name TEXT NOT "
        "NULL, "
        "bytes TEXT NOT NULL, shareable BIGINT NOT NULL, updated_at BIGINT NOT NULL, "
        "PRIMARY KEY (profile_id, cloud_path, file_name))",
    };
}

// To be asked before handle, which does not refuse an unknown path.
bool handles(const std::string& request) {
    return std::find(std::begin(kRequests), std::end(kRequests), request) != std::end(kRequests);
}

// The first three paths are not served by handle here. Settling takes the Storage and opens its
// own transactions, so it is kept apart from the request functions, which work inside a session.
bool settlesFirst(const std::string& request) {
    return request == "/authenticateAnonymous" || request == "/reconnect" ||
           request == "/script/UpdateUser" || request == "/script/GetLeaderboard" ||
           request == "/script/GetLeaderboardMM";
}

Json handle(SqlSession& s, const Options& o, const std::string& request, const std::string& profile,
            const Json& body, int64_t t) {
    if (request == "/script/ChangeName") return changeName(s, o, profile, body);
    if (request == "/script/GetLeaderboard" || request == "/script/GetLeaderboardMM")
        return getLeaderboard(s, o, profile, body, t);
    if (request == "/updateUserPictureUrl") return updatePicture(s, profile, body);
    if (request == "/sendSimpleMessage") return sendMessage(s, profile, body, t);
    if (request == "/deleteMessages") return deleteMessages(s, profile, body);
    if (request == "/getMessagesPage") return messagesPage(s, profile, body);
    if (request == "/findUsers") return findUsers(s, profile, body);
    if (request == "/addFriends") return changeFriends(s, profile, body, true);
    if (request == "/removeFriends") return changeFriends(s, profile, body, false);
    if (request == "/listFriends") return listFriends(s, profile, body);
    // What remains is "/uploadFile", provided that handles accepted the path.
    return uploadFile(s, profile, body, t);
}

// ---- posting and settling ----

void post(SqlSession& s, const Options& o, const std::string& profile, const std::string& board,
          int64_t value, int64_t t) {
    const Kind kind = kindOf(o, board);
    if (kind == Kind::None) return;
    // Asks for the period to post to, so a tournament that is not running yields none and the
    // value is dropped without an error.
    const Period p = periodAt(o, board, t, false);
    if (p.start < 0) return;
    // Standing totals and tournament values are the player's whole standing; the others are gains.
    const bool total = kind == Kind::Standing || kind == Kind::Tournament;
    // A gain of zero would otherwise create a row, or move the post time of an existing one and
    // lose a tie. A total of zero is a real standing and is stored.
    if (!total && value == 0) return;
    // Smaller keys rank first. Totals and gains are negated so that the highest leads; a
    // tournament value is used as it is, so the lowest leads.
    const int64_t key = kind == Kind::Tournament ? value : -value;
    const auto before =
        s.query("SELECT sort_key FROM board_scores WHERE board = $1 AND period = $2 AND profile_id = $3",
                {board, p.start, profile});
    const std::optional<int64_t> oldKey =
        before.empty() ? std::nullopt : std::optional(columnInt(before[0][0]));
    // A total replaces the old key, a gain is added to it: 30 more on a daily row with key -50
    // gives -50 + -30 = -80.
    const int64_t newKey = total || !oldKey ? key : *oldKey + key;
    // An absent old key differs from any number, so a first post counts the row once. An unchanged
    // key leaves the tallies alone.
    if (oldKey != newKey) {
        if (oldKey) tally(s, board, p.start, *oldKey, -1);
        tally(s, board, p.start, newKey, 1);
    }
    // The update must arrive at the same sort key as newKey above, or the tallies and the rows
    // drift apart. Posting an unchanged total keeps its old time and so its place among ties; a
    // gain takes the new time.
    s.execute(
        std::string(
            "INSERT INTO board_scores (board, period, profile_id, value, sort_key, posted_at) VALUES ($1, "
            "$2, $3, $4, $5, $6) ON CONFLICT (board, period, profile_id) DO UPDATE SET ") +
            (total ? "posted_at = CASE WHEN board_scores.value = excluded.value THEN board_scores.posted_at "
                     "ELSE "
                     "excluded.posted_at END, value = excluded.value, sort_key = excluded.sort_key"
                   : "value = board_scores.value + excluded.value, sort_key = board_scores.sort_key + "
                     "excluded.sort_key, posted_at = excluded.posted_at"),
        {board, p.start, profile, value, key, t});
    // Registers the period for settle at its first post. Monthly and standing boards are left out
    // because rewardFor gives them nothing. A later post leaves the existing row and its settled
    // mark untouched.
    if (kind == Kind::Daily || kind == Kind::Tournament)
        s.execute(
            "INSERT INTO board_periods (board, period, ends_at) VALUES ($1, $2, $3) ON CONFLICT (board, "
            "period) DO "
            "NOTHING",
            {board, p.start, p.end});
}

void settle(Storage& storage, const Options& o, int64_t t) {
    std::vector<std::pair<std::string, int64_t>> due;
    // Collects the ended periods first, so that each can then be paid in a transaction of its own.
    storage.transaction([&](SqlSession& s) {
        for (const SqlRow& r : s.query("SELECT board, period FROM board_periods WHERE settled = 0 AND "
                                       "ends_at <= $1 ORDER BY ends_at",
                                       {t}))
            if (r[0]) due.emplace_back(*r[0], columnInt(r[1]));
    });
    for (const auto& [board, period] : due) {
        const Kind kind = kindOf(o, board);
        storage.transaction([&](SqlSession& s) {
            // Marks the period before paying, and the condition lets one caller through. The mark
            // and the payments share a transaction, so a failure that rolls it back leaves the
            // period open for the next attempt.
            if (s.execute(
                    "UPDATE board_periods SET settled = 1 WHERE board = $1 AND period = $2 AND settled = 0",
                    {board, period}) == 0)
                return;  // another request paid it
            // 50 is the last tournament rank that pays, so this limit must grow with rewardFor if
            // lower ranks are ever to earn gold.
            const auto rows = s.query(
                "SELECT profile_id, value FROM board_scores WHERE board = $1 AND period = $2 "
                "ORDER BY sort_key, posted_at, profile_id LIMIT $3",
                {board, period, int64_t{50}});
            for (size_t i = 0; i < rows.size(); ++i) {
                const int64_t rank = static_cast<int64_t>(i) + 1, gold = rewardFor(kind, rank);
                if (gold <= 0 || !rows[i][0]) continue;
                // Gold is capped at the 32-bit limit. When the profile no longer exists no row
                // changes, so no report is written, and the ranks after it do not move up.
                if (s.execute(
                        "UPDATE profiles SET gold = CASE WHEN gold + $2 > $3 THEN $3 ELSE gold + $2 END "
                        "WHERE profile_id = $1",
                        {*rows[i][0], gold, kInt32Max}) == 0)
                    continue;
                // The gold is already credited at this point; the report is the record from which
                // the player is later told about it.
                s.execute(
                    "INSERT INTO reward_reports (report_id, profile_id, board, period, rank, score, gold, "
                    "created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
                    {secrets::newUuid(), *rows[i][0], board, period, rank, columnInt(rows[i][1]), gold, t});
            }
        });
    }
}

// Returns the rewards not yet told to the player and marks them, so a second call gives an empty
// list. It changes no balance.
Json takeRewardReports(SqlSession& s, const std::string& profile) {
    const auto rows = s.query(
        "SELECT board, rank, score, gold FROM reward_reports WHERE profile_id = $1 AND reported = 0 "
        "ORDER BY created_at, period, board",
        {profile});
    Json list = Json::array();
    for (const SqlRow& r : rows) {
        Json e;
        e["score"] = columnInt(r[2]);
        e["tRank"] = columnInt(r[1]);
        e["leaderboardId"] = r[0] ? *r[0] : "";
        e["rewards"]["currency"]["GP"] = columnInt(r[3]);
        list.push_back(std::move(e));
    }
    // Skips the write when there was nothing to report, which keeps the usual call a plain read.
    if (!rows.empty())
        s.execute("UPDATE reward_reports SET reported = 1 WHERE profile_id = $1 AND reported = 0", {profile});
    return list;
}

// Lists the 100 oldest messages of the box that sendMessage writes to. Newer ones come into view
// as the older ones are deleted.
Json inbox(SqlSession& s, const std::string& profile) {
    Json list = Json::array();
    for (const SqlRow& r :
         s.query(std::string(kMessageColumns) + "ORDER BY m.created_at, m.message_id LIMIT 100",
                 {profile, "inbox"}))
        list.push_back(messageItem(r));
    return list;
}

void forget(SqlSession& s, const std::string& profile) {
    // Must run before the deletes, since the sort keys to take out of the tallies are read from
    // board_scores. Left in the tallies, the removed player would still push others down a rank.
    for (const SqlRow& r :
         s.query("SELECT board, period, sort_key FROM board_scores WHERE profile_id = $1", {profile}))
        if (r[0]) tally(s, *r[0], columnInt(r[1]), columnInt(r[2]), -1);
    // Messages and friendships go in both directions, so other players lose the messages this
    // profile sent and its entry in their friend lists.
    for (const char* sql :
         {"DELETE FROM player_faces WHERE profile_id = $1", "DELETE FROM board_scores WHERE profile_id = $1",
          "DELETE FROM reward_reports WHERE profile_id = $1",
          "DELETE FROM messages WHERE to_profile = $1 OR from_profile = $1",
          "DELETE FROM friends WHERE profile_id = $1 OR friend_id = $1",
          "DELETE FROM user_files WHERE profile_id = $1"})
        s.execute(sql, {profile});
}

}  // namespace backend::leaderboards
