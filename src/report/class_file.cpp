// The UnrealScript class that imports the mesh.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "core/core.h"
#include "core/platform.h"
#include "report/report.h"

// Half the sum of the absolute top and bottom Z, in output units: MinZ -2 and MaxZ 6 with
// OutputUnit 1 give (6 + 2) * 0.5 = 4.
double GetCollisionHeight() {
  const ModelBounds& b = State.Bounds;
  return (std::fabs(b.MaxZ * OutputUnit) + std::fabs(b.MinZ * OutputUnit)) * 0.5;
}

// The largest absolute X or Y bound in output units. MinX -3, MaxX 2, MinY -1 and MaxY 5 give 5,
// so the cylinder around the origin reaches the farthest side in X or Y.
double GetCollisionRadius() {
  const ModelBounds& b = State.Bounds;
  return std::max({std::fabs(b.MinX * OutputUnit), std::fabs(b.MinY * OutputUnit), std::fabs(b.MaxX * OutputUnit),
                   std::fabs(b.MaxY * OutputUnit)});
}

// Appends printf-formatted text; every "\n" becomes the class file's CR LF.
static void Put(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The first vsnprintf consumes args, so the second pass needs its own copy of the list.
  va_list again;
  va_copy(again, args);
  // vsnprintf with a null buffer only measures. The string is sized to that length, and the second
  // call is given one byte more for the terminating NUL that vsnprintf always writes.
  std::string text(vsnprintf(nullptr, 0, format, args), '\0');
  vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  va_end(args);
  for (char c : text) {
    // A CR goes before each LF, so "a\nb" becomes "a\r\nb". A "\r\n" already in the text would
    // come out as "\r\r\n".
    if (c == '\n') out += '\r';
    out += c;
  }
}

// A surface without a texture name imports nothing: no file could be opened
// for it, and the engine's build would stop.
static bool HasTexture(const std::optional<std::string>& name) {
  return name && !name->empty();
}

// The whole class text is built in memory first, so that WriteClassFile can write it with a single
// fwrite.
static std::string ClassFileText(const std::string& meshName, int numFrames, const VertexFormat& format,
                                 const ClassSettings& settings) {
  const char* mesh = meshName.c_str();
  const SequenceTable& sequences = State.Sequences;
  const SurfaceTable& surfaces = State.Surfaces;
  const char* rule = "//=============================================================================\n";

  std::string out;
  Put(out, rule);
  Put(out, "// %s.\n", mesh);
  Put(out, rule);
  Put(out, "class %s expands %s;\n\n", mesh, settings.Parent.c_str());
  Put(out, "#forceexec MESH IMPORT MESH=%s ANIVFILE=Models\\%s_a.3d DATAFILE=Models\\%s_d.3d", mesh, mesh, mesh);
  // A model with at most one surface gets ZEROTEX=1.
  if (surfaces.SurfaceCount <= 1) Put(out, " ZEROTEX=1");
  // With LOD off, only MLOD=0 is written. Otherwise LODSTYLE is written, with LODFRAME only when a
  // frame is set. With no #LOD, no key is written.
  if (const std::optional<LodSetting>& lod = settings.Lod; lod && lod->Off) {
    Put(out, " MLOD=0");
  } else if (lod) {
    Put(out, " LODSTYLE=%d", lod->Style);
    if (lod->Frame) Put(out, " LODFRAME=%d", *lod->Frame);
  }
  Put(out, "\n\n");
  // "All" spans every frame, and "Still" is frame 0 alone.
  Put(out, "#forceexec MESH SEQUENCE MESH=%-16s SEQ=%-16s STARTFRAME=0   NUMFRAMES=%d\n", mesh, "All", numFrames);
  Put(out, "#forceexec MESH SEQUENCE MESH=%-16s SEQ=%-16s STARTFRAME=0   NUMFRAMES=1\n", mesh, "Still");
  for (int i = 0; i <= sequences.LastIndex; i++) {
    // Each sequence ends where the next one starts, and the last ends at numFrames. StartFrames 0
    // and 10 with 25 frames give lengths 10 and 15. A LastIndex of -1 writes no sequence lines.
    int end = i < sequences.LastIndex ? sequences.StartFrames[i + 1] : numFrames;
    Put(out, "#forceexec MESH SEQUENCE MESH=%-16s SEQ=%-16s STARTFRAME=%-3d NUMFRAMES=%-3d", mesh,
        sequences.Names[i].c_str(), sequences.StartFrames[i], end - sequences.StartFrames[i]);
    if (sequences.Rates[i] > 0) Put(out, " RATE=%s", FormatGeneral(sequences.Rates[i]).c_str());
    Put(out, "\n");
  }
  Put(out, "\n#forceexec MESHMAP SCALE MESHMAP=%s %s\n", mesh, format.MeshScale);
  // The texture number is the surface index, so a surface without a texture leaves a gap in the
  // Tex numbers. All imports are written before any SETTEXTURE line.
  for (int i = 0; i < surfaces.SurfaceCount; i++)
    if (HasTexture(surfaces.TextureNames[i]))
      Put(out, "#forceexec TEXTURE IMPORT NAME=%sTex%-2d FILE=Models\\%s.pcx GROUP=Skins\n", mesh, i,
          surfaces.TextureNames[i]->c_str());
  for (int i = 0; i < surfaces.SurfaceCount; i++)
    if (HasTexture(surfaces.TextureNames[i]))
      Put(out, "#forceexec MESHMAP SETTEXTURE MESHMAP=%s NUM=%-2d TEXTURE=%sTex%d\n", mesh, i, mesh, i);
  Put(out, "\ndefaultproperties\n");
  Put(out, "{\n");
  Put(out, "\tbStatic=False\n");
  Put(out, "\tClass=%s.%s\n", settings.Package.c_str(), mesh);
  Put(out, "\tMesh=%s.%s\n", settings.Package.c_str(), mesh);
  Put(out, "\tDrawType=DT_Mesh\n");
  // Width 12 with 6 decimals, zero-padded: 4 prints as +00004.000000.
  Put(out, "\tCollisionHeight=+%s\n", FormatFixed(GetCollisionHeight(), 6, 12).c_str());
  Put(out, "\tCollisionRadius=+%s\n", FormatFixed(GetCollisionRadius(), 6, 12).c_str());
  Put(out, "}\n");
  return out;
}

void CheckLodFrame(const ClassSettings& settings, int numFrames) {
  // Frames run from 0 to numFrames - 1, so a frame of 10 in a 10-frame model is warned about.
  if (!settings.Lod || !settings.Lod->Frame || *settings.Lod->Frame < numFrames) return;
  printf("    WARNING - LOD frame %d is beyond the last frame!\n", *settings.Lod->Frame);
  State.WarningCount++;
}

void WriteClassFile(const std::string& meshName, int numFrames, const VertexFormat& format,
                    const ClassSettings& settings) {
  std::string text = ClassFileText(meshName, numFrames, format, settings);
  FILE* file = OpenOutputFile((meshName + ".uc").c_str(), "wb");
  // CloseWrittenFile is told whether fwrite wrote every byte. A failed open, or a false result
  // from CloseWrittenFile, ends the run with the same message.
  if (!file || !CloseWrittenFile(file, fwrite(text.data(), 1, text.size(), file) == text.size()))
    FatalError("Can't open .UC file for writing - either the file is write-protected or the disk is full!\n");
}
