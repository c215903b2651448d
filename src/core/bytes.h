// Byte order: object files are read big-endian, model files written and
// read little-endian, always byte by byte. Inline: they run for every number
// of every file.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

inline uint16_t SwapWord(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

inline uint32_t SwapLong(const uint8_t* bytes) {
  return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

inline float SwapFloat(const uint8_t* bytes) {
  return std::bit_cast<float>(SwapLong(bytes));
}

// IFF sizes are padded to even; 64 bits, so that no 32-bit size overflows.
inline int64_t PadToEven(int64_t n) {
  return n + (n & 1);
}

// On a little-endian host the value's own bytes are the file's: one store.
inline void PutLittleWord(uint8_t* out, uint16_t value) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &value, sizeof value);
  } else {
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
  }
}

inline void PutLittleLong(uint8_t* out, uint32_t value) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &value, sizeof value);
  } else {
    PutLittleWord(out, static_cast<uint16_t>(value));
    PutLittleWord(out + 2, static_cast<uint16_t>(value >> 16));
  }
}

inline uint16_t GetLittleWord(const uint8_t* in) {
  return static_cast<uint16_t>(in[0] | in[1] << 8);
}

inline uint32_t GetLittleLong(const uint8_t* in) {
  return GetLittleWord(in) | uint32_t(GetLittleWord(in + 2)) << 16;
}
