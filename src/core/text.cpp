// Text and numbers as the tool reads them, and the error that stops a run.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "core/core.h"

// Throws RunError rather than exiting; only a RunTool further up the stack turns the message into
// output and a status.
void FatalError(std::string message) {
  throw RunError{std::move(message)};
}

int RunTool(const char* name, int (*run)(int argc, char** argv), int argc, char** argv) {
  std::string message;
  try {
    return run(argc, argv);
  } catch (const RunError& error) {
    message = error.Message;
  } catch (const std::bad_alloc&) {
    message = std::string(OutOfMemory, strlen(OutOfMemory) - 1);
  }
  // Only RunError and std::bad_alloc end here; any other exception passes on to RunTool's caller.
  fprintf(stderr, "%s: %s\n", name, message.c_str());
  return FatalStatus;
}

std::string Formatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  // The first vsnprintf only measures and uses up args, so the copy feeds the second pass. The +1
  // lets it write its terminating zero at data()[size()], e.g. "%d" with 42 measures 2 and writes
  // "42" and the zero.
  std::string text(vsnprintf(nullptr, 0, format, args), '\0');
  vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  va_end(args);
  return text;
}

// Tab, newline and DEL all count; bytes 0x80 and above do not, as the loop reads them unsigned.
bool HasControlCharacter(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

template <class Drop>
static std::string_view Trim(std::string_view text, Drop drop) {
  while (!text.empty() && drop(text.front())) text.remove_prefix(1);
  while (!text.empty() && drop(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view TrimSpace(std::string_view text) {
  return Trim(text, IsSpace);
}

std::string_view TrimBlanksAndTabs(std::string_view text) {
  return Trim(text, IsBlankOrTab);
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperCaseOf(c);
  return upper;
}

// Takes only an optional sign, digits, an optional fraction and an exponent that has digits: "-.5"
// gives -0.5, "1.5e" gives 1.5 with end before the 'e'. Text without digits returns 0 and leaves
// end at text.
double ReadDecimal(const char* text, const char** end) {
  if (end) *end = text;
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) p++;
  const char* start = p;
  if (*p == '+' || *p == '-') p++;
  int digits = 0;
  for (; *p >= '0' && *p <= '9'; p++) digits++;
  if (*p == '.')
    for (p++; *p >= '0' && *p <= '9'; p++) digits++;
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
  if (end) *end = p;
  std::string number(start, p);
  return strtod(number.c_str(), nullptr);
}

// Digits only, no sign or spaces; leading zeros are kept, so "0255" with limit 255 gives 255,
// while "256" gives nothing. The check after each digit stops the sum before it can grow past
// limit × 10 + 9.
std::optional<long> ReadWholeNumber(std::string_view text, long limit) {
  if (text.empty()) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
  }
  return value;
}
