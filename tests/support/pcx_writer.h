// 8-bit palettized PCX images, the engine's textures, built in code for
// fixtures and the example, and read back apart from the tool.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pcx {

using Colour = std::array<uint8_t, 3>;

struct Layout {
  int LineBytes = 0;             // bytes a line; 0: the width rounded up to even
  bool RunsAcrossLines = false;  // let a run go on into the next line, as some painters write
};

// The file: a 128-byte header, the palette indices (width x height, rows top
// to bottom) run-length encoded, then a 12 byte and 256 colours, the given
// ones first and black after them.
std::string Image(int width, int height, const std::vector<uint8_t>& indices, const std::vector<Colour>& palette,
                  Layout layout = {});

// A file's image, for a file of the engine's kind: version 5, 8 bits, one
// plane, lines of exactly the width, each encoded on its own, and the
// 256-colour palette at the end. None for any other file.
struct Decoded {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Indices;
  std::vector<Colour> Palette;
};
std::optional<Decoded> Decode(const std::string& file);

}  // namespace pcx
