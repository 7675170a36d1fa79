// The PostgreSQL store: parameterised statements through libpqxx on a small pool of connections, a
// transaction for each stored replay; migrations taken in turn under an advisory lock, so that board
// processes started together migrate once.
#include "hosts/board/pg_store.h"

#include <pqxx/pqxx>

#include <regex>
#include <stdexcept>

namespace {
// The advisory lock the board's migrations are taken under.
constexpr long long kMigrationLock = 0x766d626f617264;  // "vmboard"
}  // namespace

struct PgStore::Connection {
    explicit Connection(const std::string& text) : c(text) {}
    pqxx::connection c;
};

class PgStore::Lease {
public:
    explicit Lease(PgStore& store) : store_(store) {
        std::unique_lock lock(store_.mutex_);
        store_.freed_.wait(lock, [this] { return !store_.free_.empty(); });
        connection_ = store_.free_.back();
        store_.free_.pop_back();
    }
    ~Lease() {
        {
            std::lock_guard lock(store_.mutex_);
            store_.free_.push_back(connection_);
        }
        store_.freed_.notify_one();
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    pqxx::connection& operator*() { return connection_->c; }

private:
    PgStore& store_;
    Connection* connection_ = nullptr;
};

PgStore::PgStore(const std::string& connection, int connections) {
    try {
        for (int i = 0; i < connections; ++i) {
            all_.push_back(std::make_unique<Connection>(connection));
            free_.push_back(all_.back().get());
        }
        migrate();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("cannot use the PostgreSQL database: ") + e.what());
    }
}

PgStore::~PgStore() = default;

void PgStore::migrate() {
    Lease c(*this);
    const auto& migrations = boardMigrations();
    for (std::size_t i = 0; i < migrations.size(); ++i) {
        pqxx::work t(*c);
        t.exec_params("SELECT pg_advisory_xact_lock($1)", kMigrationLock);
        t.exec(boardSql::kMigrationsTable);
        const long long version = static_cast<long long>(i + 1);
        if (t.exec_params(boardSql::kMigrationApplied, version)[0][0].as<long long>() != 0) continue;
        t.exec(std::regex_replace(migrations[i], std::regex(R"(\{binary\})"), "BYTEA"));
        t.exec_params(boardSql::kMigrationMark, version);
        t.commit();
    }
}

bool PgStore::add(const std::string& id, const std::string& bytes, const std::vector<VerifiedThrow>& throws,
                  const std::string& received) {
    Lease c(*this);
    pqxx::work t(*c);
    const pqxx::binarystring body(bytes.data(), bytes.size());
    if (t.exec_params(boardSql::kInsertReplay, id, body, received).affected_rows() == 0) return false;
    for (std::size_t seq = 0; seq < throws.size(); ++seq) {
        const VerifiedThrow& w = throws[seq];
        t.exec_params(boardSql::kInsertThrow, id, static_cast<long long>(seq), w.name, w.distanceCm, w.slow ? 1 : 0,
                      w.round, received);
    }
    t.commit();
    return true;
}

std::vector<BoardThrow> PgStore::listThrows(const char* sql, int limit) {
    Lease c(*this);
    pqxx::read_transaction t(*c);
    std::vector<BoardThrow> out;
    for (const auto& row : t.exec_params(sql, limit))
        out.push_back({row[0].as<std::string>(), row[1].as<int>(), row[2].as<int>() != 0,
                       row[3].as<std::string>().substr(0, 10), row[4].as<std::string>()});
    return out;
}

std::vector<BoardThrow> PgStore::bestPerName(int limit) { return listThrows(boardSql::kBestPerName, limit); }
std::vector<BoardThrow> PgStore::topThrows(int limit) { return listThrows(boardSql::kTopThrows, limit); }

std::optional<std::string> PgStore::replay(const std::string& id) {
    Lease c(*this);
    pqxx::read_transaction t(*c);
    const pqxx::result r = t.exec_params(boardSql::kReplayBody, id);
    if (r.empty()) return std::nullopt;
    const pqxx::binarystring body(r[0][0]);
    return body.str();
}

long long PgStore::count(const char* sql) {
    Lease c(*this);
    pqxx::read_transaction t(*c);
    return t.exec(sql)[0][0].as<long long>();
}

long long PgStore::replayCount() { return count(boardSql::kReplayCount); }
long long PgStore::throwCount() { return count(boardSql::kThrowCount); }
