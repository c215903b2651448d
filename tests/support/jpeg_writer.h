// Small baseline JPEG images built in code, to check the image reader's
// handling of the segments that a file from anywhere may hold.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace jpeg {

// A segment: its marker, its length, then the payload.
std::string Segment(uint8_t marker, const std::string& payload);

// A DHT segment of one Huffman table: its class (0 DC, 1 AC) and number, the
// count of codes of each length from 1 to 16, and as many symbols, all 0.
std::string HuffmanTable(int tableClass, int number, const std::array<uint8_t, 16>& counts);

// A grey image whose texels are all 128: one component, every coefficient 0.
// It is 8 by 8, or with restarts 16 by 8, its two blocks parted by a restart
// marker. Extra segments go in before the frame header and after the coded
// data.
std::string Grey(const std::string& beforeFrame = "", const std::string& afterScan = "", bool restarts = false);

}  // namespace jpeg
