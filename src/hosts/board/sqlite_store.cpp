// The SQLite store: prepared statements on one connection, a transaction for each stored replay.
#include "hosts/board/sqlite_store.h"

#include <sqlite3.h>

#include <filesystem>
#include <regex>
#include <stdexcept>

namespace {

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// One prepared statement, its parameters bound by number from 1, finalised when it goes.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        // The shared statements number their parameters $1, $2, ...; SQLite's own form is ?1, ?2, ...
        const std::string text = std::regex_replace(sql, std::regex(R"(\$(\d+))"), "?$1");
        if (sqlite3_prepare_v2(db, text.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) fail(db, "cannot prepare");
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& text(int i, const std::string& s) {
        check(sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& blob(int i, const std::string& s) {
        check(sqlite3_bind_blob(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& number(int i, long long n) {
        check(sqlite3_bind_int64(stmt_, i, n));
        return *this;
    }
    // Steps once: true while it gives a row.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(db_, "cannot run a statement");
        return rc == SQLITE_ROW;
    }
    std::string column(int i) const {
        const void* data = sqlite3_column_blob(stmt_, i);
        return data ? std::string(static_cast<const char*>(data), sqlite3_column_bytes(stmt_, i)) : std::string();
    }
    long long columnNumber(int i) const { return sqlite3_column_int64(stmt_, i); }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) fail(db_, "cannot bind a parameter");
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

void run(sqlite3* db, const char* sql) { Statement(db, sql).step(); }

// A transaction that rolls back unless committed.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : db_(db) { run(db_, "BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit() {
        run(db_, "COMMIT");
        done_ = true;
    }

private:
    sqlite3* db_;
    bool done_ = false;
};

}  // namespace

SqliteStore::SqliteStore(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string file = (std::filesystem::path(folder) / "board.sqlite3").string();
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("cannot open " + file + ": " + why);
    }
    sqlite3_busy_timeout(db_, 5000);
    Statement(db_, "PRAGMA journal_mode = WAL").step();
    run(db_, "PRAGMA synchronous = FULL");
    run(db_, "PRAGMA foreign_keys = ON");
    migrate();
}

SqliteStore::~SqliteStore() { sqlite3_close(db_); }

void SqliteStore::migrate() {
    run(db_, boardSql::kMigrationsTable);
    const auto& migrations = boardMigrations();
    for (std::size_t i = 0; i < migrations.size(); ++i) {
        Transaction t(db_);
        Statement done(db_, boardSql::kMigrationApplied);
        done.number(1, static_cast<long long>(i + 1)).step();
        if (done.columnNumber(0) != 0) continue;
        run(db_, std::regex_replace(migrations[i], std::regex(R"(\{binary\})"), "BLOB").c_str());
        Statement(db_, boardSql::kMigrationMark).number(1, static_cast<long long>(i + 1)).step();
        t.commit();
    }
}

bool SqliteStore::add(const std::string& id, const std::string& bytes, const std::vector<VerifiedThrow>& throws,
                      const std::string& received) {
    std::lock_guard lock(mutex_);
    Transaction t(db_);
    Statement(db_, boardSql::kInsertReplay).text(1, id).blob(2, bytes).text(3, received).step();
    if (sqlite3_changes(db_) == 0) return false;
    for (std::size_t seq = 0; seq < throws.size(); ++seq) {
        const VerifiedThrow& w = throws[seq];
        Statement(db_, boardSql::kInsertThrow)
            .text(1, id).number(2, static_cast<long long>(seq)).text(3, w.name).number(4, w.distanceCm)
            .number(5, w.slow ? 1 : 0).number(6, w.round).text(7, received)
            .step();
    }
    t.commit();
    return true;
}

std::vector<BoardThrow> SqliteStore::listThrows(const char* sql, int limit) {
    std::lock_guard lock(mutex_);
    Statement s(db_, sql);
    s.number(1, limit);
    std::vector<BoardThrow> out;
    while (s.step())
        out.push_back({s.column(0), static_cast<int>(s.columnNumber(1)), s.columnNumber(2) != 0,
                       s.column(3).substr(0, 10), s.column(4)});
    return out;
}

std::vector<BoardThrow> SqliteStore::bestPerName(int limit) { return listThrows(boardSql::kBestPerName, limit); }
std::vector<BoardThrow> SqliteStore::topThrows(int limit) { return listThrows(boardSql::kTopThrows, limit); }

std::optional<std::string> SqliteStore::replay(const std::string& id) {
    std::lock_guard lock(mutex_);
    Statement s(db_, boardSql::kReplayBody);
    s.text(1, id);
    if (!s.step()) return std::nullopt;
    return s.column(0);
}

long long SqliteStore::count(const char* sql) {
    std::lock_guard lock(mutex_);
    Statement s(db_, sql);
    s.step();
    return s.columnNumber(0);
}

long long SqliteStore::replayCount() { return count(boardSql::kReplayCount); }
long long SqliteStore::throwCount() { return count(boardSql::kThrowCount); }
