// The conversion: objects into frames, frames into the model files, and the
// script's run through them to the class file and the console's closing
// reports.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "classfile/class_file.h"
#include "core/core.h"
#include "lwo/lwo.h"
#include "model/model.h"
#include "script/script.h"

// The model's extent in output units and output axes.
struct ModelBounds {
  int32_t MinX, MinY, MinZ;
  int32_t MaxX, MaxY, MaxZ;
};

// Outside the 16-bit range, so that the first vertex sets every bound.
constexpr ModelBounds NoBounds = {9999999, 9999999, 9999999, -9999999, -9999999, -9999999};

// Bounds that hold both.
ModelBounds Widened(const ModelBounds& a, const ModelBounds& b);

// One object as one frame: its vertex records, and the base frame's
// triangle records, as the model files store them. The conversion keeps
// one, whose memory serves every frame.
struct Frame {
  uint16_t NumPolys = 0;
  uint16_t NumVertices = 0;
  std::vector<uint8_t> Triangles;  // the base frame's only
  std::vector<uint8_t> Vertices;
  ModelBounds Bounds = NoBounds;
};

// What the script's directives set.
struct ScriptSettings {
  double Scale = 1.0;  // #SCALE: object units are multiplied by it
  std::string Package = "Tavrin";
  std::string Parent = "Decoration";
  std::optional<LodSetting> Lod;
  // #ANIM, #FPS and #GROUP, in order; their lengths are known at the end.
  std::vector<ClassSequence> Sequences;
  std::optional<std::array<std::string, 6>> Origin;     // #ORIGIN
  std::string ImportOptions;                            // #IMPORT
  std::optional<std::array<std::string, 3>> MeshScale;  // #MESHSCALE
  std::map<int, std::string> TextureOptions;            // #TEXTURE, by slot
  std::vector<ClassNotify> Notifies;                    // #NOTIFY
  std::vector<std::string> ExecLines;                   // #EXEC
  std::vector<std::string> Properties;                  // #PROPERTY
  bool ObjectLineRead = false;  // #SCALE must come before the first object line
};

// Applies one '#' line of the script: #ANIM and #FPS to the sequences, where
// numFrames is the number of frames converted so far, and the others to the
// settings; mesh is the mesh's name. A bad one stops the run.
void ApplyDirective(const char* line, int numFrames, const std::string& mesh, ScriptSettings& script, Report& report);

// One conversion, from the script's first line to the class file: made by
// ConvertScript, and handed to the stages that read or change it.
struct Conversion {
  const ::Settings& Settings;
  ::Report& Report;
  ScriptNames Names;
  ScriptSettings Script = {};
  SurfaceTable Surfaces = {};  // the first object's
  ModelBounds Bounds = NoBounds;  // of every vertex of every frame
  Frame Current = {};             // the frame of the object line being converted
  DataHeader Data = {};
  AnivHeader Aniv = {};
  bool FirstObject = true;  // no object loaded yet
  bool TextureFound = false;  // the base frame has texture bytes
  // Per surface, the base frame's triangles whose projected texture
  // coordinates the edge of the image moved.
  std::array<int, MaxSurfaces> EdgeCrossings = {};
};

// Loads the object file and makes the conversion's current frame of it: its
// vertices, and when it becomes the base frame its triangles. The first
// object loaded also gives the conversion its surfaces. False when the
// object has no points or no polygons; then no frame is made.
bool UnrealLoadLWO(ObjectFiles& files, const char* path, Conversion& conversion);

// Reads the script at scriptPath, converts every frame, writes the model
// files, the class file and the report. Returns whether it converted a
// frame; a fault stops the run.
bool ConvertScript(const char* scriptPath, const Settings& settings, Report& report);

// c × factor in double precision, truncated toward zero; -2^63 when the
// product is not a number or lies outside the 64-bit range.
int64_t TruncateProduct(double c, int factor);
// c × scale in double precision, then × factor as above, to its low 16 bits.
int16_t ToVertexCoordinate(float c, double scale, int factor);
uint8_t ToTextureCoordinate(double c);  // c × 255, low 8 bits

// The axis of a polygon of a cubic map: the largest component of its
// normal, from its corners 0, 1 and n - 1 as stored, turned as the texture
// is; ties go to X, then Y.
int CubicAxis(const ImageProjection& projection, const ObjectPoint& first, const ObjectPoint& second,
              const ObjectPoint& last);

// Gives a triangle of a projected surface its texture bytes, from its
// corners' points as read; cubicAxis is its polygon's for a cubic map. True
// when keeping a value to the image moved it by more than a byte's step.
bool ProjectTriangle(const ImageProjection& projection, const ObjectPoint* const (&corners)[3], int cubicAxis,
                     MeshTriangle& triangle);

// A triangle of a polygon: three of its corners, counted from 0.
using CornerTriangle = std::array<uint32_t, 3>;

// Appends the n - 2 triangles of a polygon of n >= 3 corners, whose point
// indices (all below points' size) are indices[0] to indices[n - 1]. A
// convex polygon becomes a fan from its first corner, a concave one is split
// by clipping ears, first ear first, and one without an ear (crossing itself,
// or without area) is fanned from there on.
void SplitPolygon(const std::vector<ObjectPoint>& points, const uint32_t* indices, uint32_t n,
                  std::vector<CornerTriangle>& triangles);

// The model files' writers: 1 when every byte reached the file, 0
// otherwise.
int WriteDataFile(const char* path, const DataHeader& header, const std::vector<uint8_t>& triangles);
int WriteAnivFile(const char* path, const AnivHeader& header, const std::vector<uint8_t>& vertices);
int AppendAnivFrame(const char* path, const std::vector<uint8_t>& vertices);
int UpdateAnivLength(const char* path, const AnivHeader& header);

// The class file of the finished conversion, and its writer, which stops
// the run when the file cannot be written.
ClassFile MakeClassFile(const Conversion& conversion);
void WriteClassFile(const ClassFile& file);

// Half the sum of the model's top's and bottom's distances from Z = 0, and
// the largest distance of its sides from the origin across, in object units.
double GetCollisionHeight(const ModelBounds& bounds);
double GetCollisionRadius(const ModelBounds& bounds);

// The console's closing reports.
void PrintSurfaceTable(const SurfaceTable& surfaces);
// Warns of each surface whose projected image the triangles cross the edge of.
void CheckEdgeCrossings(const SurfaceTable& surfaces, const std::array<int, MaxSurfaces>& crossings, Report& report);
void PrintBoundingBox(const ModelBounds& bounds, Report& report);
// Warns when the LOD frame lies at or beyond the model's last frame.
void CheckLodFrame(const std::optional<LodSetting>& lod, int numFrames, Report& report);
// Warns of each slot that #TEXTURE gives options but that imports no texture.
void CheckTextureOptions(const ClassFile& file, const ScriptSettings& script, Report& report);
