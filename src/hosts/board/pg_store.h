// The board on PostgreSQL: a few connections of its own to a database that several board processes may
// share; every process sees what any of them stored.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hosts/board/store.h"

class PgDatabase : public SqlDatabase {
public:
    explicit PgDatabase(const std::string& connection, int connections = 4);
    ~PgDatabase() override;

    std::unique_ptr<SqlTransaction> begin() override;
    const char* binaryType() const override { return "BYTEA"; }
    // Processes started together take the migrations in turn.
    const char* migrationLock() const override { return "SELECT pg_advisory_xact_lock(7399)"; }
    bool sharedByProcesses() const override { return true; }

    struct Connection;  // one connection to the database

    // A connection taken from the free ones for one transaction, given back when the transaction goes.
    Connection* take();
    void giveBack(Connection* connection);

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<Connection>> all_;
    std::vector<Connection*> free_;
};
