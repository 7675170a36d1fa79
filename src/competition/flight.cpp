// The javelin's flight: a constant horizontal speed, a vertical speed falling by 0.01 a frame, and the
// distance measured from the throwing line at 4 pixels a metre, truncated to hundredths.
#include "competition/flight.h"

#include <cmath>

#include "competition/run_up.h"

Step flightLoop(Game& g) {
    GameState& s = g.state;
    for (;;) {
        // Every third frame waits for the next tick (the release set tickPhase to 0).
        if (s.tickPhase == 3) g.clock.waitUntil(s.nextTick, false);
        s.nextTick = g.clock.readClock() + 0.01;
        if (s.tickPhase == 3) s.tickPhase = 0;
        s.tickPhase = s.tickPhase + 1.0;
        ++g.throwCounts.flightFrames;

        drawJavelin(g, 3);
        s.athleteX = static_cast<double>(s.athleteX) + s.runSpeed - s.releaseAngle / 1.25;
        s.javelinY = static_cast<double>(s.javelinY) - s.angle;
        s.angle = s.angle - 0.01;
        updateJavelinTilt(s);
        drawJavelin(g, 15);  // the landing frame's javelin stays on the screen

        // Down when the front end is below line 300, or gone off the left edge; such a frame measures
        // nothing, so the distance is the one of the frame before.
        if (static_cast<double>(s.javelinY) + s.javelinTilt > 300) return Step::ThrowResult;
        if (s.athleteX < 0) return Step::ThrowResult;

        // Metres from x = 150, each stage stored as the field holds it; the hundredths are truncated
        // toward zero, so 13.325 becomes 13.32.
        s.distance = (static_cast<double>(s.athleteX) - 150) / 4;
        s.distance = s.distance * 100.0;
        s.distance = std::trunc(s.distance);
        s.distance = s.distance / 100.0;
        if (s.distance < 0) s.distance = 0;
    }
}
