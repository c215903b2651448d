// Reading a converted model back from its files. Every size and index is
// checked before it is used: the files may be damaged or not ours.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "core/platform.h"
#include "preview.h"

constexpr size_t DataHeaderSize = 48;
constexpr size_t TriangleSize = 16;
constexpr size_t AnivHeaderSize = 4;
constexpr size_t VertexSize = 8;
constexpr size_t PackedVertexSize = 4;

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

static unsigned Word(const std::string& bytes, size_t offset) {
  return static_cast<uint8_t>(bytes[offset]) | static_cast<uint8_t>(bytes[offset + 1]) << 8;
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

// 8 bytes a vertex (three 16-bit coordinates and a pad word) or 4 (one word
// of 11, 11 and 10 bits, in units of 32, 32 and 64 of the 16-bit ones).
static bool ReadFrames(const std::string& path, const std::string& bytes, Model& model, std::string& error) {
  if (!HasHeader(path, bytes, AnivHeaderSize, error)) return false;
  size_t frames = Word(bytes, 0);
  size_t frameSize = Word(bytes, 2);
  const size_t vertices = model.VertexCount;
  size_t vertexSize = frameSize == VertexSize * vertices ? VertexSize : PackedVertexSize;
  if (frameSize != vertexSize * vertices) {
    error = path + ": frame size " + std::to_string(frameSize) + " is not 8 x " + std::to_string(vertices) +
            " or 4 x " + std::to_string(vertices) + " vertices";
    return false;
  }
  if (frames == 0) {
    error = path + ": holds no frames";
    return false;
  }
  if (!HoldsRecords(path, bytes, AnivHeaderSize, frames, frameSize, "frames", error)) return false;
  model.FrameCount = static_cast<int>(frames);
  model.Vertices.resize(frames * vertices);
  for (size_t i = 0; i < model.Vertices.size(); i++) {
    size_t at = AnivHeaderSize + i * vertexSize;
    std::array<int16_t, 3>& vertex = model.Vertices[i];
    if (vertexSize == VertexSize) {
      for (int axis = 0; axis < 3; axis++) vertex[axis] = static_cast<int16_t>(Word(bytes, at + 2 * axis));
      continue;
    }
    uint32_t word = Word(bytes, at) | Word(bytes, at + 2) << 16;
    // Each field is two's complement: shift it to the top, then back with its sign.
    vertex[0] = static_cast<int16_t>((static_cast<int32_t>(word << 21) >> 21) * 32);
    vertex[1] = static_cast<int16_t>((static_cast<int32_t>(word << 10) >> 21) * 32);
    vertex[2] = static_cast<int16_t>((static_cast<int32_t>(word) >> 22) * 64);
  }
  return true;
}

// UnrealScript's directives ignore case; word is given in lower case.
static bool SameWord(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < word.size(); i++)
    if (tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  return true;
}

static bool StartsWithWord(std::string_view text, std::string_view word) {
  return text.size() >= word.size() && SameWord(text.substr(0, word.size()), word) &&
         (text.size() == word.size() || isspace(static_cast<unsigned char>(text[word.size()])));
}

static std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  return text;
}

// Takes the leading word if it is word (in any case), then the blanks after it.
static bool TakeWord(std::string_view& text, std::string_view word) {
  if (!StartsWithWord(text, word)) return false;
  text = SkipBlanks(text.substr(word.size()));
  return true;
}

// The KEY=value parameters of a directive, keys in upper case. A value runs
// to the blanks before the next key, so a name may hold blanks.
static std::vector<std::pair<std::string, std::string_view>> Parameters(std::string_view text) {
  std::vector<std::pair<std::string, std::string_view>> parameters;
  for (size_t i = 0; i < text.size(); i++) {
    if (i > 0 && !isspace(static_cast<unsigned char>(text[i - 1]))) continue;
    size_t end = i;
    while (end < text.size() && (isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) end++;
    if (end == i || end == text.size() || text[end] != '=') continue;
    if (!parameters.empty()) {
      std::string_view& previous = parameters.back().second;
      previous = previous.substr(0, text.data() + i - previous.data());
    }
    std::string key(text.substr(i, end - i));
    for (char& c : key) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    parameters.push_back({key, text.substr(end + 1)});
    i = end;
  }
  for (auto& parameter : parameters) {
    std::string_view& value = parameter.second;
    while (!value.empty() && isspace(static_cast<unsigned char>(value.back()))) value.remove_suffix(1);
  }
  return parameters;
}

// The scripted sequences of a class file: "#exec" or "#forceexec" "MESH
// SEQUENCE" lines, in any case and spacing, other than All and Still. Lines
// that do not read as one are passed over.
static void ReadSequences(const std::string& text, Model& model) {
  size_t next = 0;
  for (size_t start = 0; start < text.size(); start = next) {
    size_t end = text.find('\n', start);
    next = end == std::string::npos ? text.size() : end + 1;
    std::string_view line = SkipBlanks(std::string_view(text).substr(start, next - start));
    if (!(TakeWord(line, "#exec") || TakeWord(line, "#forceexec")) || !TakeWord(line, "mesh") ||
        !TakeWord(line, "sequence"))
      continue;
    std::optional<std::string_view> name;
    std::string_view startFrame;
    for (const auto& [key, value] : Parameters(line)) {
      if (key == "SEQ") name = value;
      if (key == "STARTFRAME") startFrame = value;
    }
    if (!name || SameWord(*name, "all") || SameWord(*name, "still")) continue;
    std::string number(startFrame);
    char* stop = nullptr;
    long frame = strtol(number.c_str(), &stop, 10);
    if (number.empty() || *stop != '\0' || frame < 0 || frame >= model.FrameCount) continue;
    model.Sequences.push_back({std::string(*name), static_cast<int>(frame)});
  }
}

bool ParseModel(const ModelFiles& files, Model& model, std::string& error) {
  if (!ReadTriangles(files.DataName, files.Data, model, error) || !ReadFrames(files.AnivName, files.Aniv, model, error))
    return false;
  ReadSequences(files.ClassText, model);
  return true;
}

bool ReadModel(const std::string& prefix, Model& model, std::string& error) {
  ModelFiles files;
  files.DataName = prefix + "_d.3d";
  files.AnivName = prefix + "_a.3d";
  if (!ReadWholeFile(files.DataName, files.Data, error) || !ReadWholeFile(files.AnivName, files.Aniv, error))
    return false;
  // The class file beside the model files, else in the current directory.
  size_t slash = prefix.find_last_of("/\\");
  std::string mesh = prefix.substr(slash == std::string::npos ? 0 : slash + 1);
  std::string ignored;
  if (!ReadWholeFile(prefix + ".uc", files.ClassText, ignored)) ReadWholeFile(mesh + ".uc", files.ClassText, ignored);
  return ParseModel(files, model, error);
}
