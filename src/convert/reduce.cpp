// Reduces the base mesh to a number of vertices by half-edge collapses, each
// judged over the sample frames of the whole animation: the cost of moving
// point u onto point v is the sum over the frames of u's error quadric at
// v's position in that frame (Garland and Heckbert, "Surface Simplification
// Using Quadric Error Metrics", SIGGRAPH 1997). Collapses make no new
// positions, so every frame keeps its own points.
#include <algorithm>
#include <cmath>

#include "convert/convert.h"

namespace {

// A point's error quadric in one frame, about the point's own position in
// that frame: the error at offset x from it is x·Ax + 2b·x + c. About the
// point its values stay small, so single precision keeps them well and 16
// sample frames cost a point 640 bytes; every sum is made in double.
template <typename T>
struct QuadricOf {
  T A[6] = {};  // xx xy xz yy yz zz
  T B[3] = {};
  T C = 0;
};
using Quadric = QuadricOf<float>;

template <typename T>
double ErrorAt(const QuadricOf<T>& q, const Vec3& x) {
  return double(q.A[0]) * x[0] * x[0] + 2 * double(q.A[1]) * x[0] * x[1] + 2 * double(q.A[2]) * x[0] * x[2] +
         double(q.A[3]) * x[1] * x[1] + 2 * double(q.A[4]) * x[1] * x[2] + double(q.A[5]) * x[2] * x[2] +
         2 * (double(q.B[0]) * x[0] + double(q.B[1]) * x[1] + double(q.B[2]) * x[2]) + double(q.C);
}

// Adds the plane through point on with unit normal n, times weight, to the
// quadric about point at.
void AddPlane(QuadricOf<double>& q, const Vec3& at, const Vec3& n, const Vec3& on, double weight) {
  const double e = Dot(n, Minus(at, on));  // at's distance from the plane
  int k = 0;
  for (int i = 0; i < 3; i++)
    for (int j = i; j < 3; j++) q.A[k++] += weight * n[i] * n[j];
  for (int i = 0; i < 3; i++) q.B[i] += weight * e * n[i];
  q.C += weight * e * e;
}

Vec3 Position(const ObjectPoint& p) {
  return {p.X, p.Y, p.Z};
}

double Length(const Vec3& v) {
  return std::sqrt(Dot(v, v));
}

// What a welded edge (points at one base position counting as one) is to
// the triangles that have it.
enum class EdgeKind : uint8_t { Interior, Border, Surface, Seam, NonManifold };

bool IsSpecial(EdgeKind kind) {
  return kind == EdgeKind::Border || kind == EdgeKind::Surface || kind == EdgeKind::Seam;
}

// A point's place in the mesh: interior (no edge of the kinds above), of a
// kind (exactly two such edges, both of it), or fixed (any other).
struct PointKind {
  enum { Interior, OfKind, Fixed } Kind = Interior;
  uint32_t Ends[2] = {};  // the welded points at the other ends of its two edges
};

using Edges = std::vector<std::pair<uint32_t, EdgeKind>>;  // other welded end, kind

struct Triangle {
  uint32_t P[3];
  uint8_t U[3], V[3];
  int32_t Surface;
  bool Alive = true;
};

class Reducer {
 public:
  Reducer(const BaseMesh& mesh, uint32_t pointCount, const std::vector<std::vector<ObjectPoint>>& frames)
      : frames_(frames), count_(pointCount), head_(pointCount, None), marks_(pointCount), slots_(pointCount) {
    const size_t triangles = mesh.Triangles.size() / TriangleRecordSize;
    triangles_.resize(triangles);
    next_.assign(3 * triangles, None);
    for (size_t t = 0; t < triangles; t++) {
      const MeshTriangle record = LoadTriangle(&mesh.Triangles[t * TriangleRecordSize]);
      Triangle& tri = triangles_[t];
      for (int k = 0; k < 3; k++) {
        tri.P[k] = mesh.Corners[3 * t + k];
        tri.U[k] = record.U[k];
        tri.V[k] = record.V[k];
        Link(static_cast<uint32_t>(3 * t + k));
      }
      tri.Surface = mesh.TriangleSurfaces[t];
    }
    alive_ = triangles;
    for (uint32_t p = 0; p < count_; p++) used_ += head_[p] != None;
    Weld();
    MakeQuadrics();
  }

  uint32_t Used() const { return used_; }

  // Collapses until at most target points and MaxTriangles triangles are
  // used; false when no collapse is allowed before.
  bool Run(uint32_t target) {
    best_.assign(count_, {INFINITY, None});
    place_.assign(count_, None);
    checked_.assign(count_, false);
    for (uint32_t p = 0; p < count_; p++) Estimate(p);
    while (used_ > target || alive_ > MaxTriangles) {
      if (heap_.empty()) {
        // A point refused may be allowed now that the mesh around its
        // neighbours has changed: every point is looked at again.
        for (uint32_t p = 0; p < count_; p++) Evaluate(p);
        if (heap_.empty()) return false;
      }
      const uint32_t u = heap_.front();
      if (!checked_[u]) {
        Evaluate(u);
        continue;
      }
      const uint32_t v = best_[u].second;
      Neighbours(u, changed_);
      if (!Allowed(u, v, KindOf(u), changed_)) {
        Evaluate(u);
        continue;
      }
      // Of v's neighbours only those that were u's have triangles that
      // changed; the others' collapses can only have become refused, which
      // is found when one comes up. v itself is costed anew.
      Collapse(u, v);
      Estimate(v);
      for (uint32_t p : changed_)
        if (p != v) Estimate(p);
    }
    return true;
  }

  // The reduced mesh: the triangles left, in their order, on the points
  // left, and those points in theirs.
  ReducedMesh Result(const BaseMesh& mesh) const {
    ReducedMesh reduced;
    std::vector<uint32_t> vertexOf(count_, None);
    for (uint32_t p = 0; p < count_; p++)
      if (head_[p] != None) {
        vertexOf[p] = static_cast<uint32_t>(reduced.KeptPoints.size());
        reduced.KeptPoints.push_back(p);
      }
    BaseMesh& out = reduced.Mesh;
    size_t j = 0;
    for (size_t t = 0; t < triangles_.size(); t++) {
      const Triangle& tri = triangles_[t];
      if (!tri.Alive) continue;
      MeshTriangle record = LoadTriangle(&mesh.Triangles[t * TriangleRecordSize]);
      for (int k = 0; k < 3; k++) {
        record.VertexIndex[k] = static_cast<uint16_t>(vertexOf[tri.P[k]]);
        record.U[k] = tri.U[k];
        record.V[k] = tri.V[k];
      }
      record.Ordinal = TriangleOrdinal(j++);
      out.Triangles.resize(out.Triangles.size() + TriangleRecordSize);
      StoreTriangle(record, &out.Triangles[out.Triangles.size() - TriangleRecordSize]);
      for (int k = 0; k < 3; k++) out.Corners.push_back(record.VertexIndex[k]);
      out.TriangleSurfaces.push_back(mesh.TriangleSurfaces[t]);
      out.CrossesEdge.push_back(mesh.CrossesEdge[t]);
    }
    return reduced;
  }

 private:
  static constexpr uint32_t None = UINT32_MAX;

  // The corners around each point are a list through next_, from head_.
  void Link(uint32_t corner) {
    const uint32_t p = triangles_[corner / 3].P[corner % 3];
    next_[corner] = head_[p];
    head_[p] = corner;
  }

  void Unlink(uint32_t corner) {
    const uint32_t p = triangles_[corner / 3].P[corner % 3];
    for (uint32_t* at = &head_[p]; *at != None; at = &next_[*at])
      if (*at == corner) {
        *at = next_[corner];
        break;
      }
  }

  // The live triangles at a point, as indices.
  template <typename F>
  void ForTriangles(uint32_t p, F f) const {
    for (uint32_t c = head_[p]; c != None; c = next_[c]) f(c / 3, c % 3);
  }

  // Whether point p has a triangle with point q (and with r too, if given).
  bool HasTriangleWith(uint32_t p, uint32_t q, uint32_t r = None) const {
    for (uint32_t c = head_[p]; c != None; c = next_[c]) {
      const Triangle& tri = triangles_[c / 3];
      const bool hasQ = tri.P[0] == q || tri.P[1] == q || tri.P[2] == q;
      const bool hasR = r == None || tri.P[0] == r || tri.P[1] == r || tri.P[2] == r;
      if (hasQ && hasR) return true;
    }
    return false;
  }

  // A fresh mark for the points met in one walk around a point.
  uint32_t NextMark() const {
    if (++mark_ == 0) {
      std::fill(marks_.begin(), marks_.end(), 0);
      mark_ = 1;
    }
    return mark_;
  }

  // The points that share a triangle with p, in the order met.
  void Neighbours(uint32_t p, std::vector<uint32_t>& out) const {
    out.clear();
    const uint32_t mark = NextMark();
    ForTriangles(p, [&](uint32_t t, uint32_t k) {
      for (uint32_t step : {1u, 2u}) {
        const uint32_t x = triangles_[t].P[(k + step) % 3];
        if (marks_[x] != mark) {
          marks_[x] = mark;
          out.push_back(x);
        }
      }
    });
  }

  // Points at one position in the base object count as one for the kinds
  // of edges: each gets the lowest index among them, and they are listed
  // in a ring through twin_.
  void Weld() {
    const std::vector<ObjectPoint>& base = frames_[0];
    std::vector<uint32_t> order(count_);
    for (uint32_t p = 0; p < count_; p++) order[p] = p;
    auto key = [&](uint32_t p) { return std::array<float, 3>{base[p].X, base[p].Y, base[p].Z}; };
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
    welded_.resize(count_);
    twin_.resize(count_);
    for (size_t i = 0; i < order.size();) {
      size_t end = i + 1;
      while (end < order.size() && key(order[end]) == key(order[i])) end++;
      const uint32_t lowest = *std::min_element(order.begin() + i, order.begin() + end);
      for (size_t k = i; k < end; k++) {
        welded_[order[k]] = lowest;
        twin_[order[k]] = order[k + 1 < end ? k + 1 : i];
      }
      i = end;
    }
  }

  // The corner of triangle t at welded point w, or 3.
  int CornerAt(const Triangle& t, uint32_t w) const {
    for (int k = 0; k < 3; k++)
      if (welded_[t.P[k]] == w) return k;
    return 3;
  }

  // The kind of the welded edge of triangles a and b (two triangles that
  // have it) between welded points w and x.
  EdgeKind PairKind(const Triangle& a, const Triangle& b, uint32_t w, uint32_t x) const {
    if (a.Surface != b.Surface) return EdgeKind::Surface;
    for (uint32_t end : {w, x}) {
      const int i = CornerAt(a, end), j = CornerAt(b, end);
      if (a.U[i] != b.U[j] || a.V[i] != b.V[j]) return EdgeKind::Seam;
    }
    return EdgeKind::Interior;
  }

  // The welded edges at point p's welded point, each with its kind: from
  // the live triangles at p and at its twins.
  void EdgesAt(uint32_t p, Edges& edges) const {
    const uint32_t w = welded_[p];
    ends_.clear();
    const uint32_t mark = NextMark();
    uint32_t member = p;
    do {
      ForTriangles(member, [&](uint32_t t, uint32_t k) {
        for (uint32_t step : {1u, 2u}) {
          const uint32_t x = welded_[triangles_[t].P[(k + step) % 3]];
          if (x == w) continue;
          if (marks_[x] != mark) {
            marks_[x] = mark;
            slots_[x] = static_cast<uint32_t>(ends_.size());
            ends_.push_back({x, 0, {t, None}});
          }
          EdgeEnd& end = ends_[slots_[x]];
          if (end.Count < 2) end.Triangles[end.Count] = t;
          end.Count++;
        }
      });
      member = twin_[member];
    } while (member != p);
    edges.clear();
    for (const EdgeEnd& end : ends_) {
      const EdgeKind kind = end.Count == 1  ? EdgeKind::Border
                            : end.Count >= 3 ? EdgeKind::NonManifold
                                             : PairKind(triangles_[end.Triangles[0]], triangles_[end.Triangles[1]], w, end.Point);
      edges.push_back({end.Point, kind});
    }
  }

  PointKind KindOf(uint32_t p) const {
    PointKind kind;
    EdgesAt(p, edges_);
    std::pair<uint32_t, EdgeKind> special[2];
    int count = 0;
    for (const auto& edge : edges_)
      if (edge.second != EdgeKind::Interior) {
        if (count == 2 || !IsSpecial(edge.second)) return {PointKind::Fixed, {}};
        special[count++] = edge;
      }
    if (count == 0) return kind;
    if (count == 2 && special[0].second == special[1].second) {
      kind.Kind = PointKind::OfKind;
      kind.Ends[0] = special[0].first;
      kind.Ends[1] = special[1].first;
      return kind;
    }
    kind.Kind = PointKind::Fixed;
    return kind;
  }

  // Each point's quadric in each sample frame: its triangles' planes,
  // weighted by area, and the planes through its special edges
  // perpendicular to their triangles, weighted by length squared.
  void MakeQuadrics() {
    const size_t frames = frames_.size();
    quadrics_.assign(count_ * frames, Quadric{});
    std::vector<QuadricOf<double>> sums;
    // The kind of each triangle's edge from corner k to the next.
    std::vector<EdgeKind> edgeKinds(3 * triangles_.size());
    for (uint32_t p = 0; p < count_; p++) {
      if (head_[p] == None) continue;
      EdgesAt(p, edges_);
      ForTriangles(p, [&](uint32_t t, uint32_t k) {
        const uint32_t next = welded_[triangles_[t].P[(k + 1) % 3]];
        for (const auto& edge : edges_)
          if (edge.first == next) edgeKinds[3 * t + k] = edge.second;
      });
    }
    for (size_t f = 0; f < frames; f++) {
      const std::vector<ObjectPoint>& points = frames_[f];
      sums.assign(count_, {});
      for (size_t t = 0; t < triangles_.size(); t++) {
        const Triangle& tri = triangles_[t];
        const Vec3 p[3] = {Position(points[tri.P[0]]), Position(points[tri.P[1]]), Position(points[tri.P[2]])};
        const Vec3 normal = Cross(Minus(p[1], p[0]), Minus(p[2], p[0]));
        const double length = Length(normal);
        if (length == 0) continue;
        const Vec3 unit = {normal[0] / length, normal[1] / length, normal[2] / length};
        for (int k = 0; k < 3; k++) AddPlane(sums[tri.P[k]], p[k], unit, p[0], length / 2);
        for (int k = 0; k < 3; k++) {
          if (!IsSpecial(edgeKinds[3 * t + k])) continue;
          const Vec3 along = Minus(p[(k + 1) % 3], p[k]);
          const Vec3 across = Cross(along, unit);
          const double size = Length(across);
          if (size == 0) continue;
          const Vec3 plane = {across[0] / size, across[1] / size, across[2] / size};
          for (int end : {k, (k + 1) % 3}) AddPlane(sums[tri.P[end]], p[end], plane, p[k], Dot(along, along));
        }
      }
      for (uint32_t p = 0; p < count_; p++) Store(sums[p], QuadricAt(p, f));
    }
  }

  static void Store(const QuadricOf<double>& sum, Quadric& q) {
    for (int k = 0; k < 6; k++) q.A[k] = static_cast<float>(sum.A[k]);
    for (int k = 0; k < 3; k++) q.B[k] = static_cast<float>(sum.B[k]);
    q.C = static_cast<float>(sum.C);
  }

  Quadric& QuadricAt(uint32_t p, size_t frame) { return quadrics_[p * frames_.size() + frame]; }

  // From p to q in frame f.
  Vec3 Offset(uint32_t p, uint32_t q, size_t f) const { return Minus(Position(frames_[f][q]), Position(frames_[f][p])); }

  double Cost(uint32_t u, uint32_t v) const {
    double cost = 0;
    for (size_t f = 0; f < frames_.size(); f++) cost += ErrorAt(quadrics_[u * frames_.size() + f], Offset(u, v, f));
    return cost;
  }

  // Whether u may move onto v: u interior or v along one of u's two edges;
  // no neighbour shared but the third corners of their triangles; and no
  // triangle that turns over in any sample frame.
  bool Allowed(uint32_t u, uint32_t v, const PointKind& kind, const std::vector<uint32_t>& neighbours) const {
    if (kind.Kind == PointKind::Fixed) return false;
    if (kind.Kind == PointKind::OfKind && welded_[v] != kind.Ends[0] && welded_[v] != kind.Ends[1]) return false;
    std::vector<uint32_t>& thirds = thirds_;
    thirds.clear();
    ForTriangles(u, [&](uint32_t t, uint32_t k) {
      const Triangle& tri = triangles_[t];
      const uint32_t a = tri.P[(k + 1) % 3], b = tri.P[(k + 2) % 3];
      if (a == v) thirds.push_back(b);
      if (b == v) thirds.push_back(a);
    });
    if (thirds.empty()) return false;
    std::sort(thirds.begin(), thirds.end());
    // Both looked for from u's side, whose triangles are few: v may have
    // many. No neighbour of u but the thirds may be v's; no triangle may
    // become one that v already has, as the faces of a tetrahedron would.
    for (uint32_t w : neighbours)
      if (w != v && !std::binary_search(thirds.begin(), thirds.end(), w) && HasTriangleWith(w, v)) return false;
    // Only thirds are v's neighbours now, so such a triangle has two.
    bool twice = false;
    ForTriangles(u, [&](uint32_t t, uint32_t k) {
      const uint32_t a = triangles_[t].P[(k + 1) % 3], b = triangles_[t].P[(k + 2) % 3];
      if (a != v && b != v && !twice && std::binary_search(thirds.begin(), thirds.end(), a) &&
          std::binary_search(thirds.begin(), thirds.end(), b))
        twice = HasTriangleWith(a, v, b);
    });
    if (twice) return false;
    bool turns = false;
    for (size_t f = 0; f < frames_.size() && !turns; f++) {
      const std::vector<ObjectPoint>& points = frames_[f];
      ForTriangles(u, [&](uint32_t t, uint32_t k) {
        const Triangle& tri = triangles_[t];
        const uint32_t a = tri.P[(k + 1) % 3], b = tri.P[(k + 2) % 3];
        if (turns || a == v || b == v) return;
        const Vec3 pa = Position(points[a]), pb = Position(points[b]);
        const Vec3 before = Cross(Minus(pa, Position(points[u])), Minus(pb, Position(points[u])));
        if (Dot(before, before) == 0) return;
        const Vec3 after = Cross(Minus(pa, Position(points[v])), Minus(pb, Position(points[v])));
        turns = Dot(before, after) <= 0;
      });
    }
    return !turns;
  }

  // Finds point p's cheapest allowed collapse, lowest neighbour first among
  // equal costs, and puts it in the queue; takes p out when it has none.
  void Evaluate(uint32_t p) {
    std::pair<double, uint32_t> best = {INFINITY, None};
    const PointKind kind = head_[p] != None ? KindOf(p) : PointKind{PointKind::Fixed, {}};
    if (kind.Kind != PointKind::Fixed) {
      // A point of a kind moves only along its two edges.
      Neighbours(p, neighbours_);
      std::vector<std::pair<double, uint32_t>>& candidates = candidates_;
      candidates.clear();
      for (uint32_t v : neighbours_)
        if (kind.Kind == PointKind::Interior || welded_[v] == kind.Ends[0] || welded_[v] == kind.Ends[1])
          candidates.push_back({Cost(p, v), v});
      std::sort(candidates.begin(), candidates.end());
      for (const auto& candidate : candidates)
        if (Allowed(p, candidate.second, kind, neighbours_)) {
          best = candidate;
          break;
        }
    }
    best_[p] = best;
    checked_[p] = true;
    if (best.second == None)
      Remove(p);
    else
      Place(p);
  }

  // Queues point p by its cheapest collapse whether allowed or not, which
  // no allowed one undercuts: p is looked at in full only when it comes up.
  void Estimate(uint32_t p) {
    if (head_[p] == None) {
      Remove(p);
      return;
    }
    Neighbours(p, neighbours_);
    std::pair<double, uint32_t> best = {INFINITY, None};
    for (uint32_t v : neighbours_) best = std::min(best, {Cost(p, v), v});
    best_[p] = best;
    checked_[p] = false;
    Place(p);
  }

  // The corner's texture coordinates when point u moves onto v: v's in the
  // triangle that has the edge u v, found from triangle t without crossing
  // any of u's special edges.
  std::pair<uint8_t, uint8_t> MovedCoordinates(uint32_t u, uint32_t v, uint32_t t,
                                               const Edges& edges) const {
    auto special = [&](uint32_t x) {
      for (const auto& edge : edges)
        if (edge.first == welded_[x]) return edge.second != EdgeKind::Interior;
      return false;
    };
    auto at = [&](uint32_t s) {
      const Triangle& tri = triangles_[s];
      for (int k = 0; k < 3; k++)
        if (tri.P[k] == v) return std::pair<uint8_t, uint8_t>{tri.U[k], tri.V[k]};
      return std::pair<uint8_t, uint8_t>{0, 0};
    };
    auto has = [&](uint32_t s, uint32_t x) {
      const Triangle& tri = triangles_[s];
      return tri.P[0] == x || tri.P[1] == x || tri.P[2] == x;
    };
    std::vector<uint32_t>& fan = fan_;
    std::vector<uint32_t>& reached = reached_;
    fan.clear();
    reached.assign(1, t);
    ForTriangles(u, [&](uint32_t s, uint32_t) { fan.push_back(s); });
    for (size_t i = 0; i < reached.size(); i++) {
      const uint32_t s = reached[i];
      if (has(s, v)) return at(s);
      const Triangle& tri = triangles_[s];
      for (uint32_t other : fan) {
        if (std::find(reached.begin(), reached.end(), other) != reached.end()) continue;
        for (int k = 0; k < 3; k++) {
          const uint32_t x = tri.P[k];
          if (x != u && has(other, x) && !special(x)) {
            reached.push_back(other);
            break;
          }
        }
      }
    }
    for (uint32_t s : fan)
      if (has(s, v)) return at(s);
    return {0, 0};
  }

  void Collapse(uint32_t u, uint32_t v) {
    Edges edges;
    EdgesAt(u, edges);
    std::vector<std::pair<uint32_t, int>> moved;  // triangle, corner
    std::vector<std::pair<uint8_t, uint8_t>> coordinates;
    std::vector<uint32_t> gone;
    ForTriangles(u, [&](uint32_t t, uint32_t k) {
      const Triangle& tri = triangles_[t];
      if (tri.P[(k + 1) % 3] == v || tri.P[(k + 2) % 3] == v) {
        gone.push_back(t);
      } else {
        moved.push_back({t, static_cast<int>(k)});
        coordinates.push_back(MovedCoordinates(u, v, t, edges));
      }
    });
    // The points whose triangles change, u aside: v and the third corners
    // of the triangles that go.
    std::vector<uint32_t> changed = {v};
    for (uint32_t t : gone)
      for (uint32_t p : triangles_[t].P)
        if (p != u && p != v) changed.push_back(p);
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    for (uint32_t p : changed) used_ -= head_[p] != None;
    for (uint32_t t : gone) {
      Triangle& tri = triangles_[t];
      for (int k = 0; k < 3; k++)
        if (tri.P[k] != u) Unlink(3 * t + k);
      tri.Alive = false;
      alive_--;
    }
    head_[u] = None;
    used_--;
    Remove(u);
    for (size_t i = 0; i < moved.size(); i++) {
      Triangle& tri = triangles_[moved[i].first];
      const int k = moved[i].second;
      tri.P[k] = v;
      tri.U[k] = coordinates[i].first;
      tri.V[k] = coordinates[i].second;
      Link(3 * moved[i].first + k);
    }
    for (uint32_t p : changed) used_ += head_[p] != None;
    // u's quadric moved to be about v, and added to v's.
    for (size_t f = 0; f < frames_.size(); f++) {
      const Quadric& from = QuadricAt(u, f);
      Quadric& to = QuadricAt(v, f);
      const Vec3 d = Offset(u, v, f);
      QuadricOf<double> sum;
      for (int k = 0; k < 6; k++) sum.A[k] = double(to.A[k]) + from.A[k];
      const double a[3][3] = {{from.A[0], from.A[1], from.A[2]}, {from.A[1], from.A[3], from.A[4]},
                              {from.A[2], from.A[4], from.A[5]}};
      for (int i = 0; i < 3; i++)
        sum.B[i] = double(to.B[i]) + from.B[i] + a[i][0] * d[0] + a[i][1] * d[1] + a[i][2] * d[2];
      sum.C = double(to.C) + ErrorAt(from, d);
      Store(sum, to);
    }
  }

  // The queue of points by their cheapest collapse: a binary heap, each
  // point's place in it kept, lowest cost first, then lowest point.
  bool Before(uint32_t a, uint32_t b) const {
    return best_[a].first < best_[b].first || (best_[a].first == best_[b].first && a < b);
  }

  void Swap(size_t i, size_t j) {
    std::swap(heap_[i], heap_[j]);
    place_[heap_[i]] = static_cast<uint32_t>(i);
    place_[heap_[j]] = static_cast<uint32_t>(j);
  }

  void Up(size_t i) {
    while (i > 0 && Before(heap_[i], heap_[(i - 1) / 2])) {
      Swap(i, (i - 1) / 2);
      i = (i - 1) / 2;
    }
  }

  void Down(size_t i) {
    for (;;) {
      size_t least = i;
      for (size_t child : {2 * i + 1, 2 * i + 2})
        if (child < heap_.size() && Before(heap_[child], heap_[least])) least = child;
      if (least == i) return;
      Swap(i, least);
      i = least;
    }
  }

  void Place(uint32_t p) {
    if (place_[p] == None) {
      place_[p] = static_cast<uint32_t>(heap_.size());
      heap_.push_back(p);
    }
    Up(place_[p]);
    Down(place_[p]);
  }

  void Remove(uint32_t p) {
    const uint32_t i = place_[p];
    if (i == None) return;
    Swap(i, heap_.size() - 1);
    heap_.pop_back();
    place_[p] = None;
    if (i < heap_.size()) {
      Up(i);
      Down(i);
    }
  }

  const std::vector<std::vector<ObjectPoint>>& frames_;
  uint32_t count_;
  std::vector<Triangle> triangles_;
  std::vector<uint32_t> head_, next_;  // the corners at each point
  std::vector<uint32_t> welded_, twin_;
  std::vector<Quadric> quadrics_;      // point by point, frame by frame
  std::vector<std::pair<double, uint32_t>> best_;
  std::vector<bool> checked_;  // whether best_ is allowed, or only the cheapest
  std::vector<uint32_t> heap_, place_;
  uint32_t used_ = 0;
  size_t alive_ = 0;
  // Scratch lists, kept so that the collapses allocate nothing.
  struct EdgeEnd {
    uint32_t Point, Count;   // the other welded end, and how many triangles have the edge
    uint32_t Triangles[2];  // the first two
  };
  mutable std::vector<EdgeEnd> ends_;
  mutable std::vector<uint32_t> marks_, slots_;  // by point: the walk that last met it, its end
  mutable uint32_t mark_ = 0;
  mutable std::vector<uint32_t> fan_, reached_;
  mutable Edges edges_;
  mutable std::vector<uint32_t> thirds_;
  std::vector<uint32_t> neighbours_, changed_;
  std::vector<std::pair<double, uint32_t>> candidates_;
};

}  // namespace

ReducedMesh ReduceMesh(const BaseMesh& mesh, uint32_t pointCount, const std::vector<std::vector<ObjectPoint>>& frames,
                       uint32_t target) {
  Reducer reducer(mesh, pointCount, frames);
  if (!reducer.Run(target))
    FatalError(Formatted("#REDUCE cannot reach %u vertices - %u are left!\n", target, reducer.Used()));
  return reducer.Result(mesh);
}

void SampleFrames::Offer(long index, const std::vector<ObjectPoint>& points) {
  if (index % Step != 0) return;
  Frames.push_back({index, points});
  if (Frames.size() <= MaxSamples) return;
  // One too many: every other one goes.
  Step *= 2;
  std::erase_if(Frames, [&](const auto& frame) { return frame.first % Step != 0; });
}
