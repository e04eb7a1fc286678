// The smaller backend requests: the player's name, leaderboard pages and their parsing, message pages,
// friends, user search, the word-use upload and the test purchase.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "model/GameModel.h"
#include "online/GameCore.h"
#include "online/Leaderboard.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/WallClock.h"
#include "storage/Prefs.h"

namespace {

using Json = nlohmann::json;

// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kFileTimeEpochOffset = 11644473600LL;
// A reset further away than this (or a negative one further back) is no reset time the boards use.
constexpr int64_t kMaxResetMs = 400LL * 86400 * 1000;

// Bytes that are not valid UTF-8, possible in a typed name, are replaced in the output; the
// default handler would throw instead.
std::string dump(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void logFailure(const engine::BackendError& e) {
    engine::Log::info("Failed | " + std::to_string(e.status) + "  " + std::to_string(e.reasonCode) + "  " +
                      e.error);
}

void noteSuccess() {
    GameModel::lastAuthenticate = GameModel::timestamp();
}

// Returns null for a missing key and for anything that is not an object, including the result of a
// failed parse. The pointer refers into j and is valid only while that document lives.
const Json* member(const Json& j, const char* key) {
    if (!j.is_object()) return nullptr;
    const auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

// A 32-bit integer value, or nothing for a missing, fractional, textual or out-of-range one.
std::optional<int32_t> int32Of(const Json* v) {
    if (!v || !v->is_number_integer()) return std::nullopt;
    // Large unsigned values are checked in their own type, since reading them as int64_t first
    // could turn them negative. 3000000000 is above the int32_t maximum and gives nothing.
    if (v->is_number_unsigned()) {
        const auto u = v->get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
        return static_cast<int32_t>(u);
    }
    const auto n = v->get<int64_t>();
    if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(n);
}

std::string textOr(const Json* v, const std::string& fallback) {
    return v && v->is_string() ? v->get<std::string>() : fallback;
}

// One row of a leaderboard reply; nothing (logged) when its rank or score is not an integer.
// A social row is numbered later, takes its name from "playerName" and counts a null score as 0.
std::optional<LeaderboardEntry> readRow(const Json& row, bool social) {
    if (!row.is_object()) {
        engine::Log::error("Leaderboard row skipped: not an object");
        return std::nullopt;
    }
    LeaderboardEntry e;
    const auto rank = int32Of(member(row, "rank"));
    const Json* scoreValue = member(row, "score");
    auto score = int32Of(scoreValue);
    // Only a missing or null social score becomes 0; a text or fractional one still rejects the
    // row.
    if (!score && social && (!scoreValue || scoreValue->is_null())) score = 0;
    if ((!rank && !social) || !score) {
        engine::Log::error("Leaderboard row skipped: rank or score is not an integer");
        return std::nullopt;
    }
    // The 0 is a placeholder for a social row, which parseSocialLeaderboard overwrites after
    // sorting.
    e.rank = rank.value_or(0);
    e.score = *score;
    e.playerID = textOr(member(row, "playerId"), "");
    const Json* picture = member(row, "pictureUrl");
    e.avatar = picture && picture->is_string() ? picture->get<std::string>() : "0001";
    e.name = textOr(member(row, social ? "playerName" : "name"), "");
    // Covers a missing name, one that is not text and an empty one alike.
    if (e.name.empty()) e.name = "Nameless";
    if (const Json* data = member(row, "data"); data && data->is_object()) {
        if (const auto rps = int32Of(member(*data, "rps"))) e.addRPs = *rps;
        if (const Json* cfg = member(*data, "cfg"); cfg && cfg->is_string()) {
            const std::string t = cfg->get<std::string>();
            int32_t level = 0;
            const auto [end, err] = std::from_chars(t.data(), t.data() + t.size(), level);
            // The whole text must be a number: "12" gives level 12, while "12a" stops early and
            // leaves addLevel at its default, as does an empty text.
            if (err == std::errc() && end == t.data() + t.size()) e.addLevel = level;
        }
    }
    return e;
}

// The reset moment of "MWF" or "DWF" from the page's milliseconds until it.
void takeResetTime(const std::string& id, const Json* remaining) {
    // A page without the value, or of another board, leaves the stored reset times alone.
    if (!remaining || (id != "MWF" && id != "DWF")) return;
    // The parser stores non-negative integers as unsigned and negative ones as signed, so the
    // upper limit is tested on the first kind and the lower on the second. After this the read as
    // int64_t cannot wrap.
    if (!remaining->is_number_integer() ||
        (remaining->is_number_unsigned() &&
         remaining->get<uint64_t>() > static_cast<uint64_t>(kMaxResetMs)) ||
        (!remaining->is_number_unsigned() && remaining->get<int64_t>() < -kMaxResetMs)) {
        engine::Log::error("Leaderboard " + id + ": timeBeforeReset " + remaining->dump() + " skipped");
        return;
    }
    const int64_t ms = remaining->get<int64_t>();
    // The remaining time is turned into a fixed moment by the device's clock, so it stays
    // meaningful after a restart. 90000 ms gives a value 90 seconds, or 900000000 units of 100 ns,
    // after now.
    const int64_t at =
        GameCore::fileTimeOfUtc(engine::WallClock::current().utcNow() + static_cast<double>(ms) / 1000.0);
    if (id == "MWF") {
        GameModel::lbTimeRemain = ms;
        if (GameModel::gamePrefs) GameModel::gamePrefs->lbResetDate = at;
    } else {
        GameModel::lbDayTimeRemain = ms;
        if (GameModel::gamePrefs) GameModel::gamePrefs->lbDayResetDate = at;
    }
    GameModel::SavePrefs(false, false);
}

void storePage(Leaderboard page) {
    // Copied first because page is moved from on the next line, and the event still needs the id.
    // The page is stored before the event so that listeners can look it up.
    const std::string id = page.id;
    GameModel::leaderboards[id] = std::move(page);
    GameCore::GCGotLeaderboardList.raise(id);
}

}  // namespace

// Counts 100 ns units since 1601, so utcSeconds 0 gives 116444736000000000. The sum is done in
// double, which at this size is exact to about two microseconds, not to a single unit.
int64_t GameCore::fileTimeOfUtc(double utcSeconds) {
    return static_cast<int64_t>(std::llround((utcSeconds + static_cast<double>(kFileTimeEpochOffset)) * 1e7));
}

// Sends the current and the wanted name but does not change the nickname in the player record. The
// reply goes out through GCChangeNameResult, with an empty text on failure.
void GameCore::setUserName(const std::string& name) {
    Json body;
    body["curName"] = GameModel::gamePrefs ? GameModel::gamePrefs->nickname : std::string();
    body["newName"] = name;
    engine::Services::backend().runCloudScript(
        "ChangeName", dump(body),
        [](const std::string& reply) {
            noteSuccess();
            GCChangeNameResult.raise(reply);
        },
        [](const engine::BackendError& e) {
            logFailure(e);
            GCChangeNameResult.raise("");
        });
}

// Both scripts answer in the form parseLeaderboardComp reads. On failure no page is stored and no
// leaderboard event is raised.
void GameCore::getLeaderboardComp(const std::string& leaderboardID, const std::string& playerID) {
    Json body;
    body["leaderboard"] = leaderboardID;
    body["player"] = playerID;
    engine::Services::backend().runCloudScript(
        leaderboardID == "LMT" ? "GetLeaderboardMM" : "GetLeaderboard", dump(body),
        [](const std::string& reply) {
            engine::Log::info("GET LEADERBOARD COMP Success | " + reply);
            if (GameModel::hasNetworkConnection()) noteSuccess();
            parseLeaderboardComp(reply);
        },
        [](const engine::BackendError& e) {
            logFailure(e);
            applyLoginLoss(e.reasonCode);
        });
}

// Builds one page from the required "lbTop" and the optional "lbLocal". False means that no page
// was stored and an earlier one with the same id is still there.
bool GameCore::parseLeaderboardComp(const std::string& reply) {
    const Json j = Json::parse(reply, nullptr, false);
    const Json* response = member(j, "data") ? member(*member(j, "data"), "response") : nullptr;
    const Json* top = response ? member(*response, "lbTop") : nullptr;
    const Json* id = top ? member(*top, "leaderboardId") : nullptr;
    if (!id || !id->is_string()) {
        engine::Log::error("Leaderboard reply skipped: no \"lbTop\" with a \"leaderboardId\"");
        return false;
    }
    Leaderboard page;
    page.timestamp = GameModel::timestamp();
    page.id = id->get<std::string>();
    // Done before the rows are read, so the reset time is kept even if the page is dropped below.
    takeResetTime(page.id, member(*top, "timeBeforeReset"));

    if (const Json* rows = member(*top, "leaderboard"); rows && rows->is_array())
        for (const Json& row : *rows) {
            auto e = readRow(row, false);
            if (!e) continue;
            // Entries are keyed by rank, so a repeated one would silently lose a player. The whole
            // page is given up instead.
            if (!page.entries.emplace(e->rank, *e).second) {
                engine::Log::error("Leaderboard " + page.id + " dropped: its top list repeats rank " +
                                   std::to_string(e->rank));
                return false;
            }
        }
    // Here an overlap is accepted, and emplace keeps the row already present. If the top list
    // holds ranks 1 to 10 and this one 9 to 13, only 11 to 13 are added. response cannot be null,
    // as the id was found through it.
    if (const Json* local = member(*response, "lbLocal"))
        if (const Json* rows = member(*local, "leaderboard"); rows && rows->is_array())
            for (const Json& row : *rows)
                if (auto e = readRow(row, false)) page.entries.emplace(e->rank, *e);
    storePage(std::move(page));
    return true;
}

// Social rows are ranked here by score and not by the backend. Unreadable rows are left out before
// numbering, so the ranks have no gaps.
bool GameCore::parseSocialLeaderboard(const std::string& reply) {
    const Json j = Json::parse(reply, nullptr, false);
    const Json* data = member(j, "data");
    const Json* id = data ? member(*data, "leaderboardId") : nullptr;
    const Json* rows = data ? member(*data, "leaderboard") : nullptr;
    if (!id || !id->is_string() || !rows || !rows->is_array()) {
        engine::Log::error("Social leaderboard reply skipped: no \"leaderboardId\" and \"leaderboard\"");
        return false;
    }
    std::vector<LeaderboardEntry> list;
    for (const Json& row : *rows)
        if (auto e = readRow(row, true)) list.push_back(*e);
    // The stable sort keeps equal scores in reply order: 50, 80, 50 receive ranks 2, 1 and 3. Ties
    // get different ranks, so no entry collides in the map.
    std::stable_sort(list.begin(), list.end(),
                     [](const LeaderboardEntry& a, const LeaderboardEntry& b) { return a.score > b.score; });
    Leaderboard page;
    // The suffix keeps this page apart from the ordinary one of the same board: "MWF" is stored as
    // "MWFS".
    page.id = id->get<std::string>() + "S";
    page.timestamp = GameModel::timestamp();
    for (size_t i = 0; i < list.size(); ++i) {
        list[i].rank = static_cast<int32_t>(i) + 1;
        page.entries.emplace(list[i].rank, list[i]);
    }
    storePage(std::move(page));
    return true;
}

// Asks for the first page of unread inbox messages, ten rows at most; later pages are not fetched.
// Indexing a missing key creates the nested objects on the way.
void GameCore::getMessagesList() {
    Json context;
    context["pagination"]["rowsPerPage"] = 10;
    context["pagination"]["pageNumber"] = 1;
    context["searchCriteria"]["msgbox"] = "inbox";
    context["searchCriteria"]["read"] = false;
    context["sortCriteria"]["mbCr"] = 1;
    context["sortCriteria"]["mbUp"] = -1;
    engine::Services::backend().getMessagesPage(
        dump(context),
        [](const std::string& reply) {
            noteSuccess();
            GCGotFriendRequestList.raise(reply);
        },
        [](const engine::BackendError& e) {
            logFailure(e);
            applyLoginLoss(e.reasonCode);
        });
}

// Only a successful search raises GCGotFindFriendsList; a failure is just logged, so a waiting
// listener hears nothing.
void GameCore::findUsersWithCode(const std::string& searchCode) {
    engine::Services::backend().findUsersByUniversalIdStartingWith(
        searchCode, 25,
        [](const std::string& reply) {
            noteSuccess();
            GCGotFindFriendsList.raise(reply);
        },
        logFailure);
}

// Raises no event and keeps no local list; the change shows when getFriendsList is called again.
// removeFriend works the same way.
void GameCore::addFriend(const std::string& pID) {
    engine::Services::backend().addFriends(
        {pID}, [](const std::string&) { noteSuccess(); }, logFailure);
}

void GameCore::removeFriend(const std::string& pID) {
    engine::Services::backend().removeFriends(
        {pID}, [](const std::string&) { noteSuccess(); }, logFailure);
}

void GameCore::getFriendsList() {
    engine::Services::backend().listFriends(
        "All", true,
        [](const std::string& reply) {
            noteSuccess();
            GCGotFriendsList.raise(reply);
        },
        logFailure);
}

void GameCore::uploadWordFreqFile() {
    // Starts as an object so that an empty wordFreq uploads {} and not null.
    Json counts = Json::object();
    for (const auto& [id, uses] : GameModel::wordFreq) counts[id] = uses;
    // ASCII only: anything else in an id is escaped.
    engine::Services::backend().uploadFileFromMemory("/", "wf.txt", true, true, counts.dump(-1, ' ', true),
                                                     nullptr, nullptr);
}

// Raises the purchase event directly, with no store request, so listeners react as they do
// whenever GCConsumablePurchased is raised.
void GameCore::testPurchase(int32_t item) {
    GCConsumablePurchased.raise(item);
}
