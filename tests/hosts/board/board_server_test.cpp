// The board's HTTP service in-process on a free port of 127.0.0.1: a game submitted is stored once and
// listed; refused, oversized and too frequent submissions store nothing and say why; only replays of the
// board are served.
#include <gtest/gtest.h>

#include <httplib.h>

#include <cmath>
#include <thread>

#include "board_games.h"
#include "hosts/board/board_server.h"
#include "hosts/board/store.h"
#include "support/json_read.h"
#include "support/test_files.h"

namespace {

// A board on a fresh SQLite store, answering on a free port until the fixture goes.
class Board {
public:
    explicit Board(BoardConfig config = {}) : store_(openStore(freshDirectory().string(), "")) {
        config.port = 0;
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
    EXPECT_EQ(records->get_header_value("Access-Control-Allow-Origin"), "*");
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
        const char* type = "application/octet-stream";
    } cases[] = {
        {"cut short", human.substr(0, human.size() - 9), 422, "cut short"},
        {"a key at every poll", recordGame(tour).bytes, 422, "faster than people"},
        {"larger than any game", std::string(65 << 10, 'x'), 413, "larger than any game"},
        {"empty", "", 400, "no replay"},
        // A form's body is read only to 8 KiB by the HTTP library: a game sent so is asked for again.
        {"a form of more than 8 KiB", std::string(9000, 'x'), 415, "application/octet-stream",
         "application/x-www-form-urlencoded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto res = board.client().Post("/api/replays", c.body, c.type);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_NE(parseJson(res->body)["refused"].text.find(c.reason), std::string::npos) << res->body;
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
    auto preflight = board.client().Options("/api/replays");
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 204);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Methods"), "GET, POST, OPTIONS");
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
