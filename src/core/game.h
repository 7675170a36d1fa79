// The one context every screen and operation takes: the game state and the platform services.
#pragma once

#include <filesystem>

#include "core/game_state.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/random.h"

// The steps of the program flow. Every screen returns the step to enter next.
enum class Step {
    StartUp,             // seed, clear, load and test the record
    TamperWarning,       // runTamperWarning: never leaves
    WarningScreen,       // runWarningScreen, then the start-up defaults
    MainMenu,            // runMainMenu
    Instructions,        // runInstructionsScreen
    Settings,            // runSettingsScreen
    CompetitionScreen,   // showCompetitionScreen: the turn start
    RunUp,               // runUpLoop
    Flight,              // flightLoop
    ThrowResult,         // finishThrow
    FinalResults,        // runFinalResults
    End,                 // the program ends; Game::endReason says how
};
// The operation's own name, as the runner's trace shows it.
const char* stepName(Step step);

// Counts of the throw in progress, for the runner's throw report.
struct ThrowCounts {
    int runFrames = 0;
    int flightFrames = 0;
    bool overrun = false;
};

struct Game {
    explicit Game(Host& h) : host(h), display(), clock(h), keyboard(h, clock) { host.attachDisplay(display); }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    Host& host;
    GameState state;
    Display display;
    Clock clock;
    Keyboard keyboard;
    Random random;

    std::filesystem::path directory{"."};  // the current directory of the run: where the record file lives
    ThrowCounts throwCounts;
    EndReason endReason = EndReason::Quit;  // set by the step that returns Step::End
};
