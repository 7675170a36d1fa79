// The operation names of the steps.
#include "core/step.h"

const char* stepName(Step step) {
    switch (step) {
        case Step::StartUp: return "startUp";
        case Step::TamperWarning: return "runTamperWarning";
        case Step::WarningScreen: return "runWarningScreen";
        case Step::StartUpDefaults: return "runStartUpDefaults";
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
