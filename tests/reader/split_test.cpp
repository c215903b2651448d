#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

#include "core/core.h"
#include "in_process.h"

using lwob::Bytes;
using lwob::Writer;

static Vec3 At(const lwob::Point& p) {
  return {p.X, p.Y, p.Z};
}

// Twice the area of a polygon, as a vector along its normal (Newell).
static Vec3 AreaVector(const std::vector<lwob::Point>& points, const std::vector<uint16_t>& corners) {
  Vec3 sum = {0, 0, 0};
  for (size_t k = 0; k < corners.size(); k++) {
    Vec3 c = Cross(At(points[corners[k]]), At(points[corners[(k + 1) % corners.size()]]));
    for (int axis = 0; axis < 3; axis++) sum[axis] += c[axis];
  }
  return sum;
}

static std::vector<std::array<uint16_t, 3>> TrianglesOf(const std::string& data) {
  return CornersOf(DataTriangles(data));
}

// The triangles written for the polygons, n - 2 for each in turn: each uses
// only its polygon's corners, faces the way the polygon faces, and their
// areas add up to the polygon's.
static void ExpectCovered(const std::vector<lwob::Point>& points, const std::vector<std::vector<uint16_t>>& polygons,
                          const std::vector<std::array<uint16_t, 3>>& triangles) {
  size_t next = 0;
  for (size_t p = 0; p < polygons.size(); p++) {
    const std::vector<uint16_t>& corners = polygons[p];
    if (corners.size() < 3) continue;
    Vec3 polygonArea = AreaVector(points, corners);
    double total = 0;
    for (size_t t = 0; t < corners.size() - 2; t++, next++) {
      ASSERT_LT(next, triangles.size()) << "polygon " << p;
      const auto& triangle = triangles[next];
      for (uint16_t corner : triangle)
        EXPECT_NE(std::find(corners.begin(), corners.end(), corner), corners.end()) << "polygon " << p << " triangle " << t;
      Vec3 area = Cross(Minus(At(points[triangle[1]]), At(points[triangle[0]])),
                       Minus(At(points[triangle[2]]), At(points[triangle[0]])));
      EXPECT_GE(Dot(area, polygonArea), 0) << "polygon " << p << " triangle " << t << " faces the other way";
      total += std::sqrt(Dot(area, area));
    }
    EXPECT_NEAR(total, std::sqrt(Dot(polygonArea, polygonArea)), 1e-3) << "polygon " << p;
  }
  EXPECT_EQ(next, triangles.size());
}

// The triangles of one object of these polygons, converted with -t.
static std::vector<std::array<uint16_t, 3>> Split(const std::vector<lwob::Point>& points,
                                                  const std::vector<std::vector<uint16_t>>& polygons) {
  Writer object;
  object.Surfaces({"S"}).Points(points);
  for (const auto& corners : polygons) object.Polygon(corners, 1);
  TempDir dir;
  RunResult run = ConvertInProcess(dir, {object.Build()}, {"-t"});
  EXPECT_EQ(run.Status, 0) << run.Out;
  return TrianglesOf(ReadFile(dir / "s_d.3d"));
}

// Checks that the triangles of the polygons cover them, and when given, that
// they are exactly these.
static void ExpectSplit(const std::vector<lwob::Point>& points, const std::vector<std::vector<uint16_t>>& polygons,
                        const std::vector<std::array<uint16_t, 3>>& exact = {}) {
  std::vector<std::array<uint16_t, 3>> triangles = Split(points, polygons);
  ExpectCovered(points, polygons, triangles);
  if (!exact.empty()) {
    EXPECT_EQ(triangles, exact);
  }
}

TEST(Split, ConvexPolygonsBecomeFans) {
  // A square, a pentagon in a tilted plane, and a quad with a straight corner
  // (collinear corners count as convex), each either way round.
  std::vector<lwob::Point> points = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0},        {0, 2, 0},          {1, 0, 1},
                                     {2, 1, 3}, {1, 2, 3}, {0, 1.5f, 1.5f}, {0, 0.5f, 0.5f}, {3, 0, 0}};
  ExpectSplit(points, {{0, 1, 2, 3}, {3, 2, 1, 0}}, {{{0, 1, 2}, {0, 2, 3}, {3, 2, 1}, {3, 1, 0}}});
  ExpectSplit(points, {{4, 5, 6, 7, 8}, {8, 7, 6, 5, 4}},
              {{{4, 5, 6}, {4, 6, 7}, {4, 7, 8}, {8, 7, 6}, {8, 6, 5}, {8, 5, 4}}});
  ExpectSplit(points, {{0, 1, 9, 2}}, {{{0, 1, 9}, {0, 9, 2}}});
}

TEST(Split, ConcavePolygonsAreClippedEarByEar) {
  // An arrow whose last corner is reflex: a fan from the first corner would
  // cover the notch. The first ear is the first corner.
  std::vector<lwob::Point> arrow = {{0, 1, 0}, {-2, -1, 0}, {0, 3, 0}, {2, -1, 0}};
  ExpectSplit(arrow, {{1, 2, 3, 0}}, {{{0, 1, 2}, {2, 3, 0}}});
  ExpectSplit(arrow, {{3, 2, 1, 0}});
  // An L, a comb and a spiral-like zigzag, in the XZ plane.
  std::vector<lwob::Point> shapes = {{0, 0, 0}, {3, 0, 0}, {3, 0, 1}, {1, 0, 1}, {1, 0, 3}, {0, 0, 3},
                                     {4, 0, 0}, {4, 0, 4}, {3, 0, 4}, {3, 0, 2}, {2, 0, 2}, {2, 0, 4},
                                     {1, 0, 4}, {1, 0, 2}, {0, 0, 2}, {0, 0, 4}, {-1, 0, 4}, {-1, 0, 0}};
  ExpectSplit(shapes, {{0, 1, 2, 3, 4, 5}});
  ExpectSplit(shapes, {{17, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, {5, 4, 3, 2, 1, 0}});
}

// A square with a square hole, joined by a bridge of zero width: the
// outline passes the bridge's two points twice.
TEST(Split, HoleJoinedByABridge) {
  std::vector<lwob::Point> points = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}};
  ExpectSplit(points, {{0, 1, 2, 3, 0, 4, 5, 6, 7, 4}});
}

// Polygons that cross themselves or have no area still give n - 2 triangles
// from their own corners.
TEST(Split, DegeneratePolygonsKeepTheirCount) {
  std::vector<lwob::Point> points = {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {NAN, 0, 0}};
  const std::vector<std::vector<uint16_t>> polygons = {{0, 1, 2, 3}, {0, 2, 4, 2}, {0, 0, 0, 0, 0}, {0, 5, 1, 2}};
  auto triangles = Split(points, polygons);
  ASSERT_EQ(triangles.size(), 2u + 2 + 3 + 2);
  size_t next = 0;
  for (const auto& corners : polygons)
    for (size_t t = 0; t < corners.size() - 2; t++, next++)
      for (uint16_t corner : triangles[next])
        EXPECT_NE(std::find(corners.begin(), corners.end(), corner), corners.end());
}

TEST(Split, DetailPolygonsAndShortPolygons) {
  Bytes records;
  lwob::AppendPolygon(records, {0, 1, 2, 3}, -2, 2);  // surface 2, two details follow
  lwob::AppendPolygon(records, {0, 1, 4}, 1);
  lwob::AppendPolygon(records, {1, 2, 4}, -1, 1);     // a detail with a detail of its own
  lwob::AppendPolygon(records, {2, 3, 4}, 2);
  lwob::AppendPolygon(records, {}, 1);                // 0, 1 and 2 corners draw nothing
  lwob::AppendPolygon(records, {4}, 1);
  lwob::AppendPolygon(records, {3, 4}, 2);
  lwob::AppendPolygon(records, {3, 0, 4}, 1);
  TempDir dir;
  RunResult run = ConvertInProcess(dir, {Writer().Surfaces({"A", "B_DD"}).Points(CentredSquare).Chunk("POLS", records).Build()}, {"-t"});
  ASSERT_EQ(run.Status, 0) << run.Out;
  EXPECT_NE(run.Out.find("1 frames -- 5 vertices and 6 tris per frame"), std::string::npos) << run.Out;
  const std::vector<std::array<uint16_t, 3>> expected = {{0, 1, 2}, {0, 2, 3}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
  EXPECT_EQ(TrianglesOf(ReadFile(dir / "s_d.3d")), expected);
}

// UVCV records name polygon records, short and detail ones counted; only a
// 3-corner polygon's triangle takes them.
TEST(Split, TextureCoordinatesFollowPolygonRecords) {
  Bytes records;
  lwob::AppendPolygon(records, {0, 1, 2, 3}, 1);  // record 0: two triangles, no coordinates
  lwob::AppendPolygon(records, {0, 1}, 1);        // record 1: none
  lwob::AppendPolygon(records, {0, 1, 4}, -2, 1); // record 2, then its detail, record 3
  lwob::AppendPolygon(records, {2, 3, 4}, 1);
  std::vector<lwob::UVRecord> mapping = {{0, {1, 1, 1}, {1, 1, 1}},
                                         {2, {0.5f, 0.25f, 0}, {0, 0.5f, 1}},
                                         {3, {0.1f, 0.2f, 0.3f}, {0.4f, 0.6f, 0.8f}}};
  Bytes object = Writer().Surfaces({"A_DD", "B"}).Points(CentredSquare).Chunk("POLS", records).UVCV(mapping).Build();
  TempDir dir;
  RunResult run = ConvertInProcess(dir, {object}, {"-t"});
  ASSERT_EQ(run.Status, 0) << run.Out;
  std::string data = ReadFile(dir / "s_d.3d");
  ASSERT_EQ(data.size(), DataFileBytes(4));
  // Attributes, ordinal, six texture bytes, texture number, pad.
  auto tail = [&](int j) {
    return std::vector<uint8_t>(data.begin() + TriangleAt(j, AttributesByte), data.begin() + TriangleAt(j + 1));
  };
  EXPECT_EQ(tail(0), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(tail(1), (std::vector<uint8_t>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(tail(2), (std::vector<uint8_t>{0, 2, 127, 0, 63, 127, 0, 255, 1, 0}));
  EXPECT_EQ(tail(3), (std::vector<uint8_t>{1, 3, 25, 102, 51, 153, 76, 204, 0, 0}));

  // Records of no corners are records: they come before the mapping.
  Bytes empty;
  lwob::AppendPolygon(empty, {}, 1);
  TempDir again;
  run = ConvertInProcess(again, {Writer().Surfaces({"A"}).Points(CentredSquare).Chunk("POLS", empty).UVCV({{0, {}, {}}}).Build()}, {"-t"});
  EXPECT_EQ(run.Status, 0) << run.Out;
}

TEST(Split, RealObjects) {
  struct Case {
    const char* Name;
    int Triangles;
  };
  for (const Case& c : {Case{"sphere_with_mat_gloss_10pc.lwo", 528}, Case{"ConcavePolygon.lwo", 64}}) {
    fs::path object = RealData(c.Name);
    SKIP_WITHOUT_REAL_DATA(object);
    TempDir dir;
    fs::copy_file(object, dir / "a.lwo");
    WriteFile(dir / "s.mfs", Script({"a.lwo"}));
    RunResult run = RunInProcess(dir.Path(), {"-t", "s.mfs"});
    ASSERT_EQ(run.Status, 0) << run.Out;
    EXPECT_NE(run.Out.find(" and " + std::to_string(c.Triangles) + " tris per frame"), std::string::npos) << run.Out;
    std::string bytes = ReadFile(object);
    lwob::Geometry geometry = lwob::ReadGeometry(Bytes(bytes.begin(), bytes.end()));
    std::vector<std::array<uint16_t, 3>> triangles = TrianglesOf(ReadFile(dir / "s_d.3d"));
    EXPECT_EQ(triangles.size(), size_t(c.Triangles));
    ExpectCovered(geometry.Points, geometry.Polygons, triangles);
  }
}
