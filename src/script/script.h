// The conversion script's rules, which the converter reads by and the
// extractor writes by: its magic, its lines, the names taken from its path,
// and each directive's grammar, in one table.
#pragma once

#include <array>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "classfile/class_file.h"
#include "core/core.h"

// A script begins with these six characters.
constexpr char ScriptMagic[] = "MDLFAB";
// A script's path holds it; the mesh name ends before it.
constexpr char ScriptExtension[] = ".mfs";

// A script line holds at most this many characters; the rest of a longer
// one is read as the next line.
constexpr int MaxLineLength = 254;

// The sequences a script may open.
constexpr int MaxSequences = 128;

// The #NOTIFY, #EXEC and #PROPERTY lines that a script may hold of each.
constexpr int MaxRepeatedLines = 1024;

// Names that a run takes from its script path: the model files' prefix,
// and the mesh, which names the class file.
struct ScriptNames {
  std::string Prefix;
  std::string MeshName;
  std::string DataPath() const;
  std::string AnivPath() const;
  // A skin's file, <texture name>.pcx, beside the model files.
  std::string SkinPath(const std::string& textureName) const;
};

// None when the path's last component holds no ".mfs".
std::optional<ScriptNames> DeriveScriptNames(std::string_view scriptPath);

// The script file of a mesh, "<mesh>.mfs".
std::string ScriptFileName(const std::string& mesh);

// Whether a line names an object: it is neither empty, nor a comment (';'),
// nor a directive ('#').
bool IsObjectLine(std::string_view line);

// A script, read as a text file of the system it was written on: CR LF is
// one line end and Ctrl-Z ends the text. A read error ends it too, and is
// told when the line it cut is reached. Lines are read as far ahead as the
// next object line, so that its file can be read while the object before
// it converts.
class ScriptFile {
 public:
  // Stops the run when there is no path or the file cannot be opened.
  explicit ScriptFile(const char* path);
  ~ScriptFile();
  ScriptFile(const ScriptFile&) = delete;
  ScriptFile& operator=(const ScriptFile&) = delete;

  // Whether the script begins with the magic; the first line is what
  // follows it.
  bool ReadMagic();
  bool Failed() const { return failed_; }

  // The next line; false at the end of the script.
  bool Next(std::string& line);

  // The object line that comes after the lines taken, if any.
  std::optional<std::string> NextObject();

  void Close();

 private:
  struct Line {
    std::string Text;
    bool Failed;  // a read error cut it
  };
  int ReadChar();
  Line ReadLine();

  FILE* file_;
  bool ended_ = false, failed_ = false;
  std::deque<Line> ahead_;
};

// What the script's directives set.
struct ScriptSettings {
  double Scale = 1.0;  // #SCALE: object units are multiplied by it
  std::string Package = "Tavrin";
  std::string Parent = "Decoration";
  std::optional<LodSetting> Lod;
  // #ANIM, #FPS and #GROUP, in order; their lengths are known at the end.
  std::vector<ClassSequence> Sequences;
  std::optional<std::array<std::string, 6>> Origin;     // #ORIGIN
  std::string ImportOptions;                            // #IMPORT
  std::optional<std::array<std::string, 3>> MeshScale;  // #MESHSCALE
  std::map<int, std::string> TextureOptions;            // #TEXTURE, by slot
  std::vector<ClassNotify> Notifies;                    // #NOTIFY
  std::vector<std::string> ExecLines;                   // #EXEC
  std::vector<std::string> Properties;                  // #PROPERTY
  std::optional<std::string> ColourSkin;                // #COLORSKIN: the skin that plain colours are painted into
  bool Skins = false;                                   // #SKINS: skins made of the object's images
  std::optional<long> Reduce;                           // #REDUCE: the vertices that the base mesh is reduced to
};

// Where in the run a directive line stands.
struct DirectivePlace {
  long FramesConverted;    // #ANIM opens a sequence there
  bool ObjectLineRead;     // some directives must come before the first object line
  bool BaseConverted;      // the base object has converted: frames may be made of it
  std::string_view Mesh;   // #EXEC may not say the converter's own lines for it
  long MaxVertices;        // the vertex format's limit
};

// The axes of a point cache: LightWave's (+Y up, left-handed), or
// right-handed with Z or with Y up.
enum class CacheAxes { LightWave, ZUp, YUp };

// #CACHE: frames from a point cache, the whole of it or a range of its
// frames, counted from 0, both included.
struct CacheLine {
  std::string Path;  // as written, without quotes
  std::optional<std::pair<long, long>> Range;
  CacheAxes Axes = CacheAxes::LightWave;
};

// #MORPH: a frame of the base object's points moved by morph maps, each
// by its weight.
struct MorphLine {
  std::string Text;  // the argument as written
  std::vector<std::pair<std::string, double>> Maps;
};

// A directive line that makes frames rather than settings.
using FrameLine = std::variant<CacheLine, MorphLine>;

// Applies one '#' line of the script to the settings, or returns the frames
// it asks for. A bad one stops the run; other '#' lines are skipped.
std::optional<FrameLine> ApplyDirective(const char* line, const DirectivePlace& place, ScriptSettings& settings,
                                        Report& report);

// The argument of a '#' line whose keyword follows the '#' directly: the
// text after the one character that follows the keyword. Null when the line
// is no such directive.
const char* DirectiveArgument(const char* line, const char* keyword);

// A word of #CACHE and #MORPH: written as it stands, or in double quotes
// when it holds a blank, a tab, '=' or '"' at its start.
std::string QuotedWord(std::string_view word);

// The line "#<keyword> <argument>" and its line end, as a script holds it.
std::string DirectiveLine(std::string_view keyword, std::string_view argument);

// Whether a script can carry the directive's argument: its line fits a
// script line, and the directive takes the argument as it stands, for the
// mesh. The extractor asks this of every line it writes.
bool DirectiveTakes(std::string_view keyword, std::string_view argument, std::string_view mesh);

// #FPS: the leading decimal number, kept as a 32-bit float.
float ReadRate(const char* text);

// A name for the class file's package, parent class, group or notify
// function: an ASCII letter or '_', then letters, digits or '_', at most 63
// characters.
bool IsClassName(std::string_view text);

// A number of #ORIGIN, #MESHSCALE and #NOTIFY: an optional '-', digits, and
// an optional '.' with digits; at most 31 characters.
bool IsScriptNumber(std::string_view text);

// The words of text, apart by blanks and tabs.
std::vector<std::string_view> Words(std::string_view text);
