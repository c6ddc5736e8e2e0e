// A small PNG writer for screenshots: 8-bit RGBA, deflated by zlib (a browser build, which has
// no zlib, writes "stored" blocks: the same PNG, uncompressed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// rgba holds w*h pixels, top row first. False (and logged) when the data does not match the
// size or the file cannot be written; the file is written whole or not at all.
bool WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba);
// The PNG bytes WritePng would write.
std::vector<uint8_t> EncodePng(int w, int h, const std::vector<uint8_t>& rgba);

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
uint32_t Adler32(const uint8_t* data, size_t size);

}  // namespace engine
