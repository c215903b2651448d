// Builds LightWave LWO2 object files in memory, for tests and fuzz seeds:
// layers, tags, polygons with variable-length indices, texture maps, clips
// and surfaces with image blocks. Damage is made through raw chunks and
// sub-chunks.
#pragma once

#include <array>

#include "lwob_writer.h"

namespace lwob {

// A variable-length index: 2 bytes below 0xFF00, else 0xFF and 3 bytes;
// always the 4 bytes when wide.
Bytes Index(uint32_t value, bool wide = false);

// A surface's image block (BLOK): an IMAP header with its channel and
// enable flag, then the projection, the clip and the UV map's name (left
// out when empty), and where given the placement of a projected image: a
// TMAP with its centre, size and rotation, AXIS, WRAP, WRPW and WRPH.
struct ImageBlock {
  std::string Channel = "COLR";
  uint16_t Enabled = 1;
  uint16_t Projection = 5;  // 5: UV
  uint32_t Clip = 1;
  std::string Map = "";  // none
  std::optional<Point> Centre = {}, Size = {}, Rotation = {};
  std::optional<uint16_t> Axis = {};
  std::optional<std::array<uint16_t, 2>> Wrap = {};
  std::optional<float> WrapWidth = {}, WrapHeight = {};
};
Bytes Block(const ImageBlock& block);
Bytes Side(uint16_t sides);  // SIDE; 3: double-sided

struct MapValue {
  uint32_t Point;
  float U, V;
};
struct CornerValue {
  uint32_t Point, Polygon;
  float U, V;
};
struct MorphValue {
  uint32_t Index;  // the point's
  Point Value;     // an offset (MORF) or a position (SPOT)
};

class Lwo2Writer {
 public:
  // Every index from here on in 4 bytes.
  Lwo2Writer& WideIndices();
  Lwo2Writer& Tags(const std::vector<std::string>& tags);
  Lwo2Writer& Layer(uint16_t number);
  Lwo2Writer& Points(const std::vector<Point>& points);
  // Polygons of a type; countFlags go into the high 6 bits of each count.
  Lwo2Writer& Polygons(const std::vector<std::vector<uint32_t>>& polygons, const std::string& type = "FACE",
                       uint16_t countFlags = 0);
  // PTAG entries: polygon, tag.
  Lwo2Writer& PolygonTags(const std::vector<std::pair<uint32_t, uint16_t>>& entries, const std::string& type = "SURF");
  Lwo2Writer& VertexMap(const std::string& name, const std::vector<MapValue>& values, const std::string& type = "TXUV");
  Lwo2Writer& CornerMap(const std::string& name, const std::vector<CornerValue>& values, const std::string& type = "TXUV");
  // A morph map: MORF or SPOT, of three values a point unless told otherwise.
  Lwo2Writer& MorphMap(const std::string& name, const std::vector<MorphValue>& values, const std::string& type = "MORF",
                       uint16_t dimension = 3);
  Lwo2Writer& StillClip(uint32_t index, const std::string& file);
  Lwo2Writer& Clip(uint32_t index, const Bytes& subChunks);
  // A SURF chunk: the name, an empty source name, the sub-chunks.
  Lwo2Writer& Surface(const std::string& name, const Bytes& subChunks = {});
  Lwo2Writer& Chunk(const std::string& id, const Bytes& data, std::optional<int32_t> declaredSize = {});
  // Chunks built elsewhere (an LWO3 FORM), as they are.
  Lwo2Writer& Raw(const Bytes& chunks);

  Bytes Build(std::optional<int32_t> formSize = {}, const std::string& type = "LWO2") const;

 private:
  Bytes chunks_;
  bool wide_ = false;
};

}  // namespace lwob
