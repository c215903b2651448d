// Writing the class file.
#include "classfile/class_file.h"
#include "core/core.h"

// Appends text; every "\n" becomes the class file's CR LF.
static void AppendLines(std::string& out, const std::string& text) {
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
}

std::string ClassFileText(const ClassFile& file) {
  const char* mesh = file.Mesh.c_str();
  const char* rule = "//=============================================================================\n";
  std::string out;
  AppendLines(out, rule);
  AppendLines(out, Formatted("// %s.\n", mesh));
  AppendLines(out, rule);
  AppendLines(out, Formatted("class %s expands %s;\n\n", mesh, file.Parent.c_str()));
  AppendLines(out, Formatted("#forceexec MESH IMPORT MESH=%s ANIVFILE=Models\\%s_a.3d DATAFILE=Models\\%s_d.3d", mesh, mesh, mesh));
  if (file.ZeroTexture) AppendLines(out, " ZEROTEX=1");
  if (const std::optional<LodSetting>& lod = file.Lod; lod && lod->Off) {
    AppendLines(out, " MLOD=0");
  } else if (lod) {
    AppendLines(out, Formatted(" LODSTYLE=%d", lod->Style));
    if (lod->Frame) AppendLines(out, Formatted(" LODFRAME=%d", *lod->Frame));
  }
  AppendLines(out, "\n\n");
  AppendLines(out, Formatted("#forceexec MESH SEQUENCE MESH=%-16s SEQ=%-16s STARTFRAME=0   NUMFRAMES=%ld\n", mesh, "All",
                     file.FrameCount));
  AppendLines(out, Formatted("#forceexec MESH SEQUENCE MESH=%-16s SEQ=%-16s STARTFRAME=0   NUMFRAMES=1\n", mesh, "Still"));
  for (const ClassSequence& sequence : file.Sequences) {
    AppendLines(out, Formatted("#forceexec MESH SEQUENCE MESH=%-16s SEQ=%-16s STARTFRAME=%-3ld NUMFRAMES=%-3ld", mesh,
                       sequence.Name.c_str(), sequence.StartFrame, sequence.FrameCount));
    if (sequence.Rate && *sequence.Rate > 0) AppendLines(out, " RATE=" + FormatGeneral(*sequence.Rate));
    AppendLines(out, "\n");
  }
  if (file.MeshScale) {
    const auto& [x, y, z] = *file.MeshScale;
    AppendLines(out, Formatted("\n#forceexec MESHMAP SCALE MESHMAP=%s X=%s Y=%s Z=%s\n", mesh, x.c_str(), y.c_str(), z.c_str()));
  }
  for (const auto& [slot, texture] : file.Textures)
    AppendLines(out, Formatted("#forceexec TEXTURE IMPORT NAME=%sTex%-2ld FILE=Models\\%s.pcx GROUP=Skins\n", mesh, slot,
                       texture.c_str()));
  for (const auto& [slot, texture] : file.Textures)
    AppendLines(out, Formatted("#forceexec MESHMAP SETTEXTURE MESHMAP=%s NUM=%-2ld TEXTURE=%sTex%ld\n", mesh, slot, mesh, slot));
  AppendLines(out, "\ndefaultproperties\n");
  AppendLines(out, "{\n");
  AppendLines(out, "\tbStatic=False\n");
  AppendLines(out, Formatted("\tClass=%s.%s\n", file.Package.c_str(), mesh));
  AppendLines(out, Formatted("\tMesh=%s.%s\n", file.Package.c_str(), mesh));
  AppendLines(out, "\tDrawType=DT_Mesh\n");
  AppendLines(out, "\tCollisionHeight=+" + FormatFixed(file.CollisionHeight, 6, 12) + "\n");
  AppendLines(out, "\tCollisionRadius=+" + FormatFixed(file.CollisionRadius, 6, 12) + "\n");
  AppendLines(out, "}\n");
  return out;
}
