// SDL's failures reported once, and the stop for those the window cannot go on from.
#include "hosts/sdl/sdl_failure.h"

#include <SDL2/SDL.h>

#include <cstdio>

std::string SdlFailures::describe(const std::string& what) {
    const char* reason = SDL_GetError();
    return what + " failed: " + (reason && *reason ? reason : "no reason given");
}

bool SdlFailures::report(const std::string& what) {
    if (reported_.insert(what).second) std::fprintf(stderr, "vartemaani: %s\n", describe(what).c_str());
    return false;
}

void SdlFailures::stop(const std::string& what) { throw WindowFailure("the window cannot go on: " + describe(what)); }
