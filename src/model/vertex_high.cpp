// The high-precision vertex: three 16-bit coordinates and a pad word of 0.
#include "core/core.h"
#include "model/model.h"

static void EncodeHigh(const MeshVertex* vertices, size_t count, uint8_t* out) {
  for (size_t i = 0; i < count; i++, out += 8) {
    // Taken first, as two words: the bytes stored could alias it.
    const MeshVertex vertex = vertices[i];
    PutLittleLong(out, static_cast<uint16_t>(vertex.X) | uint32_t(static_cast<uint16_t>(vertex.Y)) << 16);
    PutLittleLong(out + 4, static_cast<uint16_t>(vertex.Z));
  }
}

static MeshVertex DecodeHigh(const uint8_t* record) {
  return {static_cast<int16_t>(GetLittleWord(record)), static_cast<int16_t>(GetLittleWord(record + 2)),
          static_cast<int16_t>(GetLittleWord(record + 4))};
}

const VertexFormat HighPrecisionVertices = {
    "high-precision",
    "",
    8,
    8191,
    {"0.00390625", "0.00390625", "0.00390625"},
    EncodeHigh,
    DecodeHigh,
};
