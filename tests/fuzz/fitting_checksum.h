// For the fuzz targets that feed the replay reader: a file's last four bytes made the checksum of the rest,
// so that the fuzzer's bytes get past the damage check to the reader behind it. The checksum is zlib's
// CRC-32, a reference independent of the game's own.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>

inline std::string withFittingChecksum(std::string bytes) {
    if (bytes.size() < 4) return bytes;
    const std::size_t body = bytes.size() - 4;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(body));
    for (int i = 0; i < 4; ++i) bytes[body + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    return bytes;
}
