#include <bit>

#include "lwo/lwo.h"

uint16_t SwapWord(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

uint32_t SwapLong(const uint8_t* bytes) {
  return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

float SwapFloat(const uint8_t* bytes) {
  return std::bit_cast<float>(SwapLong(bytes));
}

int64_t PadToEven(int64_t n) {
  return n + (n & 1);
}

long GetFileLength(FILE* file) {
  long position = ftell(file);
  if (position < 0 || fseek(file, 0, SEEK_END) != 0) return -1;
  long length = ftell(file);
  if (fseek(file, position, SEEK_SET) != 0) return -1;
  return length;
}
