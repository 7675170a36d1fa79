// The board's store on SQLite, and on PostgreSQL when VM_BOARD_TEST_DATABASE names an empty database (the
// board's process test starts PostgreSQL and runs each of these tests on a database of its own): the same
// replay is one entry, each name's best throw that is not slow is its line, the longest throws that are not
// slow are listed; a throw held already is a copy, a name that only looks like a held one is refused, and
// each stored throw is told its place.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>

#include "board_games.h"
#include "hosts/board/names.h"
#include "hosts/board/store.h"
#include "platform/cp437.h"
#include "support/test_files.h"

namespace {

// A fresh store of the engine.
std::unique_ptr<Store> freshStore(const std::string& engine) {
    if (engine == "sqlite") return openStore(freshDirectory().string(), "");
    return openStore("", std::getenv("VM_BOARD_TEST_DATABASE"));
}

std::vector<std::string> engines() {
    std::vector<std::string> e{"sqlite"};
    if (std::getenv("VM_BOARD_TEST_DATABASE")) e.push_back("postgresql");
    return e;
}

class StoreTest : public testing::TestWithParam<std::string> {};

const std::string kDay = "2026-12-24T10:00:00Z", kLaterDay = "2026-12-25T09:30:00Z";

// A verified throw as the board's verification gives it; its fingerprint from its name, distance and
// round unless given.
VerifiedThrow thrown(const std::string& name, int distanceCm, int round, bool slow, std::string fingerprint = "") {
    VerifiedThrow t;
    t.name = name;
    t.distanceCm = distanceCm;
    t.round = round;
    t.slow = slow;
    t.canonical = toUtf8(canonicalName(cp437(name)));
    t.fingerprint =
        fingerprint.empty() ? name + "/" + std::to_string(distanceCm) + "/" + std::to_string(round) : fingerprint;
    t.nameRefusal = nameRefusal(cp437(name));
    return t;
}

// A board folder as a release of the first schema left it: its SQLite file with that schema and `rows`
// (SQL statements putting its replays and throws in).
void writeEarlierBoard(const std::string& folder, const std::string& rows) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder + "/board.sqlite3").c_str(), &db), SQLITE_OK);
    const std::string sql = firstSchemaStatements() + rows;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

}  // namespace

TEST_P(StoreTest, TheSameReplayIsOneEntry) {
    auto store = freshStore(GetParam());
    const std::string bytes("VMREPLAY\0\x01 with a zero byte", 28);
    EXPECT_TRUE(store->add("a1", bytes, {thrown("Anna", 7412, 1, false)}, kDay).fresh);
    const Submission again = store->add("a1", bytes, {thrown("Anna", 7412, 1, false)}, kLaterDay);
    EXPECT_FALSE(again.fresh);
    ASSERT_EQ(again.stored(), 1);  // told as it stands
    EXPECT_EQ(again.throws[0].rank, 1);
    EXPECT_EQ(store->replayCount(), 1);
    EXPECT_EQ(store->throwCount(), 1);
    EXPECT_EQ(store->replay("a1"), bytes);
    EXPECT_EQ(store->replay("b2"), std::nullopt);
    EXPECT_EQ(store->topThrows(10).at(0).date, "2026-12-24");  // the first arrival's
}

TEST_P(StoreTest, EachNameHasOneLineOfItsBestThrowThatIsNotSlow) {
    auto store = freshStore(GetParam());
    store->add("r1", "one", {thrown("Anna", 5000, 1, false), thrown("Bertta", 6000, 1, true)}, kDay);
    store->add("r2", "two",
               {thrown("Anna", 7000, 1, false), thrown("Bertta", 4000, 2, false), thrown("Cecilia", 6500, 1, false)},
               kDay);
    store->add("r3", "three", {thrown("Daavid", 6500, 1, false), thrown("Äijä <b>\"x\"", 100, 1, false)}, kLaterDay);

    const struct {
        const char* name;
        int distanceCm;
        const char* replay;
    } records[] = {
        {"Anna", 7000, "r2"},         {"Cecilia", 6500, "r2"},  // equal to Daavid's, and the earlier
        {"Daavid", 6500, "r3"},       {"Bertta", 4000, "r2"},   // her 60 m was slow
        {"Äijä <b>\"x\"", 100, "r3"},
    };
    const std::vector<BoardThrow> best = store->bestPerName(10);
    ASSERT_EQ(best.size(), std::size(records));
    for (std::size_t i = 0; i < best.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(best[i].name, records[i].name);
        EXPECT_EQ(best[i].distanceCm, records[i].distanceCm);
        EXPECT_EQ(best[i].replayId, records[i].replay);
        EXPECT_FALSE(best[i].slow);
    }
    EXPECT_EQ(store->bestPerName(2).size(), 2u);

    const std::vector<BoardThrow> top = store->topThrows(3);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].distanceCm, 7000);
    EXPECT_EQ(top[1].distanceCm, 6500);
    EXPECT_EQ(top[2].distanceCm, 6500);
    for (const BoardThrow& t : store->topThrows(10)) EXPECT_FALSE(t.slow);  // Bertta's 60 m is on no list
    EXPECT_EQ(store->topThrows(10).size(), 6u);

    int rank = 0;
    const std::vector<BoardThrow> bertta = store->namedThrows("BERTTA", 10, rank);  // her own: the slow one too
    ASSERT_EQ(bertta.size(), 2u);
    EXPECT_EQ(bertta[0].distanceCm, 6000);
    EXPECT_TRUE(bertta[0].slow);
    EXPECT_EQ(rank, 4);
    EXPECT_TRUE(store->namedThrows("Eemeli", 10, rank).empty());
    EXPECT_EQ(rank, 0);
}

TEST_P(StoreTest, AThrowIsItsFirstSendersAndANameItsFirstHolders) {
    auto store = freshStore(GetParam());
    const Submission first =
        store->add("r1", "one", {thrown("Ukko Heittonen", 8000, 1, false, "f1"), thrown("Anna", 5000, 1, false)}, kDay);
    ASSERT_EQ(first.stored(), 2);
    EXPECT_EQ(first.throws[0].rank, 1);
    EXPECT_EQ(first.throws[0].nameRank, 1);
    EXPECT_EQ(first.throws[1].rank, 2);
    EXPECT_EQ(first.throws[1].nameBest, 5000);

    const struct {
        const char* what;
        VerifiedThrow t;
        RefusalCode code;  // Failed: stored
    } cases[] = {
        {"the same throw under another name", thrown("Varas", 8000, 1, false, "f1"), RefusalCode::Copy},
        {"the same throw under the holder's name", thrown("Ukko Heittonen", 8000, 1, false, "f1"), RefusalCode::Copy},
        {"the name in capitals", thrown("UKKO HEITTONEN", 100, 1, false), RefusalCode::NameLookAlike},
        {"the name with a small l for the capital I", thrown("Ilkka", 100, 1, false), RefusalCode::Failed},
        {"l for I once Ilkka holds it", thrown("llkka", 100, 2, false), RefusalCode::NameLookAlike},
        {"a no-break space", thrown("Ukko\u00a0Heittonen", 100, 1, false), RefusalCode::NameBlanks},
        {"a middle dot for the blank", thrown("Ukko\u00b7Heittonen", 100, 1, false), RefusalCode::NameBlanks},
        {"a zero for the capital O", thrown("Ukk0 Heittonen", 100, 3, false), RefusalCode::Failed},
        {"a NUL byte", thrown(std::string("Ukko\0Heittonen", 14), 100, 1, false), RefusalCode::NameControl},
        {"a trailing blank", thrown("Ukko Heittonen ", 100, 1, false), RefusalCode::NameBlanks},
        {"two blanks", thrown("Ukko  Heittonen", 100, 1, false), RefusalCode::NameBlanks},
        {"nothing", thrown("", 100, 1, false), RefusalCode::NameEmpty},
        {"a middle dot alone", thrown("\u00b7", 100, 1, false), RefusalCode::NameEmpty},
        {"1000 characters", thrown(std::string(1000, 'x'), 100, 1, false), RefusalCode::NameTooLong},
        {"18 characters", thrown(std::string(18, 'y'), 100, 1, false), RefusalCode::Failed},
        {"another throw of the holder", thrown("Ukko Heittonen", 7000, 2, false), RefusalCode::Failed},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        const Submission s = store->add("c" + std::to_string(n), "bytes " + std::to_string(n), {c.t}, kLaterDay);
        ASSERT_EQ(s.throws.size(), 1u);
        const ThrowOutcome& o = s.throws[0];
        if (c.code == RefusalCode::Failed) {
            EXPECT_FALSE(o.refusal) << o.refusal->detail;
            continue;
        }
        ASSERT_TRUE(o.refusal);
        EXPECT_EQ(o.refusal->code, c.code) << o.refusal->detail;
        EXPECT_EQ(store->replay("c" + std::to_string(n)), std::nullopt);  // nothing of it kept
        if (c.code == RefusalCode::Copy) {
            EXPECT_EQ(o.refusal->words, (std::vector<std::string>{"Ukko Heittonen", "2026-12-24"}));
        }
    }
    const std::vector<BoardThrow> best = store->bestPerName(10);
    ASSERT_EQ(best.size(), 5u);  // Ukko Heittonen, Anna, Ilkka, y x 18, Ukk0 Heittonen
    EXPECT_EQ(best[0].name, "Ukko Heittonen");
    EXPECT_EQ(best[0].distanceCm, 8000);
    EXPECT_EQ(store->topThrows(10).size(), 6u);
}

TEST_P(StoreTest, TwoEqualThrowsInOneReplayAreOneThrow) {
    auto store = freshStore(GetParam());
    const Submission s =
        store->add("r1", "one", {thrown("Anna", 5000, 1, false, "f"), thrown("Anna", 5000, 2, false, "f")}, kDay);
    ASSERT_EQ(s.stored(), 1);
    ASSERT_TRUE(s.throws[1].refusal);
    EXPECT_EQ(s.throws[1].refusal->code, RefusalCode::Copy);
    EXPECT_EQ(store->throwCount(), 1);
}

TEST(SqliteStore, AStoreOpenedAgainKeepsWhatItHeld) {
    const std::string folder = freshDirectory().string();
    openStore(folder, "")->add("r1", "one", {thrown("Anna", 5000, 1, false)}, kDay);
    auto again = openStore(folder, "");  // its migrations are not applied twice
    EXPECT_EQ(again->replayCount(), 1);
    EXPECT_EQ(again->bestPerName(10).at(0).name, "Anna");
}

// A board stored before names kept their best lines: its lines are made from its throws when it opens.
TEST(SqliteStore, ABoardOfTheEarlierSchemaGetsItsLinesFromItsThrows) {
    const std::string folder = freshDirectory().string();
    ASSERT_NO_FATAL_FAILURE(writeEarlierBoard(
        folder,
        "INSERT INTO replays VALUES ('r1', 'one', '2026-12-24T10:00:00Z'), ('r2', 'two', '2026-12-25T10:00:00Z');"
        "INSERT INTO throws VALUES ('r1', 0, 'Anna', 6000, 0, 1, '2026-12-24T10:00:00Z'),"
        " ('r1', 1, 'Bertta', 8000, 1, 1, '2026-12-24T10:00:00Z'),"
        " ('r2', 0, 'Anna', 6000, 0, 1, '2026-12-25T10:00:00Z'),"
        " ('r2', 1, 'Bertta', 5000, 0, 2, '2026-12-25T10:00:00Z');"));
    auto store = openStore(folder, "");
    const std::vector<BoardThrow> best = store->bestPerName(10);
    ASSERT_EQ(best.size(), 2u);
    EXPECT_EQ(best[0].name, "Anna");
    EXPECT_EQ(best[0].replayId, "r1");  // the earlier of her two equal throws
    EXPECT_EQ(best[1].name, "Bertta");
    EXPECT_EQ(best[1].distanceCm, 5000);  // her 80 m was slow
    // A throw arriving now takes a line only when it is longer.
    store->add("r3", "three", {thrown("Anna", 6000, 1, false), thrown("Bertta", 5001, 1, false)},
               "2026-12-26T10:00:00Z");
    EXPECT_EQ(store->bestPerName(10)[0].replayId, "r1");
    EXPECT_EQ(store->bestPerName(10)[1].replayId, "r3");
}

INSTANTIATE_TEST_SUITE_P(Engines, StoreTest, testing::ValuesIn(engines()), [](const auto& info) { return info.param; });

TEST_P(StoreTest, EveryChangeCountsTheVersionUpAndHiddenThrowsLeaveTheLists) {
    auto store = freshStore(GetParam());
    const long long start = store->version();
    store->add("r1", "one", {thrown("Anna", 7000, 1, false), thrown("Bertta", 6000, 1, false)}, kDay);
    store->add("r2", "two", {thrown("Anna", 5000, 1, false)}, kLaterDay);
    EXPECT_EQ(store->version(), start + 2);
    EXPECT_FALSE(store->add("r1", "one", {thrown("Anna", 7000, 1, false)}, kDay).fresh);
    EXPECT_EQ(store->version(), start + 2);  // nothing changed

    // Anna's 70 m hidden: her line is her next best, Bertta's stays; the reason is kept.
    EXPECT_EQ(store->setHidden("r1", std::string("edited by hand")), 2);
    EXPECT_EQ(store->version(), start + 3);
    EXPECT_EQ(store->hiddenReason("r1"), "edited by hand");
    EXPECT_EQ(store->hiddenReason("r2"), std::nullopt);
    std::vector<BoardThrow> best = store->bestPerName(10);
    ASSERT_EQ(best.size(), 1u);
    EXPECT_EQ(best[0].name, "Anna");
    EXPECT_EQ(best[0].distanceCm, 5000);
    ASSERT_EQ(store->topThrows(10).size(), 1u);
    EXPECT_EQ(store->topThrows(10)[0].replayId, "r2");

    // Shown again: as it was.
    EXPECT_EQ(store->setHidden("r1", std::nullopt), 2);
    EXPECT_EQ(store->hiddenReason("r1"), std::nullopt);
    best = store->bestPerName(10);
    ASSERT_EQ(best.size(), 2u);
    EXPECT_EQ(best[0].distanceCm, 7000);
    EXPECT_EQ(best[1].name, "Bertta");
    EXPECT_EQ(store->topThrows(10).size(), 3u);
    EXPECT_EQ(store->setHidden("no-such", std::string("x")), 0);
}

TEST_P(StoreTest, AReplayJudgedAgainIsHiddenWhenRefusedOrACopyAndFlaggedSlowWhenSlow) {
    auto store = freshStore(GetParam());
    store->add("r1", "one", {thrown("Anna", 7000, 1, false, "f1")}, kDay);
    store->add("r2", "two", {thrown("Bertta", 7000, 1, false, "f2")}, kLaterDay);
    store->add("r3", "three", {thrown("Cecilia", 6000, 1, false, "f3")}, kLaterDay);
    Verdict copy;
    copy.throws = {thrown("Bertta", 7000, 1, false, "f1")};  // today's fingerprint: Anna's throw
    store->judgeAgain("r2", copy);
    Verdict slow;
    slow.throws = {thrown("Cecilia", 6000, 1, true, "f3")};
    store->judgeAgain("r3", slow);
    Verdict refused;
    refused.refusal = Refusal{RefusalCode::TooFast, "its steps come faster than people alternate two keys", {}};
    store->judgeAgain("r1", refused);
    EXPECT_NE(store->hiddenReason("r1")->find("faster"), std::string::npos);
    EXPECT_NE(store->hiddenReason("r2")->find("a copy of Anna"), std::string::npos);
    EXPECT_EQ(store->hiddenReason("r3"), std::nullopt);
    EXPECT_TRUE(store->bestPerName(10).empty());  // Cecilia's is slow now
    EXPECT_TRUE(store->topThrows(10).empty());
}

// A board stored before names were compared: a later look-alike of a name, and a name the rules refuse,
// leave the lists when it opens; the first holder keeps the line.
TEST(SqliteStore, NamesOfTheEarlierSchemaAreJudgedWhenItOpens) {
    const std::string folder = freshDirectory().string();
    ASSERT_NO_FATAL_FAILURE(writeEarlierBoard(
        folder,
        "INSERT INTO replays VALUES ('r1', 'one', '2026-12-24T10:00:00Z'), ('r2', 'two', '2026-12-25T10:00:00Z');"
        "INSERT INTO throws VALUES ('r1', 0, 'Anna', 6000, 0, 1, '2026-12-24T10:00:00Z'),"
        " ('r2', 0, 'ANNA', 7000, 0, 1, '2026-12-25T10:00:00Z'),"
        " ('r2', 1, 'Bad' || char(1), 8000, 0, 1, '2026-12-25T10:00:00Z');"));
    auto store = openStore(folder, "");
    const std::vector<BoardThrow> best = store->bestPerName(10);
    ASSERT_EQ(best.size(), 1u);
    EXPECT_EQ(best[0].name, "Anna");
    EXPECT_EQ(best[0].distanceCm, 6000);
    ASSERT_EQ(store->topThrows(10).size(), 1u);
    EXPECT_EQ(openStore(folder, "")->bestPerName(10).size(), 1u);  // opened again: the same
}

// The table of the rooms open in the processes that share the database: found by id or code, taken out
// only by their owner's word, each process's report of its rooms (a room forgotten meanwhile comes back,
// one it no longer holds goes), rooms nobody reported for long forgotten, and the processes' secret made
// once.
TEST_P(StoreTest, TheOpenRoomsOfTheProcessesSharingTheDatabase) {
    auto store = freshStore(GetParam());
    EXPECT_EQ(store->shared(), GetParam() == "postgresql");
    const std::string one = "ws://10.0.0.1:8090", two = "ws://10.0.0.2:8090";
    const std::string a(32, 'a'), b(32, 'b'), c(32, 'c');
    store->openRoom(a, "AAAAAAAA", one, 1000);
    store->openRoom(b, "BBBBBBBB", one, 1000);
    store->openRoom(c, "CCCCCCCC", two, 1000);
    EXPECT_THROW(store->openRoom(std::string(32, 'd'), "AAAAAAAA", two, 1000), std::exception);  // a code is one room's
    const auto byCode = store->findRoom("AAAAAAAA");
    ASSERT_TRUE(byCode);
    EXPECT_EQ(byCode->id, a);
    EXPECT_EQ(byCode->owner, one);
    EXPECT_EQ(store->findRoom(c)->owner, two);
    EXPECT_FALSE(store->findRoom("ZZZZZZZZ"));
    EXPECT_FALSE(store->findRoom("' OR '1'='1"));

    store->forgetRoom(a, two);  // not its owner's word
    EXPECT_TRUE(store->findRoom(a));
    store->forgetRoom(a, one);
    EXPECT_FALSE(store->findRoom(a));

    // The first process holds a (forgotten meanwhile) and no longer b; the second has not said anything
    // since 1000, which is before the time of the unseen.
    store->keepRooms(one, {{a, "AAAAAAAA"}}, 2000, 1500);
    EXPECT_EQ(store->findRoom("AAAAAAAA")->id, a);
    EXPECT_FALSE(store->findRoom(b));
    EXPECT_FALSE(store->findRoom(c));
    store->keepRooms(one, {{a, "AAAAAAAA"}}, 2400, 1500);  // its own report keeps its rooms seen
    EXPECT_TRUE(store->findRoom(a));
    store->forgetRoomsOf(one);
    EXPECT_FALSE(store->findRoom(a));

    const std::string kept = store->secret("room-peers", "first");
    EXPECT_EQ(kept, "first");
    EXPECT_EQ(store->secret("room-peers", "second"), "first");
}
