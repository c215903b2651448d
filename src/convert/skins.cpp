// The skins that the class file imports: the colour skin that plain
// colours are painted into, and skins made of the object's images.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "convert/convert.h"
#include "core/platform.h"
#include "image/image.h"

namespace fs = std::filesystem;

std::string ColourSkinPcx(const ColourSkin& skin) {
  constexpr int Side = 128, Block = 8, Columns = 16;
  PalettedImage image{Side, Side, std::vector<uint8_t>(Side * Side, 0), {}};
  for (size_t k = 0; k < skin.Colours.size(); k++) {
    const uint8_t index = static_cast<uint8_t>(k + 1);
    std::copy(skin.Colours[k].begin(), skin.Colours[k].end(), &image.Palette[index * 3]);
    const int left = static_cast<int>(k % Columns) * Block, top = static_cast<int>(k / Columns) * Block;
    for (int y = top; y < top + Block; y++) std::fill_n(&image.Indices[y * Side + left], Block, index);
  }
  return EncodePcx(image);
}

namespace {

// Paths are UTF-8 on every system.
fs::path PathOf(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

std::string TextOf(const fs::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

bool IsFile(const std::string& path) {
  FILE* file = OpenInputFile(path.c_str());
  if (file) fclose(file);
  return file != nullptr;
}

// Where an image that an object names lies: the path as stored, or else
// that path relative to the object's folder and to each folder above it,
// nearest first, since LightWave stores paths relative to its content
// folder. A '\' counts as '/'; a drive or a "name:" prefix is dropped for
// the relative tries.
std::optional<std::string> FindImage(std::string stored, const std::string& objectPath) {
  std::replace(stored.begin(), stored.end(), '\\', '/');
  if (IsFile(stored)) return stored;
  std::string relative = stored;
  const size_t colon = relative.find(':');
  if (colon != std::string::npos && colon < relative.find('/')) relative.erase(0, colon + 1);
  relative.erase(0, relative.find_first_not_of('/'));
  if (relative.empty()) return std::nullopt;
  std::string object = objectPath;
  std::replace(object.begin(), object.end(), '\\', '/');
  fs::path folder = PathOf(object).parent_path();
  std::error_code error;
  const fs::path below = fs::absolute(folder.empty() ? fs::path(".") : folder, error).lexically_normal().relative_path();
  const long levels = error ? 0 : std::distance(below.begin(), below.end());
  for (long level = 0; level <= levels; level++, folder /= "..") {
    const std::string candidate = TextOf((folder / PathOf(relative)).lexically_normal());
    if (IsFile(candidate)) return candidate;
  }
  return std::nullopt;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return fs::equivalent(PathOf(a), PathOf(b), error);
}

// The skin of a texture name from the images that its surfaces name: the
// first one found. Warns of the others, and of those not found.
std::optional<SkinFile> MakeSkin(const SurfaceTable& table, const std::string& textureName, bool masked,
                                 const std::string& objectPath, const ScriptNames& names, Report& report) {
  std::vector<std::string> stored, missing, others;
  std::optional<std::string> chosen;
  for (const SurfaceRow& row : table.Surfaces) {
    if (row.TextureName != textureName || !row.ImagePath ||
        std::find(stored.begin(), stored.end(), *row.ImagePath) != stored.end())
      continue;
    stored.push_back(*row.ImagePath);
    const std::optional<std::string> found = FindImage(*row.ImagePath, objectPath);
    if (!found)
      missing.push_back(Formatted("    WARNING - Image %s of surface %s not found - no skin written!\n",
                                  row.ImagePath->c_str(), row.Name.c_str()));
    else if (!chosen)
      chosen = found;
    else if (*found != *chosen)
      others.push_back(*found);
  }
  auto warnAll = [&] {
    for (const std::string& line : missing) report.Warn("%s", line.c_str());
    for (const std::string& other : others)
      report.Warn("    WARNING - Images %s and %s both give skin %s.pcx!\n", chosen->c_str(), other.c_str(),
                  textureName.c_str());
  };
  if (!chosen) {
    warnAll();
    return std::nullopt;
  }
  const std::string path = names.SkinPath(textureName);
  const std::optional<std::string> bytes = ReadWholeFile(*chosen);
  std::string problem;
  std::optional<SkinFile> skin;
  std::optional<Texture> image;
  if (bytes && IsSkinPcx(*bytes)) {
    skin = SkinFile{path, *bytes};
    image = DecodePcx(*bytes, problem);
  } else if (SameFile(*chosen, path)) {
    report.Warn("    WARNING - Image %s would be replaced by its own skin - no skin written!\n", chosen->c_str());
  } else if (bytes && (image = DecodeImageFile(*chosen, *bytes, problem))) {
    image = ResampleForSkin(*image);
    skin = SkinFile{path, EncodePcx(Quantize(*image, masked))};
  } else {
    report.Warn("    WARNING - Image %s cannot be read - no skin written!\n", chosen->c_str());
  }
  if (skin) printf("Skin %s.pcx - %dx%d from %s\n", textureName.c_str(), image->Width, image->Height, chosen->c_str());
  warnAll();
  return skin;
}

}  // namespace

std::vector<SkinFile> MakeSkins(const SurfaceTable& table, const std::string& objectPath, const ScriptNames& names,
                                Report& report) {
  std::vector<SkinFile> skins;
  std::vector<std::string> done;
  for (const SkinSlot& slot : table.Slots) {
    const std::optional<std::string>& name = slot.TextureName;
    if (!name || name->empty() || (table.Painted && *name == table.Painted->Name) ||
        std::find(done.begin(), done.end(), *name) != done.end())
      continue;
    done.push_back(*name);
    // The name comes from the object file: it must not lead the skin out of
    // the model's folder.
    if (name->find_first_of("/\\:") != std::string::npos) {
      auto first = std::find_if(table.Surfaces.begin(), table.Surfaces.end(),
                                [&](const SurfaceRow& row) { return row.TextureName == name; });
      report.Warn("    WARNING - Texture name %s of surface %s is no file name - no skin written!\n", name->c_str(),
                  first->Name.c_str());
      continue;
    }
    // Texels of a masked slot that the engine leaves out stay out.
    const bool masked = std::any_of(table.Slots.begin(), table.Slots.end(), [&](const SkinSlot& other) {
      return other.TextureName == name && (other.Attributes & AttrKindMask) == AttrMasked;
    });
    if (std::optional<SkinFile> skin = MakeSkin(table, *name, masked, objectPath, names, report))
      skins.push_back(std::move(*skin));
  }
  return skins;
}
