// A small software rasteriser: orthographic, z-buffered, flat shaded, and
// textured as the engine draws.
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

Look EngineLook(uint8_t attributes) {
  const int kind = attributes & AttrKindMask;
  const bool modulated = (attributes & AttrModulated) != 0;
  // The engine's renderer looks at translucency before modulation.
  const Blend blending = kind == AttrTranslucent ? Blend::Translucent : modulated ? Blend::Modulated : Blend::Opaque;
  return {(attributes & AttrPlaceholder) == 0, kind != 0 || modulated, kind == AttrMasked, (attributes & AttrUnlit) != 0,
          blending};
}

std::array<uint8_t, 3> FlatColour(int textureNumber) {
  static constexpr std::array<uint8_t, 3> Palette[] = {
      {230, 159, 0}, {86, 180, 233}, {0, 158, 115}, {240, 228, 66},
      {0, 114, 178}, {213, 94, 0},   {204, 121, 167}, {190, 190, 190},
  };
  return Palette[textureNumber % std::size(Palette)];
}

namespace {

struct ScreenPoint {
  double X, Y, Z;  // pixels within the tile, y down; depth grows away from the camera
  double U, V;     // texture bytes
};

uint8_t Rounded(double value) {
  return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

struct Tile {
  Image& Target;
  int Left, Top, Size;
  std::vector<float> Depth;

  // Fills the triangle where it is nearest: paint(pixel, textureBytes)
  // colours a pixel, asking textureBytes() for the U and V there when it
  // needs them, or leaves it and returns false. Only pixels painted in a
  // triangle that writesDepth hide what comes after.
  template <class Paint>
  void Fill(const ScreenPoint& a, ScreenPoint b, ScreenPoint c, bool writesDepth, const Paint& paint) {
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
        auto textureBytes = [&] {
          return std::pair{(wa * a.U + wb * b.U + wc * c.U) / area, (wa * a.V + wb * b.V + wc * c.V) / area};
        };
        if (paint(Target.At(Left + x, Top + y), textureBytes) && writesDepth) depth = z;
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

// The texel at texture bytes u and v, which span the texture as 0 to 256.
const uint8_t* TexelAt(const Texture& texture, double u, double v) {
  const int x = std::clamp(int(std::floor(u * texture.Width / 256)), 0, texture.Width - 1);
  const int y = std::clamp(int(std::floor(v * texture.Height / 256)), 0, texture.Height - 1);
  return &texture.Texels[(static_cast<size_t>(y) * texture.Width + x) * 4];
}

// How a triangle is painted: a texture as the engine draws it, or, without
// one, a flat colour, translucent ones half seen through.
struct Paint {
  const Texture* Image;
  Look Looks;
  double Intensity;
  std::array<uint8_t, 3> Colour;  // flat, lit

  bool WritesDepth() const { return Looks.Blending == Blend::Opaque; }

  template <class TextureBytes>
  bool operator()(uint8_t* pixel, const TextureBytes& textureBytes) const {
    if (!Image) {
      const double opacity = WritesDepth() ? 1.0 : 0.5;
      for (int k = 0; k < 3; k++) pixel[k] = static_cast<uint8_t>(std::lround(opacity * Colour[k] + (1 - opacity) * pixel[k]));
      return true;
    }
    const auto [u, v] = textureBytes();
    const uint8_t* texel = TexelAt(*Image, u, v);
    if (Looks.Masked && texel[3] < 128) return false;
    for (int k = 0; k < 3; k++) {
      const double source = texel[k] * Intensity, destination = pixel[k];
      switch (Looks.Blending) {
        case Blend::Opaque: pixel[k] = Rounded(source); break;
        case Blend::Translucent: pixel[k] = Rounded(source + destination * (1 - source / 255)); break;
        case Blend::Modulated: pixel[k] = Rounded(2 * source * destination / 255); break;
      }
    }
    return true;
  }
};

}  // namespace

void DrawFrame(const Model& model, int frame, const Framing& framing, bool wireframe, const TextureSet& textures,
               Image& image, int left, int top, int size) {
  const auto* vertices = &model.Vertices[static_cast<size_t>(frame) * model.VertexCount];
  std::vector<Vec3> world(model.VertexCount);
  std::vector<ScreenPoint> screen(model.VertexCount);
  for (int i = 0; i < model.VertexCount; i++) {
    world[i] = {double(vertices[i].X), double(vertices[i].Y), double(vertices[i].Z)};
    screen[i] = {size / 2.0 + (Dot(world[i], framing.Right) - framing.CentreX) * framing.Scale,
                 size / 2.0 - (Dot(world[i], framing.Up) - framing.CentreY) * framing.Scale,
                 Dot(world[i], framing.Forward), 0, 0};
  }
  const auto& [lightRight, lightUp, lightForward] = LightDirection;
  Vec3 light = Normalized(Combine(1, Combine(lightRight, framing.Right, lightUp, framing.Up), lightForward, framing.Forward));

  Tile tile{image, left, top, size, std::vector<float>(static_cast<size_t>(size) * size, std::numeric_limits<float>::infinity())};
  struct Drawn {
    const MeshTriangle* Triangle;
    Paint Painting;
    double Depth;
  };
  std::vector<Drawn> drawn, blended;
  drawn.reserve(model.Triangles.size());
  for (const MeshTriangle& t : model.Triangles) {
    const Look look = EngineLook(t.Attributes);
    if (!look.Drawn) continue;
    auto texture = textures.find(t.TextureNumber);
    const Texture* image = texture == textures.end() ? nullptr : &texture->second;
    const Vec3& a = world[t.VertexIndex[0]];
    Vec3 normal = Cross(Combine(1, world[t.VertexIndex[1]], -1, a), Combine(1, world[t.VertexIndex[2]], -1, a));
    if (Dot(normal, normal) == 0) continue;
    // Without a texture, the sheet's own look: the kind alone decides the
    // sides, and translucent triangles are half seen through.
    const Look flat = {true, (t.Attributes & AttrKindMask) != 0, false, look.Unlit,
                       (t.Attributes & AttrKindMask) == AttrTranslucent ? Blend::Translucent : Blend::Opaque};
    const Look& used = image ? look : flat;
    bool facing = Dot(normal, framing.Forward) < 0;
    if (!facing && !used.BothSides) continue;
    normal = Normalized(facing ? normal : Vec3{-normal[0], -normal[1], -normal[2]});
    double intensity = used.Unlit ? 1.0 : 0.4 + 0.6 * std::max(0.0, Dot(normal, light));
    Paint paint{image, used, intensity, {}};
    const auto base = FlatColour(t.TextureNumber);
    for (int k = 0; k < 3; k++) paint.Colour[k] = static_cast<uint8_t>(std::lround(base[k] * intensity));
    double depth = screen[t.VertexIndex[0]].Z + screen[t.VertexIndex[1]].Z + screen[t.VertexIndex[2]].Z;
    (paint.WritesDepth() ? drawn : blended).push_back({&t, paint, depth});
  }
  auto corner = [&](const Drawn& d, int k) {
    ScreenPoint point = screen[d.Triangle->VertexIndex[k % 3]];
    point.U = d.Triangle->U[k % 3];
    point.V = d.Triangle->V[k % 3];
    return point;
  };
  auto fill = [&](const Drawn& d) {
    tile.Fill(corner(d, 0), corner(d, 1), corner(d, 2), d.Painting.WritesDepth(), d.Painting);
  };
  for (const Drawn& d : drawn) fill(d);
  // Blended triangles go over what is behind them, farthest first.
  std::sort(blended.begin(), blended.end(), [](const Drawn& a, const Drawn& b) { return a.Depth > b.Depth; });
  for (const Drawn& d : blended) fill(d);
  if (!wireframe) return;
  for (const auto* list : {&drawn, &blended})
    for (const Drawn& d : *list)
      for (int k = 0; k < 3; k++) tile.Edge(corner(d, k), corner(d, k + 1));
}

namespace {
constexpr std::pair<View, const char*> ViewNames[] = {
    {View::Front, "front"}, {View::Side, "side"}, {View::Top, "top"}, {View::ThreeQuarter, "three-quarter"}};
}  // namespace

const char* ViewName(View view) {
  for (const auto& [known, name] : ViewNames)
    if (known == view) return name;
  return "";
}

std::optional<View> ViewNamed(std::string_view name) {
  for (const auto& [view, known] : ViewNames)
    if (name == known) return view;
  return std::nullopt;
}
