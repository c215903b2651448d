// Names, numbers and directive arguments as a script gives them.
#include "script/script.h"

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
