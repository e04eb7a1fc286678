// Opening a storage by its address, and the numbered schema steps.
#include "service/Storage.h"

#include <cstdlib>
#include <ctime>

#include "service/GoogleIdentity.h"
#include "service/Leaderboards.h"
#include "service/Purchases.h"
#include "service/StorageBackends.h"

namespace backend {

// Turns an address into a ready storage: the prefix picks the engine, then the schema steps that
// the database has not recorded are applied in list order, and only a storage that passed both is
// returned. Each step and its record commit together, so a start that fails midway resumes at the
// step that failed. Opening and migration failures reach the caller as a text in `error`, while
// whole numbers are read back from text cells through columnInt.
const std::vector<Migration>& migrations() {
    // Plain types both engines read the same way. Never edit a step that has shipped: add the next one.
    static const std::vector<Migration> steps = {
        {1,
         {"CREATE TABLE profiles (profile_id TEXT PRIMARY KEY, anonymous_hash TEXT NOT NULL UNIQUE, "
          "created_at BIGINT NOT NULL, country_code TEXT, time_zone_offset TEXT, gold BIGINT NOT NULL "
          "DEFAULT 0, "
          "tokens BIGINT NOT NULL DEFAULT 0, last_update_hash TEXT, last_update_reply TEXT)",
          "CREATE TABLE login_tokens (token_hash TEXT PRIMARY KEY, profile_id TEXT NOT NULL, "
          "last_used BIGINT NOT NULL)",
          "CREATE INDEX login_tokens_profile ON login_tokens (profile_id)",
          "CREATE TABLE reconnect_tokens (token_hash TEXT PRIMARY KEY, profile_id TEXT NOT NULL, "
          "expires_at BIGINT NOT NULL)",
          "CREATE INDEX reconnect_tokens_profile ON reconnect_tokens (profile_id)",
          "CREATE TABLE entities (profile_id TEXT NOT NULL, entity_type TEXT NOT NULL, version BIGINT NOT "
          "NULL, "
          "data TEXT NOT NULL, updated_at BIGINT NOT NULL, PRIMARY KEY (profile_id, entity_type))",
          "CREATE TABLE score_records (profile_id TEXT PRIMARY KEY, data TEXT NOT NULL, "
          "updated_at BIGINT NOT NULL)",
          "CREATE TABLE board_values (profile_id TEXT NOT NULL, board TEXT NOT NULL, value BIGINT NOT NULL, "
          "extra TEXT, updated_at BIGINT NOT NULL, PRIMARY KEY (profile_id, board))"}},
        {2, purchases::schema()},
        {3, leaderboards::schema()},
        {4, google::schema()},
    };
    return steps;
}

void migrate(Storage& storage) {
    // Committed on its own first, because each step below queries this table.
    storage.transaction([](SqlSession& s) {
        s.execute(
            "CREATE TABLE IF NOT EXISTS schema_migrations (version BIGINT PRIMARY KEY, applied_at BIGINT)");
    });
    for (const Migration& m : migrations()) {
        storage.transaction([&m](SqlSession& s) {
            // A recorded step is passed over: with 1 and 2 in the table, only 3 and 4 run.
            if (!s.query("SELECT version FROM schema_migrations WHERE version = $1", {int64_t{m.version}})
                     .empty())
                return;
            for (const std::string& sql : m.statements) s.execute(sql);
            // Written in the step's own transaction; if a statement above throws, no row claims
            // the step was done.
            s.execute("INSERT INTO schema_migrations (version, applied_at) VALUES ($1, $2)",
                      {int64_t{m.version}, static_cast<int64_t>(std::time(nullptr))});
        });
    }
}

std::unique_ptr<Storage> openStorage(const std::string& address, std::string& error) {
    std::unique_ptr<Storage> storage;
    // rfind from position 0 can match only at the start, so this is a prefix test;
    // "sqlite:/tmp/a.db" leaves "/tmp/a.db" after its 7 characters.
    if (address.rfind("sqlite:", 0) == 0) {
        const std::string path = address.substr(7);
        if (path.empty()) {
            error = "sqlite: needs a file path";
            return nullptr;
        }
        storage = openSqlite(path, error);
    } else if (address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0) {
        storage = openPostgres(address, error);
    } else {
        error = "Not a storage address (sqlite:PATH or postgresql://...)";
        return nullptr;
    }
    if (!storage) return nullptr;
    try {
        migrate(*storage);
    } catch (const StorageError& e) {
        error = std::string("Cannot bring the tables up to date: ") + e.what();
        // The storage is destroyed on this return, so one with outdated tables does not reach the
        // caller.
        return nullptr;
    }
    return storage;
}

int64_t columnInt(const std::optional<std::string>& cell) {
    if (!cell || cell->empty()) return 0;
    char* end = nullptr;
    // strtoll stops at the first character that is no digit: "42" gives 42, while "42x" leaves
    // `end` at "x" and gives 0.
    const long long v = std::strtoll(cell->c_str(), &end, 10);
    return *end == '\0' ? v : 0;
}

}  // namespace backend
