// The one context every screen and operation takes: the game state, the platform services, the listener.
#pragma once

#include <filesystem>

#include "core/events.h"
#include "core/game_state.h"
#include "core/step.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/random.h"

// How the game ended by its own doing: "Lopetus", ESC in a run-up, or a run-stopping error.
enum class GameEnd { Quit, Esc, Error };

struct Game {
    Game(Host& h, Events& e) : host(h), display(), clock(h), keyboard(h, clock), events(e) {
        host.attachDisplay(display);
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    Host& host;
    GameState state;
    Display display;
    Clock clock;
    Keyboard keyboard;
    Random random;
    Events& events;

    std::filesystem::path directory{"."};  // the current directory of the run: where the record file lives
    ThrowCounts throwCounts;
    GameEnd end = GameEnd::Quit;  // set by the step that returns Step::End
};
