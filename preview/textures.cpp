// Finding and reading the textures that the class file names.
#include <algorithm>
#include <set>

#include "core/core.h"
#include "core/platform.h"
#include "preview.h"

namespace {

struct ImageKind {
  const char* Extension;
  std::optional<Texture> (*Decode)(std::string_view, std::string&);
};

// In the order they are looked for: the engine's own format first.
constexpr ImageKind ImageKinds[] = {
    {".pcx", DecodePcx}, {".png", DecodeImage}, {".tga", DecodeImage}, {".bmp", DecodeImage}, {".jpg", DecodeImage},
};

std::string LowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The folder of the model files: the prefix up to its last separator.
std::string ModelFolder(const std::string& prefix) {
  const size_t slash = prefix.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return slash == 0 ? prefix.substr(0, 1) : prefix.substr(0, slash);
}

// Reads the image of a texture name into texture; returns why not, or ""
// when it did or there is none (texture then stays empty). Only names listed
// in the folder are opened, so a texture name that holds a path names
// nothing outside it.
std::string ReadTexture(const std::string& folder, const std::vector<std::string>& names, const std::string& name,
                        Texture& texture) {
  for (const ImageKind& kind : ImageKinds) {
    const std::string wanted = LowerCase(name + kind.Extension);
    auto found = std::find_if(names.begin(), names.end(), [&](const std::string& n) { return LowerCase(n) == wanted; });
    if (found == names.end()) continue;
    std::string problem = "it cannot be read";
    if (std::optional<std::string> bytes = ReadWholeFile(folder + "/" + *found)) {
      if (std::optional<Texture> image = kind.Decode(*bytes, problem)) {
        texture = std::move(*image);
        return "";
      }
    }
    return *found + " is left out: " + problem;
  }
  return "";
}

}  // namespace

LoadedTextures LoadTextures(const std::string& prefix, const ClassFile& file, const Model& model) {
  std::set<int> used;
  for (const MeshTriangle& triangle : model.Triangles)
    if (EngineLook(triangle.Attributes).Drawn) used.insert(triangle.TextureNumber);
  const std::string folder = ModelFolder(prefix);
  std::vector<std::string> names = ListDirectory(folder);
  std::sort(names.begin(), names.end());

  LoadedTextures loaded;
  for (const auto& [slot, texture] : file.Textures) {
    if (!used.count(static_cast<int>(slot)) || texture.Name.empty()) continue;
    Texture image;
    const std::string why = ReadTexture(folder, names, texture.Name, image);
    if (!why.empty())
      loaded.Problems.push_back("Slot " + std::to_string(slot) + ": " + why + "; it keeps its flat colour");
    else if (image.Texels.empty())
      loaded.Problems.push_back(texture.Name + ": no texture in " + folder);
    else
      loaded.Textures[static_cast<int>(slot)] = std::move(image);
  }
  return loaded;
}
