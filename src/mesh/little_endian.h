// Little-endian stores for the records and headers of the model files.
#pragma once

#include <cstdint>

inline void PutLittleWord(uint8_t* out, uint16_t value) {
  out[0] = static_cast<uint8_t>(value);
  out[1] = static_cast<uint8_t>(value >> 8);
}

inline void PutLittleLong(uint8_t* out, uint32_t value) {
  PutLittleWord(out, static_cast<uint16_t>(value));
  PutLittleWord(out + 2, static_cast<uint16_t>(value >> 16));
}
