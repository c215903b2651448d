// What a class file says that a script can give back. The file may come
// from another tool, so anything a script cannot give back is named in a
// warning.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#include "core/core.h"
#include "extract.h"
#include "script/script.h"

namespace {

// The shortest text that #FPS reads to the rate: the converter keeps what it
// reads in 32 bits, and a number too large for them becomes infinity. Fewer
// digits are not always shorter: 10 is "1e+01" to one digit.
std::string RateText(float rate) {
  if (std::isinf(rate)) return "1e39";
  std::string shortest;
  for (int digits = 1; digits <= 9; digits++) {  // 9 digits give back any float
    char text[40];
    snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(rate));
    if (ReadRate(text) == rate && (shortest.empty() || strlen(text) < shortest.size())) shortest = text;
  }
  return shortest;
}

// The first few items, each cut short, and how many more there are: a
// warning is one line.
std::string Join(const std::vector<std::string>& items) {
  constexpr size_t Shown = 8, Longest = 60;
  std::string text;
  for (size_t i = 0; i < std::min(items.size(), Shown); i++)
    text += (i ? ", " : "") + (items[i].size() > Longest ? items[i].substr(0, Longest) + "..." : items[i]);
  if (items.size() > Shown) text += " and " + std::to_string(items.size() - Shown) + " more";
  return text;
}

// The NAME of a texture import carried in an #EXEC line, if it is one.
std::optional<std::string> ImportedName(std::string_view line) {
  const std::vector<std::string_view> words = Words(line);
  if (words.size() < 2 || UpperCase(words[0]) != "TEXTURE" || UpperCase(words[1]) != "IMPORT") return std::nullopt;
  for (std::string_view word : words)
    if (UpperCase(word.substr(0, 5)) == "NAME=") return UpperCase(word.substr(5));
  return std::nullopt;
}

// A slot's texture keys as the reconverted class file can hold them: a key
// that names another slot's texture names it by the converter's name; one
// that names its own slot's texture, or a texture that no import of the
// reconverted file brings in, is left out.
std::string TextureKeysBack(const ClassFile& file, const ClassFacts& facts, long slot, const std::string& options,
                            std::vector<std::string>& lost) {
  std::map<std::string, long> slotOfTexture;
  for (const auto& [other, texture] : file.Textures)
    if (!texture.Import.empty()) slotOfTexture.try_emplace(UpperCase(texture.Import), other);
  std::set<std::string> imported, carried;
  for (const std::string& line : file.ExecLines)
    if (std::optional<std::string> name = ImportedName(line)) imported.insert(*name);
  for (const std::string& line : facts.ExecLines)
    if (std::optional<std::string> name = ImportedName(line)) carried.insert(*name);
  std::string back;
  for (std::string_view key : Words(options)) {
    const size_t equals = key.find('=');
    const std::string value = UpperCase(key.substr(equals + 1));
    std::string word(key);
    auto named = slotOfTexture.find(value);
    if (named != slotOfTexture.end() && named->second != slot) {
      word = std::string(key.substr(0, equals + 1)) + facts.Mesh + "Tex" + std::to_string(named->second);
    } else if (named != slotOfTexture.end() || (imported.count(value) && !carried.count(value))) {
      lost.push_back("texture key " + word + " of slot " + std::to_string(slot));
      continue;
    }
    back += (back.empty() ? "" : " ") + word;
  }
  return back;
}

void ReadTextures(const ClassFile& file, ClassFacts& facts, std::vector<std::string>& lost, Warnings& warnings) {
  std::vector<std::string> uncarried;
  for (const auto& [slot, texture] : file.Textures) {
    const std::string& name = texture.Name;
    const std::string where = "slot " + std::to_string(slot);
    if (slot >= MaxSurfaces) {
      lost.push_back("texture of " + where);
      continue;
    }
    if (HasControlCharacter(name)) {
      lost.push_back("texture name of " + where);
      continue;
    }
    // The converter takes a texture name from the clip's file name, after
    // its folder and up to its first '.'.
    if (name.find_first_of("/:.") != std::string::npos) uncarried.push_back("'" + name + "'");
    if (facts.Textures.size() <= static_cast<size_t>(slot)) facts.Textures.resize(slot + 1);
    facts.Textures[slot] = name;
    const std::string converters = facts.Mesh + "Tex" + std::to_string(slot);
    if (!texture.Import.empty() && texture.Import != converters)
      warnings.push_back("WARNING - Texture " + texture.Import + " of slot " + std::to_string(slot) + " comes back as " +
                         converters);
    const std::string options = TextureKeysBack(file, facts, slot, texture.Options, lost);
    if (DirectiveTakes("TEXTURE", std::to_string(slot) + " " + options, facts.Mesh))
      facts.TextureOptions[slot] = options;
    else if (!options.empty())
      lost.push_back("texture options " + options + " of " + where);
    for (const std::string& keys : texture.OtherImportKeys)
      lost.push_back("keys " + keys + " of another import of the texture of " + where);
  }
  if (!uncarried.empty())
    warnings.push_back("WARNING - Texture names holding '/', ':' or '.' cannot come back through an object: " +
                       Join(uncarried));
}

// The origin, import keys and scale of the mesh, and the other lines of
// the file, where a directive can carry them.
void ReadOtherLines(const ClassFile& file, ClassFacts& facts, std::vector<std::string>& lost) {
  if (file.Origin) {
    std::string numbers;
    for (const std::string& value : *file.Origin)
      numbers += (numbers.empty() ? "" : " ") + (value.empty() ? std::string("0") : value);
    if (DirectiveTakes("ORIGIN", numbers, facts.Mesh))
      facts.Origin = numbers;
    else
      lost.push_back("origin " + numbers);
  }
  if (DirectiveTakes("IMPORT", file.ImportOptions, facts.Mesh))
    facts.Import = file.ImportOptions;
  else if (!file.ImportOptions.empty())
    lost.push_back("import keys " + file.ImportOptions);
  if (file.MeshScale) {
    const auto& scale = *file.MeshScale;
    const bool present = std::none_of(scale.begin(), scale.end(), [](const std::string& value) { return value.empty(); });
    if (present && DirectiveTakes("MESHSCALE", scale[0] + " " + scale[1] + " " + scale[2], facts.Mesh))
      facts.ScaleText = scale;
    else if (present)
      lost.push_back("mesh scale");
  }
  // Each kind up to the script's limit.
  auto carry = [&](const std::vector<std::string>& lines, const char* keyword, std::vector<std::string>& into) {
    size_t left = 0;
    for (const std::string& line : lines) {
      if (!DirectiveTakes(keyword, line, facts.Mesh))
        lost.push_back("#" + std::string(keyword) + " " + line);
      else if (into.size() < MaxRepeatedLines)
        into.push_back(line);
      else
        left++;
    }
    if (left) lost.push_back(std::to_string(left) + " #" + std::string(keyword) + " lines past the " +
                             std::to_string(MaxRepeatedLines) + "th");
  };
  carry(file.ExecLines, "EXEC", facts.ExecLines);
  carry(file.Properties, "PROPERTY", facts.Properties);
}

// MLOD=0, or LODSTYLE with or without LODFRAME, as #LOD writes them.
std::string LodText(const LodSetting& lod) {
  if (lod.Off) return "off";
  std::string text = std::to_string(lod.Style);
  if (lod.Frame) text.append(" ").append(std::to_string(*lod.Frame));
  return text;
}

// Each notification goes after the #ANIM of its sequence; of two sequences
// of one name, to the first that does not come before the previous
// notification's, or else to the last.
void ReadNotifies(const ClassFile& file, ClassFacts& facts, std::vector<std::string>& lost) {
  size_t previous = 0, count = 0;
  for (const ClassNotify& notify : file.Notifies) {
    const std::string argument = notify.Time + " " + notify.Function;
    std::optional<size_t> chosen;
    for (size_t i = 0; i < facts.Sequences.size(); i++) {
      if (UpperCase(facts.Sequences[i].Name) != UpperCase(notify.Sequence)) continue;
      if (!chosen || *chosen < previous) chosen = i;
    }
    const bool carried = chosen && DirectiveTakes("NOTIFY", argument, facts.Mesh) && count < MaxRepeatedLines;
    if (!carried) {
      lost.push_back("notify " + argument + " of sequence '" + notify.Sequence + "'");
      continue;
    }
    facts.Sequences[*chosen].Notifies.push_back(argument);
    previous = *chosen;
    count++;
  }
}

// Sequences come back one after another, each up to the next one's start.
void ReadSequences(const ClassFile& file, int frameCount, ClassFacts& facts, std::vector<std::string>& lost,
                   Warnings& warnings) {
  std::vector<ClassSequence> sequences = file.Sequences;
  bool irregular = false;
  for (size_t i = 1; i < sequences.size(); i++) irregular |= sequences[i].StartFrame < sequences[i - 1].StartFrame;
  std::stable_sort(sequences.begin(), sequences.end(),
                   [](const auto& a, const auto& b) { return a.StartFrame < b.StartFrame; });
  for (size_t i = 0; i < sequences.size(); i++) {
    const long end = i + 1 < sequences.size() ? sequences[i + 1].StartFrame : frameCount;
    irregular |= sequences[i].StartFrame > frameCount || sequences[i].FrameCount != end - sequences[i].StartFrame;
  }
  if (irregular)
    warnings.push_back(
        "WARNING - Sequences overlap, leave gaps or do not start in frame order: each comes back running from its "
        "start to the next one's");
  if (sequences.size() > MaxSequences) {
    warnings.push_back("WARNING - " + std::to_string(sequences.size()) + " sequences; a script holds " +
                       std::to_string(MaxSequences) + ", so the last " +
                       std::to_string(sequences.size() - MaxSequences) + " are left out");
    sequences.resize(MaxSequences);
  }
  for (ClassSequence& sequence : sequences) {
    ScriptSequence& back = facts.Sequences.emplace_back();
    if (DirectiveTakes("GROUP", sequence.Group, facts.Mesh))
      back.Group = sequence.Group;
    else if (!sequence.Group.empty())
      lost.push_back("group " + sequence.Group + " of sequence '" + sequence.Name + "'");
    back.StartFrame = static_cast<int>(std::min<long>(sequence.StartFrame, frameCount));
    back.Name = sequence.Name;
    if (!DirectiveTakes("ANIM", back.Name, facts.Mesh)) {
      // What fits a line after "#ANIM ".
      const size_t room = MaxLineLength + 1 - DirectiveLine("ANIM", "").size();
      std::erase_if(back.Name, [](char c) { return HasControlCharacter(std::string_view(&c, 1)); });
      back.Name.resize(std::min(back.Name.size(), room));
      lost.push_back("name of sequence '" + back.Name + "'");
    }
    if (!sequence.Rate) continue;
    // The converter writes only a rate above 0, as the text that #FPS read;
    // an infinite one as "inf", which #FPS would not read back.
    if (*sequence.Rate > 0)
      back.Rate = RateText(*sequence.Rate);
    else
      lost.push_back("rate of sequence '" + back.Name + "'");
  }
}

}  // namespace

std::array<double, 3> ScaleValues(const std::array<std::string, 3>& scale) {
  std::array<double, 3> values;
  for (int axis = 0; axis < 3; axis++) values[axis] = scale[axis].empty() ? 1 : ReadDecimal(scale[axis].c_str());
  return values;
}

ClassFacts ReadClassFacts(std::string_view text, std::string_view modelName, int frameCount, Warnings& warnings) {
  ClassFacts facts;
  facts.Mesh = modelName;
  if (text.empty()) return facts;
  facts.Found = true;
  const ClassFile file = ReadClassFile(text, modelName);
  std::vector<std::string> lost;  // what a script cannot give back
  // The converter names the class and the mesh after the script: named
  // after the mesh, it keeps both.
  if (IsClassName(file.Mesh)) facts.Mesh = file.Mesh;
  if (!file.Class.empty() && file.Class != facts.Mesh)
    warnings.push_back("WARNING - Class " + file.Class + " comes back as " + facts.Mesh);

  if (DirectiveTakes("PACKAGE", file.Package, facts.Mesh))
    facts.Package = file.Package;
  else if (!file.Package.empty())
    lost.push_back("package '" + file.Package + "'");
  if (DirectiveTakes("EXPANDS", file.Parent, facts.Mesh))
    facts.Parent = file.Parent;
  else if (!file.Parent.empty())
    lost.push_back("parent class '" + file.Parent + "'");
  facts.ZeroTexture = file.ZeroTexture;
  if (file.Lod) facts.Lod = LodText(*file.Lod);
  if (file.LodUnreadable) lost.push_back("level-of-detail setting");
  if (file.MeshScale) facts.Scale = ScaleValues(*file.MeshScale);
  ReadOtherLines(file, facts, lost);
  ReadTextures(file, facts, lost, warnings);
  ReadSequences(file, frameCount, facts, lost, warnings);
  ReadNotifies(file, facts, lost);

  if (!file.OtherCommands.empty())
    warnings.push_back("WARNING - Class-file lines that the converter does not write are left out: " +
                       Join(file.OtherCommands));
  if (!lost.empty()) warnings.push_back("WARNING - What a script cannot give back is left out: the " + Join(lost));
  return facts;
}
