// The runner's pictures at chosen calls of the game to its host.
#include "hosts/headless/shot_taker.h"

#include <cerrno>
#include <cstdlib>

#include "command_line/utf8_path.h"
#include "platform/display.h"

bool parseShotAt(const std::string& text, ShotAt& shot) {
    const std::size_t colon = text.find(':');
    if (colon == 0 || colon == std::string::npos || colon + 1 == text.size()) return false;
    const std::string number = text.substr(0, colon);
    if (number.find_first_not_of("0123456789") != std::string::npos) return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long call = std::strtoull(number.c_str(), &end, 10);
    if (errno == ERANGE || call == 0) return false;
    shot.call = call;
    shot.file = utf8Path(text.substr(colon + 1));
    return true;
}

void ShotTaker::take(const ShotAt& shot) {
    if (!display_) return;
    TakenShot t{shot.file, {}, pictureSize(display_->mode())};
    renderPicture(*display_, t.argb);
    taken_.push_back(std::move(t));
}

void ShotTaker::beforeCall() {
    ++calls_;
    for (const ShotAt& shot : shots_)
        if (shot.call == calls_) take(shot);
}

void ShotTaker::keyboardRead(KeyQueue& queue, KeyRead kind) {
    beforeCall();
    inner().keyboardRead(queue, kind);
}

double ShotTaker::clockSeconds() {
    beforeCall();
    return inner().clockSeconds();
}

void ShotTaker::idle(double clockDeadline) {
    beforeCall();
    inner().idle(clockDeadline);
}

// The pictures wanted past the last call are those of the end, as the game left its display.
void ShotTaker::shutdown() {
    inner().shutdown();
    for (const ShotAt& shot : shots_)
        if (shot.call > calls_) take(shot);
}
