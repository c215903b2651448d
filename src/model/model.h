// The model files: the data file (a header and the base frame's triangles)
// and the aniv file (a header and every frame's vertices), all numbers
// little-endian. The converter writes them; the preview and the extractor
// read them back. Nothing else knows their layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/core.h"
#include "core/platform.h"

// A model's files are named by a prefix: <prefix>_d.3d and <prefix>_a.3d.
constexpr char DataFileSuffix[] = "_d.3d";
constexpr char AnivFileSuffix[] = "_a.3d";

constexpr size_t DataHeaderSize = 48;
constexpr size_t AnivHeaderSize = 4;
constexpr size_t TriangleRecordSize = 16;

// The counts that the headers hold in 16 bits.
constexpr uint32_t MaxTriangles = 65535;
constexpr uint32_t MaxFrames = 65535;

// Texture slots: a triangle's texture number is its surface's place, and
// the class file imports a texture for each of at most this many surfaces.
constexpr int MaxSurfaces = 16;

// Object units per output unit: the vertices' coordinates are 1/256 units.
constexpr double OutputUnit = 0.00390625;

struct DataHeader {
  uint16_t NumPolys;
  uint16_t NumVertices;
};

struct AnivHeader {
  uint16_t NumFrames;
  uint16_t FrameSize;  // bytes a frame
};

// Bytes 4 to 47 of a data file, which this tool always writes the same.
extern const uint8_t DataHeaderFixedBytes[DataHeaderSize - 4];

void StoreDataHeader(const DataHeader& header, uint8_t* out);
void StoreAnivHeader(const AnivHeader& header, uint8_t* out);
DataHeader LoadDataHeader(const uint8_t* in);
AnivHeader LoadAnivHeader(const uint8_t* in);

// The attribute byte: the low two bits are one field, every higher bit a flag.
enum : uint8_t {
  AttrTwoSided = 1,
  AttrTranslucent = 2,
  AttrMasked = 3,
  AttrKindMask = 3,
  AttrModulated = 4,
  AttrPlaceholder = 8,
  AttrUnlit = 16,
  AttrFlat = 32,
  AttrEnvironment = 64,
  AttrNoFiltering = 128,
};

// The tags that a surface's name holds to give its triangles each part of
// the attribute byte. A name may hold several; their values combine by OR.
struct AttributeTag {
  const char* Tag;
  uint8_t Value;
};
extern const AttributeTag AttributeTags[9];

// One triangle record of the data file.
struct MeshTriangle {
  uint16_t VertexIndex[3];
  uint8_t Attributes;
  uint8_t Ordinal;  // the triangle's place modulo 255
  uint8_t U[3], V[3];  // texture bytes of corners 0, 1 and 2
  uint8_t TextureNumber;
  uint8_t Pad;
};

// The ordinal byte of the triangle at a place in the data file.
inline uint8_t TriangleOrdinal(size_t place) {
  return static_cast<uint8_t>(place % 255);
}

void StoreTriangle(const MeshTriangle& triangle, uint8_t* out);
MeshTriangle LoadTriangle(const uint8_t* in);

// A vertex in output units (1/256 object unit) and the engine's axes.
struct MeshVertex {
  int16_t X, Y, Z;
};

// One of the two ways the aniv file stores a vertex; chosen once per run.
struct VertexFormat {
  const char* Name;
  const char* Option;               // the converter's option that chooses it, or ""
  size_t RecordSize;
  uint32_t MaxVertices;             // so that a frame's size fits the aniv header
  const char* MeshScale[3];         // the class file's MESHMAP SCALE values of X, Y and Z
  void (*Encode)(const MeshVertex* vertices, size_t count, uint8_t* out);
  MeshVertex (*Decode)(const uint8_t* record);
};

// Three 16-bit coordinates and a pad word: the default.
extern const VertexFormat HighPrecisionVertices;
// The engine's standard format: one 32-bit word of 11, 11 and 10 bits.
extern const VertexFormat PackedVertices;

// The standard format's vertex word: x / 32 in bits 0-10, y / 32 in bits
// 11-21, z / 64 in bits 22-31, each rounded half away from zero and kept
// within its field.
uint32_t PackVertex(const MeshVertex& vertex);

// A model as its files hold it.
struct Model {
  const VertexFormat* Format;
  std::vector<MeshTriangle> Triangles;
  int VertexCount = 0;
  int FrameCount = 0;
  std::vector<MeshVertex> Vertices;  // frame after frame
};

// A model file as read: a name for messages, its length, and its bytes:
// all of them when its length is the one that its header announces, else
// no more than its header.
struct ModelFile {
  std::string Name;
  uint64_t Length = 0;
  std::string Bytes;
};

struct ModelBytes {
  ModelFile Data, Aniv;
};

// Checks every size and index before it is used: the files may be damaged
// or not ours. A fault stops the run with a one-line reason.
Model ParseModel(const ModelBytes& files);

// Reads <prefix>_d.3d and <prefix>_a.3d, each only when it is a regular
// file, and no more of it than its header announces.
ModelBytes ReadModelFiles(const std::string& prefix);

// Reads and parses them.
Model ReadModel(const std::string& prefix);

// The writers, into the scratch files of their outputs, each 1 when every
// byte reached the file, 0 otherwise: the data file whole, with its header
// and the base frame's triangle records; the aniv file's header and first
// frame's vertex records, the file left open; a later frame's vertex
// records; and the aniv header rewritten in place, the file closed. The
// run renames them onto their names once it has succeeded.
int WriteDataFile(OutputFile& file, const DataHeader& header, const std::vector<uint8_t>& triangles);
int WriteAnivFile(OutputFile& file, const AnivHeader& header, const std::vector<uint8_t>& vertices);
int AppendAnivFrame(OutputFile& file, const std::vector<uint8_t>& vertices);
int UpdateAnivLength(OutputFile& file, const AnivHeader& header);
