// What the window's own keys did, told in its title for two seconds where the player looks (F12: the
// picture's name, F10: the new scaling), never drawn into the game's picture; then the title is the
// window's usual one again ("Vartemaani - 99", with "(tauko)" while paused).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "picture/scaling.h"

class TitleNotice {
public:
    static constexpr int64_t kShownNanos = 2'000'000'000;

    // A notice from now on for two seconds, replacing one still shown.
    void show(std::string text, int64_t nowNanos);
    // The title at nowNanos: the notice while it lasts, else the usual title.
    std::string title(const std::string& usual, int64_t nowNanos) const;
    // True once when the notice's two seconds have run out: the title is then to be set again.
    bool ranOut(int64_t nowNanos);

private:
    std::string text_;
    int64_t until_ = 0;
    bool shown_ = false;
};

// The notices' words.
std::string pictureSavedNotice(const std::filesystem::path& file, bool saved);
std::string scalingNotice(Scaling scaling);
