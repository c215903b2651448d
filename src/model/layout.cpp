// The headers and the triangle record, byte by byte.
#include <cstring>

#include "core/core.h"
#include "model/model.h"

const uint8_t DataHeaderFixedBytes[DataHeaderSize - 4] = {
    0, 0, 1, 0,           // 16-bit words 0 and 1
    0, 0, 1, 0,           // 0x00010000
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 1,           // 0x01000000
    0, 0, 0x80, 0x7F,     // 0x7F800000
    0, 0, 0x80, 0x3F,     // 0x3F800000
    0, 0, 1, 0,           // 0x00010000
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

const AttributeTag AttributeTags[9] = {
    {"_DD", AttrTwoSided},    {"_LU", AttrTranslucent}, {"_CL", AttrMasked}, {"_MD", AttrModulated},
    {"_PH", AttrPlaceholder}, {"_UL", AttrUnlit},       {"_FL", AttrFlat},   {"_RF", AttrEnvironment},
    {"_NS", AttrNoFiltering},
};

void StoreDataHeader(const DataHeader& header, uint8_t* out) {
  PutLittleWord(out, header.NumPolys);
  PutLittleWord(out + 2, header.NumVertices);
  memcpy(out + 4, DataHeaderFixedBytes, sizeof DataHeaderFixedBytes);
}

void StoreAnivHeader(const AnivHeader& header, uint8_t* out) {
  PutLittleWord(out, header.NumFrames);
  PutLittleWord(out + 2, header.FrameSize);
}

DataHeader LoadDataHeader(const uint8_t* in) {
  return {GetLittleWord(in), GetLittleWord(in + 2)};
}

AnivHeader LoadAnivHeader(const uint8_t* in) {
  return {GetLittleWord(in), GetLittleWord(in + 2)};
}

// Corners at 0, 2 and 4; then the attribute byte, the ordinal, U and V of
// each corner in turn, the texture number and a pad byte.
void StoreTriangle(const MeshTriangle& triangle, uint8_t* out) {
  for (int k = 0; k < 3; k++) PutLittleWord(out + 2 * k, triangle.VertexIndex[k]);
  out[6] = triangle.Attributes;
  out[7] = triangle.Ordinal;
  for (int k = 0; k < 3; k++) {
    out[8 + 2 * k] = triangle.U[k];
    out[9 + 2 * k] = triangle.V[k];
  }
  out[14] = triangle.TextureNumber;
  out[15] = triangle.Pad;
}

MeshTriangle LoadTriangle(const uint8_t* in) {
  MeshTriangle triangle;
  for (int k = 0; k < 3; k++) triangle.VertexIndex[k] = GetLittleWord(in + 2 * k);
  triangle.Attributes = in[6];
  triangle.Ordinal = in[7];
  for (int k = 0; k < 3; k++) {
    triangle.U[k] = in[8 + 2 * k];
    triangle.V[k] = in[9 + 2 * k];
  }
  triangle.TextureNumber = in[14];
  triangle.Pad = in[15];
  return triangle;
}
