// The window's game controllers: SDL's game controller events to the one input map's key strings.
#include "hosts/sdl/controllers.h"

#include <SDL2/SDL.h>

#include <optional>

namespace {

// A stick pushed past half its way presses its direction, and lets it go back under a quarter, so that a
// stick held near the edge does not chatter; a trigger likewise.
constexpr int kPressAt = 16384, kReleaseAt = 8192;

// The direction or trigger an axis presses at this value: nothing when it is in its middle.
std::optional<PadButton> axisButton(Uint8 axis, int value) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: return value < 0 ? PadButton::Left : PadButton::Right;
        case SDL_CONTROLLER_AXIS_LEFTY: return value < 0 ? PadButton::Up : PadButton::Down;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return PadButton::LeftTrigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return PadButton::RightTrigger;
        default: return std::nullopt;
    }
}

// The buttons one axis can press, as bits of Pad::held.
unsigned axisBits(Uint8 axis) {
    auto bit = [](PadButton b) { return 1u << static_cast<int>(b); };
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: return bit(PadButton::Left) | bit(PadButton::Right);
        case SDL_CONTROLLER_AXIS_LEFTY: return bit(PadButton::Up) | bit(PadButton::Down);
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return bit(PadButton::LeftTrigger);
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return bit(PadButton::RightTrigger);
        default: return 0;
    }
}

std::optional<PadButton> padButtonOf(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE: return PadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::Right;
        default: return std::nullopt;
    }
}

}  // namespace

Controllers::~Controllers() { stop(); }

void Controllers::stop() {
    for (auto& [id, pad] : open_) SDL_GameControllerClose(pad.controller);
    open_.clear();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started_ = false;
}

bool Controllers::start() {
    // Controllers come and go as events (SDL_CONTROLLERDEVICEADDED for each one there at the start too).
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    return started_;
}

bool Controllers::isControllerEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERAXISMOTION: return true;
        default: return false;
    }
}

std::string Controllers::handle(const SDL_Event& event, const InputMap& map, NameChooser& chooser,
                                const Prompt& prompt) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // The event names the device's index; a controller already open is not opened twice.
            if (SDL_GameController* c = SDL_GameControllerOpen(event.cdevice.which)) {
                const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                if (open_.count(id)) SDL_GameControllerClose(c);  // SDL counts the opens: one close each
                else open_[id].controller = c;
            }
            return "";
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto pad = open_.find(event.cdevice.which); pad != open_.end()) {
                SDL_GameControllerClose(pad->second.controller);
                open_.erase(pad);
            }
            return "";
        case SDL_CONTROLLERBUTTONDOWN: {
            const std::optional<PadButton> button = padButtonOf(event.cbutton.button);
            return button ? padPress(map, chooser, *button, prompt) : "";
        }
        case SDL_CONTROLLERAXISMOTION:
            if (auto pad = open_.find(event.caxis.which); pad != open_.end())
                return axisMoved(pad->second, event.caxis, map, chooser, prompt);
            return "";
        default: return "";
    }
}

std::string Controllers::axisMoved(Pad& pad, const SDL_ControllerAxisEvent& motion, const InputMap& map,
                                   NameChooser& chooser, const Prompt& prompt) {
    const int value = motion.value;
    const unsigned bits = axisBits(motion.axis);
    const bool pushed = value >= kPressAt || value <= -kPressAt;
    const bool back = value < kReleaseAt && value > -kReleaseAt;
    if (back) pad.held &= ~bits;
    if (!pushed) return "";
    const std::optional<PadButton> button = axisButton(motion.axis, value);
    const unsigned bit = 1u << static_cast<int>(*button);
    if (pad.held & bit) return "";        // still held since it pressed
    pad.held = (pad.held & ~bits) | bit;  // a stick swung straight across presses the other way
    return padPress(map, chooser, *button, prompt);
}
