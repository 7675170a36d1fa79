// The board's routes on the HTTP server; the workers' pool for replays and a small pool for the reads that
// need the database, so that neither waits for the other nor holds a connection's thread.
#include "hosts/board/board_server.h"

#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>

#include "hosts/board/board_answers.h"
#include "hosts/board/board_json.h"
#include "hosts/board/content_id.h"
#include "hosts/board/http_server.h"
#include "hosts/board/rate_limit.h"
#include "hosts/board/room_socket.h"
#include "hosts/board/submission.h"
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

HttpAnswer refusal(int status, RefusalCode code, const std::string& reason) {
    return HttpAnswer::text(status, refusalJson(Refusal{code, reason, {}}), kJson);
}

HttpAnswer jsonAnswer(const JsonAnswer& a) { return HttpAnswer::text(a.status, a.json, kJson); }

// The limit a request asks for: 10 when not given, nothing when it is no whole number from 1 to 100.
std::optional<int> limitOf(const HttpRequest& req) {
    std::string text;
    if (!req.queryValue("limit", text)) return 10;
    if (text.empty() || text.size() > 3) return std::nullopt;
    int n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > kMaxListed) return std::nullopt;
    return n;
}

HttpServerConfig serverConfig(const BoardConfig& c) {
    HttpServerConfig s;
    s.host = c.host;
    s.port = c.port;
    s.threads = c.threads;
    s.requestDeadline = c.requestDeadline;
    s.idleDeadline = c.idleDeadline;
    return s;
}

// Whether the If-None-Match header names the tag (or is "*").
bool matches(std::string_view ifNoneMatch, std::string_view etag) {
    if (ifNoneMatch.empty()) return false;
    return ifNoneMatch == "*" || ifNoneMatch.find(etag) != std::string_view::npos;
}

}  // namespace

struct BoardServer::Impl {
    Impl(Store& s, const BoardConfig& c)
        : store(s),
          config(c),
          server(serverConfig(c)),
          limit(c.submitsPerMinute, c.submitBurst),
          reads(2, 256),
          pool(c.workers, c.queueLength) {}

    void submit(const HttpRequest& req, HttpReply reply);
    void records(const HttpRequest& req, HttpReply reply);
    void replay(const HttpRequest& req, HttpReply reply);
    void routes();
    void keepRenewing();

    Store& store;
    BoardConfig config;
    RoomHub rooms;  // before the server: the rooms' connections end with it and leave their rooms here
    HttpServer server;
    BoardAnswers answers;
    RateLimit limit;
    // Declared after the server: they end first, so that every answer they give finds the server still there.
    WorkPool reads;
    WorkPool pool;
    std::mutex renewMutex;
    std::condition_variable renewWake;
    bool renewStop = false;
    std::thread renewer;
};

void BoardServer::Impl::keepRenewing() {
    std::unique_lock lock(renewMutex);
    while (!renewWake.wait_for(lock, config.renewEvery, [this] { return renewStop; })) {
        lock.unlock();
        rooms.sweep();
        try {
            answers.renew(store);
        } catch (const std::exception&) {
            // The database is not answering: the answers in hand stay until it does.
        }
        lock.lock();
    }
}

void BoardServer::Impl::submit(const HttpRequest& req, HttpReply reply) {
    if (!limit.take(req.peer))
        return reply(refusal(429, RefusalCode::TooMany, "too many replays from one address: wait a minute"));
    if (req.body.empty()) return reply(refusal(400, RefusalCode::NoBody, "the body holds no replay"));
    const std::string_view type = req.header("Content-Type");
    if (type.starts_with("application/x-www-form-urlencoded") || type.starts_with("multipart/"))
        return reply(refusal(415, RefusalCode::NotOctetStream, "send the replay as application/octet-stream, not as a form"));
    auto task = [this, body = req.body, reply]() mutable {
        const JsonAnswer a = answerSubmission(store, body, verifyReplay(body, config.limits), utcNow());
        if (a.status == 201) answers.renew(store);
        reply(jsonAnswer(a));
    };
    if (!pool.trySubmit(std::move(task)))
        reply(refusal(503, RefusalCode::Busy, "every worker of the board is busy: try again shortly"));
}

void BoardServer::Impl::records(const HttpRequest& req, HttpReply reply) {
    const std::optional<int> n = limitOf(req);
    if (!n) return reply(refusal(400, RefusalCode::BadRequest, "limit takes a whole number from 1 to 100"));
    std::string name;
    if (req.queryValue("name", name)) {
        // A name's own throws are read from the store, off the connections' threads.
        const bool queued = reads.trySubmit([this, name, limit = *n, reply] {
            HttpAnswer a = jsonAnswer(answerRecords(store, limit, name));
            a.headers.emplace_back("Cache-Control", "no-cache");
            reply(std::move(a));
        });
        if (!queued) reply(refusal(503, RefusalCode::Busy, "the board is busy: try again shortly"));
        return;
    }
    const std::shared_ptr<const BoardSnapshot> now = answers.now();
    HttpAnswer a;
    a.headers = {{"Content-Type", kJson}, {"Cache-Control", "no-cache"}, {"ETag", now->etags[*n]}};
    if (matches(req.header("If-None-Match"), now->etags[*n])) {
        a.status = 304;
    } else {
        a.body = now->bodies[*n];
    }
    reply(std::move(a));
}

void BoardServer::Impl::replay(const HttpRequest& req, HttpReply reply) {
    const std::string id = req.path.substr(std::string_view("/api/replays/").size());
    if (!isContentId(id)) return reply(refusal(404, RefusalCode::NoSuchReplay, "no replay of that id"));
    const bool queued = reads.trySubmit([this, id, reply] {
        const std::optional<std::string> body = store.replay(id);
        if (!body) return reply(refusal(404, RefusalCode::NoSuchReplay, "no replay of that id"));
        HttpAnswer a = HttpAnswer::text(200, *body, "application/octet-stream");
        a.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + id + ".vmr\"");
        a.headers.emplace_back("Cache-Control", "public, max-age=31536000, immutable");  // the id is its content
        reply(std::move(a));
    });
    if (!queued) reply(refusal(503, RefusalCode::Busy, "the board is busy: try again shortly"));
}

void BoardServer::Impl::routes() {
    server.addHeaderToAll("X-Content-Type-Options", "nosniff");
    server.addHeaderToAll("Access-Control-Allow-Origin", "*");
    server.route("POST", "/api/replays", "submit", [this](const HttpRequest& r, HttpReply reply) { submit(r, reply); },
                 config.maxBody, false, "the replay is larger than any game's");
    server.route("GET", "/api/records", "records", [this](const HttpRequest& r, HttpReply reply) { records(r, reply); });
    server.route("GET", "/api/replays/", "replay", [this](const HttpRequest& r, HttpReply reply) { replay(r, reply); },
                 0, true);
    const auto preflight = [](const HttpRequest&, HttpReply reply) {
        HttpAnswer a;
        a.status = 204;
        a.headers = {{"Access-Control-Allow-Methods", "GET, POST, OPTIONS"}, {"Access-Control-Allow-Headers", "Content-Type"}};
        reply(std::move(a));
    };
    server.route("OPTIONS", "/api/replays", "preflight", preflight);
    // The online rooms, on the board's own port.
    onWebSocket(server, "/api/room", [this](boost::beast::tcp_stream stream, WebSocketRequest request) {
        serveRoomConnection(rooms, std::move(stream), std::move(request));
    });
    server.route("OPTIONS", "/api/records", "preflight", preflight);
}

BoardServer::BoardServer(Store& store, const BoardConfig& config) : impl_(std::make_unique<Impl>(store, config)) {
    impl_->answers.renew(store, true);
    impl_->routes();
    impl_->renewer = std::thread([this] { impl_->keepRenewing(); });
}

BoardServer::~BoardServer() {
    {
        std::lock_guard lock(impl_->renewMutex);
        impl_->renewStop = true;
    }
    impl_->renewWake.notify_all();
    impl_->renewer.join();
}

int BoardServer::bind(std::string& why) { return impl_->server.bind(why); }

void BoardServer::run() { impl_->server.run(); }
void BoardServer::stop() { impl_->server.stop(); }
