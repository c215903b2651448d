// Runs that stop with an error, in this process: the error comes back to
// the entry routine, which prints it and returns 255, and the next run in
// the same process starts afresh.
#include <gtest/gtest.h>

#include <filesystem>

#include "in_process.h"
#include "lwo2_writer.h"

using lwob::Bytes;
using lwob::Writer;

TEST(StoppedRuns, ErrorsFromEveryLayerEndTheRunInProcess) {
  const Bytes bigger = Tetrahedron(2.0f);
  Bytes pentagon = Writer().Surfaces({"S"}).Points(CentredSquare).Polygon({0, 1, 2, 3, 4}, 1).Build();
  struct Case {
    std::vector<std::string> Options;
    std::vector<Bytes> Objects;
    std::string Ending;  // what the run prints last
  };
  const Case cases[] = {
      {{"-x"}, {Tetrahedron()}, "Unknown command line option!\n"},
      {{}, {pentagon}, "GrabPoly: Mesh must have only tris!\n\n"},
      {{}, {Bytes{'J', 'U', 'N', 'K', 0, 0, 0, 4, 'L', 'W', 'O', 'B'}},
       "LoadFile: Invalid LWO - No FORM ID at start of file!\n\n"},
      {{}, {Tetrahedron(), Writer().Points({{0, 0, 0}}).Triangles({{0, 0, 0, 1}}).Build()},
       "Model does have the same number of polys as the base model!\n\n"},
      {{"-t"}, {Writer().Surfaces({"S"}).Points({{0, 0, 0}}).Polygon({0, 1, 2}, 1).Build()},
       "UnrealLoadLWO: Polygon uses a point the object does not have!\n\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    RunResult run = ConvertInProcess(dir, c.Objects, c.Options);
    EXPECT_TRUE(run.Out.ends_with(c.Ending)) << run.Out;
    EXPECT_EQ(run.Status, 255) << c.Ending;
    // Nothing of the stopped run is left for the next one.
    TempDir again;
    RunResult next = ConvertInProcess(again, {bigger, bigger});
    EXPECT_EQ(next.Status, 0) << next.Out;
    EXPECT_NE(next.Out.find("\n2 frames -- 4 vertices and 4 tris per frame\n"), std::string::npos) << next.Out;
  }
}

TEST(StoppedRuns, ScriptThatCannotBeReadStopsBeforeItsFirstLine) {
  TempDir dir;
  WriteFile(dir / "s.mfs", "MDLFAX\na.lwo\n");
  RunResult run = RunInProcess(dir.Path(), {"s.mfs"});
  EXPECT_EQ(run.Out, Banner + "Parsing script s.mfs...\nInvalid scriptfile!\n\n");
  EXPECT_EQ(run.Status, 255);
  run = RunInProcess(dir.Path(), {"missing.mfs"});
  EXPECT_EQ(run.Out, Banner + "Can't open scriptfile!\n\n");
}

// A stopped run leaves no file open behind it, whichever file stopped it.
TEST(StoppedRuns, LeaveNoFileOpen) {
  auto open = [] { return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()); };
  TempDir dir;
  WriteFile(dir / "a.lwo", Tetrahedron());
  WriteFile(dir / "bad.lwo", "FORM");
  WriteFile(dir / "c.mdd", "damaged");
  const std::pair<const char*, const char*> cases[] = {
      {"a.lwo\n#CACHE c.mdd\n", "Cache c.mdd is damaged or no point cache!\n\n"},
      {"a.lwo\nbad.lwo\n", "\n\n"},
  };
  for (const auto& [script, ending] : cases) {
    WriteFile(dir / "s.mfs", std::string("MDLFAB\n") + script);
    const auto before = open();
    RunResult run = RunInProcess(dir.Path(), {"s.mfs"});
    EXPECT_EQ(run.Status, 255) << script;
    EXPECT_TRUE(run.Out.ends_with(ending)) << run.Out;
    EXPECT_EQ(open(), before) << script;
  }
}
