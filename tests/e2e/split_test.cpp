#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

#include "e2e.h"

using lwob::Bytes;
using lwob::Writer;

using Vec = std::array<double, 3>;

static Vec Minus(const Vec& a, const Vec& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

static Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

static double Dot(const Vec& a, const Vec& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

static Vec At(const lwob::Point& p) {
  return {p.X, p.Y, p.Z};
}

// Twice the area of a polygon, as a vector along its normal (Newell).
static Vec AreaVector(const std::vector<lwob::Point>& points, const std::vector<uint16_t>& corners) {
  Vec sum = {0, 0, 0};
  for (size_t k = 0; k < corners.size(); k++) {
    Vec c = Cross(At(points[corners[k]]), At(points[corners[(k + 1) % corners.size()]]));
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
    Vec polygonArea = AreaVector(points, corners);
    double total = 0;
    for (size_t t = 0; t < corners.size() - 2; t++, next++) {
      ASSERT_LT(next, triangles.size()) << "polygon " << p;
      const auto& triangle = triangles[next];
      for (uint16_t corner : triangle)
        EXPECT_NE(std::find(corners.begin(), corners.end(), corner), corners.end()) << "polygon " << p << " triangle " << t;
      Vec area = Cross(Minus(At(points[triangle[1]]), At(points[triangle[0]])),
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
  RunResult run = ConvertObjects(dir, {object.Build()}, {"-t"});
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

// A POLS record as the object format lays it out: a corner count, the
// corners, a surface number, and after a negative one a detail count.
static void Record(Bytes& out, const std::vector<uint16_t>& corners, int16_t surface, int details = -1) {
  lwob::PutWord(out, static_cast<uint16_t>(corners.size()));
  for (uint16_t corner : corners) lwob::PutWord(out, corner);
  lwob::PutWord(out, static_cast<uint16_t>(surface));
  if (details >= 0) lwob::PutWord(out, static_cast<uint16_t>(details));
}

static const std::vector<lwob::Point> Square = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 0}};

TEST(Split, DetailPolygonsAndShortPolygons) {
  Bytes records;
  Record(records, {0, 1, 2, 3}, -2, 2);  // surface 2, two details follow
  Record(records, {0, 1, 4}, 1);
  Record(records, {1, 2, 4}, -1, 1);     // a detail with a detail of its own
  Record(records, {2, 3, 4}, 2);
  Record(records, {}, 1);                // 0, 1 and 2 corners draw nothing
  Record(records, {4}, 1);
  Record(records, {3, 4}, 2);
  Record(records, {3, 0, 4}, 1);
  TempDir dir;
  RunResult run = ConvertObjects(dir, {Writer().Surfaces({"A", "B_DD"}).Points(Square).Chunk("POLS", records).Build()}, {"-t"});
  ASSERT_EQ(run.Status, 0) << run.Out;
  EXPECT_NE(run.Out.find("1 frames -- 5 vertices and 6 tris per frame"), std::string::npos) << run.Out;
  const std::vector<std::array<uint16_t, 3>> expected = {{0, 1, 2}, {0, 2, 3}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
  EXPECT_EQ(TrianglesOf(ReadFile(dir / "s_d.3d")), expected);
}

TEST(Split, DamagedRecordsStopTheRun) {
  const std::string truncated = "GrabPoly: Invalid LWO - Truncated polygon!\n";
  const std::string surfaces = "GrabPols: Inconsistent number of surfaces from base frame!\n";
  auto polygons = [](auto... records) {
    Bytes out;
    (Record(out, records.first, records.second), ...);
    return out;
  };
  using R = std::pair<std::vector<uint16_t>, int16_t>;
  Bytes quad = polygons(R{{0, 1, 2, 3}, 1});
  Bytes negative = polygons(R{{0, 1, 2}, -1});  // no detail count after it
  Bytes detailsMissing;
  Record(detailsMissing, {0, 1, 2}, -1, 2);
  Record(detailsMissing, {0, 1, 2}, 1);  // one of the two
  Bytes tooHigh;
  Record(tooHigh, {0, 1, 2, 3}, -3, 0);
  Bytes shortTooHigh = polygons(R{{}, 3});
  struct Case {
    Bytes Records;
    std::string Message;
  };
  const Case cases[] = {
      {Bytes(quad.begin(), quad.end() - 2), truncated},  // no surface number
      {Bytes(quad.begin(), quad.end() - 5), truncated},
      {Bytes(quad.begin(), quad.begin() + 1), truncated},
      {negative, truncated},
      {detailsMissing, truncated},
      {tooHigh, surfaces},  // the surface test takes the number as positive
      {shortTooHigh, surfaces},
  };
  for (size_t i = 0; i < std::size(cases); i++) {
    TempDir dir;
    RunResult run = ConvertObjects(dir, {Writer().Surfaces({"A", "B"}).Points(Square).Chunk("POLS", cases[i].Records).Build()}, {"-t"});
    EXPECT_TRUE(run.Out.ends_with("Converting a.lwo as frame 0...\n" + cases[i].Message + "\n")) << "case " << i << run.Out;
    EXPECT_EQ(run.Status, 255);
  }
}

// UVCV records name polygon records, short and detail ones counted; only a
// 3-corner polygon's triangle takes them.
TEST(Split, TextureCoordinatesFollowPolygonRecords) {
  Bytes records;
  Record(records, {0, 1, 2, 3}, 1);  // record 0: two triangles, no coordinates
  Record(records, {0, 1}, 1);        // record 1: none
  Record(records, {0, 1, 4}, -2, 1); // record 2, then its detail, record 3
  Record(records, {2, 3, 4}, 1);
  std::vector<lwob::UVRecord> mapping = {{0, {1, 1, 1}, {1, 1, 1}},
                                         {2, {0.5f, 0.25f, 0}, {0, 0.5f, 1}},
                                         {3, {0.1f, 0.2f, 0.3f}, {0.4f, 0.6f, 0.8f}}};
  Bytes object = Writer().Surfaces({"A_DD", "B"}).Points(Square).Chunk("POLS", records).UVCV(mapping).Build();
  TempDir dir;
  RunResult run = ConvertObjects(dir, {object}, {"-t"});
  ASSERT_EQ(run.Status, 0) << run.Out;
  std::string data = ReadFile(dir / "s_d.3d");
  ASSERT_EQ(data.size(), 48u + 4 * 16);
  // Attributes, ordinal, six texture bytes, texture number, pad.
  auto tail = [&](int j) {
    return std::vector<uint8_t>(data.begin() + 48 + 16 * j + 6, data.begin() + 48 + 16 * j + 16);
  };
  EXPECT_EQ(tail(0), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(tail(1), (std::vector<uint8_t>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(tail(2), (std::vector<uint8_t>{0, 2, 127, 0, 63, 127, 0, 255, 1, 0}));
  EXPECT_EQ(tail(3), (std::vector<uint8_t>{1, 3, 25, 102, 51, 153, 76, 204, 0, 0}));

  // Four records: index 3 is the last one, 4 is one too many.
  mapping.push_back({4, {}, {}});
  TempDir again;
  run = ConvertObjects(again, {Writer().Surfaces({"A", "B"}).Points(Square).Chunk("POLS", records).UVCV(mapping).Build()}, {"-t"});
  EXPECT_TRUE(run.Out.ends_with("GrabUVCV: Too many UV pairs!\n\n")) << run.Out;
  // Records of no corners are records: they come before the mapping.
  Bytes empty;
  Record(empty, {}, 1);
  run = ConvertObjects(again, {Writer().Surfaces({"A"}).Points(Square).Chunk("POLS", empty).UVCV({{0, {}, {}}}).Build()}, {"-t"});
  EXPECT_EQ(run.Status, 0) << run.Out;
}

TEST(Split, TriangleLimitCountsSplitTriangles) {
  Bytes quads;
  for (int i = 0; i < 32767; i++) Record(quads, {0, 1, 2, 3}, 1);
  for (int extra : {1, 2}) {
    Bytes records = quads;
    for (int i = 0; i < extra; i++) Record(records, {0, 1, 2}, 1);
    TempDir dir;
    RunResult run = ConvertObjects(dir, {Writer().Surfaces({"S"}).Points(Square).Chunk("POLS", records).Build()}, {"-t"});
    if (extra == 1) {
      EXPECT_NE(run.Out.find("1 frames -- 5 vertices and 65535 tris per frame"), std::string::npos);
      EXPECT_EQ(fs::file_size(dir / "s_d.3d"), 48u + 65535 * 16);
    } else {
      EXPECT_TRUE(run.Out.ends_with("UnrealLoadLWO: Too many triangles - the model format holds at most 65535!\n\n"));
      EXPECT_FALSE(fs::exists(dir / "s_d.3d"));
    }
  }
}

// Later frames must give the base frame's triangle count, and the count of a
// polygon does not depend on its shape.
TEST(Split, LaterFramesCountTheSameTriangles) {
  std::vector<lwob::Point> flat = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}};
  std::vector<lwob::Point> folded = {{0, 0, 0}, {2, 0, 0}, {0, 0, 0}, {0, 2, 0}, {5, 5, 0}};
  Bytes base = Writer().Points(flat).Polygon({0, 1, 2, 3, 4}, 0).Build();
  Bytes later = Writer().Points(folded).Polygon({0, 1, 2, 3, 4}, 0).Build();
  Bytes fewer = Writer().Points(folded).Polygon({0, 1, 2, 3}, 0).Build();
  TempDir dir;
  EXPECT_EQ(ConvertObjects(dir, {base, later}, {"-t"}).Status, 0);
  RunResult run = ConvertObjects(dir, {base, later, fewer}, {"-T"});
  EXPECT_TRUE(run.Out.ends_with("Model does have the same number of polys as the base model!\n\n"));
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
    RunResult plain = RunMdlfab(dir, {"s.mfs"});
    EXPECT_TRUE(plain.Out.ends_with("GrabPoly: Mesh must have only tris!\n\n")) << c.Name;
    RunResult run = RunMdlfab(dir, {"-t", "s.mfs"});
    ASSERT_EQ(run.Status, 0) << run.Out;
    EXPECT_NE(run.Out.find(" and " + std::to_string(c.Triangles) + " tris per frame"), std::string::npos) << run.Out;
    std::string bytes = ReadFile(object);
    lwob::Geometry geometry = lwob::ReadGeometry(Bytes(bytes.begin(), bytes.end()));
    std::vector<std::array<uint16_t, 3>> triangles = TrianglesOf(ReadFile(dir / "s_d.3d"));
    EXPECT_EQ(triangles.size(), size_t(c.Triangles));
    ExpectCovered(geometry.Points, geometry.Polygons, triangles);
  }
}
