// The game controllers plugged into the window: opened as they arrive (any number, also while the game
// runs), closed as they go, their buttons, sticks and triggers turned into key strings by the one input map.
#pragma once

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_gamecontroller.h>

#include <map>
#include <string>

#include "input/input_map.h"

class Controllers {
public:
    Controllers() = default;
    ~Controllers();
    Controllers(const Controllers&) = delete;
    Controllers& operator=(const Controllers&) = delete;

    // Starts SDL's game controller events. Controllers then arrive as events; while none is connected
    // nothing is read from them. False (and no controllers) when SDL cannot offer them.
    bool start();
    // Closes every controller and SDL's game controller events: before SDL_Quit, which would close them.
    void stop();
    // True for the events handle() takes.
    static bool isControllerEvent(const SDL_Event& event);
    // A controller's event: one arriving or leaving, or the key string a press types ("" for none).
    std::string handle(const SDL_Event& event, const InputMap& map, NameChooser& chooser, const Prompt& prompt);
    int connected() const { return static_cast<int>(open_.size()); }

private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        unsigned held = 0;  // the stick's directions and the triggers pressed now, one bit per PadButton
    };
    std::string axisMoved(Pad& pad, const SDL_ControllerAxisEvent& motion, const InputMap& map, NameChooser& chooser,
                          const Prompt& prompt);

    bool started_ = false;
    std::map<SDL_JoystickID, Pad> open_;
};
