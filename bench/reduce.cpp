// Measures #REDUCE against meshoptimizer (Debian's libmeshoptimizer-dev,
// linked into this bench only) on the shared rocket, reduced to 8191, 4000
// and 1000 vertices, and on a tube of 40,000 points built here, bent and
// twisted over 60 frames, reduced to 8191.
//
// meshoptimizer gets one vertex per distinct (point, surface, texture
// coordinates) and a target_error of FLT_MAX; meshopt_simplify runs on
// frame 0 with the largest target_index_count whose result uses at most as
// many points as ours, found by bisection, and its triangles serve every
// frame. Both reductions are timed in process, the median of 5 alternating
// runs.
//
// The measure: 100,000 points or more sampled on the original surface,
// each triangle getting a share by its area in frame 0 (at least one), at
// fixed barycentric coordinates from a seeded generator, which follow the
// triangle in every frame; for each, its distance to the nearest triangle
// of the reduced surface in the same frame. The mean and the largest over
// all samples and frames are printed, for the points as read.
// Usage: bench_reduce <mdlfab> <rocket.lwo, or "" to leave it out> <work directory>
#include <meshoptimizer.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>

#include "cache_writer.h"
#include "convert/convert.h"
#include "lwo2_writer.h"
#include "tool_run.h"

namespace {

using Frames = std::vector<std::vector<ObjectPoint>>;
using Triangles = std::vector<std::array<uint32_t, 3>>;  // point indices

struct Case {
  std::string Name;
  BaseMesh Mesh;
  uint32_t Points = 0;
  Frames All;      // every frame's points
  Frames Samples;  // the frames that mdlfab judges by
};

Vec3 At(const ObjectPoint& p) {
  return {p.X, p.Y, p.Z};
}

Vec3 Add(const Vec3& a, const Vec3& b, double s = 1) {
  return {a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2]};
}

// The point of triangle abc nearest p (Ericson, Real-Time Collision
// Detection, 5.1.5), and its squared distance.
double SquaredDistance(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 ab = Minus(b, a), ac = Minus(c, a), ap = Minus(p, a);
  auto to = [&](const Vec3& q) { const Vec3 d = Minus(p, q); return Dot(d, d); };
  const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return to(a);
  const Vec3 bp = Minus(p, b);
  const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return to(b);
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return to(Add(a, ab, d1 / (d1 - d3)));
  const Vec3 cp = Minus(p, c);
  const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return to(c);
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return to(Add(a, ac, d2 / (d2 - d6)));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return to(Add(b, Minus(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6))));
  const double denominator = 1 / (va + vb + vc);
  return to(Add(Add(a, ab, vb * denominator), ac, vc * denominator));
}

// The triangles of one frame in a uniform grid of cells, for the nearest
// one to a point: rings of cells around the point's cell are searched until
// the next ring lies further than the nearest triangle found.
class NearestTriangle {
 public:
  NearestTriangle(const std::vector<ObjectPoint>& points, const Triangles& triangles) : points_(points), triangles_(triangles) {
    low_ = {INFINITY, INFINITY, INFINITY};
    Vec3 high = {-INFINITY, -INFINITY, -INFINITY};
    for (const auto& t : triangles)
      for (uint32_t p : t)
        for (int k = 0; k < 3; k++) low_[k] = std::min(low_[k], At(points[p])[k]), high[k] = std::max(high[k], At(points[p])[k]);
    const Vec3 size = Minus(high, low_);
    size_ = std::max({size[0], size[1], size[2]}) / std::cbrt(double(triangles.size())) + 1e-9;
    for (int k = 0; k < 3; k++) cells_[k] = std::max(1, static_cast<int>(size[k] / size_) + 1);
    grid_.resize(size_t(cells_[0]) * cells_[1] * cells_[2]);
    for (uint32_t t = 0; t < triangles.size(); t++) {
      int from[3], to[3];
      for (int k = 0; k < 3; k++) {
        double lo = INFINITY, hi = -INFINITY;
        for (uint32_t p : triangles[t]) lo = std::min(lo, At(points[p])[k]), hi = std::max(hi, At(points[p])[k]);
        from[k] = Cell(lo, k);
        to[k] = Cell(hi, k);
      }
      for (int x = from[0]; x <= to[0]; x++)
        for (int y = from[1]; y <= to[1]; y++)
          for (int z = from[2]; z <= to[2]; z++) grid_[Index(x, y, z)].push_back(t);
    }
  }

  double Distance(const Vec3& p) const {
    const int c[3] = {Cell(p[0], 0), Cell(p[1], 1), Cell(p[2], 2)};
    double best = INFINITY;
    const int most = std::max({cells_[0], cells_[1], cells_[2]});
    for (int r = 0; r <= most; r++) {
      for (int x = c[0] - r; x <= c[0] + r; x++)
        for (int y = c[1] - r; y <= c[1] + r; y++)
          for (int z = c[2] - r; z <= c[2] + r; z++) {
            if (std::max({std::abs(x - c[0]), std::abs(y - c[1]), std::abs(z - c[2])}) != r) continue;
            if (x < 0 || y < 0 || z < 0 || x >= cells_[0] || y >= cells_[1] || z >= cells_[2]) continue;
            for (uint32_t t : grid_[Index(x, y, z)]) {
              const auto& tri = triangles_[t];
              best = std::min(best, SquaredDistance(p, At(points_[tri[0]]), At(points_[tri[1]]), At(points_[tri[2]])));
            }
          }
      if (best <= (r * size_) * (r * size_)) break;
    }
    return std::sqrt(best);
  }

 private:
  int Cell(double value, int k) const { return std::clamp(static_cast<int>((value - low_[k]) / size_), 0, cells_[k] - 1); }
  size_t Index(int x, int y, int z) const { return (size_t(z) * cells_[1] + y) * cells_[0] + x; }

  const std::vector<ObjectPoint>& points_;
  const Triangles& triangles_;
  Vec3 low_;
  double size_;
  int cells_[3];
  std::vector<std::vector<uint32_t>> grid_;
};

struct Sample {
  uint32_t Triangle;
  double A, B;  // barycentric weights of corners 1 and 2
};

std::vector<Sample> SampleSurface(const Case& c, const Triangles& triangles) {
  std::vector<double> areas;
  double total = 0;
  for (const auto& t : triangles) {
    const Vec3 n = Cross(Minus(At(c.All[0][t[1]]), At(c.All[0][t[0]])), Minus(At(c.All[0][t[2]]), At(c.All[0][t[0]])));
    areas.push_back(std::sqrt(Dot(n, n)) / 2);
    total += areas.back();
  }
  uint64_t seed = 12345;
  auto next = [&] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return (seed >> 11) * 0x1.0p-53;
  };
  std::vector<Sample> samples;
  for (uint32_t t = 0; t < triangles.size(); t++) {
    const int count = std::max(1, static_cast<int>(std::ceil(areas[t] / total * 100000)));
    for (int i = 0; i < count; i++) {
      double a = next(), b = next();
      if (a + b > 1) a = 1 - a, b = 1 - b;
      samples.push_back({t, a, b});
    }
  }
  return samples;
}

// The mean and the largest distance of the samples to the reduced surface,
// over every frame.
std::pair<double, double> Distances(const Case& c, const Triangles& original, const std::vector<Sample>& samples,
                                    const Triangles& reduced) {
  double sum = 0, largest = 0;
  size_t count = 0;
  for (const std::vector<ObjectPoint>& frame : c.All) {
    const NearestTriangle nearest(frame, reduced);
    for (const Sample& s : samples) {
      const auto& t = original[s.Triangle];
      const Vec3 a = At(frame[t[0]]);
      const Vec3 p = Add(Add(a, Minus(At(frame[t[1]]), a), s.A), Minus(At(frame[t[2]]), a), s.B);
      const double d = nearest.Distance(p);
      sum += d;
      largest = std::max(largest, d);
      count++;
    }
  }
  return {sum / count, largest};
}

Triangles PointTriangles(const BaseMesh& mesh) {
  Triangles out;
  for (size_t i = 0; i + 2 < mesh.Corners.size(); i += 3) out.push_back({mesh.Corners[i], mesh.Corners[i + 1], mesh.Corners[i + 2]});
  return out;
}

// meshoptimizer's vertices: one per distinct point, surface and texture
// coordinates; and the point of each.
struct PeerMesh {
  std::vector<float> Positions;
  std::vector<uint32_t> PointOf, Indices;
};

PeerMesh ForPeer(const Case& c) {
  PeerMesh peer;
  std::map<std::array<uint32_t, 4>, uint32_t> vertexOf;
  for (size_t t = 0; t < c.Mesh.Corners.size() / 3; t++) {
    const MeshTriangle record = LoadTriangle(&c.Mesh.Triangles[t * TriangleRecordSize]);
    for (int k = 0; k < 3; k++) {
      const uint32_t point = c.Mesh.Corners[3 * t + k];
      const std::array<uint32_t, 4> key = {point, uint32_t(c.Mesh.TriangleSurfaces[t]), record.U[k], record.V[k]};
      auto [found, added] = vertexOf.try_emplace(key, static_cast<uint32_t>(peer.PointOf.size()));
      if (added) {
        peer.PointOf.push_back(point);
        const ObjectPoint& p = c.All[0][point];
        peer.Positions.insert(peer.Positions.end(), {p.X, p.Y, p.Z});
      }
      peer.Indices.push_back(found->second);
    }
  }
  return peer;
}

size_t Simplify(const PeerMesh& peer, size_t targetIndices, std::vector<uint32_t>& out) {
  out.resize(peer.Indices.size());
  const size_t n = meshopt_simplify(out.data(), peer.Indices.data(), peer.Indices.size(), peer.Positions.data(),
                                    peer.PointOf.size(), 12, targetIndices, FLT_MAX, 0, nullptr);
  out.resize(n);
  return n;
}

size_t PointsUsed(const PeerMesh& peer, const std::vector<uint32_t>& indices) {
  std::vector<uint32_t> points;
  for (uint32_t i : indices) points.push_back(peer.PointOf[i]);
  std::sort(points.begin(), points.end());
  return std::unique(points.begin(), points.end()) - points.begin();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

template <typename F>
double Seconds(F f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs both reductions and prints their figures; returns the largest
// distances, ours and the peer's.
std::pair<double, double> Compare(const Case& c, uint32_t target, bool animated) {
  ReducedMesh ours;
  PeerMesh peer = ForPeer(c);
  std::vector<uint32_t> theirs;
  // The peer's target: the most triangles whose result uses no more points.
  ours = ReduceMesh(c.Mesh, c.Points, c.Samples, target);
  size_t low = 0, high = peer.Indices.size() / 3;
  while (low < high) {
    const size_t middle = (low + high + 1) / 2;
    Simplify(peer, 3 * middle, theirs);
    if (PointsUsed(peer, theirs) <= ours.KeptPoints.size())
      low = middle;
    else
      high = middle - 1;
  }
  std::vector<double> ourTimes, theirTimes;
  for (int run = 0; run < 5; run++) {
    ourTimes.push_back(Seconds([&] { ours = ReduceMesh(c.Mesh, c.Points, c.Samples, target); }));
    theirTimes.push_back(Seconds([&] { Simplify(peer, 3 * low, theirs); }));
  }
  const Triangles original = PointTriangles(c.Mesh);
  Triangles reducedOurs, reducedTheirs;
  for (const auto& t : PointTriangles(ours.Mesh))
    reducedOurs.push_back({ours.KeptPoints[t[0]], ours.KeptPoints[t[1]], ours.KeptPoints[t[2]]});
  for (size_t i = 0; i < theirs.size(); i += 3)
    reducedTheirs.push_back({peer.PointOf[theirs[i]], peer.PointOf[theirs[i + 1]], peer.PointOf[theirs[i + 2]]});
  const std::vector<Sample> samples = SampleSurface(c, original);
  const auto [ourMean, ourLargest] = Distances(c, original, samples, reducedOurs);
  const auto [theirMean, theirLargest] = Distances(c, original, samples, reducedTheirs);
  printf("%s to %u vertices (%zu samples, %zu frames):\n", c.Name.c_str(), target, samples.size(), c.All.size());
  printf("  ours           %6zu points %6zu triangles  %.4f s  mean %.5f  largest %.5f\n", ours.KeptPoints.size(),
         reducedOurs.size(), Median(ourTimes), ourMean, ourLargest);
  printf("  meshoptimizer  %6zu points %6zu triangles  %.4f s  mean %.5f  largest %.5f\n", PointsUsed(peer, theirs),
         reducedTheirs.size(), Median(theirTimes), theirMean, theirLargest);
  if (animated)
    printf("  largest/peer's %.4f (at most 0.5)\n", ourLargest / theirLargest);
  else
    printf("  mean/peer's %.2f (at most 1.1), largest/peer's %.2f (at most 1.5), time/peer's %.1f\n", ourMean / theirMean,
           ourLargest / theirLargest, Median(ourTimes) / Median(theirTimes));
  return {ourLargest, theirLargest};
}

// Loads an object as #REDUCE's first pass reads its base frame.
Case Load(const std::string& name, const std::string& path) {
  const Settings settings = {&HighPrecisionVertices, true};
  const PointChoice choice;
  const FrameMaking making = {1.0, HighPrecisionVertices, choice};
  const std::optional<std::string> noSkin;
  const ObjectReading reading = {settings, making, true, true, nullptr, noSkin, true};
  ObjectFiles files;
  Report report;
  LoadedFrame loaded = UnrealLoadLWO(files, path.c_str(), reading, report);
  Case c;
  c.Name = name;
  c.Mesh = std::move(*loaded.Mesh);
  c.Points = static_cast<uint32_t>(loaded.Base->Points.size());
  c.All = {loaded.Base->Points};
  c.Samples = c.All;
  return c;
}

// A tube of 100 points a ring and 400 rings, radius 2 and 40 long along
// z, on one surface. Over 60 frames it twists back and forth, and in the
// second 30 it bends at its middle, to a quarter turn and back.
Frames TubeFrames(std::vector<std::vector<uint32_t>>& faces) {
  constexpr int Around = 100, Rings = 400;
  faces.clear();
  for (int r = 0; r + 1 < Rings; r++)
    for (int a = 0; a < Around; a++) {
      const uint32_t p = r * Around + a, q = r * Around + (a + 1) % Around;
      faces.push_back({p, p + Around, q + Around});
      faces.push_back({p, q + Around, q});
    }
  Frames frames;
  for (int f = 0; f < 60; f++) {
    const double twist = 0.5 * std::sin(2 * M_PI * f / 60);
    const double bend = f < 30 ? 0 : M_PI / 2 * std::sin(M_PI * (f - 30) / 30);
    std::vector<ObjectPoint>& points = frames.emplace_back();
    for (int r = 0; r < Rings; r++)
      for (int a = 0; a < Around; a++) {
        const double z = -20 + 40.0 * r / (Rings - 1);
        const double angle = 2 * M_PI * a / Around + twist * z / 20;
        double x = 2 * std::cos(angle), y = 2 * std::sin(angle), outZ = z;
        // Bent over z from -1 to 1, on a circle of radius 2 / bend.
        if (bend > 0 && z > -1) {
          const double radius = 2 / bend, along = std::min(z + 1, 2.0), turned = along / radius;
          const double rest = std::max(0.0, z - 1);
          const double nx = radius - (radius - x) * std::cos(turned) + rest * std::sin(turned);
          outZ = -1 + (radius - x) * std::sin(turned) + rest * std::cos(turned);
          x = nx;
        }
        points.push_back({float(x), float(y), float(outZ)});
      }
  }
  return frames;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: bench_reduce <mdlfab> <rocket.lwo, or \"\"> <work directory>\n");
    return 2;
  }
  setvbuf(stdout, nullptr, _IOLBF, 0);  // each case as it is measured
  const std::string mdlfab = fs::absolute(argv[1]);
  const fs::path dir = argv[3];
  fs::create_directories(dir);
  // The tube's whole run comes first, while this process is small: a child
  // counts the memory it was forked with in its peak.
  {
    std::vector<std::vector<uint32_t>> faces;
    const Frames frames = TubeFrames(faces);
    std::vector<lwob::Point> base;
    for (const ObjectPoint& p : frames[0]) base.push_back({p.X, p.Y, p.Z});
    std::vector<std::pair<uint32_t, uint16_t>> tags;
    for (uint32_t t = 0; t < faces.size(); t++) tags.push_back({t, 0});
    WriteFile(dir / "tube.lwo",
              lwob::Lwo2Writer().Tags({"Tube"}).Layer(0).Points(base).Polygons(faces).PolygonTags(tags).Build());
    cache::Frames cached;
    for (size_t f = 1; f < frames.size(); f++) {
      std::vector<lwob::Point>& points = cached.emplace_back();
      for (const ObjectPoint& p : frames[f]) points.push_back({p.X, p.Y, p.Z});
    }
    WriteFile(dir / "tube.mdd", cache::Mdd(cached));
    WriteFile(dir / "tube.mfs", "MDLFAB\n#SCALE 4\n#REDUCE 8191\ntube.lwo\n#ANIM Bend\n#CACHE tube.mdd\n");
  }
  std::vector<double> runs;
  long peak = 0;
  for (int run = 0; run < 5; run++) {
    const auto start = std::chrono::steady_clock::now();
    const RunResult result = RunProgram(mdlfab, dir, {"tube.mfs"});
    runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (result.Status != 0) {
      fprintf(stderr, "bench_reduce: mdlfab failed on the tube\n%s", result.Out.c_str());
      return 1;
    }
    peak = std::max(peak, result.PeakKiB);
  }
  constexpr uint32_t TubePoints = 40000;
  printf("tube: the whole run %.2f s (at most 5 s), peak memory %ld KiB, %.0f bytes a point (at most 1536)\n",
         Median(runs), peak, peak * 1024.0 / TubePoints);

  if (std::string(argv[2]).empty() || !fs::exists(argv[2])) {
    printf("The rocket is left out: the shared real samples are not here\n");
  } else {
    const Case rocket = Load("rocket", argv[2]);
    double diagonal = 0;
    {
      Vec3 low = {INFINITY, INFINITY, INFINITY}, high = {-INFINITY, -INFINITY, -INFINITY};
      for (const ObjectPoint& p : rocket.All[0])
        for (int k = 0; k < 3; k++) low[k] = std::min(low[k], At(p)[k]), high[k] = std::max(high[k], At(p)[k]);
      diagonal = std::sqrt(Dot(Minus(high, low), Minus(high, low)));
    }
    for (uint32_t target : {8191u, 4000u, 1000u}) {
      const double largest = Compare(rocket, target, false).first;
      if (target == 8191) printf("  largest/diagonal %.3f%% (below 1%%)\n", 100 * largest / diagonal);
    }
  }

  std::vector<std::vector<uint32_t>> faces;
  Case tube = Load("tube", (dir / "tube.lwo").string());
  tube.All = TubeFrames(faces);
  SampleFrames samples;
  for (size_t f = 0; f < tube.All.size(); f++) samples.Offer(static_cast<long>(f), tube.All[f]);
  tube.Samples.clear();
  for (auto& [index, points] : samples.Frames) tube.Samples.push_back(points);
  Compare(tube, 8191, true);
  return 0;
}
