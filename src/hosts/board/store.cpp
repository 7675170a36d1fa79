// The board's schema, migrations and statements, and the store's work over either engine.
#include "hosts/board/store.h"

#include <algorithm>
#include <regex>
#include <stdexcept>

#include "hosts/board/names.h"
#include "hosts/board/pg_store.h"
#include "hosts/board/sqlite_store.h"
#include "platform/cp437.h"

namespace {

const char* const kMigrationsTable = "CREATE TABLE IF NOT EXISTS board_migrations (version INTEGER PRIMARY KEY)";
const char* const kMigrationApplied = "SELECT COUNT(*) FROM board_migrations WHERE version = $1";
const char* const kMigrationMark = "INSERT INTO board_migrations (version) VALUES ($1)";
const char* const kInsertReplay =
    "INSERT INTO replays (id, body, received) VALUES ($1, $2, $3) ON CONFLICT (id) DO NOTHING";
const char* const kReplayKnown = "SELECT COUNT(*) FROM replays WHERE id = $1";
const char* const kInsertThrow =
    "INSERT INTO throws (replay_id, seq, name, distance_cm, slow, round, received, fingerprint, canonical) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)";
// Each name's best throw is kept in best_throws as throws arrive, so that a read never scans the throws.
// A throw takes a name's line when it is longer, or as long and earlier in the board's order (received,
// replay, place in it): the earlier of two equal throws keeps its place, as a record stands until beaten.
// Names are kept as their first holder wrote them (a look-alike is refused), so the name is the line's key.
const char* const kTakeBest =
    "INSERT INTO best_throws (name, distance_cm, received, replay_id, seq) VALUES ($1, $2, $3, $4, $5) "
    "ON CONFLICT (name) DO UPDATE SET distance_cm = excluded.distance_cm, received = excluded.received, "
    "replay_id = excluded.replay_id, seq = excluded.seq "
    "WHERE excluded.distance_cm > best_throws.distance_cm OR (excluded.distance_cm = best_throws.distance_cm "
    "AND (excluded.received, excluded.replay_id, excluded.seq) < "
    "(best_throws.received, best_throws.replay_id, best_throws.seq))";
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
    "WHERE name = $1 AND slow = 0 AND hidden IS NULL AND canonical IS NOT NULL "
    "ORDER BY distance_cm DESC, received, replay_id, seq LIMIT 1";
const char* const kHiddenOf = "SELECT COUNT(*), MAX(hidden) FROM throws WHERE replay_id = $1 AND hidden IS NOT NULL";
const char* const kNameHolder = "SELECT name FROM names WHERE canonical = $1";
const char* const kInsertName =
    "INSERT INTO names (canonical, name, received) VALUES ($1, $2, $3) ON CONFLICT (canonical) DO NOTHING";
const char* const kThrowOfFingerprint = "SELECT name, received, replay_id, seq FROM throws WHERE fingerprint = $1";
// The listed throws: not slow, of a name the board holds.
#define VM_LISTED "slow = 0 AND hidden IS NULL AND canonical IS NOT NULL"
// Of the listed throws, those before ($1 distance, $2 received, $3 replay, $4 seq) in the lists' order.
#define VM_BEFORE                                                                                      \
    "(distance_cm > $1 OR (distance_cm = $1 AND (received < $2 OR (received = $2 AND (replay_id < $3 " \
    "OR (replay_id = $3 AND seq < $4))))))"
const char* const kThrowsBefore = "SELECT COUNT(*) FROM throws WHERE " VM_LISTED " AND " VM_BEFORE;
const char* const kNamesBefore =
    "SELECT COUNT(DISTINCT canonical) FROM throws WHERE " VM_LISTED " AND canonical <> $5 AND " VM_BEFORE;
const char* const kNameBest =
    "SELECT distance_cm, received, replay_id, seq FROM throws WHERE canonical = $1 AND slow = 0 AND hidden IS NULL "
    "ORDER BY distance_cm DESC, received, replay_id, seq LIMIT 1";
const char* const kBestPerName =
    "SELECT name, distance_cm, 0, received, replay_id, 0 FROM best_throws "
    "ORDER BY distance_cm DESC, received, replay_id, seq LIMIT $1";
const char* const kTopThrows = "SELECT name, distance_cm, slow, received, replay_id, round FROM throws WHERE " VM_LISTED
                               " ORDER BY distance_cm DESC, received, replay_id, seq LIMIT $1";
const char* const kNamedThrows =
    "SELECT name, distance_cm, slow, received, replay_id, round FROM throws WHERE canonical = $2 AND hidden IS NULL "
    "ORDER BY distance_cm DESC, received, replay_id, seq LIMIT $1";
const char* const kUnnamedThrows =
    "SELECT replay_id, seq, name, received FROM throws WHERE canonical IS NULL ORDER BY received, replay_id, seq";
const char* const kNameThrow = "UPDATE throws SET canonical = $1 WHERE replay_id = $2 AND seq = $3";
const char* const kReplayBody = "SELECT body FROM replays WHERE id = $1";
const char* const kUnjudged =
    "SELECT DISTINCT replay_id, received FROM throws WHERE fingerprint IS NULL AND hidden IS NULL ORDER BY received, "
    "replay_id";
const char* const kFitThrow =
    "UPDATE throws SET fingerprint = $3, slow = CASE WHEN slow = 1 OR $4 = 1 THEN 1 ELSE 0 END "
    "WHERE replay_id = $1 AND seq = $2";
const char* const kHideThrow = "UPDATE throws SET hidden = $3 WHERE replay_id = $1 AND seq = $2";
const char* const kReplayCount = "SELECT COUNT(*) FROM replays";
const char* const kThrowCount = "SELECT COUNT(*) FROM throws";
// The rooms open in the board processes that share the database: which process holds each (its address
// for the other processes), and when its owner last said it still holds it (seconds since 1970).
const char* const kOpenRoom = "INSERT INTO open_rooms (id, code, owner, opened, seen) VALUES ($1, $2, $3, $4, $4)";
const char* const kOpenRoomAgain =
    "INSERT INTO open_rooms (id, code, owner, opened, seen) VALUES ($1, $2, $3, $4, $4) ON CONFLICT DO NOTHING";
const char* const kFindRoom = "SELECT id, owner FROM open_rooms WHERE id = $1 OR code = $1";
const char* const kForgetRoom = "DELETE FROM open_rooms WHERE id = $1 AND owner = $2";
const char* const kRoomsOf = "SELECT id FROM open_rooms WHERE owner = $1";
const char* const kRoomsSeen = "UPDATE open_rooms SET seen = $2 WHERE owner = $1";
const char* const kForgetRoomsOf = "DELETE FROM open_rooms WHERE owner = $1";
const char* const kForgetUnseenRooms = "DELETE FROM open_rooms WHERE seen < $1";
const char* const kKeepSecret = "INSERT INTO board_secrets (name, value) VALUES ($1, $2) ON CONFLICT (name) DO NOTHING";
const char* const kSecret = "SELECT value FROM board_secrets WHERE name = $1";

long long number(const std::string& text) { return std::stoll(text); }

// The places of a stored throw and of its name's line, counted within the transaction.
void placeOf(SqlTransaction& t, ThrowOutcome& out, const std::string& id, long long seq, const std::string& received) {
    const VerifiedThrow& w = out.verified;
    if (!w.slow) {
        const long long d = w.distanceCm;
        out.rank = 1 + static_cast<int>(number(t.rows(kThrowsBefore, {d, received, id, seq}).at(0).at(0)));
    }
    const std::vector<SqlRow> best = t.rows(kNameBest, {w.canonical});
    if (best.empty()) return;
    const SqlRow& b = best[0];
    out.nameBest = std::stoi(b.at(0));
    out.nameRank =
        1 + static_cast<int>(number(
                t.rows(kNamesBefore, {number(b.at(0)), b.at(1), b.at(2), number(b.at(3)), w.canonical}).at(0).at(0)));
}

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
        // The throw itself (what its frames did, whatever else its replay holds): a throw is its first
        // sender's. Throws stored before it came have none.
        "ALTER TABLE throws ADD COLUMN fingerprint TEXT",
        "CREATE UNIQUE INDEX throws_by_fingerprint ON throws (fingerprint)",
        // The name's canonical form (names.h): look-alike names are one name.
        "ALTER TABLE throws ADD COLUMN canonical TEXT",
        // Each canonical name and the name as its first holder wrote it, which its line shows.
        "CREATE TABLE names (canonical TEXT PRIMARY KEY, name TEXT NOT NULL, received TEXT NOT NULL)",
        "CREATE INDEX throws_by_canonical ON throws (canonical, distance_cm DESC, received, replay_id, seq)",
        // The online rooms of the board processes that share one database, and the secrets they share.
        "CREATE TABLE open_rooms (id TEXT PRIMARY KEY, code TEXT NOT NULL UNIQUE, owner TEXT NOT NULL, "
        "opened BIGINT NOT NULL, seen BIGINT NOT NULL)",
        "CREATE INDEX open_rooms_by_owner ON open_rooms (owner)",
        "CREATE TABLE board_secrets (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
    };
    return migrations;
}

Store::Store(std::unique_ptr<SqlDatabase> database) : database_(std::move(database)) {
    migrate();
    fillCanonicalNames();
}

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

// Throws stored before names had their canonical form get it, the earliest first, so that each name's
// first holder keeps the line; a name the rules refuse, or one that only looks like an earlier holder's,
// stays without and is on no list.
void Store::fillCanonicalNames() {
    auto t = database_->begin();
    const std::vector<SqlRow> unnamed = t->rows(kUnnamedThrows, {});
    if (unnamed.empty()) return;
    std::vector<std::string> offTheList;
    for (const SqlRow& r : unnamed) {
        const std::string name = cp437(r.at(2));
        const std::string canonical = toUtf8(canonicalName(name));
        if (!nameRefusal(name)) t->run(kInsertName, {canonical, r.at(2), r.at(3)});
        if (nameRefusal(name) || t->rows(kNameHolder, {canonical}).at(0).at(0) != r.at(2)) {
            offTheList.push_back(r.at(2));
            continue;
        }
        t->run(kNameThrow, {canonical, r.at(0), number(r.at(1))});
    }
    // The lines kept for names that now stand on no list are made again from what of them is listed.
    for (const std::string& name : offTheList) {
        t->run(kForgetBest, {name});
        t->run(kBestOfName, {name});
    }
    t->run(kNextVersion, {});
    t->commit();
}

Submission Store::add(const std::string& id, const std::string& bytes, const std::vector<VerifiedThrow>& throws,
                      const std::string& received) {
    auto t = database_->begin();
    Submission out;
    out.fresh = t->rows(kReplayKnown, {id}).at(0).at(0) == "0";
    if (out.fresh) t->run(kInsertReplay, {id, SqlBytes{bytes}, received});
    for (std::size_t seq = 0; seq < throws.size(); ++seq) {
        ThrowOutcome o{throws[seq], std::nullopt};
        const VerifiedThrow& w = o.verified;
        const std::vector<SqlRow> holder = t->rows(kNameHolder, {w.canonical});
        const std::vector<SqlRow> copied = t->rows(kThrowOfFingerprint, {w.fingerprint});
        if (w.nameRefusal) {
            o.refusal = w.nameRefusal;
        } else if (!holder.empty() && holder[0].at(0) != w.name) {
            o.refusal = Refusal{
                RefusalCode::NameLookAlike, "the name only looks like another player's", {w.name, holder[0].at(0)}};
        } else if (!copied.empty() && (copied[0].at(2) != id || copied[0].at(3) != std::to_string(seq))) {
            o.refusal = Refusal{RefusalCode::Copy,
                                "the board holds this very throw already",
                                {copied[0].at(0), copied[0].at(1).substr(0, 10)}};
        } else if (out.fresh && copied.empty()) {
            t->run(kInsertName, {w.canonical, w.name, received});
            t->run(kInsertThrow, {id, static_cast<long long>(seq), w.name, static_cast<long long>(w.distanceCm),
                                  static_cast<long long>(w.slow ? 1 : 0), static_cast<long long>(w.round), received,
                                  w.fingerprint, w.canonical});
            if (!w.slow)
                t->run(kTakeBest,
                       {w.name, static_cast<long long>(w.distanceCm), received, id, static_cast<long long>(seq)});
        } else if (copied.empty()) {
            // The same replay, stored before, with a throw it did not store then (a name taken since, say):
            // the replay stays as it was stored.
            o.refusal = Refusal{
                RefusalCode::Copy, "the board holds this very replay already", {w.name, received.substr(0, 10)}};
        }
        out.throws.push_back(std::move(o));
    }
    for (std::size_t seq = 0; seq < out.throws.size(); ++seq) {
        ThrowOutcome& o = out.throws[seq];
        if (o.refusal) continue;
        const std::vector<SqlRow> stored = t->rows(kThrowOfFingerprint, {o.verified.fingerprint});
        placeOf(*t, o, id, static_cast<long long>(seq), stored.empty() ? received : stored[0].at(1));
    }
    if (!out.fresh) return out;
    if (out.stored() == 0) return out;  // nothing of it is the board's: the replay is not kept
    t->run(kNextVersion, {});
    t->commit();
    return out;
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
        out.push_back(
            {r.at(0), std::stoi(r.at(1)), r.at(2) != "0", r.at(3).substr(0, 10), r.at(4), std::stoi(r.at(5))});
    return out;
}

std::vector<BoardThrow> Store::namedThrows(const std::string& utf8Name, int limit, int& nameRank) {
    const std::string canonical = toUtf8(canonicalName(cp437(utf8Name)));
    auto t = database_->begin();
    std::vector<BoardThrow> out;
    for (const SqlRow& r : t->rows(kNamedThrows, {static_cast<long long>(limit), canonical}))
        out.push_back(
            {r.at(0), std::stoi(r.at(1)), r.at(2) != "0", r.at(3).substr(0, 10), r.at(4), std::stoi(r.at(5))});
    ThrowOutcome o;
    o.verified.canonical = canonical;
    o.verified.slow = true;  // only the name's place is asked
    placeOf(*t, o, "", 0, "");
    nameRank = o.nameRank;
    return out;
}

std::vector<BoardThrow> Store::bestPerName(int limit) { return listThrows(kBestPerName, limit); }
std::vector<BoardThrow> Store::topThrows(int limit) { return listThrows(kTopThrows, limit); }

std::vector<std::string> Store::replaysToJudgeAgain() {
    std::vector<std::string> ids;
    for (const SqlRow& r : database_->begin()->rows(kUnjudged, {})) ids.push_back(r.at(0));
    return ids;
}

void Store::judgeAgain(const std::string& id, const Verdict& verdict) {
    auto t = database_->begin();
    if (!verdict.accepted()) {
        t->run(kSetHidden, {id, "refused by the board's rules: " + verdict.reason()});
    } else {
        for (std::size_t seq = 0; seq < verdict.throws.size(); ++seq) {
            const VerifiedThrow& w = verdict.throws[seq];
            const std::vector<SqlRow> held = t->rows(kThrowOfFingerprint, {w.fingerprint});
            if (!held.empty() && !(held[0].at(2) == id && held[0].at(3) == std::to_string(seq))) {
                t->run(kHideThrow, {id, static_cast<long long>(seq),
                                    "a copy of " + held[0].at(0) + "'s throw of " + held[0].at(1).substr(0, 10)});
                continue;
            }
            t->run(kFitThrow, {id, static_cast<long long>(seq), w.fingerprint, static_cast<long long>(w.slow ? 1 : 0)});
        }
    }
    for (const SqlRow& name : t->rows(kNamesOf, {id})) {
        t->run(kForgetBest, {name.at(0)});
        t->run(kBestOfName, {name.at(0)});
    }
    t->run(kNextVersion, {});
    t->commit();
}

std::optional<std::string> Store::replay(const std::string& id) {
    const std::vector<SqlRow> found = database_->begin()->rows(kReplayBody, {id});
    if (found.empty()) return std::nullopt;
    return found[0].at(0);
}

long long Store::count(const std::string& sql) { return std::stoll(database_->begin()->rows(sql, {}).at(0).at(0)); }
long long Store::replayCount() { return count(kReplayCount); }
long long Store::throwCount() { return count(kThrowCount); }

bool Store::shared() const { return database_->sharedByProcesses(); }

void Store::openRoom(const std::string& id, const std::string& code, const std::string& owner, long long now) {
    auto t = database_->begin();
    t->run(kOpenRoom, {id, code, owner, now});
    t->commit();
}

std::optional<OpenRoom> Store::findRoom(const std::string& name) {
    const std::vector<SqlRow> found = database_->begin()->rows(kFindRoom, {name});
    if (found.empty()) return std::nullopt;
    return OpenRoom{found[0].at(0), found[0].at(1)};
}

void Store::forgetRoom(const std::string& id, const std::string& owner) {
    auto t = database_->begin();
    t->run(kForgetRoom, {id, owner});
    t->commit();
}

void Store::keepRooms(const std::string& owner, const std::vector<std::pair<std::string, std::string>>& held,
                      long long now, long long unseenBefore) {
    auto t = database_->begin();
    for (const SqlRow& r : t->rows(kRoomsOf, {owner}))
        if (std::none_of(held.begin(), held.end(), [&](const auto& h) { return h.first == r.at(0); }))
            t->run(kForgetRoom, {r.at(0), owner});
    // A room forgotten by the others while this process could not say it holds it is theirs to find again.
    for (const auto& [id, code] : held) t->run(kOpenRoomAgain, {id, code, owner, now});
    t->run(kRoomsSeen, {owner, now});
    t->run(kForgetUnseenRooms, {unseenBefore});
    t->commit();
}

void Store::forgetRoomsOf(const std::string& owner) {
    auto t = database_->begin();
    t->run(kForgetRoomsOf, {owner});
    t->commit();
}

std::string Store::secret(const std::string& name, const std::string& fresh) {
    auto t = database_->begin();
    t->run(kKeepSecret, {name, fresh});
    const std::string kept = t->rows(kSecret, {name}).at(0).at(0);
    t->commit();
    return kept;
}

std::unique_ptr<Store> openStore(const std::string& folder, const std::string& connection) {
    if (!connection.empty()) return std::make_unique<Store>(std::make_unique<PgDatabase>(connection));
    return std::make_unique<Store>(std::make_unique<SqliteDatabase>(folder));
}
