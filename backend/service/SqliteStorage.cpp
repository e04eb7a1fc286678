// Storage on SQLite: one connection, one writer at a time, WAL with synchronous=NORMAL.
#include <sqlite3.h>

#include <mutex>
#include <unordered_map>

#include "service/StorageBackends.h"

namespace backend {
namespace {

// Runs each transaction on a single connection that a mutex hands to one thread at a time. Every
// transaction gets a short-lived session that borrows the connection and a cache of prepared
// statements keyed by SQL text, so the same text is parsed once and then only bound again. Opening
// must succeed before a transaction is run. Failed statements surface as StorageError, thrown
// through the work so that the transaction around it rolls back.
class SqliteSession : public SqlSession {
  public:
    explicit SqliteSession(sqlite3* db, std::unordered_map<std::string, sqlite3_stmt*>& cache)
        : db_(db), cache_(cache) {}

    std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlParam>& params) override {
        sqlite3_stmt* st = prepare(sql, params);
        std::vector<SqlRow> rows;
        for (;;) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) fail(st);
            const int n = sqlite3_column_count(st);
            SqlRow row(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                // A skipped cell stays empty in the row, which keeps NULL apart from an empty
                // string.
                if (sqlite3_column_type(st, i) == SQLITE_NULL) continue;
                // The text is fetched before its byte count, since the conversion to text may
                // change the count; using the count keeps embedded NUL characters.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                row[static_cast<size_t>(i)] =
                    std::string(text, static_cast<size_t>(sqlite3_column_bytes(st, i)));
            }
            rows.push_back(std::move(row));
        }
        sqlite3_reset(st);
        return rows;
    }

    int64_t execute(const std::string& sql, const std::vector<SqlParam>& params) override {
        sqlite3_stmt* st = prepare(sql, params);
        int rc;
        // Rows a statement returns, as with a RETURNING clause, are stepped over so that it runs
        // to its end.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) fail(st);
        sqlite3_reset(st);
        return sqlite3_changes64(db_);
    }

  private:
    sqlite3_stmt* prepare(const std::string& sql, const std::vector<SqlParam>& params) {
        // A reference into the map: a new text gets a null entry that sqlite3_prepare_v3 fills in
        // place.
        sqlite3_stmt*& st = cache_[sql];
        if (!st && sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
            st = nullptr;
            cache_.erase(sql);
            throw StorageError(std::string("SQLite: ") + sqlite3_errmsg(db_));
        }
        // Bindings survive a reset, so without this a parameter left out now would keep its value
        // from the last run.
        sqlite3_clear_bindings(st);
        // "$1" is a named parameter to SQLite; binding by name keeps the PostgreSQL numbering.
        for (size_t i = 0; i < params.size(); ++i) {
            const std::string name = "$" + std::to_string(i + 1);
            const int at = sqlite3_bind_parameter_index(st, name.c_str());
            // A value whose number the SQL does not mention is skipped.
            if (at == 0) continue;
            int rc = SQLITE_OK;
            if (const auto* n = std::get_if<int64_t>(&params[i]))
                rc = sqlite3_bind_int64(st, at, *n);
            else if (const auto* s = std::get_if<std::string>(&params[i]))
                rc = sqlite3_bind_text(st, at, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
            else
                rc = sqlite3_bind_null(st, at);
            if (rc != SQLITE_OK) throw StorageError(std::string("SQLite: ") + sqlite3_errmsg(db_));
        }
        return st;
    }
    [[noreturn]] void fail(sqlite3_stmt* st) {
        // Message and code are read before the reset, as a further call on the connection may
        // replace them.
        const std::string message = std::string("SQLite: ") + sqlite3_errmsg(db_);
        const int code = sqlite3_extended_errcode(db_);
        sqlite3_reset(st);
        throw StorageError(message, true,
                           code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY);
    }

    sqlite3* db_;
    std::unordered_map<std::string, sqlite3_stmt*>& cache_;
};

class SqliteStorage : public Storage {
  public:
    ~SqliteStorage() override {
        // Statements go first: sqlite3_close refuses a connection that still has unfinalized ones.
        for (auto& [sql, st] : cache_) sqlite3_finalize(st);
        if (db_) sqlite3_close(db_);
    }

    bool open(const std::string& path, std::string& error) {
        // NOMUTEX drops SQLite's own locking of the connection, so mutex_ is what keeps threads
        // apart. Even a failed open can leave a handle, which supplies the message and is closed
        // by the destructor.
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            error =
                "Cannot open the SQLite database " + path + ": " + (db_ ? sqlite3_errmsg(db_) : "no memory");
            return false;
        }
        sqlite3_busy_timeout(db_, 5000);
        for (const char* pragma : {"PRAGMA locking_mode=EXCLUSIVE", "PRAGMA journal_mode=WAL",
                                   "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON"}) {
            char* message = nullptr;
            if (sqlite3_exec(db_, pragma, nullptr, nullptr, &message) != SQLITE_OK) {
                error = "SQLite " + std::string(pragma) + ": " + (message ? message : "failed");
                sqlite3_free(message);
                return false;
            }
        }
        return true;
    }

    void transaction(const std::function<void(SqlSession&)>& work) override {
        // The mutex is not recursive: work that starts another transaction on this storage would
        // block itself.
        std::lock_guard lock(mutex_);
        run(work);
    }

    // One transaction; the caller holds the mutex.
    void run(const std::function<void(SqlSession&)>& work) {
        // IMMEDIATE takes the write lock at once, so work that reads first cannot fail later for
        // want of that lock.
        exec("BEGIN IMMEDIATE", true);
        try {
            SqliteSession session(db_, cache_);
            work(session);
            runBeforeCommitHook();
        } catch (...) {
            // A failing rollback stays silent so that the exception from the work is the one
            // passed on.
            exec("ROLLBACK", false);
            throw;
        }
        if (!exec("COMMIT", false)) {
            // A commit that fails leaves the transaction open: end it, so the next one can begin.
            const std::string message = std::string("SQLite commit: ") + sqlite3_errmsg(db_);
            exec("ROLLBACK", false);
            throw StorageError(message);
        }
    }

    // WAL with synchronous=NORMAL may lose the last commits at a power cut; a purchase's credit must not,
    // so its commit syncs the log (synchronous=FULL) before the reply goes out.
    void durableTransaction(const std::function<void(SqlSession&)>& work) override {
        std::lock_guard lock(mutex_);
        // Set before BEGIN, because SQLite does not change this level inside a transaction.
        exec("PRAGMA synchronous=FULL", true);
        try {
            run(work);
        } catch (...) {
            exec("PRAGMA synchronous=NORMAL", false);
            throw;
        }
        exec("PRAGMA synchronous=NORMAL", false);
    }

    std::string kind() const override { return "sqlite"; }

  private:
    bool exec(const char* sql, bool throwOnError) {
        char* message = nullptr;
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
        const std::string text = message ? message : "";
        sqlite3_free(message);
        if (rc != SQLITE_OK && throwOnError) throw StorageError("SQLite " + std::string(sql) + ": " + text);
        return rc == SQLITE_OK;
    }

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

}  // namespace

std::unique_ptr<Storage> openSqlite(const std::string& path, std::string& error) {
    auto storage = std::make_unique<SqliteStorage>();
    if (!storage->open(path, error)) return nullptr;
    return storage;
}

}  // namespace backend
