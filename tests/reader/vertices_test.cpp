// Points of every kind become the vertex words that the double product says,
// with and without a scale, in both vertex formats, however the converter
// goes about it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "in_process.h"
#include "core/core.h"
#include "model/model.h"

using lwob::Writer;

// A coordinate in output units, worked out apart from the tool: c × scale in
// double precision, × factor, truncated toward zero to 64 bits (-2^63 past
// them), kept to 16.
static int16_t Expected(float c, double scale, int factor) {
  const double product = static_cast<double>(c) * scale * factor;
  if (!(product >= -0x1p63 && product < 0x1p63)) return 0;
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int64_t>(product)));
}

// 8191 points. Mostly ordinary coordinates and the edges that a converter
// might treat apart among them; rarely one that no fast way can take, so
// that most runs of points hold only small ones and some hold one of those.
// Wild points take random bits, which are often no number or huge.
static std::vector<lwob::Point> PointsOfEveryKind(uint32_t seed, bool wild) {
  auto next = [&seed] {
    seed = seed * 1664525 + 1013904223;
    return seed;
  };
  const float small[] = {0.0f, -0.0f, 128.0f, -128.0f, 128.00002f, -128.00002f, 127.99999f, 8388607.5f, -8388607.5f,
                         1e-45f, -1e-40f, 0.00390625f, 0.0039f, 255.99f, -256.0f, 65535.996f};
  const float large[] = {8388608.0f, -8388608.0f, 8388609.0f, 12345679.0f, -9000001.0f, 16777215.0f, 1e30f,
                         INFINITY, -INFINITY, NAN, std::bit_cast<float>(0x7F800001u), std::bit_cast<float>(0xFF800001u)};
  std::vector<lwob::Point> points(8191);
  for (lwob::Point& point : points)
    for (float* coordinate : {&point.X, &point.Y, &point.Z}) {
      const uint32_t kind = next() % 1000, bits = next();
      if (wild)
        *coordinate = std::bit_cast<float>(bits);
      else if (kind < 600)
        *coordinate = static_cast<float>(static_cast<int32_t>(bits % 51200) - 25600) / 256.0f + (bits >> 28) * 0.001f;
      else if (kind < 900)
        *coordinate = static_cast<float>(static_cast<int32_t>(bits % 4096) - 2048) / 16.0f;
      else if (kind < 999)
        *coordinate = small[bits % std::size(small)];
      else
        *coordinate = large[bits % std::size(large)];
    }
  return points;
}

TEST(Vertices, EveryKindOfPointConvertsByTheDoubleProduct) {
  struct Case {
    double Scale;  // 1: no #SCALE line
    bool Wild;
  };
  for (const Case c : {Case{1, false}, Case{1, true}, Case{2.54, false}, Case{0.001, true}, Case{1e-300, false}}) {
    std::vector<std::vector<lwob::Point>> frames = {PointsOfEveryKind(7, c.Wild), PointsOfEveryKind(8, c.Wild)};
    TempDir dir;
    std::vector<std::string> lines;
    char scale[64];
    snprintf(scale, sizeof scale, "#SCALE %.17g", c.Scale);
    if (c.Scale != 1) lines.push_back(scale);
    for (size_t f = 0; f < frames.size(); f++) {
      WriteFile(dir / ("f" + std::to_string(f) + ".lwo"), Writer().Points(frames[f]).Triangles({}).Build());
      lines.push_back("f" + std::to_string(f) + ".lwo");
    }
    WriteFile(dir / "s.mfs", Script(lines));
    for (bool packed : {false, true}) {
      std::vector<std::string> args = {"s.mfs"};
      if (packed) args.insert(args.begin(), "-p");
      RunResult run = RunInProcess(dir.Path(), args);
      ASSERT_EQ(run.Status, 0) << run.Out;
      const std::string aniv = ReadFile(dir / "s_a.3d");
      ASSERT_EQ(aniv.size(), AnivFileBytes(2 * 8191, packed ? PackedVertexBytes : HighVertexBytes));
      int32_t low[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, high[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
      std::string expectedOut;
      for (size_t f = 0; f < frames.size(); f++) {
        bool overflows = false;
        for (size_t i = 0; i < frames[f].size(); i++) {
          const lwob::Point& p = frames[f][i];
          const int16_t v[3] = {Expected(p.X, c.Scale, -256), Expected(p.Z, c.Scale, 256), Expected(p.Y, c.Scale, 256)};
          for (int a = 0; a < 3; a++) {
            low[a] = std::min<int32_t>(low[a], v[a]);
            high[a] = std::max<int32_t>(high[a], v[a]);
          }
          for (float coordinate : {p.X, p.Y, p.Z}) overflows |= std::fabs(coordinate * c.Scale) > 128.0;
          const size_t vertex = f * 8191 + i;
          if (packed) {
            ASSERT_EQ(LittleLong(aniv, VertexAt(vertex, PackedVertexBytes)), Packed(v[0], v[1], v[2])) << "vertex " << vertex;
          } else {
            for (int a = 0; a < 3; a++)
              ASSERT_EQ(static_cast<int16_t>(LittleWord(aniv, VertexAt(vertex) + 2 * a)), v[a]) << "vertex " << vertex;
          }
        }
        expectedOut += "Converting f" + std::to_string(f) + ".lwo as frame " + std::to_string(f) + "...\n";
        if (overflows) expectedOut += "    WARNING - Vertex overflow -- model too large!\n";
      }
      EXPECT_EQ(Between(run.Out, "Converting", "\nSurface Table"), expectedOut) << c.Scale;
      auto units = [](int32_t bound) { return FormatFixed(bound * OutputUnit, 3); };
      EXPECT_NE(run.Out.find("Bounding box - (" + units(low[0]) + "," + units(low[1]) + "," + units(low[2]) + ") - (" +
                             units(high[0]) + "," + units(high[1]) + "," + units(high[2]) + ")\n"),
                std::string::npos)
          << c.Scale << run.Out;
    }
  }
}

// A run of ordinary points with one beyond 2^23 units: its vertex, and the
// bounds, are those of the exact way. Output X is the points' X times -256,
// all below 0; 8388609 x -256 keeps -256 in 16 bits.
TEST(Vertices, BoundsOfPointsWithOneFarAway) {
  std::vector<lwob::Point> points(300, {10, 10, 10});
  for (size_t i = 0; i < points.size(); i++) points[i].X = 10 + static_cast<float>(i % 90);
  points[100].X = 8388609.0f;
  TempDir dir;
  RunResult run = ConvertInProcess(dir, {Writer().Points(points).Triangles({}).Build()});
  EXPECT_NE(run.Out.find("Bounding box - (-99.000,10.000,10.000) - (-1.000,10.000,10.000)\n"), std::string::npos)
      << run.Out;
  EXPECT_EQ(static_cast<int16_t>(LittleWord(ReadFile(dir / "s_a.3d"), VertexAt(100))), -256);
}
