// Run control: the command line, the run's lifecycle and the conversion script.
#pragma once

#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "run/run_state.h"

// The entry routine; returns the process exit status (0 to 255).
int RunMain(int argc, char** argv);

// Prints the message and a line end, closes the script, releases the frame,
// pauses when asked and ends the process with status 255.
[[noreturn]] void FatalError(const char* message);

// Called by FatalError in place of ending the process, when set. A harness
// that must outlive a fatal error (a fuzzer) sets it and never returns from it.
extern void (*FatalErrorHook)();

// 0 without -w; else prompts and returns the byte of the key pressed.
int WaitForKey();

void PrintWarningSummary();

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

// True when text holds a byte 0x01-0x1F or 0x7F: names written into the class
// file must not break its lines.
bool HasControlCharacter(std::string_view text);

// Empties array and gives it room for count elements in one allocation,
// ending the run with message when memory runs out.
template <class T>
void ReserveArray(std::vector<T>& array, size_t count, const char* message) {
  array.clear();
  try {
    array.reserve(count);
  } catch (const std::bad_alloc&) {
    FatalError(message);
  }
}
