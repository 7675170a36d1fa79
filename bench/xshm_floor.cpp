// The floor of the window's cost: a replay watched at its own pace, as `vartemaani --replay` watches it, but
// shown by the plainest X11 program there is. Each picture the game is about to wait on is scaled where it
// changed (the rows the display drew over, the game's own scaler) into one shared-memory image and put with
// XShmPutImage; no toolkit, no renderer, no event loop beyond the X connection's own. scripts/measure-window
// --floor measures it beside the window on the same replay.
//   vartemaani-xshm-floor REPLAY [--measure-log FILE] [--size WxH]
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/events.h"
#include "picture/picture.h"
#include "picture/scaling.h"
#include "picture/shown_picture.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/host.h"
#include "replay/replay_pacer.h"
#include "replay/replay_player.h"
#include "time_of_day/time_of_day.h"

// Xlib names its connection Display, as the game names its screen: Xlib's is XDisplay here. Its headers come
// last, as their macros (None, Bool, Status) would rename the game's own words.
#define Display XDisplay
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#undef Display

namespace {

// The window and its one shared image, the picture's changed areas put into it.
class XShmScreen : public Host {
public:
    bool open(int width, int height, std::string& error) {
        x_ = XOpenDisplay(nullptr);
        if (!x_) return error = "no X display", false;
        if (!XShmQueryExtension(x_)) return error = "no MIT-SHM extension", false;
        const int screen = DefaultScreen(x_);
        Visual* visual = DefaultVisual(x_, screen);
        const int depth = DefaultDepth(x_, screen);
        window_ = XCreateSimpleWindow(x_, RootWindow(x_, screen), 0, 0, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height), 0, 0, BlackPixel(x_, screen));
        XStoreName(x_, window_, "Vartemaani - 99 (XShm floor)");
        XSelectInput(x_, window_, ExposureMask | StructureNotifyMask);
        gc_ = XCreateGC(x_, window_, 0, nullptr);
        image_ = XShmCreateImage(x_, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &shm_,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (!image_ || image_->bits_per_pixel != 32) return error = "no 32-bit shared image", false;
        shm_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * height, IPC_CREAT | 0600);
        if (shm_.shmid < 0) return error = "no shared memory", false;
        shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        XShmAttach(x_, &shm_);
        XSync(x_, False);
        shmctl(shm_.shmid, IPC_RMID, nullptr);  // gone once both sides let go
        width_ = width;
        height_ = height;
        XMapWindow(x_, window_);
        for (XEvent event;;) {  // shown before the first picture is put
            XNextEvent(x_, &event);
            if (event.type == MapNotify) break;
        }
        return true;
    }

    ~XShmScreen() override {
        if (!x_) return;
        if (image_) {
            XShmDetach(x_, &shm_);
            XDestroyImage(image_);
            shmdt(shm_.shmaddr);
        }
        XCloseDisplay(x_);
    }

    void keyboardRead(KeyQueue&, KeyRead) override {}  // nobody presses the viewer's keys
    double clockSeconds() override { return timeOfDay_.secondsSinceMidnight(); }
    // The game is about to wait: its picture shown, then a sleep until the moment waited for.
    void idle(double clockDeadline) override {
        show();
        const double left = std::isfinite(clockDeadline) ? clockDeadline - clockSeconds() : 0.1;
        if (left <= 0) return;
        const timespec pause{static_cast<time_t>(left), static_cast<long>(std::fmod(left, 1.0) * 1e9)};
        nanosleep(&pause, nullptr);
    }
    void shutdown() override { show(); }

private:
    void show() {
        while (XPending(x_)) {  // an exposed window is put whole again
            XEvent event;
            XNextEvent(x_, &event);
            if (event.type == Expose) shown_.forget();
        }
        if (!display_ || display_->version() == shownVersion_) return;
        shownVersion_ = display_->version();
        const std::vector<uint8_t>& indices = pictureIndices(*display_, text_);
        const PictureSize size = pictureSize(display_->mode());
        const ScaleLayout layout = scaleLayout(Scaling::Sharp, size, width_, height_);
        if (!(layout == layout_)) {
            layout_ = layout;
            shown_.forget();
            std::memset(image_->data, 0, static_cast<size_t>(image_->bytes_per_line) * height_);
            XShmPutImage(x_, window_, gc_, image_, 0, 0, 0, 0, static_cast<unsigned>(width_),
                         static_cast<unsigned>(height_), False);
        }
        const int pitch = image_->bytes_per_line / 4;
        auto* pixels = reinterpret_cast<uint32_t*>(image_->data);
        for (const Area& changed : shown_.update(*display_, indices)) {
            const Area area = scaler_.outputArea(size, layout, changed);
            if (area.empty()) continue;
            scaler_.scale(indices, size, layout, palette_, area,
                          pixels + static_cast<size_t>(layout.y + area.top) * pitch + layout.x + area.left, pitch);
            XShmPutImage(x_, window_, gc_, image_, layout.x + area.left, layout.y + area.top, layout.x + area.left,
                         layout.y + area.top, static_cast<unsigned>(area.right - area.left),
                         static_cast<unsigned>(area.bottom - area.top), False);
        }
        XSync(x_, False);  // the server has read the image before it is written again
    }

    XDisplay* x_ = nullptr;
    Window window_ = 0;
    GC gc_ = nullptr;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
    int width_ = 0, height_ = 0;
    RealTimeOfDay timeOfDay_;
    ShownPicture shown_;
    PictureScaler scaler_;
    Palette palette_ = opaquePalette();
    ScaleLayout layout_{};
    uint64_t shownVersion_ = 0;
    std::vector<uint8_t> text_;
};

// The lines of the window's measuring log that scripts/measure-window reads: each step, each throw.
class FloorLog : public Events {
public:
    explicit FloorLog(FILE* log) : log_(log) {}
    void onStep(Step step) override {
        if (!log_) return;
        std::fprintf(log_, "{\"step\":\"%s\",\"wallNs\":%lld,\"cpuNs\":%lld}\n", stepName(step),
                     clockNanos(CLOCK_REALTIME), clockNanos(CLOCK_PROCESS_CPUTIME_ID));
        std::fflush(log_);
    }
    void onThrow(const ThrowReport& r) override {
        if (!log_) return;
        std::fprintf(log_,
                     "{\"player\":%d,\"round\":%d,\"distance\":%.2f,\"slow\":%s,\"runFrames\":%d,\"flightFrames\":%d,"
                     "\"lostTicks\":0,\"renderer\":\"xshm\"}\n",
                     r.player, r.round, static_cast<double>(r.distance), r.slow ? "true" : "false", r.runFrames,
                     r.flightFrames);
        std::fflush(log_);
    }

private:
    FILE* log_;
};

}  // namespace

int main(int argc, char** argv) {
    std::string file, logFile;
    int width = 1280, height = 960;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--measure-log" && i + 1 < argc) {
            logFile = argv[++i];
        } else if (a == "--size" && i + 1 < argc && std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2) {
            ++i;
        } else if (file.empty() && a[0] != '-') {
            file = a;
        } else {
            std::fprintf(stderr, "usage: vartemaani-xshm-floor REPLAY [--measure-log FILE] [--size WxH]\n");
            return 2;
        }
    }
    if (file.empty() || width < 1 || height < 1) {
        std::fprintf(stderr, "usage: vartemaani-xshm-floor REPLAY [--measure-log FILE] [--size WxH]\n");
        return 2;
    }
    std::string refusal;
    const std::optional<Replay> replay = readReplayFile(file, refusal);
    if (!replay) {
        std::fprintf(stderr, "vartemaani-xshm-floor: %s is refused: %s\n", file.c_str(), refusal.c_str());
        return 2;
    }
    XShmScreen screen;
    std::string error;
    if (!screen.open(width, height, error)) {
        std::fprintf(stderr, "vartemaani-xshm-floor: %s\n", error.c_str());
        return 1;
    }
    FILE* log = logFile.empty() ? nullptr : std::fopen(logFile.c_str(), "w");
    FloorLog heard(log);
    std::optional<ReplayPacer> pacer;
    const ReplayVerdict verdict =
        playReplay(*replay, heard, [&](Host& player) -> Host& { return pacer.emplace(player, screen); });
    if (log) std::fclose(log);
    if (!verdict.played()) {
        std::fprintf(stderr, "vartemaani-xshm-floor: %s is refused: %s\n", file.c_str(), verdict.refusal.c_str());
        return 2;
    }
    return 0;
}
