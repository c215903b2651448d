#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "e2e.h"

using lwob::Bytes;
using lwob::Writer;

static const std::string StandardBanner =
    "\nLWO to Unreal 3D model converter\nVersion 2.7 Wed Mar 24 16:38:24 1999\n\nStandard precision models enabled!\n\n";

// A point whose output coordinates are x16, y16 and z16: output X is the
// object's X times -256, output Y its Z times 256, output Z its Y times 256.
static lwob::Point At(int x16, int y16, int z16) {
  return {-x16 / 256.0f, z16 / 256.0f, y16 / 256.0f};
}

// The same objects converted twice, with the default format and with -p.
struct BothWays {
  TempDir Default, Standard;
  RunResult DefaultRun, StandardRun;
  BothWays(const std::vector<Bytes>& objects) {
    DefaultRun = ConvertObjects(Default, objects);
    StandardRun = ConvertObjects(Standard, objects, {"-p"});
  }
};

TEST(Packed, OptionIsTakenBeforeTheBannerWhereverItStands) {
  TempDir dir;
  WriteFile(dir / "s.mfs", Script({}));
  const std::string emptyRun =
      "Parsing script s.mfs...\n" + SurfaceTableHeading + NoTextureWarning + "\nNo files converted!\n";
  for (std::vector<std::string> args : {std::vector<std::string>{"-p", "s.mfs"}, {"s.mfs", "-P"}, {"-d", "s.mfs", "-packed"}}) {
    RunResult run = RunMdlfab(dir, args);
    EXPECT_TRUE(run.Out.starts_with(StandardBanner)) << args[0];
    EXPECT_TRUE(run.Out.ends_with(emptyRun)) << args[0];
    EXPECT_EQ(run.Status, 255);  // no frame
  }
  // An unknown option still ends the run after the banner, which has taken -p.
  RunResult bad = RunMdlfab(dir, {"-x", "-p", "s.mfs"});
  EXPECT_EQ(bad.Out, StandardBanner + "Unknown command line option!\n");
  EXPECT_EQ(bad.Status, 255);
  // A script path that merely holds a p is no option.
  EXPECT_TRUE(RunMdlfab(dir, {"s.mfs", "p"}).Out.starts_with(Banner));
}

TEST(Packed, WordsFollowTheSixteenBitValuesOfTheSameModel) {
  struct Case {
    lwob::Point Point;
    std::array<int, 3> Fields;  // X, Y, Z of the packed word
  };
  const Case edges[] = {
      {At(16, -16, 32), {1, -1, 1}},
      {At(15, 48, -32), {0, 2, -1}},
      {At(-15, -48, 31), {0, -2, 0}},
      {At(32767, 32767, 32767), {1023, 1023, 511}},
      {At(-32768, -32768, -32768), {-1024, -1024, -512}},
      {At(47, -17, 96), {1, -1, 2}},
      {At(-47, 1008, -95), {-1, 32, -1}},
  };
  std::vector<lwob::Point> points;
  for (const Case& c : edges) points.push_back(c.Point);
  // Past ±128 units the 16-bit values wrap, and the packed ones follow them;
  // a point that is not a number gives 0.
  points.push_back({200, -200, 129});
  points.push_back({-300.5f, 1000, -128.25f});
  points.push_back({NAN, INFINITY, -INFINITY});
  const auto triangles = std::vector<lwob::Triangle>{{0, 1, 2, 1}, {3, 4, 5, 1}};
  std::vector<lwob::Point> moved = points;
  for (lwob::Point& p : moved) p.X += 0.5f;
  Bytes frame0 = Writer().Surfaces({"S"}).Points(points).Triangles(triangles).Build();
  Bytes frame1 = Writer().Points(moved).Triangles(triangles).Build();
  BothWays model({frame0, frame1, frame0});
  ASSERT_EQ(model.StandardRun.Status, 0) << model.StandardRun.Out;

  const size_t vertices = points.size();
  std::string wide = ReadFile(model.Default / "s_a.3d");
  std::string packed = ReadFile(model.Standard / "s_a.3d");
  ASSERT_EQ(wide.size(), AnivFileBytes(3 * vertices));
  ASSERT_EQ(packed.size(), AnivFileBytes(3 * vertices, PackedVertexBytes));
  EXPECT_EQ(LittleWord(packed, 0), 3u);
  EXPECT_EQ(LittleWord(packed, 2), 4 * vertices);
  for (size_t i = 0; i < 3 * vertices; i++) {
    auto coordinate = [&](int axis) { return static_cast<int16_t>(LittleWord(wide, VertexAt(i) + 2 * axis)); };
    EXPECT_EQ(LittleLong(packed, VertexAt(i, PackedVertexBytes)), Packed(coordinate(0), coordinate(1), coordinate(2))) << "vertex " << i;
  }
  for (size_t i = 0; i < std::size(edges); i++)
    EXPECT_EQ(Unpacked(LittleLong(packed, VertexAt(i, PackedVertexBytes))), edges[i].Fields) << "vertex " << i;
  EXPECT_EQ(LittleLong(packed, VertexAt(vertices - 1, PackedVertexBytes)), 0u);

  // Nothing else changes: the data file, the report after the banner, and
  // the class file but for its scale line.
  EXPECT_EQ(ReadFile(model.Standard / "s_d.3d"), ReadFile(model.Default / "s_d.3d"));
  EXPECT_EQ(model.StandardRun.Out.substr(StandardBanner.size()), model.DefaultRun.Out.substr(Banner.size()));
  std::string wideClass = ReadFile(model.Default / "s.uc");
  std::string packedClass = ReadFile(model.Standard / "s.uc");
  const std::string wideScale = "X=0.00390625 Y=0.00390625 Z=0.00390625\r\n";
  const std::string packedScale = "X=0.125 Y=0.125 Z=0.25\r\n";
  ASSERT_NE(wideClass.find("#forceexec MESHMAP SCALE MESHMAP=s " + wideScale), std::string::npos);
  EXPECT_EQ(packedClass, wideClass.replace(wideClass.find(wideScale), wideScale.size(), packedScale));
}

TEST(Packed, HoldsUpTo16383Vertices) {
  struct Case {
    size_t Points;
    std::vector<std::string> Options;
    std::string Message;  // empty: converts
  };
  const Case cases[] = {
      {16383, {"-p"}, ""},
      {16384, {"-p"}, "UnrealLoadLWO: Too many vertices - the model format holds at most 16383!\n"},
      {8192, {}, "UnrealLoadLWO: Too many vertices - the model format holds at most 8191!\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    RunResult run = ConvertObjects(dir, {Writer().Points(std::vector<lwob::Point>(c.Points)).Triangles({}).Build()}, c.Options);
    if (c.Message.empty()) {
      EXPECT_EQ(run.Status, 0);
      std::string aniv = ReadFile(dir / "s_a.3d");
      EXPECT_EQ(aniv.size(), AnivFileBytes(c.Points, PackedVertexBytes));
      EXPECT_EQ(LittleWord(aniv, 2), 65532u);
    } else {
      EXPECT_TRUE(run.Out.ends_with("Converting a.lwo as frame 0...\n" + c.Message + "\n")) << c.Points;
      EXPECT_EQ(run.Status, 255);
      EXPECT_FALSE(fs::exists(dir / "s_a.3d"));
    }
  }
}

// Debian's assimp reads the standard format: it gives the packed integers
// unscaled, with Z negated, as it does for the real box of another tool.
TEST(Packed, AssimpReadsBackWhatWasWritten) {
  std::string assimp = FindProgram("assimp");
  if (assimp.empty()) GTEST_SKIP() << "assimp is not installed (Debian package assimp-utils)";
  // The convention, learnt on a real box of another tool when it is here.
  if (fs::path box = RealData("box_d.3d"); !box.empty()) {
    TempDir dir;
    fs::copy_file(box, dir / "box_d.3d");
    fs::copy_file(RealData("box_a.3d"), dir / "box_a.3d");
    ASSERT_EQ(RunProgram(assimp, dir.Path(), {"export", "box_d.3d", "out.obj"}).Status, 0);
    std::string aniv = ReadFile(dir / "box_a.3d");
    std::set<std::array<double, 3>> written, read;
    for (size_t i = 0; i < 8; i++) {
      auto [x, y, z] = Unpacked(LittleLong(aniv, VertexAt(i, PackedVertexBytes)));
      written.insert({double(x), double(y), double(-z)});
    }
    for (const auto& p : ReadObj(dir / "out.obj").Positions) read.insert(p);
    ASSERT_EQ(read, written) << "assimp's convention has changed";
  }

  // A lopsided pyramid: more triangles than points, since assimp takes a
  // vertex index at or above the triangle count for 0.
  TempDir dir;
  std::vector<lwob::Point> points = {{-10, 0, -7}, {12, 0, -9}, {11, 0, 8}, {-9, 0, 13}, {1.5f, 20, 2.25f}};
  std::vector<lwob::Triangle> triangles = {{0, 1, 2, 1}, {0, 2, 3, 1}, {0, 4, 1, 1},
                                           {1, 4, 2, 1}, {2, 4, 3, 1}, {3, 4, 0, 1}};
  RunResult run = ConvertObjects(dir, {Writer().Surfaces({"S"}).Points(points).Triangles(triangles).Build()}, {"-p"});
  ASSERT_EQ(run.Status, 0);
  ASSERT_EQ(RunProgram(assimp, dir.Path(), {"export", "s_d.3d", "out.obj"}).Status, 0);
  std::string aniv = ReadFile(dir / "s_a.3d");
  std::vector<std::array<double, 3>> written;
  for (size_t i = 0; i < points.size(); i++) {
    auto [x, y, z] = Unpacked(LittleLong(aniv, VertexAt(i, PackedVertexBytes)));
    written.push_back({double(x), double(y), double(-z)});
  }
  ObjFile obj = ReadObj(dir / "out.obj");
  ASSERT_EQ(obj.Faces.size(), triangles.size());
  std::multiset<std::set<std::array<double, 3>>> expectedFaces, readFaces;
  for (const lwob::Triangle& t : triangles) expectedFaces.insert({written[t.A], written[t.B], written[t.C]});
  for (const auto& face : obj.Faces) {
    std::set<std::array<double, 3>> corners;
    for (const ObjCorner& corner : face) corners.insert(obj.Positions.at(corner.Position));
    readFaces.insert(corners);
  }
  EXPECT_EQ(readFaces, expectedFaces);
}
