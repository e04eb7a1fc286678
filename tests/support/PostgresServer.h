// A private PostgreSQL server for tests and benchmarks: Debian's binaries, a temporary folder, a free
// loopback port, run as the `postgres` account when the process is root (initdb refuses root).
#pragma once

#include <libpq-fe.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

// A loopback port nothing listens on at the moment of asking.
inline int freeLoopbackPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(s);
    return ntohs(a.sin_port);
}

// Drops every table of the server's database, so that a test starts on empty tables also when the tests
// share one process.
inline void emptyDatabase(const std::string& address) {
    PGconn* c = PQconnectdb(address.c_str());
    PQclear(
        PQexec(c, "SET client_min_messages TO warning; DROP SCHEMA public CASCADE; CREATE SCHEMA public;"));
    PQfinish(c);
}

class PostgresServer {
  public:
    // One server per process, started on first use and stopped at exit.
    static PostgresServer& shared() {
        static PostgresServer server;
        return server;
    }

    bool running() const { return why_.empty(); }
    // Why it could not start: the text of the skip line.
    const std::string& why() const { return why_; }
    // "postgresql://postgres@127.0.0.1:PORT/postgres"
    const std::string& address() const { return address_; }
    // Drops every table, so that each test starts on empty tables also when the tests share the server.
    void emptyTables() const { emptyDatabase(address_); }

    ~PostgresServer() {
        if (started_) run(ctl_ + " -D " + dir_ + "/data -m immediate stop >/dev/null 2>&1");
        if (!dir_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
        }
    }

  private:
    PostgresServer() {
        const std::string bin = findBin();
        if (bin.empty()) {
            why_ = "no PostgreSQL server binaries (initdb) in /usr/lib/postgresql/*/bin";
            return;
        }
        ctl_ = bin + "/pg_ctl";
        char pattern[] = "/tmp/vantoril-pg-XXXXXX";
        if (!::mkdtemp(pattern)) {
            why_ = "no temporary folder";
            return;
        }
        dir_ = pattern;
        asPostgres_ = ::geteuid() == 0;
        if (asPostgres_ && run("chown postgres " + dir_) != 0) {
            why_ = "the postgres account cannot own " + dir_;
            return;
        }
        if (run(bin + "/initdb -D " + dir_ + "/data -A trust -U postgres --no-sync -E UTF8 >" + dir_ +
                "/initdb.log 2>&1") != 0) {
            why_ = "initdb failed (see " + dir_ + "/initdb.log)";
            return;
        }
        const int port = freeLoopbackPort();
        const std::string options = "-p " + std::to_string(port) + " -k " + dir_ +
                                    " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200";
        if (run(ctl_ + " -D " + dir_ + "/data -o '" + options + "' -w -t 20 -l " + dir_ +
                "/server.log start >/dev/null 2>&1") != 0) {
            why_ = "the server did not start within 20 s (see " + dir_ + "/server.log)";
            return;
        }
        started_ = true;
        address_ = "postgresql://postgres@127.0.0.1:" + std::to_string(port) + "/postgres";
    }

    static std::string findBin() {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
            if (std::filesystem::exists(entry.path() / "bin" / "initdb"))
                return (entry.path() / "bin").string();
        return "";
    }
    int run(const std::string& command) const {
        const std::string line = asPostgres_ && command.rfind("chown", 0) != 0
                                     ? "runuser -u postgres -- sh -c \"" + command + "\""
                                     : command;
        return std::system(line.c_str());
    }

    std::string dir_, ctl_, address_, why_;
    bool asPostgres_ = false, started_ = false;
};

// Where a test of both storages keeps its data: the shared PostgreSQL server, emptied, for
// "postgresql", else a SQLite file in `folder`. Empty, with `why` said, when PostgreSQL cannot start.
inline std::string storageAddressFor(const std::string& kind, const std::filesystem::path& folder,
                                     std::string& why) {
    if (kind != "postgresql") return "sqlite:" + (folder / "backend.db").string();
    auto& pg = PostgresServer::shared();
    if (!pg.running()) {
        why = pg.why();
        return "";
    }
    pg.emptyTables();
    return pg.address();
}

}  // namespace testsupport
