// The window's picture: the display's colour indices scaled in one pass straight into the pixels the
// window shows (picture/scaling.h), and only the parts that changed since the picture last shown
// converted and sent. Where SDL's software renderer would draw, the window's own surface is written
// instead (SDL would otherwise copy the whole picture into it once more); an accelerated renderer gets a
// streaming texture updated where the picture changed. A new layout (a mode change, a resize, another way of
// scaling) and an exposed window send the whole picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/sdl/sdl_failure.h"
#include "picture/picture.h"
#include "picture/scaling.h"
#include "picture/shown_picture.h"
#include "platform/display.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Rect;

class WindowPresenter {
public:
    explicit WindowPresenter(SdlFailures& failures) : failures_(failures) {}
    ~WindowPresenter();
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    // Chooses how the window shows the picture: the accelerated renderer where the machine has a real
    // graphics device for it, the window's own surface otherwise; SDL_RENDER_DRIVER in the environment
    // decides when set ("software": the surface). False with SDL's reason in error when neither works.
    bool open(SDL_Window* window, std::string& error);
    // "software" (the window's surface) or the name of SDL's renderer ("opengl", ...).
    const std::string& name() const { return name_; }

    // The whole picture is to be sent at the next showing (the window was exposed or resized).
    void redrawWhole() { drawn_.whole = true; }
    // The renderer lost its textures: made again, and the picture sent whole, at the next showing.
    void lostTextures();

    // Shows the display's picture scaled the given way: the rows that changed since the picture last
    // shown, or all of it after redrawWhole() or a new layout. False when the very picture is on the
    // screen already and nothing was sent.
    bool show(const Display& display, Scaling scaling);
    // Draws the whole picture and reads the window's pixels back as they are then shown: 0xAARRGGBB,
    // width x height of them. False when they cannot be read.
    bool readBack(const Display& display, Scaling scaling, std::vector<uint32_t>& argb, int& width, int& height);

private:
    // Where a part of the picture's rectangle is written: its top left pixel, `pitch` pixels a row.
    struct Target {
        uint32_t* pixels = nullptr;
        int pitch = 0;
    };
    bool openRenderer(std::string& error);
    bool openSurface(std::string& error);
    bool outputSize(int& width, int& height);
    bool draw(const Display& display, Scaling scaling);
    bool beginArea(const Area& area, Target& target);
    void endArea();
    void fillBorders();
    void send();

    // The accelerated way: a renderer and a texture of the picture's rectangle in its pixel format.
    struct Accelerated {
        SDL_Renderer* renderer = nullptr;
        SDL_Texture* texture = nullptr;
        uint32_t format = 0;
    };
    // The software way: the window's surface, and a picture of 32-bit pixels in front of it where its own
    // pixels are not (direct: the surface's own pixels are written).
    struct Software {
        SDL_Surface* surface = nullptr;
        SDL_Surface* shadow = nullptr;
        bool direct = false;
    };
    // The picture last drawn: its layout in the window's output of that size, whether the next must be drawn
    // whole, and the parts of the rectangle drawn and not yet sent, top to bottom.
    struct Drawn {
        ScaleLayout layout{};
        int outputWidth = 0, outputHeight = 0;
        bool whole = true;
        std::vector<Area> areas;
    };

    SdlFailures& failures_;
    SDL_Window* window_ = nullptr;
    std::string name_;
    Accelerated accelerated_;
    Software software_;
    Palette palette_{};  // the VGA colours in the target's pixel format
    PictureScaler scaler_;
    ShownPicture shown_;
    std::vector<uint8_t> text_;  // the text mode's picture as colour indices
    Drawn drawn_;
};
