// The PostgreSQL engine: parameterised statements through libpqxx on a small pool of connections, each
// transaction on a connection of its own until it ends.
#include "hosts/board/pg_store.h"

#include <pqxx/pqxx>

#include <optional>
#include <stdexcept>

// One connection, made again when it was lost (the database restarted, the network went): a transaction
// begun on it after that reaches the database again by itself.
struct PgDatabase::Connection {
    explicit Connection(const std::string& text) : text(text), c(std::in_place, text) {}
    pqxx::connection& open() {
        if (!c || !c->is_open()) {
            c.reset();
            c.emplace(text);
        }
        return *c;
    }
    std::string text;
    std::optional<pqxx::connection> c;
};

namespace {

// The parameters as PostgreSQL's text forms: a byte string as "\x" and its bytes in hexadecimal.
std::vector<std::string> textForms(const std::vector<SqlValue>& parameters) {
    static const char kHex[] = "0123456789abcdef";
    std::vector<std::string> texts;
    for (const SqlValue& value : parameters) {
        if (const auto* n = std::get_if<long long>(&value)) {
            texts.push_back(std::to_string(*n));
        } else if (const auto* s = std::get_if<std::string>(&value)) {
            texts.push_back(*s);
        } else {
            std::string hex = "\\x";
            for (const unsigned char c : std::get<SqlBytes>(value).bytes) hex += {kHex[c >> 4], kHex[c & 15]};
            texts.push_back(std::move(hex));
        }
    }
    return texts;
}

class PgTransaction : public SqlTransaction {
public:
    PgTransaction(PgDatabase& database, PgDatabase::Connection* connection)
        : database_(database), connection_(connection), work_(std::make_unique<pqxx::work>(connectionOf())) {}
    ~PgTransaction() override {
        try {
            work_.reset();  // undone unless committed
        } catch (...) {
        }
        database_.giveBack(connection_);
    }
    long long run(const std::string& sql, const std::vector<SqlValue>& parameters) override {
        return static_cast<long long>(execute(sql, parameters).affected_rows());
    }
    std::vector<SqlRow> rows(const std::string& sql, const std::vector<SqlValue>& parameters) override {
        std::vector<SqlRow> out;
        for (const auto& row : execute(sql, parameters)) {
            SqlRow r;
            for (const auto& field : row)
                r.push_back(field.type() == kByteaType ? pqxx::binarystring(field).str() : field.c_str());
            out.push_back(std::move(r));
        }
        return out;
    }
    void commit() override { work_->commit(); }

private:
    static constexpr pqxx::oid kByteaType = 17;
    pqxx::connection& connectionOf();
    pqxx::result execute(const std::string& sql, const std::vector<SqlValue>& parameters) {
        const std::vector<std::string> texts = textForms(parameters);
        return work_->exec_params(sql, pqxx::prepare::make_dynamic_params(texts));
    }
    PgDatabase& database_;
    PgDatabase::Connection* connection_;
    std::unique_ptr<pqxx::work> work_;
};

pqxx::connection& PgTransaction::connectionOf() { return connection_->open(); }

}  // namespace

PgDatabase::PgDatabase(const std::string& connection, int connections) {
    try {
        for (int i = 0; i < connections; ++i) {
            all_.push_back(std::make_unique<Connection>(connection));
            free_.push_back(all_.back().get());
        }
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("cannot use the PostgreSQL database: ") + e.what());
    }
}

PgDatabase::~PgDatabase() = default;

PgDatabase::Connection* PgDatabase::take() {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [this] { return !free_.empty(); });
    Connection* c = free_.back();
    free_.pop_back();
    return c;
}

void PgDatabase::giveBack(Connection* connection) {
    {
        std::lock_guard lock(mutex_);
        free_.push_back(connection);
    }
    freed_.notify_one();
}

std::unique_ptr<SqlTransaction> PgDatabase::begin() {
    Connection* c = take();
    try {
        return std::make_unique<PgTransaction>(*this, c);
    } catch (...) {
        giveBack(c);
        throw;
    }
}
