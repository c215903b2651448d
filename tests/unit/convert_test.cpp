#include <gtest/gtest.h>

#include <cmath>

#include "mesh/mesh.h"
#include "model/model.h"

using Vec3 = std::array<double, 3>;

static double Turn(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& normal) {
  Vec3 u = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
  Vec3 cross = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  return cross[0] * normal[0] + cross[1] * normal[1] + cross[2] * normal[2];
}

TEST(Convert, VertexCoordinatesTruncateAndWrap) {
  struct Case {
    float Value;
    int Factor;
    int16_t Expected;
  };
  const Case cases[] = {
      {0.5f, -256, -128},   {1.0f, -256, -256},     {0.25f, 256, 64},      {0.01f, -256, -2},
      {-0.001f, -256, 0},   {128.0f, -256, -32768}, {-128.0f, -256, -32768}, {128.0f, 256, -32768},
      {200.0f, 256, -14336}, {-200.0f, 256, 14336}, {1e10f, 256, 0},       {NAN, 256, 0},
      {INFINITY, 256, 0},   {-INFINITY, -256, 0},   {3.0e38f, 256, 0},     {1.0e-45f, 256, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ToVertexCoordinate(c.Value, 1.0, c.Factor), c.Expected) << c.Value << " x " << c.Factor;
}

// The scale multiplies the float in double precision before the factor:
// 10.390625 x 0.7 is 7.2734374999..., 1861.99... units, where a product in
// single precision would round up to 1862.
TEST(Convert, ScaledCoordinatesUseTheDoubleProduct) {
  struct Case {
    float Value;
    double Scale;
    int16_t Expected;
  };
  const Case cases[] = {
      {10.390625f, 0.7, 1861},   {-10.390625f, 0.7, -1861}, {1.0f, 0.00390625, 1},  {1.0f, 0.003, 0},
      {64.0f, 2.0, -32768},      {100.0f, 2.0, -14336},     {1.0f, 1e-300, 0},      {3.0e38f, 1e10, 0},
      {0.5f, 1.0 / 3, 42},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ToVertexCoordinate(c.Value, c.Scale, 256), c.Expected) << c.Value << " x " << c.Scale;
}

TEST(Convert, ProductOutside64BitsGivesLowestValue) {
  EXPECT_EQ(TruncateProduct(NAN, 256), INT64_MIN);
  EXPECT_EQ(TruncateProduct(INFINITY, 256), INT64_MIN);
  EXPECT_EQ(TruncateProduct(3.0e38f, 256), INT64_MIN);
  EXPECT_EQ(TruncateProduct(-0x1p55f, 256), INT64_MIN);  // exactly -2^63 fits
  EXPECT_EQ(TruncateProduct(0x1p55f, 256), INT64_MIN);   // 2^63 does not
  EXPECT_EQ(TruncateProduct(-2.75f, 256), -704);
}

TEST(Convert, TextureCoordinatesScaleBy255AndWrap) {
  const std::pair<float, uint8_t> cases[] = {
      {0.0f, 0}, {0.5f, 127}, {1.0f, 255}, {1.5f, 126}, {-0.25f, 193}, {NAN, 0}, {2.0f, 254},
  };
  for (auto [value, expected] : cases) EXPECT_EQ(ToTextureCoordinate(value), expected) << value;
}

TEST(Convert, PackedVertexRoundsHalvesAwayAndKeepsToItsFields) {
  struct Case {
    int16_t X, Y, Z;
    uint32_t Word;
  };
  const Case cases[] = {
      {16, 0, 0, 1},                                  // 0.5 rounds up
      {-16, 0, 0, 0x7FF},                             // -0.5 rounds down, two's complement in 11 bits
      {15, 48, 0, 0 | 2 << 11},
      {32767, 0, 0, 1023},                            // 1024 is kept to 1023
      {-32768, 0, 0, 0x400},                          // -1024
      {0, 32767, 0, 1023u << 11},
      {0, 0, 32, 1u << 22},
      {0, 0, 32767, 511u << 22},                      // 512 is kept to 511
      {0, 0, -32768, 0x200u << 22},                   // -512
      {-32768, -32768, -32768, 0x400 | 0x400 << 11 | 0x200u << 22},
  };
  for (const Case& c : cases) EXPECT_EQ(PackVertex({c.X, c.Y, c.Z}), c.Word) << c.X << " " << c.Y << " " << c.Z;
}

// The ear clipping as plainly as it can be put: every time, the first corner
// left whose triangle turns with the normal and holds no other corner left
// strictly inside (corners where the outline passes its points again do not
// count); without one, a fan of the rest.
static std::vector<CornerTriangle> ClipEarsPlainly(const std::vector<ObjectPoint>& points, const Vec3& normal) {
  auto at = [&](uint32_t k) { return Vec3{points[k].X, points[k].Y, points[k].Z}; };
  std::vector<uint32_t> left(points.size());
  for (uint32_t k = 0; k < left.size(); k++) left[k] = k;
  std::vector<CornerTriangle> triangles;
  while (left.size() > 3) {
    size_t ear = 0;
    for (; ear < left.size(); ear++) {
      uint32_t a = left[(ear + left.size() - 1) % left.size()], b = left[ear], c = left[(ear + 1) % left.size()];
      if (!(Turn(at(a), at(b), at(c), normal) > 0)) continue;
      bool blocked = false;
      for (uint32_t m : left) {
        if (m == a || m == b || m == c || at(m) == at(a) || at(m) == at(b) || at(m) == at(c)) continue;
        blocked = blocked || (Turn(at(a), at(b), at(m), normal) > 0 && Turn(at(b), at(c), at(m), normal) > 0 &&
                              Turn(at(c), at(a), at(m), normal) > 0);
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

// Jagged stars and zigzags in the XY plane, many of them concave, some with
// repeated points: the clipper keeps what it learnt of each corner between
// ears, and must still pick the same ears as the plain version.
TEST(Split, ClipsTheSameEarsAsThePlainRule) {
  uint32_t seed = 12345;
  auto random = [&seed](int range) {
    seed = seed * 1103515245 + 12345;
    return static_cast<int>((seed >> 16) % range);
  };
  for (int polygon = 0; polygon < 300; polygon++) {
    const uint32_t n = 4 + random(40);
    std::vector<ObjectPoint> points(n);
    for (uint32_t k = 0; k < n; k++) {
      double angle = 2 * M_PI * k / n, radius = 2 + random(20);
      points[k] = {float(std::lround(radius * std::cos(angle))), float(std::lround(radius * std::sin(angle))), 0};
      if (k > 0 && random(8) == 0) points[k] = points[random(k)];
    }
    Vec3 normal = {0, 0, 0};
    for (uint32_t k = 0; k < n; k++) {
      const ObjectPoint &a = points[k], &b = points[(k + 1) % n];
      normal[2] += (double(a.X) - b.X) * (double(a.Y) + b.Y);
    }
    bool convex = true;
    for (uint32_t k = 0; k < n; k++) {
      auto p = [&](uint32_t i) { return Vec3{points[i].X, points[i].Y, points[i].Z}; };
      convex = convex && !(Turn(p((k + n - 1) % n), p(k), p((k + 1) % n), normal) < 0);
    }
    if (convex) continue;
    std::vector<uint32_t> indices(n);
    for (uint32_t k = 0; k < n; k++) indices[k] = k;
    std::vector<CornerTriangle> triangles;
    SplitPolygon(points, indices.data(), n, triangles);
    EXPECT_EQ(triangles, ClipEarsPlainly(points, normal)) << "polygon " << polygon;
  }
}
