// Reading a model back from its files. Every size and index is checked
// before it is used: the files may be damaged or not ours. A file is read
// only as far as its header announces, so a link to a device or a huge file
// is refused before it is read.
#include <algorithm>
#include <cstdio>

#include "core/platform.h"
#include "model/model.h"

// Reads a model's two files and turns them into a Model, stopping the run through FatalError at
// the first fault. ReadModelFile reads a file's header first and the rest only when the file's
// length equals the size that header announces. ReadTriangles and ReadFrames then check the header
// and length again before decoding. ReadTriangles must run first: it sets the vertex count that
// ReadFrames uses to tell the vertex format and to size the frames.
static const uint8_t* Bytes(const std::string& text, size_t offset) {
  return reinterpret_cast<const uint8_t*>(text.data()) + offset;
}

// Two triangles, for example, announce 48 + 2 × 16 = 80 bytes.
static uint64_t DataFileSize(const uint8_t* header) {
  return DataHeaderSize + uint64_t(LoadDataHeader(header).NumPolys) * TriangleRecordSize;
}

// Widened before multiplying: the two 16-bit fields would otherwise be multiplied as int, and
// 65535 × 65535 overflows it.
static uint64_t AnivFileSize(const uint8_t* header) {
  const AnivHeader aniv = LoadAnivHeader(header);
  return AnivHeaderSize + uint64_t(aniv.NumFrames) * aniv.FrameSize;
}

// Appends count bytes of the file to bytes; false when they cannot be read.
static bool Append(FILE* file, uint64_t count, std::string& bytes) {
  const size_t start = bytes.size();
  bytes.resize(start + count);
  return count == 0 || fread(bytes.data() + start, 1, count, file) == count;
}

static ModelFile ReadModelFile(const std::string& path, size_t headerSize, uint64_t (*announced)(const uint8_t*)) {
  FILE* stream = OpenInputFile(path.c_str());
  if (!stream) FatalError(path + ": cannot be opened");
  ModelFile file = {path, 0, ""};
  // A negative length means it could not be measured; the file then counts as unreadable.
  const int64_t length = GetFileLength(stream);
  bool read = length >= 0;
  if (read) {
    file.Length = static_cast<uint64_t>(length);
    // A file shorter than its header is read whole; CheckHeader rejects it later.
    read = Append(stream, std::min<uint64_t>(file.Length, headerSize), file.Bytes);
  }
  // Any other length stops the reading at the header, and CheckRecords later reports the mismatch.
  if (read && file.Length >= headerSize && announced(Bytes(file.Bytes, 0)) == file.Length)
    read = Append(stream, file.Length - headerSize, file.Bytes);
  fclose(stream);
  if (!read) FatalError(path + ": cannot be read");
  return file;
}

static void CheckHeader(const ModelFile& file, size_t headerSize) {
  if (file.Length < headerSize)
    FatalError(file.Name + ": too short for its " + std::to_string(headerSize) + "-byte header");
}

// The file holds exactly the records its header counts.
static void CheckRecords(const ModelFile& file, uint64_t (*announced)(const uint8_t*), size_t count, const char* noun) {
  // Passing this check also means Bytes holds the whole file, since the rest was read only on this
  // match.
  const uint64_t expected = announced(Bytes(file.Bytes, 0));
  if (file.Length != expected)
    FatalError(file.Name + ": " + std::to_string(file.Length) + " bytes, but its " + std::to_string(count) + " " +
               noun + " need " + std::to_string(expected));
}

static void ReadTriangles(const ModelFile& file, Model& model) {
  CheckHeader(file, DataHeaderSize);
  const DataHeader header = LoadDataHeader(Bytes(file.Bytes, 0));
  model.VertexCount = header.NumVertices;
  CheckRecords(file, DataFileSize, header.NumPolys, "triangles");
  model.Triangles.resize(header.NumPolys);
  for (size_t j = 0; j < model.Triangles.size(); j++) {
    MeshTriangle& triangle = model.Triangles[j];
    triangle = LoadTriangle(Bytes(file.Bytes, DataHeaderSize + j * TriangleRecordSize));
    // Every corner must index one of the header's vertices.
    for (uint16_t corner : triangle.VertexIndex)
      if (corner >= model.VertexCount)
        FatalError(file.Name + ": triangle " + std::to_string(j) + " uses vertex " + std::to_string(corner) + " of " +
                   std::to_string(model.VertexCount));
  }
}

// The frame size tells the vertex format.
static void ReadFrames(const ModelFile& file, Model& model) {
  CheckHeader(file, AnivHeaderSize);
  const AnivHeader header = LoadAnivHeader(Bytes(file.Bytes, 0));
  const size_t vertices = model.VertexCount;
  model.Format = nullptr;
  // High-precision (8 bytes) is tried before packed (4 bytes); with zero vertices both give a
  // frame size of 0 and high-precision wins.
  for (const VertexFormat* format : {&HighPrecisionVertices, &PackedVertices})
    if (!model.Format && header.FrameSize == format->RecordSize * vertices) model.Format = format;
  if (!model.Format)
    FatalError(file.Name + ": frame size " + std::to_string(header.FrameSize) + " is not " +
               std::to_string(HighPrecisionVertices.RecordSize) + " x " + std::to_string(vertices) + " or " +
               std::to_string(PackedVertices.RecordSize) + " x " + std::to_string(vertices) + " vertices");
  // A header counting no frames is refused even though its 4-byte length would match.
  if (header.NumFrames == 0) FatalError(file.Name + ": holds no frames");
  CheckRecords(file, AnivFileSize, header.NumFrames, "frames");
  model.FrameCount = header.NumFrames;
  // Frames lie back to back, so the records decode in one run: vertex 3 of the first
  // high-precision frame sits at 4 + 3 × 8 = 28.
  model.Vertices.resize(size_t(header.NumFrames) * vertices);
  const size_t recordSize = model.Format->RecordSize;
  for (size_t i = 0; i < model.Vertices.size(); i++)
    model.Vertices[i] = model.Format->Decode(Bytes(file.Bytes, AnivHeaderSize + i * recordSize));
}

Model ParseModel(const ModelBytes& files) {
  Model model;
  ReadTriangles(files.Data, model);
  ReadFrames(files.Aniv, model);
  return model;
}

ModelBytes ReadModelFiles(const std::string& prefix) {
  ModelBytes files;
  files.Data = ReadModelFile(prefix + DataFileSuffix, DataHeaderSize, DataFileSize);
  files.Aniv = ReadModelFile(prefix + AnivFileSuffix, AnivHeaderSize, AnivFileSize);
  return files;
}

Model ReadModel(const std::string& prefix) {
  return ParseModel(ReadModelFiles(prefix));
}
