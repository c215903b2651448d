// The UnrealScript class file that imports a mesh: one value, written by the
// converter and read back, as the engine reads it, by the preview and the
// extractor, whichever tool wrote it.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The import line's level-of-detail keys.
struct LodSetting {
  bool Off = false;          // MLOD=0
  int Style = 0;             // LODSTYLE
  std::optional<int> Frame;  // LODFRAME
};

// A sequence besides the two that every class file of the converter opens
// with, All (every frame) and Still (the first).
struct ClassSequence {
  std::string Name;
  long StartFrame = 0;
  long FrameCount = 0;
  std::optional<float> Rate;  // frames a second; written only when above 0
};

struct ClassFile {
  std::string Mesh;
  std::string Package, Parent;  // read: empty when the file names none
  bool ZeroTexture = false;     // the import line's ZEROTEX=1
  std::optional<LodSetting> Lod;
  bool LodUnreadable = false;   // read: level-of-detail keys that make no setting
  long FrameCount = 0;          // written: the length of All
  std::vector<ClassSequence> Sequences;
  std::optional<std::array<std::string, 3>> MeshScale;  // MESHMAP SCALE's X, Y and Z as written; read: "" when missing
  // By slot, the texture the slot shows: the file of its import, without
  // folder and extension.
  std::map<long, std::string> Textures;
  double CollisionHeight = 0, CollisionRadius = 0;  // written, in object units
  std::vector<std::string> OtherCommands;  // read: the commands the converter does not write, each once, in order
};

// The file's text, each line ended by CR LF.
std::string ClassFileText(const ClassFile& file);

// Reads a class file's text as the engine reads it: "#exec" or "#forceexec"
// lines, keywords in any case and any spacing. A sequence's name runs from
// "SEQ=" to the last " STARTFRAME=" of its line, and one of at most 16
// characters loses the blanks that pad it on the right. The first sequence
// is left out when it is named All, in any case, and then the next one when
// it is named Still. Lines that do not read as the converter writes them
// give what they can.
ClassFile ReadClassFile(std::string_view text);

// The text of a model's class file: <prefix>.uc beside the model files, or
// else <mesh>.uc in the current directory; empty when neither is a regular
// file.
std::string ReadClassText(const std::string& prefix);
