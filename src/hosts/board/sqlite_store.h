// The board on SQLite: one database file in the board's folder, written through its write-ahead log with
// every commit synchronised to the disk; one connection, one transaction at a time.
#pragma once

#include <mutex>
#include <string>

#include "hosts/board/store.h"

struct sqlite3;

class SqliteDatabase : public SqlDatabase {
public:
    explicit SqliteDatabase(const std::string& folder);
    ~SqliteDatabase() override;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    std::unique_ptr<SqlTransaction> begin() override;
    const char* binaryType() const override { return "BLOB"; }
    const char* migrationLock() const override { return nullptr; }
    void backupTo(const std::string& file) override;

private:
    std::mutex mutex_;  // held by the transaction in progress
    sqlite3* db_ = nullptr;
};
