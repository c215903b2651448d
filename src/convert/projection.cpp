// Texture coordinates of an image projected onto a surface: planar,
// cylindrical, spherical or cubic, worked out per triangle in double
// precision from the points as read.
#include <algorithm>
#include <cmath>

#include "convert/convert.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
// Closer to a cylinder's or sphere's axis than this, a point has no
// longitude: it sits on the axis up to the rounding of a centre stored in
// 32 bits.
constexpr double PoleRadius = 0x1p-12;

// Turned by heading, then pitch, then bank.
Vec3 Rotated(const Vec3& d, const Vec3& rotation) {
  if (rotation[0] == 0 && rotation[1] == 0 && rotation[2] == 0) return d;
  const double h = rotation[0], p = rotation[1], b = rotation[2];
  const double x1 = d[0] * std::cos(h) - d[2] * std::sin(h);
  const double z1 = d[0] * std::sin(h) + d[2] * std::cos(h);
  const double y2 = d[1] * std::cos(p) + z1 * std::sin(p);
  const double z2 = -d[1] * std::sin(p) + z1 * std::cos(p);
  const double x3 = x1 * std::cos(b) + y2 * std::sin(b);
  const double y3 = -x1 * std::sin(b) + y2 * std::cos(b);
  return {x3, y3, z2};
}

Vec3 PointOf(const ObjectPoint& p) {
  return {p.X, p.Y, p.Z};
}

// A point in the texture's own space: moved to its centre, turned, and
// divided by its size along the axes that the projection scales.
Vec3 TextureSpace(const ImageProjection& projection, const ObjectPoint& point) {
  Vec3 t = Rotated(Minus(PointOf(point), projection.Centre), projection.Rotation);
  for (int axis = 0; axis < 3; axis++) {
    const bool divided = projection.Kind == ImageProjection::Planar || projection.Kind == ImageProjection::Cubic ||
                         (projection.Kind == ImageProjection::Cylindrical && axis == projection.Axis);
    if (divided) t[axis] /= projection.Size[axis];
  }
  return t;
}

// The planar map along an axis: u across, v down the image.
void Planar(const Vec3& t, int axis, double& u, double& v) {
  u = (axis == 0 ? t[2] : t[0]) + 0.5;
  v = 0.5 - (axis == 1 ? t[2] : t[1]);
}

// The two components about the axis whose angle is the longitude.
void AroundAxis(const Vec3& t, int axis, double& a, double& b) {
  switch (axis) {
    case 0: a = t[2], b = -t[1]; break;
    case 1: a = -t[0], b = t[2]; break;
    default: a = -t[0], b = -t[1]; break;
  }
}

// The longitude of a point off the axis, a turn counted as 1, in [0, 1).
double Longitude(double a, double b) {
  double l = std::atan2(a, b) / (2 * Pi);
  if (l < 0) l += 1;
  return l == 1 ? 0 : l;
}

// Moves the longitudes of the corners that have one across the seam where
// that keeps them together: the run of values starts after the largest gap
// round the circle (the gap across the seam on a tie, then the first one).
void JoinAcrossSeam(double* l[], int count) {
  for (int i = 1; i < count; i++)
    for (int j = i; j > 0 && *l[j] < *l[j - 1]; j--) std::swap(l[j], l[j - 1]);
  if (count == 2) {
    if (*l[1] - *l[0] > *l[0] + 1 - *l[1]) *l[0] += 1;
  } else if (count == 3) {
    const double first = *l[1] - *l[0], second = *l[2] - *l[1], across = *l[0] + 1 - *l[2];
    if (across >= first && across >= second) return;
    *l[0] += 1;
    if (second > first) *l[1] += 1;
  }
}

// Brings the three values of a triangle within [0, 1] by whole turns of the
// image where its wrap repeats it, and gives how far the clamp then moved.
bool Tile(double (&t)[3], ImageProjection::WrapMode mode) {
  for (double& value : t)
    if (!std::isfinite(value)) value = 0;
  const double lo = std::min({t[0], t[1], t[2]}), hi = std::max({t[0], t[1], t[2]});
  const bool repeats = mode == ImageProjection::Repeat || mode == ImageProjection::Mirror;
  if (repeats && !(0 <= lo && hi <= 1)) {
    auto outside = [&](double k) { return std::max(0.0, k - lo) + std::max(0.0, hi - (k + 1)); };
    const double low = std::floor(lo), high = std::ceil(hi) - 1;
    const double lowOutside = outside(low), highOutside = outside(high);
    const double k = lowOutside < highOutside ? low : highOutside < lowOutside ? high : std::min(low, high);
    const bool mirrored = mode == ImageProjection::Mirror && std::fmod(std::fabs(k), 2.0) == 1.0;
    for (double& value : t) {
      value -= k;
      if (mirrored) value = 1 - value;
    }
  }
  bool moved = false;
  for (double& value : t) {
    const double clamped = std::clamp(value, 0.0, 1.0);
    moved |= std::fabs(clamped - value) > 1.0 / 255;
    value = clamped;
  }
  return moved;
}

}  // namespace

int CubicAxis(const ImageProjection& projection, const ObjectPoint& first, const ObjectPoint& second,
              const ObjectPoint& last) {
  const Vec3 origin = PointOf(first);
  const Vec3 normal = Rotated(Cross(Minus(PointOf(second), origin), Minus(PointOf(last), origin)), projection.Rotation);
  int axis = 0;
  for (int a = 1; a < 3; a++)
    if (std::fabs(normal[a]) > std::fabs(normal[axis])) axis = a;
  return axis;
}

bool ProjectTriangle(const ImageProjection& projection, const ObjectPoint* const (&corners)[3], int cubicAxis,
                     MeshTriangle& triangle) {
  double u[3], v[3];
  if (projection.Kind == ImageProjection::Planar || projection.Kind == ImageProjection::Cubic) {
    const int axis = projection.Kind == ImageProjection::Cubic ? cubicAxis : projection.Axis;
    for (int k = 0; k < 3; k++) Planar(TextureSpace(projection, *corners[k]), axis, u[k], v[k]);
  } else {
    // A corner on the axis takes the mean longitude of the others, once
    // they are joined across the seam.
    const int axis = projection.Axis;
    double longitude[3];
    bool pole[3];
    double* around[3];
    int count = 0;
    for (int k = 0; k < 3; k++) {
      const Vec3 t = TextureSpace(projection, *corners[k]);
      double a, b;
      AroundAxis(t, axis, a, b);
      const double radius = std::sqrt(a * a + b * b);
      pole[k] = radius < PoleRadius;
      longitude[k] = pole[k] ? 0 : Longitude(a, b);
      if (!pole[k]) around[count++] = &longitude[k];
      v[k] = projection.Kind == ImageProjection::Cylindrical
                 ? 0.5 - t[axis]
                 : (0.5 - std::atan2(t[axis], radius) / Pi) * projection.WrapCountHeight;
    }
    JoinAcrossSeam(around, count);
    double mean = 0;
    for (int i = 0; i < count; i++) mean += *around[i];
    if (count > 0) mean /= count;
    for (int k = 0; k < 3; k++) u[k] = (pole[k] ? mean : longitude[k]) * projection.WrapCountWidth;
  }
  const bool movedU = Tile(u, projection.WrapWidth), movedV = Tile(v, projection.WrapHeight);
  for (int k = 0; k < 3; k++) {
    triangle.U[k] = ToTextureCoordinate(u[k]);
    triangle.V[k] = ToTextureCoordinate(v[k]);
  }
  return movedU || movedV;
}
