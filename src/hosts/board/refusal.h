// Why the board refuses a replay, a throw or a request: a stable code for programs, one line of English
// for the log and the curious, and the player's own words in Finnish and English, keyed by the code.
#pragma once

#include <string>
#include <vector>

enum class RefusalCode {
    Unreadable,      // not a replay of this game's format and behaviour, cut short or damaged
    OtherVersion,    // a version field of a release whose code the board does not hold
    DoesNotPlay,     // the game played again makes other calls than recorded
    TooLongToPlay,   // it takes longer than the board gives one replay
    NoHumanThrow,    // nothing in it for the board
    TooFast,         // its steps come faster than people alternate two keys
    ClockBack,       // its clock runs backwards
    Copy,            // the throw is one the board holds already
    NameEmpty,       // the name shows nothing
    NameControl,     // the name holds a control character or NUL
    NameBlanks,      // blanks at its ends, or two in a row
    NameTooLong,     // more characters than the game's scoreboard shows
    NameLookAlike,   // it only looks like another player's name
    NoBody,          // the request holds no replay
    TooLarge,        // the replay is larger than any game's
    NotOctetStream,  // the replay was sent as a form
    TooMany,         // too many replays from one address
    Busy,            // every worker busy
    NoSuchReplay,    // no stored replay of that id
    NoSuchAddress,   // no such address on the board
    BadRequest,      // a request the board does not take as it is
    Failed,          // the board itself failed
};

struct Refusal {
    RefusalCode code = RefusalCode::Failed;
    std::string detail;              // one line of printable ASCII, in English
    std::vector<std::string> words;  // what the player's texts name (UTF-8): a holder and a day, a name...
};

// The code of a refusal the HTTP server gives by itself, by its status: 404 no-such-address, 413
// too-large, 415 not-octet-stream, any other bad-request.
RefusalCode refusalOfStatus(int status);
// The code as the API gives it: "unreadable", "too-fast", "copy", "name-look-alike", ...
const char* refusalCodeName(RefusalCode code);
// {"refused": the English line, "code": ..., "fi": ..., "en": ...}, and its fields without the braces.
std::string refusalJson(const Refusal& refusal);
std::string refusalFields(const Refusal& refusal);
// The player's words for the refusal (UTF-8): in Finnish, and in English.
std::string refusalFinnish(const Refusal& refusal);
std::string refusalEnglish(const Refusal& refusal);
