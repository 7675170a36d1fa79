// What the page hears of the game: each step entered and each finished throw go into the page's event log
// (which the browser tests read), and each saved record is stored in the browser's persistent storage
// before the game goes on.
#pragma once

#include <string>

#include "core/events.h"

// The directory of the record file: the browser's persistent storage, mounted there by the page.
inline constexpr const char* kRecordDirectory = "/record";

class WebEvents : public Events {
public:
    void onStep(Step step) override;
    void onThrow(const ThrowReport& report) override;
    // The record file was written anew: it reaches the persistent storage before this returns.
    void onRecordSaved(const std::string& holder, float distance) override;
};
