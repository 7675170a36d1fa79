// The board's HTTP service in-process on a free port of 127.0.0.1: a game submitted is stored once and
// listed; refused, oversized and too frequent submissions store nothing and say why; only replays of the
// board are served.
#include <gtest/gtest.h>

#include <unistd.h>

#include <httplib.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "board_games.h"
#include "hosts/board/board_report.h"
#include "hosts/board/board_server.h"
#include "hosts/board/store.h"
#include "human_games.h"
#include "support/json_read.h"
#include "support/test_files.h"

namespace {

// A board on a fresh SQLite store, answering on a free port until the fixture goes.
class Board {
public:
    explicit Board(BoardConfig config = {}) : store_(openStore(freshDirectory().string(), "")) {
        config.port = 0;
        if (!config.log) config.accessLog = false;  // the tests' own output stays readable
        server_ = std::make_unique<BoardServer>(*store_, config);
        std::string why;
        port_ = server_->bind(why);
        if (port_ <= 0) throw std::runtime_error("no free port for the board: " + why);
        thread_ = std::thread([this] { server_->run(); });
    }
    ~Board() {
        server_->stop();
        thread_.join();
    }
    httplib::Client client() const {
        httplib::Client c("127.0.0.1", port_);
        c.set_read_timeout(30, 0);
        return c;
    }
    Store& store() { return *store_; }

private:
    std::unique_ptr<Store> store_;
    std::unique_ptr<BoardServer> server_;
    int port_ = 0;
    std::thread thread_;
};

httplib::Result submit(const Board& board, const std::string& bytes) {
    return board.client().Post("/api/replays", bytes, "application/octet-stream");
}

}  // namespace

TEST(BoardServer, AGameSubmittedIsStoredOnceListedAndServed) {
    Board board;
    const RecordedGame game = recordGame(humanGameScript());
    auto first = submit(board, game.bytes);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 201) << first->body;
    const JsonValue stored = parseJson(first->body);
    EXPECT_TRUE(stored["stored"].boolean);
    ASSERT_EQ(stored["throws"].items.size(), 1u);
    EXPECT_EQ(stored["throws"][0]["name"].text, game.throws[0].name);

    auto again = submit(board, game.bytes);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);
    EXPECT_FALSE(parseJson(again->body)["stored"].boolean);
    EXPECT_EQ(parseJson(again->body)["id"].text, stored["id"].text);
    EXPECT_EQ(board.store().replayCount(), 1);
    EXPECT_EQ(board.store().throwCount(), 1);

    auto records = board.client().Get("/api/records?limit=5");
    ASSERT_TRUE(records);
    EXPECT_EQ(records->get_header_value("Content-Type"), "application/json");
    EXPECT_FALSE(records->has_header("Access-Control-Allow-Origin"));  // the board's own page only
    const JsonValue list = parseJson(records->body);
    ASSERT_EQ(list["records"].items.size(), 1u);
    const JsonValue& line = list["records"][0];
    EXPECT_EQ(line["name"].text, "Äijä <b>");  // the name as text, whatever it holds
    EXPECT_EQ(std::lround(line["distance"].number * 100), game.throws[0].distanceCm);
    EXPECT_EQ(line["distance"].numberText.find('.') + 3, line["distance"].numberText.size());  // two decimals
    EXPECT_EQ(line["replay"].text, stored["id"].text);

    auto replay = board.client().Get("/api/replays/" + line["replay"].text);
    ASSERT_TRUE(replay);
    EXPECT_EQ(replay->status, 200);
    EXPECT_EQ(replay->body, game.bytes);
}

TEST(BoardServer, WhatIsRefusedStoresNothingAndSaysWhy) {
    BoardConfig config;
    config.maxBody = 64 << 10;
    Board board(config);
    const std::string human = recordGame(humanGameScript()).bytes;
    const std::string tour = readFileText(std::filesystem::path(VM_SOURCE_DIR) / "tests/scenarios/tour.script");
    const struct {
        const char* what;
        std::string body;
        int status;
        const char* reason;
        const char* code;  // the refusal's stable code, with Finnish words beside it
        const char* type = "application/octet-stream";
    } cases[] = {
        {"cut short", human.substr(0, human.size() - 9), 422, "cut short", "unreadable"},
        {"a key at every poll", recordGame(tour).bytes, 422, "faster than people", "too-fast"},
        {"larger than any game", std::string(65 << 10, 'x'), 413, "larger than any game", "too-large"},
        {"empty", "", 400, "no replay", "no-body"},
        // A form's body is read only to 8 KiB by the HTTP library: a game sent so is asked for again.
        {"a form of more than 8 KiB", std::string(9000, 'x'), 415, "application/octet-stream", "not-octet-stream",
         "application/x-www-form-urlencoded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto res = board.client().Post("/api/replays", c.body, c.type);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_NE(parseJson(res->body)["refused"].text.find(c.reason), std::string::npos) << res->body;
        EXPECT_EQ(parseJson(res->body)["code"].text, c.code) << res->body;
        EXPECT_FALSE(parseJson(res->body)["fi"].text.empty()) << res->body;
    }
    EXPECT_EQ(board.store().replayCount(), 0);
    EXPECT_EQ(board.store().throwCount(), 0);
}

TEST(BoardServer, OneAddressSendsNoMoreThanItsBurst) {
    BoardConfig config;
    config.submitsPerMinute = 1;
    config.submitBurst = 2;
    Board board(config);
    const std::string bytes = recordGame(humanGameScript()).bytes;
    EXPECT_EQ(submit(board, bytes)->status, 201);
    EXPECT_EQ(submit(board, bytes)->status, 200);
    auto third = submit(board, bytes);
    EXPECT_EQ(third->status, 429);
    EXPECT_NE(parseJson(third->body)["refused"].text.find("too many"), std::string::npos);
}

TEST(BoardServer, OnlyTheBoardsReplaysAreServed) {
    Board board;
    const struct {
        const char* path;
        int status;
    } cases[] = {
        {"/api/replays/0000000000000000000000000000000000000000000000000000000000000000", 404},
        {"/api/replays/..%2F..%2Fetc%2Fpasswd", 404},
        {"/api/replays/ABCDEF", 404},
        {"/board.sqlite3", 404},
        {"/api/records?limit=abc", 400},
        {"/api/records?limit=100000", 400},
        {"/api/records?limit=0", 400},
        {"/api/records?limit=100", 200},
        {"/api/records?limit=1", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto res = board.client().Get(c.path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_NO_THROW(parseJson(res->body));
    }
}

TEST(BoardServer, OnlyTheOriginsGivenMayUseTheApiFromTheirPages) {
    BoardConfig config;
    config.allowOrigins = {"https://vartemaani.example", "http://127.0.0.1:8080"};
    Board board(config);
    const struct {
        const char* origin;
        bool allowed;
    } cases[] = {{"https://vartemaani.example", true},
                 {"http://127.0.0.1:8080", true},
                 {"https://evil.example", false},
                 {"https://vartemaani.example.evil", false},
                 {"null", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin);
        auto read = board.client().Get("/api/records", {{"Origin", c.origin}});
        ASSERT_TRUE(read);
        EXPECT_EQ(read->get_header_value("Access-Control-Allow-Origin"), c.allowed ? c.origin : "");
        EXPECT_EQ(read->get_header_value("Vary"), "Origin");
        auto sent = board.client().Post("/api/replays", {{"Origin", c.origin}}, "", "application/octet-stream");
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->get_header_value("Access-Control-Allow-Origin"), c.allowed ? c.origin : "");
        auto preflight =
            board.client().Options("/api/replays", {{"Origin", c.origin}, {"Access-Control-Request-Method", "POST"}});
        ASSERT_TRUE(preflight);
        EXPECT_EQ(preflight->status, 204);
        EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), c.allowed ? c.origin : "");
        EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Methods"), c.allowed ? "GET, POST, OPTIONS" : "");
    }
    // Every answer carries the usual security headers.
    auto any = board.client().Get("/nothing");
    ASSERT_TRUE(any);
    EXPECT_EQ(any->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(any->get_header_value("X-Frame-Options"), "DENY");
    EXPECT_EQ(any->get_header_value("Referrer-Policy"), "no-referrer");
}

TEST(BoardServer, WithoutAPageTheRootSaysWhatIsServed) {
    Board board;
    auto root = board.client().Get("/");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->status, 200);
    EXPECT_NE(root->body.find("GET /api/records"), std::string::npos);
}

TEST(BoardServer, TheListsAreRevalidatedByTheirTagAndChangeWithAThrow) {
    Board board;
    auto first = board.client().Get("/api/records?limit=3");
    ASSERT_TRUE(first);
    const std::string tag = first->get_header_value("ETag");
    ASSERT_FALSE(tag.empty());
    EXPECT_EQ(first->get_header_value("Cache-Control"), "no-cache");
    auto same = board.client().Get("/api/records?limit=3", {{"If-None-Match", tag}});
    ASSERT_TRUE(same);
    EXPECT_EQ(same->status, 304);
    EXPECT_TRUE(same->body.empty());

    ASSERT_EQ(submit(board, recordGame(humanGameScript()).bytes)->status, 201);
    auto changed = board.client().Get("/api/records?limit=3", {{"If-None-Match", tag}});
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 200);  // renewed as the throw was stored, before the submission's answer
    EXPECT_NE(changed->get_header_value("ETag"), tag);
    EXPECT_EQ(parseJson(changed->body)["records"].items.size(), 1u);

    auto put = board.client().Put("/api/records", "", "text/plain");
    ASSERT_TRUE(put);
    EXPECT_EQ(put->status, 405);
    EXPECT_EQ(put->get_header_value("Allow"), "GET, HEAD, OPTIONS");
}

namespace {

// What a board wrote to its log file so far.
std::string logged(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    return text;
}

}  // namespace

TEST(BoardServer, EachRequestIsLoggedAndCountedAndTheHealthCheckReachesTheStore) {
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    std::string lines;
    {
        BoardConfig config;
        config.log = log;
        Board board(config);
        ASSERT_EQ(submit(board, recordGame(humanGameScript()).bytes)->status, 201);
        ASSERT_EQ(submit(board, "not a replay")->status, 422);
        ASSERT_EQ(board.client().Get("/api/records?limit=2")->status, 200);
        ASSERT_EQ(board.client().Get("/api/records?limit=0")->status, 400);
        ASSERT_EQ(board.client().Get("/no/\"such")->status, 404);
        auto health = board.client().Get("/healthz");
        ASSERT_TRUE(health);
        EXPECT_EQ(health->status, 200);
        auto metrics = board.client().Get("/metrics");
        ASSERT_TRUE(metrics);
        EXPECT_EQ(metrics->status, 200);
        EXPECT_EQ(metrics->get_header_value("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
        for (const char* line :
             {"board_requests_total{route=\"submit\",status=\"201\"} 1",
              "board_requests_total{route=\"submit\",status=\"422\"} 1",
              "board_requests_total{route=\"records\",status=\"200\"} 1",
              "board_requests_total{route=\"records\",status=\"400\"} 1",
              "board_requests_total{route=\"other\",status=\"404\"} 1",
              "board_requests_total{route=\"healthz\",status=\"200\"} 1", "board_refusals_total{code=\"unreadable\"} 1",
              "board_verify_seconds_count 2", "board_verify_seconds_bucket{le=\"+Inf\"} 2", "board_queue_depth 0",
              "board_database_errors_total 0"})
            EXPECT_NE(metrics->body.find(line), std::string::npos) << line << "\n" << metrics->body;
        // Through a proxy, or for another address, there are no counts to see.
        EXPECT_EQ(board.client().Get("/metrics", {{"X-Forwarded-For", "203.0.113.9"}})->status, 404);
    }
    lines = logged(log);
    std::fclose(log);
    for (const char* line :
         {"access 127.0.0.1 \"POST /api/replays\" 201 ", "access 127.0.0.1 \"POST /api/replays\" 422 ",
          "access 127.0.0.1 \"GET /api/records?limit=2\" 200 ", "access 127.0.0.1 \"GET /no/\\x22such\" 404 "})
        EXPECT_NE(lines.find(line), std::string::npos) << line << "\n" << lines;
}

TEST(BoardServer, TheClientBehindTheTrustedProxyIsTheOneItNamesAndAnIpv6NetworkIsOneBucket) {
    const struct {
        const char* peer;
        const char* forwarded;
        const char* proxy;
        const char* client;
    } clients[] = {
        {"127.0.0.1", "198.51.100.7", "127.0.0.1", "198.51.100.7"},
        {"127.0.0.1", "203.0.113.1, 198.51.100.7", "127.0.0.1", "198.51.100.7"},  // the first is the client's word
        {"127.0.0.1", " 2001:db8::1 ", "127.0.0.1", "2001:db8::1"},
        {"127.0.0.1", "not an address", "127.0.0.1", "127.0.0.1"},
        {"192.0.2.5", "198.51.100.7", "127.0.0.1", "192.0.2.5"},  // not the proxy: its header is nobody's word
        {"127.0.0.1", "198.51.100.7", "", "127.0.0.1"},           // no proxy trusted
        {"127.0.0.1", "", "127.0.0.1", "127.0.0.1"},
    };
    for (const auto& c : clients) EXPECT_EQ(clientAddress(c.peer, c.forwarded, c.proxy), c.client) << c.forwarded;
    const struct {
        const char* address;
        const char* bucket;
    } buckets[] = {
        {"198.51.100.7", "198.51.100.7"},
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"2001:db8:1:2:ffff::1", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"::ffff:198.51.100.7", "198.51.100.7"},
    };
    for (const auto& b : buckets) EXPECT_EQ(rateKey(b.address), b.bucket) << b.address;

    // Behind the proxy, each forwarded client has a burst of its own.
    BoardConfig config;
    config.trustedProxy = "127.0.0.1";
    config.submitsPerMinute = 1;
    config.submitBurst = 1;
    Board board(config);
    const auto from = [&](const char* client) {
        return board.client()
            .Post("/api/replays", {{"X-Forwarded-For", client}}, "x", "application/octet-stream")
            ->status;
    };
    EXPECT_EQ(from("198.51.100.7"), 422);
    EXPECT_EQ(from("198.51.100.7"), 429);
    EXPECT_EQ(from("198.51.100.8"), 422);
    EXPECT_EQ(from("2001:db8:1:2::1"), 422);
    EXPECT_EQ(from("2001:db8:1:2::2"), 429);  // the same /64
}

// Submissions, reads, health checks and counts from many clients at once, the workers storing while the
// answering threads read (under ThreadSanitizer in the test command): every one answered as it should be.
TEST(BoardServer, ManyClientsAtOnceAreEachAnsweredAsAlone) {
    BoardConfig config;
    config.workers = 3;
    config.queueLength = 64;
    config.threads = 3;
    config.submitBurst = 1000;
    Board board(config);
    std::vector<std::string> games;
    for (unsigned seed = 1; seed <= 6; ++seed) games.push_back(recordGame(humanGameScript(), 1, seed).bytes);
    std::atomic<int> wrong{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 6; ++c)
        clients.emplace_back([&, c] {
            for (int i = 0; i < 4; ++i) {
                const auto sent = submit(board, games[(c + i) % games.size()]);
                if (!sent || (sent->status != 201 && sent->status != 200 && sent->status != 422)) ++wrong;
                const auto read = board.client().Get("/api/records?limit=" + std::to_string(1 + i));
                if (!read || read->status != 200 || parseJson(read->body)["records"].items.size() > 1u + i) ++wrong;
                const auto health = board.client().Get(i % 2 ? "/healthz" : "/metrics");
                if (!health || health->status != 200) ++wrong;
            }
        });
    for (std::thread& t : clients) t.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(board.store().replayCount(), static_cast<long long>(games.size()));
    EXPECT_GE(board.store().replayCount(), 1);
}

// A name's answer is kept as bytes with its tag until a throw changes the board.
TEST(BoardServer, ANamesAnswerIsKeptUntilAThrowChangesTheBoard) {
    Board board;
    ASSERT_EQ(submit(board, recordGame(humanGameScript(), 1, 1).bytes)->status, 201);
    const std::string path = "/api/records?name=%C3%84ij%C3%A4%20%3Cb%3E";  // "Äijä <b>"
    auto first = board.client().Get(path);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200) << first->body;
    const std::string tag = first->get_header_value("ETag");
    ASSERT_FALSE(tag.empty());
    const std::size_t throwsBefore = parseJson(first->body)["throws"].items.size();
    EXPECT_EQ(throwsBefore, 1u);
    auto again = board.client().Get(path);
    EXPECT_EQ(again->body, first->body);
    EXPECT_EQ(board.client().Get(path, {{"If-None-Match", tag}})->status, 304);

    // Another game of the same name, at a person's pace of its own.
    ASSERT_EQ(submit(board, recordGame(pacedGameScript(bestPacedThrow(9, 0.2, 3).frames)).bytes)->status, 201);
    auto after = board.client().Get(path, {{"If-None-Match", tag}});
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
    EXPECT_NE(after->get_header_value("ETag"), tag);
    EXPECT_EQ(parseJson(after->body)["throws"].items.size(), 2u) << after->body;
}

// A log whose standard error nobody reads (a pipe left full) costs the board neither memory without end
// nor its exit: what does not fit is dropped, and what was written is whole lines.
TEST(BoardLog, AStandardErrorNobodyReadsStopsNothing) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::FILE* writing = fdopen(ends[1], "w");
    ASSERT_NE(writing, nullptr);
    {
        BoardLog log(writing);
        for (int i = 0; i < 20000; ++i)
            log.access("192.0.2.1", "GET", "/api/records?limit=" + std::string(200, 'x'), 200, 10, 0.1);
        log.error("the store failed: and the log's reader is gone");
    }  // ends, though the pipe is full
    std::fclose(writing);
    std::string got;
    char buffer[65536];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
    close(ends[0]);
    ASSERT_FALSE(got.empty());
    EXPECT_LT(got.size(), 20000u * 260u);  // not every line fitted
    EXPECT_EQ(got.back(), '\n');
    std::size_t at = 0, lines = 0;
    for (std::size_t end; (end = got.find('\n', at)) != std::string::npos; at = end + 1, ++lines)
        EXPECT_TRUE(got.compare(at, 7, "access ") == 0 || got.find(" error ", at) < end) << got.substr(at, end - at);
    EXPECT_GT(lines, 10u);
}
