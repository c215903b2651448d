// The data file and the aniv file. Every write, flush and close is checked: a
// file that could not be written whole counts as one that could not be opened.
#include "core/bytes.h"
#include "core/platform.h"
#include "core/state.h"
#include "mesh/mesh.h"

constexpr size_t DataHeaderSize = 48;
constexpr size_t AnivHeaderSize = 4;

void ResetHeaders() {
  State.Data = {0, 0, {0, 1}, {0x00010000, 0, 0, 0x01000000, 0x7F800000, 0x3F800000, 0x00010000, 0, 0, 0}};
  State.Aniv = {};
}

static void StoreDataHeader(uint8_t (&out)[DataHeaderSize]) {
  const DataHeader& header = State.Data;
  PutLittleWord(out, header.NumPolys);
  PutLittleWord(out + 2, header.NumVertices);
  PutLittleWord(out + 4, header.FixedWords[0]);
  PutLittleWord(out + 6, header.FixedWords[1]);
  for (int i = 0; i < 10; i++) PutLittleLong(out + 8 + 4 * i, header.FixedLongs[i]);
}

static void StoreAnivHeader(uint8_t (&out)[AnivHeaderSize]) {
  PutLittleWord(out, State.Aniv.NumFrames);
  PutLittleWord(out + 2, State.Aniv.FrameSize);
}

// An empty frame's array has no storage: fwrite must not see its null pointer.
static bool Put(FILE* file, const uint8_t* bytes, size_t size) {
  return size == 0 || fwrite(bytes, 1, size, file) == size;
}

static bool PutFrameVertices(FILE* file) {
  return Put(file, State.FrameVertices.data(), State.Data.NumVertices * VertexRecordSize());
}

int WriteDataFile(const char* path) {
  FILE* file = OpenOutputFile(path, "wb");
  if (!file) return 0;
  uint8_t header[DataHeaderSize];
  StoreDataHeader(header);
  bool written = Put(file, header, sizeof header) &&
                 Put(file, State.FrameTriangles.data(), State.Data.NumPolys * MeshTriangleSize);
  return CloseWrittenFile(file, written);
}

int WriteAnivFile(const char* path) {
  FILE* file = OpenOutputFile(path, "wb");
  if (!file) return 0;
  uint8_t header[AnivHeaderSize];
  StoreAnivHeader(header);
  return CloseWrittenFile(file, Put(file, header, sizeof header) && PutFrameVertices(file));
}

int AppendAnivFrame(const char* path) {
  FILE* file = OpenOutputFile(path, "ab");
  if (!file) return 0;
  return CloseWrittenFile(file, PutFrameVertices(file));
}

// Rewrites the header in place; the frames behind it stay as they are.
int UpdateAnivLength(const char* path) {
  FILE* file = OpenOutputFile(path, "r+b");
  if (!file) return 0;
  uint8_t header[AnivHeaderSize];
  StoreAnivHeader(header);
  return CloseWrittenFile(file, Put(file, header, sizeof header));
}
