// Reading a class file back: the lines the converter writes, as the engine
// reads them. The file may come from another tool, so keywords take any case
// and anything a script cannot give back is named in a warning.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "core/core.h"
#include "extract.h"
#include "run/run.h"

namespace {

constexpr size_t NameField = 16;  // the class file pads names to 16 characters
constexpr size_t MaxAnimName = MaxLineLength - 6;  // after "#ANIM "

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return upper;
}

bool IsBlank(char c) {
  return isspace(static_cast<unsigned char>(c)) != 0;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A whole number of decimal digits, or none.
std::optional<long> ReadNumber(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<std::string_view> Parameter(const std::vector<std::pair<std::string, std::string_view>>& parameters,
                                          std::string_view key) {
  for (const auto& [name, value] : parameters)
    if (name == key) return value;
  return std::nullopt;
}

// The shortest text that #FPS reads to the rate: the converter keeps what it
// reads in 32 bits, and a number too large for them becomes infinity.
std::string RateText(float rate) {
  if (std::isinf(rate)) return "1e39";
  for (int digits = 1;; digits++) {
    char text[40];
    snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(rate));
    if (ReadRate(text) == rate) return text;
  }
}

// Everything a class file's lines give, before it is checked.
struct ClassLines {
  std::vector<std::pair<std::string, std::string_view>> Import;
  struct Sequence {
    std::string Name;
    long StartFrame = 0, FrameCount = 1;
    std::optional<std::string_view> Rate;
  };
  std::vector<Sequence> Sequences;
  std::map<std::string, std::string_view> TextureFiles;  // by upper-case name; the last import counts
  std::map<long, std::string_view> SlotTextures;          // the texture name set for a slot
  std::optional<std::array<double, 3>> Scale;
  std::vector<std::string> Unknown;                   // commands the converter does not write, in order
  std::set<std::string> UnknownSeen;
  std::string_view Package, Parent;
};

// A sequence's name runs from "SEQ=" to the last " STARTFRAME=", so that it
// may hold blanks; the rest are parameters.
ClassLines::Sequence ReadSequence(std::string_view rest) {
  ClassLines::Sequence sequence;
  const std::string upper = UpperCase(rest);
  constexpr std::string_view Key = "SEQ=";
  size_t seq = 0;
  while ((seq = upper.find(Key, seq)) != std::string::npos && seq > 0 && !IsBlank(upper[seq - 1])) seq++;
  const size_t start = upper.rfind(" STARTFRAME=");
  std::vector<std::pair<std::string, std::string_view>> parameters;
  if (seq != std::string::npos && start != std::string::npos && start >= seq + Key.size()) {
    std::string_view name = rest.substr(seq + Key.size(), start - seq - Key.size());
    // A short name was padded to its field; a long one is kept whole.
    if (name.size() <= NameField)
      while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    sequence.Name = name;
    parameters = ReadParameters(rest.substr(start + 1));
  } else {
    parameters = ReadParameters(rest);
    sequence.Name = Parameter(parameters, "SEQ").value_or("");
  }
  if (auto start = Parameter(parameters, "STARTFRAME")) sequence.StartFrame = ReadNumber(*start).value_or(0);
  if (auto count = Parameter(parameters, "NUMFRAMES")) sequence.FrameCount = ReadNumber(*count).value_or(0);
  sequence.Rate = Parameter(parameters, "RATE");
  return sequence;
}

// "class <name> expands <parent>;" and the default properties'
// "Mesh=<package>.<name>", perhaps as "Mesh=LodMesh'<package>.<name>'".
void ReadDeclaration(std::string_view text, ClassLines& lines) {
  std::string_view line = Trimmed(text);
  const std::string upper = UpperCase(line);
  if (upper.starts_with("CLASS") && line.size() > 5 && IsBlank(line[5])) {
    std::vector<std::string_view> words;
    for (size_t i = 0; i < line.size();) {
      while (i < line.size() && IsBlank(line[i])) i++;
      size_t end = i;
      while (end < line.size() && !IsBlank(line[end]) && line[end] != ';') end++;
      if (end > i) words.push_back(line.substr(i, end - i));
      i = end == i ? i + 1 : end;
    }
    if (words.size() >= 4 && (UpperCase(words[2]) == "EXPANDS" || UpperCase(words[2]) == "EXTENDS"))
      lines.Parent = words[3];
  } else if (upper.starts_with("MESH=")) {
    std::string_view value = line.substr(5);
    if (size_t quote = value.find('\''); quote != std::string_view::npos) {
      value = value.substr(quote + 1);
      value = value.substr(0, value.find('\''));
    }
    if (size_t dot = value.find('.'); dot != std::string_view::npos) lines.Package = value.substr(0, dot);
  }
}

ClassLines ReadLines(std::string_view text) {
  ClassLines lines;
  for (const ClassLine& line : ReadClassLines(text)) {
    if (line.Command.empty()) {
      ReadDeclaration(line.Text, lines);
      continue;
    }
    const auto parameters = ReadParameters(line.Rest);
    if (line.Command == "MESH IMPORT") {
      lines.Import = parameters;
    } else if (line.Command == "MESH SEQUENCE") {
      lines.Sequences.push_back(ReadSequence(line.Rest));
    } else if (line.Command == "MESHMAP SCALE") {
      lines.Scale = ReadScale(line.Rest);
    } else if (line.Command == "TEXTURE IMPORT") {
      auto name = Parameter(parameters, "NAME");
      auto file = Parameter(parameters, "FILE");
      if (name && file) lines.TextureFiles[UpperCase(*name)] = *file;
    } else if (line.Command == "MESHMAP SETTEXTURE") {
      auto slot = Parameter(parameters, "NUM");
      auto texture = Parameter(parameters, "TEXTURE");
      std::optional<long> number = slot ? ReadNumber(*slot) : std::nullopt;
      if (number && texture) lines.SlotTextures[*number] = *texture;
    } else if (lines.UnknownSeen.insert(line.Command).second) {
      lines.Unknown.push_back(line.Command);
    }
  }
  return lines;
}

// The file's name without its folder and extension.
std::string TextureName(std::string_view file) {
  if (size_t slash = file.rfind('\\'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  if (size_t dot = file.rfind('.'); dot != std::string_view::npos) file = file.substr(0, dot);
  return std::string(file);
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

void ReadTextures(const ClassLines& lines, ClassFacts& facts, std::vector<std::string>& lost, Warnings& warnings) {
  std::vector<std::string> uncarried;
  for (const auto& [slot, texture] : lines.SlotTextures) {
    auto file = lines.TextureFiles.find(UpperCase(texture));
    if (file == lines.TextureFiles.end()) continue;
    std::string name = TextureName(file->second);
    if (name.empty()) continue;
    if (slot >= MaxSurfaces) {
      lost.push_back("texture of slot " + std::to_string(slot));
      continue;
    }
    if (HasControlCharacter(name)) {
      lost.push_back("texture name of slot " + std::to_string(slot));
      continue;
    }
    // The converter takes a texture name from the clip's file name, after
    // its folder and up to its first '.'.
    if (name.find_first_of("/:.") != std::string::npos) uncarried.push_back("'" + name + "'");
    if (facts.Textures.size() <= static_cast<size_t>(slot)) facts.Textures.resize(slot + 1);
    facts.Textures[slot] = name;
  }
  if (!uncarried.empty())
    warnings.push_back("WARNING - Texture names holding '/', ':' or '.' cannot come back through an object: " +
                       Join(uncarried));
}

// MLOD=0, or LODSTYLE with or without LODFRAME, as the converter writes them.
void ReadLevelOfDetail(const ClassLines& lines, ClassFacts& facts, std::vector<std::string>& lost) {
  auto off = Parameter(lines.Import, "MLOD");
  auto style = Parameter(lines.Import, "LODSTYLE");
  auto frame = Parameter(lines.Import, "LODFRAME");
  if (off && *off == "0") {
    facts.Lod = "off";
  } else if (style) {
    const std::string setting = std::string(*style) + (frame ? " " + std::string(*frame) : "");
    if (ReadLod(setting))
      facts.Lod = setting;
    else
      lost.push_back("level-of-detail setting");
  } else if (frame) {
    lost.push_back("level-of-detail setting");
  }
}

// Sequences come back one after another, each up to the next one's start;
// the first two, when they are the converter's own All and Still, come back
// by themselves.
void ReadSequences(const ClassLines& lines, int frameCount, ClassFacts& facts, std::vector<std::string>& lost,
                   Warnings& warnings) {
  auto named = [&](size_t i, const char* name) {
    return i < lines.Sequences.size() && UpperCase(lines.Sequences[i].Name) == name;
  };
  const size_t skipped = named(0, "ALL") ? (named(1, "STILL") ? 2 : 1) : 0;
  std::vector<ClassLines::Sequence> sequences(lines.Sequences.begin() + skipped, lines.Sequences.end());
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
  for (ClassLines::Sequence& sequence : sequences) {
    ClassSequence& back = facts.Sequences.emplace_back();
    back.StartFrame = static_cast<int>(std::min<long>(sequence.StartFrame, frameCount));
    back.Name = sequence.Name;
    if (HasControlCharacter(back.Name) || back.Name.size() > MaxAnimName) {
      std::erase_if(back.Name, [](char c) { return HasControlCharacter(std::string_view(&c, 1)); });
      back.Name.resize(std::min(back.Name.size(), MaxAnimName));
      lost.push_back("name of sequence '" + back.Name + "'");
    }
    if (!sequence.Rate) continue;
    // The converter writes only a rate above 0, as the text that #FPS read;
    // an infinite one as "inf", which #FPS would not read back, so the text
    // is read here as the C library reads it.
    const float rate = static_cast<float>(strtod(std::string(*sequence.Rate).c_str(), nullptr));
    if (rate > 0)
      back.Rate = RateText(rate);
    else
      lost.push_back("rate of sequence '" + back.Name + "'");
  }
}

}  // namespace

std::array<double, 3> ReadScale(std::string_view parameters) {
  std::array<double, 3> scale = {1, 1, 1};
  const char* axes[] = {"X", "Y", "Z"};
  const auto values = ReadParameters(parameters);
  for (int axis = 0; axis < 3; axis++)
    if (auto value = Parameter(values, axes[axis])) scale[axis] = ReadDecimal(std::string(*value).c_str());
  return scale;
}

ClassFacts ReadClassFacts(std::string_view text, int frameCount, Warnings& warnings) {
  ClassFacts facts;
  if (text.empty()) return facts;
  facts.Found = true;
  const ClassLines lines = ReadLines(text);
  std::vector<std::string> lost;  // what a script cannot give back

  if (IsClassName(lines.Package))
    facts.Package = lines.Package;
  else if (!lines.Package.empty())
    lost.push_back("package '" + std::string(lines.Package) + "'");
  if (IsClassName(lines.Parent))
    facts.Parent = lines.Parent;
  else if (!lines.Parent.empty())
    lost.push_back("parent class '" + std::string(lines.Parent) + "'");
  auto zeroTexture = Parameter(lines.Import, "ZEROTEX");
  facts.ZeroTexture = zeroTexture && *zeroTexture == "1";
  ReadLevelOfDetail(lines, facts, lost);
  facts.Scale = lines.Scale;
  ReadTextures(lines, facts, lost, warnings);
  ReadSequences(lines, frameCount, facts, lost, warnings);

  if (!lines.Unknown.empty())
    warnings.push_back("WARNING - Class-file lines that the converter does not write are left out: " +
                       Join(lines.Unknown));
  if (!lost.empty()) warnings.push_back("WARNING - What a script cannot give back is left out: the " + Join(lost));
  return facts;
}
