// The entry routine: banner, usage, options, and the run.
#include <cctype>
#include <cstdio>

#include "core/core.h"
#include "mesh/mesh.h"
#include "run/run.h"

int RunMain(int argc, char** argv) {
  State.DebugOutput = 0;
  State.PauseAtExit = 0;
  State.WarningCount = 0;

  printf("\nLWO to Unreal 3D model converter\n");
  printf("Version %s %s\n\n", "2.7", "Wed Mar 24 16:38:24 1999");
  printf("High precision models enabled!\n\n");

  if (argc < 2) {
    printf("MDLFAB will take a bunch of Lightwave objects which\n");
    printf("have been textured using Mapwright and convert them to\n");
    printf("the Unreal 3D model format.  An UnrealScript .UC\n");
    printf("file is also generated.\n\n");
    printf("Usage: MDLFAB [options] <scriptname.mfs>\n");
    printf("Options: -d for extra debugging info\n");
    FatalError("         -w to pause when done (for running in a window)\n");
  }

  const char* scriptPath = nullptr;
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    if (arg[0] != '-') {
      scriptPath = arg;
      continue;
    }
    switch (toupper(static_cast<unsigned char>(arg[1]))) {
      case 'D': State.DebugOutput = 1; break;
      case 'W': State.PauseAtExit = 1; break;
      default: FatalError("Unknown command line option!");
    }
  }

  ResetHeaders();
  FreeFrameBuffers();
  ConvertScript(scriptPath);
  return WaitForKey();
}
