// Reading a class file as the engine does: "#exec" or "#forceexec", then the
// command's words, all in any case and any spacing. The file may come from
// another tool, so every value is taken as far as it reads.
#include <cstdlib>
#include <set>

#include "classfile/class_file.h"
#include "core/core.h"
#include "core/platform.h"

namespace {

constexpr size_t NameField = 16;  // the converter pads names to 16 characters

// A line of a class file. Command is a directive's first two words in
// upper case, one blank apart ("MESH SEQUENCE"), Rest what follows them, and
// Directive all that follows the "#exec" or "#forceexec"; Command is empty
// for any other line.
struct ClassLine {
  std::string_view Text;  // without its line end
  std::string Command;
  std::string_view Rest;
  std::string_view Directive;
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
    ClassLine read = {line, "", "", ""};
    if (exec == "#EXEC" || exec == "#FORCEEXEC") {
      read.Directive = TrimBlanksAndTabs(rest);
      const std::string first = UpperCase(TakeWord(rest));
      read.Command = first + " " + UpperCase(TakeWord(rest));
      read.Rest = rest;
    }
    lines.push_back(read);
  }
  return lines;
}

// A KEY=value parameter: the key as written, and the value.
struct Parameter {
  std::string_view Key, Value;
};
using Parameters = std::vector<Parameter>;

// Whether text holds word, in upper case, at at, in any case.
bool HoldsAt(std::string_view text, size_t at, std::string_view word) {
  if (at + word.size() > text.size()) return false;
  for (size_t k = 0; k < word.size(); k++)
    if (UpperCaseOf(text[at + k]) != word[k]) return false;
  return true;
}

// The KEY=value parameters of a directive's rest. A value runs to the
// blanks before the next key, so a name may hold blanks.
Parameters ReadParameters(std::string_view text) {
  Parameters parameters;
  for (size_t i = 0; i < text.size(); i++) {
    if (i > 0 && !IsSpace(text[i - 1])) continue;
    size_t end = i;
    while (end < text.size() && IsKeyCharacter(text[end])) end++;
    if (end == i || end == text.size() || text[end] != '=') continue;
    if (!parameters.empty()) {
      std::string_view& previous = parameters.back().Value;
      previous = previous.substr(0, text.data() + i - previous.data());
    }
    parameters.push_back({text.substr(i, end - i), text.substr(end + 1)});
    i = end;
  }
  for (Parameter& parameter : parameters) {
    std::string_view& value = parameter.Value;
    while (!value.empty() && IsSpace(value.back())) value.remove_suffix(1);
  }
  return parameters;
}

// The value of the first parameter of a key, given in upper case, written
// in any case.
std::optional<std::string_view> Find(const Parameters& parameters, std::string_view key) {
  for (const Parameter& parameter : parameters)
    if (parameter.Key.size() == key.size() && HoldsAt(parameter.Key, 0, key)) return parameter.Value;
  return std::nullopt;
}

// The parameters besides those that drop says the converter writes, as
// KEY=value apart by single blanks.
std::string OtherKeys(const Parameters& parameters, bool (*drop)(std::string_view)) {
  std::string keys;
  for (const Parameter& parameter : parameters) {
    if (drop(parameter.Key)) continue;
    if (!keys.empty()) keys += ' ';
    keys.append(parameter.Key).append("=").append(parameter.Value);
  }
  return keys;
}

// Frame numbers as the converter writes them: up to nine digits.
std::optional<long> ReadCount(std::string_view text) {
  return ReadWholeNumber(text, 999'999'999);
}

// Where a sequence's name lies in a line's rest: from "SEQ=" to the last
// " <next>" after it, so that it may hold blanks; none without both.
std::optional<std::pair<size_t, size_t>> SequenceName(std::string_view rest, std::string_view next) {
  constexpr std::string_view Key = "SEQ=";
  size_t seq = 0;
  while (seq < rest.size() && !(HoldsAt(rest, seq, Key) && (seq == 0 || IsSpace(rest[seq - 1])))) seq++;
  size_t end = rest.size();
  while (end > seq && !HoldsAt(rest, end, next)) end--;
  if (seq == rest.size() || end < seq + Key.size()) return std::nullopt;
  return std::pair{seq + Key.size(), end};
}

// A sequence line: its name, then the parameters after it.
ClassSequence ReadSequence(std::string_view rest, const Parameters& all) {
  ClassSequence sequence;
  sequence.FrameCount = 1;
  const std::optional<std::pair<size_t, size_t>> span = SequenceName(rest, " STARTFRAME=");
  const bool named = span.has_value();
  const Parameters tail = named ? ReadParameters(rest.substr(span->second + 1)) : Parameters{};
  const Parameters& parameters = named ? tail : all;
  if (named) {
    std::string_view name = rest.substr(span->first, span->second - span->first);
    // A short name was padded to its field; a long one is kept whole.
    if (name.size() <= NameField)
      while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    sequence.Name = name;
  } else {
    sequence.Name = Find(all, "SEQ").value_or("");
  }
  if (auto start = Find(parameters, "STARTFRAME")) sequence.StartFrame = ReadCount(*start).value_or(0);
  if (auto count = Find(parameters, "NUMFRAMES")) sequence.FrameCount = ReadCount(*count).value_or(0);
  if (auto rate = Find(parameters, "RATE")) sequence.Rate = static_cast<float>(strtod(std::string(*rate).c_str(), nullptr));
  sequence.Group = Find(parameters, "GROUP").value_or("");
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
    if (words.size() >= 2) file.Class = words[1];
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
  auto off = Find(import, "MLOD");
  auto style = Find(import, "LODSTYLE");
  auto frame = Find(import, "LODFRAME");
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

// Where the default properties are, line by line: after "defaultproperties",
// between "{" and "}".
class PropertyBlock {
 public:
  // The line's property, if it is one.
  std::optional<std::string_view> Take(std::string_view text) {
    const std::string_view line = TrimBlanksAndTabs(text);
    if (state_ == Inside && line.starts_with("}")) state_ = After;
    if (state_ == Inside && !line.empty() && !line.starts_with("//")) return line;
    if (state_ == Named && line.starts_with("{")) state_ = Inside;
    if (state_ == Before && UpperCase(line) == "DEFAULTPROPERTIES") state_ = Named;
    return std::nullopt;
  }

 private:
  enum { Before, Named, Inside, After } state_ = Before;
};

// The lines of the mesh that its import line names, in the converter's own
// commands, read into the value; any other directive is kept as a line.
class MeshLines {
 public:
  MeshLines(const std::vector<ClassLine>& lines, std::string_view modelName, ClassFile& file)
      : lines_(lines), file_(file) {
    // The last import line of the model's own name names the mesh, or else
    // the last import line: a file may import a twin of the mesh after it.
    std::optional<size_t> named;
    for (size_t i = 0; i < lines.size(); i++) {
      if (lines[i].Command != "MESH IMPORT") continue;
      import_ = i;
      if (UpperCase(Find(ReadParameters(lines[i].Rest), "MESH").value_or("")) == UpperCase(modelName)) named = i;
    }
    if (named) import_ = named;
    if (import_) mesh_ = UpperCase(Find(ReadParameters(lines[*import_].Rest), "MESH").value_or(""));
    // The texture imports that the mesh's slots use, wherever they stand.
    for (const ClassLine& line : lines) {
      if (line.Command != "MESHMAP SETTEXTURE") continue;
      const Parameters parameters = ReadParameters(line.Rest);
      if (!Owns(parameters)) continue;
      auto slot = Find(parameters, "NUM");
      auto texture = Find(parameters, "TEXTURE");
      std::optional<long> number = slot ? ReadCount(*slot) : std::nullopt;
      if (number && texture) slotTextures_[*number] = UpperCase(*texture);
    }
    for (const auto& [slot, name] : slotTextures_) imports_[name];
  }

  void Read() {
    std::vector<ClassSequence> sequences;
    std::set<std::string> leftOut;
    PropertyBlock properties;
    for (size_t i = 0; i < lines_.size(); i++) {
      const ClassLine& line = lines_[i];
      if (line.Command.empty()) {
        ReadDeclaration(line.Text, file_);
        if (std::optional<std::string_view> property = properties.Take(line.Text))
          if (!IsConverterProperty(TrimBlanksAndTabs(property->substr(0, property->find('=')))))
            file_.Properties.emplace_back(*property);
        continue;
      }
      Parameters parameters = ReadParameters(line.Rest);
      if (i == import_) {
        ReadImport(parameters);
      } else if (line.Command == "MESH SEQUENCE" && Owns(parameters)) {
        sequences.push_back(ReadSequence(line.Rest, parameters));
      } else if (!TakeOwn(line, parameters) && !TakeTextureImport(line, parameters)) {
        if (IsMeshCommand(line.Command) && Owns(parameters)) {
          if (leftOut.insert(line.Command).second) file_.OtherCommands.push_back(line.Command);
        } else {
          file_.ExecLines.emplace_back(line.Directive);
        }
      }
    }
    // The converter's own All and Still are left out where they open the list.
    auto named = [&](size_t i, const char* name) { return i < sequences.size() && UpperCase(sequences[i].Name) == name; };
    const size_t skipped = named(0, "ALL") ? (named(1, "STILL") ? 2 : 1) : 0;
    sequences.erase(sequences.begin(), sequences.begin() + skipped);
    // A short name lost the blanks it ends with in its padded field; a
    // notification that names it with them gives them back.
    for (ClassSequence& sequence : sequences)
      for (const ClassNotify& notify : file_.Notifies)
        if (sequence.Name.size() < notify.Sequence.size() && notify.Sequence.size() <= NameField &&
            notify.Sequence.starts_with(sequence.Name) &&
            notify.Sequence.find_first_not_of(' ', sequence.Name.size()) == std::string::npos) {
          sequence.Name = notify.Sequence;
          break;
        }
    file_.Sequences = std::move(sequences);
    ReadTextures();
  }

 private:
  // A line of the mesh: one that names it, as mesh or map, in any case; in
  // a file without an import line, every line.
  bool Owns(const Parameters& parameters) const {
    if (!import_) return true;
    for (const char* key : {"MESH", "MESHMAP"})
      if (auto value = Find(parameters, key); value && UpperCase(*value) == mesh_) return true;
    return false;
  }

  void ReadImport(const Parameters& import) {
    file_.Mesh = Find(import, "MESH").value_or("");
    file_.DataFile = Find(import, "DATAFILE").value_or("");
    auto zeroTexture = Find(import, "ZEROTEX");
    file_.ZeroTexture = zeroTexture && *zeroTexture == "1";
    ReadLevelOfDetail(import, file_);
    file_.ImportOptions = OtherKeys(import, IsConverterImportKey);
  }

  // The mesh's origin, notifications, scale and texture slots; false for
  // any other line.
  bool TakeOwn(const ClassLine& line, const Parameters& parameters) {
    if (!Owns(parameters)) return false;
    auto values = [&](std::initializer_list<const char*> keys) {
      std::vector<std::string> read;
      for (const char* key : keys) read.emplace_back(Find(parameters, key).value_or(""));
      return read;
    };
    if (line.Command == "MESH ORIGIN") {
      const auto read = values({"X", "Y", "Z", "PITCH", "YAW", "ROLL"});
      file_.Origin.emplace();
      std::copy(read.begin(), read.end(), file_.Origin->begin());
    } else if (line.Command == "MESH NOTIFY") {
      std::vector<std::string> read = values({"SEQ", "TIME", "FUNCTION"});
      if (const auto span = SequenceName(line.Rest, " TIME="))
        read[0] = line.Rest.substr(span->first, span->second - span->first);
      file_.Notifies.push_back({read[0], read[1], read[2]});
    } else if (line.Command == "MESHMAP SCALE") {
      const auto read = values({"X", "Y", "Z"});
      file_.MeshScale.emplace();
      std::copy(read.begin(), read.end(), file_.MeshScale->begin());
    } else {
      return line.Command == "MESHMAP SETTEXTURE";
    }
    return true;
  }

  // A texture import of a name that the mesh's slots use.
  bool TakeTextureImport(const ClassLine& line, Parameters& parameters) {
    if (line.Command != "TEXTURE IMPORT") return false;
    auto name = Find(parameters, "NAME");
    if (!name) return false;
    auto imports = imports_.find(UpperCase(*name));
    if (imports == imports_.end()) return false;
    imports->second.push_back(std::move(parameters));
    return true;
  }

  // Each slot's texture comes from the last import of its name with a file;
  // the other imports of that name give only their keys.
  void ReadTextures() {
    for (const auto& [slot, name] : slotTextures_) {
      const std::vector<Parameters>& imports = imports_.at(name);
      auto last = std::find_if(imports.rbegin(), imports.rend(), [](const Parameters& p) { return Find(p, "FILE"); });
      if (last == imports.rend()) continue;
      ClassTexture texture{TextureName(*Find(*last, "FILE")), OtherKeys(*last, IsConverterTextureKey), {},
                           std::string(Find(*last, "NAME").value_or(""))};
      if (texture.Name.empty()) continue;
      for (const Parameters& other : imports) {
        const std::string keys = OtherKeys(other, IsConverterTextureKey);
        if (&other != &*last && !keys.empty()) texture.OtherImportKeys.push_back(keys);
      }
      file_.Textures[slot] = std::move(texture);
    }
  }

  const std::vector<ClassLine>& lines_;
  ClassFile& file_;
  std::optional<size_t> import_;
  std::string mesh_;                                   // upper case
  std::map<long, std::string> slotTextures_;           // the upper-case texture name set for a slot
  std::map<std::string, std::vector<Parameters>> imports_;  // by upper-case name: the imports of each
};

}  // namespace

ClassFile ReadClassFile(std::string_view text, std::string_view modelName) {
  ClassFile file;
  const std::vector<ClassLine> lines = ReadClassLines(text);
  MeshLines(lines, modelName, file).Read();
  return file;
}

std::string ClassFileName(std::string_view mesh) {
  return std::string(mesh) + ".uc";
}

std::string ModelName(const std::string& prefix) {
  size_t slash = prefix.find_last_of("/\\");
  return prefix.substr(slash == std::string::npos ? 0 : slash + 1);
}

std::string ReadClassText(const std::string& prefix) {
  std::optional<std::string> text = ReadWholeFile(ClassFileName(prefix));
  if (!text) text = ReadWholeFile(ClassFileName(ModelName(prefix)));
  return text.value_or("");
}
