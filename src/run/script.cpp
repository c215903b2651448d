// The conversion script, the frame loop and the finishing sequence.
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>

#include "core/core.h"
#include "core/platform.h"
#include "report/report.h"
#include "run/run.h"

constexpr char ScriptMagic[] = "MDLFAB";
constexpr char ScriptExtension[] = ".mfs";

// The script is read as a text file of the system it was written on: CR LF is
// one line end and Ctrl-Z ends the text. A read error ends it too, and is
// told when the line it cut is reached.
static bool ScriptEnded;
static bool ScriptFailed;

static int ReadScriptChar() {
  if (ScriptEnded) return EOF;
  int c = getc(State.Script);
  if (c == '\r') {
    int next = getc(State.Script);
    if (next == '\n') return '\n';
    if (next != EOF) ungetc(next, State.Script);
  }
  ScriptFailed = c == EOF && ferror(State.Script);
  if (c == EOF || c == 0x1A) {
    ScriptEnded = true;
    return EOF;
  }
  return c;
}

struct ScriptLine {
  std::string Text;
  bool Failed;  // a read error cut it
};

// Reads up to and including the next line end, at most MaxLineLength
// characters, and drops the line end. A NUL byte ends the line's text.
static ScriptLine ReadScriptLine() {
  char line[MaxLineLength + 2] = {};
  for (int length = 0; length < MaxLineLength;) {
    int c = ReadScriptChar();
    if (c == EOF) break;
    line[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  size_t length = strlen(line);
  if (length > 0 && line[length - 1] == '\n') line[length - 1] = '\0';
  return {line, ScriptFailed};
}

static bool IsObjectLine(const std::string& line) {
  return !line.empty() && line[0] != ';' && line[0] != '#';
}

// The script's lines, read as far ahead as the next object line, so that
// its file can be read while the object before it converts.
class ScriptLines {
 public:
  // The next line; false at the end of the script.
  bool Next(std::string& line) {
    if (ahead_.empty()) {
      if (ScriptEnded) return false;
      ahead_.push_back(ReadScriptLine());
    }
    ScriptLine next = std::move(ahead_.front());
    ahead_.pop_front();
    if (next.Failed) FatalError("Error reading scriptfile!\n");
    line = std::move(next.Text);
    return true;
  }

  // The object line that comes after the lines taken, if any.
  std::optional<std::string> NextObject() {
    for (const ScriptLine& line : ahead_)
      if (IsObjectLine(line.Text) && !line.Failed) return line.Text;
    while (!ScriptEnded) {
      ahead_.push_back(ReadScriptLine());
      if (ahead_.back().Failed) return std::nullopt;
      if (IsObjectLine(ahead_.back().Text)) return ahead_.back().Text;
    }
    return std::nullopt;
  }

 private:
  std::deque<ScriptLine> ahead_;
};

std::optional<ScriptNames> DeriveScriptNames(std::string_view scriptPath) {
  size_t slash = scriptPath.find_last_of("\\/");
  std::string_view lastComponent =
      slash == std::string_view::npos ? scriptPath : scriptPath.substr(slash + 1);
  size_t meshEnd = lastComponent.find(ScriptExtension);
  if (meshEnd == std::string_view::npos) return std::nullopt;
  std::string prefix(scriptPath.substr(0, scriptPath.find(ScriptExtension)));
  return ScriptNames{prefix + "_d.3d", prefix + "_a.3d", std::string(lastComponent.substr(0, meshEnd))};
}

void ResetModelState() {
  State.Bounds = NoBounds;
  State.Surfaces.SurfaceCount = 0;
}

static ScriptNames OpenScript(const char* scriptPath) {
  State.Script = scriptPath ? OpenInputFile(scriptPath) : nullptr;
  if (!State.Script) FatalError("Can't open scriptfile!\n");
  ScriptEnded = ScriptFailed = false;
  printf("Parsing script %s...\n", scriptPath);

  std::optional<ScriptNames> names = DeriveScriptNames(scriptPath);
  if (!names) FatalError("Scriptfile must have a .mfs extension!\n");
  if (HasControlCharacter(names->MeshName)) FatalError("Invalid character in script name!\n");

  for (const char* expected = ScriptMagic; *expected; expected++)
    if (ReadScriptChar() != *expected)
      FatalError(ScriptFailed ? "Error reading scriptfile!\n" : "Invalid scriptfile!\n");

  State.Sequences = SequenceTable{};
  State.Sequences.LastIndex = -1;
  ResetModelState();
  return *names;
}

// True when a triangle of the frame has a non-zero U of its first corner.
static bool FrameHasTextureMapping() {
  const std::vector<uint8_t>& triangles = State.FrameTriangles;
  for (size_t offset = 0; offset < triangles.size(); offset += TriangleRecordSize)
    if (LoadTriangle(&triangles[offset]).U[0] != 0) return true;
  return false;
}

// What the frame loop keeps for one run: the model files' headers, and what
// the base frame decided.
struct FrameLoop {
  DataHeader Data = {};
  AnivHeader Aniv = {};
  bool FirstObject = true;  // no object loaded yet
  bool TextureFound = false;
  uint16_t BaseNumPolys = 0;
  uint16_t BaseNumVertices = 0;
};

// Stores the frame just built: the base frame creates the model files, every
// later one must match it and is appended.
static void StoreFrame(const ScriptNames& names, const FrameCounts& counts, FrameLoop& loop) {
  AnivHeader& aniv = loop.Aniv;
  if (aniv.NumFrames == MaxFrames) FatalError("Too many frames - the model format holds at most 65535!\n");
  aniv.NumFrames++;
  loop.Data.NumPolys = counts.NumPolys;
  loop.Data.NumVertices = counts.NumVertices;
  if (aniv.NumFrames == 1) {
    loop.BaseNumPolys = counts.NumPolys;
    loop.BaseNumVertices = counts.NumVertices;
    if (!WriteDataFile(names.DataPath.c_str(), loop.Data))
      FatalError("Error writing data file - either the file is write-protected or the disk is full!\n");
    if (!WriteAnivFile(names.AnivPath.c_str(), aniv))
      FatalError("Error writing aniv file - either the file is write-protected or the disk is full!\n");
    loop.TextureFound = FrameHasTextureMapping();
    return;
  }
  if (counts.NumPolys != loop.BaseNumPolys) FatalError("Model does have the same number of polys as the base model!\n");
  if (counts.NumVertices != loop.BaseNumVertices)
    FatalError("Model does have the same number of vertices as the base model!\n");
  if (!AppendAnivFrame(names.AnivPath.c_str()))
    FatalError("Error appending to aniv file - either the file is write-protected or the disk is full!\n");
}

bool ConvertScript(const char* scriptPath, const ConvertSettings& options) {
  FrameLoop loop;
  ScriptSettings script;
  ScriptNames names = OpenScript(scriptPath);

  ScriptLines lines;
  for (std::string text; lines.Next(text);) {
    const char* line = text.c_str();
    if (line[0] == '\0' || line[0] == ';') continue;
    if (line[0] == '#') {
      ApplyDirective(line, loop.Aniv.NumFrames, script);
      continue;
    }
    script.ObjectLineRead = true;
    if (State.DebugOutput) printf("\n");
    printf("Converting %s as frame %d...\n", line, loop.Aniv.NumFrames);
    if (std::optional<std::string> next = lines.NextObject()) PrefetchFile(next->c_str());
    const ObjectRole role = {loop.FirstObject, loop.Aniv.NumFrames == 0};
    std::optional<FrameCounts> counts = UnrealLoadLWO(line, {options.Format, options.SplitPolygons, script.Scale}, role);
    loop.FirstObject = false;
    if (counts) {
      StoreFrame(names, *counts, loop);
    } else {
      // The animation is a frame shorter than the script says.
      printf("Can't read %s!\n", line);
      State.WarningCount++;
    }
    FreeFrameBuffers();
  }

  fclose(State.Script);
  State.Script = nullptr;
  PrintSurfaceTable();
  if (!loop.TextureFound) {
    printf("\nWARNING - No texture mapping information found!\n");
    State.WarningCount++;
  }
  AnivHeader& aniv = loop.Aniv;
  if (aniv.NumFrames == 0) {
    printf("\nNo files converted!\n");
    return false;
  }
  aniv.FrameSize = static_cast<uint16_t>(loop.Data.NumVertices * options.Format->RecordSize);
  if (!UpdateAnivLength(names.AnivPath.c_str(), aniv)) FatalError("Error updating length of file!\n");
  printf("\n%d frames -- %d vertices and %d tris per frame\n", aniv.NumFrames, loop.Data.NumVertices,
         loop.Data.NumPolys);
  PrintBoundingBox();
  CheckLodFrame(script.Class, aniv.NumFrames);
  // Written before the verdict, so that a class file that cannot be written
  // never follows a "Success!".
  WriteClassFile(names.MeshName, aniv.NumFrames, *options.Format, script.Class);
  PrintWarningSummary();
  return true;
}
