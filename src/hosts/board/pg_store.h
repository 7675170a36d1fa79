// The board on PostgreSQL: a few connections of its own to a database that several board processes may
// share; every process sees what any of them stored.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hosts/board/store.h"

class PgStore : public Store {
public:
    explicit PgStore(const std::string& connection, int connections = 4);
    ~PgStore() override;

    bool add(const std::string& id, const std::string& bytes, const std::vector<VerifiedThrow>& throws,
             const std::string& received) override;
    std::vector<BoardThrow> bestPerName(int limit) override;
    std::vector<BoardThrow> topThrows(int limit) override;
    std::optional<std::string> replay(const std::string& id) override;
    long long replayCount() override;
    long long throwCount() override;

private:
    struct Connection;  // one connection to the database
    class Lease;        // one connection, taken from the free ones for one piece of work
    void migrate();
    std::vector<BoardThrow> listThrows(const char* sql, int limit);
    long long count(const char* sql);

    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<Connection>> all_;
    std::vector<Connection*> free_;
};
