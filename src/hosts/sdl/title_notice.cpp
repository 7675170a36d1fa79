// The title's notices and their words.
#include "hosts/sdl/title_notice.h"

void TitleNotice::show(std::string text, int64_t nowNanos) {
    text_ = std::move(text);
    until_ = nowNanos + kShownNanos;
    shown_ = true;
}

std::string TitleNotice::title(const std::string& usual, int64_t nowNanos) const {
    return shown_ && nowNanos < until_ ? text_ : usual;
}

bool TitleNotice::ranOut(int64_t nowNanos) {
    if (!shown_ || nowNanos < until_) return false;
    shown_ = false;
    return true;
}

std::string pictureSavedNotice(const std::filesystem::path& file, bool saved) {
    const std::string name = file.filename().string();
    return saved ? "Kuva tallennettu: " + name : "Kuvaa ei voitu tallentaa: " + name;
}

std::string scalingNotice(Scaling scaling) {
    switch (scaling) {
        case Scaling::Sharp: return "Skaalaus: terävä 4:3";
        case Scaling::WholeBlocks: return "Skaalaus: vain kokonaiset lohkot";
        case Scaling::Nearest: return "Skaalaus: lähin naapuri";
    }
    return "Skaalaus";
}
