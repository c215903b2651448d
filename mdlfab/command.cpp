// The entry routine: banner, usage, options, the run, and its end.
#include <cstdio>
#include <cstring>

#include "command.h"
#include "core/platform.h"

// An option is an argument that begins with '-'; only its second character
// counts, in either case.
static char OptionLetter(const char* arg) {
  return UpperCaseOf(arg[1]);
}

Options ReadOptions(int argc, char** argv) {
  Options options;
  options.Run.Format = &HighPrecisionVertices;
  for (int i = 1; i < argc; i++)
    if (argv[i][0] == '-' && OptionLetter(argv[i]) == 'P') options.Run.Format = &PackedVertices;
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    if (strcmp(arg, "--help") == 0 || strcmp(arg, "/?") == 0) {
      options.Help = true;
      return options;
    }
    if (arg[0] != '-') {
      options.ScriptPath = arg;
      continue;
    }
    switch (OptionLetter(arg)) {
      case 'D': options.DebugOutput = true; break;
      case 'P': break;
      case 'T': options.Run.SplitPolygons = true; break;
      case 'W': options.PauseAtExit = true; break;
      case 'H': options.Help = true; return options;
      default: options.UnknownOption = true; return options;
    }
  }
  return options;
}

// 0 without -w; else prompts and returns the byte of the key pressed.
static int WaitForKey(bool pause) {
  if (!pause) return 0;
  printf("\n<<Press any key to exit>>\n");
  fflush(stdout);
  return ReadKeyPress();
}

// The usage text but its last line, which the caller ends: without
// arguments it ends the run as an error does.
static void PrintUsage() {
  printf("MDLFAB will take a bunch of Lightwave objects which\n");
  printf("have been textured using Mapwright and convert them to\n");
  printf("the Unreal 3D model format.  An UnrealScript .UC\n");
  printf("file is also generated.\n\n");
  printf("Usage: MDLFAB [options] <scriptname.mfs>\n");
  printf("Options: -d for extra debugging info\n");
  printf("         -p to write the standard packed vertex format\n");
  printf("         -t to split polygons with more than three corners into triangles\n");
}

constexpr char UsageEnd[] = "         -w to pause when done (for running in a window)\n";

// The run between the banner and the pause: whether it converted a frame.
static bool Run(int argc, const Options& options, Report& report) {
  if (argc < 2) {
    PrintUsage();
    FatalError(UsageEnd);
  }
  if (options.UnknownOption) FatalError("Unknown command line option!");
  return ConvertScript(options.ScriptPath, options.Run, report);
}

int RunMain(int argc, char** argv) {
  const Options options = ReadOptions(argc, argv);
  printf("\nLWO to Unreal 3D model converter\n");
  printf("Version %s %s\n\n", "2.7", "Wed Mar 24 16:38:24 1999");
  printf("%s", TextsOf(*options.Run.Format).Banner);
  if (options.Help) {
    PrintUsage();
    printf("%s", UsageEnd);
    return 0;
  }
  // The options left of an unknown one have taken effect when it stops the run.
  Report report(options.DebugOutput);
  std::string message;
  try {
    const bool converted = Run(argc, options, report);
    const int key = WaitForKey(options.PauseAtExit);
    // A batch that checks the status must not take a run without frames for done.
    return converted ? key : FatalStatus;
  } catch (const RunError& error) {
    message = error.Message;
  } catch (const std::bad_alloc&) {
    message = OutOfMemory;
  }
  printf("%s\n", message.c_str());
  WaitForKey(options.PauseAtExit);
  return FatalStatus;
}
