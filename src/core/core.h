// What every layer and program may use: byte order, the error that stops a
// run, the report of warnings and trace lines, text and number helpers, and
// the run's settings. The operating system's pieces are in platform.h.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Byte order: object files are read big-endian, model files written and read
// little-endian, always byte by byte. Inline: they run for every number of
// every file.

inline uint16_t SwapWord(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

inline uint32_t SwapLong(const uint8_t* bytes) {
  return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

inline float SwapFloat(const uint8_t* bytes) {
  return std::bit_cast<float>(SwapLong(bytes));
}

// IFF sizes are padded to even; 64 bits, so that no 32-bit size overflows.
inline int64_t PadToEven(int64_t n) {
  return n + (n & 1);
}

// On a little-endian host the value's own bytes are the file's: one store.
inline void PutLittleWord(uint8_t* out, uint16_t value) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &value, sizeof value);
  } else {
    out[0] = static_cast<uint8_t>(value);
    out[1] = static_cast<uint8_t>(value >> 8);
  }
}

inline void PutLittleLong(uint8_t* out, uint32_t value) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &value, sizeof value);
  } else {
    PutLittleWord(out, static_cast<uint16_t>(value));
    PutLittleWord(out + 2, static_cast<uint16_t>(value >> 16));
  }
}

inline uint16_t GetLittleWord(const uint8_t* in) {
  return static_cast<uint16_t>(in[0] | in[1] << 8);
}

inline uint32_t GetLittleLong(const uint8_t* in) {
  return GetLittleWord(in) | uint32_t(GetLittleWord(in + 2)) << 16;
}

// The one way a run stops early: each program catches it at its top, prints
// the message exactly as it stands and ends with FatalStatus.
struct RunError {
  std::string Message;
};

constexpr int FatalStatus = 255;

// What a program says when memory runs out where no message of its own is
// given.
constexpr char OutOfMemory[] = "Out of memory!\n";

[[noreturn]] void FatalError(std::string message);

// The top of a program that tells its errors on standard error, as
// "<name>: <message>": runs run and returns its status, or FatalStatus when
// it stops with a RunError or runs out of memory.
int RunTool(const char* name, int (*run)(int argc, char** argv), int argc, char** argv);

// Gives array room for count more elements, stopping the run with message
// when memory runs out. It grows at least twofold, so that arrays filled
// chunk by chunk are copied a logarithmic number of times.
template <class T>
void ReserveMore(std::vector<T>& array, size_t count, const char* message) {
  if (array.size() + count <= array.capacity()) return;
  try {
    array.reserve(std::max(array.size() + count, 2 * array.capacity()));
  } catch (const std::bad_alloc&) {
    FatalError(message);
  } catch (const std::length_error&) {
    FatalError(message);
  }
}

// Empties array and gives it room for count elements in one allocation.
template <class T>
void ReserveArray(std::vector<T>& array, size_t count, const char* message) {
  array.clear();
  ReserveMore(array, count, message);
}

#if defined(__GNUC__)
#define MDLFAB_PRINTF(string, first) __attribute__((format(printf, string, first)))
#else
#define MDLFAB_PRINTF(string, first)
#endif

// What a run tells on standard output besides its fixed lines: progress,
// warnings, which it counts, and with -d a trace of every chunk read. One
// is made per run and handed to every stage that may warn; a silent one,
// for work done again, tells and counts nothing.
class Report {
 public:
  explicit Report(bool debug = false, bool silent = false) : debug_(debug), silent_(silent) {}
  bool Debug() const { return debug_; }
  // Prints the warning, printf-formatted, and counts it.
  void Warn(const char* format, ...) MDLFAB_PRINTF(2, 3);
  // Prints a progress line.
  void Say(const char* format, ...) MDLFAB_PRINTF(2, 3);
  // Prints only with -d.
  void Trace(const char* format, ...) MDLFAB_PRINTF(2, 3);
  int WarningCount() const { return warnings_; }
  // The verdict: "Success!", or how many warnings there were.
  void PrintWarningSummary() const;

 private:
  bool debug_, silent_;
  int warnings_ = 0;
};

// Vectors in three dimensions, in double precision.
using Vec3 = std::array<double, 3>;

inline Vec3 Minus(const Vec3& a, const Vec3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

inline double Dot(const Vec3& a, const Vec3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Text.

// printf into a string.
std::string Formatted(const char* format, ...) MDLFAB_PRINTF(1, 2);

// True when text holds a byte 0x01-0x1F or 0x7F: names written into the
// class file must not break its lines.
bool HasControlCharacter(std::string_view text);

// C's isspace in the C locale: blank, tab and the line, page and
// vertical-tab ends. Inline, as readers of long files ask it of every byte.
inline bool IsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
inline bool IsBlankOrTab(char c) {
  return c == ' ' || c == '\t';
}

// Without what those say at either end.
std::string_view TrimSpace(std::string_view text);
std::string_view TrimBlanksAndTabs(std::string_view text);

// A character of the key of a KEY=value word: an ASCII letter or digit, or
// '_'.
inline bool IsKeyCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// ASCII letters in upper case, as C's toupper in the C locale.
inline char UpperCaseOf(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string UpperCase(std::string_view text);

// Numbers.

// The leading decimal number of text (blanks, sign, digits, point, exponent)
// in double precision, 0 when it has none. Where end is given, it is set to
// the first character after the number, or to text when there is none.
double ReadDecimal(const char* text, const char** end = nullptr);

// A number of decimal digits only, at most limit; none otherwise.
std::optional<long> ReadWholeNumber(std::string_view text, long limit);

// printf's "%0<width>.<decimals>f", rounding halves of the exact value away
// from zero. Used for every number printed with decimals.
std::string FormatFixed(double value, int decimals, size_t width = 0);
// printf's "%g" with the same rounding and a three-digit exponent.
std::string FormatGeneral(double value);
