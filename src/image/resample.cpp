// Images made the sizes that the engine takes: sides that are powers of two.
#include <algorithm>
#include <cmath>

#include "image/image.h"

namespace {

// The side that a skin of a side gets.
int SkinSide(int side) {
  if (side <= 1) return 2;
  int power = 1;
  while (power * 2 <= side && power * 2 <= MaxSkinSide) power *= 2;
  return power;
}

// What a new texel sums: colour times alpha, alpha, plain colour (for a
// texel of no alpha at all) and the area, each times the area covered.
struct Sums {
  double Weighted[3] = {}, Alpha = 0, Plain[3] = {}, Area = 0;

  void Add(const Sums& other, double w) {
    for (int k = 0; k < 3; k++) {
      Weighted[k] += w * other.Weighted[k];
      Plain[k] += w * other.Plain[k];
    }
    Alpha += w * other.Alpha;
    Area += w * other.Area;
  }
};

// The source texels that each new texel along an axis covers, and by how
// much: new texel i covers [i × ratio, (i + 1) × ratio) of the old ones.
struct Span {
  int First, Last;  // both included
  double FirstWeight, LastWeight;
};

std::vector<Span> Spans(int from, int to) {
  std::vector<Span> spans(to);
  const double ratio = static_cast<double>(from) / to;
  for (int i = 0; i < to; i++) {
    const double start = i * ratio, end = (i + 1) * ratio;
    Span& span = spans[i];
    span.First = static_cast<int>(start);
    span.Last = std::min(from - 1, static_cast<int>(std::ceil(end)) - 1);
    span.FirstWeight = std::min(end, span.First + 1.0) - start;
    span.LastWeight = span.Last == span.First ? span.FirstWeight : end - span.Last;
  }
  return spans;
}

double WeightAt(const Span& span, int at) {
  return at == span.First ? span.FirstWeight : at == span.Last ? span.LastWeight : 1.0;
}

uint8_t ToByte(double value) {
  return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

Texture ResampleForSkin(const Texture& image) {
  const int width = SkinSide(image.Width), height = SkinSide(image.Height);
  if (width == image.Width && height == image.Height) return image;
  const std::vector<Span> across = Spans(image.Width, width), down = Spans(image.Height, height);
  Texture out{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
  std::vector<Sums> row(width), line(width);
  for (int y = 0; y < height; y++) {
    std::fill(line.begin(), line.end(), Sums{});
    const Span& rows = down[y];
    for (int sy = rows.First; sy <= rows.Last; sy++) {
      // The source row sy, resampled across.
      const uint8_t* source = &image.Texels[static_cast<size_t>(sy) * image.Width * 4];
      for (int x = 0; x < width; x++) {
        Sums& sums = row[x];
        sums = {};
        for (int sx = across[x].First; sx <= across[x].Last; sx++) {
          const uint8_t* texel = source + sx * 4;
          const double w = WeightAt(across[x], sx), alpha = texel[3];
          for (int k = 0; k < 3; k++) {
            sums.Weighted[k] += w * alpha * texel[k];
            sums.Plain[k] += w * texel[k];
          }
          sums.Alpha += w * alpha;
          sums.Area += w;
        }
      }
      const double w = WeightAt(rows, sy);
      for (int x = 0; x < width; x++) line[x].Add(row[x], w);
    }
    for (int x = 0; x < width; x++) {
      const Sums& sums = line[x];
      uint8_t* texel = &out.Texels[(static_cast<size_t>(y) * width + x) * 4];
      for (int k = 0; k < 3; k++)
        texel[k] = ToByte(sums.Alpha > 0 ? sums.Weighted[k] / sums.Alpha : sums.Plain[k] / sums.Area);
      texel[3] = ToByte(sums.Alpha / sums.Area);
    }
  }
  return out;
}
