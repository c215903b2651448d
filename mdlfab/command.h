// mdlfab's command line and the top of its run: the one place that catches
// what stops the run.
#pragma once

#include "convert/convert.h"

// The command line, read once.
struct Options {
  Settings Run;                      // -p, -t
  bool DebugOutput = false;          // -d
  bool PauseAtExit = false;          // -w
  const char* ScriptPath = nullptr;  // the last argument that is no option
  bool UnknownOption = false;        // the walk stopped at an option it does not know
  bool Help = false;                 // the walk stopped at a call for help
};

// The vertex format shows in the banner, so -p is taken from every argument;
// the rest are walked from the left up to the first unknown option or call
// for help: --help, /? or an option whose second character is 'h'.
Options ReadOptions(int argc, char** argv);

// The entry routine; returns the process exit status (0 to 255).
int RunMain(int argc, char** argv);
