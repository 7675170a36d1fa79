// A whole game through the runner: the settings for two humans and a computer athlete, a competition
// of two rounds, the ceremony, a second competition with the same players, and "Lopetus".
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "platform/number_format.h"
#include "screens/screen_checks.h"
#include "support/headless_fixture.h"
#include "support/json_read.h"

namespace {

// Row `row` of a text grid file as the runner's `text` command writes it (UTF-8, trailing blanks kept).
std::string gridRow(const std::string& grid, int row) {
    std::istringstream in(grid);
    std::string line;
    for (int r = 1; r <= row && std::getline(in, line); ++r) {
    }
    return line;
}

// One round: Anna ("O": K and J, angle A, throw S), Ville ("V": A and S, the arrows), then the computer
// athlete, each result closed with SPACE.
const char* const kRound =
    "type kjkjkjkjkjkjkjkjkjkjkjkjkjkjkjkjkjkjkjkj\n"
    "key a\nidle 30\nkey s\nidle 5\nkey SPACE\n"
    "type asasasasasasasasasasasasasasas\n"
    "key LEFT\nidle 20\nkey RIGHT\nidle 5\nkey SPACE\n"
    "idle 5\nkey SPACE\n";

struct Throw {
    int player, round;
    double distance;
};

}  // namespace

TEST(WholeGame, SettingsTwoCompetitionsCeremoniesAndLopetus) {
    const std::filesystem::path dir = recordDirectory();
    const std::string grid1 = (dir / "ceremony1.txt").string();
    const std::string grid2 = (dir / "ceremony2.txt").string();

    std::string script =
        "key SPACE\n"            // the warning screen
        "key DOWN\nkey SPACE\n"  // "Aseta pelaajat"
        "key RIGHT x3\n"         // 4, 1, 2, 3 players
        "key DOWN x2\nkey SPACE\ntype Anna\nkey ENTER\nidle 1\nkey i\nkey o\n"
        "key DOWN\nkey SPACE\ntype Ville\nkey ENTER\nidle 1\nkey i\nkey v\n"
        "key DOWN\nkey SPACE\ntype Kone\nkey ENTER\nidle 1\nkey k\nkey 3\n"
        "key DOWN x2\nkey SPACE\n"                        // around to "Takaisin"
        "key DOWN x2\nkey LEFT\nkey UP x2\nkey SPACE\n";  // two rounds, "Aloita peli"
    script += std::string(kRound) + kRound;
    script += "idle 1\ntext " + grid1 + "\nkey ESC\nkey SPACE\n";  // the ceremony, back to the menu
    script += "key SPACE\n" + std::string(kRound) + kRound;        // the same players again
    script += "idle 1\ntext " + grid2 + "\nkey SPACE\n";
    script += "key DOWN x4\nkey SPACE\n";  // "Lopetus"

    RunnerOptions options;
    options.dir = dir;
    options.seed = 7;
    const RunnerResult r = runScript(script, options);
    ASSERT_TRUE(r.problems.empty());
    ASSERT_TRUE(r.writeErrors.empty());
    EXPECT_TRUE(r.outcome.endedWith(GameEnd::Quit));

    // The players as the settings left them.
    const GameState& s = r.state;
    EXPECT_EQ(s.playerCount, 3);
    EXPECT_EQ(toUtf8(s.player(1).name), "Anna");
    EXPECT_EQ(s.player(1).control, 1);
    EXPECT_EQ(s.player(1).hand, 2);
    EXPECT_EQ(toUtf8(s.player(2).name), "Ville");
    EXPECT_EQ(s.player(2).control, 1);
    EXPECT_EQ(s.player(2).hand, 1);
    EXPECT_EQ(toUtf8(s.player(3).name), "Kone");
    EXPECT_EQ(s.player(3).control, 2);
    EXPECT_EQ(s.player(3).difficulty, 3);
    EXPECT_EQ(s.roundSetting, 3);

    // Two competitions of two rounds, players 1 to 3 in each round; every record set by a human.
    std::vector<Throw> throws;
    for (const std::string& line : r.trace) {
        const JsonValue e = parseJson(line);
        if (e["event"].text == "throw") {
            throws.push_back({int(e["player"].number), int(e["round"].number), e["distance"].number});
        } else if (e["event"].text == "record") {
            EXPECT_NE(e["holder"].text, "Kone");
        }
    }
    ASSERT_EQ(throws.size(), 12u);
    for (std::size_t i = 0; i < throws.size(); ++i) {
        EXPECT_EQ(throws[i].player, int(i % 3) + 1) << i;
        EXPECT_EQ(throws[i].round, int(i % 6) / 3 + 1) << i;
    }
    const auto steps = traceSteps(r.trace);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "runFinalResults"), 2);
    EXPECT_EQ(steps.back(), "runMainMenu");

    // Each ceremony lists the three players by their best throw of that competition, best first,
    // equal bests in slot order.
    for (int c = 0; c < 2; ++c) {
        std::vector<std::pair<double, int>> bests;  // (best, player)
        for (int k = 1; k <= 3; ++k) {
            double best = 0;
            for (int i = 0; i < 6; ++i) {
                const Throw& t = throws[c * 6 + i];
                if (t.player == k) best = std::max(best, t.distance);
            }
            bests.emplace_back(best, k);
        }
        std::stable_sort(bests.begin(), bests.end(), [](auto& a, auto& b) { return a.first > b.first; });
        const std::string grid = readFileText(c == 0 ? grid1 : grid2);
        ASSERT_FALSE(grid.empty());
        const char* const names[3] = {"Anna", "Ville", "Kone"};
        for (int rank = 1; rank <= 3; ++rank) {
            const std::string row = gridRow(grid, 8 + rank);
            EXPECT_EQ(row.substr(4, 1), std::to_string(rank)) << "ceremony " << c + 1;
            const std::string name = names[bests[rank - 1].second - 1];
            EXPECT_EQ(row.substr(7, name.size()), name) << "ceremony " << c + 1 << " rank " << rank;
            const std::string shown = formatNumber(float(bests[rank - 1].first), 7) + " ";
            EXPECT_EQ(row.substr(24, shown.size()), shown) << "ceremony " << c + 1 << " rank " << rank;
        }
        EXPECT_EQ(gridRow(grid, 20).substr(14, 8), " PAINA  ");
    }

    // After the second ceremony: the results are cleared, and the menu was left through "Lopetus".
    for (const PlayerSlot& p : s.slots) {
        for (float v : p.results) EXPECT_EQ(v, 0);
        EXPECT_EQ(p.finalBest, 0);
    }
    EXPECT_EQ(s.currentRound, 1);
    EXPECT_EQ(s.currentPlayer, 0);
    EXPECT_EQ(s.cursor, 5);
}
