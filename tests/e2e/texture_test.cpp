/*
 * Checks the chunks that give textures: UVCV records of UV pairs per triangle and UVIM texture
 * names per surface. Damaged, misplaced or inconsistent chunks must stop the run with status 255
 * and a message right after the frame 0 line, the -d trace must show a chunk as OK before its
 * reader fails, and projected samples must convert the same on the Windows and Linux builds.
 */
#include <gtest/gtest.h>

#include "e2e.h"

using lwob::Bytes;
using lwob::Writer;

// Expected output up to the message of any failing run in the first test.
static const std::string Start = Banner + "Parsing script s.mfs...\nConverting a.lwo as frame 0...\n";

static const std::vector<lwob::Point> Square = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};

TEST(Texture, DamagedOrMisplacedChunksStopTheRun) {
  // A two-triangle square on surface 1 of its one surface, with the given UV records after its
  // polygons.
  auto withUV = [](std::vector<lwob::UVRecord> records) {
    return Writer().Surfaces({"S"}).Points(Square).Triangles({{0, 1, 2, 1}, {0, 2, 3, 1}}).UVCV(records).Build();
  };
  // With ten bytes over, one record is 44 bytes, so the 43-byte UVCV below is one byte short of a
  // record.
  Bytes recordAndAPiece(54, 0);  // polygon 0, three corners, then 10 bytes
  recordAndAPiece[7] = 3;
  struct Case {
    Bytes Object;
    std::string Message;
  };
  const Case cases[] = {
      {Writer().Surfaces({"S"}).UVCV({{0, {}, {}}}).Triangles({{0, 1, 2, 1}}).Build(),
       "GrabUVCV: Polys must come before UV mappings!\n"},
      {Writer().Surfaces({"S"}).Triangles({}).UVCV({}).Build(), "GrabUVCV: Polys must come before UV mappings!\n"},
      {withUV({{0, {}, {}, 4}}), "GrabUVCV: Must only have tris!\n"},
      {withUV({{7, {}, {}, 4}}), "GrabUVCV: Must only have tris!\n"},  // corners are tested before the index
      {withUV({{2, {}, {}}}), "GrabUVCV: Too many UV pairs!\n"},
      {withUV({{-1, {}, {}}}), "GrabUVCV: Invalid polygon index!\n"},
      {Writer().Surfaces({"S"}).Triangles({{0, 1, 2, 1}}).Chunk("UVCV", Bytes(43, 0)).Build(),
       "GrabUVCV: Invalid LWO - Truncated UV record!\n"},
      {Writer().Surfaces({"S"}).Triangles({{0, 1, 2, 1}}).Chunk("UVCV", recordAndAPiece).Build(),
       "GrabUVCV: Invalid LWO - Truncated UV record!\n"},
      {Writer().UVIM({"A.pcx"}).Surfaces({"S"}).Build(), "GrabUVIM: Invalid surface number in frame!\n"},
      {Writer().Surfaces({"S"}).UVIM({"A.pcx", "NULL"}).Build(), "GrabUVIM: Invalid surface number in frame!\n"},
      {Writer().Surfaces({"S"}).UVIM({"Line\nBreak.pcx"}).Build(), "GrabUVIM: Invalid character in texture name!\n"},
      {Writer().Surfaces({"S", "T"}).UVIM({"S.pcx", "Tab\t"}).Build(), "GrabUVIM: Invalid character in texture name!\n"},
      {Writer()
           .Surfaces({"S"})
           .Points(Square)
           .Triangles({{0, 1, 2, 1}, {0, 2, 3, 0}})
           .UVCV({{0, {0.5f, 0, 0}, {0, 0, 0}}})
           .Build(),
       "UnrealLoadLWO: Invalid surface number!\n"},
  };
  // The whole output is compared, not just its tail, so nothing may be printed between the start
  // lines and the message.
  for (size_t i = 0; i < std::size(cases); i++) {
    TempDir dir;
    RunResult run = ConvertObjects(dir, {cases[i].Object});
    EXPECT_EQ(run.Out, Start + cases[i].Message + "\n") << "case " << i;
    EXPECT_EQ(run.Status, 255) << "case " << i;
  }
}

TEST(Texture, TraceReadsOkBeforeAReaderStopsTheRun) {
  TempDir dir;
  // A UVIM with no SRFS chunk before it has no surface for its name.
  WriteFile(dir / "a.lwo", Writer().UVIM({"A.pcx"}).Build());
  WriteFile(dir / "s.mfs", Script({"a.lwo"}));
  // With -d each chunk read prints its size and OK, and the parsing line is followed by a blank
  // line.
  RunResult run = RunMdlfab(dir, {"-d", "s.mfs"});
  EXPECT_EQ(run.Out, Banner + "Parsing script s.mfs...\n\nConverting a.lwo as frame 0...\n"
                              "Chunk UVIM - 6 bytes - OK\nGrabUVIM: Invalid surface number in frame!\n\n");
}

// The Windows build's trigonometry is its C library's: the projected samples
// must come out as the Linux build makes them.
TEST(Texture, ProjectedSamplesGiveTheSameBytesOnEveryBuild) {
  if (!WindowsTool()) GTEST_SKIP() << "compares the Windows build with the Linux one";
  for (const char* name : {"earth_planar_x", "earth_planar_y", "earth_cylindrical_y", "earth_cylindrical_z",
                           "earth_cylindrical_y_scale_111_wrap_21", "earth_spherical_y",
                           "earth_spherical_z_wrap_22"}) {
    const fs::path sample = RealData(std::string("projections/") + name + ".lwo");
    SKIP_WITHOUT_REAL_DATA(sample);
    TempDir linuxRun, windowsRun;
    for (const TempDir* dir : {&linuxRun, &windowsRun}) {
      fs::copy_file(sample, *dir / "a.lwo");
      WriteFile(*dir / "s.mfs", Script({"a.lwo"}));
    }
    // The program at MDLFAB_PATH gives the reference; RunMdlfab's run in its own directory must
    // match its output and data file byte for byte.
    RunResult ours = RunProgram(MDLFAB_PATH, linuxRun.Path(), {"-t", "s.mfs"});
    RunResult theirs = RunMdlfab(windowsRun, {"-t", "s.mfs"});
    EXPECT_EQ(theirs.Out, ours.Out) << name;
    EXPECT_EQ(ReadFile(windowsRun / "s_d.3d"), ReadFile(linuxRun / "s_d.3d")) << name;
  }
}
