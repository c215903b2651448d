// The conversion: objects into frames, frames into the model files, and the
// script's run through them to the class file and the console's closing
// reports.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classfile/class_file.h"
#include "core/core.h"
#include "core/platform.h"
#include "lwo/lwo.h"
#include "model/model.h"
#include "script/script.h"

// The choices of the command line that the conversion follows.
struct Settings {
  const VertexFormat* Format = &HighPrecisionVertices;  // -p: the packed vertices
  bool SplitPolygons = false;                           // -t
};

// What the converter says of a vertex format: its banner line, and its
// message for a frame with more vertices than the format holds.
struct FormatTexts {
  const char* Banner;
  const char* TooManyVertices;
};
FormatTexts TextsOf(const VertexFormat& format);

// The model's extent in output units and output axes.
struct ModelBounds {
  int32_t MinX, MinY, MinZ;
  int32_t MaxX, MaxY, MaxZ;
};

// Outside the 16-bit range, so that the first vertex sets every bound.
constexpr ModelBounds NoBounds = {9999999, 9999999, 9999999, -9999999, -9999999, -9999999};

// Bounds that hold both.
ModelBounds Widened(const ModelBounds& a, const ModelBounds& b);

// c × factor in double precision, truncated toward zero; -2^63 when the
// product is not a number or lies outside the 64-bit range.
int64_t TruncateProduct(double c, int factor);
// c × scale in double precision, then × factor as above, to its low 16 bits.
int16_t ToVertexCoordinate(float c, double scale, int factor);
uint8_t ToTextureCoordinate(double c);  // c × 255, low 8 bits

// One frame: its points' and triangles' counts as read, its vertex
// records, as the aniv file stores them, and their bounds; in a reduction's
// first pass also its points as read.
struct Frame {
  uint32_t NumVertices = 0;
  uint32_t NumPolys = 0;
  std::vector<uint8_t> Vertices;
  ModelBounds Bounds = NoBounds;
  std::vector<ObjectPoint> Points;
};

// Which of a frame's points become vertices: all of them, or in a
// reduction's second pass those kept, in order. In its first pass the
// frame keeps its points as read.
struct PointChoice {
  bool KeepPoints = false;
  const std::vector<uint32_t>* Kept = nullptr;
};

// Makes a frame of an object's points as they are read: each block
// converted (scaled, into output units and axes), measured and encoded while
// it is in cache. Points past the format's limit are only looked at for the
// overflow warning.
class FrameBuilder : public PointSink {
 public:
  FrameBuilder(double scale, const VertexFormat& format, const PointChoice& choice = {})
      : scale_(scale), format_(format), choice_(choice) {}
  void TakePoints(uint64_t first, const float* x, const float* y, const float* z, uint32_t count) override;
  void Expect(uint64_t total) override;
  // Whether a point lay beyond ±128 units once scaled, which the vertices
  // cannot hold.
  bool Overflowed() const { return overflowed_; }
  // The frame of the points taken, of numPolys triangles.
  Frame Finish(uint64_t numPoints, uint32_t numPolys);
  // Takes a frame made before back, so that its room serves the next.
  void Recycle(Frame&& used) {
    frame_.Vertices = std::move(used.Vertices);
    frame_.Points = std::move(used.Points);
  }

 private:
  // Converts points, the first of them to be vertex record `at`.
  void Convert(uint64_t at, const float* x, const float* y, const float* z, uint32_t count);

  double scale_;
  const VertexFormat& format_;
  PointChoice choice_;
  Frame frame_;
  bool overflowed_ = false;
};

// The surfaces of the run's first object: surface i belongs to the
// triangles whose Surface is i + 1. Each takes a texture slot: its own,
// unless the object has more surfaces than slots or a colour skin is
// painted; then surfaces of one texture name and attribute byte share one.
struct SurfaceRow {
  std::string Name;  // as the object names it
  uint8_t Attributes = 0;
  std::optional<std::string> TextureName;     // the colour skin's, when painted
  std::optional<std::string> ImagePath;       // as the object stores it
  std::optional<ImageProjection> Projection;  // made sound
  // The texture bytes of its colour's block, when painted.
  std::optional<std::array<uint8_t, 2>> Painted;
  uint8_t Slot = 0;
};
struct SkinSlot {
  std::optional<std::string> TextureName;
  uint8_t Attributes = 0;
};
// A skin that plain colours are painted into: the colours, palette index 1
// on, and how many surfaces took them.
struct ColourSkin {
  std::string Name;
  std::vector<std::array<uint8_t, 3>> Colours;
  int Surfaces = 0;
};
struct SurfaceTable {
  std::vector<SurfaceRow> Surfaces;
  std::vector<SkinSlot> Slots;
  std::optional<ColourSkin> Painted;  // when a surface was painted
  // Whether the object's triangles take their surfaces' attribute bytes and
  // texture numbers: an LWOB object's when it maps textures by a UVCV chunk
  // or a projection, every LWO2 and LWO3 object's.
  bool TakenByTriangles = false;
};

// The attribute byte that the tags in a surface name give.
uint8_t AttributesOf(std::string_view surfaceName);

// A projection's fields as a file gives them, made sound: a size component of
// 0 or not finite counts as 1, and so does a wrap count that is not above 0
// or not finite.
ImageProjection SoundProjection(ImageProjection projection);

// The surface table of the run's first object. Warns of each surface whose
// image is placed in a way that gives no texture coordinates. With a colour
// skin's name, the surfaces without an image whose triangles take their
// slots are painted. Stops the run when more slots than the model holds
// are left.
SurfaceTable MakeSurfaceTable(const LoadedObject& object, const std::optional<std::string>& colourSkin,
                              Report& report);

// A skin file to write beside the model files.
struct SkinFile {
  std::string Path;
  std::string Bytes;
};

// The colour skin as a PCX file: 128 x 128 texels, colour k filling the
// 8 x 8 block at column k mod 16 and row k div 16 in palette index k + 1.
std::string ColourSkinPcx(const ColourSkin& skin);

// The skins of the slots whose texture names come from the first object's
// images (objectPath its path), each found beside the object or in a folder
// above it, made the engine's kind of PCX; prints a line for each and warns
// of the images that give none.
std::vector<SkinFile> MakeSkins(const SurfaceTable& surfaces, const std::string& objectPath, const ScriptNames& names,
                                Report& report);

// The base frame's triangle records, as the data file stores them, and of
// each triangle its surface (of the object's, counted from 1) and whether
// the edge of the image moved its projected texture coordinates.
struct BaseMesh {
  std::vector<uint8_t> Triangles;
  std::vector<uint32_t> Corners;  // each triangle's three points in full, which a record holds in 16 bits
  std::vector<int32_t> TriangleSurfaces;
  std::vector<uint8_t> CrossesEdge;
};

// How many triangles of each of the surfaces cross the edge of their image.
std::vector<int> CountEdgeCrossings(const BaseMesh& mesh, size_t surfaces);

// The base mesh reduced: its triangles left, on the points kept, which
// become the vertices in their order.
struct ReducedMesh {
  BaseMesh Mesh;
  std::vector<uint32_t> KeptPoints;
};

// Reduces the base mesh of pointCount points to at most target points
// used and MaxTriangles triangles, judged over the sample frames' points
// as read (frames[0] the base object's); stops the run when it cannot.
ReducedMesh ReduceMesh(const BaseMesh& mesh, uint32_t pointCount, const std::vector<std::vector<ObjectPoint>>& frames,
                       uint32_t target);

// The frames that a reduction judges by: those whose index is a multiple of
// Step, the smallest power of two that leaves at most MaxSamples of them.
struct SampleFrames {
  static constexpr size_t MaxSamples = 16;
  long Step = 1;
  std::vector<std::pair<long, std::vector<ObjectPoint>>> Frames;
  // Keeps frame `index`'s points when it is one.
  void Offer(long index, const std::vector<ObjectPoint>& points);
};

// Builds the base frame's triangles: each polygon split (-t) in order;
// with surfaces (the first object's, when its triangles take them) their
// attribute bytes, texture numbers and texture bytes, from the corners'
// coordinates or the surface's projected image.
BaseMesh BuildTriangles(const LoadedObject& object, const SurfaceTable* surfaces);

// The largest base object that #REDUCE takes.
constexpr uint64_t MaxReducedPoints = 262143, MaxReducedTriangles = 524287;

// How frames are made: the script's scale, the vertex format, and which
// points become vertices.
struct FrameMaking {
  double Scale;
  const VertexFormat& Format;
  const PointChoice& Choice;
};

// How the run reads an object line's object at this point.
struct ObjectReading {
  const ::Settings& Settings;
  const FrameMaking& Making;
  bool FirstObject;                // it gives the surfaces
  bool BaseFrame;                  // no frame yet: it gives the triangles
  const SurfaceTable* Surfaces;    // the first object's, once read
  const std::optional<std::string>& ColourSkin;  // #COLORSKIN
  bool Reducing;                   // #REDUCE: larger objects are read
};

// What frames from a point cache or from morph maps are made of: the base
// object's points as read, its morph maps and its triangle count.
struct BaseObject {
  std::vector<ObjectPoint> Points;
  std::vector<MorphMap> MorphMaps;
  uint32_t Triangles = 0;
};

// What an object line gave.
struct LoadedFrame {
  std::optional<SurfaceTable> Surfaces;  // the first object's
  std::optional<::Frame> Frame;          // none when the object has no points or no polygons
  std::optional<BaseMesh> Mesh;          // the base frame's triangles
  std::optional<BaseObject> Base;        // the base frame's object
};

// Makes a frame of points, warning when one lies beyond ±128 units once
// scaled.
Frame MakeFrame(const ObjectPoint* points, size_t count, const FrameMaking& making, uint32_t numPolys, Report& report);

// The frames of a #CACHE line, each cache frame of its range read in turn
// and handed to store; nextFrame is the model frame that the first becomes.
void CacheFrames(const CacheLine& line, const BaseObject& base, const FrameMaking& making, long nextFrame,
                 Report& report, const std::function<void(const Frame&)>& store);

// The frame of a #MORPH line: the base object's points moved by the morph
// maps that it names; nextFrame is the model frame that it becomes.
Frame MorphFrame(const MorphLine& line, const BaseObject& base, const FrameMaking& making, long nextFrame,
                 Report& report);

// Loads the object file and makes a frame of it; the first object also
// gives the surfaces, and the base frame its triangles.
LoadedFrame UnrealLoadLWO(ObjectFiles& files, const char* path, const ObjectReading& reading, Report& report);

// Reads the script at scriptPath, converts every frame, writes the model
// files, the class file and the report. Returns whether it converted a
// frame; a fault stops the run.
bool ConvertScript(const char* scriptPath, const Settings& settings, Report& report);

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

// A reduction's two passes: the first reads every frame, keeps the base
// mesh and the sample frames and writes nothing; the second writes the
// reduced mesh and each frame's kept points.
struct Reduction {
  BaseMesh Mesh;
  uint32_t Points = 0;  // the base object's
  SampleFrames Samples;
  std::vector<long> LineFrames;  // the first pass's
  std::optional<ReducedMesh> Reduced;  // in the second pass
};

// What the finish of a run needs of it. Its outputs are written to scratch
// files, which replace the files of their names only when the run succeeds.
struct Conversion {
  Conversion(const ::Settings& settings, ScriptNames names)
      : Settings(settings), Names(std::move(names)), DataFile(Names.DataPath()), AnivFile(Names.AnivPath()),
        ClassOutput(ClassFileName(Names.MeshName)) {}
  const ::Settings& Settings;
  ScriptNames Names;
  OutputFile DataFile, AnivFile, ClassOutput;
  ScriptSettings Script = {};
  SurfaceTable Surfaces = {};     // the first object's
  ModelBounds Bounds = NoBounds;  // of every vertex of every frame
  DataHeader Data = {};           // the base frame's counts
  AnivHeader Aniv = {};
  bool TextureFound = false;      // the base frame has texture bytes
  std::optional<BaseObject> Base;  // once the base frame has converted
  std::vector<int> EdgeCrossings;  // by surface
  std::string FirstObject;         // its path: its images are looked for from there
  std::vector<std::unique_ptr<OutputFile>> Skins;
  uint32_t BaseVertices = 0, BasePolys = 0;  // the base frame's counts as read, which every frame has
  PointChoice Choice;              // which points become vertices
  std::vector<long> LineFrames;    // the frames that each frame line gave
  std::optional<Reduction> Reducing;  // when #REDUCE reduces the base mesh
};

// Why the class file cannot be written or put in place.
inline constexpr char ClassFileFailed[] =
    "Can't open .UC file for writing - either the file is write-protected or the disk is full!\n";

// The class file of the finished conversion, and its writer into its
// output's scratch file, which stops the run when it cannot be written.
ClassFile MakeClassFile(const Conversion& conversion);
void WriteClassFile(OutputFile& output, const ClassFile& file);

// Half the sum of the model's top's and bottom's distances from Z = 0, and
// the largest distance of its sides from the origin across, in object units.
double GetCollisionHeight(const ModelBounds& bounds);
double GetCollisionRadius(const ModelBounds& bounds);

// The console's closing reports.
void PrintSurfaceTable(const SurfaceTable& surfaces);
// Warns of each surface whose projected image the triangles cross the edge of.
void CheckEdgeCrossings(const SurfaceTable& surfaces, const std::vector<int>& crossings, Report& report);
void PrintBoundingBox(const ModelBounds& bounds, Report& report);
// Warns when the LOD frame lies at or beyond the model's last frame.
void CheckLodFrame(const std::optional<LodSetting>& lod, int numFrames, Report& report);
// Warns of each slot that #TEXTURE gives options but that imports no texture.
void CheckTextureOptions(const ClassFile& file, const ScriptSettings& script, Report& report);
