// Placeholder: empty glyph tables until the rasteriser is written.
#include <cstdio>
int main(int argc, char** argv) {
    if (argc != 4) return 2;
    FILE* f = std::fopen(argv[3], "w");
    if (!f) return 1;
    std::fputs("#include <cstdint>\nextern const uint8_t kFont8x16[256][16] = {};\nextern const uint8_t kFont8x8[256][8] = {};\n", f);
    return std::fclose(f) == 0 ? 0 : 1;
}
