// The data file and the aniv file. Every write, flush and close is checked: a
// file that could not be written whole counts as one that could not be opened.
#include "model/model.h"
#include "core/platform.h"

// An empty frame's array has no storage: fwrite must not see its null pointer.
static bool WriteBytes(FILE* file, const uint8_t* bytes, size_t size) {
  return size == 0 || fwrite(bytes, 1, size, file) == size;
}

// A header, then records: a file created anew.
static int WriteNewFile(const char* path, const uint8_t* header, size_t headerSize, const std::vector<uint8_t>& records) {
  FILE* file = OpenOutputFile(path, "wb");
  if (!file) return 0;
  return CloseWrittenFile(file, WriteBytes(file, header, headerSize) && WriteBytes(file, records.data(), records.size()));
}

int WriteDataFile(const char* path, const DataHeader& header, const std::vector<uint8_t>& triangles) {
  uint8_t bytes[DataHeaderSize];
  StoreDataHeader(header, bytes);
  return WriteNewFile(path, bytes, sizeof bytes, triangles);
}

int WriteAnivFile(const char* path, const AnivHeader& header, const std::vector<uint8_t>& vertices) {
  uint8_t bytes[AnivHeaderSize];
  StoreAnivHeader(header, bytes);
  return WriteNewFile(path, bytes, sizeof bytes, vertices);
}

int AppendAnivFrame(const char* path, const std::vector<uint8_t>& vertices) {
  FILE* file = OpenOutputFile(path, "ab");
  if (!file) return 0;
  return CloseWrittenFile(file, WriteBytes(file, vertices.data(), vertices.size()));
}

// Rewrites the header in place; the frames behind it stay as they are.
int UpdateAnivLength(const char* path, const AnivHeader& header) {
  FILE* file = OpenOutputFile(path, "r+b");
  if (!file) return 0;
  uint8_t bytes[AnivHeaderSize];
  StoreAnivHeader(header, bytes);
  return CloseWrittenFile(file, WriteBytes(file, bytes, sizeof bytes));
}
