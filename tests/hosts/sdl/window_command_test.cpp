// The window's command line: each option in both spellings, the refusals, help and the version.
#include <gtest/gtest.h>

#include "hosts/sdl/window_command.h"

namespace {

// A command's result in one text, for a table of expectations.
std::string described(const WindowCommand& c) {
    if (!c.refusal.empty()) return "refused: " + c.refusal;
    std::string d;
    if (c.help) d += "help ";
    if (c.version) d += "version ";
    if (!c.record.empty()) d += "record=" + c.record.string() + " ";
    if (!c.measureLog.empty()) d += "log=" + c.measureLog.string() + " ";
    if (c.dataFolder) d += "data-folder ";
    if (c.resetRecord) d += "reset-record ";
    if (c.submit) d += "submit=" + c.submit->string() + " ";
    if (c.fullScreen) d += *c.fullScreen ? "fullscreen " : "window ";
    if (c.language) d += std::string("language=") + languageCode(*c.language) + " ";
    if (!c.room.empty()) d += "room=" + c.room + " ";
    if (!c.join.empty()) d += "join=" + c.join + " ";
    if (!c.playerSeats.empty()) {
        d += "seats=";
        for (int seat : c.playerSeats) d += std::to_string(seat);
        d += " ";
    }
    return d;
}

TEST(WindowCommand, EveryOptionInBothSpellingsAndEveryRefusal) {
    const struct {
        std::vector<std::string> arguments;
        std::string result;
    } cases[] = {
        {{}, ""},
        {{"--record", "game.vmr"}, "record=game.vmr "},
        {{"--language", "en"}, "language=en "},
        {{"--language=fi"}, "language=fi "},
        {{"--language=de"}, "refused: --language needs fi or en"},
        {{"--record=game.vmr"}, "record=game.vmr "},
        {{"--measure-log", "m.log"}, "log=m.log "},
        {{"--measure-log=m.log"}, "log=m.log "},
        {{"--data-folder", "--record=a", "--measure-log", "b"}, "record=a log=b data-folder "},
        {{"--help"}, "help "},
        {{"-h", "--bogus"}, "help "},  // help is printed before anything after it is looked at
        {{"--version"}, "version "},
        {{"--data-folder", "--reset-record"}, "data-folder reset-record "},
        {{"--reset-record=yes"}, "refused: --reset-record takes no value"},
#ifdef _WIN32
        // A build without the board's client has no --submit.
        {{"--submit"}, "refused: unknown option --submit"},
#else
        {{"--submit"}, "submit= "},  // the last game
        {{"--submit", "game.vmr"}, "submit=game.vmr "},
        {{"--submit=game.vmr"}, "submit=game.vmr "},
        {{"--submit", "--data-folder"}, "data-folder submit= "},
        {{"--submit="}, "refused: --submit needs a value, not an empty text"},
        {{"--room", "http://h:1/", "--player-seats", "1,1,2"}, "room=http://h:1/ seats=001 "},
        {{"--room=http://h:1/", "--player-seats=4,3,2,1"}, "room=http://h:1/ seats=3210 "},
        {{"--join", "http://h:1/#room=AB"}, "join=http://h:1/#room=AB "},
        {{"--room", "a", "--join", "b"}, "refused: --room opens a room and --join joins one: give one of them"},
        {{"--join", "http://h:1/#room=AB", "--player-seats", "1,2"},
         "refused: --player-seats binds the player rows of a room this window opens: give it with --room"},
        {{"--room", "a", "--player-seats", "1,2,3,4,1"},
         "refused: --player-seats needs 1 to 4 seats from 1 to 4, as 1,1,2"},
        {{"--room", "a", "--player-seats", "5"}, "refused: --player-seats needs 1 to 4 seats from 1 to 4, as 1,1,2"},
        {{"--room", "a", "--player-seats", "1,"}, "refused: --player-seats needs 1 to 4 seats from 1 to 4, as 1,1,2"},
        {{"--room", "a", "--player-seats", "12"}, "refused: --player-seats needs 1 to 4 seats from 1 to 4, as 1,1,2"},
        {{"--room", "a", "--player-seats", "1,,2"}, "refused: --player-seats needs 1 to 4 seats from 1 to 4, as 1,1,2"},
        {{"--room", "a", "--submit"},
         "refused: an online room is played: it takes no --replay, --reset-record or --submit"},
#endif
        {{"--fullscreen"}, "fullscreen "},
        {{"--window"}, "window "},
        {{"--fullscreen", "--window"}, "window "},  // the last one given counts
        {{"--fullscreen=no"}, "refused: --fullscreen takes no value"},
        {{"--record"}, "refused: --record needs a value"},
        {{"--record="}, "refused: --record needs a value, not an empty text"},
        {{"--measure-log", ""}, "refused: --measure-log needs a value, not an empty text"},
        {{"--data-folder=yes"}, "refused: --data-folder takes no value"},
        {{"--version=2"}, "refused: --version takes no value"},
        {{"--bogus"}, "refused: unknown option --bogus"},
        {{"game.vmr"}, "refused: unknown argument game.vmr"},
        {{"--bogus", "--help"}, "refused: unknown option --bogus"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.arguments) shown += "'" + a + "' ";
        EXPECT_EQ(described(parseWindowCommand(c.arguments)), c.result) << shown;
    }
}

}  // namespace
