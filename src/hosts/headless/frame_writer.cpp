// The runner's frames for animations, written at the game's clock readings.
#include "hosts/headless/frame_writer.h"

#include <cmath>
#include <cstdio>

#include "picture/png_writer.h"
#include "platform/clock.h"
#include "platform/display.h"

// The frame loops read the clock once a frame or more, after drawing the frame before: a picture that
// changed since the last clock reading is a new frame. Each is written as DIR/frame-NNNNN.png.
double FrameWriter::clockSeconds() {
    const double reading = inner().clockSeconds();
    if (dir_.empty()) return reading;
    const double runTime = runTime_(reading);  // at every reading while writing: the run starts at its first
    if (!display_ || display_->version() == frameVersion_) return reading;
    frameVersion_ = display_->version();
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05llu.png", static_cast<unsigned long long>(++framesWritten_));
    if (!writePicture(*display_, dir_ / name)) {
        writeErrors_.push_back("cannot write " + (dir_ / name).string());
        dir_.clear();  // one error is enough: the directory is not there
        return reading;
    }
    files_.push_back(dir_ / name);
    char line[64];
    std::snprintf(line, sizeof line, "%s %.6f\n", name, runTime);
    frameList_ += line;
    return reading;
}

void FrameWriter::discard() {
    std::error_code ec;
    for (const auto& file : files_) std::filesystem::remove(file, ec);
    files_.clear();
    frameList_.clear();
}

double ReadingsRunTime::operator()(double reading) {
    if (!started_) {
        started_ = true;
        first_ = reading;
    }
    return std::fmod(reading - first_ + kSecondsPerDay, kSecondsPerDay);
}
