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

SurfaceTable MakeSurfaceTable(const LoadedObject& object, Report& report) {
  SurfaceTable table;
  for (const SurfaceRecord& record : object.Surfaces) {
    SurfaceRow& row = table.Rows.emplace_back();
    row.Name = record.Name;
    // SIDE 3 makes a surface double-sided, unless its name already chose
    // among the kinds that share the low two bits.
    row.Attributes = AttributesOf(record.Name);
    if (record.DoubleSided && (row.Attributes & AttrKindMask) == 0) row.Attributes |= AttrTwoSided;
    row.TextureName = record.TextureName;
    if (record.Projection) row.Projection = SoundProjection(*record.Projection);
    if (record.Unmapped)
      report.Warn("    WARNING - Surface %s is not UV mapped - no texture coordinates!\n", record.Name.c_str());
  }
  return table;
}

bool TakesSurfaces(const LoadedObject& object, const SurfaceTable& surfaces) {
  return object.Kind != ObjectKind::Lwob || object.UVChunkRead ||
         std::any_of(surfaces.Rows.begin(), surfaces.Rows.end(), [](const SurfaceRow& row) { return row.Projection; });
}
