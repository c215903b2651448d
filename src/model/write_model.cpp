// The data file and the aniv file, each written to a scratch file beside it
// and renamed onto it only by a run that succeeds. Every write, flush and
// close is checked: a file that could not be written whole counts as one
// that could not be opened.
#include "core/platform.h"
#include "model/model.h"

// An empty frame's array has no storage: fwrite must not see its null pointer.
static bool WriteBytes(FILE* file, const uint8_t* bytes, size_t size) {
  return size == 0 || fwrite(bytes, 1, size, file) == size;
}

int WriteDataFile(OutputFile& file, const DataHeader& header, const std::vector<uint8_t>& triangles) {
  uint8_t bytes[DataHeaderSize];
  StoreDataHeader(header, bytes);
  if (!file.Open()) return 0;
  return file.Close(WriteBytes(file.Stream(), bytes, sizeof bytes) &&
                    WriteBytes(file.Stream(), triangles.data(), triangles.size()));
}

int WriteAnivFile(OutputFile& file, const AnivHeader& header, const std::vector<uint8_t>& vertices) {
  uint8_t bytes[AnivHeaderSize];
  StoreAnivHeader(header, bytes);
  if (!file.Open()) return 0;
  if (WriteBytes(file.Stream(), bytes, sizeof bytes) && WriteBytes(file.Stream(), vertices.data(), vertices.size()))
    return 1;
  file.Close(false);
  return 0;
}

// On the file's own thread, so that the next frame converts meanwhile.
int AppendAnivFrame(OutputFile& file, const std::vector<uint8_t>& vertices) {
  if (file.Append(vertices.data(), vertices.size())) return 1;
  file.Close(false);
  return 0;
}

int UpdateAnivLength(OutputFile& file, const AnivHeader& header) {
  uint8_t bytes[AnivHeaderSize];
  StoreAnivHeader(header, bytes);
  FILE* stream = file.Stream();
  return file.Close(stream && fseek(stream, 0, SEEK_SET) == 0 && WriteBytes(stream, bytes, sizeof bytes));
}
