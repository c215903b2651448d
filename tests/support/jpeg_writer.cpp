#include "jpeg_writer.h"

namespace jpeg {

std::string Segment(uint8_t marker, const std::string& payload) {
  const size_t length = payload.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)} +
         payload;
}

std::string HuffmanTable(int tableClass, int number, const std::array<uint8_t, 16>& counts) {
  std::string payload(1, static_cast<char>(tableClass << 4 | number));
  size_t symbols = 0;
  for (uint8_t count : counts) {
    payload += static_cast<char>(count);
    symbols += count;
  }
  return Segment(0xC4, payload + std::string(symbols, '\0'));
}

std::string Grey(const std::string& beforeFrame, const std::string& afterScan, bool restarts) {
  // One code of one bit in each table: symbol 0, a DC difference of 0, then
  // the AC table's end of block. A block is the bits 00, padded with ones.
  const std::array<uint8_t, 16> oneCode = {1};
  const char width = restarts ? 16 : 8;
  const std::string frame = {8, 0, 8, 0, width, 1, 1, 0x11, 0};
  return std::string("\xFF\xD8", 2) + Segment(0xDB, std::string(1, '\0') + std::string(64, '\1')) + beforeFrame +
         Segment(0xC0, frame) + HuffmanTable(0, 0, oneCode) + HuffmanTable(1, 0, oneCode) +
         (restarts ? Segment(0xDD, std::string("\0\1", 2)) : "") +
         Segment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6)) + (restarts ? "\x3F\xFF\xD0\x3F" : "\x3F") +
         afterScan + "\xFF\xD9";
}

}  // namespace jpeg
