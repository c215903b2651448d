// mdlfab-preview: draws a converted model's frames on a contact sheet, or
// writes a page that shows it moving in a browser.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classfile/class_file.h"
#include "image/image.h"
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

// A view's name on the command line and on the page: "front", "side", "top"
// or "three-quarter"; and the view of such a name.
const char* ViewName(View view);
std::optional<View> ViewNamed(std::string_view name);

struct SheetOptions {
  int TileSize = 128;
  int Columns = 0;  // 0: chosen from the number of tiles
  int Every = 0;    // 0: chosen so that at most MaxAutoTiles tiles are drawn
  View Angle = View::ThreeQuarter;
  bool Wireframe = false;
};

using TextureSet = std::map<int, Texture>;  // by texture number

// The textures of the texture numbers that the model's triangles use: for
// each, the file that the class file names, looked for beside the model
// files as <name>.pcx, .png, .tga, .bmp or .jpg in any letter case. Problems
// holds a line for each number that keeps its flat colour, and why.
struct LoadedTextures {
  TextureSet Textures;
  std::vector<std::string> Problems;
};
LoadedTextures LoadTextures(const std::string& prefix, const ClassFile& file, const Model& model);

// How the engine draws a triangle of an attribute byte.
enum class Blend { Opaque, Translucent, Modulated };
struct Look {
  bool Drawn;      // placeholders (weapon triangles) are not
  bool BothSides;  // else only the side whose corners run clockwise
  bool Masked;     // texels of alpha below 128 left out
  bool Unlit;
  Blend Blending;  // translucent: source + destination x (1 - source); modulated: 2 x source x destination
};
Look EngineLook(uint8_t attributes);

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

// Draws the chosen frames as tiles with their labels; a triangle whose
// texture number has a texture shows it, the others their flat colours.
Image DrawSheet(const Model& model, const std::vector<ClassSequence>& sequences, const std::vector<int>& frames,
                const TextureSet& textures, const SheetOptions& options);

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
void DrawFrame(const Model& model, int frame, const Framing& framing, bool wireframe, const TextureSet& textures,
               Image& image, int left, int top, int size);

// The flat colour of a texture number, and the light of every view: from
// the upper left, in front of the model, in the camera's right, up and
// forward axes.
std::array<uint8_t, 3> FlatColour(int textureNumber);
constexpr std::array<double, 3> LightDirection = {-0.4, 0.6, -0.7};
constexpr std::array<uint8_t, 3> EdgeColour = {16, 16, 16};

// The frames that a page holds: every frame when their vertices, three 16-bit
// values each, take at most limit bytes; else frames 0, Step, 2 x Step ...
// and each sequence's first, for the smallest Step with which they do.
// Stops the run when the sequences' first frames alone take more.
struct PageFrames {
  std::vector<int> Frames;
  int Step = 1;
};
constexpr uint64_t MaxPageVertexBytes = uint64_t{64} << 20;
PageFrames ChoosePageFrames(int frameCount, int vertexCount, const std::vector<ClassSequence>& sequences,
                            uint64_t limit);

// What the page and the console say when it holds not every frame.
std::string PageFramesNote(const PageFrames& frames, int frameCount);

struct PageOptions {
  View Angle = View::ThreeQuarter;  // the first view
  bool Wireframe = false;           // at first
};

// Writes the page, one self-contained HTML file, through a scratch file.
void WritePage(const std::string& path, const std::string& name, const Model& model,
               const std::vector<ClassSequence>& sequences, const PageFrames& frames, const TextureSet& textures,
               const PageOptions& options);

// Writes text in the sheet's small capital font, scale pixels per font pixel.
void DrawText(Image& image, int x, int y, const std::string& text, int scale, std::array<uint8_t, 3> colour);
int TextWidth(const std::string& text, int scale);
