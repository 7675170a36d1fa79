// The seam between the game and the machine it runs on. The game's services (display, keyboard, clock)
// reach the outside world only through this interface; each folder under hosts/ implements it.
#pragma once

class Display;
class KeyQueue;

// What a keyboard read is for: a poll that never waits, or one wait for a keystroke inside inputLine.
enum class KeyRead { Poll, LineWait };

// Why a host ended a run from outside the game.
enum class HostEnd {
    WindowClosed,  // the window was closed, or the program was asked to stop (a signal)
    ScriptUsedUp,  // the runner's script has no more keystrokes
    TimeLimit,     // the runner's time limit passed
};

class Host {
public:
    virtual ~Host() = default;

    // The display whose picture this host shows; set once when the game is built. A host that wraps
    // another (the replay recorder) passes it on.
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

protected:
    const Display* display_ = nullptr;
};

// Thrown by a host to end the run from inside any wait.
struct HostStop {
    HostEnd reason;
};
