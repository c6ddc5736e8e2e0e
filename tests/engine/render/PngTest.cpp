// The screenshot PNG writer: checksums against known values, and a decode of what it writes.
#include "engine/render/Png.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using engine::Adler32;
using engine::Crc32;
using engine::EncodePng;

// Puts the first byte highest, the order PNG uses for lengths, sizes and CRCs: bytes 0, 0, 5, 0
// give 1280. Four bytes must exist from `at`.
uint32_t BigEndian(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
    // Recorded here and not asserted, so that the test can name the chunk type when a sum is
    // wrong.
    bool crcOk;
};

// Splits a PNG into chunks, checking each CRC.
std::vector<Chunk> Chunks(const std::vector<uint8_t>& png) {
    std::vector<Chunk> out;
    // Steps over the 8 signature bytes, which the tests compare separately.
    size_t at = 8;
    // A chunk without data still takes 12 bytes: length, type and CRC at 4 each.
    while (at + 12 <= png.size()) {
        uint32_t length = BigEndian(png, at);
        Chunk c;
        c.type.assign(png.begin() + static_cast<long>(at) + 4, png.begin() + static_cast<long>(at) + 8);
        c.data.assign(png.begin() + static_cast<long>(at) + 8, png.begin() + static_cast<long>(at + 8 + length));
        // The CRC covers type and data but not the length field, hence the start at +4 and the 4
        // extra bytes.
        c.crcOk = Crc32(png.data() + at + 4, length + 4) == BigEndian(png, at + 8 + length);
        out.push_back(c);
        // The 13 data bytes of IHDR make a step of 25, so the second chunk starts at 33.
        at += 12 + length;
    }
    return out;
}

// Inflates a zlib stream whose result should be `size` bytes; empty when it does not inflate to that.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& z, size_t size) {
    // The spare byte lets a stream that is one byte too long inflate, so that the size comparison
    // below turns it down; longer ones already fail in uncompress.
    std::vector<uint8_t> out(size + 1);
    uLongf length = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &length, z.data(), static_cast<uLong>(z.size())) != Z_OK) return {};
    out.resize(length);
    return out.size() == size ? out : std::vector<uint8_t>{};
}

// Pixel (3, 1) becomes 3, 1, 2, 252. Channels follow different rules, so swapped channels, rows or
// columns show up in a comparison.
std::vector<uint8_t> Gradient(int w, int h) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            rgba.insert(rgba.end(), {uint8_t(x), uint8_t(y), uint8_t(x ^ y), uint8_t(255 - x)});
        }
    }
    return rgba;
}

TEST(PngTest, ChecksumsMatchKnownValues) {
    const char* digits = "123456789";
    EXPECT_EQ(Crc32(reinterpret_cast<const uint8_t*>(digits), 9), 0xCBF43926u);
    const char* word = "Wikipedia";
    EXPECT_EQ(Adler32(reinterpret_cast<const uint8_t*>(word), 9), 0x11E60398u);
    // Adler-32 starts from 1, so no input leaves 1.
    EXPECT_EQ(Adler32(nullptr, 0), 1u);
    // A CRC can be continued over pieces.
    auto* bytes = reinterpret_cast<const uint8_t*>(digits);
    // The third argument is the sum so far: "1234" first, then "56789", must equal the sum of all
    // nine digits.
    EXPECT_EQ(Crc32(bytes + 4, 5, Crc32(bytes, 4)), 0xCBF43926u);
}

TEST(PngTest, EncodedImageDecodesToThePixels) {
    struct Case {
        const char* name;
        int w, h;
    };
    // The large case holds 801 * 150 = 120150 raw bytes, more than one stored deflate block can
    // carry (65535).
    const Case cases[] = {{"one pixel", 1, 1}, {"odd", 7, 3}, {"large", 200, 150}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> rgba = Gradient(c.w, c.h);
        std::vector<uint8_t> png = EncodePng(c.w, c.h, rgba);
        const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        ASSERT_GE(png.size(), 8u);
        EXPECT_EQ(std::memcmp(png.data(), signature, 8), 0);

        std::vector<Chunk> chunks = Chunks(png);
        ASSERT_EQ(chunks.size(), 3u);
        EXPECT_EQ(chunks[0].type, "IHDR");
        EXPECT_EQ(chunks[1].type, "IDAT");
        EXPECT_EQ(chunks[2].type, "IEND");
        for (auto& chunk : chunks) EXPECT_TRUE(chunk.crcOk) << chunk.type;
        const auto& header = chunks[0].data;
        ASSERT_EQ(header.size(), 13u);
        EXPECT_EQ(BigEndian(header, 0), uint32_t(c.w));
        EXPECT_EQ(BigEndian(header, 4), uint32_t(c.h));
        EXPECT_EQ(header[8], 8);  // bits per channel
        EXPECT_EQ(header[9], 6);  // RGBA

        // A filter byte precedes the pixels of a row: width 7 gives 29 bytes, so 3 rows give 87.
        size_t row = size_t(c.w) * 4 + 1;
        std::vector<uint8_t> raw = Inflate(chunks[1].data, row * size_t(c.h));
        // Inflate returns nothing on failure; stopping here keeps the row loop from indexing an
        // empty vector.
        ASSERT_EQ(raw.size(), row * size_t(c.h));
        for (int y = 0; y < c.h; ++y) {
            // Filter 0 leaves the bytes as they are, which is why the row can be compared directly
            // with its source.
            ASSERT_EQ(raw[row * size_t(y)], 0) << "filter byte of row " << y;
            ASSERT_EQ(std::memcmp(raw.data() + row * size_t(y) + 1, rgba.data() + size_t(c.w) * 4 * size_t(y), row - 1),
                      0)
                << "row " << y;
        }
    }
}

// A screen of flat colour, as most of a frame is, takes a small part of its pixels' bytes.
TEST(PngTest, AFrameIsCompressed) {
    std::vector<uint8_t> rgba(size_t(1280) * 720 * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i + 1] = rgba[i + 3] = 200;
    std::vector<uint8_t> png = EncodePng(1280, 720, rgba);
    // 3686400 bytes of pixels must shrink below 73728.
    EXPECT_LT(png.size(), rgba.size() / 50);
    std::vector<Chunk> chunks = Chunks(png);
    ASSERT_EQ(chunks.size(), 3u);
    std::vector<uint8_t> raw = Inflate(chunks[1].data, (size_t(1280) * 4 + 1) * 720);
    ASSERT_FALSE(raw.empty());
    // raw[0] is the filter byte, so the first pixel's red is at 1 and its green at 2.
    EXPECT_EQ(raw[1], 0);
    EXPECT_EQ(raw[2], 200);
}

TEST(PngTest, WritesTheFileAndRefusesPixelsOfTheWrongSize) {
    // The process id keeps test runs at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("tiptoe_png_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "shot.png").string();
    std::vector<uint8_t> rgba = Gradient(4, 2);
    ASSERT_TRUE(engine::WritePng(path, 4, 2, rgba));
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, EncodePng(4, 2, rgba));

    std::string other = (dir / "bad.png").string();
    // 4x3 needs 48 bytes, while the gradient has 32.
    EXPECT_FALSE(engine::WritePng(other, 4, 3, rgba));
    // Here the empty buffer does match the size; an image without pixels is refused all the same.
    EXPECT_FALSE(engine::WritePng(other, 0, 0, {}));
    EXPECT_FALSE(std::filesystem::exists(other));
    // A directory that does not exist is reported as false, not created.
    EXPECT_FALSE(engine::WritePng((dir / "missing" / "x.png").string(), 4, 2, rgba));
    std::filesystem::remove_all(dir);
}

}  // namespace
