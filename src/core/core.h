// What every subsystem may use besides the run state: the fatal path, the
// pause at exit, the warning summary and the checks on outside input.
#pragma once

#include <new>
#include <string_view>
#include <vector>

#include "core/state.h"

// Prints the message and a line end, closes the script, releases the frame,
// pauses when asked and ends the process with status 255.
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

// Gives array room for count more elements in one allocation, ending the
// run with message when memory runs out.
template <class T>
void ReserveMore(std::vector<T>& array, size_t count, const char* message) {
  try {
    array.reserve(array.size() + count);
  } catch (const std::bad_alloc&) {
    FatalError(message);
  }
}

// Empties array and gives it room for count elements in one allocation.
template <class T>
void ReserveArray(std::vector<T>& array, size_t count, const char* message) {
  array.clear();
  ReserveMore(array, count, message);
}
