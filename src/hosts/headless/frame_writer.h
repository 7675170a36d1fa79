// The runner's frames for animations (--frames DIR): a host in front of another that writes each picture
// changed since the last clock reading, with the run time at which it was shown.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/forwarding_host.h"

class FrameWriter : public ForwardingHost {
public:
    // The run time, in seconds, at a clock reading that gave `reading` (seconds since midnight).
    using RunTime = std::function<double(double reading)>;

    // Writes nothing when dir is empty.
    FrameWriter(Host& inner, std::filesystem::path dir, RunTime runTime)
        : ForwardingHost(inner), dir_(std::move(dir)), runTime_(std::move(runTime)) {}

    // The reading of the inner host; a picture changed since the last one is written as a new frame.
    double clockSeconds() override;

    // One line for each frame written, its file name and its run time in seconds (DIR/frames.txt).
    const std::string& frameList() const { return frameList_; }
    // The frames that could not be written (one: the folder is not there, and no more are tried).
    const std::vector<std::string>& writeErrors() const { return writeErrors_; }
    // Removes the frames written: the run turned out to be no game to show.
    void discard();

private:
    std::filesystem::path dir_;
    RunTime runTime_;
    uint64_t framesWritten_ = 0;
    uint64_t frameVersion_ = 0;  // the display's version at the last frame written
    std::string frameList_;
    std::vector<std::filesystem::path> files_;
    std::vector<std::string> writeErrors_;
};

// The run time of a recorded game at a clock reading: seconds since its first reading, across midnight.
class ReadingsRunTime {
public:
    double operator()(double reading);

private:
    bool started_ = false;
    double first_ = 0;
};
