// Images in 256 colours: the palette by median cut (Heckbert, "Color Image
// Quantization for Frame Buffer Display", SIGGRAPH 1982), each box cut
// where the two halves' squared error is least (Wu, "Efficient Statistical
// Computations for Optimal Color Quantization", Graphics Gems II, 1991),
// then refined by k-means (Lloyd, "Least Squares Quantization in PCM", IEEE
// Transactions on Information Theory, 1982); each texel takes the nearest
// colour, without dithering.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "image/image.h"

namespace {

// A colour of the image and how many texels have it.
struct Colour {
  float C[3];
  float Weight;
};

using Centre = std::array<float, 3>;

float Distance(const float* a, const Centre& b) {
  const float d0 = a[0] - b[0], d1 = a[1] - b[1], d2 = a[2] - b[2];
  return d0 * d0 + d1 * d1 + d2 * d2;
}

// The sums over a run of colours from which its mean and squared error
// follow.
struct Moments {
  double Weight = 0, Sum[3] = {}, Squares = 0;

  void Add(const Colour& colour) {
    Weight += colour.Weight;
    for (int k = 0; k < 3; k++) {
      Sum[k] += double{colour.Weight} * colour.C[k];
      Squares += double{colour.Weight} * colour.C[k] * colour.C[k];
    }
  }
  double Error() const {
    return Weight > 0 ? Squares - (Sum[0] * Sum[0] + Sum[1] * Sum[1] + Sum[2] * Sum[2]) / Weight : 0;
  }
  Centre Mean() const {
    return {static_cast<float>(Sum[0] / Weight), static_cast<float>(Sum[1] / Weight),
            static_cast<float>(Sum[2] / Weight)};
  }
};

// A box of the median cut: a run of the colours.
struct Box {
  size_t Begin, End;
  Moments Sums;
};

Box MakeBox(const std::vector<Colour>& colours, size_t begin, size_t end) {
  Box box{begin, end, {}};
  for (size_t i = begin; i < end; i++) box.Sums.Add(colours[i]);
  return box;
}

// Cuts a box of two colours or more in two across the axis along which its
// colours spread most, where the two halves' errors add up to the least.
std::pair<Box, Box> CutBox(std::vector<Colour>& colours, const Box& box) {
  int axis = 0;
  double widest = -1;
  for (int k = 0; k < 3; k++) {
    double squares = 0;
    for (size_t i = box.Begin; i < box.End; i++) squares += double{colours[i].Weight} * colours[i].C[k] * colours[i].C[k];
    const double spread = squares - box.Sums.Sum[k] * box.Sums.Sum[k] / box.Sums.Weight;
    if (spread > widest) widest = spread, axis = k;
  }
  std::sort(colours.begin() + box.Begin, colours.begin() + box.End,
            [axis](const Colour& a, const Colour& b) { return a.C[axis] < b.C[axis]; });
  Moments left;
  size_t cut = box.Begin + 1;
  double least = INFINITY;
  for (size_t i = box.Begin; i + 1 < box.End; i++) {
    left.Add(colours[i]);
    Moments right;
    right.Weight = box.Sums.Weight - left.Weight;
    right.Squares = box.Sums.Squares - left.Squares;
    for (int k = 0; k < 3; k++) right.Sum[k] = box.Sums.Sum[k] - left.Sum[k];
    const double error = left.Error() + right.Error();
    if (error < least) least = error, cut = i + 1;
  }
  return {MakeBox(colours, box.Begin, cut), MakeBox(colours, cut, box.End)};
}

std::vector<Centre> MedianCut(std::vector<Colour> colours, size_t count) {
  std::vector<Box> boxes = {MakeBox(colours, 0, colours.size())};
  while (boxes.size() < count) {
    auto worst = boxes.end();
    double largest = 0;
    for (auto box = boxes.begin(); box != boxes.end(); ++box)
      if (box->End - box->Begin > 1 && box->Sums.Error() > largest) largest = box->Sums.Error(), worst = box;
    if (worst == boxes.end()) break;
    auto [first, second] = CutBox(colours, *worst);
    *worst = first;
    boxes.push_back(second);
  }
  std::vector<Centre> centres;
  for (const Box& box : boxes) centres.push_back(box.Sums.Mean());
  return centres;
}

// Finds the nearest centre of a colour: the centres in order along one axis,
// searched outward from the colour's place until the distance along the
// axis alone passes the best distance found.
class NearestCentre {
 public:
  explicit NearestCentre(const std::vector<Centre>& centres) : centres_(centres) {
    float low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
    for (const Centre& c : centres)
      for (int k = 0; k < 3; k++) low[k] = std::min(low[k], c[k]), high[k] = std::max(high[k], c[k]);
    for (int k = 1; k < 3; k++)
      if (high[k] - low[k] > high[axis_] - low[axis_]) axis_ = k;
    for (size_t i = 0; i < centres.size(); i++) order_.push_back({centres[i][axis_], static_cast<int>(i)});
    std::sort(order_.begin(), order_.end());
  }

  // guess: a centre near it, to start from.
  int Find(const float* colour, int guess) const {
    int best = guess;
    float least = Distance(colour, centres_[guess]);
    const float at = colour[axis_];
    const auto start = std::lower_bound(order_.begin(), order_.end(), std::pair<float, int>{at, -1});
    auto consider = [&](const std::pair<float, int>& entry) {
      const float along = entry.first - at;
      if (along * along >= least) return false;
      const float d = Distance(colour, centres_[entry.second]);
      if (d < least || (d == least && entry.second < best)) least = d, best = entry.second;
      return true;
    };
    for (auto i = start; i != order_.end() && consider(*i); ++i) {
    }
    for (auto i = start; i != order_.begin() && consider(*(i - 1)); --i) {
    }
    return best;
  }

 private:
  const std::vector<Centre>& centres_;
  int axis_ = 0;
  std::vector<std::pair<float, int>> order_;
};

// Moves each centre to the mean of the colours nearest it, and those to
// their nearest centres, until they stay or the rounds run out.
void Refine(const std::vector<Colour>& colours, std::vector<Centre>& centres, std::vector<int>& nearest) {
  constexpr int Rounds = 10;
  for (int round = 0; round < Rounds; round++) {
    std::vector<Moments> sums(centres.size());
    for (size_t i = 0; i < colours.size(); i++) sums[nearest[i]].Add(colours[i]);
    for (size_t c = 0; c < centres.size(); c++)
      if (sums[c].Weight > 0) centres[c] = sums[c].Mean();
    const NearestCentre finder(centres);
    bool moved = false;
    for (size_t i = 0; i < colours.size(); i++) {
      const int found = finder.Find(colours[i].C, nearest[i]);
      moved |= found != nearest[i];
      nearest[i] = found;
    }
    if (!moved) break;
  }
}

// The palette of many colours, and the palette entry of each.
std::vector<Centre> ChoosePalette(const std::vector<Colour>& colours, size_t count, std::vector<int>& entryOf) {
  std::vector<Centre> centres = MedianCut(colours, count);
  entryOf.assign(colours.size(), 0);
  {
    const NearestCentre finder(centres);
    for (size_t i = 0; i < colours.size(); i++) entryOf[i] = finder.Find(colours[i].C, 0);
  }
  Refine(colours, centres, entryOf);
  // The palette holds whole numbers: each colour takes the nearest of them.
  for (Centre& c : centres)
    for (float& k : c) k = std::round(std::clamp(k, 0.0f, 255.0f));
  const NearestCentre finder(centres);
  for (size_t i = 0; i < colours.size(); i++) entryOf[i] = finder.Find(colours[i].C, entryOf[i]);
  return centres;
}

// Sorts texels by their colour, the top 24 bits, keeping their order
// within a colour: a byte at a time from the lowest (radix sort).
void SortByColour(std::vector<uint64_t>& texels) {
  std::vector<uint64_t> sorted(texels.size());
  for (int shift = 32; shift < 56; shift += 8) {
    size_t start[257] = {};
    for (uint64_t t : texels) start[(t >> shift & 255) + 1]++;
    for (int b = 0; b < 256; b++) start[b + 1] += start[b];
    for (uint64_t t : texels) sorted[start[t >> shift & 255]++] = t;
    texels.swap(sorted);
  }
}

}  // namespace

PalettedImage Quantize(const Texture& image, bool masked) {
  const size_t texels = static_cast<size_t>(image.Width) * image.Height;
  PalettedImage out{image.Width, image.Height, std::vector<uint8_t>(texels, 0), {}};
  const int first = masked ? 1 : 0;
  // The colour of each texel that shows, above its place: sorted, the
  // texels of one colour come together.
  std::vector<uint64_t> shown;
  shown.reserve(texels);
  for (size_t i = 0; i < texels; i++) {
    const uint8_t* t = &image.Texels[i * 4];
    if (!masked || t[3] >= 128) shown.push_back(uint64_t{t[0]} << 48 | uint64_t{t[1]} << 40 | uint64_t{t[2]} << 32 | i);
  }
  SortByColour(shown);
  std::vector<Colour> colours;
  std::vector<size_t> runStart;
  for (size_t i = 0; i < shown.size(); i++) {
    if (i == 0 || shown[i] >> 32 != shown[i - 1] >> 32) {
      const uint32_t rgb = static_cast<uint32_t>(shown[i] >> 32);
      colours.push_back({{float(rgb >> 16), float(rgb >> 8 & 255), float(rgb & 255)}, 0});
      runStart.push_back(i);
    }
    colours.back().Weight++;
  }
  runStart.push_back(shown.size());

  std::vector<int> entryOf(colours.size());
  std::vector<Centre> palette;
  if (colours.size() <= static_cast<size_t>(256 - first)) {
    for (size_t i = 0; i < colours.size(); i++) {
      palette.push_back({colours[i].C[0], colours[i].C[1], colours[i].C[2]});
      entryOf[i] = static_cast<int>(i);
    }
  } else {
    palette = ChoosePalette(colours, 256 - first, entryOf);
  }
  for (size_t e = 0; e < palette.size(); e++)
    for (int k = 0; k < 3; k++) out.Palette[(first + e) * 3 + k] = static_cast<uint8_t>(palette[e][k]);
  for (size_t c = 0; c < colours.size(); c++)
    for (size_t i = runStart[c]; i < runStart[c + 1]; i++)
      out.Indices[shown[i] & 0xFFFFFFFF] = static_cast<uint8_t>(first + entryOf[c]);
  return out;
}
