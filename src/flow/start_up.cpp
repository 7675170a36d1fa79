// The start-up: seeding, the first clear, the record's test; the defaults after the warning screen.
#include "flow/start_up.h"

#include "platform/cp437.h"
#include "record/record.h"

Step runStartUp(Game& g) {
    g.random.seedRandom(g.clock.readClock());
    g.display.clearScreen();
    return loadRecord(g) ? Step::WarningScreen : Step::TamperWarning;
}

Step runStartUpDefaults(Game& g) {
    static const char* const kDefaultNames[4] = {"Ukko Heittonen", "Otto Kaarto", "Rolf Lanzer", "Jussi Orko"};
    GameState& s = g.state;
    s.cursor = 1;
    s.playerCount = 4;
    s.currentRound = 1;
    s.roundSetting = 4;
    for (int k = 1; k <= 4; ++k) s.player(k).hand = kLayoutO;
    for (int k = 1; k <= 4; ++k) s.player(k).name = cp437(kDefaultNames[k - 1]);
    s.athleteColour = 1;
    return Step::MainMenu;
}
