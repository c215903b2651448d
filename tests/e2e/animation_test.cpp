// Frames from point caches (#CACHE) and from endomorphs (#MORPH): each must
// give the bytes that an object of the same points gives as a frame.
#include <gtest/gtest.h>

#include <cmath>

#include "cache_writer.h"
#include "e2e.h"
#include "lwo2_writer.h"

using lwob::Bytes;
using lwob::Point;
using lwob::Writer;

namespace {

const std::string Parsing = Banner + "Parsing script s.mfs...\n";

// A tetrahedron of the given points, on one surface.
Bytes Shape(const std::vector<Point>& points) {
  return Writer().Surfaces({"Body"}).Points(points).Triangles({{0, 1, 2, 1}, {0, 3, 1, 1}, {0, 2, 3, 1}, {1, 3, 2, 1}}).Build();
}

const std::vector<Point> Rest = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// Three frames of the tetrahedron's points, moved.
const cache::Frames Moving = {
    {{0.5f, 0.25f, -1}, {1, 2, 3}, {-2.5f, 0.125f, 4}, {7, -8, 9}},
    {{1, 1, 1}, {2, 0, -1}, {0.75f, 3, 0}, {-1, -1, 5.5f}},
    {{0, 0, 0.5f}, {3, 3, 3}, {-4, 2, 1}, {0.25f, 0.5f, 0.75f}},
};

// The model files and the class file that a run wrote.
std::string Outputs(const TempDir& dir) {
  return ReadFile(dir / "s_d.3d") + ReadFile(dir / "s_a.3d") + ReadFile(dir / "s.uc");
}

// Converts the lines in dir, with the base object as base.lwo.
RunResult Convert(const TempDir& dir, const std::vector<std::string>& lines, const std::vector<std::string>& options = {},
                  const Bytes& base = Shape(Rest)) {
  WriteFile(dir / "base.lwo", base);
  return ConvertLines(dir, lines, options);
}

// The same model made of an object per frame.
std::string WithObjects(const std::vector<std::string>& head, const cache::Frames& frames,
                        const std::vector<std::string>& options = {}, const Bytes& base = Shape(Rest)) {
  TempDir dir;
  std::vector<std::string> lines = head;
  lines.push_back("base.lwo");
  for (size_t i = 0; i < frames.size(); i++) {
    lines.push_back("f" + std::to_string(i) + ".lwo");
    WriteFile(dir / lines.back(), Shape(frames[i]));
  }
  RunResult run = Convert(dir, lines, options, base);
  EXPECT_EQ(run.Status, 0) << run.Out;
  return Outputs(dir);
}

// A cache point read in LightWave's axes.
cache::Frames InLightWaveAxes(const cache::Frames& frames, const std::string& axes) {
  cache::Frames turned = frames;
  for (auto& frame : turned)
    for (Point& p : frame) p = axes == "AXES=ZUP" ? Point{p.X, p.Z, p.Y} : axes == "AXES=YUP" ? Point{p.X, p.Y, -p.Z} : p;
  return turned;
}

}  // namespace

// Both formats, every axis, with and without #SCALE and -p: the same bytes as
// an object per frame.
TEST(Cache, FramesAreTheFramesOfTheirPoints) {
  for (const char* format : {"MDD", "PC2"})
    for (const std::string axes : {"", "AXES=ZUP", "AXES=YUP"})
      for (const std::vector<std::string>& head : {std::vector<std::string>{}, {"#SCALE 2.5"}})
        for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"-p"}}) {
          const std::string what = std::string(format) + " " + axes + (head.empty() ? "" : " scaled") +
                                   (options.empty() ? "" : " packed");
          TempDir dir;
          WriteFile(dir / "c.cache", std::string(format) == "MDD" ? cache::Mdd(Moving) : cache::Pc2(Moving));
          std::vector<std::string> lines = head;
          lines.insert(lines.end(), {"base.lwo", "#CACHE c.cache" + (axes.empty() ? "" : " " + axes)});
          RunResult run = Convert(dir, lines, options);
          EXPECT_EQ(run.Status, 0) << what << run.Out;
          EXPECT_NE(run.Out.find("Converting base.lwo as frame 0...\nConverting c.cache frame 0 as frame 1...\n"
                                 "Converting c.cache frame 1 as frame 2...\nConverting c.cache frame 2 as frame 3...\n"),
                    std::string::npos)
              << what << run.Out;
          EXPECT_EQ(Outputs(dir), WithObjects(head, InLightWaveAxes(Moving, axes), options)) << what;
        }
}

// A range, a quoted path with a blank, a cache beside object and morph
// lines, and an older exporter's extra first block.
TEST(Cache, RangesPathsAndExtraBlocks) {
  TempDir dir;
  WriteFile(dir / "my cache.mdd", cache::Mdd(Moving));
  WriteFile(dir / "old.mdd", cache::Mdd(Moving, true));
  WriteFile(dir / "f.lwo", Shape(Moving[0]));
  RunResult run = Convert(dir, {"base.lwo", "#CACHE \t\"my cache.mdd\" 1 2 ", "f.lwo", "#CACHE old.mdd 2 2"});
  EXPECT_EQ(run.Status, 0) << run.Out;
  EXPECT_NE(run.Out.find("Converting my cache.mdd frame 1 as frame 1...\nConverting my cache.mdd frame 2 as frame 2...\n"
                         "Converting f.lwo as frame 3...\n"
                         "    WARNING - Cache old.mdd holds one block more than its header says - the first is left out!\n"
                         "Converting old.mdd frame 2 as frame 4...\n"),
            std::string::npos)
      << run.Out;
  EXPECT_EQ(Outputs(dir), WithObjects({}, {Moving[1], Moving[2], Moving[0], Moving[2]}));
}

TEST(Cache, DebugOutputNamesTheCache) {
  TempDir dir;
  WriteFile(dir / "c.pc2", cache::Pc2(Moving));
  RunResult run = Convert(dir, {"base.lwo", "#CACHE c.pc2 0 1"}, {"-d"});
  EXPECT_NE(run.Out.find("\nCache c.pc2 - PC2, 3 frames of 4 points\n"
                         "Converting c.pc2 frame 0 as frame 1...\n"
                         "\nConverting c.pc2 frame 1 as frame 2...\n\nSurface Table"),
            std::string::npos)
      << run.Out;
}

TEST(Cache, BadLinesAndFilesStopTheRun) {
  std::string cutShort = cache::Mdd(Moving);
  cutShort.pop_back();
  std::string noFrames = cache::Mdd({});
  struct Case {
    std::vector<std::string> Lines;
    std::string Message;
  };
  const std::string invalid = "Invalid cache in script!\n";
  const Case cases[] = {
      {{"#CACHE c.mdd", "base.lwo"}, "#CACHE before the first converted object!\n"},
      {{"base.lwo", "#CACHE"}, invalid},
      {{"base.lwo", "#CACHE \"c.mdd"}, invalid},
      {{"base.lwo", "#CACHE c.mdd 1"}, invalid},
      {{"base.lwo", "#CACHE c.mdd 1 x"}, invalid},
      {{"base.lwo", "#CACHE c.mdd 1.0 2"}, invalid},
      {{"base.lwo", "#CACHE c.mdd 2 1"}, invalid},
      {{"base.lwo", "#CACHE c.mdd 0 1 AXES=XUP"}, invalid},
      {{"base.lwo", "#CACHE c.mdd AXES=ZUP 0 1"}, invalid},
      {{"base.lwo", "#CACHE c.mdd 0000000001 2"}, invalid},
      {{"base.lwo", "#CACHE missing.mdd"}, "Can't open cache missing.mdd!\n"},
      {{"base.lwo", "#CACHE folder.mdd"}, "Can't open cache folder.mdd!\n"},
      {{"base.lwo", "#CACHE short.mdd"}, "Cache short.mdd is damaged or no point cache!\n"},
      {{"base.lwo", "#CACHE none.mdd"}, "Cache none.mdd is damaged or no point cache!\n"},
      {{"base.lwo", "#CACHE v2.pc2"}, "Cache v2.pc2 is damaged or no point cache!\n"},
      {{"base.lwo", "#CACHE three.mdd"}, "Cache three.mdd holds 3 points, the base object 4!\n"},
      {{"base.lwo", "#CACHE c.mdd 0 3"}, "Cache c.mdd holds frames 0 to 2!\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "c.mdd", cache::Mdd(Moving));
    fs::create_directory(dir / "folder.mdd");
    WriteFile(dir / "short.mdd", cutShort);
    WriteFile(dir / "none.mdd", noFrames);
    WriteFile(dir / "v2.pc2", cache::Pc2(Moving, 2));
    WriteFile(dir / "three.mdd", cache::Mdd({{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}}));
    RunResult run = Convert(dir, c.Lines);
    EXPECT_TRUE(run.Out.ends_with(c.Message + "\n")) << c.Lines.back() << "\n" << run.Out;
    EXPECT_EQ(run.Status, 255) << c.Lines.back();
  }
}

// The frame limit holds for a cache's frames too.
TEST(Cache, FrameLimit) {
  TempDir dir;
  WriteFile(dir / "c.mdd", cache::Mdd(cache::Frames(65535, Rest)));
  RunResult run = Convert(dir, {"base.lwo", "#CACHE c.mdd"});
  EXPECT_TRUE(run.Out.ends_with("Converting c.mdd frame 65534 as frame 65535...\n"
                                "Too many frames - the model format holds at most 65535!\n\n"))
      << run.Out.substr(run.Out.size() - 300);
  EXPECT_EQ(run.Status, 255);
}

namespace {

// A base object of two layers, with morph maps in both: two offsets in the
// first layer, a position and an offset in the second, each listing some
// points; "Wave" in both layers.
const std::vector<Point> LayerOne = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const std::vector<Point> LayerTwo = {{2, 0, 0}, {3, 0, 0}, {2, 1, 0}};
Bytes MorphedObject() {
  return lwob::Lwo2Writer()
      .Tags({"Body"})
      .Layer(0)
      .Points(LayerOne)
      .Polygons({{0, 1, 2}, {0, 3, 1}})
      .PolygonTags({{0, 0}, {1, 0}})
      .MorphMap("Blink", {{1, {0.5f, 0.25f, 0}}, {3, {0, 0, -0.5f}}})
      .MorphMap("Wave", {{0, {0.125f, 0, 0}}}, "MORF")
      .MorphMap("Flat", {{0, {1, 1, 1}}}, "MORF", 2)  // no morph map: two values a point
      .Layer(1)
      .Points(LayerTwo)
      .Polygons({{0, 1, 2}})
      .PolygonTags({{0, 0}})
      .MorphMap("Lift", {{2, {2, 1.5f, 0.75f}}}, "SPOT")
      .MorphMap("Wave", {{1, {0, 0.25f, 0}}, {1, {0, 0.25f, 0}}}, "MORF")  // the point listed twice
      .Build();
}

// The same object with the points moved as a #MORPH line moves them.
Bytes Moved(const std::vector<std::pair<std::string, double>>& maps) {
  std::vector<Point> points = LayerOne;
  points.insert(points.end(), LayerTwo.begin(), LayerTwo.end());
  std::vector<std::array<double, 3>> moves(points.size(), {0, 0, 0});
  auto add = [&](size_t point, double weight, std::array<double, 3> value) {
    for (int k = 0; k < 3; k++) moves[point][k] += weight * value[k];
  };
  for (const auto& [name, w] : maps) {
    if (name == "Blink") add(1, w, {0.5, 0.25, 0}), add(3, w, {0, 0, -0.5});
    if (name == "Wave") add(0, w, {0.125, 0, 0}), add(5, w, {0, 0.25, 0}), add(5, w, {0, 0.25, 0});
    if (name == "Lift") add(6, w, {2.0 - 2, 1.5 - 1, 0.75 - 0});
  }
  std::vector<Point> layerOne, layerTwo;
  for (size_t i = 0; i < points.size(); i++) {
    const Point moved = {static_cast<float>(points[i].X + moves[i][0]), static_cast<float>(points[i].Y + moves[i][1]),
                         static_cast<float>(points[i].Z + moves[i][2])};
    (i < LayerOne.size() ? layerOne : layerTwo).push_back(moved);
  }
  return lwob::Lwo2Writer()
      .Tags({"Body"})
      .Layer(0)
      .Points(layerOne)
      .Polygons({{0, 1, 2}, {0, 3, 1}})
      .PolygonTags({{0, 0}, {1, 0}})
      .Layer(1)
      .Points(layerTwo)
      .Polygons({{0, 1, 2}})
      .PolygonTags({{0, 0}})
      .Build();
}

}  // namespace

// Offsets and positions, weights below 0 and above 1, several maps on a
// line, maps that list some points, in both layers: the same bytes as the
// objects of the moved points.
TEST(Morph, FramesMoveTheBasePointsByTheirMaps) {
  const std::vector<std::pair<std::string, std::vector<std::pair<std::string, double>>>> lines = {
      {"Blink", {{"Blink", 1}}},
      {"Blink=0", {{"Blink", 0}}},
      {"Blink=-0.5 Wave=2.25", {{"Blink", -0.5}, {"Wave", 2.25}}},
      {"\"Lift\"=1.5\tWave", {{"Lift", 1.5}, {"Wave", 1}}},
      {"Lift=3", {{"Lift", 3}}},
  };
  TempDir dir, objects;
  std::vector<std::string> script = {"base.lwo"}, objectScript = {"base.lwo"};
  for (size_t i = 0; i < lines.size(); i++) {
    script.push_back("#MORPH " + lines[i].first);
    objectScript.push_back("m" + std::to_string(i) + ".lwo");
    WriteFile(objects / objectScript.back(), Moved(lines[i].second));
  }
  RunResult run = Convert(dir, script, {}, MorphedObject());
  EXPECT_EQ(run.Status, 0) << run.Out;
  EXPECT_NE(run.Out.find("Converting base.lwo as frame 0...\nConverting morph Blink as frame 1...\n"
                         "Converting morph Blink=0 as frame 2...\n"
                         "Converting morph Blink=-0.5 Wave=2.25 as frame 3...\n"
                         "Converting morph \"Lift\"=1.5\tWave as frame 4...\n"),
            std::string::npos)
      << run.Out;
  ASSERT_EQ(Convert(objects, objectScript, {}, MorphedObject()).Status, 0);
  EXPECT_EQ(Outputs(dir), Outputs(objects));
}

// Morph maps are the base object's: traced "OK" in it and "IGNORING" in a
// later object. Object lines, a cache and morphs mix in one script.
TEST(Morph, MapsOfTheBaseObjectOnly) {
  TempDir dir;
  WriteFile(dir / "later.lwo", MorphedObject());
  std::vector<Point> seven = LayerOne;
  seven.insert(seven.end(), LayerTwo.begin(), LayerTwo.end());
  WriteFile(dir / "c.pc2", cache::Pc2({seven}));
  RunResult run = Convert(dir, {"base.lwo", "later.lwo", "#CACHE c.pc2", "#MORPH Wave"}, {"-d"}, MorphedObject());
  EXPECT_EQ(run.Status, 0) << run.Out;
  // Blink is of 40 bytes, Flat, of two values a point, of 22.
  const std::string base = Between(run.Out, "Converting base.lwo", "Converting later.lwo");
  EXPECT_NE(base.find("Chunk VMAP - 40 bytes - OK\n"), std::string::npos) << base;
  EXPECT_NE(base.find("Chunk VMAP - 22 bytes - IGNORING\n"), std::string::npos) << base;
  const std::string later = Between(run.Out, "Converting later.lwo", "Converting morph");
  EXPECT_NE(later.find("Chunk VMAP - 40 bytes - IGNORING\n"), std::string::npos) << later;
  EXPECT_TRUE(run.Out.find("\nConverting c.pc2 frame 0 as frame 2...\n\nConverting morph Wave as frame 3...\n") !=
              std::string::npos)
      << run.Out;
}

TEST(Morph, BadLinesStopTheRun) {
  const std::string invalid = "Invalid morph in script!\n", none = "#MORPH names no morph map of the base object!\n";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"#MORPH Blink", "base.lwo"}, "#MORPH before the first converted object!\n"},
      {{"base.lwo", "#MORPH"}, invalid},
      {{"base.lwo", "#MORPH  \t"}, invalid},
      {{"base.lwo", "#MORPH \"Blink"}, invalid},
      {{"base.lwo", "#MORPH Blink="}, invalid},
      {{"base.lwo", "#MORPH Blink=x"}, invalid},
      {{"base.lwo", "#MORPH Blink=+1"}, invalid},
      {{"base.lwo", "#MORPH Blink=1e3"}, invalid},
      {{"base.lwo", "#MORPH =1"}, invalid},
      {{"base.lwo", "#MORPH \"Blink\"x"}, invalid},
      {{"base.lwo", "#MORPH Blinks"}, none},
      {{"base.lwo", "#MORPH Blink Flat"}, none},  // a map of two values a point is no morph map
  };
  for (const auto& [lines, message] : cases) {
    TempDir dir;
    RunResult run = Convert(dir, lines, {}, MorphedObject());
    EXPECT_TRUE(run.Out.ends_with(message + "\n")) << lines.back() << "\n" << run.Out;
    EXPECT_EQ(run.Status, 255);
  }
}

// The shared samples: a cube of three relative morphs, and one whose
// absolute and relative morph are of one shape and give the same bytes.
TEST(Morph, RealSamples) {
  const fs::path three = RealData("morphs/onthez_Cube10-Morphs.lwo");
  SKIP_WITHOUT_REAL_DATA(three);
  TempDir dir;
  fs::copy_file(three, dir / "three.lwo");
  fs::copy_file(RealData("morphs/onthez_Cube12-AbsoluteMorph.lwo"), dir / "both.lwo");
  WriteFile(dir / "s.mfs", Script({"three.lwo", "#MORPH Random", "#MORPH \"Tall & Skinny\"=0.5", "#MORPH Wide=-1"}));
  RunResult run = RunMdlfab(dir, {"-t", "s.mfs"});
  EXPECT_EQ(run.Status, 0) << run.Out;
  EXPECT_EQ(ReadFile(dir / "s_a.3d").size(), AnivFileBytes(4 * 8));
  WriteFile(dir / "s.mfs", Script({"both.lwo", "#MORPH AbsoluteMorph", "#MORPH RelativeMorph"}));
  run = RunMdlfab(dir, {"-t", "s.mfs"});
  EXPECT_EQ(run.Status, 0) << run.Out;
  const std::string aniv = ReadFile(dir / "s_a.3d");
  const size_t frame = 8 * HighVertexBytes;
  EXPECT_EQ(aniv.substr(AnivHeaderBytes + frame, frame), aniv.substr(AnivHeaderBytes + 2 * frame, frame));
  EXPECT_NE(aniv.substr(AnivHeaderBytes, frame), aniv.substr(AnivHeaderBytes + frame, frame));
}
