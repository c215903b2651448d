/*
 * Runs mdlfab end to end on objects built with Writer and checks what it writes: the exact bytes
 * of the data file (_d.3d) and the aniv file (_a.3d), the per-frame summary line, the limits of
 * 8191 vertices, 65535 triangles and 65535 frames, and which failures leave no model file behind.
 * Objects go either through ConvertObjects, whose expected output shows them converted as a.lwo,
 * b.lwo, c.lwo in order, or beside a script for RunMdlfab. Two tests also bound a run's peak
 * memory and are skipped under the sanitizers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "e2e.h"

using lwob::Bytes;
using lwob::Writer;

// Builds literal single bytes of an expected file, to sit between the words made by Le16; each int
// is cut to one char.
static std::string Raw(std::initializer_list<int> bytes) {
  std::string out;
  for (int byte : bytes) out += static_cast<char>(byte);
  return out;
}

TEST(MeshFiles, UntexturedFramesByteForByte) {
  TempDir dir;
  // The same two triangles, the second reversed, serve all three frames, so every frame matches
  // the base frame's counts.
  std::vector<lwob::Triangle> triangles = {{0, 1, 2, 1}, {2, 1, 0, 1}};
  Bytes frame0 = Writer()
                     .Surfaces({"Skin_DD"})
                     .Points({{0.5f, 0.25f, -1.0f}, {0.01f, 0.0f, -0.001f}, {128.0f, 200.0f, -128.0f}})
                     .Triangles(triangles)
                     .Build();
  Bytes frame1 = Writer().Points({{1, 1, 1}, {-1, -1, -1}, {0, 0, 0}}).Triangles(triangles).Build();
  // Non-finite coordinates come out as 0, as the third frame's first vertex in the aniv file
  // shows.
  Bytes frame2 = Writer().Points({{NAN, INFINITY, -INFINITY}, {0, 0, 0}, {-0.5f, 0, 0}}).Triangles(triangles).Build();
  RunResult run = ConvertObjects(dir, {frame0, frame1, frame2});
  EXPECT_EQ(run.Status, 0);
  // In the data file below, the triangle count 2 and vertex count 3 come first, then for each
  // triangle its three point indices and ten single bytes; the lone 1 in the second triangle's
  // bytes matches its ordinal 1, as OrdinalsCountModulo255 counts them.
  EXPECT_NE(run.Out.find("\n3 frames -- 3 vertices and 2 tris per frame\n"), std::string::npos) << run.Out;

  // Untextured: no attribute byte, texture number or texture bytes.
  EXPECT_EQ(ReadFile(dir / "s_d.3d"), Le16({2, 3}) + FixedHeaderWords +
                                          Le16({0, 1, 2}) + Raw({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
                                          Le16({2, 1, 0}) + Raw({0, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
  // The aniv file starts with the frame count, 3, and the bytes per frame, 24, eight per vertex.
  // Each vertex is four words, −x·256, z·256, y·256 and 0, cut toward zero: (0.5, 0.25, −1) gives
  // −128, −256, 64, 0, and 0.01·256 = 2.56 gives −2. A y of 200 gives 51200, which wraps to 51200
  // − 65536 = −14336.
  EXPECT_EQ(ReadFile(dir / "s_a.3d"), Le16({3, 24}) +
                                          Le16({-128, -256, 64, 0, -2, 0, 0, 0, -32768, -32768, -14336, 0}) +
                                          Le16({-256, 256, 256, 0, 256, -256, -256, 0, 0, 0, 0, 0}) +
                                          Le16({0, 0, 0, 0, 0, 0, 0, 0, 128, 0, 0, 0}));
}

TEST(MeshFiles, OrdinalsCountModulo255) {
  TempDir dir;
  // 511 triangles on one point run the ordinal through two wraps: triangle 255 is back to 0, 256
  // is 1, and 510, twice 255, is 0 again.
  std::vector<lwob::Triangle> triangles(511, {0, 0, 0, 0});
  RunResult run = ConvertObjects(dir, {Writer().Points({{0, 0, 0}}).Triangles(triangles).Build()});
  std::string data = ReadFile(dir / "s_d.3d");
  ASSERT_EQ(data.size(), DataFileBytes(511));
  for (auto [triangle, ordinal] : {std::pair{0, 0}, {254, 254}, {255, 0}, {256, 1}, {510, 0}})
    EXPECT_EQ(static_cast<uint8_t>(data[TriangleAt(triangle, OrdinalByte)]), ordinal) << triangle;
}

TEST(MeshFiles, EmptyRecordsGiveHeadersOnly) {
  TempDir dir;
  // A PNTS chunk too short for a point and an empty POLS chunk still make a frame.
  Bytes object = Writer().Chunk("PNTS", Bytes(11, 0)).Triangles({}).Build();
  RunResult run = ConvertObjects(dir, {object, object});
  EXPECT_EQ(run.Status, 0);
  EXPECT_NE(run.Out.find("\n2 frames -- 0 vertices and 0 tris per frame\n"), std::string::npos);
  // Zero triangles and zero vertices leave the fixed header words with no triangle records after
  // them.
  EXPECT_EQ(ReadFile(dir / "s_d.3d"), Le16({0, 0}) + FixedHeaderWords);
  // Only the frame count, 2, and zero bytes per frame, so no frame bodies follow.
  EXPECT_EQ(ReadFile(dir / "s_a.3d"), Le16({2, 0}));
}

TEST(MeshFiles, LaterFrameCountMismatchStopsRunAndWritesNothing) {
  // The base frame has two points and one triangle; each third object differs from it in
  // triangles, points or both.
  Bytes base = Writer().Points({{0, 0, 0}, {1, 0, 0}}).Triangles({{0, 1, 0, 0}}).Build();
  struct Case {
    Bytes Later;
    std::string Message;
  };
  const Case cases[] = {
      {Writer().Points({{0, 0, 0}, {1, 0, 0}}).Triangles({{0, 1, 0, 0}, {0, 1, 0, 0}}).Build(),
       "Model does have the same number of polys as the base model!\n"},
      {Writer().Points({{0, 0, 0}}).Triangles({{0, 1, 0, 0}}).Build(),
       "Model does have the same number of vertices as the base model!\n"},
      {Writer().Points({{0, 0, 0}}).Triangles({}).Build(),  // both differ: the polys are reported
       "Model does have the same number of polys as the base model!\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    RunResult run = ConvertObjects(dir, {base, base, c.Later});
    EXPECT_EQ(run.Out, Banner +
                           "Parsing script s.mfs...\n"
                           "Converting a.lwo as frame 0...\n"
                           "Converting b.lwo as frame 1...\n"
                           "Converting c.lwo as frame 2...\n" +
                           c.Message + "\n");
    EXPECT_EQ(run.Status, 255);
    // Frames 0 and 1 converted before frame 2 failed, yet only the inputs remain: no model file
    // and no scratch file.
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"a.lwo", "b.lwo", "c.lwo", "s.mfs"}));
  }
}

TEST(MeshFiles, RunWithoutFramesLeavesEarlierFilesAlone) {
  TempDir dir;
  WriteFile(dir / "s_d.3d", "old data");
  WriteFile(dir / "s_a.3d", "old aniv");
  WriteFile(dir / "s.uc", "old class");
  // An object built from points only yields no frame, and the run stops without touching the three
  // old outputs.
  RunResult run = ConvertObjects(dir, {Writer().Points({{0, 0, 0}}).Build()});
  EXPECT_EQ(run.Status, 255);
  EXPECT_NE(run.Out.find("Can't read a.lwo!\n"), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "s_d.3d"), "old data");
  EXPECT_EQ(ReadFile(dir / "s_a.3d"), "old aniv");
  EXPECT_EQ(ReadFile(dir / "s.uc"), "old class");
}

TEST(MeshFiles, FilesLieBesideScriptAndScratchNameIsUntouched) {
  TempDir dir;
  fs::create_directory(dir / "out");
  WriteFile(dir / "temp.$$$", "someone else's");
  WriteFile(dir / "a.lwo", Tetrahedron());
  // The script lies in out/ under a name with two dots; the outputs go beside it in out/ with
  // robot as their stem.
  WriteFile(dir / "out/robot.mfs.txt", Script({"a.lwo", "a.lwo"}));
  RunResult run = RunMdlfab(dir, {"out/robot.mfs.txt"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(ReadFile(dir / "out/robot_d.3d").size(), DataFileBytes(4));
  std::string aniv = ReadFile(dir / "out/robot_a.3d");
  // Two frames of the four-point tetrahedron: the header holds 2 frames and 32 bytes per frame,
  // four vertices of eight bytes each.
  EXPECT_EQ(aniv.size(), AnivFileBytes(2 * 4));
  EXPECT_EQ(aniv.substr(0, AnivHeaderBytes), Le16({2, 32}));
  // A file in the working directory under this name keeps its content through the run.
  EXPECT_EQ(ReadFile(dir / "temp.$$$"), "someone else's");
}

TEST(MeshFiles, WriteFailuresAreReportedNotSuccess) {
  SKIP_FOR_WINDOWS_BUILD("links to /dev/full");
  const std::pair<std::string, std::string> cases[] = {
      {"s_d.3d", "Error writing data file - either the file is write-protected or the disk is full!\n"},
      {"s_a.3d", "Error writing aniv file - either the file is write-protected or the disk is full!\n"},
  };
  for (const auto& [full, message] : cases) {
    TempDir dir;
    // Writes to /dev/full fail as on a full disk, so the link makes only that one output fail.
    fs::create_symlink("/dev/full", dir / full);
    RunResult run = ConvertObjects(dir, {Tetrahedron()});
    EXPECT_EQ(run.Out, Banner + "Parsing script s.mfs...\nConverting a.lwo as frame 0...\n" + message + "\n");
    EXPECT_EQ(run.Status, 255);
    // A device is written to, never replaced.
    EXPECT_TRUE(fs::is_symlink(dir / full));
    // Neither the other output nor a scratch file is left beside the inputs and the link.
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"a.lwo", "s.mfs", full}));
  }
}

TEST(MeshFiles, ModelFormatLimits) {
  // Each limit is tried at its value and one past it: 8191 and 8192 points, 65535 and 65536
  // triangles.
  std::vector<lwob::Point> points8191(8191, {0, 0, 0});
  std::vector<lwob::Point> points8192(8192, {0, 0, 0});
  std::vector<lwob::Triangle> triangles65535(65535, {0, 0, 0, 0});
  std::vector<lwob::Triangle> triangles65536(65536, {0, 0, 0, 0});
  struct Case {
    Bytes Object;
    std::string Message;  // empty: converts
  };
  const Case cases[] = {
      {Writer().Points(points8191).Triangles(triangles65535).Build(), ""},
      {Writer().Points(points8192).Triangles({}).Build(),
       "UnrealLoadLWO: Too many vertices - the model format holds at most 8191!\n"},
      {Writer().Points(points8192).Triangles(triangles65536).Build(),  // triangles are tested first
       "UnrealLoadLWO: Too many triangles - the model format holds at most 65535!\n"},
      // Past a limit records are counted, not kept; what follows is still read.
      {Writer().Points(points8192).Triangles(triangles65536).Chunk("POLS", {0, 4}).Build(),
       "GrabPoly: Mesh must have only tris!\n"},
      {Writer().Points({{0, 0, 300}}).Points(points8192).Triangles({}).Build(),
       "    WARNING - Vertex overflow -- model too large!\n"
       "UnrealLoadLWO: Too many vertices - the model format holds at most 8191!\n"},
      // A later POLS chunk replaces one past the limit.
      {Writer().Points(points8191).Triangles(triangles65536).Triangles(triangles65535).Build(), ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    RunResult run = ConvertObjects(dir, {c.Object});
    if (c.Message.empty()) {
      EXPECT_EQ(run.Status, 0);
      EXPECT_NE(run.Out.find("\n1 frames -- 8191 vertices and 65535 tris per frame\n"), std::string::npos);
      // 8191 vertices of eight bytes give 65528 bytes per frame; 8192 would need 65536, one past
      // what a 16-bit word holds.
      EXPECT_EQ(ReadFile(dir / "s_a.3d").substr(0, AnivHeaderBytes), Le16({1, 65528}));
    } else {
      EXPECT_EQ(run.Out, Banner + "Parsing script s.mfs...\nConverting a.lwo as frame 0...\n" + c.Message + "\n");
      EXPECT_EQ(run.Status, 255);
      // A refused object leaves no data file.
      EXPECT_FALSE(fs::exists(dir / "s_d.3d"));
    }
  }
}

// A POLS chunk of ten million triangles is refused as one of 65536 is, and
// what is kept of it stays within the limit: the file, read whole, is most
// of the memory.
TEST(MeshFiles, PolygonsFarBeyondTheLimit) {
  TempDir dir;
  {
    // Freed before the run, whose peak would count the memory of this process.
    Bytes records(10'000'000 * 10, 0);
    // With ten bytes a record, a count of 3 leaves room for three two-byte indices and one more
    // two-byte field.
    for (size_t at = 0; at < records.size(); at += 10) records[at + 1] = 3;  // a count of 3, all else 0
    WriteFile(dir / "a.lwo", Writer().Points({{0, 0, 0}}).Chunk("POLS", records).Build());
  }
  WriteFile(dir / "s.mfs", Script({"a.lwo"}));
  RunResult run = RunMdlfab(dir, {"s.mfs"});
  EXPECT_EQ(run.Out, Banner + "Parsing script s.mfs...\nConverting a.lwo as frame 0...\n"
                              "UnrealLoadLWO: Too many triangles - the model format holds at most 65535!\n\n");
  EXPECT_EQ(run.Status, 255);
#ifndef MDLFAB_SANITIZED
  if (!WindowsTool()) {
    // Even at six bytes a triangle, keeping all ten million would take 60 MB, far past the 30 MiB
    // allowed above the file.
    EXPECT_LT(run.PeakKiB, (100 + 30) * 1024) << "for a file of 100 MB";
  }
#endif
}

TEST(MeshFiles, FrameCountStopsBeforeWrapping) {
  TempDir dir;
  WriteFile(dir / "a.lwo", Writer().Points({{0, 0, 0}}).Triangles({}).Build());
  // 65536 lines would make frames 0 to 65535; the last one is refused because the frame count
  // would then be 65536.
  std::string script = "MDLFAB\n";
  for (int i = 0; i < 65536; i++) script += "a.lwo\n";
  WriteFile(dir / "s.mfs", script);
  RunResult run = RunMdlfab(dir, {"s.mfs"});
  EXPECT_TRUE(run.Out.ends_with("Converting a.lwo as frame 65535...\n"
                                "Too many frames - the model format holds at most 65535!\n\n"));
  EXPECT_EQ(run.Status, 255);
  // The refusal comes before any output or scratch file is left.
  EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"a.lwo", "s.mfs"}));
}

// One frame in memory at a time: four times the frames, the same peak.
TEST(MeshFiles, PeakMemoryDoesNotGrowWithFrames) {
  SKIP_FOR_WINDOWS_BUILD("measures the memory of a Linux process");
#ifdef MDLFAB_SANITIZED
  GTEST_SKIP() << "the sanitizer's allocator keeps freed memory; peak memory is measured in the plain build";
#endif
  TempDir dir;
  std::vector<lwob::Point> points(8000);
  std::vector<lwob::Triangle> triangles(16000);
  // 8000 points on a grid 100 wide with 0.1 spacing; two identical triangles start at each point
  // and join it to the next point and the one a row on, wrapping at 8000.
  for (size_t i = 0; i < points.size(); i++) points[i] = {float(i % 100) / 10, float(i / 100) / 10, 1};
  for (size_t i = 0; i < triangles.size(); i++)
    triangles[i] = {uint16_t(i / 2), uint16_t((i / 2 + 1) % points.size()), uint16_t((i / 2 + 100) % points.size()), 0};
  WriteFile(dir / "a.lwo", Writer().Points(points).Triangles(triangles).Build());
  long peak[2];
  // Four times the frames, and the two peaks may differ by less than 1024 KiB.
  int frames[2] = {250, 1000};
  for (int i = 0; i < 2; i++) {
    WriteFile(dir / "s.mfs", Script(std::vector<std::string>(frames[i], "a.lwo")));
    RunResult run = RunMdlfab(dir, {"s.mfs"});
    ASSERT_EQ(run.Status, 0);
    peak[i] = run.PeakKiB;
  }
  EXPECT_LT(peak[1] - peak[0], 1024) << peak[0] << " KiB for 250 frames, " << peak[1] << " KiB for 1000";
}

// A triangle that names a point the object lacks would make the engine read
// past the end of a frame: the base frame refuses it before any file is
// written. Later frames' triangles are not written, so they are not tested.
TEST(MeshFiles, TriangleNamingAMissingPointStopsTheRun) {
  const std::string missing = "UnrealLoadLWO: Polygon uses a point the object does not have!\n";
  Bytes good = Writer().Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).Triangles({{0, 1, 2, 0}}).Build();
  Bytes bad = Writer().Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).Triangles({{0, 1, 2, 0}, {2, 3, 0, 0}}).Build();
  // A quad whose fourth point, 65535, is far past the three points; under -t it gets past the
  // tris-only check, so the missing point is what is reported.
  Bytes badQuad = Writer().Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).Polygon({0, 1, 2, 65535}, 0).Build();
  std::vector<lwob::Point> points8192(8192, {0, 0, 0});
  struct Case {
    std::vector<Bytes> Objects;
    std::vector<std::string> Options;
    std::string Message;  // empty: converts
  };
  // In the third case the points-only object takes no frame number, so bad is refused as frame 0;
  // in the fourth the vertex limit is reported rather than the index 8192.
  const Case cases[] = {
      {{bad}, {}, missing},
      {{badQuad}, {"-t"}, missing},
      {{Writer().Points({{0, 0, 0}}).Build(), bad}, {}, missing},  // the first frame that converts
      {{Writer().Points(points8192).Triangles({{0, 8192, 0, 0}}).Build()}, {},
       "UnrealLoadLWO: Too many vertices - the model format holds at most 8191!\n"},
      {{good, Writer().Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).Triangles({{0, 1, 3, 0}}).Build()}, {}, ""},
  };
  for (size_t i = 0; i < std::size(cases); i++) {
    TempDir dir;
    RunResult run = ConvertObjects(dir, cases[i].Objects, cases[i].Options);
    if (cases[i].Message.empty()) {
      EXPECT_EQ(run.Status, 0) << run.Out;
      continue;
    }
    // The object's name differs by case, so only the tail from the frame number on is compared.
    EXPECT_TRUE(run.Out.ends_with(" as frame 0...\n" + cases[i].Message + "\n")) << "case " << i << run.Out;
    EXPECT_EQ(run.Status, 255);
    EXPECT_FALSE(fs::exists(dir / "s_d.3d")) << "case " << i;
    EXPECT_FALSE(fs::exists(dir / "s_a.3d")) << "case " << i;
  }
}
