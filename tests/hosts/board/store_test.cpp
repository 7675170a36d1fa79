// The board's store on SQLite, and on PostgreSQL when VM_BOARD_TEST_DATABASE names an empty database (the
// board's process test starts PostgreSQL and runs each of these tests on a database of its own): the same
// replay is one entry, each name's best throw that is not slow is its line, the longest throws are listed
// with the slow ones marked.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <regex>

#include "hosts/board/store.h"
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

}  // namespace

TEST_P(StoreTest, TheSameReplayIsOneEntry) {
    auto store = freshStore(GetParam());
    const std::string bytes("VMREPLAY\0\x01 with a zero byte", 28);
    EXPECT_TRUE(store->add("a1", bytes, {{"Anna", 7412, 1, false}}, kDay));
    EXPECT_FALSE(store->add("a1", bytes, {{"Anna", 7412, 1, false}}, kLaterDay));
    EXPECT_EQ(store->replayCount(), 1);
    EXPECT_EQ(store->throwCount(), 1);
    EXPECT_EQ(store->replay("a1"), bytes);
    EXPECT_EQ(store->replay("b2"), std::nullopt);
    EXPECT_EQ(store->topThrows(10).at(0).date, "2026-12-24");  // the first arrival's
}

TEST_P(StoreTest, EachNameHasOneLineOfItsBestThrowThatIsNotSlow) {
    auto store = freshStore(GetParam());
    store->add("r1", "one", {{"Anna", 5000, 1, false}, {"Bertta", 6000, 1, true}}, kDay);
    store->add("r2", "two", {{"Anna", 7000, 1, false}, {"Bertta", 4000, 2, false}, {"Cecilia", 6500, 1, false}},
               kDay);
    store->add("r3", "three", {{"Daavid", 6500, 1, false}, {"Äijä <b>\"x\"", 100, 1, false}}, kLaterDay);

    const struct {
        const char* name;
        int distanceCm;
        const char* replay;
    } records[] = {
        {"Anna", 7000, "r2"},
        {"Cecilia", 6500, "r2"},  // equal to Daavid's, and the earlier
        {"Daavid", 6500, "r3"},
        {"Bertta", 4000, "r2"},  // her 60 m was slow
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
    EXPECT_EQ(store->topThrows(10)[3].name, "Bertta");  // the slow throw is listed, marked
    EXPECT_TRUE(store->topThrows(10)[3].slow);
}

TEST(SqliteStore, AStoreOpenedAgainKeepsWhatItHeld) {
    const std::string folder = freshDirectory().string();
    openStore(folder, "")->add("r1", "one", {{"Anna", 5000, 1, false}}, kDay);
    auto again = openStore(folder, "");  // its migrations are not applied twice
    EXPECT_EQ(again->replayCount(), 1);
    EXPECT_EQ(again->bestPerName(10).at(0).name, "Anna");
}

// A board stored before names kept their best lines: its lines are made from its throws when it opens.
TEST(SqliteStore, ABoardOfTheEarlierSchemaGetsItsLinesFromItsThrows) {
    const std::string folder = freshDirectory().string();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((folder + "/board.sqlite3").c_str(), &db), SQLITE_OK);
        std::string sql = "CREATE TABLE board_migrations (version INTEGER PRIMARY KEY);";
        for (int i = 0; i < 3; ++i) {
            sql += std::regex_replace(boardMigrations()[i], std::regex(R"(\{binary\})"), "BLOB") + ";";
            sql += "INSERT INTO board_migrations VALUES (" + std::to_string(i + 1) + ");";
        }
        sql += "INSERT INTO replays VALUES ('r1', 'one', '2026-12-24T10:00:00Z'), ('r2', 'two', '2026-12-25T10:00:00Z');"
               "INSERT INTO throws VALUES ('r1', 0, 'Anna', 6000, 0, 1, '2026-12-24T10:00:00Z'),"
               " ('r1', 1, 'Bertta', 8000, 1, 1, '2026-12-24T10:00:00Z'),"
               " ('r2', 0, 'Anna', 6000, 0, 1, '2026-12-25T10:00:00Z'),"
               " ('r2', 1, 'Bertta', 5000, 0, 2, '2026-12-25T10:00:00Z');";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    auto store = openStore(folder, "");
    const std::vector<BoardThrow> best = store->bestPerName(10);
    ASSERT_EQ(best.size(), 2u);
    EXPECT_EQ(best[0].name, "Anna");
    EXPECT_EQ(best[0].replayId, "r1");  // the earlier of her two equal throws
    EXPECT_EQ(best[1].name, "Bertta");
    EXPECT_EQ(best[1].distanceCm, 5000);  // her 80 m was slow
    // A throw arriving now takes a line only when it is longer.
    store->add("r3", "three", {{"Anna", 6000, 1, false}, {"Bertta", 5001, 1, false}}, "2026-12-26T10:00:00Z");
    EXPECT_EQ(store->bestPerName(10)[0].replayId, "r1");
    EXPECT_EQ(store->bestPerName(10)[1].replayId, "r3");
}

INSTANTIATE_TEST_SUITE_P(Engines, StoreTest, testing::ValuesIn(engines()),
                         [](const auto& info) { return info.param; });

TEST_P(StoreTest, EveryChangeCountsTheVersionUpAndHiddenThrowsLeaveTheLists) {
    auto store = freshStore(GetParam());
    const long long start = store->version();
    store->add("r1", "one", {{"Anna", 7000, 1, false}, {"Bertta", 6000, 1, false}}, kDay);
    store->add("r2", "two", {{"Anna", 5000, 1, false}}, kLaterDay);
    EXPECT_EQ(store->version(), start + 2);
    EXPECT_FALSE(store->add("r1", "one", {{"Anna", 7000, 1, false}}, kDay));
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
