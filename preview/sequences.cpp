// The sequence names of a model's class file.
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "preview.h"

// UnrealScript's directives ignore case; word is given in lower case.
static bool SameWord(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < word.size(); i++)
    if (tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  return true;
}

static bool StartsWithWord(std::string_view text, std::string_view word) {
  return text.size() >= word.size() && SameWord(text.substr(0, word.size()), word) &&
         (text.size() == word.size() || isspace(static_cast<unsigned char>(text[word.size()])));
}

static std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  return text;
}

// Takes the leading word if it is word (in any case), then the blanks after it.
static bool TakeWord(std::string_view& text, std::string_view word) {
  if (!StartsWithWord(text, word)) return false;
  text = SkipBlanks(text.substr(word.size()));
  return true;
}

// The KEY=value parameters of a directive, keys in upper case. A value runs
// to the blanks before the next key, so a name may hold blanks.
static std::vector<std::pair<std::string, std::string_view>> Parameters(std::string_view text) {
  std::vector<std::pair<std::string, std::string_view>> parameters;
  for (size_t i = 0; i < text.size(); i++) {
    if (i > 0 && !isspace(static_cast<unsigned char>(text[i - 1]))) continue;
    size_t end = i;
    while (end < text.size() && (isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) end++;
    if (end == i || end == text.size() || text[end] != '=') continue;
    if (!parameters.empty()) {
      std::string_view& previous = parameters.back().second;
      previous = previous.substr(0, text.data() + i - previous.data());
    }
    std::string key(text.substr(i, end - i));
    for (char& c : key) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    parameters.push_back({key, text.substr(end + 1)});
    i = end;
  }
  for (auto& parameter : parameters) {
    std::string_view& value = parameter.second;
    while (!value.empty() && isspace(static_cast<unsigned char>(value.back()))) value.remove_suffix(1);
  }
  return parameters;
}

std::vector<Sequence> ReadSequences(const std::string& text, int frameCount) {
  std::vector<Sequence> sequences;
  size_t next = 0;
  for (size_t start = 0; start < text.size(); start = next) {
    size_t end = text.find('\n', start);
    next = end == std::string::npos ? text.size() : end + 1;
    std::string_view line = SkipBlanks(std::string_view(text).substr(start, next - start));
    if (!(TakeWord(line, "#exec") || TakeWord(line, "#forceexec")) || !TakeWord(line, "mesh") ||
        !TakeWord(line, "sequence"))
      continue;
    std::optional<std::string_view> name;
    std::string_view startFrame;
    for (const auto& [key, value] : Parameters(line)) {
      if (key == "SEQ") name = value;
      if (key == "STARTFRAME") startFrame = value;
    }
    if (!name || SameWord(*name, "all") || SameWord(*name, "still")) continue;
    std::string number(startFrame);
    char* stop = nullptr;
    long frame = strtol(number.c_str(), &stop, 10);
    if (number.empty() || *stop != '\0' || frame < 0 || frame >= frameCount) continue;
    sequences.push_back({std::string(*name), static_cast<int>(frame)});
  }
  return sequences;
}

