// The board's schema, migrations and statements, the same for both engines, and the choice of engine.
#include "hosts/board/store.h"

#include "hosts/board/pg_store.h"
#include "hosts/board/sqlite_store.h"

const std::vector<std::string>& boardMigrations() {
    static const std::vector<std::string> migrations = {
        "CREATE TABLE replays (id TEXT PRIMARY KEY, body {binary} NOT NULL, received TEXT NOT NULL)",
        "CREATE TABLE throws (replay_id TEXT NOT NULL REFERENCES replays (id), seq INTEGER NOT NULL, "
        "name TEXT NOT NULL, distance_cm INTEGER NOT NULL, slow INTEGER NOT NULL, round INTEGER NOT NULL, "
        "received TEXT NOT NULL, PRIMARY KEY (replay_id, seq))",
        "CREATE INDEX throws_by_distance ON throws (distance_cm DESC, received, replay_id, seq)",
    };
    return migrations;
}

namespace boardSql {
const char* const kInsertReplay =
    "INSERT INTO replays (id, body, received) VALUES ($1, $2, $3) ON CONFLICT (id) DO NOTHING";
const char* const kInsertThrow =
    "INSERT INTO throws (replay_id, seq, name, distance_cm, slow, round, received) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7)";
// The earlier of two equal throws keeps its place, as a record stands until it is beaten.
const char* const kBestPerName =
    "SELECT name, distance_cm, slow, received, replay_id FROM ("
    " SELECT name, distance_cm, slow, received, replay_id, seq, ROW_NUMBER() OVER ("
    "  PARTITION BY name ORDER BY distance_cm DESC, received, replay_id, seq) AS place"
    " FROM throws WHERE slow = 0) AS best "
    "WHERE place = 1 ORDER BY distance_cm DESC, received, replay_id, seq LIMIT $1";
const char* const kTopThrows =
    "SELECT name, distance_cm, slow, received, replay_id FROM throws "
    "ORDER BY distance_cm DESC, received, replay_id, seq LIMIT $1";
const char* const kReplayBody = "SELECT body FROM replays WHERE id = $1";
const char* const kReplayCount = "SELECT COUNT(*) FROM replays";
const char* const kThrowCount = "SELECT COUNT(*) FROM throws";
const char* const kMigrationsTable = "CREATE TABLE IF NOT EXISTS board_migrations (version INTEGER PRIMARY KEY)";
const char* const kMigrationApplied = "SELECT COUNT(*) FROM board_migrations WHERE version = $1";
const char* const kMigrationMark = "INSERT INTO board_migrations (version) VALUES ($1)";
}  // namespace boardSql

std::unique_ptr<Store> openStore(const std::string& folder, const std::string& connection) {
    if (!connection.empty()) return std::make_unique<PgStore>(connection);
    return std::make_unique<SqliteStore>(folder);
}
