// Run control: the command line, the run's lifecycle and the conversion
// script. The one layer that drives the others.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mesh/mesh.h"
#include "report/report.h"

// The command line, read once.
struct Options {
  bool DebugOutput = false;  // -d
  bool PauseAtExit = false;  // -w
  ConvertSettings Convert = {&HighPrecisionVertices, false};  // -p, -t
  const char* ScriptPath = nullptr;  // the last argument that is no option
  bool UnknownOption = false;  // the walk stopped at an option it does not know
};

// The vertex format shows in the banner, so -p is taken from every argument;
// the rest are walked from the left up to the first unknown option.
Options ReadOptions(int argc, char** argv);

// The entry routine; returns the process exit status (0 to 255).
int RunMain(int argc, char** argv);

// Reads the script, converts every frame, writes the model files and report.
// Returns only after a normal finish: whether it converted a frame.
bool ConvertScript(const char* scriptPath, const ConvertSettings& settings);

void ResetModelState();

// A script line holds at most this many characters; the rest of a longer
// one is read as the next line.
constexpr int MaxLineLength = 254;

// Names that a run takes from its script path.
struct ScriptNames {
  std::string DataPath;
  std::string AnivPath;
  std::string MeshName;
};

// None when the path's last component holds no ".mfs".
std::optional<ScriptNames> DeriveScriptNames(std::string_view scriptPath);

// What a script's directives set besides its sequences.
struct ScriptSettings {
  double Scale = 1.0;           // #SCALE
  ClassSettings Class;          // #PACKAGE, #EXPANDS, #LOD
  bool ObjectLineRead = false;  // #SCALE must come before the first object line
};

// Applies one '#' line of the script: #ANIM and #FPS to the sequence table,
// where numFrames is the number of frames converted so far, and the others
// to settings. A bad one ends the run.
void ApplyDirective(const char* line, int numFrames, ScriptSettings& settings);

// The leading decimal number of text (sign, digits, point, exponent), 0 when
// it has none; ReadRate keeps it as a 32-bit float.
double ReadDecimal(const char* text);
float ReadRate(const char* text);

// A name for the class file's package or parent class: an ASCII letter or
// '_', then letters, digits or '_', at most 63 characters.
bool IsClassName(std::string_view text);

// "off", or a style of 0 to 255 and an optional frame of 0 to 65535 in
// decimal digits, apart by blanks or tabs; none when text is neither.
std::optional<LodSetting> ReadLod(std::string_view text);
