// The script's '#' lines: sequences and rates, and the settings of the
// model and its class file.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "run/run.h"

// Whitespace from '\t' to '\r' and blanks is skipped first. Then the sign, digits and fraction are
// taken, and an exponent only when a digit follows it: "  -1.5e3x" reads as -1500 and "2e+" reads
// as 2.
double ReadDecimal(const char* text) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) p++;
  const char* start = p;
  if (*p == '+' || *p == '-') p++;
  int digits = 0;
  for (; *p >= '0' && *p <= '9'; p++) digits++;
  if (*p == '.')
    for (p++; *p >= '0' && *p <= '9'; p++) digits++;
  // A sign or point with no digit, as in "-" or "+.", gives 0 without calling strtod.
  if (digits == 0) return 0.0;
  if (*p == 'e' || *p == 'E') {
    const char* exponent = p + 1;
    if (*exponent == '+' || *exponent == '-') exponent++;
    if (*exponent >= '0' && *exponent <= '9') {
      p = exponent;
      while (*p >= '0' && *p <= '9') p++;
    }
  }
  // The span is a plain decimal number, which strtod converts exactly.
  std::string number(start, p);
  return strtod(number.c_str(), nullptr);
}

float ReadRate(const char* text) {
  // The rate is narrowed to float.
  return static_cast<float>(ReadDecimal(text));
}

bool IsClassName(std::string_view text) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  // The first character must be a letter or '_'; a digit there, an empty text or 64 characters
  // fail.
  if (text.empty() || text.size() > 63 || !letter(text[0])) return false;
  for (char c : text)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

// A whole number of decimal digits only, at most limit.
static std::optional<int> ReadWholeNumber(std::string_view text, int limit) {
  // value can never pass limit by more than one step of 10, so a long digit string cannot
  // overflow. "256" against 255 gives none, and "007" gives 7.
  if (text.empty()) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
  }
  return static_cast<int>(value);
}

static bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::optional<LodSetting> ReadLod(std::string_view text) {
  // "off" must match exactly, with case.
  if (text == "off") return LodSetting{true, 0, std::nullopt};
  size_t gap = 0;
  while (gap < text.size() && !IsBlank(text[gap])) gap++;
  size_t next = gap;
  while (next < text.size() && IsBlank(text[next])) next++;
  std::optional<int> style = ReadWholeNumber(text.substr(0, gap), 255);
  if (!style) return std::nullopt;
  if (next == text.size()) return LodSetting{false, *style, std::nullopt};
  // The frame is the whole rest of the text, so "4 12 3" fails on the blank inside it.
  std::optional<int> frame = ReadWholeNumber(text.substr(next), 65535);
  if (!frame) return std::nullopt;
  return LodSetting{false, *style, frame};
}

// The argument of a '#' line whose keyword follows the '#' directly: the
// text after the one character that follows the keyword. Null when the line
// is no such directive.
static const char* Argument(const char* line, const char* keyword) {
  // The keyword must follow the '#' with case, and the one character after it is skipped whatever
  // it is: "#FPS 30" gives "30", and "#FPS" alone gives "".
  const size_t length = strlen(keyword);
  if (strncmp(line + 1, keyword, length) != 0) return nullptr;
  return strlen(line) > length + 1 ? line + length + 2 : "";
}

// Without the blanks and tabs at either end.
static std::string_view Trimmed(const char* text) {
  std::string_view view(text);
  while (!view.empty() && IsBlank(view.front())) view.remove_prefix(1);
  while (!view.empty() && IsBlank(view.back())) view.remove_suffix(1);
  return view;
}

void ApplyDirective(const char* line, int numFrames, ScriptSettings& settings) {
  SequenceTable& sequences = State.Sequences;
  // The name is not trimmed. The sequence starts at the number of frames converted so far.
  if (const char* name = Argument(line, "ANIM")) {
    // LastIndex + 1 is the current count, so the check before the increment keeps the index below
    // MaxSequences.
    if (sequences.LastIndex + 1 >= MaxSequences)
      FatalError("Too many animation sequences - at most 128 are allowed!\n");
    if (HasControlCharacter(name)) FatalError("Invalid character in #ANIM name!\n");
    sequences.LastIndex++;
    sequences.Names[sequences.LastIndex] = name;
    sequences.StartFrames[sequences.LastIndex] = numFrames;
  } else if (const char* rate = Argument(line, "FPS")) {
    // A rate belongs to the latest sequence; with none yet, it is dropped with a warning.
    if (sequences.LastIndex < 0) {
      printf("WARNING - #FPS line before any #ANIM line ignored!\n");
      State.WarningCount++;
      return;
    }
    sequences.Rates[sequences.LastIndex] = ReadRate(rate);
  } else if (const char* package = Argument(line, "PACKAGE")) {
    if (!IsClassName(Trimmed(package))) FatalError("Invalid package name in script!\n");
    // Assigning the trimmed view copies its characters into the setting's string.
    settings.Class.Package = Trimmed(package);
  } else if (const char* parent = Argument(line, "EXPANDS")) {
    if (!IsClassName(Trimmed(parent))) FatalError("Invalid parent class name in script!\n");
    settings.Class.Parent = Trimmed(parent);
  } else if (const char* scale = Argument(line, "SCALE")) {
    // Frames of one model cannot have two scales.
    if (settings.ObjectLineRead) FatalError("#SCALE must come before the first object!\n");
    const double value = ReadDecimal(scale);
    // !(value > 0) also rejects NaN, and isfinite rejects infinities.
    if (!(value > 0 && std::isfinite(value))) FatalError("Invalid scale in script!\n");
    settings.Scale = value;
  } else if (const char* lod = Argument(line, "LOD")) {
    std::optional<LodSetting> setting = ReadLod(Trimmed(lod));
    if (!setting) FatalError("Invalid LOD setting in script!\n");
    // A later #LOD line replaces an earlier one.
    settings.Class.Lod = setting;
  }
}
