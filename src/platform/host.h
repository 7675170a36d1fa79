// The seam between the game and the machine it runs on. The game's services (display, keyboard, clock)
// reach the outside world only through this interface; hosts/sdl and hosts/headless implement it.
#pragma once

#include <string>
#include <string_view>

class Display;
class KeyQueue;

// Why a run ended, as the runner's trace names it.
enum class EndReason { Quit, Esc, Window, Script, Time, Error };
const char* endReasonName(EndReason reason);

// What a keyboard read is for: a poll that never waits, or one wait for a keystroke inside inputLine.
enum class KeyRead { Poll, LineWait };

// One finished throw, as finishThrow reports it.
struct ThrowReport {
    int player = 0;
    int round = 0;
    std::string name;  // code page 437
    float control = 0;
    float distance = 0;
    float releaseAngle = 0;
    float runSpeed = 0;
    bool slow = false;
    bool overrun = false;
    int runFrames = 0;
    int flightFrames = 0;
};

class Host {
public:
    virtual ~Host() = default;

    // The display whose picture this host shows; set once when the game is built.
    virtual void attachDisplay(const Display& display) { display_ = &display; }

    // Called at every keyboard read before the queue is looked at: move pending input into the queue.
    // A host may end the run here by throwing HostStop.
    virtual void keyboardRead(KeyQueue& queue, KeyRead kind) = 0;

    // Seconds since local midnight, not yet stepped to timer ticks; below 86400.
    // Called at every clock reading. A host may end the run here by throwing HostStop.
    virtual double clockSeconds() = 0;

    // The game only waits (for a key, or for the clock to pass clockDeadline seconds since midnight):
    // a host may sleep until input arrives or until that moment. Must return without blocking for long.
    virtual void idle(double clockDeadline) = 0;

    // The run is over: show the last picture, put the terminal back as it was.
    virtual void shutdown() {}

    // Observers for the runner's trace; windows ignore them.
    virtual void onStep(std::string_view /*operationName*/) {}
    virtual void onThrow(const ThrowReport& /*report*/) {}
    virtual void onRecordSaved(const std::string& /*holder*/, float /*distance*/) {}

protected:
    const Display* display_ = nullptr;
};

// Thrown by a host to end the run from inside any wait (window closed, script used up, time limit).
struct HostStop {
    EndReason reason;
};
