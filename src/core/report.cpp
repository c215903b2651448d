// Warnings, progress and the chunk trace, on standard output.
#include <cstdarg>
#include <cstdio>

#include "core/core.h"

// Each printed warning is counted; while silent, nothing is printed or counted.
void Report::Warn(const char* format, ...) {
  if (silent_) return;
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
  warnings_++;
}

void Report::Say(const char* format, ...) {
  if (silent_) return;
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
}

void Report::Trace(const char* format, ...) {
  // Trace needs debug on as well as silent off.
  if (!debug_ || silent_) return;
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
}

void Report::PrintWarningSummary() const {
  if (warnings_ == 0) {
    printf("\nSuccess!\n");
    return;
  }
  // The count picks the plural, so 1 prints "1 WARNING!" and 3 prints "3 WARNINGS!".
  printf("\n%d WARNING", warnings_);
  printf(warnings_ > 1 ? "S!\n" : "!\n");
}
