// The LWOB format of LightWave up to version 5: points, polygons, surface
// names, and the texture chunks that a UV tool adds.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>

#include "core/core.h"
#include "lwo/formats.h"
#include "model/model.h"

namespace {

constexpr int PolygonRecordSize = 10;  // of a triangle: a count, three corners, a surface
constexpr int UVRecordSize = 44;

// The texture coordinates of a UVCV record: corners 0, 1 and 2 of the
// polygon record Polygon.
struct PolygonUV {
  uint32_t Polygon;
  float U[3];
  float V[3];
};

// A SURF chunk's colour texture, when it is an image map: its image and how
// the image is projected.
struct ColourTexture {
  bool FrontProjected = false;
  std::optional<std::string> ImagePath;    // none without an image
  std::optional<std::string> TextureName;  // of the image
  ImageProjection Placement;
};

// A SURF chunk: the surface's name, colour and colour texture.
struct SurfaceDefinition {
  std::string Name;
  std::optional<Vec3> Colour;
  std::optional<ColourTexture> Texture;
};

// The working state of one LWOB load: the UVCV records, which are applied
// once the polygons are all read, and the first object's surfaces' colours
// and colour textures, whose images apply when it has no UVCV chunk.
struct LwobLoad {
  ObjectLoad& Load;
  std::vector<PolygonUV> UVRecords = {};  // of the last UVCV chunk, in file order
  std::vector<bool> NamedByUVIM = {};  // by surface, as far as the UVIM chunk goes
  std::vector<SurfaceDefinition> Definitions = {};
};

// The surfaces that a polygon may name: in the first object those of the
// SRFS chunks before it, in a later one the first object's.
int64_t SurfaceCount(const ObjectLoad& load) {
  return load.Role.FirstObject ? static_cast<int64_t>(load.Object.Surfaces.size()) : load.Rules.KnownSurfaces;
}

// A second PNTS chunk replaces the first.
void GrabPoints(LwobLoad& lwob, const uint8_t* data, int32_t size) {
  LoadedObject& object = lwob.Load.Object;
  object.Points.reset();
  object.PointCount = 0;
  AppendPoints(lwob.Load, data, size);
}

// Whether every whole record of a later frame's POLS chunk, read without
// -t, is a triangle on a surface of the base frame: then only their number
// matters. Every record is looked at, without a branch.
bool CountsTrianglesOnly(const ObjectLoad& load, const uint8_t* data, int32_t size) {
  if (!load.Rules.TrianglesOnly || load.Role.MayBeBaseFrame) return false;
  const int32_t records = size / PolygonRecordSize;
  const int64_t surfaceCount = SurfaceCount(load);
  uint32_t faults = 0;
  for (int32_t r = 0; r < records; r++, data += PolygonRecordSize)
    faults |= (SwapWord(data) ^ 3u) | (static_cast<int16_t>(SwapWord(data + 8)) > surfaceCount);
  return records * PolygonRecordSize == size && faults == 0;
}

// Without -t every record is a triangle of 10 bytes. With it a record is a
// corner count, the corners and a surface number; a negative surface number
// s stands for surface -s and is followed by a count of detail polygons,
// which come next as records of their own. A second POLS chunk replaces the
// first.
void GrabPoly(LwobLoad& lwob, const uint8_t* data, int32_t size) {
  ObjectLoad& load = lwob.Load;
  LoadedObject& object = load.Object;
  std::vector<ObjectPolygon>& polygons = object.Polygons.emplace();
  object.Corners.clear();
  object.PolygonRecords = 0;
  object.TriangleCount = 0;
  if (CountsTrianglesOnly(load, data, size)) {
    object.PolygonRecords = object.TriangleCount = size / PolygonRecordSize;
    return;
  }
  // Otherwise record by record, so that the first fault met is the one told.
  const bool split = !load.Rules.TrianglesOnly;
  if (load.Role.MayBeBaseFrame && !split) {
    const size_t triangles = std::min<size_t>(size / PolygonRecordSize, load.Rules.MaxTriangles);
    ReserveArray(polygons, triangles, "GrabPoly: out of memory!\n");
    ReserveArray(object.Corners, 3 * triangles, "GrabPoly: out of memory!\n");
  }
  const uint8_t* end = data + size;
  const int64_t surfaceCount = SurfaceCount(load);
  auto truncated = [] { FatalError("GrabPoly: Invalid LWO - Truncated polygon!\n"); };
  int64_t detailsToCome = 0;
  while (data < end) {
    if (end - data < 2) truncated();
    const uint16_t cornerCount = SwapWord(data);
    CheckCornerCount(cornerCount, load.Rules);
    if (end - data < 4 + 2 * cornerCount) truncated();
    const uint8_t* corners = data + 2;
    int32_t surface = static_cast<int16_t>(SwapWord(data + 2 + 2 * cornerCount));
    data += 4 + 2 * cornerCount;
    if (detailsToCome > 0) detailsToCome--;
    if (split && surface < 0) {
      if (end - data < 2) truncated();
      detailsToCome += SwapWord(data);
      data += 2;
      surface = -surface;
    }
    if (surface > surfaceCount) FatalError("GrabPols: Inconsistent number of surfaces from base frame!\n");
    if (!CountPolygon(load, cornerCount)) continue;
    const uint32_t first = static_cast<uint32_t>(object.Corners.size());
    ReserveMore(object.Corners, cornerCount, "GrabPoly: out of memory!\n");
    for (int k = 0; k < cornerCount; k++) object.Corners.push_back(SwapWord(corners + 2 * k));
    polygons.push_back({first, cornerCount, static_cast<uint32_t>(object.PolygonRecords - 1), surface});
  }
  if (detailsToCome > 0) truncated();
}

// Every SRFS chunk of the object adds to its surfaces, as many as a
// polygon's signed 16-bit surface number can name.
void GrabSurfaceTable(LwobLoad& lwob, const uint8_t* data, int32_t size) {
  constexpr size_t MostSurfaces = 32767;
  for (const uint8_t *cursor = data, *end = data + size; cursor < end;) {
    if (lwob.Load.Object.Surfaces.size() == MostSurfaces) FatalError("GrabSurfaceTable: Too many surfaces in object!");
    AddSurface(lwob.Load.Object, TakeName(cursor, end));
  }
}

// The image map that a CTEX sub-chunk's text names, if any.
std::optional<ImageProjection::Shape> ProjectionNamed(std::string_view text, bool& front) {
  static const std::pair<const char*, ImageProjection::Shape> maps[] = {
      {"Planar Image Map", ImageProjection::Planar},
      {"Cylindrical Image Map", ImageProjection::Cylindrical},
      {"Spherical Image Map", ImageProjection::Spherical},
      {"Cubic Image Map", ImageProjection::Cubic},
      {"Front Projection Image Map", ImageProjection::Planar},
  };
  for (const auto& [name, shape] : maps) {
    if (text != name) continue;
    front = text == "Front Projection Image Map";
    return shape;
  }
  return std::nullopt;
}

bool StartsTexture(std::string_view id) {
  for (const char* start : {"CTEX", "DTEX", "STEX", "RTEX", "TTEX", "LTEX", "BTEX"})
    if (id == start) return true;
  return false;
}

// An LWOB wrap mode: 0 black, 1 clamp, 2 repeat, 3 mirror; any other repeats.
ImageProjection::WrapMode LwobWrapMode(uint16_t mode) {
  static const ImageProjection::WrapMode modes[] = {ImageProjection::Reset, ImageProjection::Edge,
                                                    ImageProjection::Repeat, ImageProjection::Mirror};
  return mode <= 3 ? modes[mode] : ImageProjection::Repeat;
}

// A sub-chunk of the colour texture.
void ReadTextureSetting(const SubChunk& sub, ColourTexture& texture) {
  ImageProjection& placement = texture.Placement;
  if (sub.Id == "TIMG") {
    const std::string_view path = LeadingText(sub.Data, sub.End);
    texture.ImagePath.reset();
    texture.TextureName.reset();
    if (path.empty() || path == "(none)") return;
    texture.ImagePath = std::string(path);
    texture.TextureName = TextureNameOf(path, "/\\:", "GrabSurface: Invalid character in texture name!\n");
  } else if (sub.Id == "TFLG") {
    const uint16_t flags = SubChunkWord(sub, BadSurfaceSize);
    placement.Axis = flags & 1 ? 0 : flags & 2 ? 1 : flags & 4 ? 2 : 0;
  } else if (sub.Id == "TSIZ") {
    placement.Size = SubChunkVector(sub, BadSurfaceSize);
  } else if (sub.Id == "TCTR") {
    placement.Centre = SubChunkVector(sub, BadSurfaceSize);
  } else if (sub.Id == "TFP0") {
    placement.WrapCountWidth = SubChunkFloat(sub, BadSurfaceSize);
  } else if (sub.Id == "TFP1") {
    placement.WrapCountHeight = SubChunkFloat(sub, BadSurfaceSize);
  } else if (sub.Id == "TWRP") {
    placement.WrapWidth = LwobWrapMode(SubChunkWord(sub, BadSurfaceSize));
    placement.WrapHeight = LwobWrapMode(SubChunkWord(sub, BadSurfaceSize, 1));
  }
}

// A name, then sub-chunks: COLR, whose first three bytes are the colour,
// and textures. The colour texture is the first CTEX that names an image
// map, up to the next sub-chunk that starts a texture.
void GrabSurface(LwobLoad& lwob, const uint8_t* data, int32_t size) {
  const uint8_t* cursor = data;
  const uint8_t* end = data + size;
  SurfaceDefinition& surface = lwob.Definitions.emplace_back();
  surface.Name = TakeName(cursor, end);
  bool inColour = false;
  while (cursor < end) {
    SubChunk sub;
    if (!TakeSubChunk(cursor, end, sub)) FatalError(BadSurfaceSize);
    if (sub.Id == "COLR") {
      // One too short for a colour gives none.
      if (sub.End - sub.Data >= 3)
        surface.Colour = Vec3{ColourByte(sub.Data[0]), ColourByte(sub.Data[1]), ColourByte(sub.Data[2])};
    } else if (StartsTexture(sub.Id)) {
      inColour = false;
      if (sub.Id != "CTEX" || surface.Texture) continue;
      bool front = false;
      if (auto shape = ProjectionNamed(LeadingText(sub.Data, sub.End), front)) {
        surface.Texture.emplace().FrontProjected = front;
        surface.Texture->Placement.Kind = *shape;
        inColour = true;
      }
    } else if (inColour) {
      ReadTextureSetting(sub, *surface.Texture);
    }
  }
}

// A second UVCV chunk replaces the records of the first; records that name
// one polygon again replace the earlier ones when they are applied.
void GrabUVCV(LwobLoad& lwob, const uint8_t* data, int32_t size) {
  LoadedObject& object = lwob.Load.Object;
  const int64_t polygonCount = object.Polygons ? static_cast<int64_t>(object.PolygonRecords) : 0;
  if (polygonCount == 0) FatalError("GrabUVCV: Polys must come before UV mappings!\n");
  lwob.UVRecords.clear();
  object.UVChunkRead = true;
  for (const uint8_t *cursor = data, *end = data + size; cursor < end; cursor += UVRecordSize) {
    if (end - cursor < UVRecordSize) FatalError("GrabUVCV: Invalid LWO - Truncated UV record!\n");
    int32_t polygon = static_cast<int32_t>(SwapLong(cursor));
    if ((SwapLong(cursor + 4) & 0xFFFF) != 3) FatalError("GrabUVCV: Must only have tris!\n");
    if (polygon < 0) FatalError("GrabUVCV: Invalid polygon index!\n");
    if (polygon >= polygonCount) FatalError("GrabUVCV: Too many UV pairs!\n");
    PolygonUV uv{static_cast<uint32_t>(polygon), {}, {}};
    for (int k = 0; k < 3; k++) {
      uv.U[k] = SwapFloat(cursor + 8 + 12 * k);
      uv.V[k] = SwapFloat(cursor + 12 + 12 * k);
    }
    ReserveMore(lwob.UVRecords, 1, "GrabUVCV: out of memory!\n");
    lwob.UVRecords.push_back(uv);
  }
}

// "NULL" in any letter case: a surface without an image.
bool IsNullEntry(std::string_view entry) {
  if (entry.size() != 4) return false;
  for (int i = 0; i < 4; i++)
    if (toupper(static_cast<unsigned char>(entry[i])) != "NULL"[i]) return false;
  return true;
}

void GrabUVIM(LwobLoad& lwob, const uint8_t* data, int32_t size) {
  std::vector<SurfaceRecord>& surfaces = lwob.Load.Object.Surfaces;
  size_t i = 0;
  for (const uint8_t *cursor = data, *end = data + size; cursor < end; i++) {
    if (i >= surfaces.size()) FatalError("GrabUVIM: Invalid surface number in frame!\n");
    std::string_view entry = TakeName(cursor, end);
    if (lwob.NamedByUVIM.size() <= i) lwob.NamedByUVIM.resize(i + 1);
    lwob.NamedByUVIM[i] = true;
    surfaces[i].ImagePath.reset();
    surfaces[i].TextureName.reset();
    if (IsNullEntry(entry)) continue;
    surfaces[i].ImagePath = std::string(entry);
    surfaces[i].TextureName = TextureNameOf(entry, "\\", "GrabUVIM: Invalid character in texture name!\n");
  }
}

// The UVCV records give their coordinates to the corners of the 3-corner
// polygons they name; a polygon split into more triangles has none, nor has
// one that no record names.
void ApplyUVRecords(const LwobLoad& lwob) {
  LoadedObject& object = lwob.Load.Object;
  if (!object.UVChunkRead || !WithinLimits(lwob.Load)) return;
  ReserveArray(object.CornerUVs, object.Corners.size(), "GrabUVCV: out of memory!\n");
  object.CornerUVs.resize(object.Corners.size());
  const std::vector<ObjectPolygon>& polygons = *object.Polygons;
  for (const PolygonUV& uv : lwob.UVRecords) {
    std::optional<size_t> p = PolygonOfRecord(polygons, uv.Polygon);
    if (!p || polygons[*p].CornerCount != 3) continue;
    for (int k = 0; k < 3; k++) object.CornerUVs[polygons[*p].FirstCorner + k] = {uv.U[k], uv.V[k], true};
  }
}

// A SURF chunk gives its surface its colour. Without a UVCV chunk it also
// gives it the image of its colour texture unless a UVIM entry named one,
// and its placement. Of two SURF chunks of one name the first counts.
void ApplySurfaces(LwobLoad& lwob) {
  LoadedObject& object = lwob.Load.Object;
  std::map<std::string_view, const SurfaceDefinition*> byName;
  for (const SurfaceDefinition& d : lwob.Definitions) byName.try_emplace(d.Name, &d);
  for (size_t i = 0; i < object.Surfaces.size(); i++) {
    SurfaceRecord& surface = object.Surfaces[i];
    auto found = byName.find(surface.Name);
    if (found == byName.end()) continue;
    const SurfaceDefinition* definition = found->second;
    surface.Colour = definition->Colour;
    const std::optional<ColourTexture>& texture = definition->Texture;
    if (object.UVChunkRead || !texture || !texture->TextureName) continue;
    if (i >= lwob.NamedByUVIM.size() || !lwob.NamedByUVIM[i]) {
      surface.ImagePath = texture->ImagePath;
      surface.TextureName = texture->TextureName;
    }
    if (texture->FrontProjected)
      surface.Unmapped = true;
    else
      surface.Projection = texture->Placement;
  }
}

// Surfaces and texture mapping come from the run's first object alone.
const ChunkReader<LwobLoad> LwobReaders[] = {
    {"PNTS", nullptr, nullptr, true, GrabPoints},
    {"POLS", nullptr, nullptr, true, GrabPoly},
    {"SRFS", nullptr, FirstObject<LwobLoad>, true, GrabSurfaceTable},
    {"SURF", nullptr, FirstObject<LwobLoad>, true, GrabSurface},
    {"UVCV", nullptr, FirstObject<LwobLoad>, true, GrabUVCV},
    {"UVIM", nullptr, FirstObject<LwobLoad>, true, GrabUVIM},
};

void ReadLwob(ChunkWalk& walk, ObjectLoad& load) {
  LwobLoad lwob{load};
  for (Chunk chunk; NextChunk(walk, chunk);) ReadChunk<LwobLoad>(LwobReaders, chunk, lwob, load.Report);
  ApplyUVRecords(lwob);
  if (load.Role.FirstObject) ApplySurfaces(lwob);
}

}  // namespace

const ObjectFormat LwobFormat = {"LWOB", ObjectKind::Lwob, ReadLwob};
