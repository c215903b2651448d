// The contact sheet: which frames get a tile, where the tiles go, and the
// labels under them.
#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include "core/core.h"
#include "preview.h"

constexpr std::array<uint8_t, 3> FrameLabelColour = {200, 200, 200};
constexpr std::array<uint8_t, 3> SequenceColour = {250, 200, 70};

// With every at zero or below, the step is the frame count divided by MaxAutoTiles, rounded up,
// and at least 1. For example, 200 frames gives (200 + 63) / 64 = 4, so frames 0, 4 … 196 make 50
// tiles. Sequence starts are added on top of these, so the result can exceed MaxAutoTiles. The set
// removes duplicates and sorts the frames.
std::vector<int> ChooseFrames(int frameCount, const std::vector<ClassSequence>& sequences, int every) {
  if (every <= 0) every = std::max(1, (frameCount + MaxAutoTiles - 1) / MaxAutoTiles);
  std::set<int> frames;
  for (int frame = 0; frame < frameCount; frame += every) frames.insert(frame);
  for (const ClassSequence& sequence : sequences) frames.insert(static_cast<int>(sequence.StartFrame));
  return {frames.begin(), frames.end()};
}

// One font pixel per 64 tile pixels, never below 1. A 128-pixel tile gives scale 2.
static int FontScale(int tileSize) {
  return std::max(1, tileSize / 64);
}

// Nine font pixels: two above the glyphs (see textTop in DrawSheet), five glyph rows, and two
// below. A 128-pixel tile gives an 18-pixel band.
int LabelHeight(int tileSize) {
  return 9 * FontScale(tileSize);
}

SheetLayout LayOutSheet(int tiles, const SheetOptions& options) {
  // Without a column count, the grid is near square. For example, 50 tiles gives ceil(7.07) = 8
  // columns and 7 rows.
  int columns = options.Columns > 0 ? options.Columns : int(std::ceil(std::sqrt(double(tiles))));
  // Keeps at least one column, so zero tiles gives 1 column and 0 rows instead of a division by
  // zero. Also keeps no more columns than tiles.
  columns = std::clamp(columns, 1, std::max(1, tiles));
  int rows = (tiles + columns - 1) / columns;
  return {columns, rows, columns * options.TileSize, rows * (options.TileSize + LabelHeight(options.TileSize))};
}

Image DrawSheet(const Model& model, const std::vector<ClassSequence>& sequences, const std::vector<int>& frames,
                const TextureSet& textures, const SheetOptions& options) {
  const int size = options.TileSize;
  const int tiles = static_cast<int>(frames.size());
  const SheetLayout layout = LayOutSheet(tiles, options);
  const int columns = layout.Columns;
  const int cellHeight = size + LabelHeight(size);
  const int scale = FontScale(size);

  Image image;
  image.Width = layout.Width;
  image.Height = layout.Height;
  image.Pixels.resize(static_cast<size_t>(image.Width) * image.Height * 3);
  for (size_t i = 0; i < image.Pixels.size(); i += 3) std::copy(Background.begin(), Background.end(), &image.Pixels[i]);

  // The sequence that starts at each frame, the first one where several do.
  std::unordered_map<long, const ClassSequence*> starting;
  // try_emplace leaves an existing entry alone, so the first sequence listed for a frame is the
  // one labelled.
  for (const ClassSequence& sequence : sequences) starting.try_emplace(sequence.StartFrame, &sequence);

  // One framing for every tile, so all frames share one scale and centre and keep their relative
  // sizes.
  Framing framing = MakeFraming(model, options.Angle, size);
  for (int i = 0; i < tiles; i++) {
    // Row-major placement. Each row of cells is the tile plus its label band.
    int left = (i % columns) * size, top = (i / columns) * cellHeight;
    DrawFrame(model, frames[i], framing, options.Wireframe, textures, image, left, top, size);

    // The frame number, and where a sequence starts, a bar and its name.
    std::string label = std::to_string(frames[i]);
    auto start = starting.find(frames[i]);
    int textTop = top + size + 2 * scale;
    if (start == starting.end()) {
      DrawText(image, left + (size - TextWidth(label, scale)) / 2, textTop, label, scale, FrameLabelColour);
      continue;
    }
    // The sequence bar is 2 x scale pixels wide, runs down the label band at the cell's left edge,
    // and leaves a gap before the text at 4 x scale.
    for (int y = top + size; y < top + cellHeight; y++)
      for (int x = left; x < left + 2 * scale; x++) std::copy(SequenceColour.begin(), SequenceColour.end(), image.At(x, y));
    label += " " + start->second->Name;
    while (!label.empty() && 4 * scale + TextWidth(label, scale) > size) label.pop_back();
    DrawText(image, left + 4 * scale, textTop, label, scale, SequenceColour);
  }
  return image;
}

// A capital font of 3 x 5 pixels: each glyph is five rows of three bits.
static const char* Glyph(char c) {
  static const char* const digits[] = {
      "111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
      "111100111001111", "111100111101111", "111001001001001", "111101111101111", "111101111001111",
  };
  static const char* const letters[] = {
      "010101111101101", "110101110101110", "011100100100011", "110101101101110", "111100110100111",
      "111100110100100", "011100101101011", "101101111101101", "111010010010111", "001001001101010",
      "101101110101101", "100100100100111", "101111111101101", "110101101101101", "010101101101010",
      "110101110100100", "010101101110011", "110101110101101", "011100010001110", "111010010010010",
      "101101101101111", "101101101101010", "101101111111101", "101101010101101", "101101010010010",
      "111001010100111",
  };
  // Digits are checked first. Letters of either case share the upper-case glyphs. Any other
  // character falls through to the switch, and any it does not list gets the default glyph.
  if (c >= '0' && c <= '9') return digits[c - '0'];
  c = UpperCaseOf(c);
  if (c >= 'A' && c <= 'Z') return letters[c - 'A'];
  switch (c) {
    case ' ': return "000000000000000";
    case '-': return "000000111000000";
    case '.': return "000000000000010";
    case '_': return "000000000000111";
    default: return "111001010000010";  // '?'
  }
}

int TextWidth(const std::string& text, int scale) {
  // Each glyph is 3 font pixels plus a 1-pixel gap, without the final gap. For example, "12" at
  // scale 2 is (8 - 1) x 2 = 14 pixels.
  return text.empty() ? 0 : (4 * static_cast<int>(text.size()) - 1) * scale;
}

void DrawText(Image& image, int x, int y, const std::string& text, int scale, std::array<uint8_t, 3> colour) {
  for (char c : text) {
    const char* glyph = Glyph(c);
    for (int row = 0; row < 5; row++)
      for (int column = 0; column < 3; column++) {
        if (glyph[row * 3 + column] != '1') continue;
        for (int dy = 0; dy < scale; dy++)
          for (int dx = 0; dx < scale; dx++) {
            int px = x + column * scale + dx, py = y + row * scale + dy;
            // Pixels outside the image are skipped, so text may run off an edge without writing
            // past the buffer.
            if (px >= 0 && py >= 0 && px < image.Width && py < image.Height)
              std::copy(colour.begin(), colour.end(), image.At(px, py));
          }
      }
    // The advance of 4 x scale matches the per-character width that TextWidth assumes.
    x += 4 * scale;
  }
}
