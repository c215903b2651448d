/*
 * Lwo2Writer gathers LWO2 chunks in one byte buffer, with each method appending one chunk and
 * returning the writer so calls chain, and Build wraps the collected chunks in a FORM. Free
 * helpers build variable-length indices, surface image blocks and SIDE sub-chunks for use inside
 * SURF chunks. The wide_ flag, once set by WideIndices, makes every later index 4 bytes long, so
 * it must come before the chunks it should affect.
 */
#include "lwo2_writer.h"

namespace lwob {

// Appends in place; operator+ takes its left side by value, so a chain of + builds a new buffer
// without touching its operands.
static Bytes& operator+=(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
  return out;
}

static Bytes operator+(Bytes out, const Bytes& more) {
  return out += more;
}

// Example: 5 gives 00 05, 0xFF00 gives FF 00 FF 00, and 5 with wide gives FF 00 00 05.
Bytes Index(uint32_t value, bool wide) {
  Bytes out;
  if (wide || value >= 0xFF00)
    PutLong(out, 0xFF000000 | value);
  else
    PutWord(out, static_cast<uint16_t>(value));
  return out;
}

Bytes Block(const ImageBlock& block) {
  Bytes channel;
  PutId(channel, block.Channel);
  // String("\x80") yields the two bytes 80 00, the ordinal that opens the IMAP header.
  Bytes header = String("\x80") + SubChunk("CHAN", channel) + SubChunk("ENAB", Word(block.Enabled));
  Bytes data = SubChunk("IMAP", header) + SubChunk("PROJ", Word(block.Projection)) + SubChunk("IMAG", Index(block.Clip));
  if (!block.Map.empty()) data += SubChunk("VMAP", String(block.Map));
  // Vectors and wrap counts are followed by an envelope index of 0.
  Bytes map;
  // Only the given ones of centre, size and rotation are written, in that order, and TMAP is left
  // out when none is given.
  for (const auto& [id, value] : {std::pair{"CNTR", block.Centre}, {"SIZE", block.Size}, {"ROTA", block.Rotation}})
    if (value) map += SubChunk(id, Vector(*value) + Index(0));
  if (!map.empty()) data += SubChunk("TMAP", map);
  if (block.Axis) data += SubChunk("AXIS", Word(*block.Axis));
  // The two wrap words go in array order.
  if (block.Wrap) data += SubChunk("WRAP", Word((*block.Wrap)[0]) + Word((*block.Wrap)[1]));
  if (block.WrapWidth) data += SubChunk("WRPW", Float(*block.WrapWidth) + Index(0));
  if (block.WrapHeight) data += SubChunk("WRPH", Float(*block.WrapHeight) + Index(0));
  return SubChunk("BLOK", data);
}

Bytes Side(uint16_t sides) {
  return SubChunk("SIDE", Word(sides));
}

Lwo2Writer& Lwo2Writer::WideIndices() {
  wide_ = true;
  return *this;
}

Lwo2Writer& Lwo2Writer::Tags(const std::vector<std::string>& tags) {
  Bytes data;
  for (const std::string& tag : tags) data += String(tag);
  return Chunk("TAGS", data);
}

Lwo2Writer& Lwo2Writer::Layer(uint16_t number) {
  Bytes data = Word(number) + Word(0);
  // LAYR holds the number, a flags word of 0, a pivot of three zero floats, then the name "Layer".
  for (int i = 0; i < 3; i++) PutFloat(data, 0);  // pivot
  return Chunk("LAYR", data + String("Layer"));
}

Lwo2Writer& Lwo2Writer::Points(const std::vector<Point>& points) {
  return Chunk("PNTS", PointList(points));
}

Lwo2Writer& Lwo2Writer::Polygons(const std::vector<std::vector<uint32_t>>& polygons, const std::string& type,
                                 uint16_t countFlags) {
  Bytes data;
  PutId(data, type);
  for (const auto& corners : polygons) {
    // The corner count takes the low 10 bits, so counts must stay below 1024 or they spill into
    // the flag bits.
    PutWord(data, static_cast<uint16_t>(countFlags << 10 | corners.size()));
    for (uint32_t corner : corners) data += Index(corner, wide_);
  }
  return Chunk("POLS", data);
}

Lwo2Writer& Lwo2Writer::PolygonTags(const std::vector<std::pair<uint32_t, uint16_t>>& entries, const std::string& type) {
  Bytes data;
  PutId(data, type);
  // The polygon index follows wide_, while the tag is always a 2-byte word.
  for (const auto& [polygon, tag] : entries) data += Index(polygon, wide_) + Word(tag);
  return Chunk("PTAG", data);
}

// A VMAP or VMAD header holds the type, the dimension (2 for UV) and the name.
static Bytes MapHeader(const std::string& type, const std::string& name, uint16_t dimension = 2) {
  Bytes data;
  PutId(data, type);
  return data + Word(dimension) + String(name);
}

Lwo2Writer& Lwo2Writer::MorphMap(const std::string& name, const std::vector<MorphValue>& values,
                                 const std::string& type, uint16_t dimension) {
  Bytes data = MapHeader(type, name, dimension);
  for (const MorphValue& value : values) {
    data += Index(value.Index, wide_);
    // Dimension 2 writes only X and Y; any value past the third is written as 0.
    for (uint16_t k = 0; k < dimension; k++) PutFloat(data, k == 0 ? value.Value.X : k == 1 ? value.Value.Y : k == 2 ? value.Value.Z : 0);
  }
  return Chunk("VMAP", data);
}

Lwo2Writer& Lwo2Writer::VertexMap(const std::string& name, const std::vector<MapValue>& values, const std::string& type) {
  Bytes data = MapHeader(type, name);
  for (const MapValue& value : values) {
    data += Index(value.Point, wide_);
    PutFloat(data, value.U);
    PutFloat(data, value.V);
  }
  return Chunk("VMAP", data);
}

Lwo2Writer& Lwo2Writer::CornerMap(const std::string& name, const std::vector<CornerValue>& values,
                                  const std::string& type) {
  Bytes data = MapHeader(type, name);
  for (const CornerValue& value : values) {
    // A VMAD entry holds the point index then the polygon index, both following wide_.
    data += Index(value.Point, wide_) + Index(value.Polygon, wide_);
    PutFloat(data, value.U);
    PutFloat(data, value.V);
  }
  return Chunk("VMAD", data);
}

Lwo2Writer& Lwo2Writer::StillClip(uint32_t index, const std::string& file) {
  return Clip(index, SubChunk("STIL", String(file)));
}

Lwo2Writer& Lwo2Writer::Clip(uint32_t index, const Bytes& subChunks) {
  Bytes data;
  // The clip index is always 4 bytes here, not a variable-length index.
  PutLong(data, index);
  return Chunk("CLIP", data + subChunks);
}

Lwo2Writer& Lwo2Writer::Surface(const std::string& name, const Bytes& subChunks) {
  // String("") writes two zero bytes as the empty source name.
  return Chunk("SURF", String(name) + String("") + subChunks);
}

// A declaredSize, when given, replaces the real size in the header while the data is still written
// in full, so a chunk can claim a size it does not have.
Lwo2Writer& Lwo2Writer::Chunk(const std::string& id, const Bytes& data, std::optional<int32_t> declaredSize) {
  AppendChunk(chunks_, id, data, declaredSize);
  return *this;
}

Lwo2Writer& Lwo2Writer::Raw(const Bytes& chunks) {
  chunks_ += chunks;
  return *this;
}

// formSize likewise overrides the FORM size; the type lets the same chunks be framed as "LWO3".
Bytes Lwo2Writer::Build(std::optional<int32_t> formSize, const std::string& type) const {
  return BuildForm(type, chunks_, formSize);
}

}  // namespace lwob
