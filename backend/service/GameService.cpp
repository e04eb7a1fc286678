// The game backend's requests: login and reconnect with their tokens, the stored entity, the cloud
// scripts "UpdateUser" and "ConsumeVC", and deleting a user; served over cpp-httplib.
#include "service/GameService.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "common/HttpTuning.h"
#include "service/Leaderboards.h"
#include "service/Purchases.h"
#include "service/Secrets.h"

namespace backend {
namespace {

// The largest request body the service reads.
constexpr size_t kMaxBodyBytes = 1024 * 1024;

using Json = nlohmann::ordered_json;
// Held as int64_t so that range checks and clamps on client numbers are done in 64 bits, where
// adding or subtracting a few such counters cannot overflow.
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr size_t kTokenBytes = 32;
constexpr size_t kAnonymousIdBytes = 20;  // 160 random bits

// A refused request: nothing it asked for was done.
struct Refusal {
    // The status goes out twice, as the HTTP status of the reply and as "status" in its JSON body;
    // the reason code lets a client tell apart refusals that share a status.
    int status;
    int reason;
    std::string message;
    // Members added to the top level of the error body next to the fixed three; checkVersion uses
    // this for the store page.
    Json extra = Json::object();
};

// Leaves the handler by exception and is turned into a reply only in Impl::run. Because it is
// marked noreturn, callers test a precondition, refuse, and use the value on the next line without
// an else.
[[noreturn]] void refuse(int status, int reason, std::string message) {
    throw Refusal{status, reason, std::move(message)};
}
[[noreturn]] void badField(const std::string& key, const std::string& what) {
    refuse(400, GameService::kBadField, "\"" + key + "\" " + what);
}

// Gives for example {"status":409,"reason_code":...,"message":"..."}. Extra members are written
// last, so one named like a fixed member would replace its value.
std::string errorBody(int status, int reason, const std::string& message,
                      const Json& extra = Json::object()) {
    Json j;
    j["status"] = status;
    j["reason_code"] = reason;
    j["message"] = message;
    for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = it.value();
    return j.dump();
}

// Wraps the reply as {"data":...}. Bytes that are not valid UTF-8 are replaced while writing,
// where the default error handler would throw. loginPayload relies on the text ending with the two
// closing braces and no whitespace.
std::string dataBody(Json data) {
    Json j;
    j["data"] = std::move(data);
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// ---- reading the request body ----

const Json* find(const Json& body, const char* key) {
    // A member that is null counts as missing, so every reader built on this treats {"a":null} and
    // {} alike. The pointer refers into body and is valid only as long as body is unchanged.
    const auto it = body.find(key);
    return it == body.end() || it->is_null() ? nullptr : &*it;
}

// Missing, null and empty text all come back as "", so callers cannot tell them apart and treat
// empty as not sent. The length limit counts bytes of UTF-8, not characters.
std::string optionalText(const Json& body, const char* key, size_t maxLength) {
    const Json* v = find(body, key);
    if (!v) return "";
    if (!v->is_string()) badField(key, "must be a text");
    const std::string s = v->get<std::string>();
    if (s.size() > maxLength) badField(key, "is too long");
    return s;
}

int64_t requiredInt(const Json& body, const char* key, int64_t lo, int64_t hi) {
    const Json* v = find(body, key);
    if (!v) badField(key, "is missing");
    // The parser stores 3.0 and 1e2 as floating point, so they are refused here although their
    // values are whole.
    if (!v->is_number_integer()) badField(key, "must be a whole number");
    // Must come before the signed read: a value above the int64_t maximum, such as
    // 18446744073709551615, would turn into -1 there and could pass for a legal number where lo is
    // -1. The cast of hi needs hi to be zero or more.
    if (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(hi))
        badField(key, "is out of range");
    const int64_t n = v->get<int64_t>();
    if (n < lo || n > hi) badField(key, n < 0 && lo >= 0 ? "must not be negative" : "is out of range");
    return n;
}

// Returns a reference into body, not a copy, so body must outlive its use.
const Json& requiredObject(const Json& body, const char* key) {
    const Json* v = find(body, key);
    if (!v) badField(key, "is missing");
    if (!v->is_object()) badField(key, "must be an object");
    return *v;
}

// Accepts 1 to 64 bytes. An absent entityType arrives here as "" and is refused by the empty
// check. The characters are taken as unsigned because isalnum is undefined for negative values.
bool plainName(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    for (const unsigned char c : s)
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

// The client's locale as it reports it; "countryCode" two to three letters, "timeZoneOffset" hours.
struct Locale {
    std::optional<std::string> country;
    std::optional<std::string> zone;  // the offset as JSON number text
};

// Absent parts stay empty, which loginPayload reads as "keep what is stored". Parts that are
// present but wrong refuse the whole login, before anything is written for it.
Locale readLocale(const Json& body) {
    Locale l;
    const std::string country = optionalText(body, "countryCode", 3);
    if (!country.empty()) {
        for (const unsigned char c : country)
            if (!std::isalpha(c)) badField("countryCode", "must be letters");
        l.country = country;
    }
    if (const Json* z = find(body, "timeZoneOffset")) {
        if (!z->is_number()) badField("timeZoneOffset", "must be a number");
        const double h = z->get<double>();
        if (!std::isfinite(h) || h < -14 || h > 14) badField("timeZoneOffset", "is out of range");
        // Kept as the JSON text of the number, so that 5.5 is stored as "5.5" and loginPayload can
        // parse it back into a number for the reply.
        l.zone = z->dump();
    }
    return l;
}

// Every counter of an upload's score record: present or 0, whole, never negative.
struct ScoreCounters {
    int64_t gps = 0, gpc = 0, mts = 0, mtc = 0;
};

// Checks the whole score record before updateUser writes anything, and returns only the four
// counters that move balances. The later reads of "ldb" as integers and "ldd" as texts depend on
// the checks made here.
ScoreCounters checkScores(const Json& scores) {
    ScoreCounters c;
    // An absent or null counter counts as 0; one that is present must be whole and between 0 and
    // hi.
    const auto counter = [&scores](const char* key, int64_t hi) -> int64_t {
        return find(scores, key) ? requiredInt(scores, key, 0, hi) : 0;
    };
    // Called for the check alone; the value stays in the record and is not used here. The limit is
    // the unsigned 32-bit maximum, 4294967295, twice that of the other counters.
    counter("timestamp", std::numeric_limits<uint32_t>::max());
    for (const char* key : {"tgp", "twf", "tmp"}) counter(key, kInt32Max);
    c.gps = counter("gps", kInt32Max);
    c.gpc = counter("gpc", kInt32Max);
    c.mts = counter("mts", kInt32Max);
    c.mtc = counter("mtc", kInt32Max);
    for (const char* map : {"cat", "ldb"}) {
        const Json* m = find(scores, map);
        // Both maps may be left out. Unlike the counters above, a null inside a map is refused,
        // because the entries are tested directly and not through find.
        if (!m) continue;
        if (!m->is_object()) badField(map, "must be an object");
        for (auto it = m->begin(); it != m->end(); ++it) {
            if (!it->is_number_integer())
                badField(std::string(map) + "." + it.key(), "must be a whole number");
            const int64_t v = it->get<int64_t>();
            if (v < 0 || v > kInt32Max || (it->is_number_unsigned() && it->get<uint64_t>() > kInt32Max))
                badField(std::string(map) + "." + it.key(), "must be a counter from 0 to 2147483647");
        }
    }
    if (const Json* d = find(scores, "ldd")) {
        if (!d->is_object()) badField("ldd", "must be an object");
        for (auto it = d->begin(); it != d->end(); ++it)
            if (!it->is_string()) badField("ldd." + it.key(), "must be a text");
    }
    if (const Json* a = find(scores, "ack"); a && !a->is_boolean()) badField("ack", "must be true or false");
    return c;
}

// How deeply arrays and objects nest in a JSON text (strings skipped). Records nest a few levels; a body
// nested thousands deep would exhaust a thread's stack when it is written back out.
int nestingDepth(const std::string& text) {
    // Runs over the raw text before it is parsed. For {"data":{"a":[1]}} the depth rises to 3 at
    // the square bracket, and 3 is returned although the depth ends at 0.
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the character after a backslash, so an escaped quote does not end the string
            // and brackets after it are not counted as structure.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The increment happens inside the comparison, so the bracket just opened is counted:
            // a lone {} has depth 1.
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}
// The body's own outer object counts as one level. A body of depth 32 is accepted and one of depth
// 33 is refused.
constexpr int kMaxNesting = 32;

// The currency shape shared by login, score upload and withdrawal: 5 gold and 2 tokens give
// {"GP":{"balance":5},"MT":{"balance":2}}. Indexing a missing member creates the inner object.
Json balances(int64_t gold, int64_t tokens) {
    Json c;
    c["GP"]["balance"] = gold;
    c["MT"]["balance"] = tokens;
    return c;
}

}  // namespace

// Holds the request logic apart from the HTTP server. It keeps no state between requests apart
// from the options; what must last is in the storage, and each handler works through the session
// it is given.
struct GameService::Impl {
    // Held by reference, so the storage must outlive the service.
    Storage& storage;
    GameServiceOptions options;

    // Seconds since the epoch, from the caller's clock when one is set. run reads it once per
    // request and passes it down, so every row and expiry check of a request uses the same time.
    int64_t now() const {
        if (options.now) return options.now();
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    void logError(const std::string& line) const {
        if (options.errorLog) options.errorLog(line);
    }

    // ---- tokens ----

    // The profile a login token acts for, refreshing its last use; 40304 when missing, unknown or expired.
    // Its row is taken first, which puts every request of one profile in line behind the others.
    struct Signed {
        // The profile's values as read under the row lock. They stay current until the transaction
        // ends, unless the handler itself changes the row, which is why updateUser can calculate
        // from them without reading again.
        std::string profile;
        int64_t gold = 0, tokens = 0;
        // Null until the profile's first score upload; together they let updateUser recognise a
        // repeated upload.
        std::optional<std::string> lastUpdateHash, lastUpdateReply;
    };
    Signed profileOf(SqlSession& s, const std::string& token, int64_t t) {
        if (token.empty()) refuse(403, kNoLogin, "Not logged in");
        // The table holds hashes only, so the token is hashed before the lookup.
        const std::string hash = secrets::sha256Hex(token);
        const auto rows =
            s.query("SELECT profile_id, last_used FROM login_tokens WHERE token_hash = $1", {hash});
        if (rows.empty() || !rows[0][0]) refuse(403, kNoLogin, "Not logged in");
        const int64_t lastUsed = columnInt(rows[0][1]);
        // A token idle for exactly kLoginTokenSeconds still works; one second more and it is
        // refused. Each recorded use moves the end forward, so a login in regular use does not run
        // out.
        if (t - lastUsed > kLoginTokenSeconds) refuse(403, kNoLogin, "The login has expired");
        // The last use is written only when the stored one is at least kTouchSeconds old, which
        // spares most requests in a busy session a write. The stored time may therefore lag behind
        // the real last use by up to that long.
        if (t - lastUsed >= kTouchSeconds)
            s.execute("UPDATE login_tokens SET last_used = $2 WHERE token_hash = $1", {hash, t});
        // Setting gold to itself changes nothing, but as an UPDATE it takes the row's lock, which
        // a plain SELECT would not, and RETURNING reads the values under that lock. Replacing it
        // with a SELECT would let two uploads start from the same balance and lose one of them.
        const auto p = s.query(
            "UPDATE profiles SET gold = gold WHERE profile_id = $1 "
            "RETURNING gold, tokens, last_update_hash, last_update_reply",
            {*rows[0][0]});
        if (p.empty()) refuse(403, kNoLogin, "Not logged in");
        return {*rows[0][0], columnInt(p[0][0]), columnInt(p[0][1]), p[0][2], p[0][3]};
    }

    // A fresh login token and reconnect token for the profile; only their hashes are kept. Expired ones
    // go, and a profile keeps its newest few of each (one per device it is played on), so repeated logins
    // cannot grow the tables without bound.
    std::pair<std::string, std::string> issueTokens(SqlSession& s, const std::string& profile, int64_t t) {
        std::string login = secrets::randomToken(kTokenBytes);
        std::string reconnect = secrets::randomToken(kTokenBytes);
        const std::string loginHash = secrets::sha256Hex(login),
                          reconnectHash = secrets::sha256Hex(reconnect);
        s.execute("INSERT INTO login_tokens (token_hash, profile_id, last_used) VALUES ($1, $2, $3)",
                  {loginHash, profile, t});
        s.execute("INSERT INTO reconnect_tokens (token_hash, profile_id, expires_at) VALUES ($1, $2, $3)",
                  {reconnectHash, profile, t + kReconnectTokenSeconds});
        // Deletes logins idle too long and those beyond the newest kTokensPerProfile - 1. The new
        // token is left out of both the deletion and the ranking, so it survives even when others
        // have the same last_used second, and the total kept is at most kTokensPerProfile.
        s.execute(
            "DELETE FROM login_tokens WHERE profile_id = $1 AND token_hash <> $3 AND (last_used < $4 OR "
            "token_hash NOT IN (SELECT token_hash FROM login_tokens WHERE profile_id = $1 AND token_hash <> "
            "$3 "
            "ORDER BY last_used DESC LIMIT $2))",
            {profile, kTokensPerProfile - 1, loginHash, t - kLoginTokenSeconds});
        // The same pruning for reconnect tokens. Here the limit is t itself, because expires_at
        // already holds the end time, while last_used above needs the lifetime subtracted.
        s.execute(
            "DELETE FROM reconnect_tokens WHERE profile_id = $1 AND token_hash <> $3 AND (expires_at < $4 OR "
            "token_hash NOT IN (SELECT token_hash FROM reconnect_tokens WHERE profile_id = $1 AND token_hash "
            "<> $3 "
            "ORDER BY expires_at DESC LIMIT $2))",
            {profile, kTokensPerProfile - 1, reconnectHash, t});
        return {std::move(login), std::move(reconnect)};
    }

    // An empty minimum turns the check off. With a minimum set, a missing appVersion is compared
    // as "", which counts as 0, so a client that sends none is told to update for any minimum
    // above zero.
    void checkVersion(const Json& body) {
        if (options.minAppVersion.empty()) return;
        const std::string version = optionalText(body, "appVersion", 32);
        if (compareVersions(version, options.minAppVersion) >= 0) return;
        Json extra;
        extra["upgradeAppId"] = options.storePageURL;
        throw Refusal{403, kUpdateRequired, "This app must be updated", std::move(extra)};
    }

    // ---- the login payload ----

    // The login reply's text. The stored records are our own JSON and go in as they stand.
    std::string loginPayload(SqlSession& s, const std::string& profile, const std::string& anonymousId,
                             bool created, const Locale& locale, int64_t t) {
        // COALESCE keeps the stored value for a part that was not sent: a login with only a
        // country code leaves the time zone as it was. This runs before the SELECT so that the
        // reply shows the new values.
        if (locale.country || locale.zone)
            s.execute(
                "UPDATE profiles SET country_code = COALESCE($2, country_code), "
                "time_zone_offset = COALESCE($3, time_zone_offset) WHERE profile_id = $1",
                {profile, locale.country ? SqlParam(*locale.country) : SqlParam(nullptr),
                 locale.zone ? SqlParam(*locale.zone) : SqlParam(nullptr)});
        // The outer joins keep the profile's row when it has no score record or settings entity
        // yet, as after its first login; those columns are then null and left out of the reply.
        const auto p = s.query(
            "SELECT p.gold, p.tokens, p.country_code, p.time_zone_offset, r.data, e.data FROM profiles p "
            "LEFT JOIN score_records r ON r.profile_id = p.profile_id "
            "LEFT JOIN entities e ON e.profile_id = p.profile_id AND e.entity_type = $2 WHERE p.profile_id = "
            "$1",
            {profile, "settings"});
        if (p.empty()) refuse(403, kUnknownIds, "No such profile");
        const auto [login, reconnect] = issueTokens(s, profile, t);
        Json d;
        d["profileId"] = profile;
        // Empty on reconnect, where the client did not send the id and only its hash is stored, so
        // it could not be given back.
        if (!anonymousId.empty()) d["anonymousId"] = anonymousId;
        // Sent as the text "true" or "false", not as a JSON boolean.
        d["newUser"] = created ? "true" : "false";
        d["currency"] = balances(columnInt(p[0][0]), columnInt(p[0][1]));
        d["rewards"]["rewardDetails"]["tournaments"] = leaderboards::takeRewardReports(s, profile);
        d["mess"] = leaderboards::inbox(s, profile);
        d["countryCode"] = p[0][2] ? Json(*p[0][2]) : Json(nullptr);
        d["timeZoneOffset"] = p[0][3] ? Json::parse(*p[0][3], nullptr, false) : Json(nullptr);
        d["loginToken"] = login;
        d["reconnectToken"] = reconnect;
        d["loginTokenSeconds"] = kLoginTokenSeconds;
        std::string text = dataBody(std::move(d));
        // text ends with "}}": the records go in before them.
        std::string records;
        if (p[0][4]) records += ",\"scores\":" + *p[0][4];
        if (const auto prefs = prefsWithLedger(s, profile, p[0][5])) records += ",\"prefs\":" + *prefs;
        // The reply looks like {"data":{...}}, so two characters from the end is just inside
        // "data". Each record starts with a comma, which is valid because "data" already has
        // members by now.
        text.insert(text.size() - 2, records);
        return text;
    }

    // The stored player record, with the ad removal set whenever the purchase ledger holds it.
    static std::optional<std::string> prefsWithLedger(SqlSession& s, const std::string& profile,
                                                      const std::optional<std::string>& stored) {
        // Without the unlock the stored text is returned untouched, and a profile with no record
        // gets no "prefs" at all. With it, a record is made even when none is stored, so the
        // unlock comes back after the client has lost its own data.
        if (!purchases::ownsUnlock(s, profile)) return stored;
        Json prefs = stored ? Json::parse(*stored, nullptr, false) : Json::object();
        // Text that does not parse, or is not an object, gives way to an empty object, because
        // setting a member on any other kind of value but null would throw.
        if (!prefs.is_object()) prefs = Json::object();
        prefs["gul"] = true;
        return prefs.dump(-1, ' ', false, Json::error_handler_t::replace);
    }

    // ---- requests ----

    std::string authenticateAnonymous(SqlSession& s, const Json& body, int64_t t) {
        checkVersion(body);
        const Locale locale = readLocale(body);
        std::string anonymousId = optionalText(body, "anonymousId", 128);
        const std::string profileId = optionalText(body, "profileId", 64);
        bool created = false;
        std::string profile;
        // Only a client that sends neither id gets a new profile. Once either id is present it
        // must match, so a wrong id leads to a refusal and not to a silent fresh account.
        if (anonymousId.empty() && profileId.empty()) {
            profile = secrets::newUuid();
            anonymousId = secrets::randomHex(kAnonymousIdBytes);
            // The anonymous id is the client's lasting credential: the table gets its hash, and
            // the id itself goes out only in the reply.
            s.execute("INSERT INTO profiles (profile_id, anonymous_hash, created_at) VALUES ($1, $2, $3)",
                      {profile, secrets::sha256Hex(anonymousId), t});
            created = true;
        } else {
            const auto rows = s.query("SELECT profile_id FROM profiles WHERE anonymous_hash = $1",
                                      {secrets::sha256Hex(anonymousId)});
            // The anonymous id is required here: a profile id alone is refused, since it names a
            // profile but proves nothing. When both are sent they must belong together.
            if (anonymousId.empty() || rows.empty() || !rows[0][0] ||
                (!profileId.empty() && *rows[0][0] != profileId))
                refuse(403, kUnknownIds, "The service holds no profile for these ids");
            profile = *rows[0][0];
        }
        return loginPayload(s, profile, anonymousId, created, locale, t);
    }

    std::string reconnect(SqlSession& s, const Json& body, int64_t t) {
        checkVersion(body);
        const Locale locale = readLocale(body);
        const std::string profileId = optionalText(body, "profileId", 64);
        const std::string token = optionalText(body, "reconnectToken", 256);
        // Missing, unknown, foreign and expired tokens share one reason code, so the client
        // handles them all the same way.
        if (profileId.empty() || token.empty()) refuse(403, kBadReconnect, "No reconnect token");
        const std::string hash = secrets::sha256Hex(token);
        const auto rows =
            s.query("SELECT profile_id, expires_at FROM reconnect_tokens WHERE token_hash = $1", {hash});
        // The token must belong to the profile named in the request. It is still good in the very
        // second it expires and refused from the next one.
        if (rows.empty() || !rows[0][0] || *rows[0][0] != profileId || columnInt(rows[0][1]) < t)
            refuse(403, kBadReconnect, "The reconnect token is not valid");
        // Used once: the reply carries its replacement.
        s.execute("DELETE FROM reconnect_tokens WHERE token_hash = $1", {hash});
        return loginPayload(s, profileId, "", false, locale, t);
    }

    // Writes the entity only if the client has seen its latest version. With version 3 stored,
    // sending 3 stores 4, while sending 2 is refused with 409 and the message names version 3.
    // Sending -1 overwrites whatever is there.
    Json updateEntitySingleton(SqlSession& s, const std::string& profile, const Json& body, int64_t t) {
        const std::string type = optionalText(body, "entityType", 64);
        if (!plainName(type)) badField("entityType", "must be 1 to 64 letters, digits, '_', '-' or '.'");
        const Json& data = requiredObject(body, "data");
        const int64_t version = requiredInt(body, "version", -1, std::numeric_limits<int64_t>::max());
        // "acl" is read by nobody: every entity is the owner's alone, whatever access list is sent.
        const auto rows = s.query("SELECT version FROM entities WHERE profile_id = $1 AND entity_type = $2",
                                  {profile, type});
        // An entity that does not exist counts as version 0, so a client creates one by sending 0
        // or -1 and gets version 1. The profile's row lock, held since the login check, keeps
        // other logged-in requests of this profile from writing between this read and the write
        // below.
        const int64_t stored = rows.empty() ? 0 : columnInt(rows[0][0]);
        if (version != -1 && version != stored)
            refuse(409, kVersionConflict, "The entity is at version " + std::to_string(stored));
        s.execute(
            "INSERT INTO entities (profile_id, entity_type, version, data, updated_at) VALUES ($1, $2, $3, "
            "$4, $5) "
            "ON CONFLICT (profile_id, entity_type) DO UPDATE SET version = excluded.version, data = "
            "excluded.data, "
            "updated_at = excluded.updated_at",
            {profile, type, stored + 1, data.dump(-1, ' ', false, Json::error_handler_t::replace), t});
        Json d;
        d["entityType"] = type;
        d["version"] = stored + 1;
        d["acl"]["other"] = 0;
        return d;
    }

    // An entity never stored is not an error: it is answered with version 0 and null data, and
    // that 0 is the version updateEntitySingleton expects for the first write.
    Json getEntitySingleton(SqlSession& s, const std::string& profile, const Json& body) {
        const std::string type = optionalText(body, "entityType", 64);
        if (!plainName(type)) badField("entityType", "must be 1 to 64 letters, digits, '_', '-' or '.'");
        const auto rows = s.query(
            "SELECT version, data FROM entities WHERE profile_id = $1 AND entity_type = $2", {profile, type});
        Json d;
        d["entityType"] = type;
        d["version"] = rows.empty() ? 0 : columnInt(rows[0][0]);
        d["data"] = rows.empty() || !rows[0][1] ? Json(nullptr) : Json::parse(*rows[0][1], nullptr, false);
        return d;
    }

    // Removes every login of the profile, including the one making this request, so a further
    // request with any of its tokens is refused as not logged in.
    void deleteUser(SqlSession& s, const std::string& profile) {
        // Table names cannot be bound as parameters, so they are joined into the statement; they
        // must stay fixed literals and never come from a request.
        for (const char* table :
             {"board_values", "score_records", "entities", "login_tokens", "reconnect_tokens", "profiles"})
            s.execute(std::string("DELETE FROM ") + table + " WHERE profile_id = $1", {profile});
        leaderboards::forget(s, profile);
        // The ledger keeps the spent tokens, no longer tied to anyone, so a receipt never pays twice.
        s.execute("UPDATE purchases SET profile_id = '' WHERE profile_id = $1", {profile});
    }

    // Applies one score upload; the text of its reply (stored, so that a retry gets it again).
    std::string updateUser(SqlSession& s, const Signed& who, const Json& body, const std::string& raw,
                           int64_t t) {
        const std::string& profile = who.profile;
        // Taken over the raw body, not the parsed JSON: a retry must send the same bytes, and a
        // change in spacing or member order makes it a new upload.
        const std::string hash = secrets::sha256Hex(raw);
        // A retry is answered before anything is checked or applied, so an upload whose reply got
        // lost is not counted twice. Only the latest upload is remembered.
        if (who.lastUpdateHash && *who.lastUpdateHash == hash && who.lastUpdateReply)
            return *who.lastUpdateReply;

        const Json& prefs = requiredObject(body, "prefs");
        const Json& scores = requiredObject(body, "scores");
        const ScoreCounters c = checkScores(scores);
        // The row is held since the login check, so these are the balances to move.
        const auto moved = [](int64_t balance, int64_t by) {
            // Limits the new balance to 0 to 2147483647. From 100 gold, earning 30 and spending 50
            // gives 80; from 10 gold, a net loss of 20 gives 0 and not an error.
            return std::clamp<int64_t>(balance + by, 0, kInt32Max);
        };
        const int64_t gold = moved(who.gold, c.gps - c.gpc), tokens = moved(who.tokens, c.mts - c.mtc);

        // Leaderboard values: "TWF" codes are totals (the newest wins), the others add up.
        const Json* ldb = find(scores, "ldb");
        const Json* ldd = find(scores, "ldd");
        if (ldb)
            for (auto it = ldb->begin(); it != ldb->end(); ++it) {
                const std::string& board = it.key();
                // Board names outside 3 to 64 bytes are skipped without refusing the upload, so
                // the rest of it still counts.
                if (board.size() < 3 || board.size() > 64) continue;
                const Json* extra = ldd ? find(*ldd, board.c_str()) : nullptr;
                // With 500 stored, an upload of 300 leaves 300 on a "TWF" board and 800 on any
                // other. This flag only picks between two fixed pieces of SQL; the board name
                // itself is bound as a parameter.
                const bool total = board.rfind("TWF", 0) == 0;
                s.execute(
                    std::string("INSERT INTO board_values (profile_id, board, value, extra, updated_at) "
                                "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (profile_id, board) DO UPDATE SET "
                                "value = ") +
                        (total ? "excluded.value" : "board_values.value + excluded.value") +
                        ", extra = COALESCE(excluded.extra, board_values.extra), updated_at = "
                        "excluded.updated_at",
                    {profile, board, it->get<int64_t>(),
                     extra ? SqlParam(extra->get<std::string>()) : SqlParam(nullptr), t});
                // Gets the number from this upload, not the accumulated value in board_values.
                leaderboards::post(s, options.boards, profile, board, it->get<int64_t>(), t);
            }

        // The score record as the client commits it: its currency moves and leaderboard values are
        // settled here, so a later login must not hand them back to be counted again.
        Json committed = scores;
        // Zeroes only the counters already applied to the balances; the other members of the
        // record are stored as sent and come back at the next login.
        for (const char* key : {"gps", "gpc", "mts", "mtc"}) committed[key] = 0;
        committed["ldb"] = Json::object();
        committed["ack"] = true;
        s.execute(
            "INSERT INTO score_records (profile_id, data, updated_at) VALUES ($1, $2, $3) "
            "ON CONFLICT (profile_id) DO UPDATE SET data = excluded.data, updated_at = excluded.updated_at",
            {profile, committed.dump(-1, ' ', false, Json::error_handler_t::replace), t});
        // The "prefs" are stored as the "settings" entity, the one loginPayload sends back. Its
        // version goes up here too, so an updateEntitySingleton call holding the version from
        // before this upload gets a conflict and does not overwrite it.
        s.execute(
            "INSERT INTO entities (profile_id, entity_type, version, data, updated_at) VALUES ($1, $2, 1, "
            "$3, $4) "
            "ON CONFLICT (profile_id, entity_type) DO UPDATE SET version = entities.version + 1, "
            "data = excluded.data, updated_at = excluded.updated_at",
            {profile, "settings", prefs.dump(-1, ' ', false, Json::error_handler_t::replace), t});

        Json d;
        d["response"]["currency"] = balances(gold, tokens);
        std::string reply = dataBody(std::move(d));
        // Balances, hash and reply are written in the same transaction as the boards and records.
        // If it rolls back, the hash goes with it and the same upload can be applied in full
        // later.
        s.execute(
            "UPDATE profiles SET gold = $2, tokens = $3, last_update_hash = $4, last_update_reply = $5 "
            "WHERE profile_id = $1",
            {profile, gold, tokens, hash, reply});
        return reply;
    }

    Json consumeVC(SqlSession& s, const std::string& profile, const Json& body) {
        // The minimum of 1 keeps a zero or negative withdrawal from passing as a request or adding
        // gold.
        const int64_t amount = requiredInt(body, "withdraw", 1, kInt32Max);
        // Check and withdrawal are one statement, so the balance cannot fall below zero. With 50
        // gold, withdrawing 50 leaves 0; withdrawing 60 matches no row and is refused with nothing
        // changed.
        const auto rows = s.query(
            "UPDATE profiles SET gold = gold - $2 WHERE profile_id = $1 AND gold >= $2 RETURNING gold, "
            "tokens",
            {profile, amount});
        if (rows.empty()) refuse(409, kNotEnoughBalance, "The balance does not allow this withdrawal");
        Json d;
        d["response"]["withdrawn"] = amount;
        d["response"]["currency"] = balances(columnInt(rows[0][0]), columnInt(rows[0][1]));
        return d;
    }

    // ---- dispatch ----

    Answer run(const std::string& request, const std::string& token, const std::string& raw) {
        using Handler = std::function<std::string(SqlSession&, const Json&, int64_t)>;
        // Wraps a handler so that the login check runs first and in the same transaction, which
        // holds the profile's row lock until the handler's work is committed. The token is
        // captured by reference, which holds because the handler is used only within this call of
        // run.
        const auto withLogin = [this, &token](auto fn) -> Handler {
            return [this, &token, fn](SqlSession& s, const Json& body, int64_t t) {
                return fn(s, profileOf(s, token, t), body, t);
            };
        };
        static const char* const kRequests[] = {
            "/authenticateAnonymous", "/reconnect",     "/updateEntitySingleton",
            "/getEntitySingleton",    "/deleteUser",    "/script/UpdateUser",
            "/script/ConsumeVC",      "/verifyPurchase"};
        bool known = false;
        // Names are checked before the body is looked at, so an unknown request gets 404 even when
        // its body is malformed.
        for (const char* r : kRequests) known = known || request == r;
        known = known || leaderboards::handles(request);
        if (!known) return {404, errorBody(404, kUnknownRequest, "No such request")};

        if (nestingDepth(raw) > kMaxNesting)
            return {400, errorBody(400, kMalformed, "The request body nests too deeply")};
        // Parsing is told not to throw; a syntax error gives a discarded value, which the next
        // line turns into a 400.
        const Json body = Json::parse(raw, nullptr, false);
        if (body.is_discarded() || !body.is_object())
            return {400, errorBody(400, kMalformed, "The request body must be a JSON object")};

        Handler handler;
        bool scoreUpload = false;
        bool durable = false;  // answered only once the commit is on disk
        if (request == "/authenticateAnonymous")
            handler = [this](SqlSession& s, const Json& b, int64_t t) {
                return authenticateAnonymous(s, b, t);
            };
        else if (request == "/reconnect")
            handler = [this](SqlSession& s, const Json& b, int64_t t) { return reconnect(s, b, t); };
        else if (request == "/updateEntitySingleton")
            handler = withLogin([this](SqlSession& s, const Signed& p, const Json& b, int64_t t) {
                return dataBody(updateEntitySingleton(s, p.profile, b, t));
            });
        else if (request == "/getEntitySingleton")
            handler = withLogin([this](SqlSession& s, const Signed& p, const Json& b, int64_t) {
                return dataBody(getEntitySingleton(s, p.profile, b));
            });
        else if (request == "/deleteUser")
            handler = withLogin([this](SqlSession& s, const Signed& p, const Json&, int64_t) {
                deleteUser(s, p.profile);
                return dataBody(Json::object());
            });
        else if (request == "/script/UpdateUser") {
            // Marks the one request whose storage failure may be answered with "setf" below.
            scoreUpload = true;
            handler = withLogin([this, &raw](SqlSession& s, const Signed& p, const Json& b, int64_t t) {
                return updateUser(s, p, b, raw, t);
            });
        } else if (leaderboards::handles(request)) {
            handler = withLogin([this, &request](SqlSession& s, const Signed& p, const Json& b, int64_t t) {
                return dataBody(leaderboards::handle(s, options.boards, request, p.profile, b, t));
            });
        } else if (request == "/verifyPurchase") {
            durable = true;
            handler = withLogin([this](SqlSession& s, const Signed& p, const Json& b, int64_t t) {
                // The balances passed along were read under the row lock by the login check.
                auto v = purchases::verify(s, p.profile, p.gold, p.tokens, b, t, options.receiptPublicKey);
                // Turned into an exception so that a refused purchase leaves the transaction the
                // same way as every other refusal.
                if (v.refused) refuse(v.refused->status, v.refused->reason, v.refused->message);
                return dataBody(std::move(v.data));
            });
        } else
            handler = withLogin([this](SqlSession& s, const Signed& p, const Json& b, int64_t) {
                // Whatever passed the name check and matched no branch above ends up here, which
                // today is only "/script/ConsumeVC". A new name in kRequests needs its own branch,
                // or it would be handled as a withdrawal.
                return dataBody(consumeVC(s, p.profile, b));
            });

        const int64_t t = now();
        // Boards that have ended pay their ranks first, so the balances this request reads include it. A
        // failed payment stays due for the next request.
        if (leaderboards::settlesFirst(request)) try {
                // Works on the storage itself, before this request's transaction opens, so a
                // storage failure here is logged and does not fail the request.
                leaderboards::settle(storage, options.boards, t);
            } catch (const StorageError& e) {
                logError(std::string("Backend storage, paying board rewards: ") + e.what());
            }
        std::string reply;
        try {
            // The reply is assigned whole, so when the work is run a second time its text replaces
            // the first one, including any tokens that were rolled back.
            const auto work = [&](SqlSession& s) { reply = handler(s, body, t); };
            const auto run = [&] { durable ? storage.durableTransaction(work) : storage.transaction(work); };
            try {
                run();
            } catch (const StorageError& e) {
                // Two requests found a key free (a name, say) and the other's row landed first: this one
                // was rolled back whole, and run again it sees that row and answers as if it came second.
                if (!e.uniqueViolation() || !e.beforeCommit()) throw;
                // There is no third attempt: a failure of this run goes to the outer handlers like
                // any other.
                run();
            }
        } catch (const Refusal& r) {
            return {r.status, errorBody(r.status, r.reason, r.message, r.extra)};
        } catch (const leaderboards::Refused& r) {
            return {r.status, errorBody(r.status, r.reason, r.message)};
        } catch (const StorageError& e) {
            logError(std::string("Backend storage: ") + e.what());
            // An upload that was surely rolled back is answered "setf": the client keeps its changes and
            // sends them again. One whose commit may have landed is a failure, which the next login settles.
            if (scoreUpload && e.beforeCommit()) {
                // Answered with status 200 because the client reads "setf" from a normal reply.
                // Other requests, and uploads with an uncertain commit, get the 503 below.
                Json d;
                d["response"]["setf"] = true;
                return {200, dataBody(std::move(d))};
            }
            return {503, errorBody(503, kStorage, "The service's storage is unavailable")};
        }
        return {200, std::move(reply)};
    }
};

GameService::GameService(Storage& storage, GameServiceOptions options)
    : impl_(std::make_unique<Impl>(Impl{storage, std::move(options)})) {}

GameService::~GameService() {
    // Stops the server while impl_ still exists, because its request handlers call into impl_.
    stop();
}

// Compares part by part as numbers, so "1.10" is above "1.9". Missing parts count as 0, which
// makes "1.2" equal to "1.2.0" and "" equal to "0".
int GameService::compareVersions(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        const auto part = [](const std::string& s, size_t& at) {
            long long n = 0;
            while (at < s.size() && s[at] != '.') {
                // Characters other than digits are skipped, so "2b1" reads as 21. Digits stop
                // being added once the number reaches 1000000000, which keeps a very long part
                // from overflowing.
                if (std::isdigit(static_cast<unsigned char>(s[at])) && n < 1000000000)
                    n = n * 10 + (s[at] - '0');
                ++at;
            }
            if (at < s.size()) ++at;
            return n;
        };
        const long long x = part(a, i), y = part(b, j);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

GameService::Answer GameService::handle(const std::string& request, const std::string& loginToken,
                                        const std::string& body) {
    // Takes the same path as an HTTP request, without needing a started server.
    return impl_->run(request, loginToken, body);
}

std::string GameService::address() const {
    return http_.address();
}

std::optional<std::string> GameService::start(int port) {
    auto server = std::make_unique<httplib::Server>();
    tuneServer(*server, kMaxBodyBytes);
    // Takes every POST path and leaves the choice to run, so the list of requests is kept in one
    // place.
    server->Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
        std::string token = req.get_header_value("Authorization");
        // Any other scheme, or no header, gives an empty token. That matters only to requests
        // behind withLogin, which then answer that the client is not logged in; the two login
        // requests ignore it.
        token = token.rfind("Bearer ", 0) == 0 ? token.substr(7) : "";
        const Answer a = impl_->run(req.path, token, req.body);
        res.status = a.status;
        res.set_content(a.body, "application/json");
    });
    // Gives errors raised by the HTTP library itself, such as an oversized body or a method with
    // no route, the same JSON form as the service's own.
    const httplib::Server::HandlerWithResponse answerError = [](const httplib::Request&,
                                                                httplib::Response& res) {
        // Replies with an error status from run already carry their body and reason code, and must
        // not be overwritten with the general text.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        const int reason = res.status == 413   ? kTooLarge
                           : res.status == 404 ? kUnknownRequest
                           : res.status < 500  ? kMalformed
                                               : kStorage;
        res.set_content(errorBody(res.status, reason,
                                  res.status == 413 ? "The request body is over 1 MiB"
                                                    : "The service cannot answer this"),
                        "application/json");
        return httplib::Server::HandlerResponse::Handled;
    };
    server->set_error_handler(answerError);
    // Catches what run does not turn into an answer, that is, exceptions other than refusals and
    // storage errors. The details go to the log only; the client gets a general 500.
    server->set_exception_handler(
        [this](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
            try {
                std::rethrow_exception(ep);
            } catch (const std::exception& e) {
                impl_->logError(std::string("Backend request failed: ") + e.what());
            } catch (...) {
            }
            res.status = 500;
            res.set_content(errorBody(500, kStorage, "The service failed"), "application/json");
        });

    return http_.start(std::move(server), port, "backend service");
}

void GameService::stop() {
    http_.stop();
}

}  // namespace backend
