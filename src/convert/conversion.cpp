// The conversion script, the frame loop and the finish.
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <string>

#include "convert/convert.h"
#include "core/platform.h"

namespace {

// The script, read as a text file of the system it was written on: CR LF is
// one line end and Ctrl-Z ends the text. A read error ends it too, and is
// told when the line it cut is reached. Lines are read as far ahead as the
// next object line, so that its file can be read while the object before it
// converts.
class ScriptFile {
 public:
  explicit ScriptFile(const char* path) : file_(path ? OpenInputFile(path) : nullptr) {
    if (!file_) FatalError("Can't open scriptfile!\n");
  }
  ~ScriptFile() { Close(); }
  ScriptFile(const ScriptFile&) = delete;
  ScriptFile& operator=(const ScriptFile&) = delete;

  // Whether the script begins with the magic.
  bool ReadMagic() {
    for (const char* expected = ScriptMagic; *expected; expected++)
      if (ReadChar() != *expected) return false;
    return true;
  }
  bool Failed() const { return failed_; }

  // The next line; false at the end of the script.
  bool Next(std::string& line) {
    if (ahead_.empty()) {
      if (ended_) return false;
      ahead_.push_back(ReadLine());
    }
    Line next = std::move(ahead_.front());
    ahead_.pop_front();
    if (next.Failed) FatalError("Error reading scriptfile!\n");
    line = std::move(next.Text);
    return true;
  }

  // The object line that comes after the lines taken, if any.
  std::optional<std::string> NextObject() {
    for (const Line& line : ahead_)
      if (IsObjectLine(line.Text) && !line.Failed) return line.Text;
    while (!ended_) {
      ahead_.push_back(ReadLine());
      if (ahead_.back().Failed) return std::nullopt;
      if (IsObjectLine(ahead_.back().Text)) return ahead_.back().Text;
    }
    return std::nullopt;
  }

  void Close() {
    if (file_) fclose(file_);
    file_ = nullptr;
  }

 private:
  struct Line {
    std::string Text;
    bool Failed;  // a read error cut it
  };

  static bool IsObjectLine(const std::string& line) { return !line.empty() && line[0] != ';' && line[0] != '#'; }

  int ReadChar() {
    if (ended_) return EOF;
    int c = getc(file_);
    if (c == '\r') {
      int next = getc(file_);
      if (next == '\n') return '\n';
      if (next != EOF) ungetc(next, file_);
    }
    failed_ = c == EOF && ferror(file_);
    if (c == EOF || c == 0x1A) {
      ended_ = true;
      return EOF;
    }
    return c;
  }

  // Reads up to and including the next line end, at most MaxLineLength
  // characters, and drops the line end. A NUL byte ends the line's text.
  Line ReadLine() {
    char line[MaxLineLength + 2] = {};
    for (int length = 0; length < MaxLineLength;) {
      int c = ReadChar();
      if (c == EOF) break;
      line[length++] = static_cast<char>(c);
      if (c == '\n') break;
    }
    size_t length = strlen(line);
    if (length > 0 && line[length - 1] == '\n') line[length - 1] = '\0';
    return {line, failed_};
  }

  FILE* file_;
  bool ended_ = false, failed_ = false;
  std::deque<Line> ahead_;
};

// Checks the script's path and magic; the names the run takes from it.
ScriptNames OpenScript(const char* scriptPath, ScriptFile& script) {
  printf("Parsing script %s...\n", scriptPath);
  std::optional<ScriptNames> names = DeriveScriptNames(scriptPath);
  if (!names) FatalError("Scriptfile must have a .mfs extension!\n");
  if (HasControlCharacter(names->MeshName)) FatalError("Invalid character in script name!\n");
  if (!script.ReadMagic()) FatalError(script.Failed() ? "Error reading scriptfile!\n" : "Invalid scriptfile!\n");
  return *names;
}

// True when a triangle of the frame has a non-zero U of its first corner.
bool HasTextureMapping(const Frame& frame) {
  for (size_t offset = 0; offset < frame.Triangles.size(); offset += TriangleRecordSize)
    if (LoadTriangle(&frame.Triangles[offset]).U[0] != 0) return true;
  return false;
}

// Stores a frame: the base frame creates the model files, every later one
// must match it and is appended.
void StoreFrame(const Frame& frame, Conversion& conversion) {
  const ScriptNames& names = conversion.Names;
  AnivHeader& aniv = conversion.Aniv;
  DataHeader& data = conversion.Data;
  if (aniv.NumFrames == MaxFrames) FatalError("Too many frames - the model format holds at most 65535!\n");
  aniv.NumFrames++;
  if (aniv.NumFrames == 1) {
    data = {frame.NumPolys, frame.NumVertices};
    if (!WriteDataFile(names.DataPath.c_str(), data, frame.Triangles))
      FatalError("Error writing data file - either the file is write-protected or the disk is full!\n");
    if (!WriteAnivFile(names.AnivPath.c_str(), aniv, frame.Vertices))
      FatalError("Error writing aniv file - either the file is write-protected or the disk is full!\n");
    conversion.TextureFound = HasTextureMapping(frame);
    return;
  }
  if (frame.NumPolys != data.NumPolys) FatalError("Model does have the same number of polys as the base model!\n");
  if (frame.NumVertices != data.NumVertices)
    FatalError("Model does have the same number of vertices as the base model!\n");
  if (!AppendAnivFrame(names.AnivPath.c_str(), frame.Vertices))
    FatalError("Error appending to aniv file - either the file is write-protected or the disk is full!\n");
}

// Every line of the script: directives, and objects that become frames.
void ConvertFrames(ScriptFile& script, Conversion& conversion) {
  ObjectFiles files;
  for (std::string text; script.Next(text);) {
    const char* line = text.c_str();
    if (line[0] == '\0' || line[0] == ';') continue;
    if (line[0] == '#') {
      ApplyDirective(line, conversion.Aniv.NumFrames, conversion.Names.MeshName, conversion.Script, conversion.Report);
      continue;
    }
    conversion.Script.ObjectLineRead = true;
    conversion.Report.Trace("\n");
    printf("Converting %s as frame %d...\n", line, conversion.Aniv.NumFrames);
    if (std::optional<std::string> next = script.NextObject()) files.Prefetch(*next);
    if (UnrealLoadLWO(files, line, conversion)) {
      conversion.Bounds = Widened(conversion.Bounds, conversion.Current.Bounds);
      StoreFrame(conversion.Current, conversion);
    } else {
      // The animation is a frame shorter than the script says.
      conversion.Report.Warn("Can't read %s!\n", line);
    }
  }
}

// The reports, the aniv file's final header and the class file. Returns
// whether a frame was converted.
bool Finish(Conversion& conversion) {
  Report& report = conversion.Report;
  PrintSurfaceTable(conversion.Surfaces);
  CheckEdgeCrossings(conversion.Surfaces, conversion.EdgeCrossings, report);
  if (!conversion.TextureFound) report.Warn("\nWARNING - No texture mapping information found!\n");
  AnivHeader& aniv = conversion.Aniv;
  if (aniv.NumFrames == 0) {
    printf("\nNo files converted!\n");
    return false;
  }
  aniv.FrameSize = static_cast<uint16_t>(conversion.Data.NumVertices * conversion.Settings.Format->RecordSize);
  if (!UpdateAnivLength(conversion.Names.AnivPath.c_str(), aniv)) FatalError("Error updating length of file!\n");
  printf("\n%d frames -- %d vertices and %d tris per frame\n", aniv.NumFrames, conversion.Data.NumVertices,
         conversion.Data.NumPolys);
  PrintBoundingBox(conversion.Bounds, report);
  CheckLodFrame(conversion.Script.Lod, aniv.NumFrames, report);
  const ClassFile classFile = MakeClassFile(conversion);
  CheckTextureOptions(classFile, conversion.Script, report);
  // Written before the verdict, so that a class file that cannot be written
  // never follows a "Success!".
  WriteClassFile(classFile);
  report.PrintWarningSummary();
  return true;
}

}  // namespace

bool ConvertScript(const char* scriptPath, const Settings& settings, Report& report) {
  ScriptFile script(scriptPath);
  Conversion conversion{settings, report, OpenScript(scriptPath, script)};
  ConvertFrames(script, conversion);
  script.Close();
  return Finish(conversion);
}
