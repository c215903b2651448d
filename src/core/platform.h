// The few things this tool needs from the operating system beyond standard C++.
#pragma once

#include <cstdint>
#include <cstdio>

// Opens a file for binary reading; a directory is not a file that opens.
FILE* OpenInputFile(const char* path);

// Flushes and closes a file written to; true only when that succeeds and
// written (the writes before) is true.
bool CloseWrittenFile(FILE* file, bool written);

// Length of an open file, or -1 when it cannot be learnt.
int64_t GetFileLength(FILE* file);

// Reads one key press without echo and without Enter when standard input is a
// terminal, else one byte. Returns the byte, or 0 at end of input or on error.
int ReadKeyPress();
