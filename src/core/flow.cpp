#include "core/flow.h"

#include "competition/competition_screen.h"
#include "competition/flight.h"
#include "competition/round_result.h"
#include "competition/run_up.h"
#include "platform/cp437.h"
#include "platform/program_stop.h"
#include "record/record.h"
#include "results/final_results.h"
#include "screens/main_menu.h"
#include "screens/settings.h"
#include "screens/warning_screen.h"

const char* stepName(Step step) {
    switch (step) {
        case Step::StartUp: return "startUp";
        case Step::TamperWarning: return "runTamperWarning";
        case Step::WarningScreen: return "runWarningScreen";
        case Step::MainMenu: return "runMainMenu";
        case Step::Instructions: return "runInstructionsScreen";
        case Step::Settings: return "runSettingsScreen";
        case Step::CompetitionScreen: return "showCompetitionScreen";
        case Step::RunUp: return "runUpLoop";
        case Step::Flight: return "flightLoop";
        case Step::ThrowResult: return "finishThrow";
        case Step::FinalResults: return "runFinalResults";
        case Step::End: return "end";
    }
    return "?";
}

Step runStartUp(Game& g) {
    g.random.seedRandom(g.clock.readClock());
    g.display.clearScreen();
    return loadRecord(g) ? Step::WarningScreen : Step::TamperWarning;
}

void setStartUpDefaults(GameState& s) {
    static const char* const kDefaultNames[4] = {"Ukko Heittonen", "Otto Kaarto", "Rolf Lanzer", "Jussi Orko"};
    s.cursor = 1;
    s.playerCount = 4;
    s.currentRound = 1;
    s.roundSetting = 4;
    for (int k = 1; k <= 4; ++k) s.player(k).hand = 2;
    for (int k = 1; k <= 4; ++k) s.player(k).name = cp437(kDefaultNames[k - 1]);
    s.athleteColour = 1;
}

Step enter(Step step, Game& g) {
    switch (step) {
        case Step::StartUp: return runStartUp(g);
        case Step::TamperWarning: return runTamperWarning(g);
        case Step::WarningScreen:
            runWarningScreen(g);
            setStartUpDefaults(g.state);
            return Step::MainMenu;
        case Step::MainMenu: return runMainMenu(g);
        case Step::Instructions: return runInstructionsScreen(g);
        case Step::Settings: return runSettingsScreen(g);
        case Step::CompetitionScreen: return showCompetitionScreen(g);
        case Step::RunUp: return runUpLoop(g);
        case Step::Flight: return flightLoop(g);
        case Step::ThrowResult: return finishThrow(g);
        case Step::FinalResults: return runFinalResults(g);
        case Step::End: break;
    }
    return Step::End;
}

namespace {

// The run-stopping error line, on a new line of the start-up text screen in light grey.
void printErrorLine(Display& d, const FatalError& e) {
    d.restoreStartupMode();
    if (d.cursorColumn() != 1) d.endLine();
    d.setColour(7);
    d.printText(fatalErrorLine(e.errorNumber, e.place));
    d.endLine();
}

}  // namespace

RunOutcome runGame(Game& g) {
    try {
        Step step = Step::StartUp;
        while (step != Step::End) {
            g.host.onStep(stepName(step));
            step = enter(step, g);
        }
        g.display.restoreStartupMode();
        return {g.endReason, 0, 0, 0};
    } catch (const FatalError& e) {
        printErrorLine(g.display, e);
        return {EndReason::Error, e.errorNumber, e.errorNumber, e.place};
    } catch (const HostStop& stop) {
        // A closed window ends the game as "Lopetus" does; the runner's own limits leave the picture as it is.
        if (stop.reason == EndReason::Window) {
            g.display.clearScreen();
            g.display.restoreStartupMode();
        }
        return {stop.reason, 0, 0, 0};
    }
}
