// The sequence names of a model's class file.
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "preview.h"

// UnrealScript's keywords ignore case; word is given in lower case.
static bool SameWord(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < word.size(); i++)
    if (tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  return true;
}

std::vector<Sequence> ReadSequences(const std::string& text, int frameCount) {
  std::vector<Sequence> sequences;
  for (const ClassLine& line : ReadClassLines(text)) {
    if (line.Command != "MESH SEQUENCE") continue;
    std::optional<std::string_view> name;
    std::string_view startFrame;
    for (const auto& [key, value] : ReadParameters(line.Rest)) {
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

