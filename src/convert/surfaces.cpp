// The first object's surfaces as the model takes them: attribute bytes from
// the tags in their names and their sides, texture names, and projected
// images made sound.
#include <algorithm>
#include <cmath>

#include "convert/convert.h"

uint8_t AttributesOf(std::string_view surfaceName) {
  uint8_t attributes = 0;
  for (const AttributeTag& tag : AttributeTags)
    if (surfaceName.find(tag.Tag) != std::string_view::npos) attributes |= tag.Value;
  return attributes;
}

ImageProjection SoundProjection(ImageProjection projection) {
  for (double& size : projection.Size)
    if (size == 0 || !std::isfinite(size)) size = 1;
  for (double* count : {&projection.WrapCountWidth, &projection.WrapCountHeight})
    if (!(*count > 0) || !std::isfinite(*count)) *count = 1;
  return projection;
}

namespace {

// A surface's colour in bytes: each component × 255, rounded half away from
// zero and kept within 0 to 255; LightWave's default grey without one.
std::array<uint8_t, 3> ColourBytes(const std::optional<Vec3>& colour) {
  if (!colour) return {200, 200, 200};
  std::array<uint8_t, 3> bytes;
  for (int k = 0; k < 3; k++) {
    const double value = std::round((*colour)[k] * 255);
    bytes[k] = static_cast<uint8_t>(value > 0 ? std::min(value, 255.0) : 0);
  }
  return bytes;
}

// Which surfaces the object's polygons use.
std::vector<bool> UsedSurfaces(const LoadedObject& object, size_t count) {
  std::vector<bool> used(count);
  for (const ObjectPolygon& polygon : *object.Polygons)
    if (polygon.Surface >= 1 && static_cast<size_t>(polygon.Surface) <= count) used[polygon.Surface - 1] = true;
  return used;
}

// Paints each used surface without an image into the colour skin: equal
// colours share a block, 255 at the most (index 0 stays black).
std::optional<ColourSkin> Paint(const LoadedObject& object, const std::string& name, SurfaceTable& table) {
  ColourSkin skin{name, {}, 0};
  const std::vector<bool> used = UsedSurfaces(object, table.Surfaces.size());
  for (size_t i = 0; i < table.Surfaces.size(); i++) {
    SurfaceRow& row = table.Surfaces[i];
    if (!used[i] || (row.TextureName && !row.TextureName->empty())) continue;
    const std::array<uint8_t, 3> colour = ColourBytes(object.Surfaces[i].Colour);
    auto found = std::find(skin.Colours.begin(), skin.Colours.end(), colour);
    if (found == skin.Colours.end()) {
      if (skin.Colours.size() == 255) FatalError("Too many colours for the colour skin!\n");
      found = skin.Colours.insert(skin.Colours.end(), colour);
    }
    const int k = static_cast<int>(found - skin.Colours.begin());
    row.Painted = {static_cast<uint8_t>(k % 16 * 16 + 8), static_cast<uint8_t>(k / 16 * 16 + 8)};
    row.TextureName = name;
    row.Projection.reset();
    skin.Surfaces++;
  }
  if (skin.Surfaces == 0) return std::nullopt;
  return skin;
}

// Gives each surface its slot: its own, or with sharing the first whose
// texture name and attribute byte it has.
void AssignSlots(SurfaceTable& table, bool share) {
  for (SurfaceRow& row : table.Surfaces) {
    auto same = [&](const SkinSlot& slot) { return slot.TextureName == row.TextureName && slot.Attributes == row.Attributes; };
    auto slot = share ? std::find_if(table.Slots.begin(), table.Slots.end(), same) : table.Slots.end();
    if (slot == table.Slots.end()) {
      if (table.Slots.size() == MaxSurfaces) FatalError("GrabSurfaceTable: Too many surfaces in object!");
      slot = table.Slots.insert(table.Slots.end(), {row.TextureName, row.Attributes});
    }
    row.Slot = static_cast<uint8_t>(slot - table.Slots.begin());
  }
}

}  // namespace

SurfaceTable MakeSurfaceTable(const LoadedObject& object, const std::optional<std::string>& colourSkin,
                              Report& report) {
  SurfaceTable table;
  for (const SurfaceRecord& record : object.Surfaces) {
    SurfaceRow& row = table.Surfaces.emplace_back();
    row.Name = record.Name;
    // SIDE 3 makes a surface double-sided, unless its name already chose
    // among the kinds that share the low two bits.
    row.Attributes = AttributesOf(record.Name);
    if (record.DoubleSided && (row.Attributes & AttrKindMask) == 0) row.Attributes |= AttrTwoSided;
    row.TextureName = record.TextureName;
    row.ImagePath = record.ImagePath;
    if (record.Projection) row.Projection = SoundProjection(*record.Projection);
    if (record.Unmapped)
      report.Warn("    WARNING - Surface %s is not UV mapped - no texture coordinates!\n", record.Name.c_str());
  }
  table.TakenByTriangles = object.Kind != ObjectKind::Lwob || object.UVChunkRead ||
                           std::any_of(table.Surfaces.begin(), table.Surfaces.end(),
                                       [](const SurfaceRow& row) { return row.Projection; });
  if (colourSkin) {
    for (const SurfaceRow& row : table.Surfaces)
      if (row.TextureName && UpperCase(*row.TextureName) == UpperCase(*colourSkin))
        FatalError("#COLORSKIN names a texture of the object!\n");
    if (object.Points && object.Polygons && table.TakenByTriangles)
      table.Painted = Paint(object, *colourSkin, table);
  }
  AssignSlots(table, colourSkin || table.Surfaces.size() > MaxSurfaces);
  return table;
}

