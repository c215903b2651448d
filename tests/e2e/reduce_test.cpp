// #REDUCE: a base mesh beyond the vertex count reduced by collapses judged
// over the animation's frames, every frame written with the points kept.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "cache_writer.h"
#include "e2e.h"
#include "lwo2_writer.h"

using lwob::Bytes;
using lwob::Lwo2Writer;
using lwob::Point;

namespace {

// A grid of (n + 1) × (m + 1) points, (x, y, 0) from (0, 0) to (n, m), two
// triangles a cell; point (x, y) is number y × (n + 1) + x.
struct Grid {
  int N, M;
  uint32_t At(int x, int y) const { return static_cast<uint32_t>(y * (N + 1) + x); }
  std::vector<Point> Points(const std::function<Point(int, int)>& place) const {
    std::vector<Point> points;
    for (int y = 0; y <= M; y++)
      for (int x = 0; x <= N; x++) points.push_back(place(x, y));
    return points;
  }
  std::vector<Point> Flat() const {
    return Points([](int x, int y) { return Point{float(x), float(y), 0}; });
  }
  std::vector<std::vector<uint32_t>> Triangles() const {
    std::vector<std::vector<uint32_t>> triangles;
    for (int y = 0; y < M; y++)
      for (int x = 0; x < N; x++) {
        triangles.push_back({At(x, y), At(x + 1, y), At(x + 1, y + 1)});
        triangles.push_back({At(x, y), At(x + 1, y + 1), At(x, y + 1)});
      }
    return triangles;
  }
};

// An LWO2 object of the points and triangles; each triangle's surface (0 or
// 1, of "A" and "B") by the given function of its index.
Bytes Object(const std::vector<Point>& points, const std::vector<std::vector<uint32_t>>& triangles,
             const std::function<uint16_t(size_t)>& surfaceOf = [](size_t) { return uint16_t{0}; }) {
  std::vector<std::pair<uint32_t, uint16_t>> tags;
  for (size_t t = 0; t < triangles.size(); t++) tags.push_back({static_cast<uint32_t>(t), surfaceOf(t)});
  return Lwo2Writer().Tags({"A", "B"}).Layer(0).Points(points).Polygons(triangles).PolygonTags(tags).Build();
}

// The model that a run wrote: its triangles and each frame's vertices, in
// object units and LightWave's axes.
struct Model {
  std::vector<DataTriangle> Triangles;
  std::vector<std::vector<Point>> Frames;
};

Model ReadModel(const TempDir& dir) {
  Model model;
  model.Triangles = DataTriangles(ReadFile(dir / "s_d.3d"));
  const std::string aniv = ReadFile(dir / "s_a.3d");
  const size_t frames = LittleWord(aniv, 0), frameBytes = LittleWord(aniv, 2);
  for (size_t f = 0; f < frames; f++) {
    std::vector<Point>& points = model.Frames.emplace_back();
    for (size_t at = AnivHeaderBytes + f * frameBytes; at < AnivHeaderBytes + (f + 1) * frameBytes; at += HighVertexBytes) {
      auto word = [&](int k) { return static_cast<int16_t>(LittleWord(aniv, at + 2 * k)) / 256.0f; };
      points.push_back({-word(0), word(2), word(1)});
    }
  }
  return model;
}

std::set<std::array<float, 3>> PositionsOf(const std::vector<Point>& points) {
  std::set<std::array<float, 3>> positions;
  for (const Point& p : points) positions.insert({p.X, p.Y, p.Z});
  return positions;
}

}  // namespace

// A flat grid has no error to give: it reduces to its four corners and two
// triangles.
TEST(Reduce, FlatGridToItsCorners) {
  TempDir dir;
  const Grid grid{10, 10};
  WriteFile(dir / "a.lwo", Object(grid.Flat(), grid.Triangles()));
  RunResult run = ConvertLines(dir, {"#REDUCE 4", "a.lwo"});
  ASSERT_EQ(run.Status, 0) << run.Out;
  EXPECT_NE(run.Out.find("Converting a.lwo as frame 0...\nReduced 121 points to 4 and 200 triangles to 2\n\nSurface Table"),
            std::string::npos)
      << run.Out;
  const Model model = ReadModel(dir);
  EXPECT_EQ(PositionsOf(model.Frames[0]), (std::set<std::array<float, 3>>{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}}));
  ASSERT_EQ(model.Triangles.size(), 2u);
  // The ordinals are counted anew.
  EXPECT_EQ(model.Triangles[0].Rest[1], 0);
  EXPECT_EQ(model.Triangles[1].Rest[1], 1);
}

// A closed shape stays closed: every edge keeps two triangles.
TEST(Reduce, ClosedShapeStaysClosed) {
  // A sphere of 10 rings of 16 points and two poles.
  std::vector<Point> points = {{0, 0, 1}};
  std::vector<std::vector<uint32_t>> triangles;
  for (int ring = 1; ring <= 10; ring++)
    for (int k = 0; k < 16; k++) {
      const double lat = M_PI * ring / 11, lon = 2 * M_PI * k / 16;
      points.push_back({float(std::sin(lat) * std::cos(lon)), float(std::sin(lat) * std::sin(lon)), float(std::cos(lat))});
    }
  points.push_back({0, 0, -1});
  auto at = [](int ring, int k) { return static_cast<uint32_t>(1 + (ring - 1) * 16 + k % 16); };
  for (int k = 0; k < 16; k++) {
    triangles.push_back({0, at(1, k), at(1, k + 1)});
    triangles.push_back({161, at(10, k + 1), at(10, k)});
    for (int ring = 1; ring < 10; ring++) {
      triangles.push_back({at(ring, k), at(ring + 1, k), at(ring + 1, k + 1)});
      triangles.push_back({at(ring, k), at(ring + 1, k + 1), at(ring, k + 1)});
    }
  }
  TempDir dir;
  WriteFile(dir / "a.lwo", Object(points, triangles));
  RunResult run = ConvertLines(dir, {"#REDUCE 20", "a.lwo"});
  ASSERT_EQ(run.Status, 0) << run.Out;
  const Model model = ReadModel(dir);
  EXPECT_LE(model.Frames[0].size(), 20u);
  std::map<std::pair<int, int>, int> edges;
  for (const DataTriangle& t : model.Triangles)
    for (int k = 0; k < 3; k++) {
      const int a = t.Corners[k], b = t.Corners[(k + 1) % 3];
      edges[{std::min(a, b), std::max(a, b)}]++;
    }
  for (const auto& [edge, count] : edges) EXPECT_EQ(count, 2) << edge.first << "-" << edge.second;
}

// A border between surfaces and a texture seam stay where they are: each
// triangle lies wholly on its side, and their ends stay.
TEST(Reduce, SurfaceBordersAndSeamsStay) {
  const Grid grid{8, 8};
  auto leftHalf = [](size_t t) { return (t / 2) % 8 < 4; };
  // Surfaces A and B either side of x = 4.
  const Bytes surfaces = Object(grid.Flat(), grid.Triangles(), [&](size_t t) { return uint16_t(leftHalf(t) ? 0 : 1); });
  // One surface, mapped by UV, whose map is torn along x = 4: the right
  // half's polygons give the points there other coordinates.
  std::vector<lwob::MapValue> map;
  std::vector<lwob::CornerValue> torn;
  for (int y = 0; y <= 8; y++)
    for (int x = 0; x <= 8; x++) map.push_back({grid.At(x, y), x / 16.0f, y / 8.0f});
  const std::vector<std::vector<uint32_t>> triangles = grid.Triangles();
  for (size_t t = 0; t < triangles.size(); t++)
    for (uint32_t p : triangles[t])
      if (!leftHalf(t) && p % 9 == 4) torn.push_back({p, static_cast<uint32_t>(t), 0.75f, (p / 9) / 8.0f});
  std::vector<std::pair<uint32_t, uint16_t>> tags;
  for (size_t t = 0; t < triangles.size(); t++) tags.push_back({static_cast<uint32_t>(t), 0});
  const Bytes seam = Lwo2Writer()
                         .Tags({"A"})
                         .Layer(0)
                         .Points(grid.Flat())
                         .VertexMap("UV", map)
                         .Polygons(triangles)
                         .PolygonTags(tags)
                         .CornerMap("UV", torn)
                         .StillClip(1, "grid.png")
                         .Surface("A", lwob::Block({.Map = "UV"}))
                         .Build();
  for (const auto& [what, object] : {std::pair<const char*, Bytes>{"surfaces", surfaces}, {"seam", seam}}) {
    TempDir dir;
    WriteFile(dir / "a.lwo", object);
    RunResult run = ConvertLines(dir, {"#REDUCE 6", "a.lwo"});
    ASSERT_EQ(run.Status, 0) << what << run.Out;
    const Model model = ReadModel(dir);
    EXPECT_EQ(PositionsOf(model.Frames[0]),
              (std::set<std::array<float, 3>>{{0, 0, 0}, {4, 0, 0}, {8, 0, 0}, {0, 8, 0}, {4, 8, 0}, {8, 8, 0}}))
        << what;
    for (const DataTriangle& t : model.Triangles) {
      // Left: surface A (texture number 0), or U bytes below the seam's.
      const bool left = std::string(what) == "surfaces" ? t.Rest[8] == 0 : t.Rest[2] < 100 && t.Rest[4] < 100 && t.Rest[6] < 100;
      for (uint16_t corner : t.Corners) {
        const float x = model.Frames[0][corner].X;
        EXPECT_TRUE(left ? x <= 4 : x >= 4) << what << ": a triangle of the " << (left ? "left" : "right") << " at x = " << x;
      }
    }
  }
}

// A strip that bends at its middle in one frame of a cache keeps the points
// of its joint; reduced by its rest pose alone, it loses them. Every frame
// gives the kept points' own positions.
TEST(Reduce, JointThatBendsInOneFrameStays) {
  const Grid strip{10, 1};
  const std::vector<Point> flat = strip.Flat();
  const std::vector<Point> bent = strip.Points([](int x, int y) {
    return x <= 5 ? Point{float(x), float(y), 0} : Point{5, float(y), float(x - 5)};
  });
  auto joint = [](const std::vector<Point>& points) {
    const std::set<std::array<float, 3>> positions = PositionsOf(points);
    return positions.count({5, 0, 0}) + positions.count({5, 1, 0});
  };
  for (bool bends : {true, false}) {
    TempDir dir;
    WriteFile(dir / "a.lwo", Object(flat, strip.Triangles()));
    const cache::Frames frames = {flat, bends ? bent : flat, flat};
    WriteFile(dir / "c.mdd", cache::Mdd(frames));
    RunResult run = ConvertLines(dir, {"#REDUCE 6", "a.lwo", "#ANIM Bend", "#CACHE c.mdd"});
    ASSERT_EQ(run.Status, 0) << run.Out;
    // The second pass tells nothing.
    EXPECT_NE(run.Out.find("Converting a.lwo as frame 0...\nConverting c.mdd frame 0 as frame 1...\n"
                           "Converting c.mdd frame 1 as frame 2...\nConverting c.mdd frame 2 as frame 3...\n"
                           "Reduced 22 points to 6 and 20 triangles to 4\n"),
              std::string::npos)
        << run.Out;
    const Model model = ReadModel(dir);
    ASSERT_EQ(model.Frames.size(), 4u);
    EXPECT_EQ(joint(model.Frames[0]), bends ? 2u : 0u) << bends;
    // Each vertex is one of the points, in every frame the same one.
    for (size_t v = 0; v < model.Frames[0].size(); v++) {
      const Point& p = model.Frames[0][v];
      const size_t point = std::find_if(flat.begin(), flat.end(), [&](const Point& q) { return q.X == p.X && q.Y == p.Y; }) -
                           flat.begin();
      ASSERT_LT(point, flat.size());
      const Point& moved = model.Frames[2][v];
      EXPECT_EQ(std::vector<float>({moved.X, moved.Y, moved.Z}),
                std::vector<float>({frames[1][point].X, frames[1][point].Y, frames[1][point].Z}))
          << v;
    }
  }
}

// A base object within the target converts as without #REDUCE; one that
// cannot come down to it, and bad lines, stop the run.
TEST(Reduce, WithinTheTargetAndBeyondReach) {
  const Grid grid{4, 4};
  {
    TempDir dir;
    WriteFile(dir / "a.lwo", Object(grid.Flat(), grid.Triangles()));
    ASSERT_EQ(ConvertLines(dir, {"a.lwo"}).Status, 0);
    const std::string without = ReadFile(dir / "s_d.3d") + ReadFile(dir / "s_a.3d") + ReadFile(dir / "s.uc");
    for (const char* target : {"25", "8191"}) {
      RunResult run = ConvertLines(dir, {std::string("#REDUCE ") + target, "a.lwo"});
      ASSERT_EQ(run.Status, 0) << run.Out;
      EXPECT_EQ(run.Out.find("Reduced"), std::string::npos) << run.Out;
      EXPECT_EQ(ReadFile(dir / "s_d.3d") + ReadFile(dir / "s_a.3d") + ReadFile(dir / "s.uc"), without) << target;
    }
  }
  // A tetrahedron is as small as a closed shape comes.
  const std::vector<Point> tetrahedron = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const std::vector<std::vector<uint32_t>> faces = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
  struct Case {
    std::vector<std::string> Lines;
    std::vector<std::string> Options;
    std::string Message;
  };
  const Case cases[] = {
      {{"#REDUCE 3", "t.lwo"}, {}, "#REDUCE cannot reach 3 vertices - 4 are left!\n"},
      {{"#REDUCE 2", "a.lwo"}, {}, "Invalid reduction in script!\n"},
      {{"#REDUCE 8192", "a.lwo"}, {}, "Invalid reduction in script!\n"},
      {{"#REDUCE 16384", "a.lwo"}, {"-p"}, "Invalid reduction in script!\n"},
      {{"#REDUCE +50", "a.lwo"}, {}, "Invalid reduction in script!\n"},
      {{"#REDUCE 50 vertices", "a.lwo"}, {}, "Invalid reduction in script!\n"},
      {{"#REDUCE", "a.lwo"}, {}, "Invalid reduction in script!\n"},
      {{"a.lwo", "#REDUCE 50"}, {}, "#REDUCE must come before the first object!\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "a.lwo", Object(grid.Flat(), grid.Triangles()));
    WriteFile(dir / "t.lwo", Object(tetrahedron, faces));
    RunResult run = ConvertLines(dir, c.Lines, c.Options);
    EXPECT_EQ(run.Status, 255) << c.Lines[0];
    EXPECT_TRUE(run.Out.ends_with(c.Message + "\n")) << c.Lines[0] << run.Out;
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"a.lwo", "s.mfs", "t.lwo"})) << c.Lines[0];
  }
  // 8192 fits the packed format.
  TempDir dir;
  WriteFile(dir / "a.lwo", Object(grid.Flat(), grid.Triangles()));
  EXPECT_EQ(ConvertLines(dir, {"#REDUCE 8192", "a.lwo"}, {"-p"}).Status, 0);
}

// Objects beyond the vertex format are read up to #REDUCE's own limit.
TEST(Reduce, LimitsOfTheObjects) {
  TempDir dir;
  std::vector<Point> points(262144, Point{0, 0, 0});
  for (size_t i = 0; i < points.size(); i++) points[i] = {float(i % 512), float(i / 512), 0};
  WriteFile(dir / "a.lwo", Object(points, {{0, 1, 512}}));
  RunResult run = ConvertLines(dir, {"#REDUCE 100", "a.lwo"});
  EXPECT_EQ(run.Status, 255);
  EXPECT_TRUE(run.Out.ends_with("UnrealLoadLWO: Too many vertices - #REDUCE takes at most 262143!\n\n")) << run.Out;
  points.pop_back();
  WriteFile(dir / "a.lwo", Object(points, {{0, 1, 512}, {1, 513, 512}}));
  run = ConvertLines(dir, {"#REDUCE 100", "a.lwo"});
  ASSERT_EQ(run.Status, 0) << run.Out;
  EXPECT_NE(run.Out.find("Reduced 262143 points to 4 and 2 triangles to 2\n"), std::string::npos) << run.Out;
}

// The shared rocket fits the high-precision format, the same on every build.
TEST(Reduce, SharedRocketFitsTheHighPrecisionFormat) {
  const fs::path rocket = RealData("reduce/onthez_rocket.lwo");
  SKIP_WITHOUT_REAL_DATA(rocket);
  TempDir dir;
  RunResult run = ConvertLines(dir, {"#REDUCE 8191", rocket.string()}, {"-t"});
  ASSERT_EQ(run.Status, 0) << run.Out;
  EXPECT_NE(run.Out.find("\nReduced 15115 points to 8191 and 29190 triangles to 15802\n\nSurface Table\n"),
            std::string::npos)
      << run.Out;
  EXPECT_NE(run.Out.find("\n1 frames -- 8191 vertices and 15802 tris per frame\n"), std::string::npos) << run.Out;
  const std::vector<DataTriangle> triangles = DataTriangles(ReadFile(dir / "s_d.3d"));
  ASSERT_EQ(triangles.size(), 15802u);
  std::vector<bool> used(8191);
  for (const DataTriangle& t : triangles)
    for (uint16_t corner : t.Corners) used.at(corner) = true;
  EXPECT_EQ(std::count(used.begin(), used.end(), true), 8191);
}

// A line that gives a frame in the first pass but not in the second stops
// the run: the object is emptied while the mesh is being reduced.
TEST(Reduce, ScriptChangedBetweenThePasses) {
  SKIP_FOR_WINDOWS_BUILD("the test changes a file while the program runs");
  const Grid grid{300, 300};
  TempDir dir;
  WriteFile(dir / "a.lwo", Object(grid.Flat(), grid.Triangles()));
  WriteFile(dir / "b.lwo", Object(grid.Flat(), grid.Triangles()));
  WriteFile(dir / "s.mfs", Script({"#REDUCE 100", "a.lwo", "b.lwo"}));
  // The first pass's read of b.lwo ends when it closes the file; the
  // reduction then takes a while before the second pass reads it again.
  const int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, (dir / "b.lwo").c_str(), IN_CLOSE_NOWRITE), 0);
  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    if (chdir(dir.Path().c_str()) != 0) _exit(127);
    execl(MDLFAB_PATH, MDLFAB_PATH, "s.mfs", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  pollfd closed = {watch, POLLIN, 0};
  ASSERT_EQ(poll(&closed, 1, 60000), 1);
  WriteFile(dir / "b.lwo", Lwo2Writer().Points(grid.Flat()).Build());
  close(watch);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 255) << text;
  EXPECT_TRUE(text.ends_with("Script changed between the passes!\n\n")) << text;
}
