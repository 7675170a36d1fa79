// The start-up: seeding, the first clear, the record's test; the defaults after the warning screen.
#include "flow/start_up.h"

#include "record/record.h"

Step runStartUp(Game& g) {
    g.random.seedRandom(g.clock.readClock());
    g.display.clearScreen();
    return loadRecord(g) ? Step::WarningScreen : Step::TamperWarning;
}

Step runStartUpDefaults(Game& g) {
    static constexpr Word kDefaultNames[4] = {Word::DefaultName1, Word::DefaultName2, Word::DefaultName3,
                                              Word::DefaultName4};
    GameState& s = g.state;
    s.cursor = 1;
    s.playerCount = 4;
    s.currentRound = 1;
    s.roundSetting = 4;
    for (int k = 1; k <= 4; ++k) s.player(k).hand = kLayoutO;
    for (int k = 1; k <= 4; ++k) s.player(k).name = g.say(kDefaultNames[k - 1]);
    s.athleteColour = 1;
    return Step::MainMenu;
}
