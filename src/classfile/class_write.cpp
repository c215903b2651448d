// Writing the class file.
#include "classfile/class_file.h"
#include "core/core.h"
#include "model/model.h"

// Appends text; every "\n" becomes the class file's CR LF.
static void AppendLines(std::string& out, const std::string& text) {
  // A CR already in the text is not looked for, so the text should end its lines with a bare "\n"
  // or they end in CR CR LF.
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
}

// Writes the parts in the order that ReadClassFile takes them back: the import line, All and Still
// ahead of the other sequences, texture imports before the slots that use them, and the
// converter's own properties before the rest.
std::string ClassFileText(const ClassFile& file) {
  const char* mesh = file.Mesh.c_str();
  const char* rule = "//=============================================================================\n";
  std::string out;
  AppendLines(out, rule);
  AppendLines(out, Formatted("// %s.\n", mesh));
  AppendLines(out, rule);
  AppendLines(out, Formatted("class %s expands %s;\n\n", mesh, file.Parent.c_str()));
  // The ANIVFILE and DATAFILE paths are always built from the mesh name and the two suffixes, and
  // file.DataFile is not used here.
  AppendLines(out, Formatted("#forceexec MESH IMPORT MESH=%s ANIVFILE=Models\\%s%s DATAFILE=Models\\%s%s", mesh, mesh,
                             AnivFileSuffix, mesh, DataFileSuffix));
  if (file.ZeroTexture) AppendLines(out, " ZEROTEX=1");
  // MLOD=0 is written instead of any style. The reader also checks MLOD=0 before LODSTYLE, so Off
  // survives the round trip.
  if (const std::optional<LodSetting>& lod = file.Lod; lod && lod->Off) {
    AppendLines(out, " MLOD=0");
  } else if (lod) {
    AppendLines(out, Formatted(" LODSTYLE=%d", lod->Style));
    if (lod->Frame) AppendLines(out, Formatted(" LODFRAME=%d", *lod->Frame));
  }
  // These keys follow the converter's own. The reader gathers them back by dropping the keys that
  // IsConverterImportKey names.
  if (!file.ImportOptions.empty()) AppendLines(out, " " + file.ImportOptions);
  AppendLines(out, "\n");
  if (file.Origin) {
    const auto& [x, y, z, pitch, yaw, roll] = *file.Origin;
    AppendLines(out, Formatted("#forceexec MESH ORIGIN MESH=%s X=%s Y=%s Z=%s PITCH=%s YAW=%s ROLL=%s\n", mesh, x.c_str(),
                               y.c_str(), z.c_str(), pitch.c_str(), yaw.c_str(), roll.c_str()));
  }
  AppendLines(out, "\n");
  // %-16s pads "All" with 13 blanks before STARTFRAME=. The reader strips them because the name is
  // at most 16 characters, and then skips All and Still.
  AppendLines(out, Formatted("#forceexec MESH SEQUENCE MESH=%-16s SEQ=%-16s STARTFRAME=0   NUMFRAMES=%ld\n", mesh, "All",
                     file.FrameCount));
  AppendLines(out, Formatted("#forceexec MESH SEQUENCE MESH=%-16s SEQ=%-16s STARTFRAME=0   NUMFRAMES=1\n", mesh, "Still"));
  for (const ClassSequence& sequence : file.Sequences) {
    // A name longer than 16 characters is not padded, and the reader keeps such a name whole.
    AppendLines(out, Formatted("#forceexec MESH SEQUENCE MESH=%-16s SEQ=%-16s STARTFRAME=%-3ld NUMFRAMES=%-3ld", mesh,
                       sequence.Name.c_str(), sequence.StartFrame, sequence.FrameCount));
    if (sequence.Rate && *sequence.Rate > 0) AppendLines(out, " RATE=" + FormatGeneral(*sequence.Rate));
    if (!sequence.Group.empty()) AppendLines(out, " GROUP=" + sequence.Group);
    AppendLines(out, "\n");
  }
  // The sequence name is written unpadded. The reader takes it up to the last " TIME=", so it may
  // hold blanks.
  for (const ClassNotify& notify : file.Notifies)
    AppendLines(out, Formatted("#forceexec MESH NOTIFY MESH=%s SEQ=%s TIME=%s FUNCTION=%s\n", mesh,
                               notify.Sequence.c_str(), notify.Time.c_str(), notify.Function.c_str()));
  if (file.MeshScale) {
    const auto& [x, y, z] = *file.MeshScale;
    AppendLines(out, Formatted("\n#forceexec MESHMAP SCALE MESHMAP=%s X=%s Y=%s Z=%s\n", mesh, x.c_str(), y.c_str(), z.c_str()));
  }
  // For a mesh Knight, slot 3 gives "NAME=KnightTex3  FILE=" because %-2ld pads the slot. The
  // reader trims the trailing blanks of values, so the name matches SETTEXTURE's unpadded
  // TEXTURE=KnightTex3.
  for (const auto& [slot, texture] : file.Textures)
    AppendLines(out, Formatted("#forceexec TEXTURE IMPORT NAME=%sTex%-2ld FILE=Models\\%s.pcx GROUP=Skins%s%s\n", mesh, slot,
                               texture.Name.c_str(), texture.Options.empty() ? "" : " ", texture.Options.c_str()));
  for (const auto& [slot, texture] : file.Textures)
    AppendLines(out, Formatted("#forceexec MESHMAP SETTEXTURE MESHMAP=%s NUM=%-2ld TEXTURE=%sTex%ld\n", mesh, slot, mesh, slot));
  // Each line goes back out exactly as the reader stored it from the text after "#exec" or
  // "#forceexec".
  for (const std::string& line : file.ExecLines) AppendLines(out, "#forceexec " + line + "\n");
  AppendLines(out, "\ndefaultproperties\n");
  AppendLines(out, "{\n");
  AppendLines(out, "\tbStatic=False\n");
  AppendLines(out, Formatted("\tClass=%s.%s\n", file.Package.c_str(), mesh));
  AppendLines(out, Formatted("\tMesh=%s.%s\n", file.Package.c_str(), mesh));
  AppendLines(out, "\tDrawType=DT_Mesh\n");
  AppendLines(out, "\tCollisionHeight=+" + FormatFixed(file.CollisionHeight, 6, 12) + "\n");
  AppendLines(out, "\tCollisionRadius=+" + FormatFixed(file.CollisionRadius, 6, 12) + "\n");
  // The reader drops properties whose key IsConverterProperty names, so these never repeat the
  // lines above.
  for (const std::string& property : file.Properties) AppendLines(out, "\t" + property + "\n");
  AppendLines(out, "}\n");
  return out;
}

// Named once for the writer above, the reader and the script's rules.
static bool OneOf(std::string_view text, std::initializer_list<std::string_view> words) {
  // Both sides are upper-cased, so "bstatic" matches "bStatic".
  const std::string upper = UpperCase(text);
  for (std::string_view word : words)
    if (upper == UpperCase(word)) return true;
  return false;
}

bool IsMeshCommand(std::string_view command) {
  return OneOf(command, {"MESH IMPORT", "MESH ORIGIN", "MESH SEQUENCE", "MESH NOTIFY", "MESHMAP NEW", "MESHMAP SCALE",
                         "MESHMAP SETTEXTURE", "TEXTURE IMPORT"});
}

bool IsConverterProperty(std::string_view key) {
  return OneOf(key, {"bStatic", "Class", "Mesh", "DrawType", "CollisionHeight", "CollisionRadius"});
}

bool IsConverterImportKey(std::string_view key) {
  return OneOf(key, {"MESH", "ANIVFILE", "DATAFILE", "ZEROTEX", "MLOD", "LODSTYLE", "LODFRAME"});
}

bool IsConverterTextureKey(std::string_view key) {
  return OneOf(key, {"NAME", "FILE", "GROUP"});
}
