// The board tests' games: scripts played and recorded on the runner, their throws read from its trace.
#include "board_games.h"

#include <cmath>
#include <regex>

#include "hosts/board/store.h"

#include "support/headless_fixture.h"
#include "support/json_read.h"
#include "support/test_files.h"

std::string humanGameScript() {
    return readFileText(std::filesystem::path(VM_SOURCE_DIR) / "tests/hosts/board/human_game.script");
}

RecordedGame recordGame(const std::string& script, double callCostMs, unsigned seed, double clockStart) {
    RunnerOptions options;
    options.dir = recordDirectory();
    options.record = options.dir / "game.vmr";
    options.scriptDir = options.dir;  // a script's text and snap files stay in the run's own folder
    options.callCostMs = callCostMs;
    options.seed = seed;
    if (clockStart >= 0) options.clockStart = clockStart;
    const RunnerResult run = runScript(script, options);
    RecordedGame game;
    game.bytes = readFileText(options.record);
    game.recordAfter = readFileText(options.dir / "vm.enk");
    for (const std::string& line : run.trace) {
        const JsonValue event = parseJson(line);
        if (event["event"].text != "throw") continue;
        ++game.allThrows;
        if (event["control"].number != 1) continue;
        VerifiedThrow t;
        t.name = event["name"].text;
        t.distanceCm = static_cast<int>(std::lround(event["distance"].number * 100));
        t.round = static_cast<int>(event["round"].number);
        t.slow = event["slow"].boolean;
        game.throws.push_back(t);
    }
    return game;
}

std::string firstSchemaStatements() {
    std::string sql = "CREATE TABLE board_migrations (version INTEGER PRIMARY KEY);";
    for (int i = 0; i < 3; ++i) {
        sql += std::regex_replace(boardMigrations()[i], std::regex(R"(\{binary\})"), "BLOB") + ";";
        sql += "INSERT INTO board_migrations VALUES (" + std::to_string(i + 1) + ");";
    }
    return sql;
}
