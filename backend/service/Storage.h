// The game service's storage: one interface over SQLite and PostgreSQL, the same SQL text on both.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace backend {

// A value bound to a statement parameter ($1, $2, ...). Values are always bound, never spliced into SQL.
using SqlParam = std::variant<std::nullptr_t, int64_t, std::string>;
// One result row: each column as text, nothing for NULL.
using SqlRow = std::vector<std::optional<std::string>>;

// A statement or the connection failed. `beforeCommit` tells whether the transaction was surely rolled
// back (true) or failed while committing, when it may or may not have been kept (false).
class StorageError : public std::runtime_error {
  public:
    explicit StorageError(const std::string& what, bool beforeCommit = true, bool uniqueViolation = false)
        : std::runtime_error(what), beforeCommit_(beforeCommit), uniqueViolation_(uniqueViolation) {}
    bool beforeCommit() const { return beforeCommit_; }
    // A row was refused because another, committed meanwhile, already holds its unique key.
    bool uniqueViolation() const { return uniqueViolation_; }

  private:
    bool beforeCommit_;
    bool uniqueViolation_;
};

// The statements of one transaction, on one connection. Throws StorageError.
class SqlSession {
  public:
    virtual ~SqlSession() = default;
    virtual std::vector<SqlRow> query(const std::string& sql, const std::vector<SqlParam>& params = {}) = 0;
    // Rows changed by an INSERT, UPDATE or DELETE.
    virtual int64_t execute(const std::string& sql, const std::vector<SqlParam>& params = {}) = 0;
};

class Storage {
  public:
    virtual ~Storage() = default;
    // Runs `work` in one transaction: committed when it returns, rolled back when it throws (the
    // exception is passed on). Callable from many threads at once.
    virtual void transaction(const std::function<void(SqlSession&)>& work) = 0;
    // The same, with the commit on disk before it returns, whatever the store's usual durability.
    virtual void durableTransaction(const std::function<void(SqlSession&)>& work) { transaction(work); }
    // "sqlite" or "postgresql".
    virtual std::string kind() const = 0;
    // Test hook: runs inside every transaction just before its commit; a throw rolls the work back.
    std::function<void()> beforeCommitHook;

  protected:
    void runBeforeCommitHook() {
        if (beforeCommitHook) beforeCommitHook();
    }
};

// Opens "sqlite:PATH" or "postgresql://..." (also "postgres://...") and brings its tables to the newest
// migration. Nothing, with `error` set, when the address is of neither kind or cannot be opened.
std::unique_ptr<Storage> openStorage(const std::string& address, std::string& error);

// The numbered schema steps, oldest first; each runs once, in its own transaction.
struct Migration {
    int version;
    std::vector<std::string> statements;
};
const std::vector<Migration>& migrations();
// Applies the steps not yet recorded in schema_migrations.
void migrate(Storage& storage);

// Reads a column as a whole number (0 for NULL or text that is not one).
int64_t columnInt(const std::optional<std::string>& cell);

}  // namespace backend
