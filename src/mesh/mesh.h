// Mesh conversion and the model files: one loaded object into one frame, and
// the data and aniv files that store the frames.
#pragma once

#include <cstdint>

// Loads the object file and builds the current frame from it. 0 when the
// object has no points or no polygons (nothing is built), else 1.
int UnrealLoadLWO(const char* path, uint16_t& polygonCount, uint16_t& vertexCount);

// c × factor in double precision, truncated toward zero; -2^63 when the
// product is not a number or lies outside the 64-bit range.
int64_t TruncateProduct(float c, int factor);
int16_t ToVertexCoordinate(float c, int factor);  // low 16 bits
uint8_t ToTextureCoordinate(float c);             // c × 255, low 8 bits

// The standard format's vertex word: x / 32 in bits 0-10, y / 32 in bits
// 11-21, z / 64 in bits 22-31, each rounded half away from zero and kept
// within its field.
uint32_t PackVertex(int16_t x, int16_t y, int16_t z);

// Puts the data header's fixed words in place and zeroes both headers' counts.
void ResetHeaders();

// Writers: 1 when every byte reached the file, 0 otherwise.
int WriteDataFile(const char* path);
int WriteAnivFile(const char* path);
int AppendAnivFrame(const char* path);
int UpdateAnivLength(const char* path);
