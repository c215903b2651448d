// Writes the object files of the bundled example, a gem (a hexagonal
// bipyramid) that idles, spins and pulses, and the textures of its two
// surfaces. Usage: make_example <directory>
//
// Every frame is symmetric through the origin (each ring point's opposite is
// its exact negation), so the model is centred in every frame.
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "pcx_writer.h"
#include "tool_run.h"

constexpr int RingSize = 6;
constexpr float Radius = 16.0f;
constexpr float Height = 24.0f;
constexpr double Pi = 3.14159265358979323846;

// Points: 0 top, 1 bottom, 2.. the ring.
static std::vector<lwob::Point> GemPoints(double turn, float scale) {
  std::vector<lwob::Point> points = {{0, Height * scale, 0}, {0, -Height * scale, 0}};
  std::vector<lwob::Point> ring(RingSize);
  for (int k = 0; k < RingSize / 2; k++) {
    double angle = turn + k * 2 * Pi / RingSize;
    ring[k] = {static_cast<float>(Radius * scale * std::cos(angle)), 0, static_cast<float>(Radius * scale * std::sin(angle))};
    ring[k + RingSize / 2] = {-ring[k].X, 0, -ring[k].Z};
  }
  points.insert(points.end(), ring.begin(), ring.end());
  return points;
}

static lwob::Point Minus(lwob::Point a, lwob::Point b) {
  return {a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}

// Upper triangles on surface 1, lower on surface 2, each wound so that its
// corners run clockwise seen from outside.
static std::vector<lwob::Triangle> GemTriangles(const std::vector<lwob::Point>& points) {
  std::vector<lwob::Triangle> triangles;
  for (int apex = 0; apex < 2; apex++) {
    for (int k = 0; k < RingSize; k++) {
      lwob::Triangle t{static_cast<uint16_t>(apex), static_cast<uint16_t>(2 + k),
                       static_cast<uint16_t>(2 + (k + 1) % RingSize), static_cast<int16_t>(apex + 1)};
      lwob::Point a = points[t.A], e1 = Minus(points[t.B], a), e2 = Minus(points[t.C], a);
      lwob::Point normal = {e1.Y * e2.Z - e1.Z * e2.Y, e1.Z * e2.X - e1.X * e2.Z, e1.X * e2.Y - e1.Y * e2.X};
      lwob::Point centre = {(a.X + points[t.B].X + points[t.C].X) / 3, (a.Y + points[t.B].Y + points[t.C].Y) / 3,
                            (a.Z + points[t.B].Z + points[t.C].Z) / 3};
      if (normal.X * centre.X + normal.Y * centre.Y + normal.Z * centre.Z < 0) std::swap(t.B, t.C);
      triangles.push_back(t);
    }
  }
  return triangles;
}

// U runs around the ring, V from the apex to the ring. Corner A is the apex.
static std::vector<lwob::UVRecord> GemMapping(const std::vector<lwob::Triangle>& triangles) {
  std::vector<lwob::UVRecord> records;
  for (size_t j = 0; j < triangles.size(); j++) {
    const lwob::Triangle& t = triangles[j];
    int sector = static_cast<int>(j % RingSize);
    auto ringU = [&](uint16_t point) { return (point - 2 == sector ? sector : sector + 1) / float(RingSize); };
    records.push_back({static_cast<int32_t>(j),
                       {(sector + 0.5f) / RingSize, ringU(t.B), ringU(t.C)},
                       {0.0625f, 0.9375f, 0.9375f}});
  }
  return records;
}

// A texture of facets in shades of one colour: alternate sectors of the
// ring darker, and every facet brighter towards its apex.
static std::string FacetTexture(pcx::Colour colour) {
  constexpr int Size = 64, Shades = 128;
  std::vector<pcx::Colour> palette = {{0, 0, 0}};
  for (int shade = 0; shade < Shades; shade++) {
    pcx::Colour c;
    for (int k = 0; k < 3; k++) c[k] = static_cast<uint8_t>(colour[k] * (0.35 + 0.65 * shade / (Shades - 1)));
    palette.push_back(c);
  }
  std::vector<uint8_t> indices;
  for (int y = 0; y < Size; y++)
    for (int x = 0; x < Size; x++) {
      const double light = (1 - 0.6 * y / Size) * (x * RingSize / Size % 2 ? 0.8 : 1.0);
      indices.push_back(static_cast<uint8_t>(1 + std::lround(light * (Shades - 1))));
    }
  return pcx::Image(Size, Size, indices, palette);
}

static void WriteExample(const fs::path& dir) {
  WriteFile(dir / "GemCrown.pcx", FacetTexture({250, 200, 70}));
  WriteFile(dir / "GemPavilion.pcx", FacetTexture({90, 170, 240}));

  std::vector<lwob::Point> rest = GemPoints(0, 1.0f);
  std::vector<lwob::Triangle> triangles = GemTriangles(rest);
  lwob::Bytes base = lwob::Writer()
                         .Surfaces({"Crown", "Pavilion_DD"})
                         .Points(rest)
                         .Triangles(triangles)
                         .UVCV(GemMapping(triangles))
                         .UVIM({"C:\\Art\\Gem\\GemCrown.pcx", "C:\\Art\\Gem\\GemPavilion.pcx"})
                         .Build();
  WriteFile(dir / "gem_idle.lwo", base);

  // Frames after the first carry only points and triangles.
  auto frame = [&](double turn, float scale) {
    std::vector<lwob::Point> points = GemPoints(turn, scale);
    return lwob::Writer().Points(points).Triangles(triangles).Build();
  };
  for (int i = 0; i < 8; i++)
    WriteFile(dir / ("gem_spin" + std::to_string(i) + ".lwo"), frame(i * Pi / 24, 1.0f));
  for (int i = 0; i < 6; i++)
    WriteFile(dir / ("gem_pulse" + std::to_string(i) + ".lwo"),
              frame(0, 1.0f + 0.25f * static_cast<float>(std::sin(i * Pi / 6))));
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: make_example <directory>\n");
    return 2;
  }
  try {
    WriteExample(argv[1]);
  } catch (const std::exception& e) {
    fprintf(stderr, "make_example: %s\n", e.what());
    return 1;
  }
  return 0;
}
