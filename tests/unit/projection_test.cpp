// Texture coordinates of projected images, worked out by hand for points
// chosen so that every value is exact.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "convert/convert.h"

constexpr double HalfTurn = std::numbers::pi;

struct Projected {
  std::array<int, 6> Bytes;  // U0 V0 U1 V1 U2 V2
  bool Moved;
};

static Projected Project(const ImageProjection& projection, const std::array<ObjectPoint, 3>& points, int cubicAxis = 0) {
  const ObjectPoint* const corners[3] = {&points[0], &points[1], &points[2]};
  MeshTriangle triangle{};
  const bool moved = ProjectTriangle(projection, corners, cubicAxis, triangle);
  return {{triangle.U[0], triangle.V[0], triangle.U[1], triangle.V[1], triangle.U[2], triangle.V[2]}, moved};
}

static ImageProjection Shape(ImageProjection::Shape kind, int axis) {
  ImageProjection projection;
  projection.Kind = kind;
  projection.Axis = axis;
  return projection;
}

TEST(Projection, PlanarOnEachAxisAboutItsCentreAndSize) {
  // Moved to the centre (1, 1, 1) and halved: (0, 0, 0), (0.25, 0.125,
  // -0.25) and (-0.25, -0.25, 0.25).
  const std::array<ObjectPoint, 3> points = {{{1, 1, 1}, {1.5f, 1.25f, 0.5f}, {0.5f, 0.5f, 1.5f}}};
  const std::array<int, 6> expected[] = {
      {127, 127, 63, 95, 191, 191},   // X: u = z + 1/2, v = 1/2 - y
      {127, 127, 191, 191, 63, 63},   // Y: u = x + 1/2, v = 1/2 - z
      {127, 127, 191, 95, 63, 191},   // Z: u = x + 1/2, v = 1/2 - y
  };
  for (int axis = 0; axis < 3; axis++) {
    ImageProjection projection = Shape(ImageProjection::Planar, axis);
    projection.Centre = {1, 1, 1};
    projection.Size = {2, 2, 2};
    const Projected result = Project(projection, points);
    EXPECT_EQ(result.Bytes, expected[axis]) << "axis " << axis;
    EXPECT_FALSE(result.Moved);
  }
}

TEST(Projection, CylindricalLongitudeOnEachAxis) {
  // A quarter turn apart about each axis, from where the longitude is 0:
  // 0, 1/4 and 1/2; v is 1/2 less the axis component, divided by the size.
  struct Case {
    int Axis;
    std::array<ObjectPoint, 3> Points;
    std::array<int, 6> Bytes;
  };
  const Case cases[] = {
      {0, {{{0, -1, 0}, {1, 0, 1}, {-2, 1, 0}}}, {0, 127, 63, 63, 127, 255}},   // (A, B) = (z, -y)
      {1, {{{0, 0, 1}, {-1, 2, 0}, {0, -2, -1}}}, {0, 127, 63, 0, 127, 255}},  // (-x, z)
      {2, {{{0, -1, 0}, {-1, 0, 1}, {0, 1, -1}}}, {0, 127, 63, 63, 127, 191}}, // (-x, -y)
  };
  for (const Case& c : cases) {
    ImageProjection projection = Shape(ImageProjection::Cylindrical, c.Axis);
    projection.Size = {4, 4, 4};  // only the axis component is divided
    const Projected result = Project(projection, c.Points);
    EXPECT_EQ(result.Bytes, c.Bytes) << "axis " << c.Axis;
    EXPECT_FALSE(result.Moved);
  }
}

TEST(Projection, CornersAcrossTheSeamStayTogether) {
  // About Y, longitudes 0, 0.9 and 0.95: the largest gap lies between 0 and
  // 0.9, so 0 becomes 1 rather than the triangle spanning the image.
  ImageProjection projection = Shape(ImageProjection::Cylindrical, 1);
  const std::array<ObjectPoint, 3> points = {{{0, 0, 1}, {0.58778525f, 0, 0.80901699f}, {0.30901699f, 0, 0.95105652f}}};
  EXPECT_EQ(Project(projection, points).Bytes, (std::array<int, 6>{255, 127, 229, 127, 242, 127}));
  // Wrapped twice round: 2, 1.8 and 1.9, brought back by one image.
  projection.WrapCountWidth = 2;
  EXPECT_EQ(Project(projection, points).Bytes, (std::array<int, 6>{255, 127, 204, 127, 229, 127}));
}

TEST(Projection, CornersOnTheAxisTakeTheOthersMeanLongitude) {
  // (0, 1, 0) lies on the Y axis; the others' longitudes are 0 and 1/4.
  const std::array<ObjectPoint, 3> points = {{{0, 1, 0}, {0, 0, 1}, {-1, 0, 0}}};
  ImageProjection cylinder = Shape(ImageProjection::Cylindrical, 1);
  cylinder.Size = {1, 4, 1};
  EXPECT_EQ(Project(cylinder, points).Bytes, (std::array<int, 6>{31, 63, 0, 127, 63, 127}));
  // On a sphere the pole is the top row; the equator is half way down.
  EXPECT_EQ(Project(Shape(ImageProjection::Spherical, 1), points).Bytes,
            (std::array<int, 6>{31, 0, 0, 127, 63, 127}));
  // Three corners on the axis: 0.
  const std::array<ObjectPoint, 3> axis = {{{0, 1, 0}, {0, 0, 0}, {0, -1, 0}}};
  EXPECT_EQ(Project(cylinder, axis).Bytes, (std::array<int, 6>{0, 63, 0, 127, 0, 191}));
}

TEST(Projection, SphericalLatitudeAndWrapCounts) {
  // About Z: the point above the equator at 45 degrees is a quarter of the
  // way down, the one below three quarters; wrapped twice down, twice that.
  const std::array<ObjectPoint, 3> points = {{{0, -1, 1}, {-1, 0, 0}, {0, 1, -1}}};
  ImageProjection sphere = Shape(ImageProjection::Spherical, 2);
  sphere.Size = {100, 100, 100};  // plays no part
  EXPECT_EQ(Project(sphere, points).Bytes, (std::array<int, 6>{0, 63, 63, 127, 127, 191}));
  sphere.WrapCountHeight = 2;
  // 0.5, 1 and 1.5 down lie as much in the first image as in the second:
  // the first, and the clamp moves the last corner.
  const Projected twice = Project(sphere, points);
  EXPECT_EQ(twice.Bytes, (std::array<int, 6>{0, 127, 63, 255, 127, 255}));
  EXPECT_TRUE(twice.Moved);
}

TEST(Projection, RotationTurnsHeadingThenPitchThenBank) {
  struct Case {
    Vec3 Rotation;
    ObjectPoint Point;
    std::array<int, 2> UV;  // planar along X: u = z + 1/2, v = 1/2 - y
  };
  const Case cases[] = {
      {{0, 0, 0}, {0.25f, 0, 0}, {127, 127}},
      {{HalfTurn / 2, 0, 0}, {0.25f, 0, 0}, {191, 127}},  // x to z
      {{0, HalfTurn / 2, 0}, {0, 0.25f, 0}, {63, 127}},   // y to -z
      {{0, 0, HalfTurn / 2}, {0.25f, 0, 0}, {127, 191}},  // x to -y
  };
  for (const Case& c : cases) {
    ImageProjection projection = Shape(ImageProjection::Planar, 0);
    projection.Rotation = c.Rotation;
    const Projected result = Project(projection, {c.Point, c.Point, c.Point});
    EXPECT_EQ(result.Bytes[0], c.UV[0]) << c.Rotation[0] << " " << c.Rotation[1] << " " << c.Rotation[2];
    EXPECT_EQ(result.Bytes[1], c.UV[1]) << c.Rotation[0] << " " << c.Rotation[1] << " " << c.Rotation[2];
  }
}

TEST(Projection, WrapModesBringTrianglesOntoTheImage) {
  // Planar along Z, so that u = x + 1/2.
  struct Case {
    ImageProjection::WrapMode Mode;
    std::array<float, 3> X;
    std::array<int, 3> U;
    bool Moved;
  };
  const Case cases[] = {
      {ImageProjection::Repeat, {1.625f, 1.75f, 1.875f}, {31, 63, 95}, false},    // 2.125 to 2.375, two images on
      {ImageProjection::Mirror, {1.625f, 1.75f, 1.875f}, {31, 63, 95}, false},    // an even image as it is
      {ImageProjection::Mirror, {0.625f, 0.75f, 0.875f}, {223, 191, 159}, false}, // an odd one mirrored
      {ImageProjection::Reset, {0.625f, 0.75f, 0.875f}, {255, 255, 255}, true},
      {ImageProjection::Edge, {-0.625f, 0, 0.25f}, {0, 127, 191}, true},
      // 0.875 to 1.25 lies more in the second image: the rest is clamped.
      {ImageProjection::Repeat, {0.375f, 0.625f, 0.75f}, {0, 31, 63}, true},
      // 0.75 to 1.25 lies as much in either: the first.
      {ImageProjection::Repeat, {0.25f, 0.5f, 0.75f}, {191, 255, 255}, true},
  };
  for (const Case& c : cases) {
    ImageProjection projection = Shape(ImageProjection::Planar, 2);
    projection.WrapWidth = c.Mode;
    const Projected result = Project(projection, {{{c.X[0], 0, 0}, {c.X[1], 0, 0}, {c.X[2], 0, 0}}});
    EXPECT_EQ((std::array<int, 3>{result.Bytes[0], result.Bytes[2], result.Bytes[4]}), c.U) << c.Mode << " " << c.X[0];
    EXPECT_EQ(result.Bytes[1], 127);
    EXPECT_EQ(result.Moved, c.Moved) << c.Mode << " " << c.X[0];
  }
}

TEST(Projection, CubicFacesChooseTheirNormalsLargestAxis) {
  struct Case {
    std::array<ObjectPoint, 3> Corners;  // corners 0, 1 and the last
    Vec3 Rotation;
    int Axis;
  };
  const Case cases[] = {
      {{{{1, 0, 0}, {1, 1, 0}, {1, 0, 1}}}, {0, 0, 0}, 0},
      {{{{0, 1, 0}, {0, 1, 1}, {1, 1, 0}}}, {0, 0, 0}, 1},
      {{{{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}}, {0, 0, 0}, 2},
      {{{{0, 0, 0}, {0, 0, 1}, {1, -1, 0}}}, {0, 0, 0}, 0},  // (1, 1, 0): X before Y
      {{{{0, 0, 0}, {1, 0, 0}, {0, 1, -1}}}, {0, 0, 0}, 1},  // (0, 1, 1): Y before Z
      {{{{1, 0, 0}, {1, 1, 0}, {1, 0, 1}}}, {HalfTurn / 2, 0, 0}, 2},  // turned with the texture
  };
  for (const Case& c : cases) {
    ImageProjection projection = Shape(ImageProjection::Cubic, 0);
    projection.Rotation = c.Rotation;
    EXPECT_EQ(CubicAxis(projection, c.Corners[0], c.Corners[1], c.Corners[2]), c.Axis);
  }
  // A cubic map is then planar along that axis, all components divided.
  ImageProjection cube = Shape(ImageProjection::Cubic, 0);
  cube.Size = {2, 2, 2};
  EXPECT_EQ(Project(cube, {{{0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}}}, 1).Bytes,
            (std::array<int, 6>{191, 127, 127, 127, 127, 63}));
}
