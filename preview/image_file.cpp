// Textures in the common image formats, through the header-only stb reader.
#include <climits>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#define STBI_ONLY_PNG
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#define STBI_ONLY_JPEG
#include <stb_image.h>

#include "preview.h"

std::optional<Texture> DecodeImage(std::string_view bytes, std::string& problem) {
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int size = static_cast<int>(std::min<size_t>(bytes.size(), INT_MAX));
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(data, size, &width, &height, &channels)) {
    problem = "it cannot be decoded";
    return std::nullopt;
  }
  if (width > MaxTextureSide || height > MaxTextureSide) {
    problem = "it is larger than 4096 pixels a side";
    return std::nullopt;
  }
  stbi_uc* pixels = stbi_load_from_memory(data, size, &width, &height, &channels, 4);
  if (!pixels) {
    problem = "it cannot be decoded";
    return std::nullopt;
  }
  Texture texture{width, height, std::vector<uint8_t>(pixels, pixels + static_cast<size_t>(width) * height * 4)};
  stbi_image_free(pixels);
  return texture;
}
