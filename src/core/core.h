// What every subsystem may use besides the run state: the fatal path, the
// pause at exit, the warning summary and the checks on outside input.
#pragma once

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "core/state.h"

// The exit status of a run that failed.
constexpr int FatalStatus = 255;

// Prints the message and a line end, closes the script, releases the frame,
// pauses when asked and ends the process with FatalStatus.
[[noreturn]] void FatalError(const char* message);

// Called by FatalError in place of ending the process, when set. A harness
// that must outlive a fatal error (a fuzzer) sets it and never returns from it.
extern void (*FatalErrorHook)();

// 0 without -w; else prompts and returns the byte of the key pressed.
int WaitForKey();

void PrintWarningSummary();

// True when text holds a byte 0x01-0x1F or 0x7F: names written into the class
// file must not break its lines.
bool HasControlCharacter(std::string_view text);

// Gives array room for count more elements, ending the run with message when
// memory runs out. It grows at least twofold, so that arrays filled chunk by
// chunk are copied a logarithmic number of times.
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
