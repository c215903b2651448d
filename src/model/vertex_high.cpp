// The high-precision vertex: three 16-bit coordinates and a pad word of 0.
#include "core/bytes.h"
#include "model/model.h"

static void EncodeHigh(const MeshVertex* vertices, size_t count, uint8_t* out) {
  for (size_t i = 0; i < count; i++, out += 8) {
    PutLittleWord(out, static_cast<uint16_t>(vertices[i].X));
    PutLittleWord(out + 2, static_cast<uint16_t>(vertices[i].Y));
    PutLittleWord(out + 4, static_cast<uint16_t>(vertices[i].Z));
    PutLittleWord(out + 6, 0);
  }
}

static MeshVertex DecodeHigh(const uint8_t* record) {
  return {static_cast<int16_t>(GetLittleWord(record)), static_cast<int16_t>(GetLittleWord(record + 2)),
          static_cast<int16_t>(GetLittleWord(record + 4))};
}

const VertexFormat HighPrecisionVertices = {
    8,
    8191,
    "UnrealLoadLWO: Too many vertices - the model format holds at most 8191!\n",
    "High precision models enabled!\n\n",
    "X=0.00390625 Y=0.00390625 Z=0.00390625",
    EncodeHigh,
    DecodeHigh,
};
