// The SQLite engine: prepared statements with bound parameters, each transaction begun at once for writing.
#include "hosts/board/sqlite_store.h"

#include <sqlite3.h>

#include <filesystem>
#include <regex>
#include <stdexcept>

namespace {

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// One prepared statement with its parameters bound, finalised when it goes.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql, const std::vector<SqlValue>& parameters) : db_(db) {
        // The shared statements number their parameters $1, $2, ...; SQLite's own form is ?1, ?2, ...
        const std::string text = std::regex_replace(sql, std::regex(R"(\$(\d+))"), "?$1");
        if (sqlite3_prepare_v2(db, text.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) fail(db, "cannot prepare");
        for (std::size_t i = 0; i < parameters.size(); ++i) bind(static_cast<int>(i + 1), parameters[i]);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Steps once: true while it gives a row.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(db_, "cannot run a statement");
        return rc == SQLITE_ROW;
    }
    SqlRow row() const {
        SqlRow r;
        for (int i = 0; i < sqlite3_column_count(stmt_); ++i) {
            const void* data = sqlite3_column_blob(stmt_, i);  // a number comes as its text
            r.emplace_back(data ? std::string(static_cast<const char*>(data), sqlite3_column_bytes(stmt_, i)) : "");
        }
        return r;
    }

private:
    void bind(int i, const SqlValue& value) {
        int rc = SQLITE_OK;
        if (const auto* n = std::get_if<long long>(&value)) {
            rc = sqlite3_bind_int64(stmt_, i, *n);
        } else if (const auto* s = std::get_if<std::string>(&value)) {
            rc = sqlite3_bind_text(stmt_, i, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        } else {
            const std::string& b = std::get<SqlBytes>(value).bytes;
            rc = sqlite3_bind_blob(stmt_, i, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) fail(db_, "cannot bind a parameter");
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

void run(sqlite3* db, const char* sql) { Statement(db, sql, {}).step(); }

class SqliteTransaction : public SqlTransaction {
public:
    SqliteTransaction(sqlite3* db, std::mutex& mutex) : lock_(mutex), db_(db) { ::run(db_, "BEGIN IMMEDIATE"); }
    ~SqliteTransaction() override {
        if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    long long run(const std::string& sql, const std::vector<SqlValue>& parameters) override {
        Statement(db_, sql, parameters).step();
        return sqlite3_changes(db_);
    }
    std::vector<SqlRow> rows(const std::string& sql, const std::vector<SqlValue>& parameters) override {
        Statement s(db_, sql, parameters);
        std::vector<SqlRow> out;
        while (s.step()) out.push_back(s.row());
        return out;
    }
    void commit() override {
        ::run(db_, "COMMIT");
        done_ = true;
    }

private:
    std::unique_lock<std::mutex> lock_;
    sqlite3* db_;
    bool done_ = false;
};

}  // namespace

SqliteDatabase::SqliteDatabase(const std::string& folder) {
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
    run(db_, "PRAGMA journal_mode = WAL");
    run(db_, "PRAGMA synchronous = FULL");
    run(db_, "PRAGMA foreign_keys = ON");
}

SqliteDatabase::~SqliteDatabase() { sqlite3_close(db_); }

std::unique_ptr<SqlTransaction> SqliteDatabase::begin() { return std::make_unique<SqliteTransaction>(db_, mutex_); }

// SQLite's online backup, page by page while other connections go on writing (a change in the middle
// starts it again), into a file beside the copy that takes its name once whole.
void SqliteDatabase::backupTo(const std::string& file) {
    const std::string partial = file + ".partial";
    std::filesystem::remove(partial);
    sqlite3* copy = nullptr;
    if (sqlite3_open_v2(partial.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const std::string why = copy ? sqlite3_errmsg(copy) : "out of memory";
        sqlite3_close(copy);
        throw std::runtime_error("cannot make " + partial + ": " + why);
    }
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db_, "main");
    int rc = SQLITE_ERROR;
    if (backup) {
        while ((rc = sqlite3_backup_step(backup, 256)) == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(5);
        sqlite3_backup_finish(backup);
    }
    const std::string why = sqlite3_errmsg(copy);
    sqlite3_close(copy);
    if (rc != SQLITE_DONE) {
        std::filesystem::remove(partial);
        throw std::runtime_error("cannot copy the board to " + file + ": " + why);
    }
    std::filesystem::rename(partial, file);
}
