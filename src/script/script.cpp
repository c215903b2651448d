// Names, numbers and directive arguments as a script gives them.
#include "script/script.h"

#include <algorithm>
#include <cstring>

#include "core/core.h"

std::optional<ScriptNames> DeriveScriptNames(std::string_view scriptPath) {
  size_t slash = scriptPath.find_last_of("\\/");
  std::string_view lastComponent = slash == std::string_view::npos ? scriptPath : scriptPath.substr(slash + 1);
  size_t meshEnd = lastComponent.find(ScriptExtension);
  if (meshEnd == std::string_view::npos) return std::nullopt;
  std::string prefix(scriptPath.substr(0, scriptPath.find(ScriptExtension)));
  return ScriptNames{prefix + "_d.3d", prefix + "_a.3d", std::string(lastComponent.substr(0, meshEnd))};
}

const char* DirectiveArgument(const char* line, const char* keyword) {
  const size_t length = strlen(keyword);
  if (strncmp(line + 1, keyword, length) != 0) return nullptr;
  return strlen(line) > length + 1 ? line + length + 2 : "";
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

std::optional<LodSetting> ReadLod(std::string_view text) {
  if (text == "off") return LodSetting{true, 0, std::nullopt};
  size_t gap = 0;
  while (gap < text.size() && !IsBlankOrTab(text[gap])) gap++;
  size_t next = gap;
  while (next < text.size() && IsBlankOrTab(text[next])) next++;
  std::optional<long> style = ReadWholeNumber(text.substr(0, gap), 255);
  if (!style) return std::nullopt;
  if (next == text.size()) return LodSetting{false, static_cast<int>(*style), std::nullopt};
  std::optional<long> frame = ReadWholeNumber(text.substr(next), 65535);
  if (!frame) return std::nullopt;
  return LodSetting{false, static_cast<int>(*style), static_cast<int>(*frame)};
}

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

static bool IsPrintable(char c, bool blankToo) {
  return c > ' ' ? c <= '~' : blankToo && c == ' ';
}

bool IsScriptText(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return IsPrintable(c, true); });
}

std::optional<std::vector<std::string_view>> ReadKeys(std::string_view text) {
  std::vector<std::string_view> keys;
  for (size_t start = 0;;) {
    const size_t end = std::min(text.find(' ', start), text.size());
    const std::string_view word = text.substr(start, end - start);
    const size_t equals = word.find('=');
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

bool IsMeshOwnCommand(std::string_view text, std::string_view mesh) {
  const std::vector<std::string_view> words = Words(text);
  if (words.size() < 3 || !IsMeshCommand(std::string(words[0]) + " " + std::string(words[1]))) return false;
  const bool textureImport = UpperCase(words[0]) == "TEXTURE";
  const std::string upperMesh = UpperCase(mesh);
  for (size_t i = 2; i < words.size(); i++) {
    const std::string word = UpperCase(words[i]);
    if (word == "MESH=" + upperMesh || word == "MESHMAP=" + upperMesh) return true;
    const std::string prefix = "NAME=" + upperMesh + "TEX";
    if (textureImport && word.size() > prefix.size() && word.starts_with(prefix) &&
        word.find_first_not_of("0123456789", prefix.size()) == std::string::npos)
      return true;
  }
  return false;
}

std::string_view PropertyKey(std::string_view text) {
  return TrimBlanksAndTabs(text.substr(0, text.find('=')));
}
