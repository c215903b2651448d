// The entry routine: banner, usage, options, and the run.
#include <cctype>
#include <cstdio>

#include "core/core.h"
#include "mesh/mesh.h"
#include "run/run.h"

// An option is an argument that begins with '-'; only its second character
// counts, in either case.
static char OptionLetter(const char* arg) {
  return static_cast<char>(toupper(static_cast<unsigned char>(arg[1])));
}

// The vertex format shows in the banner, so it is decided before the options
// are walked.
static bool AnyOption(int argc, char** argv, char letter) {
  for (int i = 1; i < argc; i++)
    if (argv[i][0] == '-' && OptionLetter(argv[i]) == letter) return true;
  return false;
}

int RunMain(int argc, char** argv) {
  State.DebugOutput = 0;
  State.PauseAtExit = 0;
  State.WarningCount = 0;
  State.PackedVertices = AnyOption(argc, argv, 'P');
  State.SplitPolygons = 0;

  printf("\nLWO to Unreal 3D model converter\n");
  printf("Version %s %s\n\n", "2.7", "Wed Mar 24 16:38:24 1999");
  printf(State.PackedVertices ? "Standard precision models enabled!\n\n" : "High precision models enabled!\n\n");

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

  const char* scriptPath = nullptr;
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    if (arg[0] != '-') {
      scriptPath = arg;
      continue;
    }
    switch (OptionLetter(arg)) {
      case 'D': State.DebugOutput = 1; break;
      case 'P': break;  // taken before the banner
      case 'T': State.SplitPolygons = 1; break;
      case 'W': State.PauseAtExit = 1; break;
      default: FatalError("Unknown command line option!");
    }
  }

  ResetHeaders();
  FreeFrameBuffers();
  ConvertScript(scriptPath);
  return WaitForKey();
}
