// The tamper warning: a record file whose integrity values do not fit makes the game refuse to start and
// stream one order, line after line in changing colours, until the machine is stopped from outside.
#include <cmath>

#include "record/record.h"

Step runTamperWarning(Game& g) {
    GameState& s = g.state;
    const std::string& warning = g.say(Word::TamperWarning);
    g.display.clearScreen();
    Prompt endless(PromptKind::Endless, Step::TamperWarning);
    endless.text = warning;
    announce(g, endless);
    for (;;) {
        // warnColour starts at 0, so the first line is black on black; then 1 to 15 over and over.
        g.display.setColour(static_cast<int>(std::lround(s.warnColour)));
        g.display.printText(warning);
        g.display.endLine();
        s.warnDeadline = g.clock.readClock() + 0.05;
        s.warnColour += 1;
        if (s.warnColour == 16) s.warnColour = 1;
        // The clock steps in ticks longer than 0.05 s: each wait lasts until the next tick.
        g.clock.waitUntil(s.warnDeadline, true);
    }
}
