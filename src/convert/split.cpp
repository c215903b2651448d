// Splitting a polygon into triangles that cover it exactly and keep the way
// its corners run.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>

#include "convert/convert.h"

namespace {

double Sum(const Vec3& a) {
  return std::fabs(a[0]) + std::fabs(a[1]) + std::fabs(a[2]);
}

// How the turn a -> b -> c runs about the normal: above 0 with it.
double Turn(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& normal) {
  return Dot(Cross(Minus(b, a), Minus(c, b)), normal);
}

// Whether q lies strictly inside the triangle a, b, c, seen along the normal.
bool Inside(const Vec3& q, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& normal) {
  return Dot(Cross(Minus(b, a), Minus(q, a)), normal) > 0 && Dot(Cross(Minus(c, b), Minus(q, b)), normal) > 0 &&
         Dot(Cross(Minus(a, c), Minus(q, c)), normal) > 0;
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

// Below this many corners every test scans all the corners left.
constexpr uint32_t IndexFrom = 32;

// A box in the polygon's plane: U from, U to, V from, V to.
using Box = std::array<double, 4>;

// What a search looks for: the corners that the floating-point inside test
// could take for lying inside a triangle, whatever its rounding. They lie in
// the triangle, seen along the normal, grown by Reach.
struct Query {
  std::array<double, 2> Corner[3];
  Box Bounds;     // of the grown triangle
  double Reach;   // how far its corners move out
  double Margin;  // how far its edges move out
};

// The corners left, seen along the polygon's normal, in a k-d tree: each node
// keeps the box of its corners and how many of them are left, so that a
// search passes over what lies clear of a triangle, however long and thin.
class CornerTree {
 public:
  CornerTree(const std::vector<Vec3>& at, const Vec3& normal) {
    // An orthonormal pair across the normal: U from the axis the normal
    // leans least along.
    const double length = std::sqrt(Dot(normal, normal));
    const Vec3 unitNormal = {normal[0] / length, normal[1] / length, normal[2] / length};
    int least = 0;
    for (int axis = 1; axis < 3; axis++)
      if (std::fabs(normal[axis]) < std::fabs(normal[least])) least = axis;
    Vec3 axis = {0, 0, 0};
    axis[least] = 1;
    Vec3 u = Cross(unitNormal, axis);
    const double uLength = std::sqrt(Dot(u, u));
    u = {u[0] / uLength, u[1] / uLength, u[2] / uLength};
    const Vec3 v = Cross(unitNormal, u);

    const uint32_t n = static_cast<uint32_t>(at.size());
    plane_.resize(n);
    Vec3 low = at[0], high = at[0];
    double largest = 0;
    for (uint32_t k = 0; k < n; k++) {
      plane_[k] = {Dot(at[k], u), Dot(at[k], v)};
      for (int a = 0; a < 3; a++) {
        low[a] = std::min(low[a], at[k][a]);
        high[a] = std::max(high[a], at[k][a]);
        largest = std::max(largest, std::fabs(at[k][a]));
      }
    }
    spread_ = Sum(Minus(high, low));
    // What rounding of the projection and of the tests below may move a
    // corner by.
    slack_ = 1e-9 * (spread_ + largest);
    normalSize_ = length;
    normalSum_ = Sum(normal);

    order_.resize(n);
    for (uint32_t k = 0; k < n; k++) order_[k] = k;
    leafOf_.resize(n);
    left_.assign(n, true);
    Build(0, n, -1);
  }

  void Remove(uint32_t k) {
    left_[k] = false;
    for (int node = leafOf_[k]; node >= 0; node = nodes_[node].Parent) nodes_[node].Left--;
  }

  // Bounds the search for corners inside the triangle at corners at of
  // a, b and c; false when no bound can be given and every corner must be
  // tested.
  bool Bound(const Vec3& a, const Vec3& b, const Vec3& c, const std::array<uint32_t, 3>& at, Query& query) const {
    const Vec3* corner[3] = {&a, &b, &c};
    for (int i = 0; i < 3; i++) query.Corner[i] = plane_[at[i]];
    const auto& p = query.Corner;
    // A corner passes an edge's test only if its distance outside the edge
    // is below the rounding that the test can make, bounded by the sizes of
    // its factors; the margin is the largest such distance.
    double margin = 0, sine = 1;
    for (int i = 0; i < 3; i++) {
      const std::array<double, 2>& from = p[i];
      const std::array<double, 2>& to = p[(i + 1) % 3];
      const std::array<double, 2>& before = p[(i + 2) % 3];
      const double edge[2] = {to[0] - from[0], to[1] - from[1]};
      const double back[2] = {before[0] - from[0], before[1] - from[1]};
      const double edgeLength = std::hypot(edge[0], edge[1]);
      const double backLength = std::hypot(back[0], back[1]);
      const double rounding = 64 * std::numeric_limits<double>::epsilon() *
                              Sum(Minus(*corner[(i + 1) % 3], *corner[i])) * normalSum_ * spread_;
      margin = std::max(margin, rounding / (normalSize_ * edgeLength));
      sine = std::min(sine, std::fabs(edge[0] * back[1] - edge[1] * back[0]) / (edgeLength * backLength));
    }
    // Its edges moved out by the margin, a corner of the triangle moves at
    // most 2 margin / sin(angle); twice that again covers the rounding here.
    query.Reach = 4 * margin / sine + slack_;
    query.Margin = 2 * margin + slack_;
    if (!std::isfinite(query.Reach)) return false;
    query.Bounds = {std::min({p[0][0], p[1][0], p[2][0]}) - query.Reach,
                    std::max({p[0][0], p[1][0], p[2][0]}) + query.Reach,
                    std::min({p[0][1], p[1][1], p[2][1]}) - query.Reach,
                    std::max({p[0][1], p[1][1], p[2][1]}) + query.Reach};
    return true;
  }

  // The first corner left near the query for which found is true, if any.
  template <class Found>
  std::optional<uint32_t> Search(const Query& query, Found found) const {
    std::vector<int>& stack = stack_;
    stack.assign(1, 0);
    while (!stack.empty()) {
      const Node& node = nodes_[stack.back()];
      stack.pop_back();
      if (node.Left == 0 || !Meets(node.Bounds, query)) continue;
      if (node.Children[0] >= 0) {
        stack.push_back(node.Children[0]);
        stack.push_back(node.Children[1]);
        continue;
      }
      for (uint32_t i = node.Begin; i < node.End; i++)
        if (left_[order_[i]] && found(order_[i])) return order_[i];
    }
    return std::nullopt;
  }

 private:
  struct Node {
    Box Bounds;
    int Parent;
    int Children[2] = {-1, -1};
    uint32_t Begin, End;  // a leaf's corners in order_
    uint32_t Left;        // corners left
  };
  static constexpr uint32_t LeafSize = 8;

  int Build(uint32_t begin, uint32_t end, int parent) {
    const int index = static_cast<int>(nodes_.size());
    Box bounds = {INFINITY, -INFINITY, INFINITY, -INFINITY};
    for (uint32_t i = begin; i < end; i++) {
      const std::array<double, 2>& p = plane_[order_[i]];
      bounds = {std::min(bounds[0], p[0]), std::max(bounds[1], p[0]), std::min(bounds[2], p[1]),
                std::max(bounds[3], p[1])};
    }
    nodes_.push_back({bounds, parent, {-1, -1}, begin, end, end - begin});
    if (end - begin <= LeafSize) {
      for (uint32_t i = begin; i < end; i++) leafOf_[order_[i]] = index;
      return index;
    }
    // Split at the median of the wider side.
    const int axis = bounds[1] - bounds[0] >= bounds[3] - bounds[2] ? 0 : 1;
    const uint32_t middle = begin + (end - begin) / 2;
    std::nth_element(order_.begin() + begin, order_.begin() + middle, order_.begin() + end,
                     [&](uint32_t x, uint32_t y) { return plane_[x][axis] < plane_[y][axis]; });
    const int first = Build(begin, middle, index);
    const int second = Build(middle, end, index);
    nodes_[index].Children[0] = first;
    nodes_[index].Children[1] = second;
    return index;
  }

  // Whether a box can hold a corner that the query looks for: it meets the
  // query's bounds, and no edge of the triangle has the whole box, grown by
  // the edges' margin, outside it. Only near a sharp corner does the grown
  // triangle reach further out, and the bounds hold that. The triangle's
  // corners run counterclockwise in the plane, so inside is to the left of
  // each edge.
  bool Meets(const Box& box, const Query& query) const {
    const Box& q = query.Bounds;
    if (box[1] < q[0] || box[0] > q[1] || box[3] < q[2] || box[2] > q[3]) return false;
    const double grow = query.Margin;
    const double u[2] = {box[0] - grow, box[1] + grow}, v[2] = {box[2] - grow, box[3] + grow};
    for (int i = 0; i < 3; i++) {
      const std::array<double, 2>& from = query.Corner[i];
      const std::array<double, 2>& to = query.Corner[(i + 1) % 3];
      const double edge[2] = {to[0] - from[0], to[1] - from[1]};
      // The rounding of these products, in their units.
      const double tolerance = slack_ * (std::fabs(edge[0]) + std::fabs(edge[1]));
      bool outside = true;
      for (double cu : u)
        for (double cv : v) outside = outside && edge[0] * (cv - from[1]) - edge[1] * (cu - from[0]) < -tolerance;
      if (outside) return false;
    }
    return true;
  }

  std::vector<std::array<double, 2>> plane_;  // each corner seen along the normal
  std::vector<Node> nodes_;
  std::vector<uint32_t> order_;  // the corners, leaf by leaf
  std::vector<int> leafOf_;
  std::vector<bool> left_;
  mutable std::vector<int> stack_;
  double spread_ = 0, slack_ = 0, normalSize_ = 0, normalSum_ = 0;
};

// Newell's normal: the polygon's plane and the side its corners turn about.
Vec3 NewellNormal(const std::vector<Vec3>& at) {
  const size_t n = at.size();
  Vec3 normal = {0, 0, 0};
  for (size_t k = 0; k < n; k++) {
    const Vec3& a = at[k];
    const Vec3& b = at[(k + 1) % n];
    normal[0] += (a[1] - b[1]) * (a[2] + b[2]);
    normal[1] += (a[2] - b[2]) * (a[0] + b[0]);
    normal[2] += (a[0] - b[0]) * (a[1] + b[1]);
  }
  return normal;
}

// No corner turns against the normal; straight corners count as convex.
bool IsConvex(const std::vector<Vec3>& at, const Vec3& normal) {
  const uint32_t n = static_cast<uint32_t>(at.size());
  for (uint32_t k = 0; k < n; k++)
    if (Turn(at[(k + n - 1) % n], at[k], at[(k + 1) % n], normal) < 0) return false;
  return true;
}

// Clips ears, each time the first corner left, in polygon order, whose
// triangle turns with the normal and holds no other corner; without one,
// fans the rest from the first corner left.
void ClipEars(const std::vector<Vec3>& at, const Vec3& normal, std::vector<CornerTriangle>& triangles) {
  const uint32_t n = static_cast<uint32_t>(at.size());
  std::vector<Corner> corners(n);
  for (uint32_t k = 0; k < n; k++) corners[k] = {(k + n - 1) % n, (k + 1) % n};
  // A normal that is not finite comes from a point that is not: its tests
  // have no bound, so every corner is scanned.
  const bool finite = std::isfinite(normal[0]) && std::isfinite(normal[1]) && std::isfinite(normal[2]);
  std::optional<CornerTree> tree;
  if (n >= IndexFrom && finite && Dot(normal, normal) > 0) tree.emplace(at, normal);
  // The corners that each corner blocks, to be tested again once it goes.
  std::vector<std::vector<uint32_t>> blocks(n);
  // Whether corner m blocks the triangle at k: a corner left other than its
  // three, not on one of their points, lying inside it.
  auto blocksEar = [&](uint32_t m, uint32_t k, const Vec3& a, const Vec3& b, const Vec3& c) {
    const Corner& corner = corners[k];
    if (m == k || m == corner.Previous || m == corner.Next) return false;
    const Vec3& q = at[m];
    // A corner where the outline passes a point again blocks nothing.
    if (q == a || q == b || q == c) return false;
    return Inside(q, a, b, c, normal);
  };
  auto blockerOf = [&](uint32_t k, const Vec3& a, const Vec3& b, const Vec3& c) -> std::optional<uint32_t> {
    const Corner& corner = corners[k];
    Query query;
    if (tree && tree->Bound(a, b, c, {corner.Previous, k, corner.Next}, query))
      return tree->Search(query, [&](uint32_t m) { return blocksEar(m, k, a, b, c); });
    for (uint32_t m = corners[corner.Next].Next; m != corner.Previous; m = corners[m].Next)
      if (blocksEar(m, k, a, b, c)) return m;
    return std::nullopt;
  };
  auto isEar = [&](uint32_t k) {
    Corner& corner = corners[k];
    if (corner.Known == Status::Reflex) return false;
    if (corner.Known == Status::Blocked && !corners[corner.Blocker].Clipped) return false;
    const Vec3& a = at[corner.Previous];
    const Vec3& b = at[k];
    const Vec3& c = at[corner.Next];
    if (!(Turn(a, b, c, normal) > 0)) {
      corner.Known = Status::Reflex;
      return false;
    }
    if (std::optional<uint32_t> blocker = blockerOf(k, a, b, c)) {
      corner.Known = Status::Blocked;
      corner.Blocker = *blocker;
      blocks[*blocker].push_back(k);
      return false;
    }
    return true;
  };

  // The ear clipped each time is the first corner left, in polygon order,
  // that is an ear. A corner whose known reason still holds is no ear, so
  // only the others, kept in order, need a test.
  std::set<uint32_t> open;
  for (uint32_t k = 0; k < n; k++) open.insert(open.end(), k);
  uint32_t first = 0;  // the first corner left, in polygon order
  for (uint32_t left = n; left > 3; left--) {
    std::optional<uint32_t> ear;
    while (!open.empty() && !ear) {
      const uint32_t k = *open.begin();
      if (isEar(k))
        ear = k;
      else
        open.erase(open.begin());
    }
    if (!ear) {
      // No ear: a polygon that crosses itself or has no area.
      for (uint32_t k = corners[first].Next; corners[k].Next != first; k = corners[k].Next)
        triangles.push_back({first, k, corners[k].Next});
      return;
    }
    Corner& clipped = corners[*ear];
    triangles.push_back({clipped.Previous, *ear, clipped.Next});
    clipped.Clipped = true;
    open.erase(*ear);
    if (tree) tree->Remove(*ear);
    corners[clipped.Previous].Next = clipped.Next;
    corners[clipped.Next].Previous = clipped.Previous;
    for (uint32_t neighbour : {clipped.Previous, clipped.Next}) {
      corners[neighbour].Known = Status::Unknown;
      open.insert(neighbour);
    }
    for (uint32_t k : blocks[*ear])
      if (!corners[k].Clipped && corners[k].Known == Status::Blocked && corners[k].Blocker == *ear) open.insert(k);
    blocks[*ear].clear();
    if (*ear == first) first = clipped.Next;
  }
  triangles.push_back({first, corners[first].Next, corners[corners[first].Next].Next});
}

}  // namespace

void SplitPolygon(const std::vector<ObjectPoint>& points, const uint32_t* indices, uint32_t n,
                  std::vector<CornerTriangle>& triangles) {
  std::vector<Vec3> at(n);
  for (uint32_t k = 0; k < n; k++) {
    const ObjectPoint& p = points[indices[k]];
    at[k] = {p.X, p.Y, p.Z};
  }
  const Vec3 normal = NewellNormal(at);
  if (!IsConvex(at, normal)) {
    ClipEars(at, normal, triangles);
    return;
  }
  for (uint32_t k = 1; k + 1 < n; k++) triangles.push_back({0, k, k + 1});
}
