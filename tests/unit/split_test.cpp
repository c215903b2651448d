#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "convert/convert.h"

// Apart from the tool's own vector helpers.
static Vec3 Difference(const Vec3& a, const Vec3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

static double TurnAbout(const Vec3& u, const Vec3& v, const Vec3& normal) {
  Vec3 cross = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  return cross[0] * normal[0] + cross[1] * normal[1] + cross[2] * normal[2];
}

// The ear clipping as plainly as it can be put, with the same arithmetic:
// every time, the first corner left whose triangle turns with the normal and
// holds no other corner left strictly inside (corners on one of its points do
// not count); without one, a fan of the rest. Convex polygons are fans.
static std::vector<CornerTriangle> SplitPlainly(const std::vector<ObjectPoint>& points) {
  const uint32_t n = static_cast<uint32_t>(points.size());
  auto at = [&](uint32_t k) { return Vec3{points[k].X, points[k].Y, points[k].Z}; };
  Vec3 normal = {0, 0, 0};
  for (uint32_t k = 0; k < n; k++) {
    Vec3 a = at(k), b = at((k + 1) % n);
    normal[0] += (a[1] - b[1]) * (a[2] + b[2]);
    normal[1] += (a[2] - b[2]) * (a[0] + b[0]);
    normal[2] += (a[0] - b[0]) * (a[1] + b[1]);
  }
  auto turn = [&](uint32_t a, uint32_t b, uint32_t c) { return TurnAbout(Difference(at(b), at(a)), Difference(at(c), at(b)), normal); };
  std::vector<CornerTriangle> triangles;
  bool convex = true;
  for (uint32_t k = 0; k < n; k++) convex = convex && !(turn((k + n - 1) % n, k, (k + 1) % n) < 0);
  if (convex) {
    for (uint32_t k = 1; k + 1 < n; k++) triangles.push_back({0, k, k + 1});
    return triangles;
  }
  std::vector<uint32_t> left(n);
  for (uint32_t k = 0; k < n; k++) left[k] = k;
  while (left.size() > 3) {
    size_t ear = 0;
    for (; ear < left.size(); ear++) {
      uint32_t a = left[(ear + left.size() - 1) % left.size()], b = left[ear], c = left[(ear + 1) % left.size()];
      if (!(turn(a, b, c) > 0)) continue;
      bool blocked = false;
      for (uint32_t m : left) {
        if (m == a || m == b || m == c || at(m) == at(a) || at(m) == at(b) || at(m) == at(c)) continue;
        blocked = blocked || (TurnAbout(Difference(at(b), at(a)), Difference(at(m), at(a)), normal) > 0 &&
                              TurnAbout(Difference(at(c), at(b)), Difference(at(m), at(b)), normal) > 0 &&
                              TurnAbout(Difference(at(a), at(c)), Difference(at(m), at(c)), normal) > 0);
      }
      if (!blocked) break;
    }
    if (ear == left.size()) {
      for (size_t k = 1; k + 1 < left.size(); k++) triangles.push_back({left[0], left[k], left[k + 1]});
      return triangles;
    }
    triangles.push_back({left[(ear + left.size() - 1) % left.size()], left[ear], left[(ear + 1) % left.size()]});
    left.erase(left.begin() + ear);
  }
  triangles.push_back({left[0], left[1], left[2]});
  return triangles;
}

static std::vector<CornerTriangle> Split(const std::vector<ObjectPoint>& points) {
  std::vector<uint32_t> indices(points.size());
  for (uint32_t k = 0; k < indices.size(); k++) indices[k] = k;
  std::vector<CornerTriangle> triangles;
  SplitPolygon(points, indices.data(), static_cast<uint32_t>(points.size()), triangles);
  return triangles;
}

// Jagged stars, spirals and combs, many of them concave, some with repeated
// points, in tilted planes or off any plane, at scales from 1e-30 to 1e30:
// the splitter keeps what it learnt of each corner between ears and finds
// the corners near an ear through a k-d tree, and must still pick the same
// ears.
TEST(Split, ClipsTheSameEarsAsThePlainRule) {
  uint32_t seed = 12345;
  auto random = [&seed](int range) {
    seed = seed * 1103515245 + 12345;
    return static_cast<int>((seed >> 16) % range);
  };
  const double scales[] = {1, 1, 1, 0.001, 1e5, 1e-30, 1e30};
  int compared = 0;
  for (int polygon = 0; polygon < 4000; polygon++) {
    const uint32_t n = polygon < 300 ? 4 + random(40) : 4 + random(polygon % 50 == 0 ? 400 : 90);
    const int shape = random(4);
    const double scale = scales[random(std::size(scales))];
    const bool tilted = random(2), bumpy = random(3) == 0;
    std::vector<ObjectPoint> points(n);
    for (uint32_t k = 0; k < n; k++) {
      double angle = 2 * M_PI * k / n, radius = 2 + random(20);
      double x = radius * std::cos(angle), y = radius * std::sin(angle);
      if (shape == 1) {  // a spiral band, out and back
        double t = 6 * M_PI * (k < n / 2 ? k : n - 1 - k) / n;
        radius = 3 + t + (k < n / 2 ? 0 : 1.5);
        x = radius * std::cos(t);
        y = radius * std::sin(t);
      } else if (shape == 2) {  // a comb: teeth along the bottom, a back above
        x = k < n - 2 ? k / 2 : (k == n - 2 ? n / 2 : 0);
        y = k < n - 2 ? (k % 4 < 2 ? 0 : 10 + random(3)) : 20;
      }
      if (shape != 3) {
        x = std::round(x * 8) / 8;
        y = std::round(y * 8) / 8;
      }
      double z = bumpy ? random(5) * 0.25 : 0;
      Vec3 p = tilted ? Vec3{x, 0.6 * y + 0.8 * z, -0.8 * y + 0.6 * z} : Vec3{x, y, z};
      points[k] = {float(p[0] * scale), float(p[1] * scale), float(p[2] * scale)};
      if (k > 0 && random(10) == 0) points[k] = points[random(k)];
    }
    std::vector<CornerTriangle> plain = SplitPlainly(points);
    ASSERT_EQ(Split(points), plain) << "polygon " << polygon << " of " << n << " corners";
    compared++;
  }
  EXPECT_EQ(compared, 4000);
}

// Points that are not numbers, or infinite, leave the normal without bound:
// the splitter falls back to testing every corner, with the same result.
TEST(Split, PointsThatAreNotFiniteSplitAsPlainly) {
  std::vector<ObjectPoint> points;
  for (int k = 0; k < 60; k++) points.push_back({float(k % 2 ? k : -k), float(k % 3 == 0 ? 5 : -5), 0});
  for (float odd : {NAN, INFINITY, -INFINITY}) {
    std::vector<ObjectPoint> damaged = points;
    damaged[17].Y = odd;
    EXPECT_EQ(Split(damaged), SplitPlainly(damaged)) << odd;
  }
}
