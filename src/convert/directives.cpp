// The script's '#' lines: sequences and rates, and the settings of the
// model and its class file.
#include <algorithm>
#include <cmath>

#include "convert/convert.h"

namespace {

// Adds a line of a directive that adds up, up to the limit.
template <class Line>
void AddLine(std::vector<Line>& lines, Line line, const char* directive) {
  // The check runs before the push, so a list holds at most MaxRepeatedLines entries and the line
  // that would go past the limit stops the run; the directive name only fills the message.
  if (lines.size() >= MaxRepeatedLines) FatalError(Formatted("Too many %s lines in script!\n", directive));
  lines.push_back(std::move(line));
}

// Numbers, count of them, each taken by valid.
std::optional<std::vector<std::string>> Numbers(const char* argument, std::initializer_list<size_t> counts,
                                                bool (*valid)(std::string_view)) {
  // Words are split first, so the count test sees whole words, not characters.
  const std::vector<std::string_view> words = Words(argument);
  // The word count must be one of counts: with {3, 6}, four words give nullopt.
  if (std::find(counts.begin(), counts.end(), words.size()) == counts.end()) return std::nullopt;
  std::vector<std::string> numbers;
  for (std::string_view word : words) {
    // One word that is no script number, or that valid refuses, makes the whole list nullopt. The
    // numbers stay as their script text.
    if (!IsScriptNumber(word) || !valid(word)) return std::nullopt;
    numbers.emplace_back(word);
  }
  return numbers;
}

bool AnyNumber(std::string_view) {
  return true;
}

bool AboveZero(std::string_view number) {
  // The view is copied into a std::string because the decimal reader takes a null-terminated
  // string and a string_view need not end in one.
  return ReadDecimal(std::string(number).c_str()) > 0;
}

bool FromZeroToOne(std::string_view number) {
  const double value = ReadDecimal(std::string(number).c_str());
  // Both ends count, so 0 and 1 pass.
  return value >= 0 && value <= 1;
}

// Keys, none of which is one that the converter writes itself.
bool AreOtherKeys(std::string_view text, bool (*converters)(std::string_view)) {
  const std::optional<std::vector<std::string_view>> keys = ReadKeys(text);
  // Keys that cannot be read give false, and so does any key the predicate claims for the
  // converter's own output.
  return keys && std::none_of(keys->begin(), keys->end(), converters);
}

// "n keys": a slot of 0 to 15 in one or two digits, blanks or tabs, keys.
std::optional<std::pair<int, std::string_view>> SlotOptions(std::string_view text) {
  size_t digits = 0;
  while (digits < text.size() && digits < 3 && text[digits] >= '0' && text[digits] <= '9') digits++;
  const std::optional<long> slot = digits <= 2 ? ReadWholeNumber(text.substr(0, digits), MaxSurfaces - 1) : std::nullopt;
  // "7" alone or "7x" fails here, since a blank or tab must follow the digits; "7 foo" gives slot
  // 7 with the keys "foo".
  if (!slot || digits == text.size() || !IsBlankOrTab(text[digits])) return std::nullopt;
  const std::string_view keys = TrimBlanksAndTabs(text.substr(digits));
  if (!AreOtherKeys(keys, IsConverterTextureKey)) return std::nullopt;
  return std::pair{static_cast<int>(*slot), keys};
}

// The directives of the class file's own lines for the mesh.
bool ApplyClassDirective(const char* line, const std::string& mesh, ScriptSettings& script) {
  std::vector<ClassSequence>& sequences = script.Sequences;
  if (const char* origin = DirectiveArgument(line, "ORIGIN")) {
    std::optional<std::vector<std::string>> numbers = Numbers(origin, {3, 6}, AnyNumber);
    if (!numbers) FatalError("Invalid origin in script!\n");
    // Three numbers are padded with "0" to six, so "1 2 3" is stored as 1 2 3 0 0 0.
    numbers->resize(6, "0");
    script.Origin.emplace();
    std::copy(numbers->begin(), numbers->end(), script.Origin->begin());
  } else if (const char* group = DirectiveArgument(line, "GROUP")) {
    // #GROUP and #NOTIFY belong to the latest #ANIM, so their place in the script decides their
    // sequence.
    if (sequences.empty()) FatalError("#GROUP must follow an #ANIM line!\n");
    if (!IsClassName(TrimBlanksAndTabs(group))) FatalError("Invalid group in script!\n");
    sequences.back().Group = TrimBlanksAndTabs(group);
  } else if (const char* notify = DirectiveArgument(line, "NOTIFY")) {
    if (sequences.empty()) FatalError("#NOTIFY must follow an #ANIM line!\n");
    const std::vector<std::string_view> words = Words(notify);
    // Exactly two words are taken: a number from 0 to 1, then a class name; it is recorded with
    // the current sequence's name.
    if (words.size() != 2 || !IsScriptNumber(words[0]) || !FromZeroToOne(words[0]) || !IsClassName(words[1]))
      FatalError("Invalid notify in script!\n");
    AddLine(script.Notifies, {sequences.back().Name, std::string(words[0]), std::string(words[1])}, "#NOTIFY");
  } else if (const char* import = DirectiveArgument(line, "IMPORT")) {
    if (!AreOtherKeys(TrimBlanksAndTabs(import), IsConverterImportKey)) FatalError("Invalid import options in script!\n");
    // A later #IMPORT replaces the earlier options.
    script.ImportOptions = TrimBlanksAndTabs(import);
  } else if (const char* scale = DirectiveArgument(line, "MESHSCALE")) {
    std::optional<std::vector<std::string>> numbers = Numbers(scale, {3}, AboveZero);
    if (!numbers) FatalError("Invalid mesh scale in script!\n");
    // The three factors are kept as their script text, each already checked to be above zero.
    script.MeshScale = {(*numbers)[0], (*numbers)[1], (*numbers)[2]};
  } else if (const char* texture = DirectiveArgument(line, "TEXTURE")) {
    std::optional<std::pair<int, std::string_view>> options = SlotOptions(TrimBlanksAndTabs(texture));
    if (!options) FatalError("Invalid texture options in script!\n");
    // A later line for the same slot replaces that slot's options.
    script.TextureOptions[options->first] = options->second;
  } else if (const char* exec = DirectiveArgument(line, "EXEC")) {
    const std::string_view text = TrimBlanksAndTabs(exec);
    // Lines that IsMeshOwnCommand matches for this mesh are refused.
    if (!IsScriptText(text) || IsMeshOwnCommand(text, mesh)) FatalError("Invalid exec line in script!\n");
    AddLine(script.ExecLines, std::string(text), "#EXEC");
  } else if (const char* property = DirectiveArgument(line, "PROPERTY")) {
    const std::string_view text = TrimBlanksAndTabs(property);
    // Only the key, as PropertyKey splits it, is tested against the converter's own properties.
    if (!IsScriptText(text) || IsConverterProperty(PropertyKey(text))) FatalError("Invalid property in script!\n");
    AddLine(script.Properties, std::string(text), "#PROPERTY");
  } else {
    // False lets ApplyDirective try its own directives on the line.
    return false;
  }
  return true;
}

}  // namespace

void ApplyDirective(const char* line, int numFrames, const std::string& mesh, ScriptSettings& script, Report& report) {
  // Class-file directives come first; a line that matches no branch in either function changes
  // nothing.
  if (ApplyClassDirective(line, mesh, script)) return;
  std::vector<ClassSequence>& sequences = script.Sequences;
  if (const char* name = DirectiveArgument(line, "ANIM")) {
    if (sequences.size() >= MaxSequences) FatalError("Too many animation sequences - at most 128 are allowed!\n");
    if (HasControlCharacter(name)) FatalError("Invalid character in #ANIM name!\n");
    // The sequence begins at numFrames. MakeClassFile later sets each sequence's frame count from
    // the next one's start.
    sequences.push_back({name, numFrames, 0, std::nullopt});
  } else if (const char* rate = DirectiveArgument(line, "FPS")) {
    if (sequences.empty()) {
      // Unlike #GROUP and #NOTIFY, an early #FPS only warns.
      report.Warn("WARNING - #FPS line before any #ANIM line ignored!\n");
      return;
    }
    // The rate goes to the latest sequence; a second #FPS replaces it.
    sequences.back().Rate = ReadRate(rate);
  } else if (const char* package = DirectiveArgument(line, "PACKAGE")) {
    if (!IsClassName(TrimBlanksAndTabs(package))) FatalError("Invalid package name in script!\n");
    script.Package = TrimBlanksAndTabs(package);
  } else if (const char* parent = DirectiveArgument(line, "EXPANDS")) {
    if (!IsClassName(TrimBlanksAndTabs(parent))) FatalError("Invalid parent class name in script!\n");
    script.Parent = TrimBlanksAndTabs(parent);
  } else if (const char* scale = DirectiveArgument(line, "SCALE")) {
    // Frames of one model cannot have two scales.
    if (script.ObjectLineRead) FatalError("#SCALE must come before the first object!\n");
    const double value = ReadDecimal(scale);
    // Written as a negated test so that NaN, which fails every comparison, is refused along with
    // zero, negatives and infinity.
    if (!(value > 0 && std::isfinite(value))) FatalError("Invalid scale in script!\n");
    script.Scale = value;
  } else if (const char* lod = DirectiveArgument(line, "LOD")) {
    std::optional<LodSetting> setting = ReadLod(TrimBlanksAndTabs(lod));
    if (!setting) FatalError("Invalid LOD setting in script!\n");
    // A later #LOD replaces the earlier one.
    script.Lod = setting;
  }
}
