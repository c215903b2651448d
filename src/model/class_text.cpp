// Reading a class file's directives as the engine does: "#exec" or
// "#forceexec", then the command's words, all in any case and any spacing.
#include <cctype>

#include "model/model.h"

// Splits a class file's text into lines and reads each as the engine does: when its first word is
// "#exec" or "#forceexec" in any case, the next two words, upper-cased and joined by a space, form
// the command, and the remainder, starting at its first non-blank, is kept as the command's
// arguments. ReadParameters cuts such a remainder into NAME=value pairs. TakeWord consumes a word
// and the blanks after it, so consecutive calls walk the line word by word. The values
// ReadParameters returns are views into its text, which must outlive them.
static bool IsBlank(char c) {
  return isspace(static_cast<unsigned char>(c)) != 0;
}

static std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

// Takes the leading word, up to a blank, and the blanks after it.
static std::string_view TakeWord(std::string_view& text) {
  size_t end = 0;
  while (end < text.size() && !IsBlank(text[end])) end++;
  std::string_view word = text.substr(0, end);
  text = SkipBlanks(text.substr(end));
  return word;
}

static std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return upper;
}

std::vector<ClassLine> ReadClassLines(std::string_view text) {
  std::vector<ClassLine> lines;
  // The last line needs no newline, and a text ending in '\n' yields no empty line after it.
  for (size_t start = 0, next; start < text.size(); start = next) {
    size_t end = text.find('\n', start);
    next = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(start, (end == std::string_view::npos ? text.size() : end) - start);
    // Dropping a trailing CR makes CRLF files read like LF ones.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view rest = SkipBlanks(line);
    const std::string exec = UpperCase(TakeWord(rest));
    ClassLine read = {line, "", ""};
    if (exec == "#EXEC" || exec == "#FORCEEXEC") {
      const std::string first = UpperCase(TakeWord(rest));
      // Missing words are empty: "#exec mesh" gives the command "MESH " with a trailing space.
      read.Command = first + " " + UpperCase(TakeWord(rest));
      read.Rest = rest;
    }
    lines.push_back(read);
  }
  return lines;
}

std::vector<std::pair<std::string, std::string_view>> ReadParameters(std::string_view text) {
  std::vector<std::pair<std::string, std::string_view>> parameters;
  for (size_t i = 0; i < text.size(); i++) {
    // A name starts only at the text's start or after a blank, so "a=b=c" yields the single
    // parameter A with value "b=c".
    if (i > 0 && !IsBlank(text[i - 1])) continue;
    size_t end = i;
    while (end < text.size() && (isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) end++;
    // At least one letter, digit or underscore must come right before '=': "x =1" holds no
    // parameter.
    if (end == i || end == text.size() || text[end] != '=') continue;
    if (!parameters.empty()) {
      std::string_view& previous = parameters.back().second;
      // Each value first runs to the end of the text; the next name cuts it where that name
      // begins, so "A=1 B=2" gives A "1 " (trimmed below to "1") and B "2". Repeated names are all
      // kept, in order.
      previous = previous.substr(0, text.data() + i - previous.data());
    }
    parameters.push_back({UpperCase(text.substr(i, end - i)), text.substr(end + 1)});
    i = end;
  }
  for (auto& parameter : parameters) {
    std::string_view& value = parameter.second;
    while (!value.empty() && IsBlank(value.back())) value.remove_suffix(1);
  }
  return parameters;
}
