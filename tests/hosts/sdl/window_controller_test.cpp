// The real window under Xvfb played with game controllers only: SDL's virtual controllers plugged in while
// the game runs, one unplugged again, the other moving the menu's cursor with its stick and starting the
// competition, running up with its shoulder buttons and triggers, raising the angle with X and throwing
// with Y; a letter of one's own from window.conf passes the warning screen, and its bad line is reported
// by number.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <SDL2/SDL.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/events.h"
#include "core/game.h"
#include "flow/flow.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/window_settings.h"
#include "platform/forwarding_host.h"
#include "platform/keyboard.h"
#include "support/headless_fixture.h"

namespace {

// One of SDL's virtual controllers: its buttons and axes in the order of SDL's game controller.
class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Vartemaani test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        joystick_ = index < 0 ? nullptr : SDL_JoystickOpen(index);
        id_ = joystick_ ? SDL_JoystickInstanceID(joystick_) : -1;
    }
    ~VirtualPad() { unplug(); }
    bool plugged() const { return joystick_ != nullptr; }
    void set(SDL_GameControllerButton button, bool down) { SDL_JoystickSetVirtualButton(joystick_, button, down); }
    void set(SDL_GameControllerAxis axis, int value) { SDL_JoystickSetVirtualAxis(joystick_, axis, value); }
    void unplug() {
        if (!joystick_) return;
        SDL_JoystickClose(joystick_);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
        joystick_ = nullptr;
    }

private:
    SDL_Joystick* joystick_ = nullptr;
    SDL_JoystickID id_ = -1;
};

constexpr Uint64 kGiveUpMs = 120'000;

// What a controller does at one keyboard read of a step, counted from the step's first read.
struct Move {
    Step step;
    int read;
    int pad;  // 0 or 1
    enum { Press, Release, PushAxis, ReleaseAxis, TypeText, Unplug } what;
    int control = 0;  // the button or the axis
    int value = 0;    // where an axis is pushed to
};

// The window with the moves made in it at each keyboard read, ending the run once the throw is over.
class PlayedWindow : public ForwardingHost, public Events {
public:
    PlayedWindow(SdlHost& window, std::vector<Move> moves)
        : ForwardingHost(window), window_(window), moves_(std::move(moves)) {}
    void keyboardRead(KeyQueue& queue, KeyRead kind) override {
        ++read_;
        // Once the throw is over, or when a controller's press never arrived (a broken run, not a measure).
        if (step_ == Step::ThrowResult || SDL_GetTicks64() > kGiveUpMs) throw HostStop{HostEnd::ScriptUsedUp};
        for (const Move& m : moves_)
            if (m.step == step_ && m.read == read_) make(m);
        const std::size_t before = queue.size();
        window_.keyboardRead(queue, kind);
        if (step_ == Step::MainMenu)
            for (std::size_t i = before; i < queue.size(); ++i) menuKeys.push_back(queue.at(i));
        if (step_ == Step::RunUp) {
            runUpKeys.resize(read_);
            for (std::size_t i = before; i < queue.size(); ++i) runUpKeys[read_ - 1] += queue.at(i);
        }
    }
    void onStep(Step step) override {
        step_ = step;
        read_ = 0;
        steps.push_back(step);
        if (step == Step::RunUp) connected.push_back(window_.controllersConnected());
    }
    void onPrompt(const Prompt& prompt) override { window_.promptAnnounced(prompt); }
    void onThrow(const ThrowReport& report) override { throws.push_back(report); }

    VirtualPad pads[2];
    std::vector<Step> steps;
    std::vector<ThrowReport> throws;
    std::vector<int> connected;          // the window's controllers as each run-up starts
    std::vector<std::string> runUpKeys;  // the keys that reached the game at each read of the run-up
    std::vector<std::string> menuKeys;   // the keys that reached the main menu

private:
    void make(const Move& m) {
        VirtualPad& pad = pads[m.pad];
        switch (m.what) {
            case Move::Press: pad.set(static_cast<SDL_GameControllerButton>(m.control), true); break;
            case Move::Release: pad.set(static_cast<SDL_GameControllerButton>(m.control), false); break;
            case Move::PushAxis: pad.set(static_cast<SDL_GameControllerAxis>(m.control), m.value); break;
            // A virtual controller's trigger spans the whole axis: its lowest value is the trigger let go.
            case Move::ReleaseAxis: {
                const bool trigger = m.control >= SDL_CONTROLLER_AXIS_TRIGGERLEFT;
                pad.set(static_cast<SDL_GameControllerAxis>(m.control), trigger ? -32768 : 0);
                break;
            }
            case Move::TypeText: {
                SDL_Event text{};
                text.type = SDL_TEXTINPUT;
                SDL_strlcpy(text.text.text, "q", sizeof text.text.text);
                SDL_PushEvent(&text);
                break;
            }
            case Move::Unplug: pad.unplug(); break;
        }
        // SDL notes the controller's new state as events now, for the window's next look at its events.
        SDL_PumpEvents();
    }

    SdlHost& window_;
    std::vector<Move> moves_;
    Step step_ = Step::StartUp;
    int read_ = 0;
};

// Presses a button at one read and lets it go at the next.
void tap(std::vector<Move>& moves, Step step, int read, int pad, int button) {
    moves.push_back({step, read, pad, Move::Press, button});
    moves.push_back({step, read + 1, pad, Move::Release, button});
}

void pull(std::vector<Move>& moves, int read, int pad, int axis) {
    moves.push_back({Step::RunUp, read, pad, Move::PushAxis, axis, 32767});
    moves.push_back({Step::RunUp, read + 1, pad, Move::ReleaseAxis, axis});
}

// The runner's script of the same game: SPACE past the warning, SPACE on "Aloita peli", and at each
// frame of the run-up the key its one read took from the queue (the keys here are letters, one byte each:
// two that reached the window's game at one read wait in the queue, one for each frame).
std::string runnerScript(const std::vector<std::string>& runUpKeys) {
    std::string script = "key SPACE\nkey SPACE\n";
    std::deque<char> queue;
    for (const std::string& arrived : runUpKeys) {
        queue.insert(queue.end(), arrived.begin(), arrived.end());
        if (queue.empty()) {
            script += "idle 1\n";
        } else {
            script += std::string("key ") + queue.front() + "\n";
            queue.pop_front();
        }
    }
    return script;
}

float afterSteps(int steps, double each) {
    float v = 0;
    for (int i = 0; i < steps; ++i) v = static_cast<float>(v + each);
    return v;
}

struct ScratchConfig {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vm-pads-" + std::to_string(getpid()));
    ~ScratchConfig() { std::filesystem::remove_all(folder); }
};

}  // namespace

TEST(WindowController, AThrowPlayedWithControllersPluggedInWhileTheGameRuns) {
    ScratchConfig config;
    setenv("XDG_CONFIG_HOME", config.folder.c_str(), 1);
    std::filesystem::create_directories(config.folder / "vartemaani");
    std::ofstream(config.folder / "vartemaani" / "window.conf") << "scaling=sharp\n[keys]\nq = SPACE\nq is no key\n";
    // The game runs beside a copy of the delivered record file.
    std::filesystem::copy_file(std::filesystem::path(VM_SOURCE_DIR) / "data" / "vm.enk", config.folder / "vm.enk");
    std::filesystem::current_path(config.folder);

    SdlHost window;
    std::string error;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(window.open(error)) << error;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("window.conf line 4: not KEY = TARGET (left out)"), std::string::npos) << said;

    using B = SDL_GameControllerButton;
    std::vector<Move> moves;
    moves.push_back({Step::WarningScreen, 3, 0, Move::TypeText});  // "q", which types SPACE here
    moves.push_back({Step::MainMenu, 1, 0, Move::Unplug});         // the first pad goes
    // The left stick down and back up, halfway there and past it: the cursor back on "Aloita peli".
    moves.push_back({Step::MainMenu, 3, 1, Move::PushAxis, SDL_CONTROLLER_AXIS_LEFTY, 30000});
    moves.push_back({Step::MainMenu, 4, 1, Move::PushAxis, SDL_CONTROLLER_AXIS_LEFTY, 12000});  // still held
    moves.push_back({Step::MainMenu, 5, 1, Move::PushAxis, SDL_CONTROLLER_AXIS_LEFTY, -30000});
    moves.push_back({Step::MainMenu, 6, 1, Move::ReleaseAxis, SDL_CONTROLLER_AXIS_LEFTY});
    tap(moves, Step::MainMenu, 8, 1, B::SDL_CONTROLLER_BUTTON_A);  // "Aloita peli"
    // The first player's run-up in the "O" layout: 12 steps by the shoulder buttons, 4 by the triggers,
    // one read apart so that every step is a frame's key; X for the angle, Y some 20 frames later.
    int read = 2;
    for (int i = 0; i < 12; ++i, read += 2)
        tap(moves, Step::RunUp, read, 1,
            i % 2 ? B::SDL_CONTROLLER_BUTTON_RIGHTSHOULDER : B::SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    for (int i = 0; i < 4; ++i, read += 2)
        pull(moves, read, 1, i % 2 ? SDL_CONTROLLER_AXIS_TRIGGERRIGHT : SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    tap(moves, Step::RunUp, read, 1, B::SDL_CONTROLLER_BUTTON_X);
    tap(moves, Step::RunUp, read + 20, 1, B::SDL_CONTROLLER_BUTTON_Y);

    PlayedWindow played(window, moves);
    ASSERT_TRUE(played.pads[0].plugged() && played.pads[1].plugged()) << SDL_GetError();
    auto game = std::make_unique<Game>(played, played);
    const RunOutcome outcome = runGame(*game);
    // The connected pad's buttons are named in the title for the screen shown: the throw's result.
    std::string title;
    for (Uint32 id = 1; id < 8 && title.empty(); ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) title = SDL_GetWindowTitle(w);
    EXPECT_EQ(title, "Vartemaani - 99 \u2014 Ohjain: A Jatka");
    window.shutdown();

    EXPECT_TRUE(outcome.endedWith(HostEnd::ScriptUsedUp));
    EXPECT_EQ(played.connected, std::vector<int>{1});
    const std::vector<Step> through = {Step::WarningScreen,     Step::StartUpDefaults, Step::MainMenu,
                                       Step::CompetitionScreen, Step::RunUp,           Step::Flight,
                                       Step::ThrowResult};
    std::vector<Step> entered(played.steps.begin() + 1, played.steps.end());
    EXPECT_EQ(entered, through);
    EXPECT_EQ(played.menuKeys, (std::vector<std::string>{keys::kDown, keys::kUp, keys::kSpace}));
    ASSERT_EQ(played.throws.size(), 1u);
    const ThrowReport& t = played.throws[0];
    EXPECT_EQ(t.player, 1);
    EXPECT_EQ(t.runSpeed, afterSteps(16, 0.06)) << "every press one counted step";
    EXPECT_GT(t.releaseAngle, 0) << "the angle did not rise";
    EXPECT_FALSE(t.overrun);

    // The keys of the "O" layout reached the game, and the runner given them at the same frames throws
    // the very same throw.
    std::string typed;
    for (const std::string& k : played.runUpKeys) typed += k;
    EXPECT_EQ(typed, "jkjkjkjkjkjkjkjkas");
    const RunnerResult runner = runScript(runnerScript(played.runUpKeys));
    ASSERT_TRUE(runner.problems.empty());
    EXPECT_EQ(runner.state.runSpeed, t.runSpeed);
    EXPECT_EQ(runner.state.releaseAngle, t.releaseAngle);
    EXPECT_EQ(runner.state.player(1).results[0], t.distance);
}
