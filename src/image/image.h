// Images: reading the texture files that artists and the engine use,
// making an image into the engine's kind of skin (sides that are powers of
// two, 256 colours), and writing that as an 8-bit PCX file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An image's texels, RGBA, rows top to bottom.
struct Texture {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Texels;
};

// An image of palette indices, rows top to bottom, and its 256 colours.
struct PalettedImage {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Indices;
  std::array<uint8_t, 768> Palette = {};  // red, green, blue of each index
};

constexpr int MaxTextureSide = 4096;

// Why a texture larger than MaxTextureSide is left out.
std::string TooLargeTexture();

// Decode an 8-bit palettized PCX image, whose index 0 reads as transparent,
// or a PNG, TGA, BMP or JPEG one. Without a texture, problem says why ("its
// palette is cut short").
std::optional<Texture> DecodePcx(std::string_view bytes, std::string& problem);
std::optional<Texture> DecodeImage(std::string_view bytes, std::string& problem);
// By the file's name: a .pcx file (in any letter case) by the first, any
// other by the second.
std::optional<Texture> DecodeImageFile(std::string_view name, std::string_view bytes, std::string& problem);

// Whether bytes are an 8-bit palettized PCX image that the engine imports
// as it stands: one that decodes, with sides that are powers of two up to
// MaxSkinSide.
constexpr int MaxSkinSide = 1024;
bool IsSkinPcx(std::string_view bytes);

// A PCX file, version 5, run-length encoded, of an image whose width is
// even.
std::string EncodePcx(const PalettedImage& image);

// The image with each side made the largest power of two not above it, at
// most MaxSkinSide, by averaging the area that each new texel covers, its
// colours weighted by their alpha; a side of 1 becomes 2, its texels
// repeated.
Texture ResampleForSkin(const Texture& image);

// The image in 256 colours, each texel the nearest. With masked, texels of
// alpha below 128 take index 0, which stays black, and the others indices
// 1 to 255. An image of no more colours than that keeps them exactly.
PalettedImage Quantize(const Texture& image, bool masked);
