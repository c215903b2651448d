// The few things the programs need from the operating system beyond
// standard C++: one file for POSIX systems, one for Windows. Paths are UTF-8
// on both.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// First thing in main: standard input and output in binary mode, so that
// the bytes printed are the same on every system, and on Windows the
// arguments in UTF-8.
void StartProcess(int& argc, char**& argv);

// Opens a regular file for binary reading, without waiting: a directory, a
// FIFO, a socket or a device does not open.
FILE* OpenInputFile(const char* path);

// Opens a path as written on Windows, where '\' separates directories as
// '/' does, for binary reading.
FILE* OpenWindowsPath(const char* path);

// Opens a file for writing in a binary mode ("wb", "ab", "r+b").
FILE* OpenOutputFile(const char* path, const char* mode);

// Flushes and closes a file written to; true only when that succeeds and
// written (the writes before) is true.
inline bool CloseWrittenFile(FILE* file, bool written) {
  written = fflush(file) == 0 && written;
  return fclose(file) == 0 && written;
}

// Length of an open file, or -1 when it cannot be learnt.
int64_t GetFileLength(FILE* file);

// Reads one key press without echo and without Enter when standard input is a
// terminal, else one byte. Returns the byte, or 0 at end of input or on error.
int ReadKeyPress();

// A new file beside path, for writing, whose name is put in scratchPath; null
// when it cannot be made.
FILE* CreateScratchFile(const std::string& path, std::string& scratchPath);

// Renames from onto to, replacing a file there.
bool MoveOnto(const std::string& from, const std::string& to);

bool RemoveFile(const std::string& path);

// Makes the directory unless it is there; false when it cannot be made or a
// file that is no directory has the name.
bool MakeDirectory(const std::string& path);

// The names in a directory, "." and ".." left out; none when it cannot be
// read.
std::vector<std::string> ListDirectory(const std::string& path);

// The whole of a regular file, or none when there is no such file or it
// cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// Writes a file whole or not at all: write fills a scratch file beside path,
// which replaces path only when every byte reached it. Stops the run with a
// one-line reason when it cannot.
void WriteWholeFile(const std::string& path, const std::function<bool(FILE*)>& write);

// An argument as the system's usual shell takes it: as it stands when it
// holds nothing that the shell reads otherwise, else quoted.
std::string QuoteForShell(const std::string& argument);

// The reason of the last failed call, for a message.
std::string LastError();
