// The board's routes on the HTTP server; the workers' pool for replays and a small pool for the reads that
// need the database, so that neither waits for the other nor holds a connection's thread.
#include "hosts/board/board_server.h"

#include <openssl/rand.h>

#include <boost/asio/ip/address.hpp>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "hosts/board/board_answers.h"
#include "hosts/board/board_json.h"
#include "hosts/board/board_report.h"
#include "hosts/board/content_id.h"
#include "hosts/board/http_server.h"
#include "hosts/board/page_files.h"
#include "hosts/board/rate_limit.h"
#include "hosts/board/room_socket.h"
#include "hosts/board/submission.h"
#include "hosts/board/work_pool.h"

namespace {

constexpr const char* kJson = "application/json";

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

const char* const kDatabaseDown = "the board's database is not answering: try again shortly";

bool isLoopback(const std::string& address) {
    boost::system::error_code ec;
    const auto a = boost::asio::ip::make_address(address, ec);
    return !ec && a.is_loopback();
}

}  // namespace

std::string rateKey(const std::string& address) {
    boost::system::error_code ec;
    const auto a = boost::asio::ip::make_address(address, ec);
    if (ec || !a.is_v6()) return address;
    const auto v6 = a.to_v6();
    if (v6.is_v4_mapped()) return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).to_string();
    // One person's network is a /64: the addresses within it are one bucket.
    auto bytes = v6.to_bytes();
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}

std::string clientAddress(const std::string& peer, std::string_view forwardedFor, const std::string& trustedProxy) {
    if (trustedProxy.empty() || peer != trustedProxy || forwardedFor.empty()) return peer;
    // The proxy appends the address it saw to what the client sent: only the last one is the proxy's word.
    std::string_view last =
        forwardedFor.substr(forwardedFor.rfind(',') == std::string_view::npos ? 0 : forwardedFor.rfind(',') + 1);
    while (!last.empty() && last.front() == ' ') last.remove_prefix(1);
    while (!last.empty() && last.back() == ' ') last.remove_suffix(1);
    boost::system::error_code ec;
    const auto a = boost::asio::ip::make_address(std::string(last), ec);
    return ec ? peer : a.to_string();
}

struct BoardServer::Impl {
    Impl(Store& s, const BoardConfig& c)
        : store(s),
          config(c),
          log(c.log ? c.log : stderr, c.accessLog),
          metrics({"submit", "records", "replay", "preflight", "page", "index", "healthz", "metrics", "websocket"}),
          server(serverConfig(c)),
          limit(c.submitsPerMinute, c.submitBurst),
          reads(2, 256),
          pool(c.workers, c.queueLength),
          roomWrites(1, 4096) {
        routing->trustedProxy = c.trustedProxy;
    }

    std::string client(const HttpRequest& req) const {
        return clientAddress(req.peer, req.header("X-Forwarded-For"), config.trustedProxy);
    }
    // A store operation that failed: its cause to the log, the request told the database is not answering.
    void storeFailed(const std::exception& e, const HttpReply& reply) {
        log.error(std::string("the store failed: ") + e.what());
        metrics.databaseError();
        reply(refusal(503, RefusalCode::Failed, kDatabaseDown));
    }
    void healthz(const HttpRequest& req, HttpReply reply);
    void metricsText(const HttpRequest& req, HttpReply reply);

    void submit(const HttpRequest& req, HttpReply reply);
    void records(const HttpRequest& req, HttpReply reply);
    void replay(const HttpRequest& req, HttpReply reply);
    void routes();
    void keepRenewing();
    void shareRooms();
    void keepRooms();
    // The route's handler, its answer given the CORS headers of an origin the board allows.
    HttpHandler api(void (Impl::*handler)(const HttpRequest&, HttpReply));
    bool allowed(std::string_view origin) const {
        return std::find(config.allowOrigins.begin(), config.allowOrigins.end(), origin) != config.allowOrigins.end();
    }

    Store& store;
    BoardConfig config;
    BoardLog log;
    BoardMetrics metrics;
    std::unique_ptr<PageFiles> page;
    RoomHub rooms;  // before the server: the rooms' connections end with it and leave their rooms here
    // How the rooms' connections find their devices' addresses and, on a database other processes share
    // (sharedRooms), the rooms of those processes.
    std::shared_ptr<RoomRouting> routing = std::make_shared<RoomRouting>();
    bool sharedRooms = false;
    HttpServer server;
    BoardAnswers answers;
    RateLimit limit;
    // Declared after the server: they end first, so that every answer they give finds the server still there.
    WorkPool reads;
    WorkPool pool;
    WorkPool roomWrites;  // the shared rooms' table written in order, one statement after another
    std::mutex renewMutex;
    std::condition_variable renewWake;
    bool renewStop = false;
    bool databaseDown = false;  // as the renewer last found it
    std::thread renewer;
};

namespace {

long long secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// How often a process says which rooms it holds, and how long a room nobody said so of stays findable.
constexpr long long kRoomsSaidEvery = 30;
constexpr long long kRoomsUnseenFor = 300;

std::string hexRandom(std::size_t n) {
    std::string bytes(n, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(n)) != 1)
        throw std::runtime_error("no secure random bytes");
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out += {kDigits[c >> 4], kDigits[c & 15]};
    return out;
}

}  // namespace

// The rooms shared with the processes on the same database: each room this process opens is written to
// the table of open rooms (its creator welcomed once it is there), each it closes taken out, and a room
// asked for that is not here looked up there. The secret that proves one process to another is the
// database's, made by the first process that needed it.
void BoardServer::Impl::shareRooms() {
    sharedRooms = true;
    RoomRouting* r = routing.get();
    r->key = store.secret("room-peers", hexRandom(32));
    r->lookUp = [this](std::string name, std::function<void(std::optional<OpenRoom>, bool)> done) {
        // Only a name of a room's form is worth asking the database about.
        if ((name.size() != 8 && name.size() != 32) ||
            name.find_first_not_of("0123456789abcdefABCDEFGHJKMNPQRSTUVWXYZ") != std::string::npos)
            return done(std::nullopt, false);
        const bool queued = reads.trySubmit([this, name, done] {
            std::optional<OpenRoom> room;
            try {
                room = store.findRoom(name);
            } catch (const std::exception& e) {
                log.error(std::string("the store failed: ") + e.what());
                return done(std::nullopt, true);
            }
            done(room, false);
        });
        if (!queued) done(std::nullopt, true);
    };
    r->forget = [this](const OpenRoom& room) {
        roomWrites.trySubmit([this, room] {
            try {
                store.forgetRoom(room.id, room.owner);
            } catch (const std::exception& e) {
                log.error(std::string("the store failed: ") + e.what());
            }
        });
    };
    RoomSharing sharing;
    sharing.opened = [this](const std::string& id, const std::string& code, std::function<void(bool)> done) {
        const bool queued = roomWrites.trySubmit([this, id, code, done] {
            try {
                store.openRoom(id, code, routing->self, secondsNow());
            } catch (const std::exception& e) {
                log.error(std::string("the store failed: ") + e.what());
                return done(false);
            }
            done(true);
        });
        if (!queued) done(false);
    };
    sharing.closed = [this](const std::string& id) {
        roomWrites.trySubmit([this, id] {
            try {
                store.forgetRoom(id, routing->self);
            } catch (const std::exception& e) {
                log.error(std::string("the store failed: ") + e.what());
            }
        });
    };
    rooms.share(std::move(sharing));
}

// Says which rooms this process holds (a room taken out by another process while this one could not say
// so comes back), and forgets the rooms of processes that stopped without a word. With renewMutex held,
// under which bind() sets the process's address.
void BoardServer::Impl::keepRooms() {
    if (!sharedRooms || routing->self.empty()) return;
    roomWrites.trySubmit([this, self = routing->self, held = rooms.roomNames()] {
        const long long now = secondsNow();
        try {
            store.keepRooms(self, held, now, now - kRoomsUnseenFor);
        } catch (const std::exception&) {
            // The renewer tells the database's outage.
        }
    });
}

void BoardServer::Impl::keepRenewing() {
    std::unique_lock lock(renewMutex);
    auto roomsSaid = std::chrono::steady_clock::now();
    while (!renewWake.wait_for(lock, config.renewEvery, [this] { return renewStop; })) {
        if (std::chrono::steady_clock::now() - roomsSaid > std::chrono::seconds(kRoomsSaidEvery)) {
            roomsSaid = std::chrono::steady_clock::now();
            keepRooms();
        }
        lock.unlock();
        rooms.sweep();
        try {
            answers.renew(store);
            if (databaseDown) log.error("the store answers again");
            databaseDown = false;
        } catch (const std::exception& e) {
            // The answers in hand stay until it answers; the outage is told once.
            if (!databaseDown) log.error(std::string("the store is not answering: ") + e.what());
            if (!databaseDown) metrics.databaseError();
            databaseDown = true;
        }
        lock.lock();
    }
}

void BoardServer::Impl::submit(const HttpRequest& req, HttpReply reply) {
    if (!limit.take(rateKey(client(req))))
        return reply(refusal(429, RefusalCode::TooMany, "too many replays from one address: wait a minute"));
    if (req.body.empty()) return reply(refusal(400, RefusalCode::NoBody, "the body holds no replay"));
    const std::string_view type = req.header("Content-Type");
    if (type.starts_with("application/x-www-form-urlencoded") || type.starts_with("multipart/"))
        return reply(
            refusal(415, RefusalCode::NotOctetStream, "send the replay as application/octet-stream, not as a form"));
    auto task = [this, body = req.body, reply]() mutable {
        const auto start = std::chrono::steady_clock::now();
        const Verdict v = verifyReplay(body, config.limits);
        metrics.verified(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (v.refusal) metrics.refused(refusalCodeName(v.refusal->code));
        try {
            const JsonAnswer a = answerSubmission(store, body, v, utcNow());
            if (a.status == 201) answers.renew(store);
            reply(jsonAnswer(a));
        } catch (const std::exception& e) {
            storeFailed(e, reply);
        }
    };
    if (!pool.trySubmit(std::move(task)))
        reply(refusal(503, RefusalCode::Busy, "every worker of the board is busy: try again shortly"));
}

void BoardServer::Impl::records(const HttpRequest& req, HttpReply reply) {
    const std::optional<int> n = limitOf(req);
    if (!n) return reply(refusal(400, RefusalCode::BadRequest, "limit takes a whole number from 1 to 100"));
    std::string encodedName;
    if (req.queryValue("name", encodedName)) {
        const std::optional<std::string> name = nameOfQuery(encodedName);
        if (!name) return reply(refusal(400, RefusalCode::BadRequest, "name takes a name in UTF-8, percent-encoded"));
        // A name's answer is kept as bytes once made, until a throw changes the store; it is made from the
        // store off the connections' threads.
        const long long version = answers.now()->version;
        const auto send = [reply, ifNoneMatch = std::string(req.header("If-None-Match"))](const NamedAnswer& kept) {
            HttpAnswer a;
            a.headers = {{"Content-Type", kJson}, {"Cache-Control", "no-cache"}, {"ETag", kept.etag}};
            if (matches(ifNoneMatch, kept.etag)) a.status = 304;
            else a.body = kept.body;
            reply(std::move(a));
        };
        if (const auto kept = answers.named(*name, *n, version)) return send(*kept);
        const bool queued = reads.trySubmit([this, name = *name, limit = *n, version, reply, send] {
            JsonAnswer made;
            try {
                made = answerRecords(store, limit, name);
            } catch (const std::exception& e) {
                return storeFailed(e, reply);
            }
            if (made.status != 200) return reply(jsonAnswer(made));
            send(answers.keepNamed(name, limit, version, std::move(made.json)));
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
        std::optional<std::string> body;
        try {
            body = store.replay(id);
        } catch (const std::exception& e) {
            return storeFailed(e, reply);
        }
        if (!body) return reply(refusal(404, RefusalCode::NoSuchReplay, "no replay of that id"));
        HttpAnswer a = HttpAnswer::text(200, *body, "application/octet-stream");
        a.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + id + ".vmr\"");
        a.headers.emplace_back("Cache-Control", "public, max-age=31536000, immutable");  // the id is its content
        reply(std::move(a));
    });
    if (!queued) reply(refusal(503, RefusalCode::Busy, "the board is busy: try again shortly"));
}

void BoardServer::Impl::healthz(const HttpRequest&, HttpReply reply) {
    const bool queued = reads.trySubmit([this, reply] {
        try {
            store.version();
        } catch (const std::exception& e) {
            return storeFailed(e, reply);
        }
        reply(HttpAnswer::text(200, "{\"ok\":true}", kJson));
    });
    if (!queued) reply(refusal(503, RefusalCode::Busy, "the board is busy: try again shortly"));
}

// The counts, for a scraper on the board's own machine: a request that came through a proxy or from
// elsewhere is answered as for any unknown address.
void BoardServer::Impl::metricsText(const HttpRequest& req, HttpReply reply) {
    if (!isLoopback(req.peer) || !req.header("X-Forwarded-For").empty())
        return reply(refusal(404, RefusalCode::NoSuchAddress, "no such address"));
    HttpAnswer a = HttpAnswer::text(200, metrics.text(pool.waiting(), server.connections()),
                                    "text/plain; version=0.0.4; charset=utf-8");
    a.headers.emplace_back("Cache-Control", "no-store");
    reply(std::move(a));
}

HttpHandler BoardServer::Impl::api(void (Impl::*handler)(const HttpRequest&, HttpReply)) {
    return [this, handler](const HttpRequest& r, HttpReply reply) {
        const std::string_view origin = r.header("Origin");
        if (origin.empty() || config.allowOrigins.empty()) return (this->*handler)(r, std::move(reply));
        // A page of another origin reads the answer only when the board names that origin.
        (this->*handler)(r,
                         [reply = std::move(reply), origin = std::string(origin), ok = allowed(origin)](HttpAnswer a) {
                             a.headers.emplace_back("Vary", "Origin");
                             if (ok) a.headers.emplace_back("Access-Control-Allow-Origin", origin);
                             reply(std::move(a));
                         });
    };
}

void BoardServer::Impl::routes() {
    // Every answer: no type sniffed, no referrer sent on, not framed by another site's page.
    server.addHeaderToAll("X-Content-Type-Options", "nosniff");
    server.addHeaderToAll("Referrer-Policy", "no-referrer");
    server.addHeaderToAll("X-Frame-Options", "DENY");
    server.addHeaderToAll("Cross-Origin-Opener-Policy", "same-origin");
    server.route("POST", "/api/replays", "submit", api(&Impl::submit), config.maxBody, false,
                 "the replay is larger than any game's");
    server.route("GET", "/api/records", "records", api(&Impl::records));
    server.route("GET", "/api/replays/", "replay", api(&Impl::replay), 0, true);
    const auto preflight = [this](const HttpRequest& r, HttpReply reply) {
        HttpAnswer a;
        a.status = 204;
        a.headers = {{"Vary", "Origin"}};
        const std::string_view origin = r.header("Origin");
        if (!origin.empty() && allowed(origin)) {
            a.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
            a.headers.emplace_back("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
            a.headers.emplace_back("Access-Control-Allow-Headers", "Content-Type");
            a.headers.emplace_back("Access-Control-Max-Age", "86400");
        }
        reply(std::move(a));
    };
    server.route("OPTIONS", "/api/replays", "preflight", preflight);
    // The online rooms, on the board's own port.
    onWebSocket(server, "/api/room", [this](boost::beast::tcp_stream stream, WebSocketRequest request) {
        serveRoomConnection(rooms, std::move(stream), std::move(request), routing);
    });
    server.route("OPTIONS", "/api/records", "preflight", preflight);
    server.route("GET", "/healthz", "healthz", [this](const HttpRequest& r, HttpReply reply) { healthz(r, reply); });
    server.route("GET", "/metrics", "metrics",
                 [this](const HttpRequest& r, HttpReply reply) { metricsText(r, reply); });
    server.onAnswered([this](const HttpAnswered& a) {
        metrics.answered(a.request->route, a.status);
        const HttpRequest& r = *a.request;
        log.access(client(r), r.method.empty() ? "-" : r.method, r.query.empty() ? r.path : r.path + "?" + r.query,
                   a.status, a.bodyBytes, std::chrono::duration<double, std::milli>(a.took).count());
    });
    if (page) {
        server.route(
            "GET", "/", "page", [this](const HttpRequest& r, HttpReply reply) { reply(page->answer(r)); }, 0, true);
    } else {
        server.route("GET", "/", "index", [](const HttpRequest&, HttpReply reply) {
            reply(HttpAnswer::text(200,
                                   "Vartemaani - 99 record board\n"
                                   "GET /api/records?limit=N  each name's best throw and the longest throws, as JSON\n"
                                   "GET /api/replays/ID       a stored throw's replay\n"
                                   "POST /api/replays         a replay file to be played again and listed\n",
                                   "text/plain; charset=utf-8"));
        });
    }
}

BoardServer::BoardServer(Store& store, const BoardConfig& config) : impl_(std::make_unique<Impl>(store, config)) {
    if (!config.page.empty()) impl_->page = std::make_unique<PageFiles>(config.page);
    impl_->answers.renew(store, true);
    if (store.shared()) impl_->shareRooms();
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
    // This process's rooms end with it: the others need not try them (after every write queued before).
    if (impl_->sharedRooms && !impl_->routing->self.empty()) {
        impl_->roomWrites.trySubmit([impl = impl_.get()] {
            try {
                impl->store.forgetRoomsOf(impl->routing->self);
            } catch (const std::exception&) {
            }
        });
    }
}

int BoardServer::bind(std::string& why) {
    const int port = impl_->server.bind(why);
    if (port < 0 || !impl_->sharedRooms) return port;
    const std::string& host = impl_->config.host;
    std::string self = impl_->config.roomPeerAddress;
    if (self.empty())
        self = "ws://" + (host.find(':') == std::string::npos ? host : "[" + host + "]") + ":" + std::to_string(port);
    {
        std::lock_guard lock(impl_->renewMutex);
        impl_->routing->self = self;
    }
    // The rooms a process at this address held before it started again ended with it.
    try {
        impl_->store.forgetRoomsOf(self);
    } catch (const std::exception& e) {
        why = std::string("the database does not answer: ") + e.what();
        return -1;
    }
    return port;
}

std::string BoardServer::roomPeerAddress() const { return impl_->sharedRooms ? impl_->routing->self : ""; }

void BoardServer::run() { impl_->server.run(); }
void BoardServer::stop() { impl_->server.stop(); }
