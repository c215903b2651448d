// What the preview's tests share: model files written by the test, the
// preview run on them, and its pictures read back.
#pragma once

#include <png.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "model_bytes.h"
#include "pcx_writer.h"
#include "tool_run.h"

inline void WriteModel(const TempDir& dir, const std::vector<ModelTriangle>& triangles,
                       const std::vector<std::vector<ModelVertex>>& frames, const std::string& prefix = "m") {
  WriteFile(dir / (prefix + "_d.3d"), DataFile(triangles, frames.empty() ? 0 : static_cast<int>(frames[0].size())));
  WriteFile(dir / (prefix + "_a.3d"), AnivFile(frames));
}

inline RunResult RunPreview(const TempDir& dir, const std::vector<std::string>& args) {
  return RunProgram(MDLFAB_PREVIEW_PATH, dir.Path(), args);
}

struct Picture {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;
  std::array<uint8_t, 3> At(int x, int y) const {
    const uint8_t* p = &Pixels[(static_cast<size_t>(y) * Width + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

inline Picture ReadPng(const fs::path& path) {
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  Picture picture;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  image.format = PNG_FORMAT_RGB;
  picture.Pixels.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.Pixels.data(), 0, nullptr)) {
    picture.Width = static_cast<int>(image.width);
    picture.Height = static_cast<int>(image.height);
  }
  return picture;
}

constexpr std::array<uint8_t, 3> Background = {40, 42, 48};

// The box around the pixels of one tile that are not background.
struct Box {
  int Left = 0, Top = 0, Right = -1, Bottom = -1;
  bool Empty() const { return Right < Left; }
  int Width() const { return Right - Left + 1; }
  int Height() const { return Bottom - Top + 1; }
};

inline Box Silhouette(const Picture& picture, int left, int top, int size) {
  Box box{size, size, -1, -1};
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) {
      if (picture.At(left + x, top + y) == Background) continue;
      box.Left = std::min(box.Left, x);
      box.Right = std::max(box.Right, x);
      box.Top = std::min(box.Top, y);
      box.Bottom = std::max(box.Bottom, y);
    }
  return box;
}


// A square of side 2h in the plane Y = 0, seen whole by the front view (which
// looks along +Y, X to the left): its two triangles map the texture over it,
// texture bytes (0, 0) at the top left.
inline std::vector<ModelVertex> Square(int h) {
  return {{h, 0, h}, {-h, 0, h}, {-h, 0, -h}, {h, 0, -h}};
}
inline std::vector<ModelTriangle> SquareTriangles(uint8_t attributes) {
  return {{0, 1, 2, attributes, 0, {0, 0, 255, 0, 255, 255}}, {0, 2, 3, attributes, 0, {0, 0, 255, 255, 0, 255}}};
}

// Where the front view shows the middle of each quarter of the square in a
// tile of 256 pixels (the square spans 86% of it): top left, top right,
// bottom left, bottom right.
constexpr std::array<std::array<int, 2>, 4> QuarterMiddles = {{{73, 73}, {183, 73}, {73, 183}, {183, 183}}};

using Rgb = std::array<uint8_t, 3>;
constexpr std::array<Rgb, 4> QuarterColours = {{{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {220, 220, 40}}};

// A texture of four quarters in QuarterColours, 2 x 2 texels, as an 8-bit PCX
// image whose indices are 1 to 4, or with the top left quarter index 0.
inline std::string QuarterPcx(bool firstIndexZero = false) {
  std::vector<pcx::Colour> palette = {{0, 0, 0}};
  palette.insert(palette.end(), QuarterColours.begin(), QuarterColours.end());
  return pcx::Image(2, 2, {static_cast<uint8_t>(firstIndexZero ? 0 : 1), 2, 3, 4}, palette);
}

// The same quarters as an RGBA PNG image, the top left one of alpha 0.
inline void WriteQuarterPng(const fs::path& path) {
  std::vector<uint8_t> texels;
  for (size_t i = 0; i < 4; i++) {
    texels.insert(texels.end(), QuarterColours[i].begin(), QuarterColours[i].end());
    texels.push_back(i == 0 ? 0 : 255);
  }
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = 2;
  image.height = 2;
  image.format = PNG_FORMAT_RGBA;
  png_image_write_to_file(&image, path.c_str(), 0, texels.data(), 0, nullptr);
}

// A class file that gives texture slot 0 the texture Quads.
inline const std::string QuadsClassFile =
    "#exec TEXTURE IMPORT NAME=Skin FILE=Textures\\Quads.pcx GROUP=Skins\r\n"
    "#exec MESHMAP SETTEXTURE MESHMAP=m NUM=0 TEXTURE=Skin\r\n";
