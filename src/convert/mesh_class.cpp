// The class file of a conversion: what it says of the mesh, from the
// script, the surfaces and the bounds.
#include <algorithm>
#include <cmath>

#include "convert/convert.h"
#include "core/platform.h"

double GetCollisionHeight(const ModelBounds& b) {
  // Half the sum of the absolute Z bounds: with bounds of -1 and 3 after OutputUnit it gives (1 +
  // 3) / 2 = 2, and bounds of 1 and 3 also give 2.
  return (std::fabs(b.MaxZ * OutputUnit) + std::fabs(b.MinZ * OutputUnit)) * 0.5;
}

double GetCollisionRadius(const ModelBounds& b) {
  // The largest absolute X or Y bound. Z plays no part in the radius.
  return std::max({std::fabs(b.MinX * OutputUnit), std::fabs(b.MinY * OutputUnit), std::fabs(b.MaxX * OutputUnit),
                   std::fabs(b.MaxY * OutputUnit)});
}

ClassFile MakeClassFile(const Conversion& conversion) {
  const ScriptSettings& script = conversion.Script;
  const SurfaceTable& surfaces = conversion.Surfaces;
  const VertexFormat& format = *conversion.Settings.Format;
  ClassFile file;
  file.Mesh = conversion.Names.MeshName;
  file.Package = script.Package;
  file.Parent = script.Parent;
  // One slot or none counts as a single texture.
  file.ZeroTexture = surfaces.Slots.size() <= 1;
  file.Lod = script.Lod;
  file.ImportOptions = script.ImportOptions;
  file.Origin = script.Origin;
  file.FrameCount = conversion.Aniv.NumFrames;
  file.Sequences = script.Sequences;
  file.Notifies = script.Notifies;
  for (size_t i = 0; i < file.Sequences.size(); i++) {
    const long end = i + 1 < file.Sequences.size() ? file.Sequences[i + 1].StartFrame : file.FrameCount;
    // Each sequence runs to the next one's start. The last runs to the frame total, so starts 0
    // and 10 with 25 frames give counts of 10 and 15.
    file.Sequences[i].FrameCount = end - file.Sequences[i].StartFrame;
  }
  // The script's #MESHSCALE wins over the format's default factors.
  file.MeshScale = script.MeshScale.value_or(std::array<std::string, 3>{format.MeshScale[0], format.MeshScale[1],
                                                                          format.MeshScale[2]});
  // A slot without a texture name imports nothing: no file could be opened
  // for it, and the engine's build would stop.
  for (size_t i = 0; i < surfaces.Slots.size(); i++) {
    const std::optional<std::string>& name = surfaces.Slots[i].TextureName;
    if (!name || name->empty()) continue;
    auto options = script.TextureOptions.find(static_cast<int>(i));
    // A slot with no #TEXTURE line gets empty options.
    file.Textures[i] = {*name, options == script.TextureOptions.end() ? "" : options->second};
  }
  file.ExecLines = script.ExecLines;
  file.CollisionHeight = GetCollisionHeight(conversion.Bounds);
  file.CollisionRadius = GetCollisionRadius(conversion.Bounds);
  file.Properties = script.Properties;
  return file;
}

void WriteClassFile(OutputFile& output, const ClassFile& file) {
  const std::string text = ClassFileText(file);
  // Open comes first, and the write runs only once it succeeds. Close learns whether every byte
  // was written, and a failure at any step is fatal.
  if (!output.Open() || !output.Close(fwrite(text.data(), 1, text.size(), output.Stream()) == text.size()))
    FatalError(ClassFileFailed);
}
