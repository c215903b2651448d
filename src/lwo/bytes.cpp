/*
 * Rounds sizes up to even, and measures an open file's length while keeping its position; -1 on
 * failure.
 */
#include "lwo/lwo.h"

int64_t PadToEven(int64_t n) {
  return n + (n & 1);
}

long GetFileLength(FILE* file) {
  long position = ftell(file);
  if (position < 0 || fseek(file, 0, SEEK_END) != 0) return -1;
  long length = ftell(file);
  if (fseek(file, position, SEEK_SET) != 0) return -1;
  return length;
}
