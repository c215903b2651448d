// The data file and the aniv file. Every write, flush and close is checked: a
// file that could not be written whole counts as one that could not be opened.
#include "core/platform.h"
#include "core/state.h"
#include "mesh/mesh.h"

// An empty frame's array has no storage: fwrite must not see its null pointer.
static bool Put(FILE* file, const uint8_t* bytes, size_t size) {
  return size == 0 || fwrite(bytes, 1, size, file) == size;
}

static bool Put(FILE* file, const std::vector<uint8_t>& bytes) {
  return Put(file, bytes.data(), bytes.size());
}

int WriteDataFile(const char* path, const DataHeader& header) {
  FILE* file = OpenOutputFile(path, "wb");
  if (!file) return 0;
  uint8_t bytes[DataHeaderSize];
  StoreDataHeader(header, bytes);
  return CloseWrittenFile(file, Put(file, bytes, sizeof bytes) && Put(file, State.FrameTriangles));
}

int WriteAnivFile(const char* path, const AnivHeader& header) {
  FILE* file = OpenOutputFile(path, "wb");
  if (!file) return 0;
  uint8_t bytes[AnivHeaderSize];
  StoreAnivHeader(header, bytes);
  return CloseWrittenFile(file, Put(file, bytes, sizeof bytes) && Put(file, State.FrameVertices));
}

int AppendAnivFrame(const char* path) {
  FILE* file = OpenOutputFile(path, "ab");
  if (!file) return 0;
  return CloseWrittenFile(file, Put(file, State.FrameVertices));
}

// Rewrites the header in place; the frames behind it stay as they are.
int UpdateAnivLength(const char* path, const AnivHeader& header) {
  FILE* file = OpenOutputFile(path, "r+b");
  if (!file) return 0;
  uint8_t bytes[AnivHeaderSize];
  StoreAnivHeader(header, bytes);
  return CloseWrittenFile(file, Put(file, bytes, sizeof bytes));
}
