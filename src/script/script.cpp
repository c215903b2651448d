// Names, lines and directives as a script gives them.
#include "script/script.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/core.h"
#include "core/platform.h"
#include "model/model.h"

// Prefix is the script path cut at ".mfs", so each model file sits beside the script.
std::string ScriptNames::DataPath() const {
  return Prefix + DataFileSuffix;
}

std::string ScriptNames::AnivPath() const {
  return Prefix + AnivFileSuffix;
}

// Keeps Prefix's directory, up to and including its last slash or backslash. When there is none,
// npos + 1 wraps to 0 and the directory is empty. Prefix "models\ship" with "hull" gives
// "models\hull.pcx".
std::string ScriptNames::SkinPath(const std::string& textureName) const {
  return Prefix.substr(0, Prefix.find_last_of("\\/") + 1) + textureName + ".pcx";
}

// ".mfs" is looked for with case, and only in the last component. "dir/ship.mfs" gives Prefix
// "dir/ship" and mesh "ship"; "ship.mfs.bak" also gives mesh "ship".
std::optional<ScriptNames> DeriveScriptNames(std::string_view scriptPath) {
  size_t slash = scriptPath.find_last_of("\\/");
  std::string_view lastComponent = slash == std::string_view::npos ? scriptPath : scriptPath.substr(slash + 1);
  size_t meshEnd = lastComponent.find(ScriptExtension);
  if (meshEnd == std::string_view::npos) return std::nullopt;
  return ScriptNames{std::string(scriptPath.substr(0, scriptPath.find(ScriptExtension))),
                     std::string(lastComponent.substr(0, meshEnd))};
}

std::string ScriptFileName(const std::string& mesh) {
  return mesh + ScriptExtension;
}

// Empty lines, ';' comments and '#' directives are not object lines.
bool IsObjectLine(std::string_view line) {
  return !line.empty() && line[0] != ';' && line[0] != '#';
}

// A null path and a failed open both end the run.
ScriptFile::ScriptFile(const char* path) : file_(path ? OpenInputFile(path) : nullptr) {
  if (!file_) FatalError("Can't open scriptfile!\n");
}

ScriptFile::~ScriptFile() {
  Close();
}

// Goes through ReadChar, so line-end and Ctrl-Z handling applies. It stops at the first mismatch
// and leaves the rest unread.
bool ScriptFile::ReadMagic() {
  for (const char* expected = ScriptMagic; *expected; expected++)
    if (ReadChar() != *expected) return false;
  return true;
}

// Lines that NextObject read ahead are handed out first and in order, so none is lost. A line cut
// by a read error ends the run only when it is reached here.
bool ScriptFile::Next(std::string& line) {
  if (ahead_.empty()) {
    if (ended_) return false;
    ahead_.push_back(ReadLine());
  }
  Line next = std::move(ahead_.front());
  ahead_.pop_front();
  if (next.Failed) FatalError("Error reading scriptfile!\n");
  line = std::move(next.Text);
  return true;
}

// The queue is searched before reading more. Every line read is kept in the queue for Next, and
// reading stops at an object line, at the end, or at a line cut by a read error, which gives none.
std::optional<std::string> ScriptFile::NextObject() {
  for (const Line& line : ahead_)
    if (IsObjectLine(line.Text) && !line.Failed) return line.Text;
  while (!ended_) {
    ahead_.push_back(ReadLine());
    if (ahead_.back().Failed) return std::nullopt;
    if (IsObjectLine(ahead_.back().Text)) return ahead_.back().Text;
  }
  return std::nullopt;
}

void ScriptFile::Close() {
  // file_ is cleared, so the destructor's call after an explicit Close does nothing.
  if (file_) fclose(file_);
  file_ = nullptr;
}

int ScriptFile::ReadChar() {
  if (ended_) return EOF;
  int c = getc(file_);
  // A CR LF pair becomes one '\n'. A lone CR is returned as '\r', and the byte after it is pushed
  // back.
  if (c == '\r') {
    int next = getc(file_);
    if (next == '\n') return '\n';
    if (next != EOF) ungetc(next, file_);
  }
  // failed_ is set again on each read, and is true only when EOF came from a stream error.
  failed_ = c == EOF && ferror(file_);
  // After EOF or Ctrl-Z, ended_ makes every later call return EOF without reading.
  if (c == EOF || c == 0x1A) {
    ended_ = true;
    return EOF;
  }
  return c;
}

// Reads up to and including the next line end, at most MaxLineLength
// characters, and drops the line end. A NUL byte ends the line's text.
ScriptFile::Line ScriptFile::ReadLine() {
  // The zeroed buffer has two bytes beyond MaxLineLength, so the text always ends in a NUL. A
  // 300-character line is returned as 254 characters and then 46.
  char line[MaxLineLength + 2] = {};
  for (int length = 0; length < MaxLineLength;) {
    int c = ReadChar();
    if (c == EOF) break;
    line[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  // strlen stops at the first NUL byte read from the file, which drops the rest of that line.
  size_t length = strlen(line);
  if (length > 0 && line[length - 1] == '\n') line[length - 1] = '\0';
  // The read-error state travels with the line, so the error is reported where the line is used.
  return {line, failed_};
}

// The keyword is compared as a prefix with case, and the one character after it is skipped
// whatever it is. "#LOD 4" gives "4", and "#LOD" alone gives "".
const char* DirectiveArgument(const char* line, const char* keyword) {
  const size_t length = strlen(keyword);
  if (strncmp(line + 1, keyword, length) != 0) return nullptr;
  return strlen(line) > length + 1 ? line + length + 2 : "";
}

std::string DirectiveLine(std::string_view keyword, std::string_view argument) {
  std::string line = "#";
  // ("LOD", "4 2") gives "#LOD 4 2\n".
  line.append(keyword).append(" ").append(argument).append("\n");
  return line;
}

float ReadRate(const char* text) {
  return static_cast<float>(ReadDecimal(text));
}

bool IsClassName(std::string_view text) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (text.empty() || text.size() > 63 || !letter(text[0])) return false;
  for (char c : text)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

// Runs of blanks and tabs separate words, and empty words are dropped: "  a \tb " gives "a" and
// "b".
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  for (size_t i = 0; i < text.size();) {
    while (i < text.size() && IsBlankOrTab(text[i])) i++;
    size_t end = i;
    while (end < text.size() && !IsBlankOrTab(text[end])) end++;
    if (end > i) words.push_back(text.substr(i, end - i));
    i = end;
  }
  return words;
}

// An optional '-', digits, and an optional point that must be followed by digits, at most 31
// characters. "-1.5" passes; "+1", "1.", ".5" and "1e3" fail.
bool IsScriptNumber(std::string_view text) {
  if (text.empty() || text.size() > 31) return false;
  size_t i = text[0] == '-' ? 1 : 0;
  auto digits = [&] {
    const size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') i++;
    return i > start;
  };
  if (!digits()) return false;
  if (i < text.size() && text[i] == '.') {
    i++;
    if (!digits()) return false;
  }
  return i == text.size();
}

namespace {

double Value(std::string_view number) {
  // Copied into a string so that ReadDecimal gets a NUL-terminated text.
  return ReadDecimal(std::string(number).c_str());
}

// #LOD: "off", or a style of 0 to 255 and an optional frame of 0 to 65535 in
// decimal digits, apart by blanks or tabs; none when text is neither.
std::optional<LodSetting> ReadLod(std::string_view text) {
  if (text == "off") return LodSetting{true, 0, std::nullopt};
  size_t gap = 0;
  while (gap < text.size() && !IsBlankOrTab(text[gap])) gap++;
  size_t next = gap;
  while (next < text.size() && IsBlankOrTab(text[next])) next++;
  std::optional<long> style = ReadWholeNumber(text.substr(0, gap), 255);
  if (!style) return std::nullopt;
  // An argument of one word, or one followed only by blanks, gives no frame.
  if (next == text.size()) return LodSetting{false, static_cast<int>(*style), std::nullopt};
  std::optional<long> frame = ReadWholeNumber(text.substr(next), 65535);
  if (!frame) return std::nullopt;
  return LodSetting{false, static_cast<int>(*style), static_cast<int>(*frame)};
}

// Numbers, count of them, each taken by valid.
std::optional<std::vector<std::string>> Numbers(std::string_view argument, std::initializer_list<size_t> counts,
                                                bool (*valid)(std::string_view)) {
  // The word count must be one of counts, and each word must be a script number that valid
  // accepts. The words' text is returned as written, not their values.
  const std::vector<std::string_view> words = Words(argument);
  if (std::find(counts.begin(), counts.end(), words.size()) == counts.end()) return std::nullopt;
  std::vector<std::string> numbers;
  for (std::string_view word : words) {
    if (!IsScriptNumber(word) || !valid(word)) return std::nullopt;
    numbers.emplace_back(word);
  }
  return numbers;
}

bool AnyNumber(std::string_view) {
  return true;
}

// "0.0" and "-2" fail.
bool AboveZero(std::string_view number) {
  return Value(number) > 0;
}

bool IsPrintable(char c, bool blankToo) {
  // Only bytes from 33 to 126 pass, plus the blank when blankToo; bytes above 127 fail whether
  // char is signed or not.
  return c > ' ' ? c <= '~' : blankToo && c == ' ';
}

// A text of #EXEC and #PROPERTY: printable ASCII, at least one character.
bool IsScriptText(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return IsPrintable(c, true); });
}

// The keys of #IMPORT and #TEXTURE: words KEY=value apart by single blanks,
// each KEY of ASCII letters, digits or '_', each value printable characters
// other than a blank. Their KEYs, or none when text is not such keys.
std::optional<std::vector<std::string_view>> ReadKeys(std::string_view text) {
  std::vector<std::string_view> keys;
  for (size_t start = 0;;) {
    // Words are split at single blanks, so two blanks in a row make an empty word. That word has
    // no '=', so the text is refused; an empty text fails the same way.
    const size_t end = std::min(text.find(' ', start), text.size());
    const std::string_view word = text.substr(start, end - start);
    const size_t equals = word.find('=');
    // The '=' may be neither first nor last. Later '=' characters belong to the value: "LODSTYLE=2
    // X=a=b" gives the keys LODSTYLE and X.
    if (equals == std::string_view::npos || equals == 0 || equals + 1 == word.size()) return std::nullopt;
    for (size_t i = 0; i < word.size(); i++) {
      const char c = word[i];
      if (i < equals ? !IsKeyCharacter(c) : i > equals && !IsPrintable(c, false)) return std::nullopt;
    }
    keys.push_back(word.substr(0, equals));
    if (end == text.size()) return keys;
    start = end + 1;
  }
}

// Keys, none of which is one that the converter writes itself.
bool AreOtherKeys(std::string_view text, bool (*converters)(std::string_view)) {
  const std::optional<std::vector<std::string_view>> keys = ReadKeys(text);
  // The keys must read, and converters may claim none of them.
  return keys && std::none_of(keys->begin(), keys->end(), converters);
}

// "n keys": a slot of 0 to 15 in one or two digits, blanks or tabs, keys.
std::optional<std::pair<int, std::string_view>> SlotOptions(std::string_view text) {
  size_t digits = 0;
  while (digits < text.size() && digits < 3 && text[digits] >= '0' && text[digits] <= '9') digits++;
  const std::optional<long> slot = digits <= 2 ? ReadWholeNumber(text.substr(0, digits), MaxSurfaces - 1) : std::nullopt;
  // The slot must be followed by a blank or tab and then keys. "3 FLAGS=x" gives slot 3, while "3"
  // alone or "3FLAGS=x" gives none.
  if (!slot || digits == text.size() || !IsBlankOrTab(text[digits])) return std::nullopt;
  const std::string_view keys = TrimBlanksAndTabs(text.substr(digits));
  if (!AreOtherKeys(keys, IsConverterTextureKey)) return std::nullopt;
  return std::pair{static_cast<int>(*slot), keys};
}

// Whether an #EXEC text would say what the converter writes for the mesh
// itself: one of its commands whose later words name the mesh, or for a
// texture import the name of one of the mesh's textures.
bool IsMeshOwnCommand(std::string_view text, std::string_view mesh) {
  const std::vector<std::string_view> words = Words(text);
  // The first two words, joined by one blank, must form a mesh command, and at least one further
  // word must follow. Every comparison is made in upper case.
  if (words.size() < 3 || !IsMeshCommand(std::string(words[0]) + " " + std::string(words[1]))) return false;
  const bool textureImport = UpperCase(words[0]) == "TEXTURE";
  const std::string upperMesh = UpperCase(mesh);
  for (size_t i = 2; i < words.size(); i++) {
    const std::string word = UpperCase(words[i]);
    if (word == "MESH=" + upperMesh || word == "MESHMAP=" + upperMesh) return true;
    const std::string prefix = "NAME=" + upperMesh + "TEX";
    // For a texture import with mesh "Ship", "NAME=shiptex3" matches, but "NAME=ShipTexA" and
    // "NAME=ShipTex" do not.
    if (textureImport && word.size() > prefix.size() && word.starts_with(prefix) &&
        word.find_first_not_of("0123456789", prefix.size()) == std::string::npos)
      return true;
  }
  return false;
}

// The key that a #PROPERTY text sets: before its first '=', without the
// blanks and tabs at either end.
std::string_view PropertyKey(std::string_view text) {
  // With no '=', the whole trimmed text is the key.
  return TrimBlanksAndTabs(text.substr(0, text.find('=')));
}

template <class Line>
void AddLine(std::vector<Line>& lines, Line line, const char* directive) {
  // Past MaxRepeatedLines lines of one directive, the run ends with that directive's name in the
  // message.
  if (lines.size() >= MaxRepeatedLines) FatalError(Formatted("Too many %s lines in script!\n", directive));
  lines.push_back(std::move(line));
}

// What each directive takes, and what it sets. Takes is given the argument
// as the directive reads it; Apply only arguments that Takes takes.
using Takes = bool (*)(std::string_view argument, std::string_view mesh);
using Apply = void (*)(std::string_view argument, const DirectivePlace& place, ScriptSettings& settings,
                       Report& report);

// #FPS takes any text; a rate without a number reads as 0 and is warned about when applied.
bool Anything(std::string_view, std::string_view) {
  return true;
}

bool TakesName(std::string_view argument, std::string_view) {
  return IsClassName(argument);
}

bool TakesAnimName(std::string_view argument, std::string_view) {
  return !HasControlCharacter(argument);
}

void ApplyAnim(std::string_view argument, const DirectivePlace& place, ScriptSettings& settings, Report&) {
  // The new sequence starts at the number of frames converted so far.
  settings.Sequences.push_back({std::string(argument), place.FramesConverted, 0, std::nullopt});
}

void ApplyFps(std::string_view argument, const DirectivePlace&, ScriptSettings& settings, Report& report) {
  if (settings.Sequences.empty()) {
    report.Warn("WARNING - #FPS line before any #ANIM line ignored!\n");
    return;
  }
  // The rate is stored even when it is not above 0. NaN also fails rate > 0 and is warned about.
  const float rate = ReadRate(std::string(argument).c_str());
  settings.Sequences.back().Rate = rate;
  if (!(rate > 0)) report.Warn("WARNING - #FPS line without a rate above 0 - the sequence has none!\n");
}

void ApplyPackage(std::string_view argument, const DirectivePlace&, ScriptSettings& settings, Report&) {
  settings.Package = argument;
}

void ApplyParent(std::string_view argument, const DirectivePlace&, ScriptSettings& settings, Report&) {
  settings.Parent = argument;
}

void ApplyColourSkin(std::string_view argument, const DirectivePlace&, ScriptSettings& settings, Report&) {
  settings.ColourSkin = argument;
}

bool TakesNothing(std::string_view argument, std::string_view) {
  // Arguments are trimmed first, so "#SKINS   " passes.
  return argument.empty();
}

void ApplySkins(std::string_view, const DirectivePlace&, ScriptSettings& settings, Report&) {
  settings.Skins = true;
}

// #REDUCE: digits only, from 3 to the widest vertex format's limit; the
// run's own format is checked when the line is applied.
constexpr char InvalidReduction[] = "Invalid reduction in script!\n";
constexpr long FewestVertices = 3, MostVertices = 16383;

bool TakesReduction(std::string_view argument, std::string_view) {
  // From 3 to 16383 in digits only: "2" and "16384" fail.
  const std::optional<long> count = ReadWholeNumber(argument, MostVertices);
  return count && *count >= FewestVertices;
}

void ApplyReduction(std::string_view argument, const DirectivePlace& place, ScriptSettings& settings, Report&) {
  // Check has already taken the argument, so the read has a value. The run's own vertex limit is
  // enforced here: a count above place.MaxVertices ends the run.
  const long count = *ReadWholeNumber(argument, MostVertices);
  if (count > place.MaxVertices) FatalError(InvalidReduction);
  settings.Reduce = count;
}

// A number above 0, and nothing after it: "1,5" would read as 1.
bool TakesScale(std::string_view argument, std::string_view) {
  const std::string text(argument);
  const char* end = nullptr;
  // end must reach the text's end, so "1,5" and "2x" fail. The argument is trimmed, so trailing
  // blanks do not count.
  const double value = ReadDecimal(text.c_str(), &end);
  return value > 0 && std::isfinite(value) && *end == '\0';
}

void ApplyScale(std::string_view argument, const DirectivePlace&, ScriptSettings& settings, Report&) {
  settings.Scale = Value(argument);
}

bool TakesLod(std::string_view argument, std::string_view) {
  return ReadLod(argument).has_value();
}

void ApplyLod(std::string_view argument, const DirectivePlace&, ScriptSettings& settings, Report&) {
  settings.Lod = ReadLod(argument);
}

bool TakesOrigin(std::string_view argument, std::string_view) {
  return Numbers(argument, {3, 6}, AnyNumber).has_value();
}

void ApplyOrigin(std::string_view argument, const DirectivePlace&, ScriptSettings& settings, Report&) {
  std::vector<std::string> numbers = *Numbers(argument, {3, 6}, AnyNumber);
  // Three numbers are padded with "0" to six: "1 2 3" becomes 1 2 3 0 0 0.
  numbers.resize(6, "0");
  settings.Origin.emplace();
  std::copy(numbers.begin(), numbers.end(), settings.Origin->begin());
}

void ApplyGroup(std::string_view argument, const DirectivePlace&, ScriptSettings& settings, Report&) {
  // Placement AfterAnim ensures a sequence exists, so back() always has an element.
  settings.Sequences.back().Group = argument;
}

bool TakesNotify(std::string_view argument, std::string_view) {
  const std::vector<std::string_view> words = Words(argument);
  // Two words: a number from 0 to 1, then a class name, as in "0.5 Fire".
  return words.size() == 2 && IsScriptNumber(words[0]) && Value(words[0]) >= 0 && Value(words[0]) <= 1 &&
         IsClassName(words[1]);
}

void ApplyNotify(std::string_view argument, const DirectivePlace&, ScriptSettings& settings, Report&) {
  const std::vector<std::string_view> words = Words(argument);
  // The notify takes the name of the latest sequence.
  AddLine(settings.Notifies, {settings.Sequences.back().Name, std::string(words[0]), std::string(words[1])}, "#NOTIFY");
}

bool TakesImport(std::string_view argument, std::string_view) {
  return AreOtherKeys(argument, IsConverterImportKey);
}

void ApplyImport(std::string_view argument, const DirectivePlace&, ScriptSettings& settings, Report&) {
  settings.ImportOptions = argument;
}

bool TakesMeshScale(std::string_view argument, std::string_view) {
  // Exactly three numbers, each above 0.
  return Numbers(argument, {3}, AboveZero).has_value();
}

void ApplyMeshScale(std::string_view argument, const DirectivePlace&, ScriptSettings& settings, Report&) {
  const std::vector<std::string> numbers = *Numbers(argument, {3}, AboveZero);
  settings.MeshScale = {numbers[0], numbers[1], numbers[2]};
}

bool TakesTexture(std::string_view argument, std::string_view) {
  return SlotOptions(argument).has_value();
}

void ApplyTexture(std::string_view argument, const DirectivePlace&, ScriptSettings& settings, Report&) {
  const auto [slot, keys] = *SlotOptions(argument);
  // A later #TEXTURE line for the same slot replaces the earlier one.
  settings.TextureOptions[slot] = keys;
}

bool TakesExec(std::string_view argument, std::string_view mesh) {
  // Printable text that does not repeat a command the converter writes for this mesh.
  return IsScriptText(argument) && !IsMeshOwnCommand(argument, mesh);
}

void ApplyExec(std::string_view argument, const DirectivePlace&, ScriptSettings& settings, Report&) {
  AddLine(settings.ExecLines, std::string(argument), "#EXEC");
}

bool TakesProperty(std::string_view argument, std::string_view) {
  // Printable text whose key is not one that the converter writes itself.
  return IsScriptText(argument) && !IsConverterProperty(PropertyKey(argument));
}

void ApplyProperty(std::string_view argument, const DirectivePlace&, ScriptSettings& settings, Report&) {
  AddLine(settings.Properties, std::string(argument), "#PROPERTY");
}

// Takes the next word of #CACHE or #MORPH: up to a blank, a tab or one of
// stops, or a text in double quotes, which must close. False when there is
// none, or a quote does not close.
bool TakeWord(std::string_view& text, std::string& word, const char* stops) {
  text = TrimBlanksAndTabs(text);
  if (text.empty()) return false;
  // A quoted word may hold blanks and may be empty: "" gives an empty word and true. text is left
  // just after the closing quote.
  if (text[0] == '"') {
    const size_t close = text.find('"', 1);
    if (close == std::string_view::npos) return false;
    word = text.substr(1, close - 1);
    text.remove_prefix(close + 1);
    return true;
  }
  // Unquoted words stop at a blank, a tab or any stop character. A text starting with a stop, such
  // as "=1", yields an empty word and false.
  const size_t end = std::min(text.find_first_of(std::string(" \t") + stops), text.size());
  word = text.substr(0, end);
  text.remove_prefix(end);
  return !word.empty();
}

// A cache frame number: at most 9 digits.
std::optional<long> CacheFrame(std::string_view text) {
  // Nine digits at most, so any value fits below 999999999.
  return text.size() <= 9 ? ReadWholeNumber(text, 999'999'999) : std::nullopt;
}

// "<file> [<first> <last>] [AXES=ZUP|AXES=YUP]"
std::optional<CacheLine> ReadCacheLine(std::string_view argument) {
  CacheLine line;
  // The path must be followed by the end or a blank or tab, so "\"a b\"x" fails.
  if (!TakeWord(argument, line.Path, "") || (!argument.empty() && !IsBlankOrTab(argument[0]))) return std::nullopt;
  std::vector<std::string_view> words = Words(argument);
  // AXES is taken only as the last word: "\"my file\" 10 20 AXES=YUP" gives the range 10 to 20 and
  // Y up.
  if (!words.empty() && (words.back() == "AXES=ZUP" || words.back() == "AXES=YUP")) {
    line.Axes = words.back() == "AXES=ZUP" ? CacheAxes::ZUp : CacheAxes::YUp;
    words.pop_back();
  }
  // Zero or two frame words remain, and first may not exceed last: "20 10" fails.
  if (words.size() == 2) {
    const std::optional<long> first = CacheFrame(words[0]), last = CacheFrame(words[1]);
    if (!first || !last || *first > *last) return std::nullopt;
    line.Range = {*first, *last};
  } else if (!words.empty()) {
    return std::nullopt;
  }
  return line;
}

bool TakesCache(std::string_view argument, std::string_view) {
  return ReadCacheLine(argument).has_value();
}

std::optional<FrameLine> CacheFrames(std::string_view argument) {
  // Check has already taken the argument, so the line reads.
  return *ReadCacheLine(argument);
}

// "<name>[=<weight>] ...", each name a word or a text in quotes.
std::optional<MorphLine> ReadMorphLine(std::string_view argument) {
  // The whole argument is kept with the maps.
  MorphLine line{std::string(argument), {}};
  for (std::string_view rest = argument; !TrimBlanksAndTabs(rest).empty();) {
    std::string name;
    if (!TakeWord(rest, name, "=")) return std::nullopt;
    double weight = 1;
    // A name without '=' has weight 1. After '=' a script number must follow, so "a=" and "a=x"
    // fail: "smile=0.5 \"brow up\"" gives smile at 0.5 and "brow up" at 1.
    if (!rest.empty() && rest[0] == '=') {
      rest.remove_prefix(1);
      const size_t end = std::min(rest.find_first_of(" \t"), rest.size());
      if (!IsScriptNumber(rest.substr(0, end))) return std::nullopt;
      weight = Value(rest.substr(0, end));
      rest.remove_prefix(end);
    }
    // A quoted name must be followed by '=', a blank or tab, or the end, so "\"a\"b" fails.
    if (!rest.empty() && !IsBlankOrTab(rest[0])) return std::nullopt;
    line.Maps.emplace_back(std::move(name), weight);
  }
  // An argument of only blanks gives no maps and fails.
  if (line.Maps.empty()) return std::nullopt;
  return line;
}

bool TakesMorph(std::string_view argument, std::string_view) {
  return ReadMorphLine(argument).has_value();
}

std::optional<FrameLine> MorphFrames(std::string_view argument) {
  return *ReadMorphLine(argument);
}

// Whether a line may stand where it does; the message when it may not.
struct Placement {
  // A null Allowed, as the table's {} entries have, lets the line stand anywhere.
  bool (*Allowed)(const DirectivePlace& place, const ScriptSettings& settings);
  const char* Message;
};

bool AfterAnim(const DirectivePlace&, const ScriptSettings& settings) {
  return !settings.Sequences.empty();
}

bool BeforeObjects(const DirectivePlace& place, const ScriptSettings&) {
  return !place.ObjectLineRead;
}

bool RoomForSequence(const DirectivePlace&, const ScriptSettings& settings) {
  // Checked before the #ANIM line adds its sequence, so there are never more than MaxSequences.
  return settings.Sequences.size() < MaxSequences;
}

bool AfterBase(const DirectivePlace& place, const ScriptSettings&) {
  return place.BaseConverted;
}

// A directive: its keyword, matched with case right after the '#'; whether
// it drops the blanks and tabs around its argument; where it may stand; the
// message for an argument it does not take; and its handler, which sets
// settings or gives frames.
struct Directive {
  const char* Keyword;
  bool Trimmed;
  Placement Place;
  const char* Invalid;
  Takes Check;
  Apply Set;
  // Set only for CACHE and MORPH, whose Set is null; ApplyDirective returns their frames before it
  // would call Set.
  std::optional<FrameLine> (*Frames)(std::string_view argument) = nullptr;
};

// Searched in order, and the first keyword the line starts with after its '#' is taken. ANIM and
// FPS keep their blanks, so an #ANIM name keeps leading and trailing blanks.
const Directive Directives[] = {
    {"ORIGIN", true, {}, "Invalid origin in script!\n", TakesOrigin, ApplyOrigin},
    {"GROUP", true, {AfterAnim, "#GROUP must follow an #ANIM line!\n"}, "Invalid group in script!\n", TakesName,
     ApplyGroup},
    {"NOTIFY", true, {AfterAnim, "#NOTIFY must follow an #ANIM line!\n"}, "Invalid notify in script!\n", TakesNotify,
     ApplyNotify},
    {"IMPORT", true, {}, "Invalid import options in script!\n", TakesImport, ApplyImport},
    {"MESHSCALE", true, {}, "Invalid mesh scale in script!\n", TakesMeshScale, ApplyMeshScale},
    {"TEXTURE", true, {}, "Invalid texture options in script!\n", TakesTexture, ApplyTexture},
    {"EXEC", true, {}, "Invalid exec line in script!\n", TakesExec, ApplyExec},
    {"PROPERTY", true, {}, "Invalid property in script!\n", TakesProperty, ApplyProperty},
    {"ANIM", false, {RoomForSequence, "Too many animation sequences - at most 128 are allowed!\n"},
     "Invalid character in #ANIM name!\n", TakesAnimName, ApplyAnim},
    {"FPS", false, {}, nullptr, Anything, ApplyFps},
    {"PACKAGE", true, {}, "Invalid package name in script!\n", TakesName, ApplyPackage},
    {"EXPANDS", true, {}, "Invalid parent class name in script!\n", TakesName, ApplyParent},
    {"SCALE", true, {BeforeObjects, "#SCALE must come before the first object!\n"}, "Invalid scale in script!\n",
     TakesScale, ApplyScale},
    {"LOD", true, {}, "Invalid LOD setting in script!\n", TakesLod, ApplyLod},
    {"COLORSKIN", true, {BeforeObjects, "#COLORSKIN must come before the first object!\n"},
     "Invalid colour skin name in script!\n", TakesName, ApplyColourSkin},
    {"REDUCE", true, {BeforeObjects, "#REDUCE must come before the first object!\n"}, InvalidReduction,
     TakesReduction, ApplyReduction},
    {"SKINS", true, {BeforeObjects, "#SKINS must come before the first object!\n"}, "Invalid #SKINS line in script!\n",
     TakesNothing, ApplySkins},
    {"CACHE", true, {AfterBase, "#CACHE before the first converted object!\n"}, "Invalid cache in script!\n",
     TakesCache, nullptr, CacheFrames},
    {"MORPH", true, {AfterBase, "#MORPH before the first converted object!\n"}, "Invalid morph in script!\n",
     TakesMorph, nullptr, MorphFrames},
};

// The directive of a '#' line, and its argument as the directive reads it.
const Directive* FindDirective(const char* line, std::string_view& argument) {
  for (const Directive& directive : Directives) {
    const char* text = DirectiveArgument(line, directive.Keyword);
    if (!text) continue;
    // The text after the keyword's following character, either trimmed or as it stands.
    argument = directive.Trimmed ? TrimBlanksAndTabs(text) : std::string_view(text);
    return &directive;
  }
  return nullptr;
}

}  // namespace

// Placement is checked first, then the argument, and only then is the directive applied. A line
// that breaks either check ends the run with that directive's message. CACHE and MORPH give their
// frame line; every other directive gives none.
std::optional<FrameLine> ApplyDirective(const char* line, const DirectivePlace& place, ScriptSettings& settings,
                                        Report& report) {
  std::string_view argument;
  const Directive* directive = FindDirective(line, argument);
  if (!directive) {
    // A '#' and a letter looks like a directive mistyped; other '#' lines
    // are comments.
    const char first = line[0] ? line[1] : '\0';
    if ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'))
      report.Warn("WARNING - Unknown directive %.*s ignored!\n", static_cast<int>(strcspn(line, " \t")), line);
    return std::nullopt;
  }
  if (directive->Place.Allowed && !directive->Place.Allowed(place, settings)) FatalError(directive->Place.Message);
  if (!directive->Check(argument, place.Mesh)) FatalError(directive->Invalid);
  if (directive->Frames) return directive->Frames(argument);
  directive->Set(argument, place, settings, report);
  return std::nullopt;
}

std::string QuotedWord(std::string_view word) {
  // A word is quoted only when it holds a blank, tab or '=' or starts with '"'. An empty word
  // comes back empty and unquoted.
  if (word.find_first_of(" \t=") == std::string_view::npos && (word.empty() || word[0] != '"'))
    return std::string(word);
  std::string quoted = "\"";
  quoted.append(word).append("\"");
  return quoted;
}

bool DirectiveTakes(std::string_view keyword, std::string_view argument, std::string_view mesh) {
  // The line as the script would hold it, read back.
  std::string line = DirectiveLine(keyword, argument);
  line.pop_back();
  // A line longer than MaxLineLength would be split on reading. The explicit length of 2 puts NUL
  // into the set along with '\n'.
  if (line.size() > MaxLineLength || line.find_first_of(std::string_view("\n\0", 2)) != std::string::npos) return false;
  std::string_view read;
  const Directive* directive = FindDirective(line.c_str(), read);
  // The line must read back as the same keyword and the same argument. An argument with blanks at
  // either end therefore fails for a trimmed directive, even when Check would take it.
  return directive && directive->Keyword == keyword && read == argument && directive->Check(argument, mesh);
}
