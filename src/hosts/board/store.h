// Where the board keeps its replays and throws: one interface over SQLite and PostgreSQL, which share one
// schema, one list of migrations and the same statements.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/board/verify.h"

// One stored throw, as the board lists it.
struct BoardThrow {
    std::string name;
    int distanceCm = 0;
    bool slow = false;
    std::string date;      // the day the board received its replay, YYYY-MM-DD (UTC)
    std::string replayId;  // the content id of its replay
};

// The migrations, in order; "{binary}" stands for the engine's type of a byte string. Each is applied
// once, in a transaction of its own, and numbered by its place in the list from 1.
const std::vector<std::string>& boardMigrations();

// The statements every store runs, with $1, $2, ... for their parameters.
namespace boardSql {
extern const char* const kInsertReplay;   // id, body, received: no row when the id is there already
extern const char* const kInsertThrow;    // replay id, seq, name, distance, slow, round, received
extern const char* const kBestPerName;    // limit: each name's longest throw that is not slow, the best first
extern const char* const kTopThrows;      // limit: the longest throws, slow ones included and marked
extern const char* const kReplayBody;     // id
extern const char* const kReplayCount;
extern const char* const kThrowCount;
extern const char* const kMigrationsTable;  // made when missing: the migrations applied, by number
extern const char* const kMigrationApplied;  // number: a count, 0 or 1
extern const char* const kMigrationMark;     // number
}  // namespace boardSql

class Store {
public:
    virtual ~Store() = default;
    // Stores the replay and its throws in one transaction, durable when it returns; false when the
    // replay was stored already (nothing changes then).
    virtual bool add(const std::string& id, const std::string& bytes, const std::vector<VerifiedThrow>& throws,
                     const std::string& received) = 0;
    virtual std::vector<BoardThrow> bestPerName(int limit) = 0;
    virtual std::vector<BoardThrow> topThrows(int limit) = 0;
    virtual std::optional<std::string> replay(const std::string& id) = 0;
    virtual long long replayCount() = 0;
    virtual long long throwCount() = 0;
};

// SQLite in folder/board.sqlite3 (the folder made when missing), or PostgreSQL when connection names one
// ("postgresql://..." or "host=... dbname=..."); migrated to the newest schema. Throws std::runtime_error
// with the reason when the database cannot be opened or migrated.
std::unique_ptr<Store> openStore(const std::string& folder, const std::string& connection);
