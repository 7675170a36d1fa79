// The runner's pictures at given moments of a run: a host in front of another that counts the game's calls
// to its host and keeps the picture when the game makes a chosen call. The window names, for each of its
// screenshots, the call it was taken in; a replay of that game played here gives the very same picture at
// the same call.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/picture.h"
#include "platform/forwarding_host.h"

// A picture to take: at the game's call number `call` to its host (the first is 1), or at the end of the
// run for a call number past the last.
struct ShotAt {
    uint64_t call = 0;
    std::filesystem::path file;
};

// "N:FILE" as --shot-at takes it; false when the text is not of that form.
bool parseShotAt(const std::string& text, ShotAt& shot);

// A picture taken, to be written once the run has turned out to be the game it plays.
struct TakenShot {
    std::filesystem::path file;
    std::vector<uint32_t> argb;
    PictureSize size{0, 0};
};

class ShotTaker : public ForwardingHost {
public:
    ShotTaker(Host& inner, std::vector<ShotAt> shots) : ForwardingHost(inner), shots_(std::move(shots)) {}

    void keyboardRead(KeyQueue& queue, KeyRead kind) override;
    double clockSeconds() override;
    void idle(double clockDeadline) override;
    // Ends the run on the inner host, then takes the pictures wanted past the last call.
    void shutdown() override;

    // The pictures taken so far, in the order taken.
    std::vector<TakenShot>& taken() { return taken_; }

private:
    // Counts the call about to be made and takes the pictures wanted at it.
    void beforeCall();
    void take(const ShotAt& shot);

    std::vector<ShotAt> shots_;
    uint64_t calls_ = 0;
    std::vector<TakenShot> taken_;
};
