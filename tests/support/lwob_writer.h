// Builds LightWave LWOB object files in memory: fixtures for the tests, the
// bundled example and benchmark workloads. Damage is made on purpose through
// raw chunks, declared sizes that differ from the data, and truncation.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace lwob {

using Bytes = std::vector<uint8_t>;

struct Point {
  float X, Y, Z;
};

struct Triangle {
  uint16_t A, B, C;
  int16_t Surface = 1;
};

// One UVCV record: the texture coordinates of one triangle's corners.
struct UVRecord {
  int32_t Polygon;
  float U[3];
  float V[3];
  uint32_t Corners = 3;
};

void PutWord(Bytes& out, uint16_t value);
void PutLong(Bytes& out, uint32_t value);
void PutFloat(Bytes& out, float value);
void PutId(Bytes& out, const std::string& id);  // 4 characters, blank-padded

// A POLS record: a corner count, the corners, a surface number, and after a
// negative one the count of detail polygons that follow (when details >= 0).
void AppendPolygon(Bytes& out, const std::vector<uint16_t>& corners, int16_t surface, int details = -1);

// The pieces back to back.
Bytes Concat(std::initializer_list<Bytes> pieces);
// A string as LightWave stores it: NUL-terminated, padded to even.
Bytes String(const std::string& text);
// A sub-chunk of SURF, and of LWO2's BLOK or CLIP: id, 16-bit size, data, pad.
Bytes SubChunk(const std::string& id, const Bytes& data);
// A 16-bit word, a float and a vector of three as data.
Bytes Word(uint16_t value);
Bytes Float(float value);
Bytes Vector(const Point& value);

// A colour texture of an LWOB SURF chunk: CTEX with its type, then each
// sub-chunk that is given: TIMG, TFLG, TSIZ, TCTR, TFP0, TFP1 and TWRP.
struct LwobTexture {
  std::string Type = "Planar Image Map";
  std::optional<std::string> Image = {};
  std::optional<uint16_t> Flags = {};
  std::optional<Point> Size = {}, Centre = {};
  std::optional<float> WrapWidth = {}, WrapHeight = {};
  std::optional<std::array<uint16_t, 2>> Wrap = {};
};
Bytes Texture(const LwobTexture& texture);

// A chunk: id, size (declaredSize when given, else the data's), data, pad.
void AppendChunk(Bytes& chunks, const std::string& id, const Bytes& data, std::optional<int32_t> declaredSize = {});
// A FORM of the type around the chunks; formSize replaces the true size.
Bytes BuildForm(const std::string& type, const Bytes& chunks, std::optional<int32_t> formSize = {});

class Writer {
 public:
  Writer& Points(const std::vector<Point>& points);
  Writer& Triangles(const std::vector<Triangle>& triangles);
  // A polygon with any number of corners.
  Writer& Polygon(const std::vector<uint16_t>& corners, int16_t surface);
  Writer& Surfaces(const std::vector<std::string>& names);
  Writer& UVCV(const std::vector<UVRecord>& records);
  Writer& UVIM(const std::vector<std::string>& entries);
  // A SURF chunk: the name, then the sub-chunks.
  Writer& Surface(const std::string& name, const Bytes& subChunks);
  // A chunk of any id and data; declaredSize, when given, is written as its
  // size instead of the data's length.
  Writer& Chunk(const std::string& id, const Bytes& data, std::optional<int32_t> declaredSize = {});

  // The whole file; formSize, when given, replaces the true form size.
  Bytes Build(std::optional<int32_t> formSize = {}) const;

 private:
  Bytes chunks_;
  bool polygonsOpen_ = false;  // Polygon() extends the last POLS chunk
  size_t polygonsStart_ = 0;
};

// Points as PNTS stores them, in both formats.
Bytes PointList(const std::vector<Point>& points);

// Names or entries as SRFS and UVIM store them: NUL-terminated, padded to even.
Bytes NameList(const std::vector<std::string>& names);

// The points and polygons of a real LWOB file, read apart from the tool to
// check what it made of them: the last PNTS chunk, every record of the last
// POLS chunk (detail polygons in the order they come). Damage is not looked for.
struct Geometry {
  std::vector<Point> Points;
  std::vector<std::vector<uint16_t>> Polygons;
};
Geometry ReadGeometry(const Bytes& file);

}  // namespace lwob
