// Small images in the formats that the image reader takes, built in code,
// to check its handling of what a file from anywhere may hold.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using Rgb = std::array<uint8_t, 3>;

// Uncompressed 24-bit images, width pixels wide and the given rows of pixels
// (top to bottom) long; a BMP whose height is below 0 holds its rows top
// down. The header's height may promise more rows than follow.
std::string Bmp(int width, int height, const std::vector<Rgb>& pixels);
std::string Tga(int width, int height, const std::vector<Rgb>& pixels);
// A BMP of 1, 4 or 8 bits a pixel: its palette, then rows of indices (top
// to bottom), stored bottom up.
std::string PaletteBmp(int width, int bits, const std::vector<Rgb>& palette, const std::vector<uint8_t>& indices);
// A PNG of 8-bit palette indices, rows top to bottom, its pixels stored
// without compression.
std::string PalettePng(int width, const std::vector<Rgb>& palette, const std::vector<uint8_t>& indices);
// A 32-bit TGA: each pixel's alpha beside its colour.
using Rgba = std::array<uint8_t, 4>;
std::string Tga32(int width, int height, const std::vector<Rgba>& pixels);

namespace jpeg {

// A segment: its marker, its length, then the payload.
std::string Segment(uint8_t marker, const std::string& payload);

// A DHT segment of one Huffman table: its class (0 DC, 1 AC) and number, the
// count of codes of each length from 1 to 16, and as many symbols, all 0.
std::string HuffmanTable(int tableClass, int number, const std::array<uint8_t, 16>& counts);

// A Huffman table of one code of one bit, for symbol 0: a DC difference of
// 0, or an AC end of block.
extern const std::array<uint8_t, 16> OneCode;

// The header of a scan of the one component: its DC and AC table numbers,
// and the first and last of the terms it codes.
std::string Scan(int dcTable, int acTable, int first = 0, int last = 63);

// Grey images whose texels are all 128: one component, every coefficient 0.
// A baseline one is 8 by 8, or with restarts 16 by 8, its two blocks parted
// by a restart marker; extra segments go in before the frame header and after
// the coded data. A progressive one is 8 by 8, its first scan the DC terms;
// what follows that scan may add AC scans.
std::string Grey(const std::string& beforeFrame = "", const std::string& afterScan = "", bool restarts = false);
std::string ProgressiveGrey(const std::string& afterDcScan = "");

}  // namespace jpeg
