// The board's schema, migrations and statements, and the store's work over either engine.
#include "hosts/board/store.h"

#include <regex>
#include <stdexcept>

#include "hosts/board/pg_store.h"
#include "hosts/board/sqlite_store.h"

namespace {

const char* const kMigrationsTable = "CREATE TABLE IF NOT EXISTS board_migrations (version INTEGER PRIMARY KEY)";
const char* const kMigrationApplied = "SELECT COUNT(*) FROM board_migrations WHERE version = $1";
const char* const kMigrationMark = "INSERT INTO board_migrations (version) VALUES ($1)";
const char* const kInsertReplay =
    "INSERT INTO replays (id, body, received) VALUES ($1, $2, $3) ON CONFLICT (id) DO NOTHING";
const char* const kInsertThrow =
    "INSERT INTO throws (replay_id, seq, name, distance_cm, slow, round, received) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7)";
// Each name's best throw is kept in best_throws as throws arrive, so that a read never scans the throws.
// A throw takes a name's line when it is longer, or as long and earlier in the board's order (received,
// replay, place in it): the earlier of two equal throws keeps its place, as a record stands until beaten.
const char* const kTakeBest =
    "INSERT INTO best_throws (name, distance_cm, received, replay_id, seq) VALUES ($1, $2, $3, $4, $5) "
    "ON CONFLICT (name) DO UPDATE SET distance_cm = excluded.distance_cm, received = excluded.received, "
    "replay_id = excluded.replay_id, seq = excluded.seq "
    "WHERE excluded.distance_cm > best_throws.distance_cm OR (excluded.distance_cm = best_throws.distance_cm "
    "AND (excluded.received, excluded.replay_id, excluded.seq) < "
    "(best_throws.received, best_throws.replay_id, best_throws.seq))";
const char* const kBestPerName =
    "SELECT name, distance_cm, 0, received, replay_id FROM best_throws "
    "ORDER BY distance_cm DESC, received, replay_id, seq LIMIT $1";
const char* const kTopThrows =
    "SELECT name, distance_cm, slow, received, replay_id FROM throws WHERE hidden IS NULL "
    "ORDER BY distance_cm DESC, received, replay_id, seq LIMIT $1";
// Every change to the lists counts the store's version up, in the same transaction: each board process
// renews the answers it keeps when the version it sees is not the one they were made from.
const char* const kVersion = "SELECT version FROM board_version WHERE id = 1";
const char* const kNextVersion = "UPDATE board_version SET version = version + 1 WHERE id = 1";
// Hiding and showing a replay's throws, and the lines of the names they belong to made again.
const char* const kSetHidden = "UPDATE throws SET hidden = $2 WHERE replay_id = $1";
const char* const kSetShown = "UPDATE throws SET hidden = NULL WHERE replay_id = $1";
const char* const kNamesOf = "SELECT DISTINCT name FROM throws WHERE replay_id = $1";
const char* const kForgetBest = "DELETE FROM best_throws WHERE name = $1";
const char* const kBestOfName =
    "INSERT INTO best_throws (name, distance_cm, received, replay_id, seq) "
    "SELECT name, distance_cm, received, replay_id, seq FROM throws "
    "WHERE name = $1 AND slow = 0 AND hidden IS NULL "
    "ORDER BY distance_cm DESC, received, replay_id, seq LIMIT 1";
const char* const kHiddenOf = "SELECT COUNT(*), MAX(hidden) FROM throws WHERE replay_id = $1 AND hidden IS NOT NULL";
const char* const kReplayBody = "SELECT body FROM replays WHERE id = $1";
const char* const kReplayCount = "SELECT COUNT(*) FROM replays";
const char* const kThrowCount = "SELECT COUNT(*) FROM throws";

}  // namespace

void SqlDatabase::backupTo(const std::string&) {
    throw std::runtime_error("this database is copied with its own tools (pg_dump for PostgreSQL)");
}

const std::vector<std::string>& boardMigrations() {
    static const std::vector<std::string> migrations = {
        "CREATE TABLE replays (id TEXT PRIMARY KEY, body {binary} NOT NULL, received TEXT NOT NULL)",
        "CREATE TABLE throws (replay_id TEXT NOT NULL REFERENCES replays (id), seq INTEGER NOT NULL, "
        "name TEXT NOT NULL, distance_cm INTEGER NOT NULL, slow INTEGER NOT NULL, round INTEGER NOT NULL, "
        "received TEXT NOT NULL, PRIMARY KEY (replay_id, seq))",
        "CREATE INDEX throws_by_distance ON throws (distance_cm DESC, received, replay_id, seq)",
        "CREATE TABLE board_version (id INTEGER PRIMARY KEY, version BIGINT NOT NULL)",
        "INSERT INTO board_version (id, version) VALUES (1, 0)",
        "ALTER TABLE throws ADD COLUMN hidden TEXT",
        "CREATE INDEX throws_by_name ON throws (name, distance_cm DESC, received, replay_id, seq)",
        "CREATE TABLE best_throws (name TEXT PRIMARY KEY, distance_cm INTEGER NOT NULL, received TEXT NOT NULL, "
        "replay_id TEXT NOT NULL, seq INTEGER NOT NULL)",
        "CREATE INDEX best_throws_by_distance ON best_throws (distance_cm DESC, received, replay_id, seq)",
        // The lines of the throws stored before names kept their best.
        "INSERT INTO best_throws (name, distance_cm, received, replay_id, seq) "
        "SELECT name, distance_cm, received, replay_id, seq FROM ("
        " SELECT name, distance_cm, received, replay_id, seq, ROW_NUMBER() OVER ("
        "  PARTITION BY name ORDER BY distance_cm DESC, received, replay_id, seq) AS place"
        " FROM throws WHERE slow = 0) AS best WHERE place = 1",
    };
    return migrations;
}

Store::Store(std::unique_ptr<SqlDatabase> database) : database_(std::move(database)) { migrate(); }

void Store::migrate() {
    const auto& migrations = boardMigrations();
    for (std::size_t i = 0; i < migrations.size(); ++i) {
        auto t = database_->begin();
        if (const char* lock = database_->migrationLock()) t->rows(lock, {});
        t->run(kMigrationsTable, {});
        const long long version = static_cast<long long>(i + 1);
        if (t->rows(kMigrationApplied, {version}).at(0).at(0) != "0") continue;
        t->run(std::regex_replace(migrations[i], std::regex(R"(\{binary\})"), database_->binaryType()), {});
        t->run(kMigrationMark, {version});
        t->commit();
    }
}

bool Store::add(const std::string& id, const std::string& bytes, const std::vector<VerifiedThrow>& throws,
                const std::string& received) {
    auto t = database_->begin();
    if (t->run(kInsertReplay, {id, SqlBytes{bytes}, received}) == 0) return false;
    for (std::size_t seq = 0; seq < throws.size(); ++seq) {
        const VerifiedThrow& w = throws[seq];
        t->run(kInsertThrow, {id, static_cast<long long>(seq), w.name, static_cast<long long>(w.distanceCm),
                              static_cast<long long>(w.slow ? 1 : 0), static_cast<long long>(w.round), received});
        if (!w.slow)
            t->run(kTakeBest, {w.name, static_cast<long long>(w.distanceCm), received, id, static_cast<long long>(seq)});
    }
    t->run(kNextVersion, {});
    t->commit();
    return true;
}

long long Store::version() { return std::stoll(database_->begin()->rows(kVersion, {}).at(0).at(0)); }

long long Store::setHidden(const std::string& replayId, const std::optional<std::string>& reason) {
    auto t = database_->begin();
    const long long changed = reason ? t->run(kSetHidden, {replayId, *reason}) : t->run(kSetShown, {replayId});
    for (const SqlRow& name : t->rows(kNamesOf, {replayId})) {
        t->run(kForgetBest, {name.at(0)});
        t->run(kBestOfName, {name.at(0)});
    }
    t->run(kNextVersion, {});
    t->commit();
    return changed;
}

std::optional<std::string> Store::hiddenReason(const std::string& replayId) {
    const std::vector<SqlRow> found = database_->begin()->rows(kHiddenOf, {replayId});
    if (found.empty() || found[0].at(0) == "0") return std::nullopt;
    return found[0].at(1);
}

std::vector<BoardThrow> Store::listThrows(const std::string& sql, int limit) {
    std::vector<BoardThrow> out;
    for (const SqlRow& r : database_->begin()->rows(sql, {static_cast<long long>(limit)}))
        out.push_back({r.at(0), std::stoi(r.at(1)), r.at(2) != "0", r.at(3).substr(0, 10), r.at(4)});
    return out;
}

std::vector<BoardThrow> Store::bestPerName(int limit) { return listThrows(kBestPerName, limit); }
std::vector<BoardThrow> Store::topThrows(int limit) { return listThrows(kTopThrows, limit); }

std::optional<std::string> Store::replay(const std::string& id) {
    const std::vector<SqlRow> found = database_->begin()->rows(kReplayBody, {id});
    if (found.empty()) return std::nullopt;
    return found[0].at(0);
}

long long Store::count(const std::string& sql) { return std::stoll(database_->begin()->rows(sql, {}).at(0).at(0)); }
long long Store::replayCount() { return count(kReplayCount); }
long long Store::throwCount() { return count(kThrowCount); }

std::unique_ptr<Store> openStore(const std::string& folder, const std::string& connection) {
    if (!connection.empty()) return std::make_unique<Store>(std::make_unique<PgDatabase>(connection));
    return std::make_unique<Store>(std::make_unique<SqliteDatabase>(folder));
}
