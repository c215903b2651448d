// The surfaces of an LWO2 object: SURF chunks with their image blocks, CLIP
// chunks that name the images, and, once the base frame has been walked, the
// surface table and the corners' texture coordinates.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <set>

#include "core/core.h"
#include "lwo/lwo2.h"
#include "model/model.h"

constexpr uint16_t UVProjection = 5;
constexpr uint16_t LastProjectionShape = ImageProjection::Cubic;

void ReadPlacement(const SubChunk& sub, ImageProjection& placement) {
  if (sub.Id == "CNTR") {
    placement.Centre = SubChunkVector(sub, BadSurfaceSize);
  } else if (sub.Id == "SIZE") {
    placement.Size = SubChunkVector(sub, BadSurfaceSize);
  } else if (sub.Id == "ROTA") {
    placement.Rotation = SubChunkVector(sub, BadSurfaceSize);
  } else if (sub.Id == "AXIS") {
    const uint16_t axis = SubChunkWord(sub, BadSurfaceSize);
    placement.Axis = axis <= 2 ? axis : 0;
  } else if (sub.Id == "WRAP") {
    placement.WrapWidth = WrapModeOf(SubChunkWord(sub, BadSurfaceSize));
    placement.WrapHeight = WrapModeOf(SubChunkWord(sub, BadSurfaceSize, 1));
  } else if (sub.Id == "WRPW") {
    placement.WrapCountWidth = SubChunkFloat(sub, BadSurfaceSize);
  } else if (sub.Id == "WRPH") {
    placement.WrapCountHeight = SubChunkFloat(sub, BadSurfaceSize);
  }
}

// TMAP: the texture's centre, size and rotation.
static void ReadTextureMap(const SubChunk& map, ImageProjection& placement) {
  SubChunk sub;
  for (const uint8_t* cursor = map.Data; cursor < map.End;) {
    if (!TakeSubChunk(cursor, map.End, sub)) FatalError(BadSurfaceSize);
    ReadPlacement(sub, placement);
  }
}

// A block whose header is IMAP, for the colour channel and enabled, is one
// of the surface's images: its projection, its clip and its UV map.
static void ReadImageBlock(const SubChunk& block, SurfaceDefinition& surface) {
  const char* badSize = BadSurfaceSize;
  const uint8_t* cursor = block.Data;
  SubChunk header, sub;
  if (!TakeSubChunk(cursor, block.End, header)) FatalError(badSize);
  if (header.Id != "IMAP") return;
  const uint8_t* inner = header.Data;
  std::string_view text;
  if (!TakeString(inner, header.End, text)) FatalError(badSize);  // the block's ordinal
  bool colour = false, enabled = true;
  while (inner < header.End) {
    if (!TakeSubChunk(inner, header.End, sub)) FatalError(badSize);
    if (sub.Id == "CHAN") {
      if (sub.End - sub.Data < 4) FatalError(badSize);
      colour = memcmp(sub.Data, "COLR", 4) == 0;
    } else if (sub.Id == "ENAB") {
      enabled = SubChunkWord(sub, badSize) != 0;
    }
  }
  if (!colour || !enabled) return;
  ImageBlock& image = surface.Images.emplace_back();
  while (cursor < block.End) {
    if (!TakeSubChunk(cursor, block.End, sub)) FatalError(badSize);
    if (sub.Id == "PROJ") {
      image.Projection = SubChunkWord(sub, badSize);
    } else if (sub.Id == "IMAG") {
      const uint8_t* index = sub.Data;
      if (!TakeIndex(index, sub.End, image.Clip.emplace())) FatalError(badSize);
    } else if (sub.Id == "VMAP") {
      const uint8_t* name = sub.Data;
      if (!TakeString(name, sub.End, text)) FatalError(badSize);
      image.MapName = std::string(text);
    } else if (sub.Id == "TMAP") {
      ReadTextureMap(sub, image.Placement);
    } else {
      ReadPlacement(sub, image.Placement);
    }
  }
}

// The name, the source name, then sub-chunks; SIDE 3 is two-sided.
void GrabSurface(Lwo2Load& lwo2, const uint8_t* data, int32_t size) {
  const char* badSize = BadSurfaceSize;
  const uint8_t* cursor = data;
  const uint8_t* end = data + size;
  std::string_view name, source;
  if (!TakeString(cursor, end, name) || !TakeString(cursor, end, source))
    FatalError("GrabSurface: Invalid LWO - Truncated record!\n");
  SurfaceDefinition surface;
  surface.Name = name;
  while (cursor < end) {
    SubChunk sub;
    if (!TakeSubChunk(cursor, end, sub)) FatalError(badSize);
    if (sub.Id == "SIDE") {
      surface.DoubleSided = SubChunkWord(sub, badSize) == 3;
    } else if (sub.Id == "BLOK") {
      ReadImageBlock(sub, surface);
    }
  }
  DefineSurface(lwo2, std::move(surface));
}

void DefineSurface(Lwo2Load& lwo2, SurfaceDefinition surface) {
  lwo2.SurfaceIndex.try_emplace(surface.Name, lwo2.Surfaces.size());
  lwo2.Surfaces.push_back(std::move(surface));
}

std::string ClipTextureName(std::string_view path) {
  return TextureNameOf(path, "/\\:", "GrabClip: Invalid character in texture name!\n");
}

// An index, then sub-chunks; a still image (STIL) names its file, whose name
// becomes the texture name. Sequences, animations and references name none.
void GrabClip(Lwo2Load& lwo2, const uint8_t* data, int32_t size) {
  if (size < 4) FatalError("GrabClip: Invalid LWO - Truncated record!\n");
  const uint32_t index = SwapLong(data);
  std::optional<std::string> textureName;
  const uint8_t* end = data + size;
  for (const uint8_t* cursor = data + 4; cursor < end;) {
    SubChunk sub;
    if (!TakeSubChunk(cursor, end, sub)) FatalError("GrabClip: Invalid LWO - Bad sub-chunk size!\n");
    if (sub.Id == "STIL") {
      textureName = ClipTextureName(LeadingText(sub.Data, sub.End));
      break;
    }
    if (sub.Id == "ISEQ" || sub.Id == "ANIM" || sub.Id == "XREF" || sub.Id == "STCC") break;
  }
  lwo2.ClipNames.emplace(index, textureName);
}

namespace {

const SurfaceDefinition* DefinitionOf(const Lwo2Load& lwo2, std::string_view name) {
  auto entry = lwo2.SurfaceIndex.find(name);
  return entry == lwo2.SurfaceIndex.end() ? nullptr : &lwo2.Surfaces[entry->second];
}

// An IMAG names a clip only when the file holds a CLIP of that index; an
// Image node holds one of its own.
bool NamesClip(const Lwo2Load& lwo2, const ImageBlock& image) {
  return image.HoldsImage || (image.Clip && lwo2.ClipNames.count(*image.Clip));
}

// The surface's image: its first colour block that names a clip or is UV
// projected. A surface without one is taken as having no image.
const ImageBlock* ImageOf(const Lwo2Load& lwo2, const SurfaceDefinition* definition) {
  if (definition)
    for (const ImageBlock& image : definition->Images)
      if (NamesClip(lwo2, image) || image.Projection == UVProjection) return &image;
  return nullptr;
}

// LightWave's V runs upward, the model file's texture bytes from the top.
CornerUV Flipped(float u, float v) {
  return {u, 1.0 - static_cast<double>(v)};
}

// Gives every corner the coordinates of its surface's map, or (0, 0). Each
// map that a surface uses is worked on once.
void SpreadCoordinates(const Lwo2Load& lwo2, const std::vector<const TextureMap*>& mapOfSurface) {
  LoadedObject& object = lwo2.Load.Object;
  const std::vector<ObjectPolygon>& polygons = *object.Polygons;
  ReserveArray(object.CornerUVs, object.Corners.size(), "GrabVertexMap: out of memory!\n");
  object.CornerUVs.resize(object.Corners.size());  // no coordinates: all 0
  const size_t pointCount = object.Points ? object.Points->size() : 0;
  auto mapOf = [&](const ObjectPolygon& polygon) { return mapOfSurface[polygon.Surface - 1]; };
  std::set<const TextureMap*> used(mapOfSurface.begin(), mapOfSurface.end());
  used.erase(nullptr);
  for (const TextureMap* map : used) {
    // A point the map lacks counts as (0, 0).
    std::vector<std::array<float, 2>> values(pointCount, {0.0f, 0.0f});
    for (const TextureMap::PointValue& value : map->Values) values[value.Point] = {value.U, value.V};
    for (const ObjectPolygon& polygon : polygons) {
      if (mapOf(polygon) != map) continue;
      for (uint32_t k = 0; k < polygon.CornerCount; k++) {
        const auto& [u, v] = values[object.Corners[polygon.FirstCorner + k]];
        object.CornerUVs[polygon.FirstCorner + k] = Flipped(u, v);
      }
    }
    // A VMAD entry overrides the point's value in one polygon.
    for (const TextureMap::CornerValue& value : map->Corners) {
      std::optional<size_t> p = PolygonOfRecord(polygons, value.Polygon);
      if (!p || mapOf(polygons[*p]) != map) continue;
      const ObjectPolygon& polygon = polygons[*p];
      for (uint32_t k = 0; k < polygon.CornerCount; k++)
        if (object.Corners[polygon.FirstCorner + k] == value.Point)
          object.CornerUVs[polygon.FirstCorner + k] = Flipped(value.U, value.V);
    }
  }
}

// A surface of the table: its name and, when a SURF chunk describes it, its
// definition.
struct NamedSurface {
  std::string_view Name;
  const SurfaceDefinition* Definition;
  bool IsDefault;  // the untagged polygons'
};

// A tag is a surface when it names polygons or a SURF chunk describes it, in
// the order of the TAGS chunk; the untagged polygons share one more,
// "Default". Gives every polygon its surface's number and returns the
// surfaces, "Default" last when there is one.
std::vector<NamedSurface> NumberSurfaces(Lwo2Load& lwo2) {
  std::vector<ObjectPolygon>& polygons = *lwo2.Load.Object.Polygons;
  std::vector<int16_t> surfaceOfTag(lwo2.Tags.size(), 0);
  bool untagged = false;
  for (size_t p = 0; p < polygons.size(); p++) {
    const int32_t tag = lwo2.SurfaceTags[p];
    if (tag < 0)
      untagged = true;
    else
      surfaceOfTag[tag] = 1;
  }
  std::vector<NamedSurface> surfaces;
  auto add = [&](std::string_view name, const SurfaceDefinition* definition, bool isDefault) {
    AddSurface(lwo2.Load.Surfaces, name, 0);
    surfaces.push_back({name, definition, isDefault});
    return static_cast<int16_t>(surfaces.size());
  };
  for (size_t tag = 0; tag < lwo2.Tags.size(); tag++) {
    const SurfaceDefinition* definition = DefinitionOf(lwo2, lwo2.Tags[tag]);
    if (surfaceOfTag[tag] || definition) surfaceOfTag[tag] = add(lwo2.Tags[tag], definition, false);
  }
  const int16_t defaultSurface = untagged ? add("Default", nullptr, true) : 0;
  for (size_t p = 0; p < polygons.size(); p++) {
    const int32_t tag = lwo2.SurfaceTags[p];
    polygons[p].Surface = tag < 0 ? defaultSurface : surfaceOfTag[tag];
  }
  return surfaces;
}

// The attribute byte of the name's tags; a SURF chunk's SIDE 3 makes the
// surface double-sided, unless the name already chose among the kinds that
// share the low two bits. "Default" has none.
uint8_t AttributesOfSurface(const NamedSurface& surface) {
  uint8_t attributes = surface.IsDefault ? 0 : AttributesOf(surface.Name);
  if (surface.Definition && surface.Definition->DoubleSided && (attributes & AttrKindMask) == 0)
    attributes |= AttrTwoSided;
  return attributes;
}

}  // namespace

std::vector<std::string> BuildSurfaces(Lwo2Load& lwo2) {
  LoadedObject& object = lwo2.Load.Object;
  if (!object.Polygons) return {};
  const std::vector<NamedSurface> surfaces = NumberSurfaces(lwo2);

  // The file's first texture map is the first that a VMAP or VMAD names.
  const TextureMap* firstMap = lwo2.Maps.empty() ? nullptr : &lwo2.Maps.front();
  SurfaceTable& table = lwo2.Load.Surfaces;
  std::vector<const TextureMap*> mapOfSurface;
  std::vector<std::string> warnings;
  for (size_t i = 0; i < surfaces.size(); i++) {
    table.Attributes[i] = AttributesOfSurface(surfaces[i]);
    table.TextureNames[i].reset();
    const ImageBlock* image = ImageOf(lwo2, surfaces[i].Definition);
    if (!image) {
      mapOfSurface.push_back(firstMap);
      continue;
    }
    if (image->HoldsImage)
      table.TextureNames[i] = image->TextureName;
    else if (NamesClip(lwo2, *image))
      table.TextureNames[i] = lwo2.ClipNames.at(*image->Clip);
    if (image->Projection == UVProjection) {
      mapOfSurface.push_back(image->MapName ? FindMap(lwo2, *image->MapName) : firstMap);
      continue;
    }
    mapOfSurface.push_back(nullptr);
    if (image->Placed && image->Projection <= LastProjectionShape) {
      ImageProjection projection = image->Placement;
      projection.Kind = static_cast<ImageProjection::Shape>(image->Projection);
      table.Projections[i] = SoundProjection(projection);
    } else {
      warnings.push_back(NotUVMapped(surfaces[i].Name));
    }
  }
  // Every triangle takes its surface's attribute byte and texture number;
  // its texture bytes come from its surface's map, or are 0.
  object.TakesSurfaces = true;
  const bool mapped = std::any_of(mapOfSurface.begin(), mapOfSurface.end(), [](const TextureMap* map) { return map; });
  if (mapped && WithinLimits(object)) SpreadCoordinates(lwo2, mapOfSurface);
  return warnings;
}
