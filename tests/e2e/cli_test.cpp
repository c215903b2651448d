/*
 * Runs the mdlfab program on command lines of options and script paths and compares its exact
 * standard output, error output and exit status. Usage, EmptyRun and Prompt build the expected
 * texts from the Banner and the table and warning texts that e2e.h supplies. Together the tests
 * pin down that options are walked from the left, that the last script path is the one read, and
 * that -w makes the pressed key the exit status.
 */
#include <gtest/gtest.h>

#include "e2e.h"

// Printed in full when there are no arguments; help prints it without its final newline.
const std::string Usage =
    "MDLFAB will take a bunch of Lightwave objects which\n"
    "have been textured using Mapwright and convert them to\n"
    "the Unreal 3D model format.  An UnrealScript .UC\n"
    "file is also generated.\n\n"
    "Usage: MDLFAB [options] <scriptname.mfs>\n"
    "Options: -d for extra debugging info\n"
    "         -p to write the standard packed vertex format\n"
    "         -t to split polygons with more than three corners into triangles\n"
    "         -w to pause when done (for running in a window)\n\n";

// Output for a script with no object lines: the surface table heading and the no-texture warning
// still come before the failure line.
const std::string EmptyRun =
    Banner + "Parsing script s.mfs...\n" + SurfaceTableHeading + NoTextureWarning + "\nNo files converted!\n";

// Printed last by a run given -w, which then reads one key from standard input.
const std::string Prompt = "\n<<Press any key to exit>>\n";

TEST(CommandLine, NoArgumentsPrintsUsageAndFails) {
  TempDir dir;
  RunResult run = RunMdlfab(dir, {}, "k");
  EXPECT_EQ(run.Out, Banner + Usage);
  EXPECT_EQ(run.Status, 255);
  EXPECT_EQ(run.Err, "");
}

TEST(CommandLine, DebugOptionAddsEmptyLineBeforeProgress) {
  TempDir dir;
  WriteFile(dir / "s.mfs", Script({"a.lwo"}));
  for (const char* option : {"-d", "-D", "-debug"}) {
    RunResult run = RunMdlfab(dir, {option, "s.mfs"});
    // The empty line after "Parsing script s.mfs..." is the one -d adds; a.lwo is never written,
    // so the run fails at loading it.
    EXPECT_EQ(run.Out, Banner + "Parsing script s.mfs...\n\nConverting a.lwo as frame 0...\nLoadFile: Error opening LWO!\n\n")
        << option;
    EXPECT_EQ(run.Status, 255);
  }
}

TEST(CommandLine, PauseReturnsKeyAsStatus) {
  TempDir dir;
  WriteFile(dir / "a.lwo", Tetrahedron());
  WriteFile(dir / "s.mfs", Script({"a.lwo"}));
  for (const char* option : {"-w", "-W", "-wait"}) {
    // Of the input "Ab" only the first key decides the status, 'A' (65).
    RunResult run = RunMdlfab(dir, {"s.mfs", option}, "Ab");
    EXPECT_TRUE(run.Out.ends_with("\n2 WARNINGS!\n" + Prompt)) << option << run.Out;
    EXPECT_EQ(run.Status, 'A') << option;
  }
  // 0xE9 comes back as 233, not as a negative number: the key is taken as an unsigned byte.
  EXPECT_EQ(RunMdlfab(dir, {"-w", "s.mfs"}, "\xE9").Status, 0xE9);
  EXPECT_EQ(RunMdlfab(dir, {"-w", "s.mfs"}, "").Status, 0);  // end of input
  // Without -w no key is read, and a run that converts its frame returns 0.
  EXPECT_EQ(RunMdlfab(dir, {"s.mfs"}, "A").Status, 0);
  // A run that converts no frame pauses too, and fails whatever the key.
  WriteFile(dir / "s.mfs", Script({}));
  RunResult empty = RunMdlfab(dir, {"-w", "s.mfs"}, "A");
  EXPECT_EQ(empty.Out, EmptyRun + Prompt);
  EXPECT_EQ(empty.Status, 255);
}

TEST(CommandLine, UnknownOptionStopsRun) {
  TempDir dir;
  WriteFile(dir / "s.mfs", Script({}));
  for (const char* option : {"-", "-x", "-?"}) {
    RunResult run = RunMdlfab(dir, {"s.mfs", option});
    EXPECT_EQ(run.Out, Banner + "Unknown command line option!\n") << option;
    EXPECT_EQ(run.Status, 255);
  }
  // A -w to the left has taken effect when the bad option is reached.
  RunResult paused = RunMdlfab(dir, {"-w", "-x"}, "q");
  EXPECT_EQ(paused.Out, Banner + "Unknown command line option!\n" + Prompt);
  EXPECT_EQ(paused.Status, 255);
  RunResult unpaused = RunMdlfab(dir, {"-x", "-w"}, "q");
  EXPECT_EQ(unpaused.Out, Banner + "Unknown command line option!\n");
  EXPECT_EQ(unpaused.Status, 255);
}

// Help is asked for by --help, /? or an option whose second character is h:
// the usage text, and a clean end without a pause.
TEST(CommandLine, HelpShowsUsage) {
  TempDir dir;
  // Help prints no prompt even though -w comes first, and returns 0.
  const std::string help = Banner + Usage.substr(0, Usage.size() - 1);
  for (const char* option : {"--help", "/?", "-h", "-H", "-help"}) {
    RunResult run = RunMdlfab(dir, {"-w", option, "s.mfs"}, "k");
    EXPECT_EQ(run.Out, help) << option;
    EXPECT_EQ(run.Status, 0) << option;
  }
  // Options are walked from the left: an unknown one before it stops the run.
  EXPECT_EQ(RunMdlfab(dir, {"-x", "-h"}).Out, Banner + "Unknown command line option!\n");
  // An option right of -h is still taken: -p prints its standard-precision message.
  EXPECT_NE(RunMdlfab(dir, {"-h", "-p"}).Out.find("Standard precision models enabled!"), std::string::npos);
}

TEST(CommandLine, LastScriptPathWins) {
  TempDir dir;
  WriteFile(dir / "s.mfs", Script({}));
  // other.mfs does not exist, yet no error is printed: only s.mfs, the later path, is opened.
  RunResult run = RunMdlfab(dir, {"other.mfs", "s.mfs"});
  EXPECT_EQ(run.Out, EmptyRun);
  EXPECT_EQ(run.Status, 255);  // no frame
}

TEST(CommandLine, OnlyOptionsMeansNoScript) {
  TempDir dir;
  RunResult run = RunMdlfab(dir, {"-d", "-w"}, "z");
  // With no script path the run fails on opening it, and -w still prompts.
  EXPECT_EQ(run.Out, Banner + "Can't open scriptfile!\n\n" + Prompt);
  EXPECT_EQ(run.Status, 255);
}
