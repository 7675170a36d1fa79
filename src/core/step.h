// The steps of the program flow: every screen returns the step to enter next.
#pragma once

enum class Step {
    StartUp,            // runStartUp: seed, clear, load and test the record
    TamperWarning,      // runTamperWarning: never leaves
    WarningScreen,      // runWarningScreen
    StartUpDefaults,    // runStartUpDefaults: the warning screen's way to the main menu
    MainMenu,           // runMainMenu
    Instructions,       // runInstructionsScreen
    Settings,           // runSettingsScreen
    CompetitionScreen,  // showCompetitionScreen: the turn start
    RunUp,              // runUpLoop
    Flight,             // flightLoop
    ThrowResult,        // finishThrow
    FinalResults,       // runFinalResults
    End,                // the program ends; Game::end says how
};

// The name of the step's operation, as a trace shows it.
const char* stepName(Step step);
