// Reading a class file as the engine does: "#exec" or "#forceexec", then the
// command's words, all in any case and any spacing. The file may come from
// another tool, so every value is taken as far as it reads.
#include <cctype>
#include <cstdlib>
#include <set>

#include "classfile/class_file.h"
#include "core/core.h"
#include "core/platform.h"

namespace {

constexpr size_t NameField = 16;  // the converter pads names to 16 characters

// A line of a class file. Command is a directive's first two words in
// upper case, one blank apart ("MESH SEQUENCE"), and Rest what follows
// them; Command is empty for any other line.
struct ClassLine {
  std::string_view Text;  // without its line end
  std::string Command;
  std::string_view Rest;
};

std::string_view SkipSpace(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  return text;
}

// Takes the leading word, up to a blank, and the blanks after it.
std::string_view TakeWord(std::string_view& text) {
  size_t end = 0;
  while (end < text.size() && !IsSpace(text[end])) end++;
  std::string_view word = text.substr(0, end);
  text = SkipSpace(text.substr(end));
  return word;
}

std::vector<ClassLine> ReadClassLines(std::string_view text) {
  std::vector<ClassLine> lines;
  for (size_t start = 0, next; start < text.size(); start = next) {
    size_t end = text.find('\n', start);
    next = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(start, (end == std::string_view::npos ? text.size() : end) - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view rest = SkipSpace(line);
    const std::string exec = UpperCase(TakeWord(rest));
    ClassLine read = {line, "", ""};
    if (exec == "#EXEC" || exec == "#FORCEEXEC") {
      const std::string first = UpperCase(TakeWord(rest));
      read.Command = first + " " + UpperCase(TakeWord(rest));
      read.Rest = rest;
    }
    lines.push_back(read);
  }
  return lines;
}

using Parameters = std::vector<std::pair<std::string, std::string_view>>;

// The KEY=value parameters of a directive's rest, keys in upper case. A
// value runs to the blanks before the next key, so a name may hold blanks.
Parameters ReadParameters(std::string_view text) {
  Parameters parameters;
  for (size_t i = 0; i < text.size(); i++) {
    if (i > 0 && !IsSpace(text[i - 1])) continue;
    size_t end = i;
    while (end < text.size() && (isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) end++;
    if (end == i || end == text.size() || text[end] != '=') continue;
    if (!parameters.empty()) {
      std::string_view& previous = parameters.back().second;
      previous = previous.substr(0, text.data() + i - previous.data());
    }
    parameters.push_back({UpperCase(text.substr(i, end - i)), text.substr(end + 1)});
    i = end;
  }
  for (auto& parameter : parameters) {
    std::string_view& value = parameter.second;
    while (!value.empty() && IsSpace(value.back())) value.remove_suffix(1);
  }
  return parameters;
}

std::optional<std::string_view> Parameter(const Parameters& parameters, std::string_view key) {
  for (const auto& [name, value] : parameters)
    if (name == key) return value;
  return std::nullopt;
}

// Frame numbers as the converter writes them: up to nine digits.
std::optional<long> ReadCount(std::string_view text) {
  return ReadWholeNumber(text, 999'999'999);
}

// A sequence's name runs from "SEQ=" to the last " STARTFRAME=", so that it
// may hold blanks; the rest are parameters.
ClassSequence ReadSequence(std::string_view rest) {
  ClassSequence sequence;
  sequence.FrameCount = 1;
  const std::string upper = UpperCase(rest);
  constexpr std::string_view Key = "SEQ=";
  size_t seq = 0;
  while ((seq = upper.find(Key, seq)) != std::string::npos && seq > 0 && !IsSpace(upper[seq - 1])) seq++;
  const size_t start = upper.rfind(" STARTFRAME=");
  Parameters parameters;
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
  if (auto start = Parameter(parameters, "STARTFRAME")) sequence.StartFrame = ReadCount(*start).value_or(0);
  if (auto count = Parameter(parameters, "NUMFRAMES")) sequence.FrameCount = ReadCount(*count).value_or(0);
  if (auto rate = Parameter(parameters, "RATE")) sequence.Rate = static_cast<float>(strtod(std::string(*rate).c_str(), nullptr));
  return sequence;
}

// "class <name> expands <parent>;" and the default properties'
// "Mesh=<package>.<name>", perhaps as "Mesh=LodMesh'<package>.<name>'".
void ReadDeclaration(std::string_view text, ClassFile& file) {
  std::string_view line = TrimSpace(text);
  const std::string upper = UpperCase(line);
  if (upper.starts_with("CLASS") && line.size() > 5 && IsSpace(line[5])) {
    std::vector<std::string_view> words;
    for (size_t i = 0; i < line.size();) {
      while (i < line.size() && IsSpace(line[i])) i++;
      size_t end = i;
      while (end < line.size() && !IsSpace(line[end]) && line[end] != ';') end++;
      if (end > i) words.push_back(line.substr(i, end - i));
      i = end == i ? i + 1 : end;
    }
    if (words.size() >= 4 && (UpperCase(words[2]) == "EXPANDS" || UpperCase(words[2]) == "EXTENDS"))
      file.Parent = words[3];
  } else if (upper.starts_with("MESH=")) {
    std::string_view value = line.substr(5);
    if (size_t quote = value.find('\''); quote != std::string_view::npos) {
      value = value.substr(quote + 1);
      value = value.substr(0, value.find('\''));
    }
    if (size_t dot = value.find('.'); dot != std::string_view::npos) file.Package = value.substr(0, dot);
  }
}

// MLOD=0, or LODSTYLE with or without LODFRAME, as the converter writes them.
void ReadLevelOfDetail(const Parameters& import, ClassFile& file) {
  auto off = Parameter(import, "MLOD");
  auto style = Parameter(import, "LODSTYLE");
  auto frame = Parameter(import, "LODFRAME");
  if (off && *off == "0") {
    file.Lod = LodSetting{true, 0, std::nullopt};
  } else if (style) {
    std::optional<long> styleNumber = ReadWholeNumber(*style, 255);
    std::optional<long> frameNumber = frame ? ReadWholeNumber(*frame, 65535) : std::nullopt;
    if (styleNumber && (!frame || frameNumber))
      file.Lod = LodSetting{false, static_cast<int>(*styleNumber),
                            frameNumber ? std::optional<int>(static_cast<int>(*frameNumber)) : std::nullopt};
    else
      file.LodUnreadable = true;
  } else if (frame) {
    file.LodUnreadable = true;
  }
}

// The file's name without its folder and extension.
std::string TextureName(std::string_view file) {
  if (size_t slash = file.rfind('\\'); slash != std::string_view::npos) file.remove_prefix(slash + 1);
  if (size_t dot = file.rfind('.'); dot != std::string_view::npos) file = file.substr(0, dot);
  return std::string(file);
}

}  // namespace

ClassFile ReadClassFile(std::string_view text) {
  ClassFile file;
  Parameters import;
  std::vector<ClassSequence> sequences;
  std::map<std::string, std::string_view> textureFiles;  // by upper-case name; the last import counts
  std::map<long, std::string_view> slotTextures;          // the texture name set for a slot
  std::set<std::string> otherCommands;
  for (const ClassLine& line : ReadClassLines(text)) {
    if (line.Command.empty()) {
      ReadDeclaration(line.Text, file);
      continue;
    }
    if (line.Command == "MESH SEQUENCE") {
      sequences.push_back(ReadSequence(line.Rest));
      continue;
    }
    const Parameters parameters = ReadParameters(line.Rest);
    if (line.Command == "MESH IMPORT") {
      import = parameters;
    } else if (line.Command == "MESHMAP SCALE") {
      std::array<std::string, 3>& scale = file.MeshScale.emplace();
      const char* axes[] = {"X", "Y", "Z"};
      for (int axis = 0; axis < 3; axis++) scale[axis] = Parameter(parameters, axes[axis]).value_or("");
    } else if (line.Command == "TEXTURE IMPORT") {
      auto name = Parameter(parameters, "NAME");
      auto path = Parameter(parameters, "FILE");
      if (name && path) textureFiles[UpperCase(*name)] = *path;
    } else if (line.Command == "MESHMAP SETTEXTURE") {
      auto slot = Parameter(parameters, "NUM");
      auto texture = Parameter(parameters, "TEXTURE");
      std::optional<long> number = slot ? ReadCount(*slot) : std::nullopt;
      if (number && texture) slotTextures[*number] = *texture;
    } else if (otherCommands.insert(line.Command).second) {
      file.OtherCommands.push_back(line.Command);
    }
  }

  file.Mesh = Parameter(import, "MESH").value_or("");
  auto zeroTexture = Parameter(import, "ZEROTEX");
  file.ZeroTexture = zeroTexture && *zeroTexture == "1";
  ReadLevelOfDetail(import, file);
  auto named = [&](size_t i, const char* name) { return i < sequences.size() && UpperCase(sequences[i].Name) == name; };
  const size_t skipped = named(0, "ALL") ? (named(1, "STILL") ? 2 : 1) : 0;
  sequences.erase(sequences.begin(), sequences.begin() + skipped);
  file.Sequences = std::move(sequences);
  for (const auto& [slot, texture] : slotTextures) {
    auto path = textureFiles.find(UpperCase(texture));
    if (path == textureFiles.end()) continue;
    std::string name = TextureName(path->second);
    if (!name.empty()) file.Textures[slot] = name;
  }
  return file;
}

std::string ReadClassText(const std::string& prefix) {
  size_t slash = prefix.find_last_of("/\\");
  std::string mesh = prefix.substr(slash == std::string::npos ? 0 : slash + 1);
  std::optional<std::string> text = ReadWholeFile(prefix + ".uc");
  if (!text) text = ReadWholeFile(mesh + ".uc");
  return text.value_or("");
}
