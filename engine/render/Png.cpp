// PNG encoding: signature, IHDR, one IDAT holding the rows as a zlib stream, IEND.
#include "engine/render/Png.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>

#include "engine/core/Log.h"

#ifndef __EMSCRIPTEN__
#include <zlib.h>
#endif

namespace engine {

namespace {

// Turns RGBA pixels into a PNG held in memory and, for WritePng, into a file on disk. EncodePng
// chains the helpers: Rows adds the filter bytes, Zlib compresses them or falls back to Stored,
// and PutChunk frames each part with its length and checksum. The checksum table is computed on
// first use and shared by later calls.
const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // Eight shifts, one for each bit of n; the constant is the CRC-32 polynomial with its
            // bits reversed, which is why bits leave at the low end.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// A width of 640 (0x280) goes out as 00 00 02 80.
void PutBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length, so it starts from here.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian(out, Crc32(out.data() + start, out.size() - start));
}

// Rows with filter byte 0 in front.
std::vector<uint8_t> Rows(int w, int h, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> raw;
    size_t rowBytes = static_cast<size_t>(w) * 4;
    raw.reserve((rowBytes + 1) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        auto row = rgba.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<size_t>(y));
        raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(rowBytes));
    }
    return raw;
}

// A zlib stream of stored blocks, at most 65535 bytes each.
std::vector<uint8_t> Stored(const std::vector<uint8_t>& raw) {
    // The two bytes, read as one big-endian number, must be a multiple of 31: 0x7801 is 30721, or
    // 31 * 991.
    std::vector<uint8_t> z{0x78, 0x01};
    constexpr size_t kMaxBlock = 65535;
    size_t offset = 0;
    // The body runs at least once, so empty input still yields the final block a deflate stream
    // must have. 70000 bytes become blocks of 65535 and 4465.
    do {
        size_t len = std::min(kMaxBlock, raw.size() - offset);
        bool last = offset + len == raw.size();
        // The low bit marks the last block, and the zero bits above it say "stored".
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(len));
        z.push_back(static_cast<uint8_t>(len >> 8));
        // The length is repeated with its bits inverted, low byte first like the length itself.
        z.push_back(static_cast<uint8_t>(~len));
        z.push_back(static_cast<uint8_t>(~len >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(offset),
                 raw.begin() + static_cast<std::ptrdiff_t>(offset + len));
        offset += len;
    } while (offset < raw.size());
    // The checksum is of the raw bytes and, unlike the block lengths, is stored high byte first.
    PutBigEndian(z, Adler32(raw.data(), raw.size()));
    return z;
}

// Deflated at zlib's default level where there is zlib: a play-test saves hundreds of frames,
// 3.7 MB each stored.
std::vector<uint8_t> Zlib(const std::vector<uint8_t>& raw) {
#ifndef __EMSCRIPTEN__
    // The worst-case size goes in, and compress2 replaces it with the size actually written.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(size);
    if (compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION) == Z_OK) {
        z.resize(size);
        return z;
    }
#endif
    // This is also the way out when compress2 fails, so the caller gets a valid stream either way.
    return Stored(raw);
}

}  // namespace

// Inverting on the way in and out lets a call continue an earlier one: pass the previous result as
// crc to checksum data in pieces.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc) {
    const auto& table = CrcTable();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// For the single byte 97, a and b both end at 98, giving 0x00620062.
uint32_t Adler32(const uint8_t* data, size_t size) {
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < size; ++i) {
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// Checks nothing itself: rgba must hold at least w * h * 4 bytes, which WritePng verifies before
// calling.
std::vector<uint8_t> EncodePng(int w, int h, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBigEndian(header, static_cast<uint32_t>(w));
    PutBigEndian(header, static_cast<uint32_t>(h));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", Zlib(Rows(w, h, rgba)));
    PutChunk(out, "IEND", {});
    return out;
}

bool WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    // The sign tests come first, so the casts to an unsigned size never see a negative number.
    if (w <= 0 || h <= 0 || rgba.size() != static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
        Log::Error("screenshot " + path + ": pixel data does not match " + std::to_string(w) + "x" + std::to_string(h));
        return false;
    }
    std::vector<uint8_t> bytes = EncodePng(w, h, rgba);
    // Written beside the target and renamed, so a reader never sees half a file.
    std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes what is still buffered, so a full disk may show only here. It comes first in
    // the expression so that the file is closed even after a failed write.
    if (file) ok = std::fclose(file) == 0 && ok;
    std::error_code error;
    // Replaces an older file at path, and is skipped after a failed write so that the older one
    // survives.
    if (ok) std::filesystem::rename(temporary, path, error);
    if (!ok || error) {
        std::filesystem::remove(temporary, error);
        Log::Error("screenshot " + path + ": could not write the file");
        return false;
    }
    return true;
}

}  // namespace engine
