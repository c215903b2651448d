// Object reading: LightWave LWOB object files into the run's LoadedObject.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>

// Reads one object file into State.Object; for the base frame also the
// surface table, texture coordinates and texture names. Every failure ends the
// run through FatalError.
void LoadFile(const char* path);

void FreeObjectBuffers();

// Chunk readers: data is the chunk's first data byte inside the file block,
// size its data size.
void GrabPoints(const uint8_t* data, int32_t size);
void GrabPoly(const uint8_t* data, int32_t size);
void GrabSurfaceTable(const uint8_t* data, int32_t size);
void GrabUVCV(const uint8_t* data, int32_t size);
void GrabUVIM(const uint8_t* data, int32_t size);

// Big-endian file data to host values. Inline: they run for every number of
// every object file.
inline uint16_t SwapWord(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

inline uint32_t SwapLong(const uint8_t* bytes) {
  return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

inline float SwapFloat(const uint8_t* bytes) {
  return std::bit_cast<float>(SwapLong(bytes));
}

int64_t PadToEven(int64_t n);

// Length of an open file, or -1 when it cannot be learnt.
long GetFileLength(FILE* file);
