// The board's store on SQLite, and on PostgreSQL when VM_BOARD_TEST_DATABASE names an empty database (the
// board's process test starts PostgreSQL and runs each of these tests on a database of its own): the same
// replay is one entry, each name's best throw that is not slow is its line, the longest throws are listed
// with the slow ones marked.
#include <gtest/gtest.h>

#include <cstdlib>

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

INSTANTIATE_TEST_SUITE_P(Engines, StoreTest, testing::ValuesIn(engines()),
                         [](const auto& info) { return info.param; });
