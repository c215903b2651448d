// The console's surface table and bounding box.
#include <cstdio>
#include <cstdlib>

#include "convert/convert.h"

// Prints one row per slot: a two-digit index, the texture name padded to 30 columns (or "(null)"),
// then the kind label and each set flag's label, every label keeping its trailing comma.
void PrintSurfaceTable(const SurfaceTable& surfaces) {
  printf("\nSurface Table\n");
  printf("=============\n");
  printf("Num File                           Attributes\n");
  printf("--- ------------------------------ ---------------------------------------\n");
  // The slot's Attributes masked by AttrKindMask index this table, so the kind must lie in 0 to 3;
  // kind 0 prints nothing.
  static const char* const fieldLabels[] = {"", "2-SIDED, ", "TRANSLUCENT, ", "MASKED, "};
  static const struct {
    uint8_t Bit;
    const char* Label;
  } flagLabels[] = {
      {AttrModulated, "MODULATED, "}, {AttrPlaceholder, "PLACEHOLDER, "},          {AttrUnlit, "UNLIT, "},
      {AttrFlat, "FLAT SHADED, "},    {AttrEnvironment, "ENVIRONMENT MAPPED, "}, {AttrNoFiltering, "NO FILTERING, "},
  };
  for (size_t i = 0; i < surfaces.Slots.size(); i++) {
    const SkinSlot& row = surfaces.Slots[i];
    printf("%02zu  %-30s ", i, row.TextureName ? row.TextureName->c_str() : "(null)");
    printf("%s", fieldLabels[row.Attributes & AttrKindMask]);
    // Flags print in this table's order, not bit order.
    for (const auto& flag : flagLabels)
      if (row.Attributes & flag.Bit) printf("%s", flag.Label);
    printf("\n");
  }
}

void CheckEdgeCrossings(const SurfaceTable& surfaces, const std::vector<int>& crossings, Report& report) {
  // Counts line up with surfaces.Surfaces by index; only positive counts warn.
  for (size_t i = 0; i < crossings.size(); i++)
    if (crossings[i] > 0)
      report.Warn("    WARNING - %d triangles of surface %s cross the edge of their texture!\n", crossings[i],
                  surfaces.Surfaces[i].Name.c_str());
}

void PrintBoundingBox(const ModelBounds& b, Report& report) {
  // Bounds are integers scaled by OutputUnit and shown with three decimals.
  auto units = [](int32_t bound) { return FormatFixed(bound * OutputUnit, 3); };
  printf("Bounding box - (%s,%s,%s) - (%s,%s,%s)\n", units(b.MinX).c_str(), units(b.MinY).c_str(),
         units(b.MinZ).c_str(), units(b.MaxX).c_str(), units(b.MaxY).c_str(), units(b.MaxZ).c_str());
  // Centred means each axis's bounds have equal magnitude: -5 to 5 passes, -5 to 4 warns.
  if (abs(b.MinX) != abs(b.MaxX) || abs(b.MinY) != abs(b.MaxY) || abs(b.MinZ) != abs(b.MaxZ))
    report.Warn("    WARNING - Model not centered!\n");
}

void CheckLodFrame(const std::optional<LodSetting>& lod, int numFrames, Report& report) {
  // Frames count from 0, so a frame equal to numFrames already warns.
  if (!lod || !lod->Frame || *lod->Frame < numFrames) return;
  report.Warn("    WARNING - LOD frame %d is beyond the last frame!\n", *lod->Frame);
}

void CheckTextureOptions(const ClassFile& file, const ScriptSettings& script, Report& report) {
  // Warns once per option slot that has no image in the class file.
  for (const auto& [slot, options] : script.TextureOptions)
    if (!file.Textures.count(slot)) report.Warn("    WARNING - #TEXTURE %d names a surface without an image!\n", slot);
}
