// The board on SQLite: one database file in the board's folder, written through its write-ahead log with
// every commit synchronised to the disk.
#pragma once

#include <mutex>
#include <string>

#include "hosts/board/store.h"

struct sqlite3;

class SqliteStore : public Store {
public:
    explicit SqliteStore(const std::string& folder);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    bool add(const std::string& id, const std::string& bytes, const std::vector<VerifiedThrow>& throws,
             const std::string& received) override;
    std::vector<BoardThrow> bestPerName(int limit) override;
    std::vector<BoardThrow> topThrows(int limit) override;
    std::optional<std::string> replay(const std::string& id) override;
    long long replayCount() override;
    long long throwCount() override;

private:
    void migrate();
    std::vector<BoardThrow> listThrows(const char* sql, int limit);
    long long count(const char* sql);

    std::mutex mutex_;  // one connection, one statement at a time
    sqlite3* db_ = nullptr;
};
