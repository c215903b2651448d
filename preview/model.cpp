// Reading a converted model back from its files. Every size and index is
// checked before it is used: the files may be damaged or not ours.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "preview.h"

constexpr size_t DataHeaderSize = 48;
constexpr size_t TriangleSize = 16;
constexpr size_t AnivHeaderSize = 4;
constexpr size_t VertexSize = 8;

static bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
  struct stat info;
  std::ifstream file(path, std::ios::binary);
  if (!file || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    error = path + ": cannot be opened";
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(file), {});
  if (file.bad()) {
    error = path + ": cannot be read";
    return false;
  }
  return true;
}

static unsigned Word(const std::string& bytes, size_t offset) {
  return static_cast<uint8_t>(bytes[offset]) | static_cast<uint8_t>(bytes[offset + 1]) << 8;
}

static bool ReadWithHeader(const std::string& path, size_t headerSize, std::string& bytes, std::string& error) {
  if (!ReadWholeFile(path, bytes, error)) return false;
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

static bool ReadTriangles(const std::string& path, Model& model, std::string& error) {
  std::string bytes;
  if (!ReadWithHeader(path, DataHeaderSize, bytes, error)) return false;
  size_t count = Word(bytes, 0);
  model.VertexCount = static_cast<int>(Word(bytes, 2));
  if (!HoldsRecords(path, bytes, DataHeaderSize, count, TriangleSize, "triangles", error)) return false;
  model.Triangles.resize(count);
  for (size_t j = 0; j < count; j++) {
    size_t at = DataHeaderSize + j * TriangleSize;
    MeshTriangle& triangle = model.Triangles[j];
    for (int k = 0; k < 3; k++) {
      triangle.Corners[k] = static_cast<uint16_t>(Word(bytes, at + 2 * k));
      if (triangle.Corners[k] >= model.VertexCount) {
        error = path + ": triangle " + std::to_string(j) + " uses vertex " + std::to_string(triangle.Corners[k]) +
                " of " + std::to_string(model.VertexCount);
        return false;
      }
    }
    triangle.Attributes = static_cast<uint8_t>(bytes[at + 6]);
    triangle.TextureNumber = static_cast<uint8_t>(bytes[at + 14]);
  }
  return true;
}

static bool ReadFrames(const std::string& path, Model& model, std::string& error) {
  std::string bytes;
  if (!ReadWithHeader(path, AnivHeaderSize, bytes, error)) return false;
  size_t frames = Word(bytes, 0);
  size_t frameSize = Word(bytes, 2);
  if (frameSize != VertexSize * model.VertexCount) {
    error = path + ": frame size " + std::to_string(frameSize) + " is not 8 x " + std::to_string(model.VertexCount) +
            " vertices";
    return false;
  }
  if (frames == 0) {
    error = path + ": holds no frames";
    return false;
  }
  if (!HoldsRecords(path, bytes, AnivHeaderSize, frames, frameSize, "frames", error)) return false;
  model.FrameCount = static_cast<int>(frames);
  model.Vertices.resize(frames * model.VertexCount);
  for (size_t i = 0; i < model.Vertices.size(); i++)
    for (int axis = 0; axis < 3; axis++)
      model.Vertices[i][axis] = static_cast<int16_t>(Word(bytes, AnivHeaderSize + i * VertexSize + 2 * axis));
  return true;
}

// The scripted sequences of the class file: every sequence line after "All"
// and "Still". Lines that do not read as one are passed over.
static void ReadSequences(const std::string& prefix, Model& model) {
  size_t slash = prefix.find_last_of("/\\");
  std::ifstream file(prefix.substr(slash == std::string::npos ? 0 : slash + 1) + ".uc", std::ios::binary);
  const std::string marker = "#forceexec MESH SEQUENCE ";
  int seen = 0;
  for (std::string line; std::getline(file, line);) {
    if (line.compare(0, marker.size(), marker) != 0 || ++seen <= 2) continue;
    size_t name = line.find(" SEQ=");
    size_t start = line.rfind(" STARTFRAME=");
    if (name == std::string::npos || start == std::string::npos || start < name) continue;
    char* end = nullptr;
    long frame = strtol(line.c_str() + start + 12, &end, 10);
    if (end == line.c_str() + start + 12 || frame < 0 || frame >= model.FrameCount) continue;
    std::string text = line.substr(name + 5, start - name - 5);
    text.erase(text.find_last_not_of(' ') + 1);
    model.Sequences.push_back({text, static_cast<int>(frame)});
  }
}

bool ReadModel(const std::string& prefix, Model& model, std::string& error) {
  if (!ReadTriangles(prefix + "_d.3d", model, error) || !ReadFrames(prefix + "_a.3d", model, error)) return false;
  ReadSequences(prefix, model);
  return true;
}
