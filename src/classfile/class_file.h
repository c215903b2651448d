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
  std::string Group = {};     // the AI's name for it; empty for none
};

// A function that the engine calls at a time through a sequence (0 to 1).
struct ClassNotify {
  std::string Sequence, Time, Function;
};

// A texture slot's texture: the file of its import, without folder and
// extension, and the import line's other keys.
struct ClassTexture {
  std::string Name;
  std::string Options = {};  // KEY=value words apart by single blanks; empty for none
  // Read: the keys besides NAME, FILE and GROUP of the other import lines of
  // the texture's name, which the value cannot hold; and that name, as its
  // import line writes it.
  std::vector<std::string> OtherImportKeys = {};
  std::string Import = {};
};

// The class file; each text is written as it stands.
struct ClassFile {
  std::string Mesh;
  std::string Class;            // read: the class it declares; empty when it declares none
  std::string DataFile;         // read: the import line's DATAFILE, as it stands
  std::string Package, Parent;  // read: empty when the file names none
  bool ZeroTexture = false;     // the import line's ZEROTEX=1
  std::optional<LodSetting> Lod;
  bool LodUnreadable = false;   // read: level-of-detail keys that make no setting
  std::string ImportOptions;    // the import line's other keys, apart by single blanks
  // MESH ORIGIN's X, Y, Z, PITCH, YAW and ROLL; read: "" for one missing.
  std::optional<std::array<std::string, 6>> Origin;
  long FrameCount = 0;          // written: the length of All
  std::vector<ClassSequence> Sequences;
  std::vector<ClassNotify> Notifies;
  std::optional<std::array<std::string, 3>> MeshScale;  // MESHMAP SCALE's X, Y and Z; read: "" for one missing
  std::map<long, ClassTexture> Textures;  // by slot
  // Lines of other commands, or for other meshes or textures, as they follow
  // "#forceexec " (or, read, "#exec ").
  std::vector<std::string> ExecLines;
  double CollisionHeight = 0, CollisionRadius = 0;  // written, in object units
  std::vector<std::string> Properties;  // default properties besides the converter's own
  // Read: the mesh's own lines of the converter's commands that the value
  // cannot hold (MESHMAP NEW: the import line makes the map), each command
  // once, in order.
  std::vector<std::string> OtherCommands;
};

// The commands that the converter writes for a mesh, by their first two
// words, and its own default properties: a class file may hold others.
bool IsMeshCommand(std::string_view command);
bool IsConverterProperty(std::string_view key);

// The import line's keys that the converter writes itself, and a texture
// import's.
bool IsConverterImportKey(std::string_view key);
bool IsConverterTextureKey(std::string_view key);

// The file's text, each line ended by CR LF.
std::string ClassFileText(const ClassFile& file);

// Reads a class file's text as the engine reads it: "#exec" or "#forceexec"
// lines, keywords in any case and any spacing. A sequence's name runs from
// "SEQ=" to the last " STARTFRAME=" of its line, and one of at most 16
// characters loses the blanks that pad it on the right. The first sequence
// is left out when it is named All, in any case, and then the next one when
// it is named Still. Lines that do not read as the converter writes them
// give what they can. The mesh is the one that the last import line of the
// model's name, in any case, imports, or else the last import line; its own
// lines are those that name it as MESH or MESHMAP.
ClassFile ReadClassFile(std::string_view text, std::string_view modelName);

// The class file of a mesh, "<mesh>.uc".
std::string ClassFileName(std::string_view mesh);

// The name of a model's files: the prefix without its folder.
std::string ModelName(const std::string& prefix);

// The text of a model's class file: <prefix>.uc beside the model files, or
// else <name>.uc in the current directory; empty when neither is a regular
// file.
std::string ReadClassText(const std::string& prefix);
