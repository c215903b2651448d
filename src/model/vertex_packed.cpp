// The engine's standard vertex: one 32-bit word, X in bits 0-10 and Y in
// bits 11-21 in units of 32 of the 16-bit coordinates, Z in bits 22-31 in
// units of 64. Its class file scales by as much more, so the model keeps
// its size.
#include <algorithm>
#include <cstdlib>

#include "core/core.h"
#include "model/model.h"

// value / divisor, rounded to the nearest integer with halves away from
// zero; a result of limit becomes limit - 1, the field's largest value.
static int RoundedQuotient(int value, int divisor, int limit) {
  int magnitude = (std::abs(value) + divisor / 2) / divisor;
  return value < 0 ? -magnitude : std::min(magnitude, limit - 1);
}

uint32_t PackVertex(const MeshVertex& vertex) {
  uint32_t x = static_cast<uint32_t>(RoundedQuotient(vertex.X, 32, 1024)) & 0x7FF;
  uint32_t y = static_cast<uint32_t>(RoundedQuotient(vertex.Y, 32, 1024)) & 0x7FF;
  uint32_t z = static_cast<uint32_t>(RoundedQuotient(vertex.Z, 64, 512)) & 0x3FF;
  return x | y << 11 | z << 22;
}

static void EncodePacked(const MeshVertex* vertices, size_t count, uint8_t* out) {
  for (size_t i = 0; i < count; i++, out += 4) {
    const uint32_t word = PackVertex(vertices[i]);  // taken first, as in the other format
    PutLittleLong(out, word);
  }
}

// Each field is two's complement: shifted to the top, then back with its sign.
static MeshVertex DecodePacked(const uint8_t* record) {
  const uint32_t word = GetLittleLong(record);
  return {static_cast<int16_t>((static_cast<int32_t>(word << 21) >> 21) * 32),
          static_cast<int16_t>((static_cast<int32_t>(word << 10) >> 21) * 32),
          static_cast<int16_t>((static_cast<int32_t>(word) >> 22) * 64)};
}

const VertexFormat PackedVertices = {
    "packed",
    "-p",
    4,
    16383,
    {"0.125", "0.125", "0.25"},
    EncodePacked,
    DecodePacked,
};
