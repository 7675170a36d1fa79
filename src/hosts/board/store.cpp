// The board's schema, migrations and statements, and the store's work over either engine.
#include "hosts/board/store.h"

#include <regex>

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

}  // namespace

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
    }
    t->commit();
    return true;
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
