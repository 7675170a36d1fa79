// The board tried as a cheater would try it, with the tests' replay editor: every bent clock, too fast a
// pace, stolen throw, edited version and look-alike name is refused with its reason or flagged slow, and
// nothing of it is listed; fair games at a person's pace are listed at the distance the runner gave.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <functional>

#include "board_games.h"
#include "hosts/board/store.h"
#include "hosts/board/submission.h"
#include "human_games.h"
#include "replay/replay.h"
#include "replay_editor.h"
#include "support/json_read.h"
#include "support/test_files.h"

namespace {

// A board's store and its answers, without the HTTP server around them.
class Board {
public:
    Board() : store_(openStore(freshDirectory().string(), "")) {}
    JsonValue send(const std::string& bytes, int& status) {
        const JsonAnswer a = answerSubmission(*store_, bytes, verifyReplay(bytes), "2027-01-04T08:00:00Z");
        status = a.status;
        return parseJson(a.json);
    }
    // Every listed line and throw, as "name distance".
    std::vector<std::string> listed() {
        std::vector<std::string> out;
        for (const BoardThrow& t : store_->bestPerName(100))
            out.push_back("line " + t.name + " " + std::to_string(t.distanceCm));
        for (const BoardThrow& t : store_->topThrows(100))
            out.push_back("throw " + t.name + " " + std::to_string(t.distanceCm));
        return out;
    }

private:
    std::unique_ptr<Store> store_;
};

// A fair game at keysPerSecond with a person's uneven strokes, recorded on the runner.
RecordedGame fairGame(double keysPerSecond, unsigned seed, double spread = 0.2, int leading = 0) {
    return recordGame(pacedGameScript(bestPacedThrow(keysPerSecond, spread, seed, leading).frames));
}

}  // namespace

TEST(Attacks, FairGamesAtAPersonsPaceAreListedAtTheRunnersDistance) {
    Board board;
    for (const double pace : {6.0, 8.0, 10.0, 12.0, 15.0}) {
        SCOPED_TRACE(pace);
        const PacedThrow planned = bestPacedThrow(pace, 0.2, static_cast<unsigned>(pace));
        const RecordedGame game = recordGame(pacedGameScript(planned.frames));
        ASSERT_EQ(game.throws.size(), 1u);
        EXPECT_EQ(game.throws[0].distanceCm, std::lround(planned.distance * 100));  // the simulation is the game's
        EXPECT_FALSE(game.throws[0].slow);
        int status = 0;
        const JsonValue answer = board.send(game.bytes, status);
        ASSERT_EQ(status, 201) << answer["refused"].text;
        const JsonValue& t = answer["throws"][0];
        EXPECT_TRUE(t["stored"].boolean);
        EXPECT_FALSE(t["slow"].boolean);
        EXPECT_EQ(std::lround(t["distance"].number * 100), game.throws[0].distanceCm);
        EXPECT_GE(t["rank"].number, 1);
        EXPECT_EQ(std::lround(t["best"].number * 100), std::lround(answer["throws"][0]["best"].number * 100));
        const auto listed = board.listed();
        EXPECT_NE(
            std::find(listed.begin(), listed.end(), "throw Äijä <b> " + std::to_string(game.throws[0].distanceCm)),
            listed.end());
    }
    // A run-up across midnight, where the clock comes back to 0: the same fair throw.
    const PacedThrow planned = bestPacedThrow(10, 0.2, 30);
    for (const double start : {86396.0, 86397.5, 86398.5}) {
        SCOPED_TRACE(start);
        const RecordedGame game = recordGame(pacedGameScript(planned.frames), 1, 1, start);
        ASSERT_EQ(game.throws.size(), 1u);
        const Verdict v = verifyReplay(game.bytes);
        ASSERT_TRUE(v.accepted()) << v.reason();
        EXPECT_FALSE(v.throws[0].slow) << v.throws[0].bentWhy << " (the game: " << game.throws[0].slow << ")";
        EXPECT_EQ(v.throws[0].distanceCm, game.throws[0].distanceCm);
    }
}

TEST(Attacks, EveryAttackIsRefusedOrFlaggedSlowAndNothingOfItIsListed) {
    const RecordedGame holder = fairGame(10, 1);
    const std::string tour = readFileText(std::filesystem::path(VM_SOURCE_DIR) / "tests/scenarios/tour.script");
    const auto renamed = [&](const char* name) {
        ReplayBend b;
        b.name = name;
        return bentReplay(fairGame(11, 5).bytes, b);
    };
    const auto renamedBytes = [&](const std::string& bytes) {
        ReplayBend b;
        b.nameBytes = bytes;
        return bentReplay(fairGame(11, 6).bytes, b);
    };
    const struct {
        const char* what;
        std::function<std::string()> attack;
        bool holderFirst;  // the holder's game is on the board first
        const char* code;  // the refusal's code, or "slow": stored, flagged slow; "listed": no attack at all
    } cases[] = {
        {"one wait a tick late, as a loaded page's now and then",
         [&] { return bentReplay(fairGame(12, 11).bytes, stretchedWaits(1, 1)); }, false, "listed"},
        {"a tick added at the end of every wait", [&] { return bentReplay(fairGame(12, 12).bytes, stretchedWaits(1)); },
         false, "slow"},
        {"4 ticks added at the end of every wait", [&] { return bentReplay(fairGame(12, 2).bytes, stretchedWaits(4)); },
         false, "slow"},
        {"a tick between two readings with no wait",
         [&] { return bentReplay(fairGame(12, 3).bytes, jumpsBetweenWaits(1)); }, false, "slow"},
        {"a tick added at every frame's first reading",
         [&] { return bentReplay(fairGame(12, 13).bytes, jumpsAtEveryFrame(1)); }, false, "slow"},
        {"the clock moved on at the release", [&] { return bentReplay(fairGame(12, 4).bytes, jumpAtTheRelease(3)); },
         false, "slow"},
        {"the clock set back a second", [&] { return bentReplay(fairGame(12, 7).bytes, clockBack(1)); }, false,
         "clock-back"},
        {"12 steps at successive frames", [&] { return fairGame(10, 8, 0.2, 12).bytes; }, false, "too-fast"},
        {"12 steps handed over at once",
         [&] { return bentReplay(fairGame(10, 8, 0.2, 12).bytes, queuedAtTheRunUp(12)); }, false, "too-fast"},
        {"a steady stream at 29.5 keys a second", [&] { return fairGame(29.5, 9, 0).bytes; }, false, "too-fast"},
        {"a key at every frame", [&] { return recordGame(tour).bytes; }, false, "too-fast"},
        {"the holder's throw renamed",
         [&] {
             ReplayBend b;
             b.name = "Varas";
             return bentReplay(holder.bytes, b);
         },
         true, "copy"},
        {"the holder's game with version 1.3 and a blank", [&] { return withVersionField(holder.bytes, "1.3 "); }, true,
         "other-version"},
        {"the holder's game with version 1.3b", [&] { return withVersionField(holder.bytes, "1.3b"); }, true,
         "other-version"},
        {"the holder's game with version 9.9", [&] { return withVersionField(holder.bytes, "9.9"); }, true,
         "other-version"},
        {"the holder's game carrying another record file",
         [&] {
             const RecordedGame recordSetter = fairGame(17, 10);  // beyond the delivered record: it saves its own
             EXPECT_NE(recordSetter.recordAfter, readFileText(deliveredRecordFile()));
             return withRecordFile(holder.bytes, recordSetter.recordAfter);
         },
         true, "copy"},
        {"another throw under the holder's name in capitals", [&] { return renamed("ÄIJÄ <B>"); }, true,
         "name-look-alike"},
        {"another throw under the holder's name with a no-break space",
         [&] { return renamedBytes("\x8eij\x84\xff<b>"); }, true, "name-blanks"},
        {"a no-break space before anyone holds the name", [&] { return renamedBytes("Ukko\xffHeittonen"); }, false,
         "name-blanks"},
        {"a name with a NUL byte", [&] { return renamedBytes(std::string("Ukko\0Heittonen", 14)); }, false,
         "name-control"},
        {"a name with a trailing blank", [&] { return renamed("Ukko Heittonen "); }, false, "name-blanks"},
        {"an empty name", [&] { return renamed(""); }, false, "name-empty"},
        {"a name of 200 characters", [&] { return renamed(std::string(200, 'U').c_str()); }, false, "name-too-long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Board board;
        std::vector<std::string> before;
        int status = 0;
        if (c.holderFirst) {
            board.send(holder.bytes, status);
            ASSERT_EQ(status, 201);
            before = board.listed();
        }
        const std::string attack = c.attack();
        const JsonValue answer = board.send(attack, status);
        if (std::string(c.code) == "listed") {
            EXPECT_EQ(status, 201) << answer["refused"].text;
            EXPECT_FALSE(answer["throws"][0]["slow"].boolean);
            EXPECT_EQ(board.listed().size(), 2u);
            continue;
        }
        if (std::string(c.code) == "slow") {
            EXPECT_EQ(status, 201) << answer["refused"].text;
            EXPECT_TRUE(answer["throws"][0]["slow"].boolean);
        } else {
            EXPECT_EQ(status, 422);
            EXPECT_EQ(answer["code"].text, c.code) << answer["refused"].text;
            EXPECT_FALSE(answer["fi"].text.empty());
        }
        EXPECT_EQ(board.listed(), before);
        if (std::string(c.code) == "copy") {
            EXPECT_NE(answer["fi"].text.find("Äijä <b>"), std::string::npos) << answer["fi"].text;
            EXPECT_NE(answer["fi"].text.find("2027-01-04"), std::string::npos) << answer["fi"].text;
        }
    }
}

TEST(Attacks, GamesStoredBeforeTheRulesAreJudgedByThemOnce) {
    const RecordedGame fair = fairGame(10, 21), fast = fairGame(29.5, 22, 0);
    ReplayBend thief;
    thief.name = "Varas";
    const std::string stolen = bentReplay(fair.bytes, thief);
    // A board of the schema before fingerprints, holding the three games as the old rules took them.
    const std::string folder = freshDirectory().string();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((folder + "/board.sqlite3").c_str(), &db), SQLITE_OK);
        std::string sql = firstSchemaStatements();
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        const struct {
            const char* id;
            const std::string& bytes;
            const char* name;
            int distanceCm;
            const char* received;
        } games[] = {
            {"fair", fair.bytes, "ÃijÃ¤ <b>", fair.throws.at(0).distanceCm, "2026-12-01T10:00:00Z"},
            {"fast", fast.bytes, "ÃijÃ¤ <b>", fast.throws.at(0).distanceCm, "2026-12-02T10:00:00Z"},
            {"stolen", stolen, "Varas", fair.throws.at(0).distanceCm, "2026-12-03T10:00:00Z"},
        };
        for (const auto& g : games) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "INSERT INTO replays VALUES (?1, ?2, ?3)", -1, &st, nullptr);
            sqlite3_bind_text(st, 1, g.id, -1, SQLITE_STATIC);
            sqlite3_bind_blob(st, 2, g.bytes.data(), static_cast<int>(g.bytes.size()), SQLITE_STATIC);
            sqlite3_bind_text(st, 3, g.received, -1, SQLITE_STATIC);
            ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
            sqlite3_finalize(st);
            sqlite3_prepare_v2(db, "INSERT INTO throws VALUES (?1, 0, ?2, ?3, 0, 1, ?4)", -1, &st, nullptr);
            sqlite3_bind_text(st, 1, g.id, -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, g.name, -1, SQLITE_STATIC);
            sqlite3_bind_int(st, 3, g.distanceCm);
            sqlite3_bind_text(st, 4, g.received, -1, SQLITE_STATIC);
            ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
    }
    auto store = openStore(folder, "");
    EXPECT_EQ(store->replaysToJudgeAgain().size(), 3u);
    EXPECT_EQ(judgeStoredReplaysAgain(*store, {}), 3);
    EXPECT_EQ(judgeStoredReplaysAgain(*store, {}), 0);  // once
    EXPECT_NE(store->hiddenReason("fast"), std::nullopt);
    EXPECT_NE(store->hiddenReason("stolen"), std::nullopt);
    EXPECT_EQ(store->hiddenReason("fair"), std::nullopt);
    const std::vector<BoardThrow> best = store->bestPerName(10);
    ASSERT_EQ(best.size(), 1u);
    EXPECT_EQ(best[0].replayId, "fair");
    EXPECT_EQ(store->topThrows(10).size(), 1u);
    // The fair throw now has its fingerprint: a new copy of it is refused.
    const JsonAnswer a = answerSubmission(*store, stolen, verifyReplay(stolen), "2027-01-04T08:00:00Z");
    EXPECT_EQ(a.status, 422);
    EXPECT_NE(a.json.find("\"code\":\"copy\""), std::string::npos) << a.json;
}
