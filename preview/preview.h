// mdlfab-preview: draws a converted model's frames on a contact sheet.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "classfile/class_file.h"
#include "model/model.h"

// The sequences of the class file that start within the model's frames: the
// ones the sheet marks.
std::vector<ClassSequence> MarkedSequences(ClassFile file, int frameCount);

struct Image {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;  // RGB, rows top to bottom

  uint8_t* At(int x, int y) { return &Pixels[(static_cast<size_t>(y) * Width + x) * 3]; }
};

enum class View { Front, Side, Top, ThreeQuarter };

struct SheetOptions {
  int TileSize = 128;
  int Columns = 0;  // 0: chosen from the number of tiles
  int Every = 0;    // 0: chosen so that at most MaxAutoTiles tiles are drawn
  View Angle = View::ThreeQuarter;
  bool Wireframe = false;
};

constexpr int MaxAutoTiles = 64;
constexpr std::array<uint8_t, 3> Background = {40, 42, 48};

// The frames that get a tile: every Every-th frame and each sequence's start.
std::vector<int> ChooseFrames(int frameCount, const std::vector<ClassSequence>& sequences, int every);

// Where the tiles go: cells of TileSize x (TileSize + LabelHeight) pixels,
// row by row, each tile above its label.
struct SheetLayout {
  int Columns, Rows, Width, Height;
};
SheetLayout LayOutSheet(int tiles, const SheetOptions& options);

// Draws the chosen frames as tiles with their labels.
Image DrawSheet(const Model& model, const std::vector<ClassSequence>& sequences, const std::vector<int>& frames,
                const SheetOptions& options);

// Height of the label band under each tile, for a tile size.
int LabelHeight(int tileSize);

// Writes the image as PNG through a scratch file beside path, renamed onto
// it only when complete.
void WritePng(const std::string& path, const Image& image);

// Draws one frame into a square of the image, framed by bounds shared by all
// tiles (see MakeFraming).
struct Framing {
  std::array<double, 3> Right, Up, Forward;  // camera axes in engine space
  double Scale;                              // pixels per output unit
  double CentreX, CentreY;                   // of the model's bounds on screen
};
Framing MakeFraming(const Model& model, View view, int tileSize);
void DrawFrame(const Model& model, int frame, const Framing& framing, bool wireframe, Image& image, int left, int top,
               int size);

// Writes text in the sheet's small capital font, scale pixels per font pixel.
void DrawText(Image& image, int x, int y, const std::string& text, int scale, std::array<uint8_t, 3> colour);
int TextWidth(const std::string& text, int scale);
