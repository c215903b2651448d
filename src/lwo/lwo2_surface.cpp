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

// The name, the source name, then sub-chunks; SIDE 3 is two-sided, and COLR
// holds the colour as three floats (an envelope may follow).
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
    } else if (sub.Id == "COLR") {
      // One too short for a colour gives none.
      if (sub.End - sub.Data >= 12) surface.Colour = SubChunkVector(sub, badSize);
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

ClipImage StillImage(std::string_view path) {
  return {std::string(path), TextureNameOf(path, "/\\:", "GrabClip: Invalid character in texture name!\n")};
}

// An index, then sub-chunks; a still image (STIL) names its file, whose name
// becomes the texture name. Sequences, animations and references name none.
void GrabClip(Lwo2Load& lwo2, const uint8_t* data, int32_t size) {
  if (size < 4) FatalError("GrabClip: Invalid LWO - Truncated record!\n");
  const uint32_t index = SwapLong(data);
  std::optional<ClipImage> image;
  const uint8_t* end = data + size;
  for (const uint8_t* cursor = data + 4; cursor < end;) {
    SubChunk sub;
    if (!TakeSubChunk(cursor, end, sub)) FatalError("GrabClip: Invalid LWO - Bad sub-chunk size!\n");
    if (sub.Id == "STIL") {
      image = StillImage(LeadingText(sub.Data, sub.End));
      break;
    }
    if (sub.Id == "ISEQ" || sub.Id == "ANIM" || sub.Id == "XREF" || sub.Id == "STCC") break;
  }
  lwo2.Clips.emplace(index, image);
}

namespace {

const SurfaceDefinition* DefinitionOf(const Lwo2Load& lwo2, std::string_view name) {
  auto entry = lwo2.SurfaceIndex.find(name);
  return entry == lwo2.SurfaceIndex.end() ? nullptr : &lwo2.Surfaces[entry->second];
}

// An IMAG names a clip only when the file holds a CLIP of that index; an
// Image node holds one of its own.
bool NamesClip(const Lwo2Load& lwo2, const ImageBlock& image) {
  return image.HoldsImage || (image.Clip && lwo2.Clips.count(*image.Clip));
}

// The surface's image: its first colour block that names a clip or is UV
// projected. A surface without one is taken as having no image.
const ImageBlock* ImageOf(const Lwo2Load& lwo2, const SurfaceDefinition* definition) {
  if (definition)
    for (const ImageBlock& image : definition->Images)
      if (NamesClip(lwo2, image) || image.Projection == UVProjection) return &image;
  return nullptr;
}

// Gives every corner of a surface with a map the map's coordinates; the
// others have none. Each map that a surface uses is worked on once.
void SpreadCoordinates(const Lwo2Load& lwo2, const std::vector<const TextureMap*>& mapOfSurface) {
  LoadedObject& object = lwo2.Load.Object;
  const std::vector<ObjectPolygon>& polygons = *object.Polygons;
  ReserveArray(object.CornerUVs, object.Corners.size(), "GrabVertexMap: out of memory!\n");
  object.CornerUVs.resize(object.Corners.size());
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
        object.CornerUVs[polygon.FirstCorner + k] = {u, v, true};
      }
    }
    // A VMAD entry overrides the point's value in one polygon.
    for (const TextureMap::CornerValue& value : map->Corners) {
      std::optional<size_t> p = PolygonOfRecord(polygons, value.Polygon);
      if (!p || mapOf(polygons[*p]) != map) continue;
      const ObjectPolygon& polygon = polygons[*p];
      for (uint32_t k = 0; k < polygon.CornerCount; k++)
        if (object.Corners[polygon.FirstCorner + k] == value.Point)
          object.CornerUVs[polygon.FirstCorner + k] = {value.U, value.V, true};
    }
  }
}

// A surface of the object: its name and, when a SURF chunk describes it, its
// definition.
struct NamedSurface {
  std::string_view Name;
  const SurfaceDefinition* Definition;
};

// A tag is a surface when it names polygons or a SURF chunk describes it, in
// the order of the TAGS chunk; the untagged polygons share one more,
// "Default". Gives every polygon its surface's number and returns the
// surfaces, "Default" last when there is one.
std::vector<NamedSurface> NumberSurfaces(Lwo2Load& lwo2) {
  std::vector<ObjectPolygon>& polygons = *lwo2.Load.Object.Polygons;
  std::vector<int32_t> surfaceOfTag(lwo2.Tags.size(), 0);
  bool untagged = false;
  for (size_t p = 0; p < polygons.size(); p++) {
    const int32_t tag = lwo2.SurfaceTags[p];
    if (tag < 0)
      untagged = true;
    else
      surfaceOfTag[tag] = 1;
  }
  std::vector<NamedSurface> surfaces;
  auto add = [&](std::string_view name, const SurfaceDefinition* definition) {
    AddSurface(lwo2.Load.Object, name);
    surfaces.push_back({name, definition});
    return static_cast<int32_t>(surfaces.size());
  };
  for (size_t tag = 0; tag < lwo2.Tags.size(); tag++) {
    const SurfaceDefinition* definition = DefinitionOf(lwo2, lwo2.Tags[tag]);
    if (surfaceOfTag[tag] || definition) surfaceOfTag[tag] = add(lwo2.Tags[tag], definition);
  }
  const int32_t defaultSurface = untagged ? add("Default", nullptr) : 0;
  for (size_t p = 0; p < polygons.size(); p++) {
    const int32_t tag = lwo2.SurfaceTags[p];
    polygons[p].Surface = tag < 0 ? defaultSurface : surfaceOfTag[tag];
  }
  return surfaces;
}

}  // namespace

void BuildSurfaces(Lwo2Load& lwo2) {
  LoadedObject& object = lwo2.Load.Object;
  if (!object.Polygons) return;
  const std::vector<NamedSurface> surfaces = NumberSurfaces(lwo2);

  // The file's first texture map is the first that a VMAP or VMAD names.
  const TextureMap* firstMap = lwo2.Maps.empty() ? nullptr : &lwo2.Maps.front();
  std::vector<const TextureMap*> mapOfSurface;
  for (size_t i = 0; i < surfaces.size(); i++) {
    SurfaceRecord& record = object.Surfaces[i];
    const SurfaceDefinition* definition = surfaces[i].Definition;
    if (definition) {
      record.DoubleSided = definition->DoubleSided;
      record.Colour = definition->Colour;
    }
    const ImageBlock* image = ImageOf(lwo2, definition);
    if (!image) {
      mapOfSurface.push_back(firstMap);
      continue;
    }
    std::optional<ClipImage> still;
    if (image->HoldsImage)
      still = image->Image;
    else if (NamesClip(lwo2, *image))
      still = lwo2.Clips.at(*image->Clip);
    if (still) {
      record.ImagePath = still->Path;
      record.TextureName = still->TextureName;
    }
    if (image->Projection == UVProjection) {
      mapOfSurface.push_back(image->MapName ? FindMap(lwo2, *image->MapName) : firstMap);
      continue;
    }
    mapOfSurface.push_back(nullptr);
    if (image->Placed && image->Projection <= LastProjectionShape) {
      record.Projection = image->Placement;
      record.Projection->Kind = static_cast<ImageProjection::Shape>(image->Projection);
    } else {
      record.Unmapped = true;
    }
  }
  const bool mapped = std::any_of(mapOfSurface.begin(), mapOfSurface.end(), [](const TextureMap* map) { return map; });
  if (mapped && WithinLimits(lwo2.Load)) SpreadCoordinates(lwo2, mapOfSurface);
}
