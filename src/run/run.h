// Run control: the command line, the run's lifecycle and the conversion
// script. The one layer that drives the others.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The entry routine; returns the process exit status (0 to 255).
int RunMain(int argc, char** argv);

// Reads the script, converts every frame, writes the model files and report.
// Returns only after a normal finish.
void ConvertScript(const char* scriptPath);

void ResetModelState();

// Names that a run takes from its script path.
struct ScriptNames {
  std::string DataPath;
  std::string AnivPath;
  std::string MeshName;
};

// None when the path's last component holds no ".mfs".
std::optional<ScriptNames> DeriveScriptNames(std::string_view scriptPath);

// Applies one '#' line of the script to the sequence table.
void ApplyDirective(const char* line);

// The leading decimal number of text (sign, digits, point, exponent), 0 when
// it has none.
float ReadRate(const char* text);
