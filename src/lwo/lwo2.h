// What the readers of one LWO2 object keep while its file is read: its
// layers' geometry goes straight into the loaded object; the first object's
// surfaces, texture maps and images are gathered here and turned into the
// surface table and the corners' texture coordinates when the walk is done.
// Internal to src/lwo.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lwo/formats.h"

// A texture map (VMAP or VMAD of type TXUV), by name; its entries name
// points and polygons of the whole object, every layer's joined in file order.
struct TextureMap {
  struct PointValue {
    uint32_t Point;
    float U, V;
  };
  struct CornerValue {
    uint32_t Polygon, Point;  // a polygon record of the object, a point of the object
    float U, V;
  };
  std::string Name;
  std::vector<PointValue> Values;    // VMAP
  std::vector<CornerValue> Corners;  // VMAD: a point's value in one polygon
};

// A still image of a clip: its path as stored, and the texture name that
// the path gives.
struct ClipImage {
  std::string Path, TextureName;
};

// An enabled image block (BLOK of type IMAP) of a surface's colour channel;
// in LWO3 also an Image node, which holds its image itself and whose
// placement is not read.
struct ImageBlock {
  uint32_t Projection = 0;              // 0 to 3: planar, cylindrical, spherical, cubic; 5: UV
  std::optional<uint32_t> Clip;         // IMAG
  std::optional<std::string> MapName;   // VMAP
  ImageProjection Placement;            // TMAP, AXIS, WRAP, WRPW and WRPH, as read
  bool Placed = true;                   // false: an Image node, whose projection gives no coordinates
  bool HoldsImage = false;              // an Image node: its image is its own
  std::optional<ClipImage> Image;       // that image; none when its clip is no still image
};

// A SURF chunk: its name, its sides, its colour and its colour channel's
// image blocks.
struct SurfaceDefinition {
  std::string Name;
  bool DoubleSided = false;
  std::optional<Vec3> Colour;
  std::vector<ImageBlock> Images;
};

// A layer's chunks refer to its own points and to its latest POLS chunk,
// whose polygons are read or, for a type that makes no faces, skipped. The
// first point and polygon record count in the whole object.
struct Layer {
  uint32_t FirstPoint = 0, PointCount = 0;
  uint32_t FirstPolygon = 0, PolygonCount = 0;
  enum { NoPolygons, PolygonsRead, PolygonsSkipped } Polygons = NoPolygons;
};

// The working state of one LWO2 load.
struct Lwo2Load {
  ObjectLoad& Load;
  Layer Current = {};
  std::vector<std::string> Tags = {};
  std::vector<int32_t> SurfaceTags = {};  // per kept polygon; -1 when no SURF tag names it
  std::vector<TextureMap> Maps = {};      // in the order their names first came
  std::map<std::string, size_t, std::less<>> MapIndex = {};  // Maps by name
  std::vector<SurfaceDefinition> Surfaces = {};
  std::map<std::string, size_t, std::less<>> SurfaceIndex = {};  // the first of each name
  std::map<uint32_t, std::optional<ClipImage>> Clips = {};  // absent: not a still image
};

// Takes a variable-length index: 2 bytes, or 4 when the first is 0xFF, which
// is no part of the value; false when it runs past end.
bool TakeIndex(const uint8_t*& cursor, const uint8_t* end, uint32_t& index);

// The map of that name, or null.
const TextureMap* FindMap(const Lwo2Load& lwo2, std::string_view name);

void GrabSurface(Lwo2Load& lwo2, const uint8_t* data, int32_t size);
void GrabClip(Lwo2Load& lwo2, const uint8_t* data, int32_t size);

// Adds a surface's definition; of two of one name the first counts.
void DefineSurface(Lwo2Load& lwo2, SurfaceDefinition surface);

// A still image's path, and its texture name: LightWave paths separate
// directories with '/', '\' or ':'.
ClipImage StillImage(std::string_view path);

// The placement of a projected image that a sub-chunk of a block, or of its
// TMAP, gives: CNTR, SIZE, ROTA, AXIS, WRAP, WRPW and WRPH.
void ReadPlacement(const SubChunk& sub, ImageProjection& placement);

// Walks an LWO2 or LWO3 file: the geometry chunks, which the two read
// alike, then the format's own readers of surfaces and clips; after the
// first object's walk, builds its surfaces.
void ReadLayeredObject(ChunkWalk& walk, ObjectLoad& load, std::span<const ChunkReader<Lwo2Load>> surfaceReaders);

// After the first object's walk: numbers the surfaces, gives every polygon
// its surface and every corner its texture coordinates, and gives each
// surface its sides, image, placement and colour.
void BuildSurfaces(Lwo2Load& lwo2);
