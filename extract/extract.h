// mdlfab-extract: a converted model back to LightWave objects, one per
// frame, and a conversion script that turns them into the same model. The
// work is done in memory; main.cpp reads the files and writes the folder.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classfile/class_file.h"
#include "model/model.h"

// The console lines, each "WARNING - ...", of what cannot come back: one
// line per kind.
using Warnings = std::vector<std::string>;

// A sequence that a script gives back with #ANIM, #FPS, #GROUP and #NOTIFY.
struct ScriptSequence {
  std::string Name;
  int StartFrame = 0;
  std::string Rate;                   // the #FPS argument; empty for none
  std::string Group = {};             // the #GROUP argument; empty for none
  std::vector<std::string> Notifies = {};  // the #NOTIFY arguments, in order
};

// What the model's class file says that a script can give back: each
// directive's argument, empty for none.
struct ClassFacts {
  bool Found = false;
  // The mesh that the script converts back to, and names its objects and
  // itself after: the class file's, when it is a class name, else the
  // model's name.
  std::string Mesh;
  std::string Package, Parent;
  std::string Lod;
  bool ZeroTexture = false;     // the import line's " ZEROTEX=1"
  std::string Origin, Import;   // #ORIGIN, #IMPORT
  std::vector<std::string> Textures;  // by slot; empty for none
  std::map<long, std::string> TextureOptions;  // the #TEXTURE keys, by slot
  std::vector<std::string> ExecLines, Properties;  // #EXEC, #PROPERTY
  std::vector<ScriptSequence> Sequences;  // in frame order
  std::optional<std::array<double, 3>> Scale;  // MESHMAP SCALE's X, Y and Z
  std::optional<std::array<std::string, 3>> ScaleText;  // as #MESHSCALE gives it back, when it can
};

// The X, Y and Z values of a MESHMAP SCALE line, or of a vertex format's
// scale; 1 for one that is missing.
std::array<double, 3> ScaleValues(const std::array<std::string, 3>& scale);

// Reads the class file as the engine does, and warns of what a script
// cannot give back. frameCount is the model's.
ClassFacts ReadClassFacts(std::string_view text, std::string_view modelName, int frameCount, Warnings& warnings);

// The format of a model without vertices, which the aniv file cannot tell,
// is the one whose scale the class file has.
void ChooseFormatByScale(Model& model, const ClassFacts& facts);

// Warns of the model's bytes that the converter computes itself and of a
// class-file scale that is not the format's.
void CheckModel(const ModelBytes& files, const Model& model, const ClassFacts& facts, Warnings& warnings);

// A surface of the objects: one per texture slot.
struct ObjectSurface {
  std::string Name;  // "Slot<n>" and the tags of its attribute byte
  uint8_t Attributes = 0;
  std::string Texture;  // empty for none
};

// A triangle's texture slot: its texture number, within the converter's 16.
int SlotOf(const MeshTriangle& triangle);

// One surface per slot: as many as the triangles and the class file use.
std::vector<ObjectSurface> PlanSurfaces(const Model& model, const ClassFacts& facts, Warnings& warnings);

// The LWO2 object of a frame; the first frame's also holds the texture
// coordinates, the surfaces' image blocks and the clips.
std::string BuildObject(const Model& model, const std::vector<ObjectSurface>& surfaces, int frame);

// Big-endian numbers, as LightWave's files hold them.
void PutBigLong(std::string& out, uint32_t value);
void PutBigFloat(std::string& out, float value);

// A frame's vertices as points in object units and LightWave's axes: x is
// the model's -X, y its Z and z its Y, each over 256.
void PutFramePoints(std::string& out, const Model& model, int frame);

// An MDD point cache of every frame after the first, in LightWave's axes.
// Its first frame's time is 0, and each later one's the one before it plus
// 1 / the rate of the sequence that holds the frame before it (30 without
// one).
std::string BuildCache(const Model& model, const ClassFacts& facts);

// The texture coordinates written for a texture byte: the converter's
// truncation of u × 255 and of (1 - v) × 255 gives the byte back.
float ObjectU(uint8_t u);
float ObjectV(uint8_t v);

// The object file of a frame, "<mesh>_0000.lwo" and so on; with a cache,
// the one object "<mesh>.lwo" and the cache "<mesh>.mdd".
std::string ObjectName(const std::string& mesh, int frame);
std::string BaseObjectName(const std::string& mesh);
std::string CacheName(const std::string& mesh);

// The conversion script, <mesh>.mfs: directives, and the frames in order
// with each sequence before its first frame: an object line each, or with a
// cache the first frame's object line and #CACHE lines, one for each run of
// frames within a sequence. Warns when an object line would be too long for
// the converter.
std::string BuildScript(const std::string& mesh, const Model& model, const ClassFacts& facts, bool cache,
                        Warnings& warnings);

// The command, run in the folder, that converts it back.
std::string ConvertBackCommand(const std::string& mesh, const VertexFormat& format);
