// 8-bit palettized PCX images, the engine's textures, built in code for
// fixtures and the example.
#pragma once

#include <array>
#include <cstdint>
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

}  // namespace pcx
