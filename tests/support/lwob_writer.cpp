/*
 * These helpers write big-endian IFF data for the LWOB, LWO2 and LWO3 writers. The Put functions
 * append words, longs, floats and four-letter ids to a buffer, while String, SubChunk, Word,
 * Float, Vector, Concat and Texture return new pieces. Writer gathers LWOB chunks in chunks_ and
 * Build wraps them in a FORM LWOB. Polygon extends the latest POLS chunk in place while
 * polygonsOpen_ holds, and any chunk written through Chunk ends that. ReadGeometry parses the
 * points and polygons back from a built file.
 */
#include "lwob_writer.h"

#include <bit>

namespace lwob {

void PutWord(Bytes& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void PutLong(Bytes& out, uint32_t value) {
  PutWord(out, static_cast<uint16_t>(value >> 16));
  PutWord(out, static_cast<uint16_t>(value));
}

void PutFloat(Bytes& out, float value) {
  // The float's bit pattern is written big-endian; 1.0f gives 3F 80 00 00.
  PutLong(out, std::bit_cast<uint32_t>(value));
}

void PutId(Bytes& out, const std::string& id) {
  // Shorter ids are padded with blanks, and longer ones are cut at four characters.
  for (size_t i = 0; i < 4; i++) out.push_back(i < id.size() ? static_cast<uint8_t>(id[i]) : ' ');
}

// Each name ends with a zero and is padded to even length; "ab" gives 61 62 00 00, and "abc" gives
// 61 62 63 00.
Bytes NameList(const std::vector<std::string>& names) {
  Bytes out;
  for (const std::string& name : names) {
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    if (name.size() % 2 == 0) out.push_back(0);
  }
  return out;
}

// The surface is written as a signed word, and details is added only when it is not negative;
// ReadGeometry skips such a word after a negative surface.
void AppendPolygon(Bytes& out, const std::vector<uint16_t>& corners, int16_t surface, int details) {
  PutWord(out, static_cast<uint16_t>(corners.size()));
  for (uint16_t corner : corners) PutWord(out, corner);
  PutWord(out, static_cast<uint16_t>(surface));
  if (details >= 0) PutWord(out, static_cast<uint16_t>(details));
}

// A pad byte follows odd data and is not counted in the size; 3 bytes of data give a size of 3,
// the data, then a 0.
void AppendChunk(Bytes& chunks, const std::string& id, const Bytes& data, std::optional<int32_t> declaredSize) {
  PutId(chunks, id);
  PutLong(chunks, static_cast<uint32_t>(declaredSize.value_or(static_cast<int32_t>(data.size()))));
  chunks.insert(chunks.end(), data.begin(), data.end());
  if (data.size() % 2) chunks.push_back(0);
}

Bytes BuildForm(const std::string& type, const Bytes& chunks, std::optional<int32_t> formSize) {
  Bytes out;
  PutId(out, "FORM");
  // By default the FORM size counts the 4-byte type id plus the chunks.
  PutLong(out, static_cast<uint32_t>(formSize.value_or(static_cast<int32_t>(chunks.size() + 4))));
  PutId(out, type);
  out.insert(out.end(), chunks.begin(), chunks.end());
  return out;
}

Writer& Writer::Chunk(const std::string& id, const Bytes& data, std::optional<int32_t> declaredSize) {
  // Writing any chunk ends the open POLS, so a later Polygon call starts a new one.
  polygonsOpen_ = false;
  AppendChunk(chunks_, id, data, declaredSize);
  return *this;
}

Bytes PointList(const std::vector<Point>& points) {
  Bytes data;
  for (const Point& p : points) {
    PutFloat(data, p.X);
    PutFloat(data, p.Y);
    PutFloat(data, p.Z);
  }
  return data;
}

Writer& Writer::Points(const std::vector<Point>& points) {
  return Chunk("PNTS", PointList(points));
}

Writer& Writer::Triangles(const std::vector<Triangle>& triangles) {
  Bytes data;
  for (const Triangle& t : triangles) {
    PutWord(data, 3);
    PutWord(data, t.A);
    PutWord(data, t.B);
    PutWord(data, t.C);
    PutWord(data, static_cast<uint16_t>(t.Surface));
  }
  Chunk("POLS", data);
  polygonsOpen_ = true;
  // This points at the POLS id, 8 header bytes before the data; the polygon data is all words, so
  // no pad byte shifts this offset.
  polygonsStart_ = chunks_.size() - data.size() - 8;
  return *this;
}

Writer& Writer::Polygon(const std::vector<uint16_t>& corners, int16_t surface) {
  // When no POLS is open, an empty one is started for this polygon.
  if (!polygonsOpen_) Triangles({});
  Bytes data;
  AppendPolygon(data, corners, surface);
  chunks_.insert(chunks_.end(), data.begin(), data.end());
  Bytes size;
  // Rewrites the size field, 4 bytes past the id, to cover every polygon written since the POLS
  // began.
  PutLong(size, static_cast<uint32_t>(chunks_.size() - polygonsStart_ - 8));
  std::copy(size.begin(), size.end(), chunks_.begin() + polygonsStart_ + 4);
  return *this;
}

Writer& Writer::Surfaces(const std::vector<std::string>& names) {
  return Chunk("SRFS", NameList(names));
}

Writer& Writer::UVCV(const std::vector<UVRecord>& records) {
  Bytes data;
  for (const UVRecord& r : records) {
    // Each record holds the polygon and corner count as longs, then U, V and a zero long for each
    // of three corners.
    PutLong(data, static_cast<uint32_t>(r.Polygon));
    PutLong(data, r.Corners);
    for (int k = 0; k < 3; k++) {
      PutFloat(data, r.U[k]);
      PutFloat(data, r.V[k]);
      PutLong(data, 0);
    }
  }
  return Chunk("UVCV", data);
}

Writer& Writer::UVIM(const std::vector<std::string>& entries) {
  return Chunk("UVIM", NameList(entries));
}

Writer& Writer::Surface(const std::string& name, const Bytes& subChunks) {
  // An LWOB SURF holds the name and then the sub-chunks, with no source-name string as LWO2 has.
  return Chunk("SURF", Concat({String(name), subChunks}));
}

Bytes Concat(std::initializer_list<Bytes> pieces) {
  Bytes out;
  for (const Bytes& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

Bytes String(const std::string& text) {
  Bytes out(text.begin(), text.end());
  out.push_back(0);
  // The padding keeps the length even; "" gives 00 00.
  if (out.size() % 2) out.push_back(0);
  return out;
}

Bytes SubChunk(const std::string& id, const Bytes& data) {
  Bytes out;
  PutId(out, id);
  // The size is a 16-bit word, so data over 65535 bytes keeps only the low 16 bits of its size.
  PutWord(out, static_cast<uint16_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() % 2) out.push_back(0);
  return out;
}

Bytes Word(uint16_t value) {
  Bytes out;
  PutWord(out, value);
  return out;
}

Bytes Float(float value) {
  Bytes out;
  PutFloat(out, value);
  return out;
}

Bytes Vector(const Point& value) {
  return Concat({Float(value.X), Float(value.Y), Float(value.Z)});
}

Bytes Texture(const LwobTexture& texture) {
  // CTEX comes first, then only the given optional sub-chunks, in a fixed order.
  Bytes out = SubChunk("CTEX", String(texture.Type));
  auto put = [&](const char* id, const Bytes& data) {
    const Bytes sub = SubChunk(id, data);
    out.insert(out.end(), sub.begin(), sub.end());
  };
  if (texture.Image) put("TIMG", String(*texture.Image));
  if (texture.Flags) put("TFLG", Word(*texture.Flags));
  if (texture.Size) put("TSIZ", Vector(*texture.Size));
  if (texture.Centre) put("TCTR", Vector(*texture.Centre));
  if (texture.WrapWidth) put("TFP0", Float(*texture.WrapWidth));
  if (texture.WrapHeight) put("TFP1", Float(*texture.WrapHeight));
  if (texture.Wrap) put("TWRP", Concat({Word((*texture.Wrap)[0]), Word((*texture.Wrap)[1])}));
  return out;
}

Bytes Writer::Build(std::optional<int32_t> formSize) const {
  return BuildForm("LWOB", chunks_, formSize);
}

// at() throws std::out_of_range past the end, so truncated data stops the read with an exception.
static uint16_t Word(const Bytes& bytes, size_t at) {
  return static_cast<uint16_t>(bytes.at(at) << 8 | bytes.at(at + 1));
}

static uint32_t Long(const Bytes& bytes, size_t at) {
  return uint32_t(Word(bytes, at)) << 16 | Word(bytes, at + 2);
}

Geometry ReadGeometry(const Bytes& file) {
  Geometry geometry;
  // Skips the 12-byte FORM header without reading its size, and stops once fewer than 8 bytes
  // remain for a chunk header.
  for (size_t at = 12; at + 8 <= file.size();) {
    std::string id(file.begin() + at, file.begin() + at + 4);
    size_t size = Long(file, at + 4), data = at + 8, end = data + size;
    if (id == "PNTS") {
      // A later PNTS replaces earlier points, and a later POLS replaces earlier polygons.
      geometry.Points.clear();
      for (size_t p = data; p + 12 <= end; p += 12)
        geometry.Points.push_back({std::bit_cast<float>(Long(file, p)), std::bit_cast<float>(Long(file, p + 4)),
                                   std::bit_cast<float>(Long(file, p + 8))});
    } else if (id == "POLS") {
      geometry.Polygons.clear();
      for (size_t p = data; p < end;) {
        size_t count = Word(file, p);
        std::vector<uint16_t> corners;
        for (size_t k = 0; k < count; k++) corners.push_back(Word(file, p + 2 + 2 * k));
        geometry.Polygons.push_back(corners);
        p += 4 + 2 * count;
        // The word before p is the surface; when it is negative, a detail count follows and is
        // skipped, and the detail polygons are then read as ordinary ones.
        if (static_cast<int16_t>(Word(file, p - 2)) < 0) p += 2;
      }
    }
    // Odd sizes are followed by a pad byte, which is skipped.
    at = end + (size & 1);
  }
  return geometry;
}

}  // namespace lwob
