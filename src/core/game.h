// The one context every screen and operation takes: the game state, the platform services, the listener.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

#include "core/events.h"
#include "core/game_state.h"
#include "core/step.h"
#include "core/words.h"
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
    GameEnd end = GameEnd::Quit;            // set by the step that returns Step::End
    Language language = Language::Finnish;  // the language of every text the screens show
    Prompt announced;                       // what the game last said it waits for

    // The word in the game's language, in code page 437.
    const std::string& say(Word w) const { return word(language, w); }
};

// Tells the listener what the game now waits for, unless it said just that last.
void announce(Game& g, const Prompt& prompt);
// A key of a prompt, its label in the game's language.
PromptKey promptKey(const Game& g, std::string key, KeyMeaning meaning, Word label, bool now = true);
// A screen left with the given keys (SPACE, on the warning ESC too); player is the one whose turn it is.
Prompt goOnPrompt(const Game& g, Step step, std::initializer_list<std::string> keys, int player = 0);
