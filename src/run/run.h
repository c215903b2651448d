// Run control: the command line, the run's lifecycle and the conversion
// script. The one layer that drives the others.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mesh/mesh.h"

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
// Returns only after a normal finish.
void ConvertScript(const char* scriptPath, const ConvertSettings& settings);

void ResetModelState();

// Names that a run takes from its script path.
struct ScriptNames {
  std::string DataPath;
  std::string AnivPath;
  std::string MeshName;
};

// None when the path's last component holds no ".mfs".
std::optional<ScriptNames> DeriveScriptNames(std::string_view scriptPath);

// Applies one '#' line of the script to the sequence table; numFrames is the
// number of frames converted so far.
void ApplyDirective(const char* line, int numFrames);

// The leading decimal number of text (sign, digits, point, exponent), 0 when
// it has none.
float ReadRate(const char* text);
