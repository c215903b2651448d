// The entry routine: banner, usage, options, and the run.
#include <cctype>
#include <cstdio>

#include "core/core.h"
#include "run/run.h"

// An option is an argument that begins with '-'; only its second character
// counts, in either case.
static char OptionLetter(const char* arg) {
  return static_cast<char>(toupper(static_cast<unsigned char>(arg[1])));
}

Options ReadOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; i++)
    if (argv[i][0] == '-' && OptionLetter(argv[i]) == 'P') options.Convert.Format = &PackedVertices;
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    if (arg[0] != '-') {
      options.ScriptPath = arg;
      continue;
    }
    switch (OptionLetter(arg)) {
      case 'D': options.DebugOutput = true; break;
      case 'P': break;
      case 'T': options.Convert.SplitPolygons = true; break;
      case 'W': options.PauseAtExit = true; break;
      default: options.UnknownOption = true; return options;
    }
  }
  return options;
}

int RunMain(int argc, char** argv) {
  State.DebugOutput = 0;
  State.PauseAtExit = 0;
  State.WarningCount = 0;
  const Options options = ReadOptions(argc, argv);

  printf("\nLWO to Unreal 3D model converter\n");
  printf("Version %s %s\n\n", "2.7", "Wed Mar 24 16:38:24 1999");
  printf("%s", options.Convert.Format->Banner);

  if (argc < 2) {
    printf("MDLFAB will take a bunch of Lightwave objects which\n");
    printf("have been textured using Mapwright and convert them to\n");
    printf("the Unreal 3D model format.  An UnrealScript .UC\n");
    printf("file is also generated.\n\n");
    printf("Usage: MDLFAB [options] <scriptname.mfs>\n");
    printf("Options: -d for extra debugging info\n");
    printf("         -p to write the standard packed vertex format\n");
    printf("         -t to split polygons with more than three corners into triangles\n");
    FatalError("         -w to pause when done (for running in a window)\n");
  }

  // The options left of an unknown one have taken effect when it stops the run.
  State.DebugOutput = options.DebugOutput;
  State.PauseAtExit = options.PauseAtExit;
  if (options.UnknownOption) FatalError("Unknown command line option!");

  FreeFrameBuffers();
  const bool converted = ConvertScript(options.ScriptPath, options.Convert);
  const int key = WaitForKey();
  // A batch that checks the status must not take a run without frames for done.
  return converted ? key : FatalStatus;
}
