// Splitting a polygon into triangles that cover it exactly and keep the way
// its corners run.
#include <array>
#include <cstdint>

#include "mesh/mesh.h"

namespace {

using Vec = std::array<double, 3>;

Vec Minus(const Vec& a, const Vec& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Dot(const Vec& a, const Vec& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// How the turn a -> b -> c runs about the normal: above 0 with it.
double Turn(const Vec& a, const Vec& b, const Vec& c, const Vec& normal) {
  return Dot(Cross(Minus(b, a), Minus(c, b)), normal);
}

// Why a corner is no ear, kept while it still holds: its turn runs against
// the normal (until a neighbour goes), or a corner lies inside it (until
// that corner goes too).
enum class Status { Unknown, Reflex, Blocked };

struct Corner {
  uint32_t Previous, Next;
  bool Clipped = false;
  Status Known = Status::Unknown;
  uint32_t Blocker = 0;
};

}  // namespace

void SplitPolygon(const std::vector<ObjectPoint>& points, const uint32_t* indices, uint32_t n,
                  std::vector<CornerTriangle>& triangles) {
  std::vector<Vec> at(n);
  for (uint32_t k = 0; k < n; k++) {
    const ObjectPoint& p = points[indices[k]];
    at[k] = {p.X, p.Y, p.Z};
  }
  // Newell's normal: the polygon's plane and the side its corners turn about.
  Vec normal = {0, 0, 0};
  for (uint32_t k = 0; k < n; k++) {
    const Vec& a = at[k];
    const Vec& b = at[(k + 1) % n];
    normal[0] += (a[1] - b[1]) * (a[2] + b[2]);
    normal[1] += (a[2] - b[2]) * (a[0] + b[0]);
    normal[2] += (a[0] - b[0]) * (a[1] + b[1]);
  }
  bool convex = true;
  for (uint32_t k = 0; k < n && convex; k++)
    convex = !(Turn(at[(k + n - 1) % n], at[k], at[(k + 1) % n], normal) < 0);
  if (convex) {
    for (uint32_t k = 1; k + 1 < n; k++) triangles.push_back({0, k, k + 1});
    return;
  }

  std::vector<Corner> corners(n);
  for (uint32_t k = 0; k < n; k++) corners[k] = {(k + n - 1) % n, (k + 1) % n};
  auto isEar = [&](uint32_t k) {
    Corner& corner = corners[k];
    if (corner.Known == Status::Reflex) return false;
    if (corner.Known == Status::Blocked && !corners[corner.Blocker].Clipped) return false;
    const Vec& a = at[corner.Previous];
    const Vec& b = at[k];
    const Vec& c = at[corner.Next];
    if (!(Turn(a, b, c, normal) > 0)) {
      corner.Known = Status::Reflex;
      return false;
    }
    for (uint32_t m = corners[corner.Next].Next; m != corner.Previous; m = corners[m].Next) {
      const Vec& q = at[m];
      // A corner where the outline passes a point again blocks nothing.
      if (q == a || q == b || q == c) continue;
      if (Dot(Cross(Minus(b, a), Minus(q, a)), normal) > 0 && Dot(Cross(Minus(c, b), Minus(q, b)), normal) > 0 &&
          Dot(Cross(Minus(a, c), Minus(q, c)), normal) > 0) {
        corner.Known = Status::Blocked;
        corner.Blocker = m;
        return false;
      }
    }
    return true;
  };

  uint32_t first = 0;  // the first corner left, in polygon order
  for (uint32_t left = n; left > 3; left--) {
    uint32_t ear = first;
    while (!isEar(ear)) {
      ear = corners[ear].Next;
      if (ear == first) {
        // No ear: a polygon that crosses itself or has no area.
        for (uint32_t k = corners[first].Next; corners[k].Next != first; k = corners[k].Next)
          triangles.push_back({first, k, corners[k].Next});
        return;
      }
    }
    Corner& clipped = corners[ear];
    triangles.push_back({clipped.Previous, ear, clipped.Next});
    clipped.Clipped = true;
    corners[clipped.Previous].Next = clipped.Next;
    corners[clipped.Next].Previous = clipped.Previous;
    corners[clipped.Previous].Known = Status::Unknown;
    corners[clipped.Next].Known = Status::Unknown;
    if (ear == first) first = clipped.Next;
  }
  triangles.push_back({first, corners[first].Next, corners[corners[first].Next].Next});
}
