// The window's measuring log, one JSON line an event.
#include "hosts/sdl/measure_log.h"

#include "time_of_day/time_of_day.h"

void MeasureLog::onStep(Step step) {
    if (!log_) return;
    if (!firstPictureWritten_ && host_.firstPictureNanos() > 0) {
        std::fprintf(log_, "{\"firstPictureNs\":%lld}\n", host_.firstPictureNanos());
        firstPictureWritten_ = true;
    }
    std::fprintf(log_, "{\"step\":\"%s\",\"wallNs\":%lld,\"cpuNs\":%lld}\n", stepName(step), clockNanos(CLOCK_REALTIME),
                 clockNanos(CLOCK_PROCESS_CPUTIME_ID));
    std::fflush(log_);
}

void MeasureLog::onThrow(const ThrowReport& r) {
    if (!log_) return;
    std::fprintf(log_,
                 "{\"player\":%d,\"round\":%d,\"distance\":%.2f,\"slow\":%s,\"runFrames\":%d,\"flightFrames\":%d,"
                 "\"lostTicks\":%lld,\"renderer\":\"%s\"}\n",
                 r.player, r.round, static_cast<double>(r.distance), r.slow ? "true" : "false", r.runFrames,
                 r.flightFrames, host_.lostTicks() - lostTicksBefore_, host_.rendererName().c_str());
    std::fflush(log_);
    lostTicksBefore_ = host_.lostTicks();
}

void MeasureLog::onScreenshot(const std::filesystem::path& file, uint64_t call) {
    if (!log_) return;
    std::fprintf(log_, "{\"screenshot\":\"%s\",\"hostCall\":%llu}\n", file.filename().string().c_str(),
                 static_cast<unsigned long long>(call));
    std::fflush(log_);
}
