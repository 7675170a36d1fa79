// The program flow: each step returns the next, and this loop enters it, so nothing piles up.
#include "flow/flow.h"

#include <exception>

#include "competition/competition_screen.h"
#include "competition/flight.h"
#include "competition/round_result.h"
#include "competition/run_up.h"
#include "flow/start_up.h"
#include "record/record.h"
#include "results/final_results.h"
#include "screens/instructions.h"
#include "screens/main_menu.h"
#include "screens/settings.h"
#include "screens/warning_screen.h"

std::filesystem::path recordFilePath(const std::filesystem::path& directory) { return directory / kRecordFileName; }

std::optional<std::string> recordFileAtStart(const std::filesystem::path& directory) {
    return recordFileBytes(recordFilePath(directory));
}

Step enterStep(Step step, Game& g) {
    switch (step) {
        case Step::StartUp: return runStartUp(g);
        case Step::TamperWarning: return runTamperWarning(g);
        case Step::WarningScreen: return runWarningScreen(g);
        case Step::StartUpDefaults: return runStartUpDefaults(g);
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
            g.events.onStep(step);
            // Until the step says what it reads keys for, it reads none.
            announce(g, Prompt(PromptKind::Nothing, step));
            step = enterStep(step, g);
        }
        g.display.restoreStartupMode();
        return {g.end, {}};
    } catch (const FatalError& e) {
        printErrorLine(g.display, e);
        return {GameEnd::Error, e};
    } catch (const HostStop& stop) {
        // A closed window ends the game as "Lopetus" does; the runner's own limits leave the picture as it is.
        if (stop.reason == HostEnd::WindowClosed) {
            g.display.clearScreen();
            g.display.restoreStartupMode();
        }
        return {stop.reason, {}};
    }
}

std::optional<RunOutcome> runGameCatching(Game& g, std::string& failure) {
    try {
        return runGame(g);
    } catch (const std::exception& e) {
        // Not the game's own end: still put the terminal back before the caller says what went wrong.
        g.host.shutdown();
        failure = e.what();
        return std::nullopt;
    }
}
