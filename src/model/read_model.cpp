// Reading a model back from its files. Every size and index is checked
// before it is used: the files may be damaged or not ours.
#include <cstdio>

#include "core/platform.h"
#include "model/model.h"

static const uint8_t* Bytes(const std::string& text, size_t offset) {
  return reinterpret_cast<const uint8_t*>(text.data()) + offset;
}

static bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
  FILE* file = OpenInputFile(path.c_str());
  if (!file) {
    error = path + ": cannot be opened";
    return false;
  }
  bytes.clear();
  char buffer[65536];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, got);
  bool read = !ferror(file);
  fclose(file);
  if (!read) error = path + ": cannot be read";
  return read;
}

static bool HasHeader(const std::string& path, const std::string& bytes, size_t headerSize, std::string& error) {
  if (bytes.size() >= headerSize) return true;
  error = path + ": too short for its " + std::to_string(headerSize) + "-byte header";
  return false;
}

// The file holds exactly the records its header counts.
static bool HoldsRecords(const std::string& path, const std::string& bytes, size_t headerSize, size_t count,
                         size_t recordSize, const char* noun, std::string& error) {
  size_t expected = headerSize + count * recordSize;
  if (bytes.size() == expected) return true;
  error = path + ": " + std::to_string(bytes.size()) + " bytes, but its " + std::to_string(count) + " " + noun +
          " need " + std::to_string(expected);
  return false;
}

static bool ReadTriangles(const std::string& path, const std::string& bytes, Model& model, std::string& error) {
  if (!HasHeader(path, bytes, DataHeaderSize, error)) return false;
  const DataHeader header = LoadDataHeader(Bytes(bytes, 0));
  model.VertexCount = header.NumVertices;
  if (!HoldsRecords(path, bytes, DataHeaderSize, header.NumPolys, TriangleRecordSize, "triangles", error))
    return false;
  model.Triangles.resize(header.NumPolys);
  for (size_t j = 0; j < model.Triangles.size(); j++) {
    MeshTriangle& triangle = model.Triangles[j];
    triangle = LoadTriangle(Bytes(bytes, DataHeaderSize + j * TriangleRecordSize));
    for (uint16_t corner : triangle.VertexIndex) {
      if (corner < model.VertexCount) continue;
      error = path + ": triangle " + std::to_string(j) + " uses vertex " + std::to_string(corner) + " of " +
              std::to_string(model.VertexCount);
      return false;
    }
  }
  return true;
}

// The frame size tells the vertex format.
static bool ReadFrames(const std::string& path, const std::string& bytes, Model& model, std::string& error) {
  if (!HasHeader(path, bytes, AnivHeaderSize, error)) return false;
  const AnivHeader header = LoadAnivHeader(Bytes(bytes, 0));
  const size_t vertices = model.VertexCount;
  model.Format = nullptr;
  for (const VertexFormat* format : {&HighPrecisionVertices, &PackedVertices})
    if (!model.Format && header.FrameSize == format->RecordSize * vertices) model.Format = format;
  if (!model.Format) {
    error = path + ": frame size " + std::to_string(header.FrameSize) + " is not " +
            std::to_string(HighPrecisionVertices.RecordSize) + " x " + std::to_string(vertices) + " or " +
            std::to_string(PackedVertices.RecordSize) + " x " + std::to_string(vertices) + " vertices";
    return false;
  }
  if (header.NumFrames == 0) {
    error = path + ": holds no frames";
    return false;
  }
  if (!HoldsRecords(path, bytes, AnivHeaderSize, header.NumFrames, header.FrameSize, "frames", error)) return false;
  model.FrameCount = header.NumFrames;
  model.Vertices.resize(size_t(header.NumFrames) * vertices);
  const size_t recordSize = model.Format->RecordSize;
  for (size_t i = 0; i < model.Vertices.size(); i++)
    model.Vertices[i] = model.Format->Decode(Bytes(bytes, AnivHeaderSize + i * recordSize));
  return true;
}

bool ParseModel(const ModelBytes& files, Model& model, std::string& error) {
  return ReadTriangles(files.DataName, files.Data, model, error) && ReadFrames(files.AnivName, files.Aniv, model, error);
}

bool ReadModel(const std::string& prefix, Model& model, std::string& error) {
  ModelBytes files;
  files.DataName = prefix + "_d.3d";
  files.AnivName = prefix + "_a.3d";
  return ReadWholeFile(files.DataName, files.Data, error) && ReadWholeFile(files.AnivName, files.Aniv, error) &&
         ParseModel(files, model, error);
}

std::string ReadClassText(const std::string& prefix) {
  size_t slash = prefix.find_last_of("/\\");
  std::string mesh = prefix.substr(slash == std::string::npos ? 0 : slash + 1);
  std::string text, ignored;
  if (!ReadWholeFile(prefix + ".uc", text, ignored) && !ReadWholeFile(mesh + ".uc", text, ignored)) text.clear();
  return text;
}
