#pragma once

// Pictures made independently of the code under test: JPEGs straight from TurboJPEG and PNGs
// assembled chunk by chunk, so headers can say anything with valid checksums.

#include <turbojpeg.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kit::test {

// w x h straight RGB, a smooth diagonal gradient.
inline std::vector<unsigned char> gradientRgb(int w, int h) {
    std::vector<unsigned char> rgb(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &rgb[(std::size_t(y) * w + x) * 3];
            p[0] = static_cast<unsigned char>(x * 255 / std::max(1, w - 1));
            p[1] = static_cast<unsigned char>(y * 255 / std::max(1, h - 1));
            p[2] = 96;
        }
    return rgb;
}

// Flags: 0 or TJFLAG_PROGRESSIVE; subsampling TJSAMP_GRAY makes a greyscale JPEG. The pixels are RGB,
// or one byte each with TJPF_GRAY (a third of the memory at wallpaper sizes).
inline std::string jpegOf(const std::vector<unsigned char>& pixels, int w, int h,
                          int subsampling = TJSAMP_420, int flags = 0, int quality = 95,
                          int pixelFormat = TJPF_RGB) {
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(handle, pixels.data(), w, w * tjPixelSize[pixelFormat], h, pixelFormat, &out, &size,
                subsampling, quality, flags);
    std::string jpeg(reinterpret_cast<const char*>(out), size);
    tjFree(out);
    tjDestroy(handle);
    return jpeg;
}

inline void put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
}

inline std::string pngChunk(std::string_view type, std::string_view data) {
    std::string out;
    put32(out, std::uint32_t(data.size()));
    out += type;
    out += data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), uInt(type.size()));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()));
    put32(out, std::uint32_t(crc));
    return out;
}

enum PngColour { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };

// A PNG of rows (each without its filter byte; filter "none" is added) and any chunks that go between
// the header and the data (PLTE, tRNS).
inline std::string pngOf(std::uint32_t w, std::uint32_t h, int bitDepth, PngColour colour,
                         const std::vector<std::string>& rows, const std::string& extraChunks = {}) {
    std::string ihdr;
    put32(ihdr, w);
    put32(ihdr, h);
    ihdr += char(bitDepth);
    ihdr += char(colour);
    ihdr += std::string(3, '\0');  // deflate, adaptive filtering, no interlace
    std::string raw;
    for (const std::string& row : rows) raw += '\0' + row;
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
             uLong(raw.size()));
    packed.resize(packedSize);
    return std::string("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", ihdr) + extraChunks +
           pngChunk("IDAT", packed) + pngChunk("IEND", "");
}

// Bytes from a list of values, for rows and chunk bodies.
inline std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += char(v);
    return out;
}

}  // namespace kit::test
