// What the chunk walk of LoadFile and the readers of each object format
// share. Internal to src/lwo.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "core/core.h"
#include "lwo/lwo.h"
#include "model/model.h"

// One load: what the file's chunks fill, how it is read, where its points
// go and where its trace goes.
struct ObjectLoad {
  LoadedObject& Object;
  const ReadingRules& Rules;
  const ObjectRole& Role;
  PointSink* Sink;
  ::Report& Report;
};

// A chunk of the form, its size checked against the form and the file.
struct Chunk {
  char Id[5];
  const uint8_t* Data;
  int32_t Size;
};

// The walk over a whole file block's chunks. Where FormsByType is set (LWO3),
// a FORM chunk of the file is taken, and traced, as a chunk whose id is its
// type, its data what follows the type.
struct ChunkWalk {
  const uint8_t* Block;
  int64_t FileLength, FormEnd, Cursor;
  ::Report& Report;
  bool FormsByType = false;
};

// Takes the next chunk and traces its line's start; false at the form's
// end. Every size is checked before anything is read by it.
bool NextChunk(ChunkWalk& walk, Chunk& chunk);

// The rest of a chunk's trace line: whether its reader takes it.
void TraceChunk(Report& report, bool handled);

// A reader of one kind of chunk, for a format whose load is Load. The
// first reader whose id, type and condition hold takes the chunk; a chunk
// that none takes is traced "IGNORING".
template <class Load>
struct ChunkReader {
  const char* Id;
  const char* Types;           // the 4-character types it takes, back to back; null: any
  bool (*When)(const Load&);   // null: always
  bool Handled;                // false: traced "IGNORING", but still read
  void (*Read)(Load& load, const uint8_t* data, int32_t size);
  bool (*Fits)(const uint8_t* data, int32_t size) = nullptr;  // whether its data is of the kind taken; null: any
};

// Surfaces and texture mapping come from the run's first object alone; a
// format's load holds the object's Load.
template <class FormatLoad>
bool FirstObject(const FormatLoad& load) {
  return load.Load.Role.FirstObject;
}

// A typed chunk begins with its type; one too short for it is handed to
// its reader, which refuses it.
inline bool OfType(const Chunk& chunk, const char* types) {
  if (!types || chunk.Size < 4) return true;
  for (; *types; types += 4)
    if (memcmp(chunk.Data, types, 4) == 0) return true;
  return false;
}

// Hands the chunk to the first of readers that takes it, and traces it;
// false, and nothing traced, when none does.
template <class Load>
bool OfferChunk(std::span<const ChunkReader<Load>> readers, const Chunk& chunk, Load& load, Report& report) {
  for (const ChunkReader<Load>& reader : readers) {
    if (strcmp(chunk.Id, reader.Id) != 0 || !OfType(chunk, reader.Types) || (reader.When && !reader.When(load)) ||
        (reader.Fits && !reader.Fits(chunk.Data, chunk.Size)))
      continue;
    TraceChunk(report, reader.Handled);
    reader.Read(load, chunk.Data, chunk.Size);
    return true;
  }
  return false;
}

template <class Load>
void ReadChunk(std::span<const ChunkReader<Load>> readers, const Chunk& chunk, Load& load, Report& report) {
  if (!OfferChunk(readers, chunk, load, report)) TraceChunk(report, false);
}

// One form type and how its chunks are read.
struct ObjectFormat {
  char FormType[5];
  ObjectKind Kind;
  void (*Read)(ChunkWalk& walk, ObjectLoad& load);
};

extern const ObjectFormat LwobFormat;
extern const ObjectFormat Lwo2Format;
extern const ObjectFormat Lwo3Format;

// Appends a PNTS chunk's points to the object's, present even when empty,
// and hands them to the sink.
void AppendPoints(ObjectLoad& load, const uint8_t* data, int32_t size);

// Under the rules a polygon may have to be a triangle. Inline, as the next
// one: they run for every polygon record.
inline void CheckCornerCount(uint32_t cornerCount, const ReadingRules& rules) {
  if (rules.TrianglesOnly && cornerCount != 3) FatalError("GrabPoly: Mesh must have only tris!\n");
}

// Counts a polygon record of cornerCount corners and its triangles; true when
// the polygon is to be kept: it draws something, the object's polygons are
// kept, and the triangle limit has not been passed.
inline bool CountPolygon(ObjectLoad& load, uint32_t cornerCount) {
  LoadedObject& object = load.Object;
  object.PolygonRecords++;
  if (cornerCount < 3) return false;
  object.TriangleCount += cornerCount - 2;
  return load.Role.MayBeBaseFrame && object.TriangleCount <= load.Rules.MaxTriangles;
}

// Whether nothing was left out for a limit: otherwise the converter refuses
// the object, and what refers to the points and polygons left out need not
// be worked out.
bool WithinLimits(const ObjectLoad& load);

// Adds a surface to the first object's, ending the run when the model could
// not give it a texture slot of its own.
SurfaceRecord& AddSurface(LoadedObject& object, std::string_view name);

// An LWO2 wrap mode: 0 reset, 1 repeat, 2 mirror, 3 edge; any other repeats.
ImageProjection::WrapMode WrapModeOf(uint16_t mode);

// Sub-chunks of SURF chunks, LWO2's BLOK and CLIP: a 4-character id, a
// 16-bit size and the data, padded to even.
struct SubChunk {
  std::string_view Id;
  const uint8_t* Data;
  const uint8_t* End;
};

// Takes the next sub-chunk; false when it runs past end.
bool TakeSubChunk(const uint8_t*& cursor, const uint8_t* end, SubChunk& sub);

// The message for a sub-chunk of a SURF chunk that runs past it, or is too
// short for what it holds.
inline constexpr char BadSurfaceSize[] = "GrabSurface: Invalid LWO - Bad sub-chunk size!\n";

// The at-th 16-bit word, 32-bit float or vector of three floats of a
// sub-chunk; what follows (an envelope) plays no part. A sub-chunk too short
// for it stops the run with badSize.
uint16_t SubChunkWord(const SubChunk& sub, const char* badSize, int at = 0);
double SubChunkFloat(const SubChunk& sub, const char* badSize, int at = 0);
Vec3 SubChunkVector(const SubChunk& sub, const char* badSize);

// Takes a NUL-terminated string padded to even; false when it has no NUL
// before end.
bool TakeString(const uint8_t*& cursor, const uint8_t* end, std::string_view& text);

// The text of a field: its bytes up to its first NUL, or all of them.
std::string_view LeadingText(const uint8_t* data, const uint8_t* end);

// Takes a NUL-terminated name (one without its NUL ends at end) and moves
// past it, its NUL and the pad NUL that makes it even.
std::string_view TakeName(const uint8_t*& cursor, const uint8_t* end);

// An image path's file name without its directories (any of separators ends
// them) and without anything from its first dot on. The name goes into the
// class file, where a line break would add commands: one with a control
// character ends the run with badCharacter.
std::string TextureNameOf(std::string_view path, const char* separators, const char* badCharacter);

// A colour's component as an LWOB COLR byte gives it: from 0 to 1.
inline double ColourByte(uint8_t byte) {
  return byte / 255.0;
}
