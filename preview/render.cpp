// A small software rasteriser: orthographic, z-buffered, flat shaded.
#include <algorithm>
#include <cmath>
#include <limits>

#include "preview.h"

static Vec3 Normalized(const Vec3& v) {
  double length = std::sqrt(Dot(v, v));
  return {v[0] / length, v[1] / length, v[2] / length};
}

static Vec3 Combine(double a, const Vec3& u, double b, const Vec3& v) {
  return {a * u[0] + b * v[0], a * u[1] + b * v[1], a * u[2] + b * v[2]};
}

// The engine's axes are left-handed like the modeller's: with right = up ×
// forward, a triangle whose corners run clockwise on screen faces the camera.
Framing MakeFraming(const Model& model, View view, int tileSize) {
  const double Pi = 3.14159265358979323846;
  Vec3 forward, up = {0, 0, 1};
  switch (view) {
    case View::Front: forward = {0, 1, 0}; break;  // the modeller's front view
    case View::Side: forward = {1, 0, 0}; break;   // the modeller's right view
    case View::Top: forward = {0, 0, -1}; up = {0, 1, 0}; break;
    case View::ThreeQuarter: {
      double azimuth = Pi / 4, elevation = Pi / 6;  // front right, from above
      forward = {std::cos(elevation) * std::sin(azimuth), std::cos(elevation) * std::cos(azimuth), -std::sin(elevation)};
      up = Normalized(Combine(1, up, -Dot(up, forward), forward));
      break;
    }
  }
  Framing framing{Cross(up, forward), up, forward, 1, 0, 0};

  // Every vertex of every frame, so that all tiles share one scale.
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (size_t i = 0; i < model.Vertices.size(); i++) {
    const MeshVertex& v = model.Vertices[i];
    Vec3 p = {double(v.X), double(v.Y), double(v.Z)};
    double x = Dot(p, framing.Right), y = Dot(p, framing.Up);
    if (i == 0 || x < minX) minX = x;
    if (i == 0 || x > maxX) maxX = x;
    if (i == 0 || y < minY) minY = y;
    if (i == 0 || y > maxY) maxY = y;
  }
  double extent = std::max(maxX - minX, maxY - minY);
  framing.Scale = extent > 0 ? tileSize * 0.86 / extent : 1;
  framing.CentreX = (minX + maxX) / 2;
  framing.CentreY = (minY + maxY) / 2;
  return framing;
}

namespace {

constexpr std::array<uint8_t, 3> Palette[] = {
    {230, 159, 0}, {86, 180, 233}, {0, 158, 115}, {240, 228, 66},
    {0, 114, 178}, {213, 94, 0},   {204, 121, 167}, {190, 190, 190},
};
constexpr std::array<uint8_t, 3> EdgeColour = {16, 16, 16};

struct ScreenPoint {
  double X, Y, Z;  // pixels within the tile, y down; depth grows away from the camera
};

struct Tile {
  Image& Target;
  int Left, Top, Size;
  std::vector<float> Depth;

  // Fills the triangle; opacity below 1 blends without writing depth.
  void Fill(const ScreenPoint& a, ScreenPoint b, ScreenPoint c, std::array<uint8_t, 3> colour, double opacity) {
    double area = (b.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (b.Y - a.Y);
    if (area == 0) return;
    if (area < 0) {
      std::swap(b, c);
      area = -area;
    }
    int x0 = std::max(0, int(std::floor(std::min({a.X, b.X, c.X}))));
    int x1 = std::min(Size - 1, int(std::ceil(std::max({a.X, b.X, c.X}))));
    int y0 = std::max(0, int(std::floor(std::min({a.Y, b.Y, c.Y}))));
    int y1 = std::min(Size - 1, int(std::ceil(std::max({a.Y, b.Y, c.Y}))));
    for (int y = y0; y <= y1; y++) {
      for (int x = x0; x <= x1; x++) {
        double px = x + 0.5, py = y + 0.5;
        double wa = (b.X - px) * (c.Y - py) - (c.X - px) * (b.Y - py);
        double wb = (c.X - px) * (a.Y - py) - (a.X - px) * (c.Y - py);
        double wc = area - wa - wb;
        if (wa < 0 || wb < 0 || wc < 0) continue;
        float z = static_cast<float>((wa * a.Z + wb * b.Z + wc * c.Z) / area);
        float& depth = Depth[y * Size + x];
        if (z >= depth) continue;
        uint8_t* pixel = Target.At(Left + x, Top + y);
        for (int k = 0; k < 3; k++) pixel[k] = static_cast<uint8_t>(std::lround(opacity * colour[k] + (1 - opacity) * pixel[k]));
        if (opacity == 1) depth = z;
      }
    }
  }

  // A line in front of, or on, the surfaces drawn so far.
  void Edge(const ScreenPoint& a, const ScreenPoint& b) {
    int steps = std::max(1, int(std::ceil(std::max(std::fabs(b.X - a.X), std::fabs(b.Y - a.Y)))));
    for (int i = 0; i <= steps; i++) {
      double t = double(i) / steps;
      int x = int(std::floor(a.X + t * (b.X - a.X))), y = int(std::floor(a.Y + t * (b.Y - a.Y)));
      if (x < 0 || y < 0 || x >= Size || y >= Size) continue;
      double z = a.Z + t * (b.Z - a.Z);
      if (z > Depth[y * Size + x] + 2.0) continue;
      uint8_t* pixel = Target.At(Left + x, Top + y);
      std::copy(EdgeColour.begin(), EdgeColour.end(), pixel);
    }
  }
};

}  // namespace

void DrawFrame(const Model& model, int frame, const Framing& framing, bool wireframe, Image& image, int left, int top,
               int size) {
  const auto* vertices = &model.Vertices[static_cast<size_t>(frame) * model.VertexCount];
  std::vector<Vec3> world(model.VertexCount);
  std::vector<ScreenPoint> screen(model.VertexCount);
  for (int i = 0; i < model.VertexCount; i++) {
    world[i] = {double(vertices[i].X), double(vertices[i].Y), double(vertices[i].Z)};
    screen[i] = {size / 2.0 + (Dot(world[i], framing.Right) - framing.CentreX) * framing.Scale,
                 size / 2.0 - (Dot(world[i], framing.Up) - framing.CentreY) * framing.Scale,
                 Dot(world[i], framing.Forward)};
  }
  // Light from the upper left, in front of the model, whatever the view.
  Vec3 light = Normalized(Combine(1, Combine(-0.4, framing.Right, 0.6, framing.Up), -0.7, framing.Forward));

  Tile tile{image, left, top, size, std::vector<float>(static_cast<size_t>(size) * size, std::numeric_limits<float>::infinity())};
  struct Drawn {
    const MeshTriangle* Triangle;
    std::array<uint8_t, 3> Colour;
    double Depth;
  };
  std::vector<Drawn> drawn, translucent;
  for (const MeshTriangle& t : model.Triangles) {
    if (t.Attributes & AttrPlaceholder) continue;
    const Vec3& a = world[t.VertexIndex[0]];
    Vec3 normal = Cross(Combine(1, world[t.VertexIndex[1]], -1, a), Combine(1, world[t.VertexIndex[2]], -1, a));
    if (Dot(normal, normal) == 0) continue;
    bool facing = Dot(normal, framing.Forward) < 0;
    int kind = t.Attributes & AttrKindMask;
    if (kind == 0 && !facing) continue;  // one-sided
    normal = Normalized(facing ? normal : Vec3{-normal[0], -normal[1], -normal[2]});
    double intensity = (t.Attributes & AttrUnlit) ? 1.0 : 0.4 + 0.6 * std::max(0.0, Dot(normal, light));
    std::array<uint8_t, 3> colour;
    const auto& base = Palette[t.TextureNumber % std::size(Palette)];
    for (int k = 0; k < 3; k++) colour[k] = static_cast<uint8_t>(std::lround(base[k] * intensity));
    double depth = screen[t.VertexIndex[0]].Z + screen[t.VertexIndex[1]].Z + screen[t.VertexIndex[2]].Z;
    (kind == AttrTranslucent ? translucent : drawn).push_back({&t, colour, depth});
  }
  auto corner = [&](const Drawn& d, int k) { return screen[d.Triangle->VertexIndex[k % 3]]; };
  for (const Drawn& d : drawn) tile.Fill(corner(d, 0), corner(d, 1), corner(d, 2), d.Colour, 1.0);
  // Translucent triangles blend over what is behind them, farthest first.
  std::sort(translucent.begin(), translucent.end(), [](const Drawn& a, const Drawn& b) { return a.Depth > b.Depth; });
  for (const Drawn& d : translucent) tile.Fill(corner(d, 0), corner(d, 1), corner(d, 2), d.Colour, 0.5);
  if (!wireframe) return;
  for (const auto* list : {&drawn, &translucent})
    for (const Drawn& d : *list)
      for (int k = 0; k < 3; k++) tile.Edge(corner(d, k), corner(d, k + 1));
}
