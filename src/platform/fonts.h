// The code page 437 glyphs of the PC's 8x16 (480-line mode, text mode) and 8x8 (200-line modes) fonts,
// rasterised at build time. Row by row, the leftmost pixel in the highest bit.
#pragma once

#include <cstdint>

extern const uint8_t kFont8x16[256][16];
extern const uint8_t kFont8x8[256][8];
