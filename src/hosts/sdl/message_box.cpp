// The message boxes, SDL's own (SDL_ShowMessageBox), which need no window of the game's to show.
#include "hosts/sdl/message_box.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <string_view>

#include "hosts/sdl/host_system.h"
#include "hosts/sdl/message_box_system.h"
#include "platform/cp437.h"

namespace {

constexpr int kConfirmed = 1, kClosed = 0;
#ifndef _WIN32
constexpr std::size_t kBoxWidth = 72;  // characters a line: the box stays narrower than a small screen
#endif

// Characters in UTF-8 text.
std::size_t characters(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); i += decodeUtf8(text, i).length) ++n;
    return n;
}

// One line of the text broken at spaces; its leading blanks stay in front of its first piece.
void wrapLine(std::string_view line, std::size_t width, std::string& out) {
    std::size_t at = line.find_first_not_of(' ');
    if (at == std::string_view::npos) return;
    std::string current(line.substr(0, at));
    bool hasWord = false;
    while (at != std::string_view::npos) {
        const std::size_t end = line.find(' ', at);
        const std::string_view word = line.substr(at, end == std::string_view::npos ? end : end - at);
        if (hasWord && characters(current) + 1 + characters(word) > width) {
            out += current + "\n";
            current.clear();
            hasWord = false;
        }
        if (hasWord) current += ' ';
        current += word;
        hasWord = true;
        at = end == std::string_view::npos ? end : line.find_first_not_of(' ', end);
    }
    out += current;
}

// Says on standard error that a box could not be shown, with the message itself.
void reportUnshown(const PlayerMessage& message) {
    std::fprintf(stderr, "vartemaani: no message box (SDL_ShowMessageBox: %s)\n%s\n", SDL_GetError(),
                 message.text.c_str());
}

}  // namespace

std::string wrappedForBox(const std::string& text, std::size_t width) {
    std::string out;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find('\n', begin);
        wrapLine(std::string_view(text).substr(begin, end == std::string::npos ? std::string::npos : end - begin),
                 width, out);
        if (end == std::string::npos) return out;
        out += '\n';
        begin = end + 1;
    }
}

bool terminalShowsErrors() { return standardErrorIsTerminal(); }

BoxAnswer showPlayerMessage(SDL_Window* window, const PlayerMessage& message) {
    const SDL_MessageBoxButtonData closeOnly[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kClosed, "OK"},
    };
    const SDL_MessageBoxButtonData withReset[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kClosed, "Sulje / Close"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kConfirmed, "Palauta ennätys / Put it back"},
    };
#ifdef _WIN32
    const std::string& text = message.text;  // Windows breaks the box's lines itself, to the box's width
#else
    const std::string text = wrappedForBox(message.text, kBoxWidth);
#endif
    const SDL_MessageBoxData box{message.offersReset ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_ERROR,
                                 window,
                                 message.title.c_str(),
                                 text.c_str(),
                                 message.offersReset ? int(SDL_arraysize(withReset)) : int(SDL_arraysize(closeOnly)),
                                 message.offersReset ? withReset : closeOnly,
                                 nullptr};
    int chosen = kClosed;
    switch (runMessageBox(box, chosen)) {
        case BoxRun::Stopped: return BoxAnswer::Stopped;
        case BoxRun::Unshown: reportUnshown(message); return BoxAnswer::Closed;
        case BoxRun::Shown: break;
    }
    return chosen == kConfirmed ? BoxAnswer::Confirmed : BoxAnswer::Closed;
}
