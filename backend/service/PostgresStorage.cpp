// Storage on PostgreSQL through libpq: a connection per worker thread at a time, statements prepared once
// per connection.
#include <libpq-fe.h>

#include <list>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "service/StorageBackends.h"

namespace backend {
namespace {

constexpr Oid kInt8Oid = 20;
constexpr Oid kTextOid = 25;
// Compared with the SQLSTATE of a failed statement in `run`, so that a duplicate key reaches the
// caller marked apart from other failures.
constexpr std::string_view kUniqueViolation = "23505";

// One server session and the statements prepared in it. The two belong together: prepared
// statements live in the session, so the map is worthless for another connection and goes when
// this one closes.
struct Connection {
    PGconn* conn = nullptr;
    std::unordered_map<std::string, std::string> prepared;  // SQL text -> statement name
    // libpq wants `PQfinish` even after a failed connect, so this also covers the object `acquire`
    // drops when it throws.
    ~Connection() {
        if (conn) PQfinish(conn);
    }
};

// Reads the connection's latest error, so it must run before the next command on `conn` replaces
// that text.
std::string errorOf(PGconn* conn) {
    std::string text = conn ? PQerrorMessage(conn) : "no connection";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return "PostgreSQL: " + text;
}

// Owns one libpq result. Copying is deleted because two owners would clear the same result twice;
// `PQclear` accepts null.
class PgResult {
  public:
    explicit PgResult(PGresult* r) : r_(r) {}
    ~PgResult() { PQclear(r_); }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    PGresult* get() const { return r_; }

  private:
    PGresult* r_;
};

// Borrows the connection that `transaction` holds, so a session must not be kept after the work
// function returns.
class PgSession : public SqlSession {
  public:
    explicit PgSession(Connection& c) : c_(c) {}

    std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlParam>& params) override {
        PgResult r(run(sql, params));
        std::vector<SqlRow> rows;
        const int n = PQntuples(r.get()), cols = PQnfields(r.get());
        rows.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            SqlRow row(static_cast<size_t>(cols));
            // `PQgetvalue` gives an empty string for NULL too, so only the `PQgetisnull` test
            // keeps the two apart; a NULL cell stays default-constructed.
            for (int j = 0; j < cols; ++j)
                if (!PQgetisnull(r.get(), i, j))
                    row[static_cast<size_t>(j)] = std::string(
                        PQgetvalue(r.get(), i, j), static_cast<size_t>(PQgetlength(r.get(), i, j)));
            rows.push_back(std::move(row));
        }
        return rows;
    }

    int64_t execute(const std::string& sql, const std::vector<SqlParam>& params) override {
        PgResult r(run(sql, params));
        const char* changed = PQcmdTuples(r.get());
        // `PQcmdTuples` returns an empty string for commands without a row count, such as CREATE
        // TABLE; these report 0.
        return changed && *changed ? std::stoll(changed) : 0;
    }

  private:
    PGresult* run(const std::string& sql, const std::vector<SqlParam>& params) {
        // Text values carry their own length in the terminating NUL; a NUL inside a text cannot be sent.
        for (const auto& p : params)
            if (const auto* s = std::get_if<std::string>(&p); s && s->find('\0') != std::string::npos)
                throw StorageError("PostgreSQL: a text value holds a NUL character");
        std::vector<Oid> types;
        // Sized up front because `values` points into these strings: growing the vector later
        // could move them and leave the pointers dangling.
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        for (size_t i = 0; i < params.size(); ++i) {
            if (const auto* n = std::get_if<int64_t>(&params[i])) {
                texts[i] = std::to_string(*n);
                values[i] = texts[i].c_str();
                types.push_back(kInt8Oid);
            } else if (const auto* s = std::get_if<std::string>(&params[i])) {
                values[i] = s->c_str();
                types.push_back(kTextOid);
            } else {
                // Null parameter: its entry in `values` stays nullptr, which libpq sends as NULL,
                // and type 0 lets the server infer the type.
                types.push_back(0);
            }
        }
        auto it = c_.prepared.find(sql);
        if (it == c_.prepared.end()) {
            // Entries are never removed and are added only after a successful prepare, so the
            // map's size is an unused number: the first statement is "s0", the second "s1". A
            // rollback does not drop prepared statements, so the map stays right after one.
            const std::string name = "s" + std::to_string(c_.prepared.size());
            PgResult prep(PQprepare(c_.conn, name.c_str(), sql.c_str(), static_cast<int>(types.size()),
                                    types.empty() ? nullptr : types.data()));
            if (PQresultStatus(prep.get()) != PGRES_COMMAND_OK) throw StorageError(errorOf(c_.conn));
            it = c_.prepared.emplace(sql, name).first;
        }
        // The null lengths and formats mean that every parameter is NUL-terminated text, and the
        // final 0 asks for text results, which `query` copies as they come.
        PGresult* r = PQexecPrepared(c_.conn, it->second.c_str(), static_cast<int>(values.size()),
                                     values.empty() ? nullptr : values.data(), nullptr, nullptr, 0);
        const auto status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            // `state` points into `r`, so the comparison has to come before `PQclear`.
            const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
            const bool unique = state && std::string_view(state) == kUniqueViolation;
            PQclear(r);
            throw StorageError(errorOf(c_.conn), true, unique);
        }
        return r;
    }

    Connection& c_;
};

// Keeps idle connections for reuse. A connection in use is out of the list and owned by its
// transaction alone, so the mutex guards just the list, not the SQL work.
class PostgresStorage : public Storage {
  public:
    explicit PostgresStorage(std::string conninfo) : conninfo_(std::move(conninfo)) {}

    // Proves that the server can be reached by opening a connection, then leaves it in the pool
    // for the first transaction.
    bool check(std::string& error) {
        try {
            auto c = acquire();
            release(std::move(c));
            return true;
        } catch (const StorageError& e) {
            error = e.what();
            return false;
        }
    }

    // Runs `work` between BEGIN and COMMIT on one connection. An exception from `work` or from the
    // hook rolls back and is passed on to the caller.
    void transaction(const std::function<void(SqlSession&)>& work) override {
        std::unique_ptr<Connection> c = acquire();
        simple(*c, "BEGIN");
        try {
            PgSession session(*c);
            work(session);
            runBeforeCommitHook();
        } catch (...) {
            // A broken connection gets no ROLLBACK and is not pooled; unwinding closes it, and the
            // server then abandons the open transaction.
            if (PQstatus(c->conn) == CONNECTION_OK) {
                PQclear(PQexec(c->conn, "ROLLBACK"));
                release(std::move(c));
            }
            throw;
        }
        PgResult r(PQexec(c->conn, "COMMIT"));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
            // A broken connection at commit leaves the outcome unknown; any other failure rolled it back.
            const bool lost = PQstatus(c->conn) != CONNECTION_OK;
            // Copied before `release` takes the connection, since `c` is null after the move.
            const std::string message = errorOf(c->conn);
            if (!lost) release(std::move(c));
            throw StorageError(message, !lost);
        }
        release(std::move(c));
    }

    std::string kind() const override { return "postgresql"; }

  private:
    std::unique_ptr<Connection> acquire() {
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                auto c = std::move(idle_.front());
                idle_.pop_front();
                return c;
            }
        }
        // Connecting happens outside the lock, so a slow server does not hold up threads that
        // could take an idle connection.
        auto c = std::make_unique<Connection>();
        c->conn = PQconnectdb(conninfo_.c_str());
        if (PQstatus(c->conn) != CONNECTION_OK) throw StorageError(errorOf(c->conn));
        // Terse errors: the detail lines of a failed statement can quote the values it was given.
        PQsetErrorVerbosity(c->conn, PQERRORS_TERSE);
        PQclear(PQexec(c->conn, "SET client_min_messages TO warning"));
        return c;
    }
    void release(std::unique_ptr<Connection> c) {
        // Returning here destroys `c` and so closes the broken connection; the next `acquire`
        // never meets it.
        if (PQstatus(c->conn) != CONNECTION_OK) return;
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(c));
    }
    static void simple(Connection& c, const char* sql) {
        PgResult r(PQexec(c.conn, sql));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) throw StorageError(errorOf(c.conn));
    }

    std::string conninfo_;
    std::mutex mutex_;
    std::list<std::unique_ptr<Connection>> idle_;
};

}  // namespace

// Returns null with `error` filled when no connection can be made, so a bad connection string
// shows at startup rather than at the first request.
std::unique_ptr<Storage> openPostgres(const std::string& conninfo, std::string& error) {
    auto storage = std::make_unique<PostgresStorage>(conninfo);
    if (!storage->check(error)) return nullptr;
    return storage;
}

}  // namespace backend
