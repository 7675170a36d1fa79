// The window's command line: its options and their values.
#include "hosts/sdl/window_command.h"

#include "command_line/command_line.h"
#include "command_line/utf8_path.h"

// What differs between the systems: where the settings and the data folder are, who starts the game
// in its data folder, and --submit, --room and --join, which only a build with the board's client has.
#ifdef _WIN32
#define VM_SETTINGS_FILE "%APPDATA%\\vartemaani\\window.conf"
#define VM_DATA_FOLDER                                                                                       \
    "  --data-folder   run in the player's data folder, %APPDATA%\\vartemaani (or the folder data\n"         \
    "                  beside the program when a file portable.txt stands there), made on the first start\n" \
    "                  with the delivered record file; the last game's replay is kept there as\n"            \
    "                  last-game.vmr (the Start menu's entry and a double click start the game so)\n"
#define VM_SUBMIT_USAGE ""
#define VM_SUBMIT_OPTION ""
#define VM_ROOM_USAGE ""
#define VM_ROOM_OPTION ""
#else
#define VM_SETTINGS_FILE "$XDG_CONFIG_HOME/vartemaani/window.conf"
#define VM_DATA_FOLDER                                                                                  \
    "  --data-folder   run in the player's data folder, $XDG_DATA_HOME/vartemaani (default\n"           \
    "                  ~/.local/share/vartemaani; the folder data beside the program when a file\n"     \
    "                  portable.txt stands there), made on the first start with the delivered record\n" \
    "                  file; the last game's replay is kept there as last-game.vmr (the desktop menu\n" \
    "                  starts this)\n"
#define VM_SUBMIT_USAGE "       vartemaani --submit [FILE]\n"
#define VM_SUBMIT_OPTION                                                                                 \
    "  --submit [FILE] send the replay FILE (the data folder's last-game.vmr when not given) to the\n"   \
    "                  record board named by \"board=URL\" in window.conf (http://127.0.0.1:8090 when\n" \
    "                  none), which plays it again and lists its throws; no window opens\n"
#define VM_ROOM_USAGE "       vartemaani [--record FILE] --room URL [--player-seats LIST] | --join LINK\n"
#define VM_ROOM_OPTION                                                                                      \
    "  --room URL      open an online room on the record board at URL (http://HOST:PORT/, the page's\n"     \
    "                  address, or ws://HOST:PORT/api/room) and play in it from this window: the links\n"   \
    "                  others join by (the window's and the page's), and this window's own link to come\n"  \
    "                  back by, are printed; each player's throws run on their own device\n"                \
    "  --player-seats LIST  with --room: the seat of each player row, as 1,1,2 (rows 1 and 2 on this\n"     \
    "                  window's seat 1, row 3 on the second device's); without it row N is on seat N,\n"    \
    "                  and a row whose seat has no device throws on the creator's\n"                        \
    "  --join LINK     take a seat in the online room of LINK (the page's http://HOST:PORT/#room=ROOM or\n" \
    "                  ws://HOST:PORT/api/room#ROOM), or, with ROOM/SEAT/SECRET, take that seat again;\n"   \
    "                  the game every device plays ends as one replay, written to --record FILE when\n"     \
    "                  given; the window speaks no TLS (https://, wss://)\n"
#endif

const char* const kWindowUsage =
    "usage: vartemaani [--fullscreen | --window] [--language CODE] [--record FILE] [--data-folder]\n"
    "                  [--measure-log FILE]\n"
    "       vartemaani [--data-folder] --reset-record\n"
    "       vartemaani --replay FILE\n"
    "       vartemaani --version\n" VM_SUBMIT_USAGE VM_ROOM_USAGE
    "Vartemaani - 99, the javelin throw, in a window. The record file vm.enk is read from the current\n"
    "directory. Alt+Enter: full screen; F10: the next way of scaling (sharp 4:3, whole blocks only, plain\n"
    "nearest neighbour); F12 or Print Screen: a picture in the current directory; Pause: pause and go on\n"
    "(the game also pauses while the window is minimised or, unless window.conf says\n"
    "pause-on-focus-loss=no, while another window has the keyboard). The window keeps its scaling, size,\n"
    "place and full screen in " VM_SETTINGS_FILE
    ", and there vsync=yes makes an\n"
    "accelerated renderer wait for the screen's refresh; under a line [keys] there keys and buttons of\n"
    "one's own, KEY = TARGET (q = a, pad:x = SPACE, pad:a = THROW). Game controllers play too, and while\n"
    "one is connected the title says which button does what: D-pad or left stick the arrows, A to choose\n"
    "and go on, in the settings' questions A, B and X the first, second and third answer, in a run-up the\n"
    "shoulder buttons or triggers the two step keys, X the angle, Y the throw, B ESC; a name is typed\n"
    "letter by letter (Up and Down choose, A types, B erases, Start ends it).\n"
    "  --fullscreen    start in full screen this time\n"
    "  --window        start in a window this time\n"
    "  --language CODE play in fi (Finnish, the default) or en (English) this time; language=CODE in\n"
    "                  window.conf keeps the choice\n"
    "  --record FILE   write everything the game reads (keys, clock) to FILE, a replay that\n"
    "                  vartemaani-headless --replay FILE plays again\n" VM_DATA_FOLDER
    "  --measure-log FILE  a line for each step entered (real and processor time) and each finished throw\n"
    "                      (whether the machine kept the game's pace, the ticks the window lost by waking\n"
    "                      late), for scripts/measure-window, and for each picture saved the game's call\n"
    "                      to its host it was taken in (vartemaani-headless --replay with --shot-at)\n"
    "  --reset-record  put the delivered record file back in the current directory (with --data-folder: in\n"
    "                  the data folder) instead of playing; the record file that stood there is kept as\n"
    "                  vm.enk.bak (an earlier one as vm.enk.bak.1)\n"
    "  --replay FILE   watch the game recorded in FILE at its own pace (SPACE: pause, Right: twice the\n"
    "                  pace, Left: half of it, ESC: stop), on the record file it carries: the player's\n"
    "                  record file is never read or written\n" VM_SUBMIT_OPTION VM_ROOM_OPTION
    "  --version       the program's version\n"
    "  --help, -h      this text\n"
    "Every value may also be given as --OPTION=VALUE.\n";

#ifndef _WIN32
namespace {

// "1,1,2": the seat of each player row, counted from 1 (given) and from 0 (kept); nothing when it is no
// such list of one to four seats.
std::vector<int> playerSeatsOf(const std::string& list) {
    std::vector<int> seats;
    for (std::size_t at = 0; at <= list.size(); at += 2) {
        if (at >= list.size() || list[at] < '1' || list[at] > '4' || seats.size() == 4) return {};
        seats.push_back(list[at] - '1');
        if (at + 1 == list.size()) return seats;
        if (list[at + 1] != ',') return {};
    }
    return {};
}

}  // namespace
#endif

WindowCommand parseWindowCommand(const std::vector<std::string>& arguments) {
    WindowCommand c;
    CommandLine line(arguments);
    while (line.next() && !c.help && !c.version) {
        const std::string& name = line.name();
        if (name == "--help" || name == "-h") {
            c.help = line.flag();
        } else if (name == "--version") {
            c.version = line.flag();
        } else if (name == "--record") {
            if (const auto v = line.value()) c.record = utf8Path(*v);
        } else if (name == "--replay") {
            if (const auto v = line.value()) c.replay = utf8Path(*v);
        } else if (name == "--measure-log") {
            if (const auto v = line.value()) c.measureLog = utf8Path(*v);
        } else if (name == "--fullscreen" || name == "--window") {
            if (line.flag()) c.fullScreen = name == "--fullscreen";
        } else if (name == "--language") {
            if (const auto v = line.value()) {
                c.language = languageOfCode(*v);
                if (!c.language) line.refuse("--language needs fi or en");
            }
        } else if (name == "--reset-record") {
            c.resetRecord = line.flag();
#ifndef _WIN32
        } else if (name == "--submit") {  // a build without the board's client has no such option
            c.submit = line.optionalValue().value_or("");
        } else if (name == "--room") {
            if (const auto v = line.value()) c.room = *v;
        } else if (name == "--join") {
            if (const auto v = line.value()) c.join = *v;
        } else if (name == "--player-seats") {
            if (const auto v = line.value()) {
                c.playerSeats = playerSeatsOf(*v);
                if (c.playerSeats.empty()) line.refuse("--player-seats needs 1 to 4 seats from 1 to 4, as 1,1,2");
            }
#endif
        } else if (name == "--data-folder") {
            c.dataFolder = line.flag();
        } else {
            line.refuse((line.isOption() ? "unknown option " : "unknown argument ") + name);
        }
    }
    if (!c.replay.empty() && (!c.record.empty() || c.dataFolder || c.resetRecord))
        line.refuse("--replay plays a recorded game: it takes no --record, --data-folder or --reset-record");
    if (!c.room.empty() && !c.join.empty()) line.refuse("--room opens a room and --join joins one: give one of them");
    if (!c.playerSeats.empty() && c.room.empty())
        line.refuse("--player-seats binds the player rows of a room this window opens: give it with --room");
    if ((!c.room.empty() || !c.join.empty()) && (!c.replay.empty() || c.resetRecord || c.submit))
        line.refuse("an online room is played: it takes no --replay, --reset-record or --submit");
    c.refusal = line.refusal();
    return c;
}
