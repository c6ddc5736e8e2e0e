// Reads the PNGs the renderer writes (RGBA, one zlib stream, filter 0 rows),
// for the tests that look at a picture the game saved.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <zlib.h>

namespace pictures {

// Decoding walks the PNG's chunks to gather the size and the compressed bytes, inflates them in
// one go, and appends the rows to rgba without their filter bytes. Pixels lie 4 bytes apart, row
// after row from the top, so pixel (2, 1) of a 10-wide image starts at byte (1 * 10 + 2) * 4 = 48.
// The image passed in must be empty, because rows are added to what rgba holds, and At expects x
// and y inside width and height.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

inline uint32_t BigEndian(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

inline bool ReadPng(const std::string& path, Image& image) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 8) return false;
    std::vector<uint8_t> z;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        uint32_t length = BigEndian(&bytes[at]);
        std::string type(bytes.begin() + long(at) + 4, bytes.begin() + long(at) + 8);
        const uint8_t* data = &bytes[at + 8];
        if (type == "IHDR") {
            image.width = int(BigEndian(data));
            image.height = int(BigEndian(data + 4));
        } else if (type == "IDAT") {
            // A PNG may split its zlib stream over several IDAT chunks, so the pieces are joined
            // before inflating.
            z.insert(z.end(), data, data + length);
        }
        // Length, type and CRC add 12 bytes to the data: a 13-byte IHDR at 8 leads on to 33.
        at += 12 + length;
    }
    // One filter byte precedes the pixels of a row, so a width of 1280 gives 5121 bytes.
    size_t row = size_t(image.width) * 4 + 1;
    if (image.width <= 0 || image.height <= 0 || z.empty()) return false;
    std::vector<uint8_t> raw(row * size_t(image.height));
    uLongf length = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &length, z.data(), static_cast<uLong>(z.size())) != Z_OK) return false;
    if (length != raw.size()) return false;
    for (int y = 0; y < image.height; ++y) {
        if (raw[size_t(y) * row] != 0) return false;
        image.rgba.insert(image.rgba.end(), raw.begin() + long(size_t(y) * row + 1),
                          raw.begin() + long(size_t(y + 1) * row));
    }
    return true;
}

// How many colours a grid of every 8th pixel holds: a blank picture has one or two.
inline size_t CountColours(const Image& image) {
    // Alpha is left out of the key, so pixels that differ in alpha alone count once.
    std::set<uint32_t> colours;
    for (int y = 0; y < image.height; y += 8) {
        for (int x = 0; x < image.width; x += 8) {
            const uint8_t* p = image.At(x, y);
            colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    }
    return colours.size();
}

}  // namespace pictures
