// A frame as an LWO2 object: one layer of points and triangles, a surface
// per texture slot, and in the first frame a texture map, image blocks and
// clips. Every number big-endian, every chunk padded to even.
#include <bit>
#include <cstring>

#include "extract.h"

namespace {

constexpr uint16_t DoubleSided = 3;   // SIDE: front and back
constexpr uint16_t UVProjection = 5;  // PROJ
constexpr char MapName[] = "UV";

void PutWord(std::string& out, uint16_t value) {
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value);
}


// NUL-terminated, padded to even.
void PutString(std::string& out, std::string_view text) {
  out += text;
  out += '\0';
  if (out.size() % 2) out += '\0';
}

// A point or polygon index: 2 bytes below 0xFF00, else 0xFF and 3 bytes.
void PutIndex(std::string& out, uint32_t index) {
  if (index < 0xFF00)
    PutWord(out, static_cast<uint16_t>(index));
  else
    PutBigLong(out, 0xFF000000 | index);
}

// Chunks have 32-bit sizes, the sub-chunks of SURF, BLOK and CLIP 16-bit
// ones; data is padded to even after either.
void PutChunk(std::string& out, const char* id, const std::string& data) {
  out.append(id, 4);
  PutBigLong(out, static_cast<uint32_t>(data.size()));
  out += data;
  if (data.size() % 2) out += '\0';
}

std::string SubChunk(const char* id, const std::string& data) {
  std::string out(id, 4);
  PutWord(out, static_cast<uint16_t>(data.size()));
  out += data;
  if (data.size() % 2) out += '\0';
  return out;
}

std::string Word(uint16_t value) {
  std::string out;
  PutWord(out, value);
  return out;
}

void PutPoints(std::string& out, const Model& model, int frame) {
  std::string points;
  points.reserve(12 * model.VertexCount);
  PutFramePoints(points, model, frame);
  PutChunk(out, "PNTS", points);
}

void PutPolygons(std::string& out, const Model& model) {
  std::string polygons = "FACE";
  for (const MeshTriangle& triangle : model.Triangles) {
    PutWord(polygons, 3);
    for (uint16_t corner : triangle.VertexIndex) PutIndex(polygons, corner);
  }
  PutChunk(out, "POLS", polygons);
  std::string tags = "SURF";
  for (size_t j = 0; j < model.Triangles.size(); j++) {
    PutIndex(tags, static_cast<uint32_t>(j));
    PutWord(tags, static_cast<uint16_t>(SlotOf(model.Triangles[j])));
  }
  PutChunk(out, "PTAG", tags);
}

std::string MapHeader() {
  std::string data = "TXUV";
  PutWord(data, 2);
  PutString(data, MapName);
  return data;
}

void PutCoordinates(std::string& data, uint8_t u, uint8_t v) {
  PutBigFloat(data, ObjectU(u));
  PutBigFloat(data, ObjectV(v));
}

// Each point takes the coordinates of its first corner (VMAP); a corner whose
// own differ has them for its triangle alone (VMAD), which must come after
// the polygons.
void PutTextureMap(std::string& out, const Model& model, bool corners) {
  std::vector<int> first(model.VertexCount, -1);  // triangle * 3 + corner
  std::string data = MapHeader();
  for (size_t j = 0; j < model.Triangles.size(); j++) {
    const MeshTriangle& triangle = model.Triangles[j];
    for (int k = 0; k < 3; k++) {
      const uint16_t point = triangle.VertexIndex[k];
      if (first[point] < 0) {
        first[point] = static_cast<int>(3 * j + k);
        if (!corners) {
          PutIndex(data, point);
          PutCoordinates(data, triangle.U[k], triangle.V[k]);
        }
        continue;
      }
      const MeshTriangle& owner = model.Triangles[first[point] / 3];
      const int ownerCorner = first[point] % 3;
      const bool differs = owner.U[ownerCorner] != triangle.U[k] || owner.V[ownerCorner] != triangle.V[k];
      // A point named twice in one triangle gets one entry there.
      const bool again = (k > 0 && triangle.VertexIndex[0] == point) || (k > 1 && triangle.VertexIndex[1] == point);
      if (corners && differs && !again) {
        PutIndex(data, point);
        PutIndex(data, static_cast<uint32_t>(j));
        PutCoordinates(data, triangle.U[k], triangle.V[k]);
      }
    }
  }
  PutChunk(out, corners ? "VMAD" : "VMAP", data);
}

// A still image per textured slot, numbered from 1.
void PutClips(std::string& out, const std::vector<ObjectSurface>& surfaces) {
  for (size_t slot = 0; slot < surfaces.size(); slot++) {
    if (surfaces[slot].Texture.empty()) continue;
    std::string data;
    PutBigLong(data, static_cast<uint32_t>(slot + 1));
    std::string file;
    PutString(file, surfaces[slot].Texture + ".pcx");
    data += SubChunk("STIL", file);
    PutChunk(out, "CLIP", data);
  }
}

// The colour channel's image: UV-projected through the map, and showing the
// slot's clip when it has a texture.
std::string ImageBlock(size_t slot, const ObjectSurface& surface) {
  std::string header;
  PutString(header, "\x80");
  header += SubChunk("CHAN", "COLR") + SubChunk("ENAB", Word(1));
  std::string block = SubChunk("IMAP", header) + SubChunk("PROJ", Word(UVProjection));
  if (!surface.Texture.empty()) {
    std::string clip;
    PutIndex(clip, static_cast<uint32_t>(slot + 1));
    block += SubChunk("IMAG", clip);
  }
  std::string map;
  PutString(map, MapName);
  return SubChunk("BLOK", block + SubChunk("VMAP", map));
}

void PutSurfaces(std::string& out, const std::vector<ObjectSurface>& surfaces, bool firstFrame) {
  for (size_t slot = 0; slot < surfaces.size(); slot++) {
    const ObjectSurface& surface = surfaces[slot];
    std::string data;
    PutString(data, surface.Name);
    PutString(data, "");
    if ((surface.Attributes & AttrKindMask) == AttrTwoSided) data += SubChunk("SIDE", Word(DoubleSided));
    if (firstFrame) data += ImageBlock(slot, surface);
    PutChunk(out, "SURF", data);
  }
}

}  // namespace

void PutBigLong(std::string& out, uint32_t value) {
  PutWord(out, static_cast<uint16_t>(value >> 16));
  PutWord(out, static_cast<uint16_t>(value));
}

void PutBigFloat(std::string& out, float value) {
  PutBigLong(out, std::bit_cast<uint32_t>(value));
}

// Object x is the model's -X, y its Z and z its Y, in units of 256.
void PutFramePoints(std::string& out, const Model& model, int frame) {
  const MeshVertex* vertices = model.Vertices.data() + static_cast<size_t>(frame) * model.VertexCount;
  for (int i = 0; i < model.VertexCount; i++) {
    const MeshVertex& vertex = vertices[i];
    PutBigFloat(out, -vertex.X / 256.0f);
    PutBigFloat(out, vertex.Z / 256.0f);
    PutBigFloat(out, vertex.Y / 256.0f);
  }
}

float ObjectU(uint8_t u) {
  return static_cast<float>((u + 0.5) / 255);
}

float ObjectV(uint8_t v) {
  return static_cast<float>((254.5 - v) / 255);
}

std::string BuildObject(const Model& model, const std::vector<ObjectSurface>& surfaces, int frame) {
  const bool firstFrame = frame == 0;
  const bool mapped = firstFrame && !model.Triangles.empty();
  std::string chunks = "LWO2";
  std::string tags;
  for (const ObjectSurface& surface : surfaces) PutString(tags, surface.Name);
  if (!surfaces.empty()) PutChunk(chunks, "TAGS", tags);
  std::string layer;
  PutWord(layer, 0);  // number
  PutWord(layer, 0);  // flags
  for (int axis = 0; axis < 3; axis++) PutBigFloat(layer, 0);  // pivot
  PutString(layer, "");
  PutChunk(chunks, "LAYR", layer);
  PutPoints(chunks, model, frame);
  if (mapped) PutTextureMap(chunks, model, false);
  PutPolygons(chunks, model);
  if (mapped) PutTextureMap(chunks, model, true);
  if (firstFrame) PutClips(chunks, surfaces);
  PutSurfaces(chunks, surfaces, firstFrame);
  std::string form = "FORM";
  PutBigLong(form, static_cast<uint32_t>(chunks.size()));
  return form + chunks;
}
