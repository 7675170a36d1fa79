// The board's routes on cpp-httplib, its thread pool for connections and the workers' pool for replays.
#include "hosts/board/board_server.h"

#include <httplib.h>

#include <ctime>

#include "hosts/board/board_answers.h"
#include "hosts/board/content_id.h"
#include "hosts/board/rate_limit.h"
#include "hosts/board/work_pool.h"

namespace {

constexpr const char* kJson = "application/json";

// The moment as the board stores it: YYYY-MM-DDTHH:MM:SSZ.
std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

void answer(httplib::Response& res, const BoardAnswer& a) {
    res.status = a.status;
    res.set_content(a.json, kJson);
}

void refuse(httplib::Response& res, int status, RefusalCode code, const std::string& reason) {
    answer(res, refusalAnswer(status, code, reason));
}

// The page may be served from another address than the board: it may read the board and send replays.
void allowEveryOrigin(httplib::Server& server) {
    server.set_default_headers({{"Access-Control-Allow-Origin", "*"},
                                {"Access-Control-Allow-Methods", "GET, POST, OPTIONS"},
                                {"Access-Control-Allow-Headers", "Content-Type"},
                                {"X-Content-Type-Options", "nosniff"}});
    server.Options(R"(/api/.*)", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
}

// The limit a request asks for, within 1 to 100.
int limitOf(const httplib::Request& req) {
    if (!req.has_param("limit")) return 10;
    const std::string text = req.get_param_value("limit");
    int n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || n > 100) return 10;
        n = n * 10 + (c - '0');
    }
    return std::clamp(n, 1, 100);
}

}  // namespace

struct BoardServer::Impl {
    Impl(Store& s, const BoardConfig& c)
        : store(s), config(c), pool(c.workers, c.queueLength), limit(c.submitsPerMinute, c.submitBurst) {}

    void submit(const httplib::Request& req, httplib::Response& res);
    void records(const httplib::Request& req, httplib::Response& res);
    void replay(const httplib::Request& req, httplib::Response& res);
    void routes();

    Store& store;
    BoardConfig config;
    WorkPool pool;
    RateLimit limit;
    httplib::Server server;
};

void BoardServer::Impl::submit(const httplib::Request& req, httplib::Response& res) {
    if (!limit.take(req.remote_addr))
        return refuse(res, 429, RefusalCode::TooMany, "too many replays from one address: wait a minute");
    if (req.body.empty()) return refuse(res, 400, RefusalCode::NoBody, "the body holds no replay");
    auto verdict = pool.trySubmit(req.body, config.limits);
    if (!verdict) return refuse(res, 503, RefusalCode::Busy, "every worker of the board is busy: try again shortly");
    answer(res, answerSubmission(store, req.body, verdict->get(), utcNow()));
}

void BoardServer::Impl::records(const httplib::Request& req, httplib::Response& res) {
    res.set_header("Cache-Control", "no-cache");
    std::optional<std::string> name;
    if (req.has_param("name")) name = req.get_param_value("name");
    answer(res, answerRecords(store, limitOf(req), name));
}

void BoardServer::Impl::replay(const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    const std::optional<std::string> body = isContentId(id) ? store.replay(id) : std::nullopt;
    if (!body) return refuse(res, 404, RefusalCode::NoSuchReplay, "no replay of that id");
    res.set_header("Content-Disposition", "attachment; filename=\"" + id + ".vmr\"");
    res.set_header("Cache-Control", "public, max-age=31536000, immutable");  // the id is its content
    res.set_content(*body, "application/octet-stream");
}

void BoardServer::Impl::routes() {
    allowEveryOrigin(server);
    server.Post("/api/replays", [this](const auto& req, auto& res) { submit(req, res); });
    server.Get("/api/records", [this](const auto& req, auto& res) { records(req, res); });
    server.Get(R"(/api/replays/([0-9a-f]{64}))", [this](const auto& req, auto& res) { replay(req, res); });
    server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        // The HTTP library reads a form's body only up to 8 KiB, whatever the board's own limit: a replay
        // sent as a form (curl's default) is asked for again as what it is.
        if (res.status == 413 && req.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded"))
            refuse(res, 415, RefusalCode::NotOctetStream, "send the replay as application/octet-stream, not as a form");
        else if (res.status == 413) refuse(res, 413, RefusalCode::TooLarge, "the replay is larger than any game's");
        else if (res.body.empty())
            refuse(res, res.status, res.status == 404 ? RefusalCode::NoSuchAddress : RefusalCode::Failed,
                   res.status == 404 ? "no such address" : "refused");
    });
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr e) {
        std::string why = "the board failed";
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            why += std::string(": ") + x.what();
        } catch (...) {
        }
        refuse(res, 500, RefusalCode::Failed, why);
    });
}

BoardServer::BoardServer(Store& store, const BoardConfig& config) : impl_(std::make_unique<Impl>(store, config)) {
    httplib::Server& s = impl_->server;
    // Enough connection threads that the submissions waiting for a worker never take them all from readers.
    const std::size_t threads = 16 + config.workers + config.queueLength;
    s.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    s.set_payload_max_length(config.maxBody);
    s.set_read_timeout(10, 0);  // a sender that stalls gives its thread back
    s.set_write_timeout(10, 0);
    s.set_keep_alive_timeout(5);
    impl_->routes();
}

BoardServer::~BoardServer() = default;

int BoardServer::bind() {
    if (impl_->config.port == 0) return impl_->server.bind_to_any_port(impl_->config.host);
    return impl_->server.bind_to_port(impl_->config.host, impl_->config.port) ? impl_->config.port : -1;
}

void BoardServer::run() { impl_->server.listen_after_bind(); }
void BoardServer::stop() { impl_->server.stop(); }
