// Where the board keeps its replays and throws: one store over SQLite or PostgreSQL. The store's work is
// written once, as statements and the transactions around them; an engine only runs a statement with its
// parameters in a transaction. Both engines share one schema, one list of migrations and the statements.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "hosts/board/verify.h"

// One stored throw, as the board lists it.
struct BoardThrow {
    std::string name;
    int distanceCm = 0;
    bool slow = false;
    std::string date;      // the day the board received its replay, YYYY-MM-DD (UTC)
    std::string replayId;  // the content id of its replay
    int round = 0;
};

// What became of one throw of a submitted replay.
struct ThrowOutcome {
    VerifiedThrow verified;
    std::optional<Refusal> refusal;  // why it is not on the board (a copy, its name); none: stored
    int rank = 0;                    // stored and not slow: its place among the board's throws (from 1)
    int nameBest = 0;                // its name's best on the board, in hundredths (0: none yet)
    int nameRank = 0;                // the place of its name's line among the records (0: none)
};

struct Submission {
    bool fresh = false;  // false: the very same replay was stored before, and nothing changed
    std::vector<ThrowOutcome> throws;
    int stored() const {
        int n = 0;
        for (const ThrowOutcome& t : throws) n += t.refusal ? 0 : 1;
        return n;
    }
};

// A statement's parameter: a number, a text, or bytes.
struct SqlBytes {
    std::string bytes;
};
using SqlValue = std::variant<long long, std::string, SqlBytes>;
// A row of a result, each column's value as its text (a byte string as its bytes).
using SqlRow = std::vector<std::string>;

// One transaction of an engine: statements with $1, $2, ... for their parameters; undone unless committed.
class SqlTransaction {
public:
    virtual ~SqlTransaction() = default;
    // Runs the statement; the rows it changed.
    virtual long long run(const std::string& sql, const std::vector<SqlValue>& parameters) = 0;
    virtual std::vector<SqlRow> rows(const std::string& sql, const std::vector<SqlValue>& parameters) = 0;
    // Makes it durable: on the disk when commit returns.
    virtual void commit() = 0;
};

// An engine: what differs between SQLite and PostgreSQL.
class SqlDatabase {
public:
    virtual ~SqlDatabase() = default;
    virtual std::unique_ptr<SqlTransaction> begin() = 0;
    virtual const char* binaryType() const = 0;  // the column type of a byte string
    // A statement that makes the migrations of processes started together wait for each other, or null
    // when the transaction itself does (SQLite's takes the database's write lock at once).
    virtual const char* migrationLock() const = 0;
    // A consistent copy of the whole database in file, made while others may write; throws when the
    // engine has none of its own (PostgreSQL's is pg_dump).
    virtual void backupTo(const std::string& file);
    // Whether other board processes may use the same database at the same time (PostgreSQL's may).
    virtual bool sharedByProcesses() const { return false; }
};

// The migrations, in order; "{binary}" stands for the engine's type of a byte string. Each is applied
// once, in a transaction of its own, and numbered by its place in the list from 1.
const std::vector<std::string>& boardMigrations();

// An online room open in one of the board processes that share the database.
struct OpenRoom {
    std::string id;     // the room's 32 hex digits
    std::string owner;  // the address of its process's rooms for the other processes (ws://HOST:PORT)
};

class Store {
public:
    // Migrates the database to the newest schema.
    explicit Store(std::unique_ptr<SqlDatabase> database);

    // Stores the replay and those of its throws the board takes, in one transaction, durable when it
    // returns. A throw is refused when its name cannot stand (names.h), when its name only looks like a
    // name the board holds already (the same canonical form, another spelling: the first holder's line),
    // or when the board holds the very throw already (its fingerprint: a copy, named by its holder and
    // day). The replay is stored only when one of its throws is; not fresh when the very same replay was
    // stored before (nothing changes then, and its throws are told as they stand).
    Submission add(const std::string& id, const std::string& bytes, const std::vector<VerifiedThrow>& throws,
                   const std::string& received);
    // The store's version: it changes with every change to the lists, by any process on the database.
    long long version();
    // Keeps the replay's throws off the lists with the reason kept (or, with no reason, puts them back);
    // the throws it changed.
    long long setHidden(const std::string& replayId, const std::optional<std::string>& reason);
    // Why the replay's throws are kept off the lists, or nothing when they are not.
    std::optional<std::string> hiddenReason(const std::string& replayId);
    // Each name's longest throw that is not slow nor hidden, the best first; the earlier of two equal
    // ones first.
    std::vector<BoardThrow> bestPerName(int limit);
    // The longest throws that are not slow nor hidden: a slow throw is no throw of the board's lists.
    std::vector<BoardThrow> topThrows(int limit);
    // A name's own throws (by its canonical form: its look-alikes too), slow ones included and marked,
    // the longest first; with its line's place among the records (0: no line).
    std::vector<BoardThrow> namedThrows(const std::string& utf8Name, int limit, int& nameRank);
    std::optional<std::string> replay(const std::string& id);
    // The stored replays some throw of which has no fingerprint yet (stored before throws had one).
    std::vector<std::string> replaysToJudgeAgain();
    // Such a replay's throws judged by today's rules: refused, its throws are hidden with the reason;
    // else each throw gets its fingerprint and its slow flag, and one the board holds already elsewhere
    // (the earlier holder keeps it) is hidden as a copy. The names' lines are made again.
    void judgeAgain(const std::string& id, const Verdict& verdict);
    // A copy of the board in file (SQLite's online backup), consistent while it serves.
    void backup(const std::string& file) { database_->backupTo(file); }
    long long replayCount();
    long long throwCount();

    // The online rooms of board processes sharing the database (none on SQLite, where one process serves).
    bool shared() const;
    // The room is open in the process at owner; now in seconds since 1970. Throws when its id or code is
    // another's already.
    void openRoom(const std::string& id, const std::string& code, const std::string& owner, long long now);
    // The room of that id or code, wherever it is open.
    std::optional<OpenRoom> findRoom(const std::string& name);
    // The room is no longer open at owner (closed, or its owner does not answer).
    void forgetRoom(const std::string& id, const std::string& owner);
    // The owner holds the rooms held (each its id and code) and no others, as of now; the rooms that nobody
    // has said they hold since unseenBefore (their owner stopped without a word) are forgotten, whoever
    // owned them.
    void keepRooms(const std::string& owner, const std::vector<std::pair<std::string, std::string>>& held,
                   long long now, long long unseenBefore);
    // Every room of the owner forgotten: the process at that address starts, or stops.
    void forgetRoomsOf(const std::string& owner);
    // The secret of that name the processes share: the one kept in the database, or fresh, kept there now
    // when the database has none yet.
    std::string secret(const std::string& name, const std::string& fresh);

private:
    void migrate();
    void fillCanonicalNames();
    std::vector<BoardThrow> listThrows(const std::string& sql, int limit);
    long long count(const std::string& sql);

    std::unique_ptr<SqlDatabase> database_;
};

// SQLite in folder/board.sqlite3 (the folder made when missing), or PostgreSQL when connection names one
// ("postgresql://..." or "host=... dbname=..."). Throws std::runtime_error with the reason when the
// database cannot be opened or migrated.
std::unique_ptr<Store> openStore(const std::string& folder, const std::string& connection);
